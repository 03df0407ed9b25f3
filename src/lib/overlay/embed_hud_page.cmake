# Writes the C++ source of embedded_hud_page() (embedded_hud_page.hpp): the HUD page
# as the front end builds it, with every line ended by CR LF.
#
# cmake -DDIST_PAGE=<built page> -DSOURCE_PAGE=<page source> -DOUT=<file.cpp> -P embed_hud_page.cmake
#
# The built page is preferred; the source page stands in when the front end has not
# produced one. Without either the step fails, and with it only what embeds the page.
if(EXISTS "${DIST_PAGE}")
  set(page "${DIST_PAGE}")
elseif(EXISTS "${SOURCE_PAGE}")
  set(page "${SOURCE_PAGE}")
else()
  message(FATAL_ERROR "The Ops HUD page is missing: neither the built page ${DIST_PAGE} (target vdr_web_dist) "
                      "nor its source ${SOURCE_PAGE} exists, so the HUD page check has no copy to write.")
endif()

file(READ "${page}" text)
# Lines end with LF or CR LF in the source; each gets CR LF, the last one too.
string(REPLACE "\r\n" "\n" text "${text}")
string(LENGTH "${text}" length)
if(length GREATER 0)
  math(EXPR last_index "${length} - 1")
  string(SUBSTRING "${text}" ${last_index} 1 last)
  if(NOT last STREQUAL "\n")
    string(APPEND text "\n")
  endif()
endif()
string(REPLACE "\n" "\r\n" text "${text}")

# As bytes: a compiler may fold CR LF inside a string literal of its source.
string(HEX "${text}" hex)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){32})" "\\1\n" bytes "${bytes}")

file(WRITE "${OUT}.tmp"
"// Generated from ${page} by embed_hud_page.cmake; do not edit.
#include \"lib/overlay/embedded_hud_page.hpp\"

namespace vdr::overlay {

namespace {
// One more octet than the page, so that an empty page still makes an array.
constexpr unsigned char kPage[] = {
${bytes}0x00};
}  // namespace

std::string_view embedded_hud_page() { return {reinterpret_cast<const char*>(kPage), sizeof kPage - 1}; }

}  // namespace vdr::overlay
")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
