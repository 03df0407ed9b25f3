// How statuses reach overlay pages: the event, the publish script, the replay on
// page load, and the https rule of overlay web views.
#include <gtest/gtest.h>

#include "lib/overlay/afk_banner/window.hpp"
#include "lib/overlay/publishing.hpp"
#include "lib/overlay/toast/window.hpp"
#include "overlay_fixture.hpp"

namespace {

using namespace vdr::overlay;
using vdr::platform::Json;
namespace sim = vdr::sim;
using vdr::sim::OpKind;

struct Publishing : vdr::testing::OverlayTest {
    // The page and title are the same whatever the label, because these tests look at the label
    // that operations are recorded under. Operations from creating the window are recorded too, so
    // callers pump and clear the list before they check anything.
    vdr::platform::Window build(const std::string& label, vdr::platform::PageLoadHandler on_load = {}) {
        vdr::platform::WindowOptions o;
        o.label = label;
        o.page = "mox-toast.html";
        o.title = "MOX";
        o.on_page_load = std::move(on_load);
        auto w = vdr::platform::build_window(sim::app(), o);
        EXPECT_TRUE(w.ok());
        return w.value();
    }
};

TEST_F(Publishing, PublishingEmitsToTheWindowThenEvaluatesTheScript) {
    auto w = build("vdr-mox-toast");
    sim::pump();
    sim::clear_ops();
    const Json status = {{"visible", true}, {"message", "x"}};
    publish_to_overlay(sim::app(), w, kMoxToastWindow, status);
    // The event has to come before the script. Comparing the complete list also rules out a second
    // emit or eval.
    EXPECT_EQ(ops_of_kinds({OpKind::Emit, OpKind::Eval}),
              (std::vector<std::string>{"emit vdr-mox-toast vdr-mox-toast " + status.dump(),
                                        "eval vdr-mox-toast " + *publish_script("__vdrMoxToastLast",
                                                                                "__vdrApplyMoxToast", status)}));
    sim::clear_ops();
    // The byte c0 is not valid UTF-8, so no script can be made from this status. The publish then
    // evaluates nothing instead of failing.
    publish_overlay_state(w, "__vdrMoxToastLast", "__vdrApplyMoxToast", Json{{"bad", std::string("\xc0")}});
    EXPECT_TRUE(sim::ops_of(OpKind::Eval).empty());
}

TEST_F(Publishing, TheReplayHandlerRunsOnFinishedLoadsOnly) {
    // The handler is called by hand and not attached to the window, so the test decides which load
    // phase it sees.
    auto handler = replay_published_state_on_load(kAfkBannerWindow);
    auto w = build("vdr-afk-banner");
    sim::pump();
    sim::clear_ops();
    // When a load has just started, the page has not yet defined its apply function, so a replay
    // at this point would have no effect.
    handler(sim::app(), w, vdr::platform::PageLoadPhase::Started, "vdr://app/afk-banner.html");
    EXPECT_TRUE(sim::ops_of(OpKind::Eval).empty());
    handler(sim::app(), w, vdr::platform::PageLoadPhase::Finished, "vdr://app/afk-banner.html");
    EXPECT_EQ(ops_of_kinds({OpKind::Eval}),
              (std::vector<std::string>{"eval vdr-afk-banner " + replay_script("__vdrAfkBannerLast",
                                                                               "__vdrApplyAfkBanner")}));
}

TEST_F(Publishing, OverlaysUseHttpsExactlyWhenTheControlPanelDoes) {
    EXPECT_FALSE(main_window_uses_https(sim::app()));  // vdr://app/index.html
    auto main = vdr::platform::get_window(sim::app(), "main");
    ASSERT_TRUE(main);
    // The scheme is compared without regard to case, and the answer follows the address the main
    // window last loaded.
    sim::finish_load("main", "HTTPS://app.local/index.html");
    EXPECT_TRUE(main_window_uses_https(sim::app()));
    // Here "https" is the host's name, so a search through the whole address would give the wrong
    // answer.
    sim::finish_load("main", "http://https/index.html");
    EXPECT_FALSE(main_window_uses_https(sim::app()));
    vdr::platform::window_close(*main);
    // Without a control panel there is no address to go by, and the answer is false.
    EXPECT_FALSE(main_window_uses_https(sim::app()));
}

}  // namespace
