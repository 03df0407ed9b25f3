#!/usr/bin/env bash
# Builds everything, then runs every test tier (native, front-end modules,
# pages in Chromium, the real program under Xvfb).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/build.sh"
ctest --test-dir "$here/build" --output-on-failure --parallel "$(nproc)" --timeout 600
