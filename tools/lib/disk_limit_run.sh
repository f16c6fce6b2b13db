#!/bin/sh
# Runs a test program under a file-size limit that the program moves while it runs, so that a
# Win32 test under Wine can make "the disk" fill and free again without root. The program writes
# the limit it wants (bytes, or "unlimited") into the file named by BRIVO_DISK_LIMIT (a Unix
# path) and waits until that file is gone: by then the limit holds for it and for every process
# it started. Wine does not start programs as children of their starter, so those are found by
# the variable they inherit. Writes past the limit fail as on a full disk: SIGXFSZ is ignored, so
# they answer EFBIG after writing what fits.
#
#   disk_limit_run.sh COMMAND [ARGS...]     exits with the command's exit code
set -u
request=$(mktemp -u "${TMPDIR:-/tmp}/brivo-disk-limit.XXXXXX")
export BRIVO_DISK_LIMIT="$request"
trap '' XFSZ
"$@" &
pid=$!

# The processes that carry this run's BRIVO_DISK_LIMIT.
members() {
  for environ in /proc/[0-9]*/environ; do
    if grep -qszxF "BRIVO_DISK_LIMIT=$request" "$environ"; then
      p=${environ#/proc/}
      echo "${p%/environ}"
    fi
  done
}

while kill -0 "$pid" 2>/dev/null; do
  if [ -f "$request" ]; then
    limit=$(cat "$request")
    for p in $(members); do
      prlimit --pid "$p" --fsize="$limit": 2>/dev/null || true
    done
    rm -f "$request"
  fi
  sleep 0.05
done
wait "$pid"
