// A window that appears only once its page has drawn. A view has nothing to show
// until its web process has laid out and drawn the page, which can take seconds
// with compositing on a software GL; a window mapped before that shows its bare
// rectangle: black where its visual is see-through and no compositor blends it,
// the theme's grey behind an opaque view. A view draws only while its window is
// mapped and drawn by the toolkit, so the window is mapped at once, cut by an X
// bounding shape to its top left pixel (which also takes the clicks elsewhere
// away from it), and given back its whole shape once a frame of the page is drawn.
// The one pixel is what keeps the page drawing: a window cut to nothing is never
// drawn by the toolkit, and WebKit then draws no second frame.
#include <memory>
#include <string>
#include <string_view>

#include "platform/gtk/app_state.hpp"

namespace vdr::platform::gtk {

namespace {

// Each animation frame callback runs as a frame begins, so by the third one the
// first frame drawn since the map has been handed to the window.
constexpr std::string_view kThreeFrames =
    "await new Promise(done => requestAnimationFrame(() => requestAnimationFrame(() =>"
    " requestAnimationFrame(done))));";
// Without a compositor a page fading in is a dark slab over the game until it has
// faded in, so the window waits until the page's transitions and finite animations
// have ended (a second at most), then for the frame that shows their end.
constexpr std::string_view kEnded =
    "const ending = document.getAnimations().filter(a => a.effect &&"
    " Number.isFinite(a.effect.getComputedTiming().endTime)).map(a => a.finished.catch(() => null));"
    "await Promise.race([Promise.all(ending), new Promise(done => setTimeout(done, 1000))]);";

const std::string& frames_drawn_script(bool blended) {
    static const std::string drawn = std::string(kThreeFrames) + "return true;";
    static const std::string settled =
        std::string(kThreeFrames) + std::string(kEnded) + std::string(kThreeFrames) + "return true;";
    return blended ? drawn : settled;
}

struct FrameWait {
    App* app;
    std::string label;
    std::uint64_t serial;
    std::uint64_t round;
};

void reveal(WindowRecord& record) {
    record.held = false;
    apply_window_shapes(record);
}

void on_frames_drawn(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<FrameWait> wait(static_cast<FrameWait*>(data));
    GError* error = nullptr;
    if (JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result,
                                                                                 &error))
        g_object_unref(value);
    WindowRecord* record = same_window(*wait->app, wait->label, wait->serial);
    if (!record || !record->held || record->hold_round != wait->round) return;
    // A load that started meanwhile took the script away; its end asks again. Any
    // other failure shows the window all the same rather than keep it unseen.
    if (error && !record->page_loaded) {
        g_error_free(error);
        return;
    }
    if (error) g_error_free(error);
    reveal(*record);
}

}  // namespace

void hold_until_drawn(WindowRecord& record) {
    if (!record.shown_once_drawn || gtk_widget_get_mapped(GTK_WIDGET(record.window))) return;
    if (!gtk_widget_get_window(GTK_WIDGET(record.window))) return;
    record.held = true;
    ++record.hold_round;
    apply_window_shapes(record);
}

void reveal_once_drawn(WindowRecord& record) {
    if (!record.held || !record.page_loaded || !gtk_widget_get_mapped(GTK_WIDGET(record.window))) return;
    auto* wait = new FrameWait{record.app, record.label, record.serial, record.hold_round};
    const bool blended = screen_composited();
    webkit_web_view_call_async_javascript_function(record.view, frames_drawn_script(blended).c_str(), -1, nullptr,
                                                   nullptr, nullptr, nullptr, on_frames_drawn, wait);
}

}  // namespace vdr::platform::gtk
