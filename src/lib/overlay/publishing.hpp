#pragma once
// How a status reaches an overlay page: the overlay's event to its window, then a
// script that stores the status in the page's global and calls the page's apply
// function when the page has defined it. The page global is the only store of a
// whole status; the native side keeps no copy.
#include <optional>
#include <string>
#include <string_view>

#include "platform/app.hpp"

namespace vdr::overlay {

struct OverlayChannel {
    std::string_view label;  // the window
    std::string_view event;
    std::string_view last;   // the page global holding the last status
    std::string_view apply;  // the page's apply function
};

inline constexpr OverlayChannel kOpsHudChannel{"vdr-ops-hud", "vdr-ops-hud", "__vdrOpsHudLast", "__vdrApplyOpsHud"};
inline constexpr OverlayChannel kMiniMapChannel{"vdr-ops-map", "vdr-map", "__vdrOpsMapLast", "__vdrApplyOpsMap"};
inline constexpr OverlayChannel kRecipeChannel{"vdr-ops-crafting", "vdr-crafting", "__vdrCraftingLast",
                                               "__vdrApplyCrafting"};
inline constexpr OverlayChannel kTrackerChannel{"vdr-ops-crafting-tracked", "vdr-crafting-tracked",
                                                "__vdrCraftingTrackedLast", "__vdrApplyCraftingTracked"};
inline constexpr OverlayChannel kAfkBannerChannel{"vdr-afk-banner", "vdr-afk-banner", "__vdrAfkBannerLast",
                                                  "__vdrApplyAfkBanner"};
inline constexpr OverlayChannel kMoxToastChannel{"vdr-mox-toast", "vdr-mox-toast", "__vdrMoxToastLast",
                                                 "__vdrApplyMoxToast"};
inline constexpr OverlayChannel kLayoutEditorChannel{"vdr-layout-editor", "vdr-layout-edit", "__vdrLayoutEditLast",
                                                     "__vdrApplyLayoutEdit"};

// A text as a JSON string literal; none when it is not valid UTF-8.
std::optional<std::string> json_string_literal(std::string_view text);

// The publish script; none when the status cannot be serialised.
std::optional<std::string> publish_script(std::string_view last, std::string_view apply,
                                          const platform::Json& status);
void publish_overlay_state(const platform::Window& window, std::string_view last, std::string_view apply,
                           const platform::Json& status);

// Both steps, in order: the event to the window, then the publish script.
void publish_to_overlay(platform::App& app, const platform::Window& window, const OverlayChannel& channel,
                        const platform::Json& status);

// Hands a stored status to a page whose apply function appeared after the
// publish: runs on every finished load, nothing on a started one.
std::string replay_script(std::string_view last, std::string_view apply);
platform::PageLoadHandler replay_published_state_on_load(const OverlayChannel& channel);

// Whether the control panel's page is served under https; every failure is false.
bool main_window_uses_https(platform::App& app);

}  // namespace vdr::overlay
