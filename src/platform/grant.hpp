#pragma once
// Which pages may call the native side: a window whose label the configuration
// grants, showing a page of the application's own origin in its top frame.
#include <string>
#include <string_view>
#include <vector>

namespace vdr::platform {

// The application's own origin. Pages are served from the embedded files under
// it; the plain form is the only one served.
inline constexpr std::string_view kAppScheme = "vdr";
inline constexpr std::string_view kAppOrigin = "vdr://app";

// The address of an embedded page, e.g. "index.html" -> "vdr://app/index.html".
std::string app_page_url(std::string_view page);

// True when the address is on the application's own origin.
bool is_app_origin(std::string_view url);

// True when a call from this window label and page address may reach the
// command handler.
bool call_allowed(const std::vector<std::string>& granted_labels, std::string_view label,
                  std::string_view page_url);

}  // namespace vdr::platform
