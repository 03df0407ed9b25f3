# A GoogleTest executable on the simulated backend, registered with CTest. Its own
# sources are built unoptimised, whatever the build type: the code they test is
# built as the build type says, while optimising the test files (GoogleTest's and
# the JSON library's templates instantiated in every one) about doubled the time
# of both builds' longest steps and bought nothing a test reports.
function(vdr_add_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_compile_options(${name} PRIVATE -O0)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()

# Subsystem libraries call the layer, whose backend the executable picks; the
# linker sees them as one group so the order between them does not matter.
function(vdr_link_with_backend target)
  target_link_libraries(${target} PRIVATE
    "$<LINK_GROUP:RESCAN,vdr_shell,vdr_commands,vdr_overlay,vdr_net,vdr_keys,vdr_debug_log,vdr_platform_common,${ARGN}>")
endfunction()

# A test that starts a desktop of its own (an Xvfb display, mostly with a window
# manager, a bus and a program with its web processes), labelled desktop and
# counted by ctest as two cores: on average it keeps less than one busy, but its
# starts and drawings come in bursts of several processes at once, and with no
# more desktops than pairs of cores those bursts do not starve each other's
# waits. Under the sanitizers, programs on the desktop backends keep the
# toolkit's process-wide objects to the end, which the leak check would report;
# memory errors still stop them.
function(vdr_desktop_test name timeout)
  set_tests_properties(${name} PROPERTIES TIMEOUT ${timeout} LABELS desktop PROCESSORS 2)
  if(VDR_SANITIZE)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::detect_leaks=0")
  endif()
endfunction()

# Tests of the real program under Xvfb (tests/e2e), desktop tests, one a case:
# PREFIX_<case> runs COMMAND, with <case> in it standing for the case and
# <artifacts> for the test's own folder of kept screenshots, under the desktop
# harness's default window manager; the cases also in XFWM4_CASES run once more
# under xfwm4, as PREFIX_<case>_xfwm4. The tests run side by side, a case's twin
# too: each writes its screenshots where no other test reads them.
function(vdr_add_desktop_tests prefix)
  cmake_parse_arguments(T "" "TIMEOUT" "CASES;XFWM4_CASES;COMMAND" ${ARGN})
  foreach(case IN LISTS T_CASES)
    list(TRANSFORM T_COMMAND REPLACE "<case>" "${case}" OUTPUT_VARIABLE argv)
    list(TRANSFORM argv REPLACE "<artifacts>" "${CMAKE_BINARY_DIR}/artifacts/${prefix}_${case}"
         OUTPUT_VARIABLE default_argv)
    add_test(NAME ${prefix}_${case} COMMAND ${default_argv})
    vdr_desktop_test(${prefix}_${case} ${T_TIMEOUT})
    if(case IN_LIST T_XFWM4_CASES)
      list(TRANSFORM argv REPLACE "<artifacts>" "${CMAKE_BINARY_DIR}/artifacts/${prefix}_${case}_xfwm4")
      add_test(NAME ${prefix}_${case}_xfwm4 COMMAND ${argv})
      vdr_desktop_test(${prefix}_${case}_xfwm4 ${T_TIMEOUT})
      set_tests_properties(${prefix}_${case}_xfwm4 PROPERTIES ENVIRONMENT VDR_E2E_WINDOW_MANAGER=xfwm4)
    endif()
  endforeach()
endfunction()
