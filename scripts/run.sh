#!/usr/bin/env bash
# Builds everything, then starts the program on the current X11 display.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/build.sh"
exec "$here/build/src/voidreach-divirura"
