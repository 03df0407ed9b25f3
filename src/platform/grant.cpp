#include "platform/grant.hpp"

namespace vdr::platform {

std::string app_page_url(std::string_view page) {
    while (!page.empty() && page.front() == '/') page.remove_prefix(1);
    std::string url(kAppOrigin);
    url += '/';
    url += page;
    return url;
}

bool is_app_origin(std::string_view url) {
    // Exact origin followed by the end, a path, a query or a fragment: a host
    // such as "vdr://app.evil" or "vdr://app@x" must not pass.
    if (url.substr(0, kAppOrigin.size()) != kAppOrigin) return false;
    if (url.size() == kAppOrigin.size()) return true;
    char next = url[kAppOrigin.size()];
    return next == '/' || next == '?' || next == '#';
}

bool call_allowed(const WindowGrants& grants, std::string_view label, std::string_view page_url) {
    return grants.contains(label) && is_app_origin(page_url);
}

bool command_allowed(const WindowGrants& grants, std::string_view label, std::string_view page_url,
                     std::string_view command) {
    auto window = grants.find(label);
    return window != grants.end() && window->second.contains(command) && is_app_origin(page_url);
}

}  // namespace vdr::platform
