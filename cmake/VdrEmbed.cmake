# vdr_add_embedded_table(<target> DIST_DIR <folder> [DEPENDS <targets and files>...])
#
# Builds the static library <target> holding the embedded file table of every file
# under <folder> (src/platform/embedded.hpp: vdr::platform::embedded_table()), as
# written by the generator vdr_embed (tools/embed) into the current build folder.
#
# When DEPENDS is given, <folder> is written during the build by those targets
# (the front-end build and its stamp file): the table is generated after them and
# again whenever one of the named files changes. Without DEPENDS, <folder> is a
# folder of the source tree (a test fixture): its files and sub-folders are listed
# at configure time and checked again on every build, so a file that changes,
# appears or goes regenerates the table.
#
# The library is built only when something links it, and remembers its folder in
# the target property VDR_DIST_DIR. An executable links exactly one table library:
# vdr_embedded for the real front end (tools/embed/CMakeLists.txt), or a test's own.
include_guard(GLOBAL)

function(vdr_add_embedded_table target)
  cmake_parse_arguments(E "" "DIST_DIR" "DEPENDS" ${ARGN})
  if(NOT E_DIST_DIR)
    message(FATAL_ERROR "vdr_add_embedded_table(${target}): DIST_DIR is required")
  endif()
  set(inputs ${E_DEPENDS})
  if(NOT E_DEPENDS)
    file(GLOB_RECURSE inputs LIST_DIRECTORIES true CONFIGURE_DEPENDS ${E_DIST_DIR}/*)
    list(APPEND inputs ${E_DIST_DIR})
  endif()
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${target}.cpp)
  add_custom_command(
    OUTPUT ${source}
    COMMAND vdr_embed --dist ${E_DIST_DIR} --out ${source}
    DEPENDS vdr_embed ${inputs}
    COMMENT "Embedding the files under ${E_DIST_DIR}"
    VERBATIM)
  add_library(${target} STATIC EXCLUDE_FROM_ALL ${source})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../src)
  set_target_properties(${target} PROPERTIES VDR_DIST_DIR ${E_DIST_DIR})
endfunction()
