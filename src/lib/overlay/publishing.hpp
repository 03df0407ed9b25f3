#pragma once
// How a status reaches an overlay page: the overlay's event to its window, then a
// script that stores the status in the page's global and calls the page's apply
// function when the page has defined it. The page global is the only store of a
// whole status; the native side keeps no copy.
#include <optional>
#include <string>
#include <string_view>

#include "lib/overlay/window_descriptor.hpp"
#include "platform/app.hpp"

namespace vdr::overlay {

// A text as a JSON string literal; none when it is not valid UTF-8.
std::optional<std::string> json_string_literal(std::string_view text);

// The publish script; none when the status cannot be serialised.
std::optional<std::string> publish_script(std::string_view last, std::string_view apply,
                                          const platform::Json& status);
void publish_overlay_state(const platform::Window& window, std::string_view last, std::string_view apply,
                           const platform::Json& status);

// Both steps, in order: the event to the window, then the publish script.
void publish_to_overlay(platform::App& app, const platform::Window& window, const OverlayWindow& overlay,
                        const platform::Json& status);

// Hands a stored status to a page whose apply function appeared after the
// publish: runs on every finished load, nothing on a started one.
std::string replay_script(std::string_view last, std::string_view apply);
platform::PageLoadHandler replay_published_state_on_load(const OverlayWindow& overlay);

// Whether the control panel's page is served under https; every failure is false.
bool main_window_uses_https(platform::App& app);

}  // namespace vdr::overlay
