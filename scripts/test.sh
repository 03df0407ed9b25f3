#!/usr/bin/env bash
# Builds everything, then runs every test tier (native, front-end modules,
# pages in Chromium, the real program under Xvfb), then the sanitized tier: the
# native tests, vdr-invoke and the bounded fuzz runs built with AddressSanitizer
# and UndefinedBehaviorSanitizer by Clang into build-asan/.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/build.sh"
# Tests that start an X server, a window manager and web processes run one at a
# time after the rest: side by side they starve each other on a small machine.
desktop='^e2e_|x11'
status=0
run_tests() {
  ctest --test-dir "$1" --output-on-failure --parallel "$(nproc)" --timeout 600 -E "$desktop" || status=1
  # Programs on the desktop backends keep the toolkit's process-wide objects to the
  # end, which the leak check would report; memory errors still stop them.
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}${2:-}" \
    ctest --test-dir "$1" --output-on-failure --timeout 600 -R "$desktop" || status=1
}
run_tests "$here/build"

# The sanitized build has no front end of its own: it embeds the one just built.
cmake -S "$here" -B "$here/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVDR_SANITIZE=ON -DVDR_DIST_DIR="$here/build/dist"
cmake --build "$here/build-asan" --parallel "$(nproc)"
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
run_tests "$here/build-asan" detect_leaks=0
exit $status
