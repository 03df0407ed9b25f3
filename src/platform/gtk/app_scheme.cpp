// The application's own origin: requests of the custom scheme are answered from the
// embedded table. Only the host "app" is served; anything else is refused.
#include <memory>

#include "platform/grant.hpp"
#include "platform/gtk/app_state.hpp"
#include "platform/serving.hpp"

namespace vdr::platform::gtk {

namespace {

// "app", from "vdr://app".
constexpr std::string_view kAppHost = kAppOrigin.substr(kAppScheme.size() + 3);

void refuse(WebKitURISchemeRequest* request, int code, const std::string& text) {
    GError* error = g_error_new_literal(WEBKIT_NETWORK_ERROR, code, text.c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
}

// The encoded path of an address of the plain application origin, or none.
std::optional<std::string> app_request_path(const char* uri) {
    GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_ENCODED, nullptr);
    if (!parsed) return std::nullopt;
    std::optional<std::string> path;
    const char* host = g_uri_get_host(parsed);
    if (host && host == kAppHost && g_uri_get_port(parsed) == -1 &&
        g_uri_get_userinfo(parsed) == nullptr)
        path = g_uri_get_path(parsed);
    g_uri_unref(parsed);
    return path;
}

void answer_request(WebKitURISchemeRequest* request, gpointer) {
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    auto path = app_request_path(uri);
    if (!path) {
        refuse(request, WEBKIT_NETWORK_ERROR_FAILED, std::string("not served: ") + uri);
        return;
    }
    auto file = serve_path(embedded_table(), *path);
    if (!file) {
        refuse(request, WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST, "not found: " + *path);
        return;
    }
    // The body stays where serving put it; the stream releases it when WebKit is done.
    auto* held = new ServedFile(std::move(*file));
    GBytes* bytes = g_bytes_new_with_free_func(
        held->body.data(), held->body.size(),
        [](gpointer data) { delete static_cast<ServedFile*>(data); }, held);
    const std::string content_type(held->content_type);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    webkit_uri_scheme_response_set_status(response, 200, nullptr);
    webkit_uri_scheme_response_set_content_type(response, content_type.c_str());
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

}  // namespace

void register_app_scheme(WebKitWebContext* web_context) {
    const std::string scheme(kAppScheme);
    webkit_web_context_register_uri_scheme(web_context, scheme.c_str(), answer_request, nullptr,
                                           nullptr);
    // Without both, top-level loads of the scheme bypass the handler since 2.46.
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace vdr::platform::gtk
