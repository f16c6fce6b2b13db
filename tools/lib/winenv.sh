# Sourced by tools/test and tools/run.
#
# Tests: a private Wine prefix, a persistent wineserver, an Xvfb of their own and an ALSA
# configuration whose wave devices are files.
#   winenv_start BUILD_DIR [need_display]   exports WINEPREFIX, DISPLAY, HOME, BRIVO_SOUND_DIR
#   winenv_stop                            ends what winenv_start began (safe to call twice)
#
# Programs for a person (tools/run): a prefix made with the person's own HOME, so that its
# documents folder is theirs, and a wineserver that Wine starts and ends by itself, so that
# several programs run side by side and closing one leaves the others alone.
#   winenv_run_start RUN_DIR                exports WINEPREFIX and DISPLAY
#   winenv_run_stop                         stops an Xvfb of this run's own once nothing uses it

WINENV_XVFB_PID=""
WINENV_STARTED_SERVER=""

# Capture goes through a copy plugin: read directly, the file plugin fails every read larger than
# its buffer (the null slave answers any size) and wave-in records silence; through mmap it reads
# the infile in buffer-sized pieces.
winenv_write_alsa() {
  local dir=$1
  mkdir -p "$dir"
  : > "$dir/played.raw"
  [ -f "$dir/capture.raw" ] || : > "$dir/capture.raw"
  cat > "$dir/.asoundrc" <<ALSA
pcm.!default { type asym; playback.pcm "playfile"; capture.pcm "reccopy" }
pcm.playfile { type file; slave.pcm "null"; file "$dir/played.raw"; format "raw" }
pcm.reccopy { type copy; slave.pcm "recfile" }
pcm.recfile { type file; slave.pcm "null"; file "/dev/null"; infile "$dir/capture.raw"; format "raw" }
ALSA
}

winenv_start_xvfb() {
  local n
  for n in $(seq 90 199); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    WINENV_XVFB_PID=$!
    local i
    for i in $(seq 1 100); do
      kill -0 "$WINENV_XVFB_PID" 2>/dev/null || break  # lost the number to another run
      if [ -e "/tmp/.X11-unix/X$n" ] && xdpyinfo -display ":$n" >/dev/null 2>&1 \
          && kill -0 "$WINENV_XVFB_PID" 2>/dev/null; then
        export DISPLAY=":$n"
        return 0
      fi
      sleep 0.1
    done
    kill "$WINENV_XVFB_PID" 2>/dev/null || true
    WINENV_XVFB_PID=""
  done
  echo "winenv: could not start Xvfb" >&2
  return 1
}

winenv_start() {
  local build=$1 need_display=${2:-yes}
  export WINEARCH=win32
  export WINEPREFIX="$build/wineprefix"
  export WINEDEBUG=-all
  export BRIVO_SOUND_DIR="$build/sound"
  winenv_write_alsa "$BRIVO_SOUND_DIR"
  # Wine and ALSA read their configuration from HOME.
  export HOME="$BRIVO_SOUND_DIR"

  if [ "$need_display" = yes ] && [ -z "${DISPLAY:-}" ]; then
    winenv_start_xvfb
  fi

  # A server that stays up between test programs makes each start cheap. It starts first, so
  # that making a new prefix leaves no other server behind.
  mkdir -p "$WINEPREFIX"
  if ! wineserver -p; then
    echo "winenv: a wineserver already runs for $WINEPREFIX; another run uses this prefix" >&2
    return 1
  fi
  WINENV_STARTED_SERVER=yes
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i </dev/null >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
      </dev/null >/dev/null 2>&1
  fi
  # Start the prefix's services now, with no pipe of ours: started by the first test program,
  # they would inherit its output and keep CTest waiting for it to close.
  wine cmd /c exit </dev/null >/dev/null 2>&1 || true
}

winenv_stop() {
  if [ -n "$WINENV_STARTED_SERVER" ]; then
    wineserver -k >/dev/null 2>&1 || true
    WINENV_STARTED_SERVER=""
  fi
  if [ -n "$WINENV_XVFB_PID" ]; then
    kill "$WINENV_XVFB_PID" 2>/dev/null || true
    wait "$WINENV_XVFB_PID" 2>/dev/null || true
    WINENV_XVFB_PID=""
  fi
}

WINENV_RUN_XVFB_FILE=""

# A prefix made while HOME pointed at the test sound folder has its documents folder there; point
# such links back at the person's own folders, as a new prefix gets them.
winenv_repair_shell_links() {
  local run=$1 link target
  for link in "$WINEPREFIX"/drive_c/users/*/*; do
    [ -L "$link" ] || continue
    target=$(readlink "$link")
    case "$target" in
      "$run"/sound|"$run"/sound/*)
        rm -f "$link"
        if [ -d "$HOME/$(basename "$link")" ]; then
          ln -s "$HOME/$(basename "$link")" "$link"
        else
          ln -s "$HOME" "$link"
        fi
        ;;
    esac
  done
}

# An Xvfb that an earlier run started and that still runs: its display number.
winenv_run_shared_display() {
  local file=$1 display pid
  [ -f "$file" ] || return 1
  read -r display pid <"$file" || return 1
  kill -0 "$pid" 2>/dev/null || return 1
  xdpyinfo -display "$display" >/dev/null 2>&1 || return 1
  echo "$display"
}

winenv_run_start() {
  local run=$1
  mkdir -p "$run"
  export WINEARCH=win32
  export WINEPREFIX="$run/wineprefix"
  export WINEDEBUG=-all
  if [ -z "${DISPLAY:-}" ]; then
    local shared
    if shared=$(winenv_run_shared_display "$run/xvfb"); then
      export DISPLAY=$shared
    else
      winenv_start_xvfb
      echo "$DISPLAY $WINENV_XVFB_PID" >"$run/xvfb"
      WINENV_RUN_XVFB_FILE="$run/xvfb"
    fi
  fi
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i </dev/null >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
      </dev/null >/dev/null 2>&1
  fi
  winenv_repair_shell_links "$run"
  # The prefix's services start now, with no pipe of ours (see winenv_start).
  wine cmd /c exit </dev/null >/dev/null 2>&1 || true
}

winenv_run_stop() {
  [ -n "$WINENV_XVFB_PID" ] || return 0
  # Other programs of the prefix may still show on this display: it goes when the last has ended.
  wineserver -w 2>/dev/null || true
  rm -f "$WINENV_RUN_XVFB_FILE"
  kill "$WINENV_XVFB_PID" 2>/dev/null || true
  wait "$WINENV_XVFB_PID" 2>/dev/null || true
  WINENV_XVFB_PID=""
}
