// Page calls: the page object's messages reach the native side here and go to the
// page-call router with the calling window's label and page address. The answer
// goes back through the message's reply, on the main thread.
//
// Which frame posted a message is not part of WebKitGTK's script-message API, so
// the handler lives in a script world of its own that only the top frame's relay
// script uses (page_relay.js); subframes and page scripts have no way to post.
#include "platform/grant.hpp"
#include "platform/gtk/app_state.hpp"
#include "platform/gtk/bridge_scripts.hpp"
#include "platform/page_calls.hpp"

namespace vdr::platform::gtk {

namespace {

constexpr const char* kHandlerName = "vdr";
constexpr const char* kBridgeWorld = "vdr-bridge";

// What a page call is answered through: WebKit objects of the main thread.
struct ReplyChannel {
    WebKitScriptMessageReply* reply = nullptr;
    JSCContext* js = nullptr;  // the message's context, in which the answer is made
};

void send_reply(ReplyChannel channel, const std::string& envelope) {
    JSCValue* value = jsc_value_new_string(channel.js, envelope.c_str());
    webkit_script_message_reply_return_value(channel.reply, value);
    g_object_unref(value);
    webkit_script_message_reply_unref(channel.reply);
    g_object_unref(channel.js);
}

gboolean on_script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                           gpointer data) {
    auto* record = static_cast<WindowRecord*>(data);
    App& app = *record->app;
    ReplyChannel channel{webkit_script_message_reply_ref(reply),
                         JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)))};
    PageMessage message;
    message.label = record->label;
    const char* uri = webkit_web_view_get_uri(record->view);
    message.page_url = uri ? uri : "";
    if (jsc_value_is_string(value)) {
        char* s = jsc_value_to_string(value);
        message.text = s;
        g_free(s);
    }
    route_page_message(app, PageCallRoute{app.builder.command_handler, app.context.grants},
                       std::move(message), [channel](const std::string& envelope) { send_reply(channel, envelope); });
    return TRUE;
}

void add_script(WebKitUserContentManager* content, const std::string& source, const char* world) {
    // The page object and its relay go to pages of the application's origin only.
    const std::string app_pages = std::string(kAppOrigin) + "/*";
    const char* const kAppPages[] = {app_pages.c_str(), nullptr};
    WebKitUserScript* script =
        world ? webkit_user_script_new_for_world(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                 WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world,
                                                 kAppPages, nullptr)
              : webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kAppPages, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
}

}  // namespace

void attach_page_bridge(App& app, WindowRecord& record, double screen_pixel_ratio) {
    const Json settings = {{"interceptLinks", app.builder.intercept_links},
                           {"storageUnread", app.storage->unread() ? Json(*app.storage->unread()) : Json(nullptr)},
                           {"screenPixelRatio", screen_pixel_ratio}};
    add_script(record.content, std::string(kPageBridgeJs) + "(" + settings.dump() + ");", nullptr);
    add_script(record.content, std::string(kPageRelayJs), kBridgeWorld);
    webkit_user_content_manager_register_script_message_handler_with_reply(record.content, kHandlerName,
                                                                            kBridgeWorld);
    g_signal_connect(record.content, "script-message-with-reply-received::vdr",
                     G_CALLBACK(on_script_message), &record);
}

void detach_page_bridge(WindowRecord& record) {
    g_signal_handlers_disconnect_by_data(record.content, &record);
    webkit_user_content_manager_unregister_script_message_handler_in_world(record.content, kHandlerName,
                                                                           kBridgeWorld);
}

}  // namespace vdr::platform::gtk
