// How the program's views draw. A see-through overlay blends with the game only
// while WebKit composites its pages; without compositing, WebKitGTK 2.50 blends
// each partial repaint of a see-through view over the frame before it, so such a
// view needs an opaque base there, and every overlay would cover the game in black.
//
// On a screen without a compositor nothing can blend, and GDK's GL drawing of
// WebKit's composited frames leaves parts of a see-through window unpainted, black
// over the game (the top 60 rows of the layout editor and of the tracker, the mini
// map's buttons). There a see-through view draws uncomposited, on an opaque base,
// and the window is cut to what its page draws (window_shapes.cpp); it composites
// again once a compositor comes. WebKit takes the choice once, when a page's web process
// starts, so a view whose choice changes is given a new process and its page is
// loaded again (the core's page-load handlers bring its state back).
//
// WebKit decides when a view's settings are made, in this process: with
// WEBKIT_DISABLE_COMPOSITING_MODE or WEBKIT_DISABLE_DMABUF_RENDERER set (to
// anything but "0") their hardware-acceleration policy is "never", and setting it
// back to "always" is refused; the web processes follow the settings and not the
// environment. Users set those variables as a cure for blank WebKit windows, which
// come from handing the frames over as GPU buffers; the program keeps compositing
// on and has the frames handed over in shared memory instead.
#include <cstdlib>
#include <cstring>

#include "platform/debug_log.hpp"
#include "platform/gtk/app_state.hpp"

namespace vdr::platform::gtk {

namespace {

// The desktop tests' faster mode, for what does not depend on how WebKit draws:
// a name no one sets by chance, and no cure for anything.
constexpr const char* kTestsUncompositedSwitch = "VDR_DESKTOP_TESTS_DRAW_UNCOMPOSITED";

constexpr const char* kTurnsCompositingOff[] = {"WEBKIT_DISABLE_COMPOSITING_MODE",
                                                "WEBKIT_DISABLE_DMABUF_RENDERER"};

bool uncomposited = false;

bool is_set(const char* name) {
    const char* value = std::getenv(name);
    return value && *value && std::strcmp(value, "0") != 0;
}

}  // namespace

void choose_view_drawing() {
    const char* tests = std::getenv(kTestsUncompositedSwitch);
    uncomposited = tests && std::strcmp(tests, "1") == 0;
    bool cure_asked = false;
    for (const char* name : kTurnsCompositingOff) {
        cure_asked = cure_asked || is_set(name);
        unsetenv(name);
    }
    if (cure_asked) setenv("WEBKIT_DMABUF_RENDERER_FORCE_SHM", "1", 0);
}

void apply_view_drawing(WindowRecord& record) {
    WebKitSettings* settings = webkit_web_view_get_settings(record.view);
    const bool never = uncomposited || (record.transparent && !screen_composited());
    const auto policy = never ? WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER : WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS;
    const auto before = webkit_settings_get_hardware_acceleration_policy(settings);
    if (before != policy) webkit_settings_set_hardware_acceleration_policy(settings, policy);
    const bool changed = webkit_settings_get_hardware_acceleration_policy(settings) != before;
    // A page waiting out a crash's pause is left alone: it keeps the drawing of the
    // process it has until that one ends too.
    if (changed && webkit_web_view_get_uri(record.view) && !record.crash_notice_shown) {
        append_debug_log("page " + record.label + (never ? ": drawing it uncomposited" : ": compositing it") +
                         " from a new web process");
        // The page is loaded again once the old process has ended (page_crashes.cpp):
        // a reload asked for before that could reach the ending process and be lost.
        record.new_process_asked = true;
        webkit_web_view_terminate_web_process(record.view);
    }
    if (!record.view_base) return;
    GdkRGBA base = *record.view_base;
    // A machine where WebKit cannot composite at all keeps "never".
    if (webkit_settings_get_hardware_acceleration_policy(settings) == WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER)
        base.alpha = 1.0;
    webkit_web_view_set_background_color(record.view, &base);
}

}  // namespace vdr::platform::gtk
