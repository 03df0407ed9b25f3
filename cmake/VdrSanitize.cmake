# -DVDR_SANITIZE=ON builds every target with AddressSanitizer and
# UndefinedBehaviorSanitizer; the first report ends the program. Such a build holds
# the native code and its tests only (no front end, no benchmarks, no whole-program
# tests), in a build folder of its own.
#
# Under Clang the code also carries libFuzzer's coverage hooks and VDR_FUZZ is set:
# tests/fuzz then links its targets with libFuzzer and runs them for a bounded time.
include_guard(GLOBAL)
option(VDR_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
set(VDR_FUZZ OFF)
if(VDR_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_compile_options(-fsanitize=fuzzer-no-link)
    set(VDR_FUZZ ON)
  endif()
endif()
