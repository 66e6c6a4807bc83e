// The command tail as the host hands the program its command line.
#include "platform/command_tail.hpp"

#include <gtest/gtest.h>

namespace tarnwick::platform {
namespace {

TEST(CommandTailTest, TailJoinsArgumentsWithSingleBlanks) {
    const char* const argv[] = {"tarnwick", "c:\\bbs\\node1", "files", "x y"};
    EXPECT_EQ(commandTail(4, argv), "c:\\bbs\\node1 files x y");
    EXPECT_EQ(commandTail(1, argv), "");
}

} // namespace
} // namespace tarnwick::platform
