// The table compiled into the executable holds exactly the real front-end build.
#include <gtest/gtest.h>

#include "folder_check.hpp"

TEST(EmbeddedFrontEnd, EveryBuiltFileRoundTripsAndScriptsAreHashed) {
    vdr::test::expect_table_matches_folder(vdr::platform::embedded_table(), VDR_DIST_DIR);
}
