// Scripts into pages: evaluation and events. Outside text reaches a page only as
// JSON text inside a JSON string literal, never as code or markup.
#include "platform/debug_log.hpp"
#include "platform/grant.hpp"
#include "platform/gtk/app_state.hpp"

namespace vdr::platform::gtk {

namespace {

// Scripts held for a page that is still loading, at most: a page that never
// finishes must not make them pile up. Statuses supersede one another, so the
// oldest go first.
constexpr std::size_t kMaxPendingScripts = 64;

std::string json_text(const Json& value) {
    return value.dump(-1, ' ', true, Json::error_handler_t::replace);
}

std::string delivery_script(std::string_view event, const Json& payload, std::string_view sender) {
    const Json from = sender.empty() ? Json(nullptr) : Json(sender);
    return "window.__VDR_INTERNAL__ && window.__VDR_INTERNAL__.deliver(" + json_text(Json(event)) +
           ", " + json_text(Json(json_text(payload))) + ", " + json_text(from) + ");";
}

void evaluate(WindowRecord& record, const std::string& script) {
    // Pages of the application's origin only: a script may carry statuses and events.
    const char* uri = webkit_web_view_get_uri(record.view);
    if (!uri || !is_app_origin(uri)) return;
    webkit_web_view_evaluate_javascript(record.view, script.c_str(), static_cast<gssize>(script.size()),
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

void run_page_script(WindowRecord& record, std::string script) {
    if (!record.page_loaded) {
        if (record.pending_scripts.size() >= kMaxPendingScripts) {
            record.pending_scripts.erase(record.pending_scripts.begin());
            append_debug_log("page " + record.label + " still loading: oldest held script dropped");
        }
        record.pending_scripts.push_back(std::move(script));
        return;
    }
    evaluate(record, script);
}

void run_pending_scripts(WindowRecord& record) {
    std::vector<std::string> scripts;
    scripts.swap(record.pending_scripts);
    for (const auto& script : scripts) evaluate(record, script);
}

}  // namespace vdr::platform::gtk

namespace vdr::platform {

void eval_in_window(const Window& w, std::string script) {
    if (!w.app) return;
    gtk::run_on_main(*w.app, [label = w.label, script = std::move(script)](App& app) mutable {
        if (auto* record = gtk::find_window(app, label)) gtk::run_page_script(*record, std::move(script));
    });
}

void emit_to_window(App& app, std::string_view label, std::string_view event, const Json& payload,
                    std::string_view sender) {
    gtk::run_on_main(app, [label = std::string(label),
                           script = gtk::delivery_script(event, payload, sender)](App& a) {
        if (auto* record = gtk::find_window(a, label)) gtk::run_page_script(*record, script);
    });
}

void emit_to_all(App& app, std::string_view event, const Json& payload, std::string_view sender) {
    gtk::run_on_main(app, [script = gtk::delivery_script(event, payload, sender)](App& a) {
        for (auto& [label, record] : a.windows) gtk::run_page_script(*record, script);
    });
}

}  // namespace vdr::platform
