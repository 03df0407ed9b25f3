// Messages from the simulated pages, routed as the desktop bridge routes them.
#include "platform/page_calls.hpp"
#include "platform/sim/layer.hpp"

namespace vdr::sim {

// On the main thread the routing runs before this returns; from another thread it is queued, and
// the returned call stays unanswered until then. The callback shares ownership of the call, so a
// late answer still has somewhere to go.
std::shared_ptr<PageCall> page_post(const std::string& label, std::string text,
                                    std::optional<std::string> page_url) {
    auto s = state();
    auto call = std::make_shared<PageCall>();
    platform::PageMessage message{label, {}, std::move(text)};
    {
        std::lock_guard<std::mutex> g(s->m);
        auto it = s->windows.find(label);
        // The address is fixed when the message is posted, so a later load does not change it. An
        // unknown label with no address given leaves it empty.
        if (page_url) message.page_url = *page_url;
        else if (it != s->windows.end()) message.page_url = it->second.url;
    }
    // Page messages arrive on the main thread, as on the desktop.
    on_main_thread_do([s, call, message = std::move(message)]() mutable {
        platform::route_page_message(
            s->app, platform::PageCallRoute{s->builder.command_handler, s->context.grants},
            std::move(message), [call](const std::string& envelope) {
                // Counted before parsing, so a second answer shows as 2 even though it overwrites
                // the first.
                ++call->answers;
                AnswerJson answer = AnswerJson::parse(envelope);
                call->answered = true;
                call->ok = answer.at("ok").get<bool>();
                if (call->ok) call->value = std::move(answer.at("value"));
                else call->error = answer.at("error").get<std::string>();
            });
    });
    return call;
}

std::shared_ptr<PageCall> page_invoke(const std::string& label, const std::string& command,
                                      Json args, std::optional<std::string> page_url) {
    // Recorded before posting, so the call precedes whatever its command records; args must also
    // be dumped before they are moved below.
    record(OpKind::Invoke, label, command + " " + args.dump());
    // The message as the page object sends it.
    Json message = {{"kind", "invoke"}, {"cmd", command}, {"args", std::move(args)}};
    return page_post(label, message.dump(), std::move(page_url));
}

}  // namespace vdr::sim
