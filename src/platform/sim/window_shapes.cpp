// The simulated windows' shapes: decided as on the desktop, from what each page
// reports drawing and whether the fake display has a compositor.
#include "platform/window_shapes.hpp"

#include "platform/sim/layer.hpp"

namespace vdr::sim {

namespace {

// An unset region reads "whole" and an empty list reads "[]", so the record tells an uncut window
// from one cut to nothing.
std::string region_text(const platform::ShapeRegion& region) {
    if (!region) return "whole";
    Json rects = Json::array();
    for (const auto& r : *region) rects.push_back({r.x, r.y, r.width, r.height});
    return rects.dump();
}

}  // namespace

// The caller holds the state's mutex, and calls this after changing anything the facts are built
// from.
void reshape_locked(State& s, const std::string& label, SimWindow& w) {
    const platform::WindowShapes shapes = platform::window_shapes(platform::ShapeFacts{
        .transparent = w.options.transparent,
        .clicks_where_drawn = w.options.clicks_where_drawn,
        .click_through = w.ignore_cursor,
        .composited = s.composited,
        .drawn = &w.drawn,
        .units_per_css_pixel = scale_of(s),
    });
    // Only a real change is stored and recorded, so repeating the same report adds no Shape
    // record.
    if (shapes == w.shapes) return;
    w.shapes = shapes;
    record_locked(s, OpKind::Shape, label,
                  "bounding " + region_text(shapes.bounding) + " input " + region_text(shapes.input));
}

void set_composited(bool on) {
    auto s = state();
    {
        // The lock ends with this block, before the event is emitted: a std::mutex cannot be taken
        // twice by one thread.
        std::lock_guard<std::mutex> g(s->m);
        if (s->composited == on) return;
        s->composited = on;
        for (auto& [label, w] : s->windows) reshape_locked(*s, label, w);
    }
    platform::emit_to_all(s->app, platform::kCompositorEvent, on);
}

// None means no such window; an uncut window gives shapes whose regions are unset.
std::optional<platform::WindowShapes> window_shapes_of(const std::string& label) {
    auto s = state();
    std::lock_guard<std::mutex> g(s->m);
    auto it = s->windows.find(label);
    if (it == s->windows.end()) return std::nullopt;
    return it->second.shapes;
}

}  // namespace vdr::sim

namespace vdr::platform {

bool app_screen_composited(App&) {
    auto s = sim::state();
    std::lock_guard<std::mutex> g(s->m);
    return s->composited;
}

void window_set_drawn_area(const Window& w, std::vector<DrawnBox> boxes) {
    // An empty list still counts as a report: drawn is then set and holds no boxes.
    sim::with_window(w, [l = w.label, boxes = std::move(boxes)](sim::State& s, sim::SimWindow& sw) {
        sw.drawn = boxes;
        sim::reshape_locked(s, l, sw);
    });
}

}  // namespace vdr::platform
