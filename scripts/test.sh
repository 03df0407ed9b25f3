#!/usr/bin/env bash
# Builds everything, then runs every test (native, front-end modules, pages in
# Chromium and in WebKitGTK, the real program under Xvfb), then the sanitized
# tier: the native tests, vdr-invoke and the bounded fuzz runs built with
# AddressSanitizer and UndefinedBehaviorSanitizer by Clang into build-asan/.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# The front end first: the sanitized build embeds it, and starts from there.
bash "$here/scripts/build.sh" --target vdr_web_dist

# One ctest run a build: desktop tests (labelled desktop: each starts its own
# Xvfb, window manager, bus, home and temporary folders, and keeps its screenshots
# in a folder of its own) run side by side with the rest, ctest counting each as
# two cores (vdr_desktop_test), so the short tests fill the cores the long ones
# leave.
cores=$(nproc)
status=0
run_tests() {
  ctest --test-dir "$1" --output-on-failure --parallel "$cores" --timeout 600 || status=1
}

# The sanitized build has no front end of its own: it embeds the one just built.
# It builds while the main build and then the first tier run, at a low priority:
# they take the cores they need and it the rest (the main build's links, the
# tests' waits), so on a small machine it mostly waits for them rather than
# slowing them. Not the lowest: beside other work on a shared machine that one
# barely moves, even once the first tier is done.
mkdir -p "$here/build-asan"
asan_log="$here/build-asan/build.log"
(
  cmake -S "$here" -B "$here/build-asan" -G Ninja -C "$here/scripts/checks.cmake" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVDR_SANITIZE=ON -DVDR_DIST_DIR="$here/build/dist" &&
  nice -n 10 cmake --build "$here/build-asan" --parallel "$cores"
) >"$asan_log" 2>&1 &
asan_build=$!

if ! cmake --build "$here/build" --parallel "$cores"; then
  wait "$asan_build" || true  # so that nothing is left building after the failure
  exit 1
fi
run_tests "$here/build"

if ! wait "$asan_build"; then
  cat "$asan_log"
  echo "the sanitized build failed (above, also in $asan_log)" >&2
  exit 1
fi
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
run_tests "$here/build-asan"
exit $status
