// The simulated notification-area icon and its host.
#include "platform/sim/layer.hpp"

namespace vdr::sim {

// As on the desktop, the icon is built on the main thread once a host answers,
// never within the call that registers it or that starts the host.
static void queue_tray_build_locked(const std::shared_ptr<State>& s) {
    if (!s->tray || s->tray_built || !s->tray_host) return;
    s->queue.push_back([s] {
        std::lock_guard<std::mutex> g(s->m);
        if (s->tray_built || !s->tray_host) return;
        std::string items;
        for (auto& it : s->tray->menu) items += (items.empty() ? "" : ",") + it.id + "=" + it.text;
        record_locked(*s, OpKind::Tray, s->tray->tooltip, items);
        s->tray_built = true;
    });
    s->cv.notify_all();
}

void set_tray_host(bool present) {
    auto s = state();
    std::lock_guard<std::mutex> g(s->m);
    s->tray_host = present;
    queue_tray_build_locked(s);
}

}  // namespace vdr::sim

namespace vdr::platform {

using sim::state;

Status build_tray(App&, const TrayOptions& options) {
    auto s = state();
    std::lock_guard<std::mutex> g(s->m);
    if (s->tray) return fail("the tray icon is already registered");
    s->tray = options;
    sim::queue_tray_build_locked(s);
    return ok_status();
}

bool tray_icon_shown(App&) {
    auto s = state();
    std::lock_guard<std::mutex> g(s->m);
    return s->tray_built && s->tray_host;
}

}  // namespace vdr::platform
