#include "platform/page_calls.hpp"

#include <atomic>
#include <cmath>
#include <exception>
#include <memory>
#include <string_view>
#include <utility>

#include "platform/grant.hpp"
#include "platform/json_nesting.hpp"
#include "platform/page_secrets.hpp"
#include "platform/window_shapes.hpp"

namespace vdr::platform {

namespace {

// The page object reads every answer as {ok, value} or {ok, error}, so a failure
// text reaches the page as the very string the native side gave. Written straight
// into the text: the body is serialised once, not moved into one more document.
std::string envelope(bool ok, const AnswerJson& body) {
    std::string e = ok ? R"({"ok":true,"value":)" : R"({"ok":false,"error":)";
    e += body.dump(-1, ' ', false, AnswerJson::error_handler_t::replace);
    e += '}';
    return e;
}

// One page call waiting for its answer. Resolve and reject may come from any
// thread; the first answer wins and travels to the main thread.
class PendingCall : public std::enable_shared_from_this<PendingCall> {
public:
    PendingCall(App& app, PageReply reply, std::string name)
        : app_(app), reply_(std::move(reply)), name_(std::move(name)) {}
    PendingCall(const PendingCall&) = delete;
    PendingCall& operator=(const PendingCall&) = delete;

    ~PendingCall() {
        // A handler that dropped its responder unanswered does not leave the page waiting.
        if (!answered_.exchange(true)) deliver(envelope(false, "command " + name_ + " gave no answer"));
    }

    void resolve(AnswerJson value) {
        if (!answered_.exchange(true)) deliver(envelope(true, value));
    }

    void reject(std::string text) {
        if (!answered_.exchange(true)) deliver(envelope(false, text));
    }

    Responder responder() {
        auto self = shared_from_this();
        return Responder{[self](AnswerJson value) { self->resolve(std::move(value)); },
                         [self](std::string text) { self->reject(std::move(text)); }};
    }

    const std::string& name() const { return name_; }

private:
    void deliver(std::string answer) {
        if (on_main_thread(app_)) {
            reply_(answer);
            return;
        }
        post_to_main_thread(app_, [reply = reply_, answer = std::move(answer)](App&) { reply(answer); });
    }

    App& app_;
    PageReply reply_;
    std::string name_;
    std::atomic<bool> answered_{false};
};

// The message as JSON. A message that nests too deeply is refused whole, before
// it is parsed.
Result<Json> parse_message(const std::string& text) {
    if (nests_deeper_than(text, kPageCallMaxDepth))
        return fail("page call refused: nested deeper than " + std::to_string(kPageCallMaxDepth) + " levels");
    Json message = Json::parse(text, nullptr, false);
    if (message.is_discarded() || !message.is_object()) return fail("malformed page call");
    return message;
}

std::string text_member(const Json& message, const char* key) {
    auto it = message.find(key);
    return it != message.end() && it->is_string() ? it->get<std::string>() : std::string();
}

Json take_member(Json& message, const char* key, Json absent = nullptr) {
    auto it = message.find(key);
    return it == message.end() ? std::move(absent) : std::move(*it);
}

void run_command(App& app, const CommandHandler& commands, Invoke invoke, PendingCall& pending) {
    bool known = false;
    if (commands) {
        try {
            known = commands(app, invoke);
        } catch (const std::exception& e) {
            pending.reject(e.what());
            return;
        } catch (...) {
            pending.reject("command " + pending.name() + " failed");
            return;
        }
    }
    if (!known) pending.reject("command " + pending.name() + " not found");
}

// The layer's own calls: events, the application's identity, whether a compositor
// blends the windows, the URL opener, what the page draws, the window's opacity. An
// event's sender and the window a drawn area shapes or an opacity fades are the
// calling window, whatever the message says.
void run_layer_call(App& app, const std::string& caller, const std::string& kind, Json& message,
                    PendingCall& pending) {
    if (kind == "emit") {
        emit_to_all(app, text_member(message, "event"), take_member(message, "payload"), caller);
        pending.resolve(nullptr);
    } else if (kind == "emitTo") {
        emit_to_window(app, text_member(message, "label"), text_member(message, "event"),
                       take_member(message, "payload"), caller);
        pending.resolve(nullptr);
    } else if (kind == "app" && text_member(message, "call") == "version") {
        pending.resolve(app_version(app));
    } else if (kind == "app" && text_member(message, "call") == "name") {
        pending.resolve(app_name(app));
    } else if (kind == "app" && text_member(message, "call") == "composited") {
        pending.resolve(app_screen_composited(app));
    } else if (kind == "drawn") {
        auto boxes = drawn_boxes_from(take_member(message, "boxes"));
        if (!boxes) {
            pending.reject(boxes.error());
            return;
        }
        window_set_drawn_area(Window{&app, caller}, std::move(boxes.value()));
        pending.resolve(nullptr);
    } else if (kind == "opacity") {
        auto it = message.find("value");
        if (it == message.end() || !it->is_number() || !std::isfinite(it->get<double>()) ||
            it->get<double>() < 0 || it->get<double>() > 1) {
            pending.reject("the window opacity must be a number from 0 to 1");
            return;
        }
        window_set_opacity(Window{&app, caller}, it->get<double>());
        pending.resolve(nullptr);
    } else if (kind == "openUrl") {
        Status opened = open_url(app, text_member(message, "url"));
        if (opened) pending.resolve(nullptr);
        else pending.reject(opened.error());
    } else {
        pending.reject("unknown page call " + kind);
    }
}

}  // namespace

void route_page_message(App& app, const PageCallRoute& route, PageMessage message, PageReply reply) {
    auto parsed = parse_message(message.text);
    if (!parsed) {
        reply(envelope(false, parsed.error()));
        return;
    }
    Json& call = parsed.value();
    const std::string kind = text_member(call, "kind");
    if (kind.empty()) {
        reply(envelope(false, "malformed page call"));
        return;
    }
    const bool command = kind == "invoke";
    auto pending = std::make_shared<PendingCall>(app, std::move(reply), command ? text_member(call, "cmd") : kind);
    const bool allowed = command ? command_allowed(route.grants, message.label, message.page_url, pending->name())
                                 : call_allowed(route.grants, message.label, message.page_url);
    if (!allowed) {
        pending->reject(command ? "command " + pending->name() + " not allowed for this window"
                                : kind + " not allowed for this window");
        return;
    }
    if (kind == "secrets") {
        if (message.label != kSecretsWindowLabel) pending->reject("secrets not allowed for this window");
        else run_secrets_call(app, call, pending->responder());
        return;
    }
    if (!command) {
        run_layer_call(app, message.label, kind, call, *pending);
        return;
    }
    Invoke invoke{pending->name(), take_member(call, "args", Json::object()), std::move(message.label),
                  pending->responder()};
    run_command(app, route.commands, std::move(invoke), *pending);
}

}  // namespace vdr::platform
