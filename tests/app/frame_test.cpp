// The failure report line: message, module name and location, CR LF before and after.
#include "app/frame.hpp"

#include <gtest/gtest.h>

#include "common/step_locations.hpp"

namespace tarnwick::app {
namespace {

TEST(FrameTest, ReportLineNamesMessageModuleAndLocation) {
    EXPECT_EQ(
        failureReportLine(ProgramError(ErrorNumber::PathNotFound, locations::readOpen)).view(),
        "\r\nPath not found in module TARNWICK at address 1000:0110\r\n");
    EXPECT_EQ(
        failureReportLine(ProgramError(ErrorNumber::PathFileAccessError, {0xABCD, 0x00EF})).view(),
        "\r\nPath/File access error in module TARNWICK at address ABCD:00EF\r\n");
}

} // namespace
} // namespace tarnwick::app
