// A small program on the desktop backend for the layer's own tests: it builds the
// windows of one scenario on pages of a tiny embedded table, answers a few
// commands, prints what happens on its standard output (one line an event) and
// takes orders on its standard input, from a thread of its own.
//
// usage: layer_probe SCENARIO [VALUE]
#include <cstdio>
#include <iostream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>

#include "platform/app.hpp"
#include "platform/gtk/crash_reloads.hpp"
#include "platform/native.hpp"
#include "platform/threads.hpp"

namespace p = vdr::platform;
using p::Json;

namespace {

std::mutex out_mutex;

// Called from the main thread, the order thread and workers, so the lock keeps lines whole.
// std::endl flushes each one, so a test that reads through a pipe sees it at once.
void say(const std::string& line) {
    std::lock_guard lock(out_mutex);
    std::cout << line << std::endl;
}

Json monitor_json(const std::optional<p::Monitor>& m) {
    if (!m) return nullptr;
    return {{"x", m->x}, {"y", m->y}, {"width", m->width}, {"height", m->height}, {"scale", m->scale}};
}

// Every getter, from whichever thread calls it.
Json window_info(p::App& app, const std::string& label) {
    auto w = p::get_window(app, label);
    if (!w) return {{"found", false}};
    Json info = {{"found", true}};
    // The condition tests whether the getter succeeded, not what it returned: a hidden window
    // gives visible false, while a getter that fails leaves its key out. The three below work the
    // same way.
    if (auto v = p::window_is_visible(*w)) info["visible"] = v.value();
    if (auto u = p::window_url(*w)) info["url"] = u.value();
    if (auto t = p::window_title(*w)) info["title"] = t.value();
    if (auto h = p::window_native_handle(*w)) info["handle"] = h.value();
    info["monitor"] = monitor_json(p::window_current_monitor(*w));
    info["primary"] = monitor_json(p::window_primary_monitor(*w));
    info["appPrimary"] = monitor_json(p::app_primary_monitor(app));
    info["monitors"] = p::app_available_monitors(app).size();
    info["labels"] = p::window_labels(app);
    return info;
}

void print_load(p::App&, const p::Window& w, p::PageLoadPhase phase, const std::string& url) {
    say("LOAD " + w.label + (phase == p::PageLoadPhase::Started ? " started " : " finished ") + url);
}

// The common base for the probe's windows; callers change single options afterwards. It hooks
// print_load in, so a window made here prints its LOAD lines.
p::WindowOptions window(std::string label, std::string page, std::string title) {
    p::WindowOptions o;
    o.label = std::move(label);
    o.page = std::move(page);
    o.title = std::move(title);
    o.inner_size = std::array<double, 2>{420, 320};
    o.on_page_load = print_load;
    return o;
}

p::Icon test_icon() {
    p::Icon icon;
    icon.width = icon.height = 32;
    // 1024 pixels of four bytes, red, green, blue and alpha, all opaque: 4096 bytes.
    for (int i = 0; i < 32 * 32; ++i) icon.rgba.insert(icon.rgba.end(), {0x20, 0x60, 0xe0, 0xff});
    return icon;
}

// True means that the command was taken, not that it was answered: drop returns true and leaves
// respond alone. False is for a name that no branch knows, such as nope.
bool handle_command(p::App& app, p::Invoke& call) {
    const std::string& c = call.command;
    if (c == "echo") {
        // The arguments cross from Json to AnswerJson as text, so echo returns what survives a
        // dump and a parse.
        call.respond.resolve(p::AnswerJson::parse(call.args.dump()));
    } else if (c == "fail") {
        call.respond.reject(call.args.value("text", ""));
    } else if (c == "later") {
        // respond is copied into the worker because this handler returns at once, while the answer
        // comes about 30 ms later; the worker must not rely on call by then.
        auto respond = call.respond;
        p::spawn_thread([respond] {
            p::sleep_for(std::chrono::milliseconds(30));
            respond.resolve(p::AnswerJson{{"from", "worker"}});
        });
    } else if (c == "drop") {
        // answers nothing: the layer must not leave the page waiting
    } else if (c == "report") {
        say("REPORT " + Json{{"label", call.label}, {"data", call.args}}.dump());
        call.respond.resolve(nullptr);
    } else if (c == "info") {
        // The getters run on a worker here, while the info order runs them on the order thread. A
        // page that gives no label asks about its own window. The worker gets copies of label and
        // respond, which outlive the handler, and app as a pointer.
        auto respond = call.respond;
        std::string label = call.args.value("label", call.label);
        p::App* a = &app;
        p::spawn_thread([a, label, respond] { respond.resolve(p::AnswerJson::parse(window_info(*a, label).dump())); });
    } else if (c == "openSecond") {
        auto second = p::build_window(app, window("second", call.args.value("page", "storage.html?mode=read"), "Second Probe"));
        if (second) call.respond.resolve(nullptr);
        else call.respond.reject(second.error());
    } else {
        return false;
    }
    return true;
}

// The overlay placement's screen as the desktop backend answers it, on the main
// thread where it is asked.
void say_screen(p::App& app) {
    // read_orders calls this from its own thread and posts its DONE line afterwards, so SCREEN is
    // queued before DONE.
    p::post_to_main_thread(app, [](p::App&) {
        const vdr::native::Rect r = vdr::native::primary_screen();
        say("SCREEN " + Json{{"x", r.x}, {"y", r.y}, {"width", r.width}, {"height", r.height},
                             {"dpi", vdr::native::system_dpi()}}.dump());
    });
}

// Orders from the test, one a line: exit CODE | ignore LABEL 0|1 | info LABEL | screen |
// close LABEL | hide LABEL | show LABEL | min LABEL | unmin LABEL | focus LABEL |
// top LABEL 0|1 | size LABEL W H | move LABEL X Y | emit LABEL|* EVENT JSON |
// eval LABEL SCRIPT.
void read_orders(p::App* app) {
    std::string line;
    // Ends when the standard input is closed; this thread then stops, and the event loop is not
    // told to exit.
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string order, label;
        in >> order >> label;
        // The second word lands in label whatever the order means by it: exit 3 gives the text 3,
        // and screen leaves it empty. The Window is just a handle made from that text, without
        // asking whether such a window exists.
        p::Window w{app, label};
        if (order == "exit") {
            p::exit_app(*app, std::stoi(label));
        } else if (order == "ignore") {
            int on = 0;
            in >> on;
            p::window_set_ignore_cursor_events(w, on != 0);
        } else if (order == "info") {
            say("INFO " + window_info(*app, label).dump());
        } else if (order == "screen") {
            say_screen(*app);
        } else if (order == "close") {
            p::window_close(w);
        } else if (order == "hide") {
            p::window_hide(w);
        } else if (order == "show") {
            p::window_show(w);
        } else if (order == "min") {
            p::window_minimize(w);
        } else if (order == "unmin") {
            p::window_unminimize(w);
        } else if (order == "focus") {
            p::window_set_focus(w);
        } else if (order == "top") {
            int on = 0;
            in >> on;
            p::window_set_always_on_top(w, on != 0);
        } else if (order == "size") {
            double width = 0, height = 0;
            in >> width >> height;
            p::window_set_size(w, width, height);
        } else if (order == "move") {
            int x = 0, y = 0;
            in >> x >> y;
            p::window_set_position(w, x, y);
        } else if (order == "emit") {
            std::string event, payload;
            in >> event;
            // std::ws skips the blanks after the event and getline takes the rest, so the JSON may
            // contain spaces: emit main note {"a": 1} gives the event note and the payload {"a":
            // 1}.
            std::getline(in >> std::ws, payload);
            if (label == "*") p::emit_to_all(*app, event, Json::parse(payload));
            else p::emit_to_window(*app, label, event, Json::parse(payload));
        } else if (order == "eval") {
            std::string script;
            std::getline(in >> std::ws, script);
            p::eval_in_window(w, script);
        }
        // Posted after the order's own work, so the test knows it has been carried out.
        bool posted = p::post_to_main_thread(*app, [line](p::App&) { say("DONE " + line); });
        // After a refused post no main loop will print DONE, so this thread reports the line
        // itself. A word that matches no order reaches this point too and is answered like the
        // others.
        if (!posted) say("REFUSED " + line);
    }
}

// Runs as the builder's setup, so a failure is handed back to the layer. Scenarios without a
// branch, such as links or slow, differ only in what main_page and main choose for them, and add
// nothing to the main window.
vdr::Status setup(p::App& app, const std::string& scenario) {
    if (scenario == "setup-fail") return vdr::fail("probe setup refused");
    if (scenario == "bridge") {
        // Before the pages have loaded: kept by the layer until they have.
        p::emit_to_window(app, "main", "early", Json{{"n", 1}, {"text", "<b>not markup</b>"}});
        // Both scripts append to one array, so the page can show that they ran, and in which
        // order.
        p::eval_in_window(p::Window{&app, "main"}, "window.__probeEvals = (window.__probeEvals || []).concat('first');");
        p::eval_in_window(p::Window{&app, "main"}, "window.__probeEvals = (window.__probeEvals || []).concat('second');");
        // intruder has no entry in probe_grants, so its page runs without a grant.
        auto intruder = p::build_window(app, window("intruder", "intruder.html", "Intruder Probe"));
        if (!intruder) return vdr::fail(intruder.error());
        // The label is taken by now. The outcome is printed and does not end the setup, unlike a
        // failure of the first build.
        auto twice = p::build_window(app, window("intruder", "intruder.html", "Intruder Probe"));
        say(std::string("DUPLICATE ") + (twice ? "built" : twice.error()));
    } else if (scenario == "close") {
        // The run event handler in main holds back a close of keep and lets gone go.
        for (auto [label, title] : {std::pair{"keep", "Keep Probe"}, std::pair{"gone", "Gone Probe"}}) {
            auto built = p::build_window(app, window(label, "plain.html", title));
            if (!built) return vdr::fail(built.error());
        }
    } else if (scenario == "clickthrough") {
        for (auto label : {"under", "over"}) {
            auto o = window(label, std::string("click.html?name=") + label, std::string("Click ") + label);
            // Same place and same size, so over covers under fully. A click at one point can reach
            // under only when over ignores the cursor, which the ignore order switches.
            o.position = std::array<double, 2>{0, 0};
            o.inner_size = std::array<double, 2>{400, 300};
            o.decorations = false;
            o.always_on_top = std::string(label) == "over";
            auto built = p::build_window(app, o);
            if (!built) return vdr::fail(built.error());
        }
    } else if (scenario == "options") {
        auto a = window("opt-a", "plain.html", "Options A");
        // Not the 420 by 320 that window() sets, so a size that is read back shows that this
        // option was applied.
        a.inner_size = std::array<double, 2>{321, 207};
        a.position = std::array<double, 2>{40, 50};
        a.resizable = false;
        a.skip_taskbar = true;
        a.always_on_top = true;
        a.focusable = false;
        a.focused = false;
        auto b = window("opt-b", "plain.html", "Options B");
        b.visible = false;
        auto c = window("opt-c", "plain.html", "Options C");
        c.transparent = true;
        c.drag_drop = false;
        c.decorations = false;
        c.position = std::array<double, 2>{600, 400};
        for (const auto& o : {a, b, c}) {
            auto built = p::build_window(app, o);
            if (!built) return vdr::fail(built.error());
        }
    } else if (scenario == "dpi") {
        auto o = window("dpi", "plain.html", "DPI Probe");
        o.inner_size = std::array<double, 2>{600, 740};
        o.position = std::array<double, 2>{40, 0};
        o.resizable = false;
        o.decorations = false;
        auto built = p::build_window(app, o);
        if (!built) return vdr::fail(built.error());
    } else if (scenario == "drops") {
        // One window a drag: main takes a file, "droplink" a web address, "nodrop"
        // takes no drops at all.
        for (auto [label, y, drops] : {std::tuple{"droplink", 350.0, true}, std::tuple{"nodrop", 700.0, false}}) {
            auto o = window(label, std::string("drop.html?") + label, std::string("Drop ") + label);
            // With a height of 300, droplink covers 350 to 650 and nodrop starts at 700, so a drag
            // aimed at one does not touch the other.
            o.position = std::array<double, 2>{0, y};
            o.inner_size = std::array<double, 2>{400, 300};
            o.decorations = false;
            o.drag_drop = drops;
            auto built = p::build_window(app, o);
            if (!built) return vdr::fail(built.error());
        }
    } else if (scenario == "flood") {
        // More scripts than the layer holds for a page that is still loading.
        for (int i = 0; i < 100; ++i)
            p::eval_in_window(p::Window{&app, "main"},
                              "window.__probeFlood = (window.__probeFlood || []).concat(" + std::to_string(i) + ");");
    } else if (scenario == "crash") {
        // Beside the framed main window, as the control panel is, an overlay's kind:
        // no frame. The pauses before a page that keeps ending is loaded again are
        // seconds, not the program's half minutes.
        auto o = window("overlay", "plain.html", "Overlay Probe");
        o.decorations = false;
        o.position = std::array<double, 2>{900, 0};
        auto built = p::build_window(app, o);
        if (!built) return vdr::fail(built.error());
        vdr::platform::gtk::set_crash_reload_times(
            app, {std::chrono::seconds(30), std::chrono::seconds(2), std::chrono::seconds(20)});
    } else if (scenario == "tray") {
        p::TrayOptions tray;
        tray.tooltip = "Layer Probe Tray";
        // Each entry is an id, a text and whether it can be chosen; on_menu gets the id, not the
        // text.
        tray.menu = {{"hello", "Say Hello", true}, {"off", "Disabled Item", false}, {"quit", "Quit", true}};
        tray.on_menu = [](p::App& a, const std::string& id) {
            say("MENU " + id);
            if (id == "quit") p::exit_app(a, 0);
        };
        // A tray that cannot be built is printed and not returned as a failure, so the setup
        // succeeds on a desktop without one.
        auto built = p::build_tray(app, tray);
        say("TRAY " + (built ? std::string("registered") : built.error()));
    }
    return vdr::ok_status();
}

// The main window may call every command of the probe, and "nope", which no
// handler knows; every other window may only report.
p::WindowGrants probe_grants() {
    p::WindowGrants grants{{"main", {"echo", "fail", "later", "drop", "report", "info", "openSecond", "nope"}}};
    for (auto label : {"second", "keep", "gone", "under", "over", "opt-a", "opt-b", "opt-c", "droplink", "nodrop", "dpi",
                       "overlay"})
        grants[label] = {"report"};
    return grants;
}

// A scenario that needs no page of its own gets plain.html. value goes into the query as it
// stands, so it must hold nothing that needs escaping: storage-write with abc gives
// storage.html?mode=write&value=abc.
std::string main_page(const std::string& scenario, const std::string& value) {
    if (scenario == "bridge") return "bridge.html";
    if (scenario == "storage-write") return "storage.html?mode=write&value=" + value;
    if (scenario == "storage-read") return "storage.html?mode=read";
    if (scenario == "links") return "links.html";
    if (scenario == "secrets") return "secrets.html";
    if (scenario == "drops") return "drop.html?main";
    if (scenario == "slow") return "slow.html";
    if (scenario == "dialogs") return "dialogs.html";
    return "plain.html";
}

}  // namespace

int main(int argc, char** argv) {
    // Each way to fail before the loop has its own exit code: 2 for the usage, 3 for the build, 4
    // for the order thread. After that the loop's code is returned.
    if (argc < 2) {
        std::fprintf(stderr, "usage: layer_probe SCENARIO [VALUE]\n");
        return 2;
    }
    const std::string scenario = argv[1];
    const std::string value = argc > 2 ? argv[2] : "";

    p::AppContext context;
    context.product_name = "Layer Probe";
    context.version = "9.8.7";
    context.identifier = "org.example.layer-probe";
    context.window_icon = test_icon();
    context.grants = probe_grants();
    context.main_window = window("main", main_page(scenario, value), "Main Probe");
    if (scenario == "links" || scenario == "drops") {
        context.main_window.inner_size = std::array<double, 2>{400, scenario == "links" ? 400.0 : 300.0};
        context.main_window.position = std::array<double, 2>{0, 0};
        context.main_window.inner_size = std::array<double, 2>{400, 400};
        context.main_window.decorations = false;
    }
    // Kept above, as the overlays are.
    if (scenario == "dialogs") context.main_window.always_on_top = true;

    p::AppBuilder builder;
    builder.command_handler = handle_command;
    builder.setup = [scenario](p::App& app) { return setup(app, scenario); };

    auto app = p::build_app(std::move(builder), std::move(context));
    if (!app) {
        std::fprintf(stderr, "build failed: %s\n", app.error().c_str());
        return 3;
    }
    p::App* a = app.value();
    // Started before the loop, since run_event_loop keeps this thread until the program ends.
    // Orders may thus be read before READY is printed.
    if (!p::spawn_thread([a] { read_orders(a); })) return 4;

    int code = p::run_event_loop(*a, [scenario](p::App& app, p::RunEvent& event) {
        switch (event.kind) {
        case p::RunEventKind::Ready:
            say("READY");
            break;
        case p::RunEventKind::CloseRequested:
            // Only keep is held back, which prints CLOSE keep kept; a close of gone prints CLOSE
            // gone closing and goes through.
            event.prevent = event.label == "keep";
            say("CLOSE " + event.label + (event.prevent ? " kept" : " closing"));
            break;
        case p::RunEventKind::ExitRequested:
            say("EXIT_REQUESTED " + std::to_string(event.exit_code.value_or(-1)));
            event.prevent = true;  // must not hold an exit back
            break;
        case p::RunEventKind::Exit:
            say("EXIT labels=" + Json(p::window_labels(app)).dump());
            break;
        }
    });
    // Posts once more after the loop has ended, to print whether the layer still takes work. The
    // posted function is empty because the result of the post itself is what counts.
    say("LOOP_ENDED " + std::to_string(code) + " post=" +
        (p::post_to_main_thread(*a, [](p::App&) {}) ? "accepted" : "refused"));
    return code;
}
