# Folders join the build as soon as they hold a CMakeLists.txt, so a new area of
# the tree needs no edit of its parent.
function(vdr_add_subdirectories_if_present)
  foreach(dir IN LISTS ARGN)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# A GoogleTest executable on the simulated backend, registered with CTest.
function(vdr_add_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()

# Subsystem libraries call the layer, whose backend the executable picks; the
# linker sees them as one group so the order between them does not matter.
function(vdr_link_with_backend target)
  target_link_libraries(${target} PRIVATE
    "$<LINK_GROUP:RESCAN,vdr_shell,vdr_overlay,vdr_net,vdr_keys,vdr_debug_log,vdr_platform_common,${ARGN}>")
endfunction()
