/*
 * Takes the process from assembly to exit code. run_app fills the builder, gathers the command
 * table, has the context built on a separate thread, builds the application and runs its event
 * loop. A failure reported along that way prints to stderr and returns 101. setup_app, handed over
 * as the builder's setup step, loads the tracked cards, registers the tray, prepares the HUD and
 * starts a timer for each forced-overlay switch that is on.
 */
#include "lib/shell/startup.hpp"

#include <pthread.h>

#include <cstdio>
#include <exception>

#include "lib/overlay/crafting/commands.hpp"
#include "lib/overlay/hud/commands.hpp"
#include "lib/overlay/tracker/commands.hpp"
#include "lib/overlay/tracker/tracked_cards.hpp"
#include "lib/shell/context.hpp"
#include "lib/shell/dispatch.hpp"
#include "lib/shell/run_events.hpp"
#include "platform/folders.hpp"
#include "platform/text.hpp"
#include "platform/threads.hpp"

namespace vdr::shell {

using platform::App;
using platform::Json;

namespace {

constexpr size_t kContextStack = 0x800000;

// Written by the thread and read by its starter only after the join, so it needs no lock. An empty
// context means the build failed, with the exception's text in error.
struct ContextJob {
    std::optional<platform::AppContext> context;
    std::string error;
};

void* build_context_thread_main(void* arg) {
    auto* job = static_cast<ContextJob*>(arg);
    // An exception that left a thread's entry function would end the process, so the failure is
    // carried back as text instead.
    try {
        job->context = build_generated_context();
    } catch (const std::exception& e) {
        job->error = e.what();
    }
    return nullptr;
}

// Runs the context builder on a thread of its own with an 8 MiB stack and
// joins it at once, so the start stays sequential.
std::optional<platform::AppContext> build_context_on_its_thread(int& exit_code) {
    // The thread works on this local through a pointer, so the function must not return before the
    // join once the thread has started.
    ContextJob job;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, kContextStack);
    pthread_t thread;
    int rc = pthread_create(&thread, &attr, build_context_thread_main, &job);
    pthread_attr_destroy(&attr);
    // pthread_create returns its error code directly; with no thread started there is nothing to
    // join.
    if (rc != 0) {
        std::fputs("unable to create thread with 8MiB stack\n", stderr);
        exit_code = 101;
        return std::nullopt;
    }
    pthread_setname_np(thread, "vdr-context");
    pthread_join(thread, nullptr);
    if (!job.context) {
        std::fprintf(stderr, "the generated application context failed during creation: %s\n", job.error.c_str());
        exit_code = 101;
        return std::nullopt;
    }
    return job.context;
}

// A timer of the event loop, so no thread sleeps through the start.
Status start_later(App& app, std::chrono::milliseconds delay, void (*task)(App&)) {
    if (!platform::post_to_main_thread_after(app, delay, task)) return fail("the event loop has ended");
    return ok_status();
}

void force_hud_publish_task(App& app) { (void)overlay::vdr_overlay_publish(app, forced_hud_status()); }

// The tracker's status is published whatever the first call answers, as a timer task has no caller
// to report to.
void force_crafting_open_task(App& app) {
    (void)overlay::vdr_crafting_open(app, forced_crafting_status());
    (void)overlay::vdr_crafting_tracked_publish(app, forced_tracker_status());
}

}  // namespace

bool switch_is_on(const std::optional<std::string>& value) {
    // The UTF-8 check comes first so that trim sees only valid text. " 1 " counts as on; "01",
    // "true" and an unset variable do not.
    if (!value || !platform::is_valid_utf8(*value)) return false;
    return platform::trim(*value) == "1";
}

Json forced_hud_status() {
    return Json{{"visible", true},
                {"compact", false},
                {"interactive", true},
                {"position", "right-middle"},
                {"opacity", 100},
                {"scale", 1.0},
                {"modules", {{"hangar", true}, {"czMaps", true}, {"czTools", true}, {"guide", true}, {"crafting", true}}}};
}

Json forced_crafting_status() { return Json{{"visible", true}}; }

Json forced_tracker_status() {
    return Json{{"visible", true}, {"position", "lower-right"}, {"opacity", 92},
                {"scale", 1.0},    {"textColor", "white"},      {"textSize", 1.2}};
}

Status setup_app(App& app) {
    // Loading comes first because the broadcast sends the text held at that moment.
    overlay::load_crafting_tracked();
    overlay::broadcast_crafting_tracked(app, overlay::crafting_tracked_json());

    platform::TrayOptions tray;
    tray.tooltip = "Voidreach Divirura";
    // The ids "show" and "quit" must stay the ones that tray_menu_event_handler compares with.
    tray.menu = {{"show", "Show Voidreach Divirura", true}, {"quit", "Quit", true}};
    tray.on_menu = tray_menu_event_handler;
    tray.on_icon = tray_icon_event_handler;
    tray.icon = platform::app_window_icon(app);
    (void)platform::build_tray(app, tray);  // without a tray the program still runs

    const bool force_hud = switch_is_on(platform::env_var("VDR_FORCE_HUD"));
    // Called with the switch off too; the flag tells it which case holds.
    overlay::prepare_hud_at_start(app, force_hud);
    if (force_hud) {
        // A timer that cannot be started ends the setup with its error, and the crafting switch is
        // then not read.
        if (Status s = start_later(app, std::chrono::milliseconds(3500), force_hud_publish_task); !s) return s;
    }
    if (switch_is_on(platform::env_var("VDR_FORCE_CRAFTING"))) {
        // With both switches on, this comes one second after the HUD's 3500 ms.
        if (Status s = start_later(app, std::chrono::milliseconds(4500), force_crafting_open_task); !s) return s;
    }
    return ok_status();
}

int run_app(const std::function<void(platform::AppBuilder&, platform::AppContext&)>& adjust) {
    platform::AppBuilder builder;
    builder.intercept_links = true;
    builder.command_handler = invoke_dispatch;
    builder.setup = setup_app;

    try {
        register_commands();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "the command table failed during creation: %s\n", e.what());
        return 101;
    }
    int exit_code = 0;
    auto context = build_context_on_its_thread(exit_code);
    // The helper has already printed the reason and set the code to 101.
    if (!context) return exit_code;
    // Called once the builder's own handlers are set, so that adjust finds them there to wrap, and
    // before both objects are moved away.
    if (adjust) adjust(builder, *context);

    auto app = platform::build_app(std::move(builder), std::move(*context));
    if (!app) {
        std::fprintf(stderr, "error while building Voidreach Divirura: %s\n", app.error().c_str());
        return 101;
    }
    // Kept in a variable because the workers must be joined between the end of the loop and the
    // return.
    const int code = platform::run_event_loop(*app.value(), handle_run_event);
    // A worker still inside the TLS library would race the library's clean-up at exit.
    platform::stop_and_join_workers();
    return code;
}

}  // namespace vdr::shell
