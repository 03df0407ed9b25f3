#pragma once
// The builder options, the build on first use, the show and the hide that every
// overlay shares; the timed steps under them (the deferred show, the wait for a
// window) are in deferred.hpp. A window's own code supplies only what differs:
// its status fields, its builder options beyond the shared ones, its placement
// rule and its steps.
#include <chrono>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "lib/overlay/deferred.hpp"
#include "lib/overlay/overlay_rect.hpp"
#include "lib/overlay/request_generation.hpp"
#include "lib/overlay/window_descriptor.hpp"
#include "platform/app.hpp"

namespace vdr::overlay {

using namespace std::chrono_literals;

// The builder options every overlay shares: its label, page and title; hidden,
// unfocused, without decorations or shadow, always on top, outside the taskbar,
// with the control panel's https setting, and on screen only once its page has
// drawn (over the game, a window's unpainted rectangle is a black or grey slab).
// A window changes what differs.
platform::WindowOptions overlay_builder_options(platform::App& app, const OverlayWindow& window);
// The same over a transparent background, for a window whose page draws only
// what it shows.
platform::WindowOptions transparent_overlay_options(platform::App& app, const OverlayWindow& window);

// How a window is built on first use. Written with designated initialisers.
struct OverlayBuild {
    platform::WindowOptions (*options)(platform::App&);  // overlay_builder_options and what differs
    std::string_view built_log;   // the debug-log line of a build; empty logs nothing
    std::string_view failed_log;  // the debug-log line of a failed build
    bool (*click_through)();      // whether the new window lets the pointer through
    void (*before)(const platform::WindowOptions&) = nullptr;          // runs just before the build
    void (*after)(platform::App&, const platform::Window&) = nullptr;  // the new window's first steps
};

// The build on first use: nothing when the window exists already. True when it
// built the window now.
bool build_overlay_once(platform::App& app, const OverlayWindow& window, const OverlayBuild& build);

// A new or shown-again window is placed again at these delays: the window
// manager may still be mapping it when the first placement runs.
inline constexpr std::chrono::milliseconds kSettleSchedule[] = {40ms, 120ms, 280ms};

// How a window is shown, beyond the steps every show takes. Written with
// designated initialisers; a hook left out is a step the window does not take.
struct OverlayShow {
    OverlayBuild build;
    std::string_view missing_log;  // the debug-log line when the window never appears
    // Kept above and unminimised, before it is shown.
    bool keep_above = true;
    // Its rectangle for this status: the window is sized to it first, and placed
    // at it natively, then at each delay of `settle`.
    std::optional<OverlayRect> (*rect)(const platform::Json& status) = nullptr;
    // With a rectangle: each native placement ends with the non-activating rule.
    bool noactivate_after_place = false;
    // Without a rectangle: its own placement, now and at each delay of `settle`.
    void (*place)(const platform::Window&) = nullptr;
    Delays settle = {};
    // Placements run only while this holds (and no hide came); none: always.
    bool (*placing_wanted)() = nullptr;
    void (*after_publish)(const platform::Window&) = nullptr;                      // before it is sized
    void (*before_show)(const platform::Window&, const platform::Json&) = nullptr;  // just before it is shown
    void (*after_show)(const platform::Window&) = nullptr;                         // before it is placed
    void (*after_place)(const platform::Window&, const platform::Json&) = nullptr;  // the show's last steps
};

// The shown window's steps once the window exists: size, keep above and
// unminimise, show, and its placement with its settle schedule.
void present_overlay(platform::App& app, const OverlayWindow& window, const OverlayShow& show,
                     const platform::Window& w, const platform::Json& status);

// The show's task: builds the window once, waits for it, and while no hide came
// since, publishes `status` to its page and presents it.
void show_overlay(platform::App& app, const OverlayWindow& window, const OverlayShow& show,
                  const platform::Json& status);

// Later steps of a show (re-placements, page re-checks): `step` at each delay,
// while no hide came and `wanted` (when given) holds when it is due.
void after_show_at(platform::App& app, const OverlayWindow& window, Delays delays, std::function<bool()> wanted,
                   const std::function<void(platform::App&)>& step);

// The hide: voids the pending steps of earlier shows, then hides the window
// natively and in the layer when it exists. Returns it for the window's own
// further steps.
std::optional<platform::Window> hide_overlay(platform::App& app, const OverlayWindow& window);
// The same hide for a window whose page hears of it first: `status` reaches the
// page (event, then publish script) before the window is hidden.
std::optional<platform::Window> hide_overlay(platform::App& app, const OverlayWindow& window,
                                             const platform::Json& status);

}  // namespace vdr::overlay
