#!/usr/bin/env bash
# Builds everything, then runs every test tier (native, front-end modules,
# pages in Chromium, the real program under Xvfb), then the sanitized tier: the
# native tests, vdr-invoke and the bounded fuzz runs built with AddressSanitizer
# and UndefinedBehaviorSanitizer by Clang into build-asan/.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/build.sh"

# Desktop tests are the ones that start an X server (through
# tests/e2e/support/desktop.py). A test declares it by its name: e2e_<area>_<case>
# for the real program's tests in tests/e2e (vdr_add_desktop_tests names them
# so), x11 in the name for a native test on a private display. Each has its own
# Xvfb, window manager, bus, home and temporary folders, and its own folder of
# kept screenshots (<artifacts> in vdr_add_desktop_tests), so they run side by
# side, after the rest. A desktop with the program and its web processes keeps
# about two cores busy: one runs for each pair of cores, one at a time on two,
# since more at once starve each other.
desktop='^e2e_|x11'
cores=$(nproc)
desktops=$(( cores / 2 > 1 ? cores / 2 : 1 ))
status=0
run_tests() {
  ctest --test-dir "$1" --output-on-failure --parallel "$cores" --timeout 600 -E "$desktop" || status=1
  # Programs on the desktop backends keep the toolkit's process-wide objects to the
  # end, which the leak check would report; memory errors still stop them.
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}${2:-}" \
    ctest --test-dir "$1" --output-on-failure --parallel "$desktops" --timeout 600 -R "$desktop" || status=1
}

# The sanitized build has no front end of its own: it embeds the one just built.
# It builds while the first tier runs, at a low priority: the tests take the
# cores they need and the build the rest, so on a small machine it mostly waits
# for them rather than slowing them. Not the lowest: beside other work on a
# shared machine that one barely moves, even once the first tier is done.
mkdir -p "$here/build-asan"
asan_log="$here/build-asan/build.log"
(
  cmake -S "$here" -B "$here/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVDR_SANITIZE=ON -DVDR_DIST_DIR="$here/build/dist" &&
  nice -n 10 cmake --build "$here/build-asan" --parallel "$cores"
) >"$asan_log" 2>&1 &
asan_build=$!

run_tests "$here/build"

if ! wait "$asan_build"; then
  cat "$asan_log"
  echo "the sanitized build failed (above, also in $asan_log)" >&2
  exit 1
fi
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
run_tests "$here/build-asan" detect_leaks=0
exit $status
