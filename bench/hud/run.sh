#!/usr/bin/env bash
# CPU of the whole process tree with the HUD open and ticking, beside the floor
# program's three views: once with three clock texts ticking in the HUD's view, once
# like for like (windows set up as overlays, the HUD's own markup and CSS with the
# three texts ticking) and once with static pages. Each side gets its own private
# desktop, so no X server is needed here. Arguments go to hud_cpu.py (--seconds,
# --slice, --warmup, --dist DIR, --json FILE); the program and floor default to
# those of the build folder.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${VDR_BUILD_DIR:-$here/../../build}
exec /usr/bin/python3 "$here/hud_cpu.py" "$build/src/voidreach-divirura" "$build/bench/startup/vdr_startup_floor" "$@"
