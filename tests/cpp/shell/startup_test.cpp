// The start-up step and the run events on the simulated layer.
#include <gtest/gtest.h>

#include <set>

#include "../support/temp_env.hpp"
#include "lib/overlay/hud/state.hpp"
#include "lib/shell/context.hpp"
#include "lib/shell/dispatch.hpp"
#include "lib/shell/run_events.hpp"
#include "lib/shell/startup.hpp"
#include "platform/sim/sim.hpp"

namespace sim = vdr::sim;
using vdr::sim::OpKind;
using vdr::testing::ScopedEnv;

namespace {

class Startup : public ::testing::Test {
protected:
    // The host is set before ready, so a test chooses what the start finds. The last pump runs the
    // work that waits for the main loop, so the record is complete when the test looks at it.
    void start(bool tray_host = true) {
        vdr::platform::AppBuilder b;
        b.command_handler = vdr::shell::invoke_dispatch;
        b.setup = vdr::shell::setup_app;
        sim::start(std::move(b), vdr::shell::build_generated_context());
        sim::set_tray_host(tray_host);
        ASSERT_TRUE(sim::ready(vdr::shell::handle_run_event).ok());
        sim::pump();
    }
    void TearDown() override { sim::stop(); }
    vdr::testing::TempFolders dirs;
};

TEST(StartupSwitch, CountsOnlyAOneTrimmedOfWhiteSpace) {
    struct Case { std::optional<std::string> value; bool on; };
    // White space beyond ASCII is trimmed too: U+00A0 and U+3000 around the 1 still give true.
    // Bytes that are not valid UTF-8 give false, also \xc0\xa0, an overlong form of the plain
    // space. That literal is split before the 1, since \xa01 would be read as one longer hex
    // escape.
    const Case cases[] = {
        {"1", true}, {" 1 ", true}, {"1\n", true}, {"\t1\r\n", true}, {"\u00a01\u3000", true},
        {"10", false}, {"01", false}, {"1 1", false}, {"true", false}, {"yes", false},
        {"", false}, {std::nullopt, false}, {std::string("1\xff"), false}, {std::string("\xc0\xa0" "1"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vdr::shell::switch_is_on(c.value), c.on) << (c.value ? *c.value : "<unset>");
}

TEST(Context, CarriesTheConfiguredIdentityWindowGrantAndIcon) {
    auto ctx = vdr::shell::build_generated_context();
    EXPECT_EQ(ctx.product_name, "Voidreach Divirura");
    EXPECT_EQ(ctx.version, "1.3.2");
    EXPECT_EQ(ctx.identifier, "com.tenmark.voidreach-overlays");
    const auto& w = ctx.main_window;
    EXPECT_EQ(w.label, "main");
    EXPECT_EQ(w.page, "index.html");
    EXPECT_EQ(w.title, "Voidreach Divirura");
    ASSERT_TRUE(w.inner_size);
    EXPECT_EQ((*w.inner_size)[0], 460);
    EXPECT_EQ((*w.inner_size)[1], 1020);
    EXPECT_TRUE(w.decorations && w.resizable && w.visible);
    EXPECT_FALSE(w.skip_taskbar || w.always_on_top || w.transparent || w.https_scheme);
    std::set<std::string> granted;
    // The labels alone are compared, so a window gained or lost fails the test and a changed
    // command list does not.
    for (const auto& [label, commands] : ctx.grants) granted.insert(label);
    EXPECT_EQ(granted, (std::set<std::string>{"main", "vdr-afk-banner", "vdr-layout-editor", "vdr-ops-crafting",
                                              "vdr-ops-crafting-tracked", "vdr-ops-hud", "vdr-ops-map", "vdr-mox-toast"}));
    ASSERT_TRUE(ctx.window_icon);
    // 32 by 32 pixels of four bytes make 4096. The fourth byte of a pixel is its alpha: index 3
    // for the first pixel, and (16 * 32 + 16) * 4 + 3 = 2115 for row 16, column 16.
    EXPECT_EQ(ctx.window_icon->rgba.size(), 4096u);
    EXPECT_EQ(ctx.window_icon->rgba[3], 0);                // transparent corner
    EXPECT_EQ(ctx.window_icon->rgba[(16 * 32 + 16) * 4 + 3], 255);  // opaque centre
}

TEST_F(Startup, SetupBuildsMainBroadcastsTrackedCardsAndTheTray) {
    // Both flags are set before the start, so the false values at the end show that the start
    // clears what was left over.
    vdr::overlay::HUD_CREATE_IN_FLIGHT.store(true);
    vdr::overlay::HUD_VISIBLE.store(true);
    start();
    auto builds = sim::ops_of(OpKind::Build);
    ASSERT_EQ(builds.size(), 1u);
    EXPECT_EQ(builds[0].target, "main");
    EXPECT_EQ(builds[0].detail, "index.html");
    auto all = sim::ops_of(OpKind::EmitAll);
    ASSERT_FALSE(all.empty());
    // The detail is the event name, a space and the payload. The payload is a JSON string that
    // holds an empty list, not a list itself.
    EXPECT_EQ(all[0].detail, "vdr-crafting-tracked-data \"[]\"");
    auto tray = sim::ops_of(OpKind::Tray);
    ASSERT_EQ(tray.size(), 1u);
    EXPECT_EQ(tray[0].target, "Voidreach Divirura");
    EXPECT_EQ(tray[0].detail, "show=Show Voidreach Divirura,quit=Quit");
    EXPECT_FALSE(vdr::overlay::HUD_CREATE_IN_FLIGHT.load());
    EXPECT_FALSE(vdr::overlay::HUD_VISIBLE.load());
    EXPECT_FALSE(vdr::overlay::HUD_FORCE_LATCH.load());
}

TEST_F(Startup, TheHudSwitchLatchesWithoutShowingAtSetup) {
    // Set before start, because the switch is read on the way up.
    ScopedEnv on("VDR_FORCE_HUD", " 1 ");
    start();
    EXPECT_TRUE(vdr::overlay::HUD_FORCE_LATCH.load());
    EXPECT_FALSE(vdr::overlay::HUD_VISIBLE.load());
}

TEST_F(Startup, ACloseRequestOnMainHidesItAndTheTrayBringsItBack) {
    start();
    // request_close answers whether the window goes; false means that the close was held back.
    EXPECT_FALSE(sim::request_close("main"));
    sim::pump();
    ASSERT_EQ(sim::ops_of(OpKind::Hide).size(), 1u);
    sim::clear_ops();
    vdr::shell::tray_menu_event_handler(sim::app(), "show");
    sim::pump();
    std::vector<std::string> kinds;
    for (auto& op : sim::ops())
        kinds.push_back(sim::op_kind_name(op.kind) + (op.detail.empty() ? "" : ":" + op.detail));
    EXPECT_EQ(kinds, (std::vector<std::string>{"always_on_top:false", "unminimize", "show", "focus"}));
}

TEST_F(Startup, WithoutATrayHostACloseRequestMinimisesMain) {
    start(false);
    EXPECT_FALSE(sim::request_close("main"));
    sim::pump();
    EXPECT_EQ(sim::ops_of(OpKind::Minimize).size(), 1u);
    EXPECT_TRUE(sim::ops_of(OpKind::Hide).empty());
}

// The icon comes and goes with the host; a close hides "main" only while the
// icon is there to bring it back.
TEST_F(Startup, ACloseHidesMainOnlyWhileOurIconIsOnAHost) {
    start(false);
    struct Step {
        const char* what;
        std::optional<bool> host;  // the host starts or stops before the close
        bool pump_first;           // the main loop runs between the two
        OpKind close_does;
        size_t icons_built;  // by the end of the step
    };
    // One program lives through all the steps, so each begins with what the last one left. In the
    // second the host starts but the loop has not run, so the close still minimises; the pump
    // after the close then builds the icon, which is why that step ends with one. The third lets
    // the loop run first, and the close hides.
    const Step steps[] = {
        {"no host yet", std::nullopt, true, OpKind::Minimize, 0},
        {"a host starts, not yet answered", true, false, OpKind::Minimize, 1},
        {"the host has answered", std::nullopt, true, OpKind::Hide, 1},
        {"the host has gone", false, true, OpKind::Minimize, 1},
        {"a host is back", true, true, OpKind::Hide, 1},
    };
    size_t built = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        sim::clear_ops();
        if (step.host) sim::set_tray_host(*step.host);
        if (step.pump_first) sim::pump();
        EXPECT_FALSE(sim::request_close("main"));
        sim::pump();
        // clear_ops empties the record at each step, so the total is kept here.
        built += sim::ops_of(OpKind::Tray).size();
        EXPECT_EQ(built, step.icons_built);  // built once; a later host shows the same icon
        std::vector<OpKind> kinds;
        for (auto& op : sim::ops())
            if (op.kind != OpKind::Tray) kinds.push_back(op.kind);
        EXPECT_EQ(kinds, std::vector<OpKind>{step.close_does});
    }
}

// Five kinds, three buttons and two states make 30 events, and a single Show is expected from
// them. The record is cleared after the start so that operations of the start do not count.
TEST_F(Startup, OnlyALeftReleaseOnTheIconShowsMain) {
    using E = vdr::platform::TrayIconEvent;
    start();
    sim::clear_ops();
    for (auto kind : {E::Kind::Click, E::Kind::DoubleClick, E::Kind::Enter, E::Kind::Move, E::Kind::Leave})
        for (auto button : {E::Button::Left, E::Button::Right, E::Button::Middle})
            for (auto st : {E::State::Up, E::State::Down}) {
                E e;
                e.kind = kind;
                e.button = button;
                e.state = st;
                vdr::shell::tray_icon_event_handler(sim::app(), e);
            }
    vdr::shell::tray_menu_event_handler(sim::app(), "Quit");  // ids are case-sensitive
    sim::pump();
    EXPECT_EQ(sim::ops_of(OpKind::Show).size(), 1u);
    EXPECT_FALSE(sim::exit_code());
}

TEST_F(Startup, QuitExitsWithZeroAfterTheCleanUpRanTwice) {
    start();
    // Set after the start, which clears it, so the false below comes from quitting.
    vdr::overlay::HUD_VISIBLE.store(true);
    sim::clear_ops();
    vdr::shell::tray_menu_event_handler(sim::app(), "quit");
    sim::pump();
    EXPECT_EQ(sim::exit_code(), 0);
    EXPECT_FALSE(vdr::overlay::HUD_VISIBLE.load());
    // The clean-up shows itself by this broadcast, so two matches stand for two runs; each match
    // adds 1.
    int force_off = 0;
    for (auto& op : sim::ops_of(OpKind::EmitAll)) force_off += op.detail == "vdr-afk-force-off {}";
    EXPECT_EQ(force_off, 2);
}

TEST_F(Startup, OtherWindowsCloseNormally) {
    start();
    vdr::platform::WindowOptions o;
    o.label = "vdr-ops-map";
    o.page = "map.html";
    ASSERT_TRUE(vdr::platform::build_window(sim::app(), o).ok());
    // True means that the close goes through; the window is gone at once, without a pump.
    EXPECT_TRUE(sim::request_close("vdr-ops-map"));
    EXPECT_FALSE(vdr::platform::get_window(sim::app(), "vdr-ops-map"));
}

}  // namespace
