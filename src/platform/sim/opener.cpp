// The URL opener: the schemes it hands on, recorded instead of opened.
#include <cctype>

#include "platform/sim/layer.hpp"

namespace vdr::platform {

Status open_url(App&, std::string_view url) {
    auto colon = url.find(':');
    std::string scheme(url.substr(0, colon == std::string_view::npos ? 0 : colon));
    for (auto& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scheme != "http" && scheme != "https" && scheme != "mailto" && scheme != "tel")
        return fail("url scheme not allowed");
    sim::record(sim::OpKind::OpenUrl, "", std::string(url));
    return ok_status();
}

}  // namespace vdr::platform
