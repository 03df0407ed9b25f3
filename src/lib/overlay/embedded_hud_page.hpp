#pragma once
// The complete text of "ops-hud.html" as the front end builds it, with every line
// ended by CR LF, kept uncompressed in the executable. Generated at build time
// (embed_hud_page.cmake).
#include <string_view>

namespace vdr::overlay {

std::string_view embedded_hud_page();

}  // namespace vdr::overlay
