// The name table the dispatcher is built on: every module's commands by name, and
// no name twice.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "lib/commands/command_index.hpp"

namespace {

using vdr::commands::Command;
using vdr::commands::index_commands;

// The second member stays null because these tests compare only names, addresses and error texts.
Command named(std::string_view name) { return {name, nullptr}; }

TEST(CommandIndex, FindsEveryCommandOfEveryListByItsName) {
    const std::vector<Command> first{named("vdr_a"), named("vdr_b")};
    const std::vector<Command> second{named("vdr_c")};
    const auto index = index_commands({&first, &second});
    ASSERT_EQ(index.size(), 3u);
    // Addresses are compared, not contents: the index points into the caller's lists, so those
    // must outlive it and must not reallocate while it is in use.
    EXPECT_EQ(index.at("vdr_a"), &first[0]);
    EXPECT_EQ(index.at("vdr_b"), &first[1]);
    EXPECT_EQ(index.at("vdr_c"), &second[0]);
}

TEST(CommandIndex, ANameRegisteredTwiceIsRefusedNamingTheCommand) {
    const std::vector<Command> shell{named("vdr_a"), named("vdr_twice")};
    const std::vector<Command> module{named("vdr_twice")};
    // The repeat sits inside a single list here, so a check made only between lists would miss it.
    const std::vector<Command> within{named("vdr_b"), named("vdr_b")};
    struct Case {
        const char* what;
        std::vector<const std::vector<Command>*> lists;
        std::string twice;
    };
    const Case cases[] = {
        {"across two modules", {&shell, &module}, "vdr_twice"},
        {"within one module", {&within}, "vdr_b"},
    };
    for (const Case& c : cases) {
        try {
            (void)index_commands(c.lists);
            // Reached only if nothing was thrown. It records the failure and lets the loop go on
            // to the next case.
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "the command " + c.twice + " is registered twice") << c.what;
        }
    }
}

}  // namespace
