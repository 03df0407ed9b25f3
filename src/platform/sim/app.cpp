// The simulated layer: windows by label, operations, pages, run events, tray.
#include <cmath>

#include "platform/grant.hpp"
#include "platform/page_calls.hpp"
#include "platform/sim/state.hpp"

namespace vdr::sim {

void install_state(std::shared_ptr<State> s);

namespace {

double scale_of(const State& s) { return s.dpi == 0 ? 1.0 : s.dpi / 96.0; }

std::int32_t physical(double logical, double scale) {
    return static_cast<std::int32_t>(std::lround(logical * scale));
}

// Runs fn with the window under the lock, on the main thread; a missing label
// does nothing, as a fire-and-forget operation must.
void with_window(const platform::Window& w, std::function<void(State&, SimWindow&)> fn) {
    on_main_thread_do([label = w.label, fn = std::move(fn)] {
        auto s = state();
        std::lock_guard<std::mutex> g(s->m);
        auto it = s->windows.find(label);
        if (it != s->windows.end()) fn(*s, it->second);
    });
}

void record_locked(State& s, OpKind kind, const std::string& target, const std::string& detail = {}) {
    s.ops.push_back(Op{kind, target, detail, s.now});
}

FakeWindow* fake_of(State& s, const SimWindow& w) {
    auto it = s.fakes.find(w.native);
    return it == s.fakes.end() ? nullptr : &it->second;
}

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

void destroy_window_locked(State& s, const std::string& label) {
    auto it = s.windows.find(label);
    if (it == s.windows.end()) return;
    s.fakes.erase(it->second.native);
    std::erase(s.stacking, it->second.native);
    s.windows.erase(it);
}

}  // namespace

platform::App& start(platform::AppBuilder builder, platform::AppContext context) {
    if (state()) stop();
    auto s = std::make_shared<State>();
    s->main_thread = std::this_thread::get_id();
    s->builder = std::move(builder);
    s->context = std::move(context);
    install_state(s);
    return s->app;
}

void stop() {
    auto s = state();
    if (!s) return;
    std::unique_lock<std::mutex> lk(s->m);
    s->ended = true;
    for (auto* sl : s->sleepers) {
        sl->released = true;
        s->running++;
    }
    s->sleepers.clear();
    s->timers.clear();
    s->cv.notify_all();
    lk.unlock();
    // Workers may wait on the network; they end early and are joined, as at the
    // desktop program's exit.
    s->workers.stop_and_join();
    lk.lock();
    s->cv.wait(lk, [&] { return s->running <= 0; });
    s->queue.clear();
    lk.unlock();
    install_state(nullptr);
}

platform::App& app() { return state()->app; }

Status ready(platform::RunEventHandler on_event) {
    auto s = state();
    s->on_event = std::move(on_event);
    if (s->ready_done) return ok_status();
    s->ready_done = true;
    if (!s->context.main_window.label.empty()) {
        auto built = platform::build_window(s->app, s->context.main_window);
        if (!built) return fail(built.error());
    }
    if (s->builder.setup) {
        Status st = s->builder.setup(s->app);
        if (!st) return st;
    }
    platform::RunEvent ev;
    ev.kind = platform::RunEventKind::Ready;
    if (s->on_event) s->on_event(s->app, ev);
    return ok_status();
}

bool request_close(const std::string& label) {
    auto s = state();
    platform::RunEvent ev;
    ev.kind = platform::RunEventKind::CloseRequested;
    ev.label = label;
    if (s->on_event) s->on_event(s->app, ev);
    if (ev.prevent) return false;
    std::lock_guard<std::mutex> g(s->m);
    destroy_window_locked(*s, label);
    return true;
}

std::optional<int> exit_code() { return state()->exit_code; }

std::shared_ptr<PageCall> page_post(const std::string& label, std::string text,
                                    std::optional<std::string> page_url) {
    auto s = state();
    auto call = std::make_shared<PageCall>();
    platform::PageMessage message{label, {}, std::move(text)};
    {
        std::lock_guard<std::mutex> g(s->m);
        auto it = s->windows.find(label);
        if (page_url) message.page_url = *page_url;
        else if (it != s->windows.end()) message.page_url = it->second.url;
    }
    // Page messages arrive on the main thread, as on the desktop.
    on_main_thread_do([s, call, message = std::move(message)]() mutable {
        platform::route_page_message(
            s->app, platform::PageCallRoute{s->builder.command_handler, s->context.grants},
            std::move(message), [call](const std::string& envelope) {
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
    record(OpKind::Invoke, label, command + " " + args.dump());
    // The message as the page object sends it.
    Json message = {{"kind", "invoke"}, {"cmd", command}, {"args", std::move(args)}};
    return page_post(label, message.dump(), std::move(page_url));
}

void finish_load(const std::string& label, const std::string& url) { run_load(label, url); }

void set_auto_load(bool on) {
    auto s = state();
    std::lock_guard<std::mutex> g(s->m);
    s->auto_load = on;
}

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

std::vector<Op> ops() {
    auto s = state();
    std::lock_guard<std::mutex> g(s->m);
    return s->ops;
}

std::vector<Op> ops_of(OpKind kind) {
    std::vector<Op> out;
    for (auto& op : ops())
        if (op.kind == kind) out.push_back(op);
    return out;
}

void clear_ops() {
    auto s = state();
    std::lock_guard<std::mutex> g(s->m);
    s->ops.clear();
}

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

using sim::State;
using sim::state;

std::optional<Window> get_window(App& app, std::string_view label) {
    auto s = state();
    std::optional<Window> found;
    sim::on_main_thread_wait([&] {
        std::lock_guard<std::mutex> g(s->m);
        if (s->windows.count(std::string(label))) found = Window{&app, std::string(label)};
    });
    return found;
}

std::vector<std::string> window_labels(App&) {
    auto s = state();
    std::vector<std::string> labels;
    sim::on_main_thread_wait([&] {
        std::lock_guard<std::mutex> g(s->m);
        for (auto& [label, w] : s->windows) labels.push_back(label);
    });
    return labels;
}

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
        f.in_taskbar = options.visible && !options.skip_taskbar;
        f.topmost = options.always_on_top;
        double sc = sim::scale_of(*s);
        auto size = options.inner_size.value_or(std::array<double, 2>{800, 600});
        f.rect.width = sim::physical(size[0], sc);
        f.rect.height = sim::physical(size[1], sc);
        if (options.position) {
            f.rect.x = sim::physical((*options.position)[0], sc);
            f.rect.y = sim::physical((*options.position)[1], sc);
        }
        w.native = sim::add_fake_locked(*s, f);
        s->windows.emplace(options.label, std::move(w));
        sim::record_locked(*s, sim::OpKind::Build, options.label, options.page);
    }
    bool auto_load;
    {
        std::lock_guard<std::mutex> g(s->m);
        auto_load = s->auto_load;
    }
    if (auto_load) {
        std::lock_guard<std::mutex> g(s->m);
        s->queue.push_back([label = options.label, url] { sim::run_load(label, url); });
    }
    return Window{&app, options.label};
}

void window_show(const Window& w) {
    sim::with_window(w, [l = w.label](State& s, sim::SimWindow& sw) {
        if (auto* f = sim::fake_of(s, sw)) {
            if (!f->visible) f->in_taskbar = !sw.options.skip_taskbar;
            f->visible = true;
        }
        sim::record_locked(s, sim::OpKind::Show, l);
    });
}

void window_hide(const Window& w) {
    sim::with_window(w, [l = w.label](State& s, sim::SimWindow& sw) {
        if (auto* f = sim::fake_of(s, sw)) f->visible = false;
        sim::record_locked(s, sim::OpKind::Hide, l);
    });
}

void window_close(const Window& w) {
    sim::on_main_thread_do([label = w.label] {
        auto s = state();
        std::lock_guard<std::mutex> g(s->m);
        if (!s->windows.count(label)) return;
        sim::record_locked(*s, sim::OpKind::Close, label);
        sim::destroy_window_locked(*s, label);
    });
}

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
        sw.ignore_cursor = ignore;
        sim::record_locked(s, sim::OpKind::IgnoreCursor, l, ignore ? "true" : "false");
    });
}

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

void window_set_position(const Window& w, std::int32_t x, std::int32_t y) {
    sim::with_window(w, [l = w.label, x, y](State& s, sim::SimWindow& sw) {
        if (auto* f = sim::fake_of(s, sw)) {
            f->rect.x = x;
            f->rect.y = y;
        }
        sim::record_locked(s, sim::OpKind::Position, l, std::to_string(x) + "," + std::to_string(y));
    });
}

template <class T>
static Result<T> query(const Window& w, std::function<T(State&, sim::SimWindow&)> fn) {
    auto s = state();
    std::optional<T> out;
    bool reached = sim::on_main_thread_wait([&] {
        std::lock_guard<std::mutex> g(s->m);
        auto it = s->windows.find(w.label);
        if (it != s->windows.end()) out = fn(*s, it->second);
    });
    if (!reached) return fail("the event loop has ended");
    if (!out) return fail("window " + w.label + " not found");
    return std::move(*out);
}

Result<bool> window_is_visible(const Window& w) {
    return query<bool>(w, [](State& s, sim::SimWindow& sw) {
        auto* f = sim::fake_of(s, sw);
        return f && f->visible;
    });
}

Result<std::string> window_url(const Window& w) {
    return query<std::string>(w, [](State&, sim::SimWindow& sw) { return sw.url; });
}

Result<std::string> window_title(const Window& w) {
    return query<std::string>(w, [](State& s, sim::SimWindow& sw) {
        auto* f = sim::fake_of(s, sw);
        return f ? f->title : sw.options.title;
    });
}

Result<std::uint64_t> window_native_handle(const Window& w) {
    return query<std::uint64_t>(w, [](State&, sim::SimWindow& sw) { return sw.native; });
}

static Monitor primary_monitor_locked(const State& s) {
    return Monitor{s.screen.x, s.screen.y, static_cast<std::uint32_t>(s.screen.width),
                   static_cast<std::uint32_t>(s.screen.height), sim::scale_of(s)};
}

std::optional<Monitor> window_current_monitor(const Window& w) {
    auto r = query<Monitor>(w, [](State& s, sim::SimWindow&) { return primary_monitor_locked(s); });
    if (!r) return std::nullopt;
    return r.value();
}

std::optional<Monitor> window_primary_monitor(const Window& w) { return window_current_monitor(w); }

std::optional<Monitor> app_primary_monitor(App&) {
    auto s = state();
    std::lock_guard<std::mutex> g(s->m);
    return primary_monitor_locked(*s);
}

std::vector<Monitor> app_available_monitors(App& app) { return {*app_primary_monitor(app)}; }

void eval_in_window(const Window& w, std::string script) {
    sim::with_window(w, [l = w.label, script = std::move(script)](State& s, sim::SimWindow& sw) {
        sim::deliver_locked(s, l, sw, sim::OpKind::Eval, script);
    });
}

void window_load_page(const Window& w, std::string_view page) {
    sim::with_window(w, [l = w.label, url = app_page_url(page)](State& s, sim::SimWindow& sw) {
        // The requested address is the window's at once, as WebKit reports it.
        sw.url = url;
        sw.loaded = false;
        ++sw.load_requests;
        sim::record_locked(s, sim::OpKind::LoadPage, l, url);
        s.queue.push_back([l, url] { sim::run_load(l, url); });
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

bool post_to_main_thread(App&, std::function<void(App&)> task) {
    auto s = state();
    std::lock_guard<std::mutex> g(s->m);
    if (s->ended) return false;
    s->queue.push_back([s, task = std::move(task)] { task(s->app); });
    s->cv.notify_all();
    return true;
}

bool on_main_thread(App&) { return sim::on_main(*state()); }

bool post_to_main_thread_after(App&, std::chrono::milliseconds delay, std::function<void(App&)> task) {
    const auto ms = delay.count() < 0 ? 0 : static_cast<std::uint64_t>(delay.count());
    return sim::add_timer(ms, [task = std::move(task)] { task(state()->app); });
}

void exit_app(App&, int code) {
    sim::on_main_thread_do([code] {
        auto s = state();
        if (s->exit_code) return;
        sim::record(sim::OpKind::Exit, "", std::to_string(code));
        RunEvent req;
        req.kind = RunEventKind::ExitRequested;
        req.exit_code = code;
        if (s->on_event) s->on_event(s->app, req);
        RunEvent ex;
        ex.kind = RunEventKind::Exit;
        if (s->on_event) s->on_event(s->app, ex);
        s->exit_code = code;
    });
}

const std::string& app_version(App&) { return state()->context.version; }
const std::string& app_name(App&) { return state()->context.product_name; }
const std::optional<Icon>& app_window_icon(App&) { return state()->context.window_icon; }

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

Status open_url(App&, std::string_view url) {
    auto colon = url.find(':');
    std::string scheme(url.substr(0, colon == std::string_view::npos ? 0 : colon));
    for (auto& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scheme != "http" && scheme != "https" && scheme != "mailto" && scheme != "tel")
        return fail("url scheme not allowed");
    sim::record(sim::OpKind::OpenUrl, "", std::string(url));
    return ok_status();
}

Result<App*> build_app(AppBuilder builder, AppContext context) {
    return &sim::start(std::move(builder), std::move(context));
}

int run_event_loop(App&, RunEventHandler on_event) {
    Status st = sim::ready(std::move(on_event));
    if (!st) return 101;
    while (!sim::exit_code()) sim::advance(100);
    return *sim::exit_code();
}

}  // namespace vdr::platform
