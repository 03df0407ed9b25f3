#!/usr/bin/env bash
# CPU time of the Ops HUD page's web process, every timer running, beside the same page
# with its tick stopped, under a private Xvfb. Arguments go to hud_cpu.py
# (--seconds, --warmup, --program PATH, --no-program, --json FILE).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export WEBKIT_DISABLE_COMPOSITING_MODE=1
# The real program also wants a session bus (notification area, secret storage).
bus=(); command -v dbus-run-session >/dev/null && bus=(dbus-run-session --)
exec xvfb-run -a -s "-screen 0 1920x1080x24" "${bus[@]}" /usr/bin/python3 "$here/hud_cpu.py" "$@"
