// The service tool's program itself: it starts offscreen, keeps running with its window, and
// ends when told to.
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgramTest, StartsOffscreenAndStopsWhenTold)
{
    const std::filesystem::path folder = std::filesystem::path(K5T_BINARY_DIR) / "client";
    test_support::ChildProcess program(folder / "client", {}, folder, {{"QT_QPA_PLATFORM", "offscreen"}});
    int status = 0;
    ASSERT_FALSE(program.Ended(1500, &status)) << "the program ended by itself with status " << status;
    program.Signal(SIGTERM);
    ASSERT_TRUE(program.Ended(10000, &status));
    EXPECT_EQ(status, -1); // ended by the signal
}

} // namespace
