#!/usr/bin/env bash
# Set-up and build: installs what is missing, then configures and builds
# everything (front end included) into build/, or only the targets named as
# arguments (--target NAME ...).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/setup.sh"
cmake -S "$here" -B "$here/build" -G Ninja -C "$here/scripts/checks.cmake" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$here/build" --parallel "$(nproc)" "$@"
