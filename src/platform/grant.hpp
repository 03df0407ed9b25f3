#pragma once
// Which pages may call the native side: a window whose label the configuration
// grants, showing a page of the application's own origin in its top frame, and of
// the commands only those its grant names.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace vdr::platform {

// The application's own origin. Pages are served from the embedded files under
// it; the plain form is the only one served.
inline constexpr std::string_view kAppScheme = "vdr";
inline constexpr std::string_view kAppOrigin = "vdr://app";

// The address of an embedded page, e.g. "index.html" -> "vdr://app/index.html".
std::string app_page_url(std::string_view page);

// True when the address is on the application's own origin.
bool is_app_origin(std::string_view url);

// By window label, the commands that window may call. A listed window may also use
// the layer's own calls (events, the application's identity, the URL opener), even
// with no command; a label that is not listed may call nothing.
using WindowGrants = std::map<std::string, std::set<std::string, std::less<>>, std::less<>>;

// True when a call of the layer's own from this window label and page address may
// be served.
bool call_allowed(const WindowGrants& grants, std::string_view label, std::string_view page_url);

// True when, in addition, the window's grant names the command.
bool command_allowed(const WindowGrants& grants, std::string_view label, std::string_view page_url,
                     std::string_view command);

}  // namespace vdr::platform
