// The table compiled into the executable holds exactly the real front-end build.
#include <gtest/gtest.h>

#include "folder_check.hpp"

namespace vdr::platform {
namespace {

TEST(EmbeddedFrontEnd, EveryBuiltFileRoundTripsAndScriptsAreHashed) {
    vdr::test::expect_table_matches_folder(embedded_table(), VDR_DIST_DIR);
}

// Both stored forms are in the real table, so the round trip above reads through both.
TEST(EmbeddedFrontEnd, MapImagesAreStoredRawAndPagesAsBrotli) {
    const EmbeddedFile* map = find_embedded_file(embedded_table(), "/maps/orb.webp");
    const EmbeddedFile* page = find_embedded_file(embedded_table(), "/index.html");
    ASSERT_TRUE(map && page);
    EXPECT_EQ(map->storage, Storage::raw);
    EXPECT_EQ(page->storage, Storage::brotli);
}

}  // namespace
}  // namespace vdr::platform
