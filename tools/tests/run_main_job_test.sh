#!/usr/bin/env bash
# The README's main job through tools/run, as a person runs it: the recorder with --record --dir
# in the background, a second tools/run --stop while it runs, then the film checked and played
# with a third tools/run. A second --record while one runs, and a --record that cannot start,
# end with their exit codes and say why on the shell's standard error.
#   run_main_job_test.sh BUILD_DIR FILM_VERIFY_EXE
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
export BRIVO_BUILD=$1
verify=$2
# The prefix is kept between runs (making one takes a while); the films are new every time.
export BRIVO_RUN_DIR=$BRIVO_BUILD/win32/tools-run-test
films=$(mktemp -d "$BRIVO_BUILD/win32/tools-run-films.XXXXXX")
trap 'rm -rf "$films"' EXIT
# A person's HOME of its own, whose documents folder the prefix's must be.
export HOME=$BRIVO_RUN_DIR/home
mkdir -p "$HOME"

fail() {
  echo "FAIL: $*" >&2
  for log in "$films"/*.log; do
    [ -f "$log" ] && { echo "--- $log" >&2; cat "$log" >&2; }
  done
  exit 1
}

# Waits up to $1 seconds for a command to succeed.
wait_for() {
  local seconds=$1
  shift
  local i
  for i in $(seq 1 $((seconds * 5))); do
    "$@" && return 0
    sleep 0.2
  done
  return 1
}

has_film() { [ -n "$(find "$films" -name '*.sgm' -size +0 -print -quit)" ]; }
ended() { ! kill -0 "$1" 2>/dev/null; }

"$root/tools/run" --record --dir "$films" >"$films/recorder.log" 2>&1 &
recorder=$!
# The film is made when the recording starts; a new prefix takes its time.
wait_for 300 has_film || fail "no film appeared while the recorder runs"
sleep 2  # some frames

# Runs tools/run with the remaining words; fails unless it exits with $1 and its standard error
# holds $2.
expect_refusal() {
  local code=$1 said=$2 log=$films/refused.$1.log
  shift 2
  local status=0
  timeout 300 "$root/tools/run" "$@" >/dev/null 2>"$log" || status=$?
  [ "$status" -eq "$code" ] || fail "tools/run $* exited $status, not $code"
  grep -qF "$said" "$log" || fail "tools/run $* did not say: $said"
}
expect_refusal 4 "A recorder is already running" --record --dir "$films"

"$root/tools/run" --stop >"$films/stop.log" 2>&1 || fail "tools/run --stop exited $?"
wait_for 120 ended "$recorder" || { kill "$recorder"; fail "the recorder did not end on --stop"; }
wait "$recorder" || fail "the recorder's tools/run exited $?"
# Nothing records any more: a further --stop says so.
expect_refusal 5 "nothing was stopped" --stop

mapfile -t made < <(find "$films" -name '*.sgm')
[ "${#made[@]}" -eq 1 ] || fail "expected one film, found ${#made[@]}"
film=${made[0]}
wine "$verify" "$film" || fail "the film does not verify"
expect_refusal 3 "Error creating file !" --record --dir "$films/missing/deeper"

timeout 300 "$root/tools/run" player "$film" --exit >"$films/player.log" 2>&1 \
  || fail "the player did not play the film to its end (exit $?)"
for documents in "$BRIVO_RUN_DIR"/wineprefix/drive_c/users/*/Documents; do
  [ "$(basename "$(dirname "$documents")")" = Public ] && continue
  target=$(readlink -f "$documents")
  [ "$target" = "$(readlink -f "$HOME")" ] || [ "$target" = "$(readlink -f "$HOME/Documents")" ] \
    || fail "the prefix's documents folder is $target, not in $HOME"
done
echo "ok: $(basename "$film") recorded, stopped, verified and played"
