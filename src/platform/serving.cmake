# Page serving from the embedded table (serving.hpp). Included from this folder's
# CMakeLists.txt. It carries no table: link it together with vdr_embedded (the real
# front end) or with a test's own table (vdr_add_embedded_table, cmake/VdrEmbed.cmake).
add_library(vdr_serving STATIC ${CMAKE_CURRENT_LIST_DIR}/serving.cpp)
target_include_directories(vdr_serving PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(vdr_serving PRIVATE PkgConfig::BROTLI PkgConfig::GLIB)
