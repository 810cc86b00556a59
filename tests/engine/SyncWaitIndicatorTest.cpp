/*
 * Checks when a wait for synchronisation yields a text to show and how its trailing dots advance.
 * Each indicator counts its own polls, but the dot counter is passed in by reference and shared,
 * so it moves on with whichever indicator shows a text.
 */
#include "engine/SyncWaitIndicator.h"

#include <gtest/gtest.h>

namespace {

TEST(SyncWaitIndicator, ShownOnFifthPollThenEverySixth)
{
    std::atomic<unsigned> dots{0};
    SyncWaitIndicator wait(dots);
    std::vector<std::pair<int, std::string>> shown;
    for (int poll = 1; poll <= 23; ++poll)
        if (auto text = wait.Poll("127.0.0.1:8888"))
            shown.emplace_back(poll, *text);
    ASSERT_EQ(shown.size(), 4u);
    const std::string base = "127.0.0.1:8888\nОжидание сигнала синхронизации";
    EXPECT_EQ(shown[0], std::make_pair(5, base));
    EXPECT_EQ(shown[1], std::make_pair(11, base + "."));
    EXPECT_EQ(shown[2], std::make_pair(17, base + ".."));
    EXPECT_EQ(shown[3], std::make_pair(23, base + "..."));
    EXPECT_TRUE(wait.IsWaiting());
    wait.Reset();
    EXPECT_FALSE(wait.IsWaiting());
}

TEST(SyncWaitIndicator, DotsCycleAndAreSharedByFiltersOfOneKind)
{
    // Starting at 4 puts the first text at the longest run of dots; showing it wraps the shared
    // counter, which the second indicator then reads.
    std::atomic<unsigned> dots{4};
    SyncWaitIndicator first(dots), second(dots);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(first.Poll("a"));
    EXPECT_EQ(*first.Poll("a"), "a\nОжидание сигнала синхронизации....");
    for (int i = 0; i < 4; ++i)
        second.Poll("b");
    EXPECT_EQ(*second.Poll("b"), "b\nОжидание сигнала синхронизации"); // 4 wrapped to 0
}

} // namespace
