/*
 * Delivers a status to an overlay page by event and by script, and builds the script that replays
 * a stored status after a page load. Statuses that cannot be serialised yield no script instead of
 * an exception. The scheme check at the end supplies the https setting for new overlay windows.
 */
#include "lib/overlay/publishing.hpp"

#include "lib/overlay/page_script_texts.hpp"
#include "lib/overlay/script_files.hpp"
#include "platform/text.hpp"

namespace vdr::overlay {

using platform::Json;

std::optional<std::string> json_string_literal(std::string_view text) {
    try {
        // Serialising throws on invalid UTF-8, which becomes an empty result here.
        return Json(std::string(text)).dump();
    } catch (const Json::exception&) {
        return std::nullopt;
    }
}

std::optional<std::string> publish_script(std::string_view last, std::string_view apply, const Json& status) {
    std::string text;
    try {
        text = status.dump();
    } catch (const Json::exception&) {
        return std::nullopt;
    }
    // Serialised a second time so that the script carries the status as a quoted string: {"a":1}
    // becomes "{\"a\":1}".
    auto literal = json_string_literal(text);
    if (!literal) return std::nullopt;
    return fill_script(script_files::kPublish,
                       {{"LAST_GLOBAL", last}, {"APPLY_FUNCTION", apply}, {"STATUS_TEXT", *literal}});
}

void publish_overlay_state(const platform::Window& window, std::string_view last, std::string_view apply,
                           const Json& status) {
    if (auto script = publish_script(last, apply, status)) platform::eval_in_window(window, std::move(*script));
}

void publish_to_overlay(platform::App& app, const platform::Window& window, const OverlayWindow& overlay,
                        const Json& status) {
    // The event is sent whether or not the script can be built afterwards.
    platform::emit_to_window(app, window.label, overlay.event, status);
    publish_overlay_state(window, overlay.last, overlay.apply, status);
}

std::string replay_script(std::string_view last, std::string_view apply) {
    return fill_script(script_files::kReplay, {{"LAST_GLOBAL", last}, {"APPLY_FUNCTION", apply}});
}

platform::PageLoadHandler replay_published_state_on_load(const OverlayWindow& overlay) {
    // The script is built once, when the handler is made, and kept inside it, so later loads do
    // not read the overlay's description.
    return [script = replay_script(overlay.last, overlay.apply)](platform::App&, const platform::Window& w,
                                                                   platform::PageLoadPhase phase, const std::string&) {
        if (phase == platform::PageLoadPhase::Finished) platform::eval_in_window(w, script);
    };
}

bool main_window_uses_https(platform::App& app) {
    auto main = platform::get_window(app, "main");
    if (!main) return false;
    auto url = platform::window_url(*main);
    if (!url) return false;
    const std::string_view u = url.value();
    const auto colon = u.find(':');
    return colon != std::string_view::npos && platform::ascii_lower(u.substr(0, colon)) == "https";
}

}  // namespace vdr::overlay
