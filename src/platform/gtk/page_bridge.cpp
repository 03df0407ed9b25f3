// Page calls: the page object's messages reach the native side here, pass the grant
// check and go to the command handler, or to the layer's own event, identity and
// opener calls. Each call is answered exactly once, on the main thread.
//
// Which frame posted a message is not part of WebKitGTK's script-message API, so
// the handler lives in a script world of its own that only the top frame's relay
// script uses (page_relay.js); subframes and page scripts have no way to post.
#include <atomic>
#include <exception>

#include "platform/grant.hpp"
#include "platform/gtk/app_state.hpp"
#include "platform/gtk/bridge_scripts.hpp"

namespace vdr::platform::gtk {

namespace {

constexpr const char* kHandlerName = "vdr";
constexpr const char* kBridgeWorld = "vdr-bridge";

// What a page call is answered through: WebKit objects of the main thread.
struct ReplyChannel {
    WebKitScriptMessageReply* reply = nullptr;
    JSCContext* js = nullptr;  // the message's context, in which the answer is made
};

// The page object reads every answer as {ok, value} or {ok, error}, so a failure
// text reaches the page as the very string the native side gave.
std::string success_envelope(AnswerJson value) {
    AnswerJson envelope;
    envelope["ok"] = true;
    envelope["value"] = std::move(value);
    return envelope.dump(-1, ' ', false, AnswerJson::error_handler_t::replace);
}

std::string failure_envelope(std::string text) {
    AnswerJson envelope;
    envelope["ok"] = false;
    envelope["error"] = std::move(text);
    return envelope.dump(-1, ' ', false, AnswerJson::error_handler_t::replace);
}

void send_reply(ReplyChannel channel, const std::string& envelope) {
    JSCValue* value = jsc_value_new_string(channel.js, envelope.c_str());
    webkit_script_message_reply_return_value(channel.reply, value);
    g_object_unref(value);
    webkit_script_message_reply_unref(channel.reply);
    g_object_unref(channel.js);
}

// One page call waiting for its answer. Resolve and reject may come from any
// thread; the first answer wins and travels to the main thread.
class PendingCall : public std::enable_shared_from_this<PendingCall> {
public:
    PendingCall(App& app, ReplyChannel channel, std::string name)
        : app_(app), channel_(channel), name_(std::move(name)) {}
    PendingCall(const PendingCall&) = delete;
    PendingCall& operator=(const PendingCall&) = delete;

    ~PendingCall() {
        // A handler that dropped its responder unanswered does not leave the page waiting.
        if (!answered_.exchange(true)) deliver(failure_envelope("command " + name_ + " gave no answer"));
    }

    void resolve(AnswerJson value) {
        if (!answered_.exchange(true)) deliver(success_envelope(std::move(value)));
    }

    void reject(std::string text) {
        if (!answered_.exchange(true)) deliver(failure_envelope(std::move(text)));
    }

    Responder responder() {
        auto self = shared_from_this();
        return Responder{[self](AnswerJson value) { self->resolve(std::move(value)); },
                         [self](std::string text) { self->reject(std::move(text)); }};
    }

private:
    void deliver(std::string envelope) {
        if (on_main_thread(app_)) {
            send_reply(channel_, envelope);
            return;
        }
        post_to_main_thread(app_, [channel = channel_, envelope = std::move(envelope)](App&) {
            send_reply(channel, envelope);
        });
    }

    App& app_;
    ReplyChannel channel_;
    std::string name_;
    std::atomic<bool> answered_{false};
};

std::string text_member(const Json& call, const char* key) {
    auto it = call.find(key);
    return it != call.end() && it->is_string() ? it->get<std::string>() : std::string();
}

Json payload_member(const Json& call) {
    auto it = call.find("payload");
    return it == call.end() ? Json() : *it;
}

void run_invoke(App& app, const std::string& label, const Json& call, bool allowed,
                PendingCall& pending) {
    const std::string command = text_member(call, "cmd");
    if (!allowed) {
        pending.reject("command " + command + " not allowed for this window");
        return;
    }
    auto args = call.find("args");
    Invoke invoke{command, args == call.end() ? Json::object() : *args, label, pending.responder()};
    bool known = false;
    if (app.builder.command_handler) {
        try {
            known = app.builder.command_handler(app, invoke);
        } catch (const std::exception& e) {
            pending.reject(e.what());
            return;
        }
    }
    if (!known) pending.reject("command " + command + " not found");
}

// The layer's own calls: events, the application's identity, the URL opener.
void run_layer_call(App& app, const std::string& kind, const Json& call, PendingCall& pending) {
    if (kind == "emit") {
        emit_to_all(app, text_member(call, "event"), payload_member(call));
        pending.resolve(nullptr);
    } else if (kind == "emitTo") {
        emit_to_window(app, text_member(call, "label"), text_member(call, "event"), payload_member(call));
        pending.resolve(nullptr);
    } else if (kind == "app" && text_member(call, "call") == "version") {
        pending.resolve(app_version(app));
    } else if (kind == "app" && text_member(call, "call") == "name") {
        pending.resolve(app_name(app));
    } else if (kind == "openUrl") {
        Status opened = open_url(app, text_member(call, "url"));
        if (opened) pending.resolve(nullptr);
        else pending.reject(opened.error());
    } else {
        pending.reject("unknown page call " + kind);
    }
}

void handle_message(App& app, WindowRecord& record, const std::string& text, ReplyChannel channel) {
    Json call = Json::parse(text, nullptr, false);
    if (call.is_discarded() || !call.is_object() || text_member(call, "kind").empty()) {
        send_reply(channel, failure_envelope("malformed page call"));
        return;
    }
    const std::string kind = text_member(call, "kind");
    auto pending = std::make_shared<PendingCall>(app, channel, kind == "invoke" ? text_member(call, "cmd") : kind);
    const char* uri = webkit_web_view_get_uri(record.view);
    const bool allowed = call_allowed(app.context.granted_labels, record.label, uri ? uri : "");
    if (kind == "invoke") run_invoke(app, record.label, call, allowed, *pending);
    else if (!allowed) pending->reject(kind + " not allowed for this window");
    else run_layer_call(app, kind, call, *pending);
}

gboolean on_script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                           gpointer data) {
    auto* record = static_cast<WindowRecord*>(data);
    ReplyChannel channel{webkit_script_message_reply_ref(reply),
                         JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)))};
    std::string text;
    if (jsc_value_is_string(value)) {
        char* s = jsc_value_to_string(value);
        text = s;
        g_free(s);
    }
    handle_message(*record->app, *record, text, channel);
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

void attach_page_bridge(App& app, WindowRecord& record) {
    const Json settings = {{"interceptLinks", app.builder.intercept_links}};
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
