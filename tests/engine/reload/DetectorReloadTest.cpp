/*
 * Checks that a detector table can be replaced while other threads convert codes with it. Three
 * workers read in a loop as the main thread alternates two valid tables with a malformed one,
 * whose load must fail and leave the previous table and path in place.
 */
#include "engine/CalculateData.h"
#include "platform/files.h"
#include "support/Files.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

namespace {

TEST(DetectorReload, WorkersKeepConvertingWhileTheTableIsSwapped)
{
    const test_support::TempFolder folder;
    const auto& dir = folder.path();
    ASSERT_TRUE(platform::SaveFileAtomically(dir / "a.txt", "100 200\n-50 -50\n-40 -40\n"));
    ASSERT_TRUE(platform::SaveFileAtomically(dir / "b.txt", "100 200\n-70 -70\n-60 -60\n"));
    ASSERT_TRUE(platform::SaveFileAtomically(dir / "bad.txt", "100 200\n-70\n"));
    CalculateData detector(dir / "a.txt");

    std::atomic<bool> done{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 3; ++w)
        workers.emplace_back([&] {
            while (!done.load()) {
                // Both frequency columns hold equal levels, so 150 gives exactly -50 or -70, and
                // any other value betrays a mixed table.
                const double level = detector.CodeToPower(1, 150);
                if (level != -50 && level != -70)
                    ++wrong;
                detector.GetDetectorPath();
            }
        });
    for (int i = 0; i < 300; ++i) {
        EXPECT_EQ(detector.LoadDetectorTable(dir / (i % 2 ? "a.txt" : "b.txt"), false), 0);
        EXPECT_NE(detector.LoadDetectorTable(dir / "bad.txt", false), 0);
    }
    done = true;
    for (auto& worker : workers)
        worker.join();
    EXPECT_EQ(wrong.load(), 0);
    // The last pass, i = 299, is odd and loads a.txt; the failed load after it must not change the
    // path.
    EXPECT_EQ(detector.GetDetectorPath(), dir / "a.txt");
}

} // namespace
