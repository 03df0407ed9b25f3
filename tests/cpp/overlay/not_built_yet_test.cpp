// Overlay windows that are not built yet: hiding one succeeds, showing one says
// why nothing opened, and what a request stores is kept.
#include <gtest/gtest.h>

#include "lib/overlay/commands.hpp"
#include "lib/overlay/state.hpp"
#include "platform/sim/sim.hpp"

namespace sim = vdr::sim;
using namespace vdr::overlay;
using vdr::platform::Json;

// Every request here runs without an overlay window being opened, so what is checked is the result
// it returns and the state it leaves behind.
TEST(NotBuiltYet, HideRequestsSucceedAndShowRequestsSayWhy) {
    auto& app = sim::start();
    const Json hidden = {{"visible", false}};
    const Json shown = {{"visible", true}};
    EXPECT_TRUE(vdr_map_open(app, hidden).ok());
    EXPECT_TRUE(vdr_map_close(app).ok());
    EXPECT_TRUE(vdr_crafting_close(app).ok());
    EXPECT_TRUE(vdr_layout_editor_close(app).ok());
    EXPECT_TRUE(vdr_afk_banner_publish(app, hidden).ok());
    EXPECT_TRUE(vdr_crafting_tracked_publish(app, hidden).ok());
    EXPECT_FALSE(CRAFTING_TRACKED_VISIBLE.load());

    // This request has no "visible" field and is still refused with the message for showing, so
    // leaving the field out does not count as hiding.
    EXPECT_EQ(vdr_map_open(app, Json{{"title", "t"}, {"image", "i"}}).error(), "the mini map is not available yet");
    EXPECT_EQ(vdr_afk_banner_publish(app, shown).error(), "the AFK banner is not available yet");
    EXPECT_EQ(vdr_crafting_tracked_publish(app, shown).error(), "the tracker overlay is not available yet");
    // The refused show request has still set its flag. The flag is global and this test has no
    // fixture to reset it, so the next line puts it back by hand.
    EXPECT_TRUE(CRAFTING_TRACKED_VISIBLE.load());
    CRAFTING_TRACKED_VISIBLE.store(false);

    // The position is stored although there is no window to move. A negative x is kept as it is,
    // not raised to 0.
    ASSERT_TRUE(vdr_crafting_place_config(true, -5, 7).ok());
    auto p = CraftingPosition.read({});
    EXPECT_EQ(p.x, -5);
    EXPECT_EQ(p.y, 7);
    EXPECT_TRUE(p.custom);
    sim::stop();
}
