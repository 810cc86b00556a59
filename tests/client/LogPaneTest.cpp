// The window's log pane keeps its last lines, whatever number of packets a connection kept
// alive for days sends and receives, and says that earlier lines were dropped.
#include "ClientFixtures.h"

#include <gtest/gtest.h>

using namespace client_test;

namespace {

TEST(LogPaneTest, KeepsItsLastLinesAndSaysSo)
{
    Tool tool;
    const std::size_t requests = client::kLogLines + 10;
    for (std::size_t i = 1; i <= requests; ++i)
        tool.unit.Exchange().WriteData(ResetRequest(static_cast<std::uint32_t>(i)));
    const std::vector<std::string> lines = tool.view.Lines("Memo1");
    EXPECT_LE(lines.size(), client::kLogLines + 1);
    EXPECT_GE(lines.size(), client::kLogLines / 2);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), client::kLogLinesDropped);
    EXPECT_EQ(lines.back(), "Запись 16 байт данных");

    // Cleared by a double click, it counts from empty again.
    tool.unit.DoubleClicked("Memo1");
    tool.unit.Exchange().WriteData(ResetRequest(1));
    EXPECT_EQ(tool.view.Lines("Memo1"), std::vector<std::string>{"Запись 16 байт данных"});
}

} // namespace
