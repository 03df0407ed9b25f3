// The URL opener: http, https, mailto and tel addresses go to the desktop's default
// handler; every other scheme is refused.
#include <array>

#include "platform/gtk/app_state.hpp"

namespace vdr::platform {

namespace gtk {

bool opener_scheme_allowed(std::string_view url) {
    static constexpr std::array<const char*, 4> kSchemes{"http", "https", "mailto", "tel"};
    const std::string text(url);
    if (text.size() != url.size()) return false;  // an embedded NUL
    GUri* parsed = g_uri_parse(text.c_str(), G_URI_FLAGS_PARSE_RELAXED, nullptr);
    if (!parsed) return false;
    const char* scheme = g_uri_get_scheme(parsed);
    bool allowed = false;
    for (const char* s : kSchemes) allowed = allowed || g_ascii_strcasecmp(scheme, s) == 0;
    g_uri_unref(parsed);
    return allowed;
}

}  // namespace gtk

Status open_url(App& app, std::string_view url) {
    if (!gtk::opener_scheme_allowed(url)) return fail("url scheme not allowed");
    // The launch context (startup notification, the right screen) is a GDK object of
    // the main thread.
    GAppLaunchContext* launch = nullptr;
    if (on_main_thread(app))
        launch = G_APP_LAUNCH_CONTEXT(gdk_display_get_app_launch_context(gdk_display_get_default()));
    GError* error = nullptr;
    const bool launched = g_app_info_launch_default_for_uri(std::string(url).c_str(), launch, &error);
    if (launch) g_object_unref(launch);
    if (launched) return ok_status();
    std::string text = error ? error->message : "no handler for the address";
    g_clear_error(&error);
    return fail(text);
}

}  // namespace vdr::platform
