#!/bin/sh
# wine_session.sh start|stop: one Wine session for a run of the win32 tests.
#
# The prefix lives in the build tree and is made once. One persistent
# wineserver serves every test program of the run, so each starts in a fraction
# of a second instead of bringing up Wine's services anew. Everything Wine
# starts in the background has its output sent away from the test runner's
# pipes: a service that inherited them would keep a test's capture open for
# minutes after the test itself ended.
#
# Under QEMU the first start of a prefix has been seen to hang now and then
# (it takes 15 s when it does not): every step is bounded, and a start that
# hangs or fails is stopped, its half-made prefix removed, and tried again.
set -eu
: "${WINEPREFIX:?WINEPREFIX names the build tree's Wine prefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"

ATTEMPTS=3
PREFIX_SECONDS=180  # making the prefix: about 15 s under QEMU
RUN_SECONDS=90      # the first program in it

bounded() {  # bounded SECONDS COMMAND...: the command, killed if it outlasts SECONDS
  seconds=$1
  shift
  timeout -k 10 "$seconds" "$@" >/dev/null 2>&1 </dev/null
}

stop_session() {
  bounded 30 wineserver -k || true
}

start_once() {
  mkdir -p "$WINEPREFIX"
  bounded 60 wineserver -p || return 1
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    bounded "$PREFIX_SECONDS" wineboot -i || return 1
  fi
  # A 32-bit Windows program must run, or every test would fail one by one.
  bounded "$RUN_SECONDS" wine cmd /c exit 0
}

case "${1:-}" in
  start)
    command -v wine >/dev/null || { echo "wine is not installed: the win32 tests cannot run" >&2; exit 1; }
    attempt=1
    while ! start_once; do
      stop_session
      if [ "$attempt" -ge "$ATTEMPTS" ]; then
        echo "Wine cannot run 32-bit Windows programs on this machine (WINEPREFIX=$WINEPREFIX; $ATTEMPTS attempts)" >&2
        exit 1
      fi
      echo "Wine's session did not start (attempt $attempt of $ATTEMPTS): the prefix is made again" >&2
      rm -rf "$WINEPREFIX"
      attempt=$((attempt + 1))
    done
    ;;
  stop)
    stop_session
    ;;
  *)
    echo "usage: wine_session.sh start|stop" >&2
    exit 2
    ;;
esac
