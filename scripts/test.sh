#!/usr/bin/env bash
# Builds everything, then runs every test tier (native, front-end modules,
# pages in Chromium, the real program under Xvfb).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/build.sh"
# Tests that start an X server, a window manager and web processes run one at a
# time after the rest: side by side they starve each other on a small machine.
desktop='^e2e_|x11'
status=0
ctest --test-dir "$here/build" --output-on-failure --parallel "$(nproc)" --timeout 600 -E "$desktop" || status=1
ctest --test-dir "$here/build" --output-on-failure --timeout 600 -R "$desktop" || status=1
exit $status
