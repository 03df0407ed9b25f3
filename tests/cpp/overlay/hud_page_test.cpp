// The HUD page check on page loads and timed re-checks, and the ready flag file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "lib/overlay/hud/commands.hpp"
#include "lib/overlay/hud/hud.hpp"
#include "lib/overlay/hud/placement.hpp"
#include "lib/overlay/hud/state.hpp"
#include "lib/overlay/publishing.hpp"
#include "overlay_fixture.hpp"

namespace {

using namespace vdr::overlay;
using vdr::platform::Json;
namespace sim = vdr::sim;
using vdr::sim::OpKind;

// The unforced form, which a finished load of our page sends. The timed re-checks use the forced
// one.
const std::string kReadyScript = hud_ready_script(false);
const std::string& kFrameOn = hud_frame_on_script();

struct HudPage : vdr::testing::OverlayTest {
    void build_hud() {
        // Loads finish only when a test says so, with the address it chooses, which lets a test
        // put a foreign document into the HUD window.
        sim::set_auto_load(false);
        vdr::platform::WindowOptions o;
        o.label = "vdr-ops-hud";
        o.page = "ops-hud.html";
        o.title = "Ops HUD";
        o.inner_size = std::array<double, 2>{600, 740};
        // The page-load handler is attached by hand because the window is built without the
        // publish path. That also keeps that path's timers out, and HUD_VISIBLE stays as the test
        // sets it.
        o.on_page_load = on_hud_page_load;
        ASSERT_TRUE(vdr::platform::build_window(sim::app(), o).ok());
        // Drops the build's own operations, so each test sees just what the page load caused.
        sim::clear_ops();
    }
};

// Scheme, host and path must all match exactly, while a query or fragment is ignored: `?v=2#top`
// passes. A search for the file name would wrongly accept it in the query of index.html or under
// /x/, and a prefix check on the host would accept app.evil.
TEST(HudPageCheck, OnlyOurOwnPageIsKept) {
    struct Case { const char* url; bool ours; };
    const Case cases[] = {
        {"vdr://app/ops-hud.html", true},
        {"vdr://app/ops-hud.html?v=2#top", true},
        {"", false},
        {"about:blank", false},
        {"about:blank#ops-hud", false},
        {"vdr://app/index.html?ops-hud.html", false},
        {"vdr://app/index.html", false},
        {"vdr://app/x/ops-hud.html", false},
        {"vdr://app.evil/ops-hud.html", false},
        {"https://example.com/ops-hud.html", false},
        {"about:srcdoc", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_our_hud_page(c.url), c.ours) << c.url;
}

TEST_F(HudPage, AStartedLoadDoesNothing) {
    build_hud();
    // The address is one that a finished load would replace, so the phase alone is what keeps the
    // handler quiet here.
    on_hud_page_load(sim::app(), {&sim::app(), "vdr-ops-hud"}, vdr::platform::PageLoadPhase::Started, "about:blank");
    EXPECT_TRUE(sim::ops().empty());
    EXPECT_TRUE(log_lines().empty());
}

TEST_F(HudPage, ABlankPageGetsOurPageLoadedNativelyThenIsHidden) {
    build_hud();
    sim::finish_load("vdr-ops-hud", "about:blank");
    // A blank document takes no script: our page is loaded into the window from
    // the native side, and no ready script is sent to the blank one.
    EXPECT_TRUE(details_of(OpKind::Eval).empty());
    // Our page is requested first and the window hidden afterwards, in both the native and the
    // platform way, because HUD_VISIBLE was never set in this test.
    EXPECT_EQ(ops_of_kinds({OpKind::LoadPage, OpKind::NativeHide, OpKind::Hide}),
              (std::vector<std::string>{"load_page vdr-ops-hud vdr://app/ops-hud.html", "native_hide Ops HUD",
                                        "hide vdr-ops-hud"}));
    EXPECT_EQ(log_lines(), (std::vector<std::string>{"ops hud page load finished url=about:blank",
                                                     "inject: load ops-hud.html"}));
    // Our page's load then runs the ready script there.
    sim::clear_ops();
    // The requested load is queued and finishes here, which calls the page-load handler a second
    // time, now with our address.
    sim::pump();
    // A single script is expected: the shell-on script belongs to a wanted HUD and must not follow
    // here.
    EXPECT_EQ(details_of(OpKind::Eval), (std::vector<std::string>{kReadyScript}));
}

TEST_F(HudPage, AForeignPageIsReplacedByLoadingOurs) {
    build_hud();
    // Wanting the HUD takes the other branch of the handler: the replaced page is not hidden as in
    // the blank case.
    HUD_VISIBLE.store(true);
    sim::finish_load("vdr-ops-hud", "https://example.com/elsewhere.html");
    EXPECT_EQ(ops_of_kinds({OpKind::LoadPage}),
              (std::vector<std::string>{"load_page vdr-ops-hud vdr://app/ops-hud.html"}));
    // Shown and placed as our page would be; the shell-on script waits for it,
    // and the foreign document gets none.
    EXPECT_TRUE(details_of(OpKind::Eval).empty());
    // A refused script is recorded under its own kind, so this shows that none was even tried on
    // the foreign document, not merely that none ran.
    EXPECT_TRUE(sim::ops_of(OpKind::EvalRefused).empty());
    EXPECT_EQ(log_lines().back(), "inject: load ops-hud.html");
    sim::pump();
    EXPECT_EQ(sim::window_page_url("vdr-ops-hud"), "vdr://app/ops-hud.html");
    ASSERT_FALSE(details_of(OpKind::Eval).empty());
    // The shell-on script that was held back is the first one our page receives once it is there.
    EXPECT_EQ(details_of(OpKind::Eval).front(), kFrameOn);
}

// The tests above rely on the simulation recording refusals. This one proves that it does, so an
// empty EvalRefused list there carries meaning.
TEST_F(HudPage, AForeignDocumentRefusesOurScriptsAsOnTheDesktop) {
    // A window with no page check of its own, so the foreign document stays.
    sim::set_auto_load(false);
    vdr::platform::WindowOptions o;
    o.label = "probe";
    o.page = "ops-hud.html";
    ASSERT_TRUE(vdr::platform::build_window(sim::app(), o).ok());
    for (const char* url : {"about:blank", "https://elsewhere.example/", "vdr://app/ops-hud.html"}) {
        SCOPED_TRACE(url);
        sim::finish_load("probe", url);
        // The load leaves operations of its own, so they are dropped before the single script
        // under test is sent.
        sim::clear_ops();
        vdr::platform::eval_in_window({&sim::app(), "probe"}, kFrameOn);
        const bool ours = std::string_view(url).starts_with("vdr://app/");
        EXPECT_EQ(details_of(OpKind::Eval).size(), ours ? 1u : 0u);
        EXPECT_EQ(sim::ops_of(OpKind::EvalRefused).size(), ours ? 0u : 1u);
    }
}

TEST_F(HudPage, OurPageIsKeptAndShownWhileTheHudIsWanted) {
    build_hud();
    HUD_VISIBLE.store(true);
    // A page load brings no status with it, so the handler takes anchor, compact form and scale
    // from this stored placement. Compact gives 520 x 128 in place of 600 x 740.
    store_hud_placement("top-left", true, 1.0);
    sim::finish_load("vdr-ops-hud", "vdr://app/ops-hud.html");
    EXPECT_EQ(details_of(OpKind::Eval), (std::vector<std::string>{kReadyScript, kFrameOn}));
    // The window gets its size before it is shown, so it does not come up at the 600 x 740 it was
    // built with. Top-left then puts it 16 pixels from both edges.
    EXPECT_EQ(ops_of_kinds({OpKind::Size, OpKind::AlwaysOnTop, OpKind::Unminimize, OpKind::Show, OpKind::NativePlace}),
              (std::vector<std::string>{"size vdr-ops-hud [520.0,128.0]", "always_on_top vdr-ops-hud true",
                                        "unminimize vdr-ops-hud", "show vdr-ops-hud",
                                        "native_place Ops HUD 16,16 520x128"}));
}

TEST_F(HudPage, RefreshThreadsPostNothingOnceTheHudIsNoLongerWanted) {
    build_hud();
    HUD_VISIBLE.store(true);
    start_hud_refresh_threads(sim::app(), {&sim::app(), "vdr-ops-hud"});
    // Reaches the first of the three re-checks, at 0.5 s, which proves that the threads were
    // running before the flag is cleared.
    sim::advance(500);
    EXPECT_EQ(log_lines(), (std::vector<std::string>{"force_content url=vdr://app/ops-hud.html"}));
    // Just the flag changes and the window stays, so the re-checks due at 1.5 and 3 s could still
    // reach it. They have to look at the flag themselves.
    HUD_VISIBLE.store(false);
    sim::clear_ops();
    sim::advance(3000);
    EXPECT_TRUE(sim::ops().empty());
}

TEST_F(HudPage, TheReadyFlagHoldsFourLinesAndGoesAwayWhenNotReady) {
    const auto flag = dirs.tmp() / "vdr-ops-hud-ready.flag";
    ASSERT_TRUE(vdr_verify_hud_ready(true, "vdr://app/ops-hud.html", "Ops HUD").ok());
    // The time stamp comes from the simulated clock, which stands still here, so the whole file
    // can be compared.
    EXPECT_EQ(vdr::testing::read_file(flag),
              "ready=1\nhref=vdr://app/ops-hud.html\ntitle=Ops HUD\nts=" + std::to_string(sim::now()) + "\n");
    struct stat st{};
    ASSERT_EQ(::stat(flag.c_str(), &st), 0);
    // The mask leaves the permission bits alone: reading and writing for the owner and nothing for
    // anyone else.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Each carriage return or line feed becomes one space, so "\r\n" leaves two. Otherwise the
    // title could add lines to a file that is read line by line. The new content replaces the old,
    // and an absent address is empty in the file but "-" in the log.
    ASSERT_TRUE(vdr_verify_hud_ready(true, std::nullopt, "a\r\nforged=1\nb").ok());
    EXPECT_EQ(vdr::testing::read_file(flag),
              "ready=1\nhref=\ntitle=a  forged=1 b\nts=" + std::to_string(sim::now()) + "\n");

    ASSERT_TRUE(vdr_verify_hud_ready(false, std::nullopt, std::nullopt).ok());
    EXPECT_FALSE(std::filesystem::exists(flag));
    // Clearing a flag that is already gone counts as success, so a page may report not ready any
    // number of times.
    EXPECT_TRUE(vdr_verify_hud_ready(false, std::nullopt, std::nullopt).ok());

    EXPECT_EQ(log_lines(), (std::vector<std::string>{
                               "verify_ready ready=true href=vdr://app/ops-hud.html title=Ops HUD",
                               "verify_ready ready=true href=- title=a  forged=1 b",
                               "verify_ready ready=false href=- title=-",
                               "verify_ready ready=false href=- title=-",
                           }));
}

TEST_F(HudPage, TheReadyFlagNeverFollowsALink) {
    const auto flag = dirs.tmp() / "vdr-ops-hud-ready.flag";
    const auto target = dirs.tmp() / "elsewhere";
    // The link points to a file that does not exist. A write that followed it would create that
    // file, which the last check rules out.
    std::filesystem::create_symlink(target, flag);
    auto r = vdr_verify_hud_ready(true, "x", "y");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "Too many levels of symbolic links (os error 40)");
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(HudPage, TheHudPageReportsReadyThroughTheCommand) {
    build_hud();
    sim::finish_load("vdr-ops-hud", "vdr://app/ops-hud.html");
    // Goes through the page's call instead of the C++ function, so the command's registration and
    // the names of its arguments are tested too. The answer arrives with the pump.
    auto call = sim::page_invoke("vdr-ops-hud", "vdr_verify_hud_ready",
                                 Json{{"ready", true}, {"href", "vdr://app/ops-hud.html"}, {"title", "Ops HUD"}});
    sim::pump();
    ASSERT_TRUE(call->answered);
    EXPECT_TRUE(call->ok);
    EXPECT_TRUE(std::filesystem::exists(dirs.tmp() / "vdr-ops-hud-ready.flag"));
}

}  // namespace
