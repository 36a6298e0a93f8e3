#!/bin/sh
# wine_session.sh start|stop: one Wine session for a run of the win32 tests.
#
# The prefix lives in the build tree and is made once. One persistent
# wineserver serves every test program of the run, so each starts in a fraction
# of a second instead of bringing up Wine's services anew. Everything Wine
# starts in the background has its output sent away from the test runner's
# pipes: a service that inherited them would keep a test's capture open for
# minutes after the test itself ended.
set -eu
: "${WINEPREFIX:?WINEPREFIX names the build tree's Wine prefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"

case "${1:-}" in
  start)
    command -v wine >/dev/null || { echo "wine is not installed: the win32 tests cannot run" >&2; exit 1; }
    mkdir -p "$WINEPREFIX"
    wineserver -p >/dev/null 2>&1 </dev/null
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      wineboot -i >/dev/null 2>&1 </dev/null || true
    fi
    # A 32-bit Windows program must run, or every test would fail one by one.
    if ! wine cmd /c exit 0 >/dev/null 2>&1 </dev/null; then
      echo "Wine cannot run 32-bit Windows programs on this machine (WINEPREFIX=$WINEPREFIX)" >&2
      wineserver -k >/dev/null 2>&1 || true
      exit 1
    fi
    ;;
  stop)
    wineserver -k >/dev/null 2>&1 </dev/null || true
    ;;
  *)
    echo "usage: wine_session.sh start|stop" >&2
    exit 2
    ;;
esac
