#pragma once
// The desktop web-view layer: one application, windows by label, pages, events,
// tasks on the main thread, run events, the tray and the URL opener.
//
// Two backends implement these functions (gtk/ for the desktop, sim/ for tests);
// an executable picks one at link time. Subsystem code includes only this header
// and its neighbours in src/platform/, never a toolkit header.
//
// Threading contract, shared by both backends:
// - Window operations and page calls may be made from any thread. Made on the
//   main thread they run inline; from another thread they are posted to it and
//   the caller does not wait (errors are dropped, as a fire-and-forget call must).
// - Getters called on the main thread run inline; from another thread they wait
//   for the main thread's answer.
// - build_window runs on the main thread only.
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/grant.hpp"
#include "platform/result.hpp"

namespace vdr::platform {

using Json = nlohmann::json;
// Command answers keep the member order their body gave; objects built from Json
// arrive in ascending key order, as the native side's convention wants.
using AnswerJson = nlohmann::ordered_json;

struct App;  // one per process, owned by the backend

struct Monitor {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t width = 0;   // physical pixels
    std::uint32_t height = 0;  // physical pixels
    double scale = 1.0;
};

// A window is named by its label; every operation looks the label up when it is
// carried out, so a handle to a window that has since closed is harmless.
struct Window {
    App* app = nullptr;
    std::string label;
};

enum class PageLoadPhase { Started, Finished };

using PageLoadHandler =
    std::function<void(App&, const Window&, PageLoadPhase, const std::string& url)>;

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
};

struct Icon {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;  // rows top to bottom, 4 octets a pixel
};

// A part of what a page draws, in its CSS pixels: a box whose corners are quarter
// ellipses of radii rx, ry (half the width and half the height: an ellipse).
struct DrawnBox {
    double x = 0, y = 0, width = 0, height = 0;
    double rx = 0, ry = 0;
};

struct WindowOptions {
    std::string label;
    std::string page;   // a path of the embedded files, e.g. "index.html"
    std::string title;
    std::optional<std::array<double, 2>> inner_size;  // logical pixels
    std::optional<std::array<double, 2>> position;    // logical pixels
    bool visible = true;
    bool focused = true;
    bool focusable = true;
    bool decorations = true;
    bool shadow = true;
    bool resizable = true;
    bool maximizable = true;
    bool minimizable = true;
    bool closable = true;
    bool skip_taskbar = false;
    bool always_on_top = false;
    // See-through: a compositor blends the page over what lies below. Without one,
    // see-through pixels are black, so the window is cut to what its page reports
    // drawing (window_set_drawn_area), and shows nothing until the page has said.
    bool transparent = false;
    // Clicks land only where the page reports drawing; elsewhere they reach what
    // lies below. Ignoring cursor events still lets none land.
    bool clicks_where_drawn = false;
    bool https_scheme = false;
    bool drag_drop = true;
    // A show maps the window cut to one pixel (see-through and click-through but
    // for it); it appears whole once its page has drawn a frame, so no unpainted
    // rectangle is ever on screen.
    bool shown_once_drawn = false;
    std::optional<Rgba> background;
    PageLoadHandler on_page_load;
};

// ---- windows by label ----
std::optional<Window> get_window(App& app, std::string_view label);
std::vector<std::string> window_labels(App& app);
Result<Window> build_window(App& app, const WindowOptions& options);

// ---- window operations (fire and forget) ----
void window_show(const Window& w);
void window_hide(const Window& w);
void window_close(const Window& w);
void window_unminimize(const Window& w);
void window_minimize(const Window& w);
void window_set_focus(const Window& w);
void window_set_always_on_top(const Window& w, bool on);
void window_set_ignore_cursor_events(const Window& w, bool ignore);
// What the window's page draws now, as its page reported it (the page object's
// drawn-area call); it shapes a transparent window and one that takes clicks only
// where it draws.
void window_set_drawn_area(const Window& w, std::vector<DrawnBox> boxes);
// The whole window's opacity, 0 to 1, as its page asks (the page object's window
// opacity call): a compositor fades the window without its page drawing a frame;
// without one it has no effect.
void window_set_opacity(const Window& w, double opacity);
void window_set_size(const Window& w, double logical_width, double logical_height);
void window_set_position(const Window& w, std::int32_t physical_x, std::int32_t physical_y);
// Loads a page of the embedded files (e.g. "ops-hud.html") into the window, from
// the native side: it works whatever document the window holds now.
void window_load_page(const Window& w, std::string_view page);

// ---- window getters ----
Result<bool> window_is_visible(const Window& w);
Result<std::string> window_url(const Window& w);
Result<std::string> window_title(const Window& w);
// The native (X11) window id of the window's top level.
Result<std::uint64_t> window_native_handle(const Window& w);
std::optional<Monitor> window_current_monitor(const Window& w);
std::optional<Monitor> window_primary_monitor(const Window& w);
std::optional<Monitor> app_primary_monitor(App& app);
std::vector<Monitor> app_available_monitors(App& app);

// ---- pages ----
void eval_in_window(const Window& w, std::string script);
// Every delivered event names its sender, beside its name and payload: the label of
// the window whose page emitted it, which the layer itself stamps from the calling
// window, or none (empty here, null in the page) for the native side's own events.
void emit_to_window(App& app, std::string_view label, std::string_view event, const Json& payload,
                    std::string_view sender = {});
void emit_to_all(App& app, std::string_view event, const Json& payload, std::string_view sender = {});

// ---- main thread ----
// Runs the task on the main thread in arrival order; false (task dropped) once
// the event loop has ended.
bool post_to_main_thread(App& app, std::function<void(App&)> task);
bool on_main_thread(App& app);
// Runs the task on the main thread once `delay` has passed (a timer of the event
// loop: no thread sleeps for it); false (task dropped) once the loop has ended.
bool post_to_main_thread_after(App& app, std::chrono::milliseconds delay, std::function<void(App&)> task);

// ---- application ----
// Whether a compositing manager blends the windows with what lies below. Every
// window hears the change as the native side's event kCompositorEvent, its payload
// the new answer.
bool app_screen_composited(App& app);
inline constexpr std::string_view kCompositorEvent = "vdr-compositor";
void exit_app(App& app, int code);
const std::string& app_version(App& app);
const std::string& app_name(App& app);
// The context's default window icon, when it has one.
const std::optional<Icon>& app_window_icon(App& app);

// ---- page calls ----
// The layer answers a page call exactly once. Either function may be called from
// any thread; the answer reaches the page on the main thread.
struct Responder {
    std::function<void(AnswerJson)> resolve;
    std::function<void(std::string)> reject;
};

struct Invoke {
    std::string command;
    Json args;          // whatever the page passed; normally an object
    std::string label;  // the calling window
    Responder respond;
};

// Returns false when the command is not one the handler knows; the layer then
// rejects the call with its own not-found text.
using CommandHandler = std::function<bool(App&, Invoke&)>;

// ---- run events ----
enum class RunEventKind { Ready, ExitRequested, Exit, CloseRequested };

struct RunEvent {
    RunEventKind kind = RunEventKind::Ready;
    std::optional<int> exit_code;  // ExitRequested
    std::string label;             // CloseRequested
    bool prevent = false;          // CloseRequested: keep the window open
};

using RunEventHandler = std::function<void(App&, RunEvent&)>;

// ---- tray ----
struct MenuItem {
    std::string id;
    std::string text;
    bool enabled = true;
};

struct TrayIconEvent {
    enum class Kind { Click, DoubleClick, Enter, Move, Leave } kind = Kind::Click;
    enum class Button { Left, Right, Middle } button = Button::Left;
    enum class State { Up, Down } state = State::Up;
};

struct TrayOptions {
    std::string tooltip;
    std::vector<MenuItem> menu;
    std::optional<Icon> icon;
    std::function<void(App&, const std::string& item_id)> on_menu;
    std::function<void(App&, const TrayIconEvent&)> on_icon;
};

// Registers the one icon of the process without waiting on the session bus: the
// icon is built when a notification-area host answers, now or later, and shown
// again by every later host. Fails only for a second registration.
Status build_tray(App& app, const TrayOptions& options);
// Whether a host holds our icon now, so that it could bring back a hidden window.
bool tray_icon_shown(App& app);

// ---- URL opener ----
// Hands http, https, mailto and tel addresses to the desktop's default handler;
// anything else is refused.
Status open_url(App& app, std::string_view url);

// ---- building and running ----
struct AppContext {
    std::string product_name;
    std::string version;
    std::string identifier;
    WindowOptions main_window;
    std::optional<Icon> window_icon;
    WindowGrants grants;  // the windows that may call the native side, and their commands
};

struct AppBuilder {
    CommandHandler command_handler;
    std::function<Status(App&)> setup;
    bool intercept_links = true;  // opener: new-tab links go to the system handler
};

// Fails when no display can be reached.
Result<App*> build_app(AppBuilder builder, AppContext context);
// Runs the event loop on the calling (main) thread; returns the exit code.
int run_event_loop(App& app, RunEventHandler on_event);

}  // namespace vdr::platform
