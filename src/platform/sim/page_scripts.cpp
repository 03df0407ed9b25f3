// Scripts and events into the simulated pages: held while a page loads, refused by
// a foreign document.
#include "platform/grant.hpp"
#include "platform/sim/layer.hpp"

namespace vdr::sim {

namespace {

// An event as recorded: "name payload", and " from label" when a page sent it.
std::string event_detail(std::string_view event, const Json& payload, std::string_view sender) {
    std::string detail = std::string(event) + " " + payload.dump();
    if (!sender.empty()) detail += " from " + std::string(sender);
    return detail;
}

OpKind refused(OpKind delivery) { return delivery == OpKind::Eval ? OpKind::EvalRefused : OpKind::EmitRefused; }

// A script or an event reaches a loaded page of our origin; a loaded foreign
// document (about:blank too) refuses it, as on the desktop; a page still loading
// gets it once loaded.
void deliver_locked(State& s, const std::string& label, SimWindow& sw, OpKind kind, std::string detail) {
    if (!sw.loaded) {
        if (sw.held.size() >= kMaxHeldDeliveries) {
            const HeldDelivery& oldest = sw.held.front();
            record_locked(s, OpKind::HeldDropped, label, op_kind_name(oldest.kind) + " " + oldest.detail);
            sw.held.erase(sw.held.begin());
        }
        sw.held.push_back(HeldDelivery{kind, std::move(detail)});
        return;
    }
    record_locked(s, platform::is_app_origin(sw.url) ? kind : refused(kind), label, detail);
}

}  // namespace

void run_load(const std::string& label, const std::string& url) {
    auto s = state();
    platform::PageLoadHandler handler;
    std::uint64_t requests = 0;
    {
        std::lock_guard<std::mutex> g(s->m);
        auto it = s->windows.find(label);
        if (it == s->windows.end()) return;
        it->second.url = url;
        it->second.loaded = false;
        requests = it->second.load_requests;
        handler = it->second.options.on_page_load;
        record_locked(*s, OpKind::PageLoad, label, url);
    }
    if (handler) {
        platform::Window w{&s->app, label};
        handler(s->app, w, platform::PageLoadPhase::Started, url);
        handler(s->app, w, platform::PageLoadPhase::Finished, url);
    }
    std::lock_guard<std::mutex> g(s->m);
    auto it = s->windows.find(label);
    // A load that the handler asked for holds them for its own page.
    if (it == s->windows.end() || it->second.load_requests != requests) return;
    SimWindow& sw = it->second;
    sw.loaded = true;
    std::vector<HeldDelivery> held;
    held.swap(sw.held);
    for (auto& h : held) deliver_locked(*s, label, sw, h.kind, std::move(h.detail));
}

void finish_load(const std::string& label, const std::string& url) { run_load(label, url); }

}  // namespace vdr::sim

namespace vdr::platform {

using sim::State;
using sim::state;

void eval_in_window(const Window& w, std::string script) {
    sim::with_window(w, [l = w.label, script = std::move(script)](State& s, sim::SimWindow& sw) {
        sim::deliver_locked(s, l, sw, sim::OpKind::Eval, script);
    });
}

void emit_to_window(App&, std::string_view label, std::string_view event, const Json& payload,
                    std::string_view sender) {
    std::string detail = sim::event_detail(event, payload, sender);
    sim::on_main_thread_do([label = std::string(label), detail] {
        auto s = state();
        std::lock_guard<std::mutex> g(s->m);
        auto it = s->windows.find(label);
        if (it != s->windows.end()) sim::deliver_locked(*s, label, it->second, sim::OpKind::Emit, detail);
    });
}

void emit_to_all(App&, std::string_view event, const Json& payload, std::string_view sender) {
    std::string detail = sim::event_detail(event, payload, sender);
    sim::on_main_thread_do([detail] { sim::record(sim::OpKind::EmitAll, "*", detail); });
}

}  // namespace vdr::platform
