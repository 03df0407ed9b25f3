// The simulated windows by label: building them, their operations and queries.
#include <algorithm>
#include <cmath>

#include "platform/grant.hpp"
#include "platform/sim/layer.hpp"

namespace vdr::sim {

// A dpi of 0 falls back to the toolkit's scale, at least 1. Otherwise 96 dpi is scale 1, so 144
// gives 1.5.
double scale_of(const State& s) { return s.dpi == 0 ? std::max(1, s.toolkit_scale) : s.dpi / 96.0; }

// Halves round away from zero: 333 at scale 1.5 is 499.5 and becomes 500, and -333 becomes -500.
std::int32_t physical(double logical, double scale) {
    return static_cast<std::int32_t>(std::lround(logical * scale));
}

// The label is copied and looked up when the task runs, so a window closed in the meantime is
// skipped silently. fn runs with the state's mutex held: it may call the _locked functions, but
// nothing that takes the mutex again.
void with_window(const platform::Window& w, std::function<void(State&, SimWindow&)> fn) {
    on_main_thread_do([label = w.label, fn = std::move(fn)] {
        auto s = state();
        std::lock_guard<std::mutex> g(s->m);
        auto it = s->windows.find(label);
        if (it != s->windows.end()) fn(*s, it->second);
    });
}

// Null when no fake window has this native id, so callers check before using it. The pointer is
// into s.fakes and is for use under the lock alone.
FakeWindow* fake_of(State& s, const SimWindow& w) {
    auto it = s.fakes.find(w.native);
    return it == s.fakes.end() ? nullptr : &it->second;
}

// The fake window goes first, because its id is read from the entry that the second erase
// destroys. An unknown label does nothing.
void destroy_window_locked(State& s, const std::string& label) {
    auto it = s.windows.find(label);
    if (it == s.windows.end()) return;
    sim::erase_fake_locked(s, it->second.native);
    s.windows.erase(it);
}

// Read by build_window for a new window's first load; window_load_page queues its load whatever
// this says.
void set_auto_load(bool on) {
    auto s = state();
    std::lock_guard<std::mutex> g(s->m);
    s->auto_load = on;
}

// The label stays in the set after a failed build, so each further attempt fails too until this is
// called with false.
void fail_builds(const std::string& label, bool on) {
    auto s = state();
    std::lock_guard<std::mutex> g(s->m);
    if (on) s->failing_builds.insert(label);
    else s->failing_builds.erase(label);
}

std::optional<std::string> window_page_url(const std::string& label) {
    auto s = state();
    std::lock_guard<std::mutex> g(s->m);
    auto it = s->windows.find(label);
    if (it == s->windows.end()) return std::nullopt;
    return it->second.url;
}

}  // namespace vdr::sim

namespace vdr::platform {

using sim::query;
using sim::State;
using sim::state;

// The lambda may capture locals by reference because the call waits for it. The mutex is taken
// inside the lambda, not around the wait: a main-thread task needing it would otherwise block and
// the wait would never end.
std::optional<Window> get_window(App& app, std::string_view label) {
    auto s = state();
    std::optional<Window> found;
    sim::on_main_thread_wait([&] {
        std::lock_guard<std::mutex> g(s->m);
        if (s->windows.count(std::string(label))) found = Window{&app, std::string(label)};
    });
    return found;
}

// A snapshot taken under the lock; windows may come and go once it is returned.
std::vector<std::string> window_labels(App&) {
    auto s = state();
    std::vector<std::string> labels;
    sim::on_main_thread_wait([&] {
        std::lock_guard<std::mutex> g(s->m);
        for (auto& [label, w] : s->windows) labels.push_back(label);
    });
    return labels;
}

// Registers the window and its fake counterpart under one lock, then queues the first load if
// loading is automatic. Both refusals come before anything is added, so a failed build leaves no
// window, fake or record behind.
Result<Window> build_window(App& app, const WindowOptions& options) {
    auto s = state();
    std::string url = app_page_url(options.page);
    {
        std::lock_guard<std::mutex> g(s->m);
        if (s->windows.count(options.label)) return fail("a window labelled " + options.label + " already exists");
        if (s->failing_builds.count(options.label)) return fail("the window " + options.label + " could not be built");
        sim::SimWindow w;
        w.options = options;
        w.url = url;  // the requested address until a load says otherwise
        sim::FakeWindow f;
        f.pid = sim::kOwnPid;
        f.title = options.title;
        f.label = options.label;
        f.visible = options.visible;
        // A window built hidden is not in the taskbar yet; window_show decides that when it first
        // appears.
        f.in_taskbar = options.visible && !options.skip_taskbar;
        f.topmost = options.always_on_top;
        double sc = sim::scale_of(*s);
        // Sizes in the options are logical: the default 800 by 600 becomes 1200 by 900 at 144 dpi.
        auto size = options.inner_size.value_or(std::array<double, 2>{800, 600});
        f.rect.width = sim::physical(size[0], sc);
        f.rect.height = sim::physical(size[1], sc);
        if (options.position) {
            f.rect.x = sim::physical((*options.position)[0], sc);
            f.rect.y = sim::physical((*options.position)[1], sc);
        }
        // The returned id is what ties the window to its fake, so it must be set before the entry
        // is moved into the map. From then on w is moved from and built is the one to use.
        w.native = sim::add_fake_locked(*s, f);
        auto& built = s->windows.emplace(options.label, std::move(w)).first->second;
        sim::record_locked(*s, sim::OpKind::Build, options.label, options.page);
        // Compared with the default shapes, so an ordinary window records nothing here. A
        // transparent one without a compositor is cut to nothing at once, as its page has reported
        // no drawing yet.
        sim::reshape_locked(*s, options.label, built);
    }
    bool auto_load;
    {
        std::lock_guard<std::mutex> g(s->m);
        auto_load = s->auto_load;
    }
    if (auto_load) {
        std::lock_guard<std::mutex> g(s->m);
        // The load is queued after the window is registered, so its label can be found when the
        // load runs.
        s->queue.push_back([label = options.label, url] { sim::run_load(label, url); });
    }
    return Window{&app, options.label};
}

void window_show(const Window& w) {
    sim::with_window(w, [l = w.label](State& s, sim::SimWindow& sw) {
        if (auto* f = sim::fake_of(s, sw)) {
            // Taskbar presence is worked out only on the change from hidden to visible; showing a
            // visible window again leaves it as it is.
            if (!f->visible) f->in_taskbar = !sw.options.skip_taskbar;
            f->visible = true;
        }
        sim::record_locked(s, sim::OpKind::Show, l);
    });
}

void window_hide(const Window& w) {
    sim::with_window(w, [l = w.label](State& s, sim::SimWindow& sw) {
        // in_taskbar keeps its value here; the next show sets it afresh.
        if (auto* f = sim::fake_of(s, sw)) f->visible = false;
        sim::record_locked(s, sim::OpKind::Hide, l);
    });
}

// This looks the window up itself instead of using with_window, whose callback holds a reference
// to the very entry destroyed here. Closing an unknown label records nothing.
void window_close(const Window& w) {
    sim::on_main_thread_do([label = w.label] {
        auto s = state();
        std::lock_guard<std::mutex> g(s->m);
        if (!s->windows.count(label)) return;
        sim::record_locked(*s, sim::OpKind::Close, label);
        sim::destroy_window_locked(*s, label);
    });
}

// Recorded only: neither this nor window_minimize changes the fake window's visibility or
// rectangle.
void window_unminimize(const Window& w) {
    sim::with_window(w, [l = w.label](State& s, sim::SimWindow&) {
        sim::record_locked(s, sim::OpKind::Unminimize, l);
    });
}

void window_minimize(const Window& w) {
    sim::with_window(w, [l = w.label](State& s, sim::SimWindow&) {
        sim::record_locked(s, sim::OpKind::Minimize, l);
    });
}

void window_set_focus(const Window& w) {
    sim::with_window(w, [l = w.label](State& s, sim::SimWindow& sw) {
        // The foreground is kept as a native id, not a label.
        s.foreground = sw.native;
        sim::record_locked(s, sim::OpKind::Focus, l);
    });
}

void window_set_always_on_top(const Window& w, bool on) {
    sim::with_window(w, [l = w.label, on](State& s, sim::SimWindow& sw) {
        if (auto* f = sim::fake_of(s, sw)) f->topmost = on;
        sim::record_locked(s, sim::OpKind::AlwaysOnTop, l, on ? "true" : "false");
    });
}

void window_set_ignore_cursor_events(const Window& w, bool ignore) {
    sim::with_window(w, [l = w.label, ignore](State& s, sim::SimWindow& sw) {
        // The flag is set before reshaping, which reads it to empty the input shape. The
        // IgnoreCursor record comes before any Shape record it causes.
        sw.ignore_cursor = ignore;
        sim::record_locked(s, sim::OpKind::IgnoreCursor, l, ignore ? "true" : "false");
        sim::reshape_locked(s, l, sw);
    });
}

void window_set_opacity(const Window& w, double opacity) {
    sim::with_window(w, [l = w.label, opacity](State& s, sim::SimWindow&) {
        // std::to_string writes six decimals, so 0.5 is recorded as "0.500000".
        sim::record_locked(s, sim::OpKind::Opacity, l, std::to_string(opacity));
    });
}

// Takes logical units and scales them for the fake, while the record keeps what was asked: 400 by
// 300 at 144 dpi makes a rectangle of 600 by 450 but records 400 and 300.
void window_set_size(const Window& w, double width, double height) {
    sim::with_window(w, [l = w.label, width, height](State& s, sim::SimWindow& sw) {
        double sc = sim::scale_of(s);
        if (auto* f = sim::fake_of(s, sw)) {
            f->rect.width = sim::physical(width, sc);
            f->rect.height = sim::physical(height, sc);
        }
        Json d = {width, height};
        sim::record_locked(s, sim::OpKind::Size, l, d.dump());
    });
}

// These coordinates go into the rectangle unscaled, unlike the position in the build options,
// which is logical.
void window_set_position(const Window& w, std::int32_t x, std::int32_t y) {
    sim::with_window(w, [l = w.label, x, y](State& s, sim::SimWindow& sw) {
        if (auto* f = sim::fake_of(s, sw)) {
            f->rect.x = x;
            f->rect.y = y;
        }
        sim::record_locked(s, sim::OpKind::Position, l, std::to_string(x) + "," + std::to_string(y));
    });
}

// A window whose fake is gone counts as hidden, not as an error.
Result<bool> window_is_visible(const Window& w) {
    return query<bool>(w, [](State& s, sim::SimWindow& sw) {
        auto* f = sim::fake_of(s, sw);
        return f && f->visible;
    });
}

Result<std::string> window_url(const Window& w) {
    return query<std::string>(w, [](State&, sim::SimWindow& sw) { return sw.url; });
}

// The fake's title comes first; the title from the build options serves only when there is no
// fake.
Result<std::string> window_title(const Window& w) {
    return query<std::string>(w, [](State& s, sim::SimWindow& sw) {
        auto* f = sim::fake_of(s, sw);
        return f ? f->title : sw.options.title;
    });
}

Result<std::uint64_t> window_native_handle(const Window& w) {
    return query<std::uint64_t>(w, [](State&, sim::SimWindow& sw) { return sw.native; });
}

void window_load_page(const Window& w, std::string_view page) {
    sim::with_window(w, [l = w.label, url = app_page_url(page)](State& s, sim::SimWindow& sw) {
        // The requested address is the window's at once, as WebKit reports it.
        sw.url = url;
        // The page counts as not loaded from the request on, not from when the queued load runs.
        sw.loaded = false;
        ++sw.load_requests;
        sim::record_locked(s, sim::OpKind::LoadPage, l, url);
        // Each request queues its own load with its own copy of the address, so a later request
        // does not alter one already waiting.
        s.queue.push_back([l, url] { sim::run_load(l, url); });
    });
}

}  // namespace vdr::platform
