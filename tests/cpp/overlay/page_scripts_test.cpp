// What the overlay side's page scripts do to a page: run in a stand-in page, with
// the names a window fills in.
#include <gtest/gtest.h>

#include "fake_page.hpp"
#include "lib/overlay/hud/hud.hpp"
#include "lib/overlay/publishing.hpp"
#include "lib/overlay/toast/window.hpp"

namespace {

using namespace vdr::overlay;
using vdr::platform::Json;
using vdr::testing::run_in_fake_page;

TEST(PublishScript, StoresTheStatusWholeAndAppliesItOnceWhenThePageCan) {
    // Quotes, backslashes, line breaks, a closing tag and the script's own
    // placeholder words all arrive as they were sent.
    const Json status = {{"message", "say \"hi\"\\\nnext </script> LAST_GLOBAL STATUS_TEXT \u00e9"},
                         {"n", {1, 2.5, nullptr}},
                         {"visible", true}};
    // One script serves both kinds of page, because it finds out in the page whether the apply
    // function exists. The result is optional and must be checked before it is dereferenced.
    const auto script = publish_script(kMoxToastWindow.last, kMoxToastWindow.apply, status);
    ASSERT_TRUE(script);
    for (bool page_applies : {true, false}) {
        SCOPED_TRACE(page_applies);
        Json page = {{"apply", page_applies ? Json::array({"__vdrApplyMoxToast"}) : Json::array()}};
        const Json r = run_in_fake_page(*script, page);
        EXPECT_EQ(r["error"], nullptr);
        // The status is stored even when nothing could apply it, which is what lets a later replay
        // pick it up.
        EXPECT_EQ(r["globals"]["__vdrMoxToastLast"], status);
        // Each call is recorded as a pair of function name and argument. Comparing the complete
        // list therefore also proves that the function ran once and not twice.
        EXPECT_EQ(r["applied"], page_applies ? Json::array({Json::array({"__vdrApplyMoxToast", status})})
                                             : Json::array());
    }
}

// The two bytes are not valid UTF-8, so they cannot become JSON text. The caller gets an empty
// result and not an exception, and has to check for it.
TEST(PublishScript, AStatusThatCannotBeSerialisedGivesNoScript) {
    EXPECT_FALSE(publish_script("__vdrOpsHudLast", "__vdrApplyOpsHud", Json{{"bad", std::string("\xff\xfe")}}));
}

TEST(ReplayScript, AppliesTheStoredStatusOnlyWhenBothAreThere) {
    const Json stored = {{"visible", true}, {"message", "m"}};
    // The members are, in order, whether a status is stored, whether the page can apply it, and
    // whether it should be applied. A trace of "10" means stored, but with no function to take it.
    struct Case { bool stored; bool apply; bool applied; };
    for (const Case c : {Case{true, true, true}, Case{false, true, false}, Case{true, false, false}}) {
        SCOPED_TRACE(std::to_string(c.stored) + std::to_string(c.apply));
        Json page = {{"globals", c.stored ? Json{{"__vdrMoxToastLast", stored}} : Json::object()},
                     {"apply", c.apply ? Json::array({"__vdrApplyMoxToast"}) : Json::array()}};
        // Unlike the publish script, this one is given no status. It reads the one that an earlier
        // publish left in the page's global, and must raise no error when that global or the
        // function is missing.
        const Json r = run_in_fake_page(replay_script(kMoxToastWindow.last, kMoxToastWindow.apply), page);
        EXPECT_EQ(r["error"], nullptr);
        EXPECT_EQ(r["applied"], c.applied ? Json::array({Json::array({"__vdrApplyMoxToast", stored})})
                                          : Json::array());
    }
}

TEST(HudFrameOnScript, SwitchesTheFrameOnAndLeavesAPageWithoutItAlone) {
    // A "shell" of "off" is a page whose frame is switched off, and null is a page without a
    // frame. The result lists the values written to it, so a single "on" means one switch.
    Json r = run_in_fake_page(hud_frame_on_script(), {{"shell", "off"}});
    EXPECT_EQ(r["shell"], Json::array({"on"}));
    EXPECT_EQ(r["error"], nullptr);
    r = run_in_fake_page(hud_frame_on_script(), {{"shell", nullptr}});
    EXPECT_EQ(r["error"], nullptr);
    // Switching the frame on sends no report to the program; that is left to the ready script.
    EXPECT_EQ(r["invokes"], Json::array());
}

TEST(HudReadyScript, FrameOnSeeThroughStoredStatusAppliedAndAReport) {
    const Json stored = {{"visible", true}};
    const Json with_frame = {{"shell", "off"}, {"href", "vdr://app/ops-hud.html"}, {"title", "Ops HUD"},
                             {"globals", {{"__vdrOpsHudLast", stored}}}, {"apply", {"__vdrApplyOpsHud"}}};
    // When the frame is there, requiring it changes nothing: both scripts must have the same
    // effects.
    for (bool frame_required : {false, true}) {
        SCOPED_TRACE(frame_required);
        const Json r = run_in_fake_page(hud_ready_script(frame_required), with_frame);
        EXPECT_EQ(r["error"], nullptr);
        EXPECT_EQ(r["shell"], Json::array({"on"}));
        EXPECT_EQ(r["html"], "transparent");
        EXPECT_EQ(r["body"], "transparent");
        // The ready script also replays the stored status, so one published before the page was
        // ready is not lost.
        EXPECT_EQ(r["applied"], Json::array({Json::array({"__vdrApplyOpsHud", stored})}));
        EXPECT_EQ(r["invokes"],
                  Json::array({Json::array({"vdr_verify_hud_ready",
                                            {{"ready", true}, {"href", "vdr://app/ops-hud.html"},
                                             {"title", "Ops HUD"}}})}));
    }
}

TEST(HudReadyScript, APageWithoutTheFrameReportsNotReadyOrIsLeftAlone) {
    const Json page = {{"shell", nullptr}, {"href", "vdr://app/ops-hud.html"}, {"title", "x"}};
    // Without the requirement, a page that lacks the frame is still made transparent and still
    // reports, but with ready set to false.
    Json r = run_in_fake_page(hud_ready_script(false), page);
    EXPECT_EQ(r["html"], "transparent");
    EXPECT_EQ(r["invokes"][0][1]["ready"], false);
    // With the requirement, the script stops before it touches the page: the background stays
    // unset and no report is sent.
    r = run_in_fake_page(hud_ready_script(true), page);
    EXPECT_EQ(r["html"], nullptr);
    EXPECT_EQ(r["invokes"], Json::array());
}

}  // namespace
