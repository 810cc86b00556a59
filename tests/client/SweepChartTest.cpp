// Sweep answers drawn into the calibration chart, the extremum lists beside it, and the
// extremum search against a plain reading of its rules.
#include "ClientFixtures.h"
#include "client/SweepChart.h"

#include <gtest/gtest.h>

#include <random>

using namespace client;
using client_test::Tool;
using scripted::Le;
using scripted::operator+;

namespace {

// Feeds made-up sweep answers to an unconnected tool and checks what reaches the chart series, the
// extremum list and the log. Sweep() packs each code as the first of three 4-byte words and closes
// the body with a two-byte status; Draw() wraps that body in a reply and hands it straight to the
// unit, so no socket takes part. The search tests need no tool: FindExtrema() runs on short
// traces, while FindNextExtremum() and ExtremumSearch must agree with PlainFindNext() on random
// ones.
scripted::Bytes Sweep(const std::vector<int>& codes, bool status = true)
{
    scripted::Bytes body;
    for (const int code : codes)
        body = body + Le(static_cast<std::uint32_t>(code), 4) + Le(0, 4) + Le(0, 4);
    return status ? body + Le(0, 2) : body;
}

void Draw(Tool& tool, const std::vector<int>& codes, bool status = true)
{
    client_test::ReceiveAnswers(tool.unit, scripted::Reply(XR_RUN, 1, 0, 0, 0x40, Sweep(codes, status)));
}

// With a step of 0 the list shows point indexes, so the code 1 at index 2 reads "2 , 1". The log
// ends with the mean, 17 / 5, written with a comma.
TEST(SweepChartTest, ATraceListsItsExtremaWithTheirFrequencies)
{
    Tool tool;
    tool.view.SetText("edFREQUENCY_FreqStep", "0");
    Draw(tool, {5, 3, 1, 3, 5});
    EXPECT_EQ(tool.view.Lines("lbCalibr"), (std::vector<std::string>{"Минимумы", "2 , 1", "Максимумы", "0 , 5", "4 , 5"}));
    EXPECT_EQ(tool.view.Lines("Memo1").back(), "3,4");
    EXPECT_TRUE(tool.unit.SweepAnswerSeen());
    EXPECT_EQ(tool.view.Text("eStatusBody"), "0");

    // Start and step are in hertz, the list and the x values in megahertz: point 2 lies at 3 GHz +
    // 2 × 40 GHz = 83000 MHz, point 4 at 163000 MHz.
    tool.view.SetText("edFREQUENCY_FreqStart", "3000000000");
    tool.view.SetText("edFREQUENCY_FreqStep", "40000000000");
    Draw(tool, {5, 3, 1, 3, 5});
    EXPECT_EQ(tool.view.Lines("lbCalibr")[1], "83000 МГц, 1");
    const auto& chart = tool.unit.Chart();
    // Rows count the headings too: row 1 is the minimum at point 2, row 4 the second maximum at
    // point 4, and row 2 is a heading, which gives -1.
    EXPECT_EQ(chart.SelectedExtremumIndex(tool.view.Lines("lbCalibr"), 1), 2);
    EXPECT_EQ(chart.SelectedExtremumIndex(tool.view.Lines("lbCalibr"), 4), 4);
    EXPECT_EQ(chart.SelectedExtremumIndex(tool.view.Lines("lbCalibr"), 2), -1);
    EXPECT_EQ(tool.view.seriesRebuilds, 1); // the second sweep of five points was drawn in place
    EXPECT_EQ(tool.view.shownSeries.x.back(), 163000);
}

TEST(SweepChartTest, EqualFirstCodesAreSetApartAndNoPointsDrawNoMean)
{
    Tool tool;
    tool.view.SetText("edFREQUENCY_FreqStep", "0");
    Draw(tool, {7, 7, 7});
    EXPECT_EQ(tool.view.shownSeries.y[1], 7 * 1.000000001);
    EXPECT_EQ(tool.view.shownSeries.y[2], 7);
    // Without a step the x values count the points.
    EXPECT_EQ(tool.view.shownSeries.x, (std::vector<double>{0, 1, 2}));
    const auto logLines = tool.view.Lines("Memo1").size();
    Draw(tool, {}, true);
    EXPECT_EQ(tool.view.shownSeries.Count(), 0u);
    // Only the sweep request's write is logged.
    EXPECT_EQ(tool.view.Lines("Memo1").size(), logLines + 1);
    EXPECT_EQ(tool.view.Lines("lbCalibr"), (std::vector<std::string>{"Минимумы", "Максимумы"}));
}

TEST(SweepChartTest, FlatAndFallingTracesListTheirEnds)
{
    // All values lie within 0.03 of each other, so the first lowest (index 2) and first highest
    // (index 4) are listed. The 7 after them equals the point count and means that no further
    // extremum was found.
    const std::vector<double> flat{1, 1.01, 0.99, 0.99, 1.02, 1.02, 1};
    ExtremumLists lists = FindExtrema(flat);
    EXPECT_EQ(lists.minima[0], 2);
    EXPECT_EQ(lists.minima[1], 7);
    EXPECT_EQ(lists.maxima[0], 4);
    EXPECT_EQ(lists.maxima[1], 7);
    const std::vector<double> falling{5, 4, 3, 2, 1};
    lists = FindExtrema(falling);
    EXPECT_EQ(lists.maxima[0], 0);
    EXPECT_EQ(lists.maxima[1], 5);
}

TEST(SweepChartTest, CodesBecomeLevelsByTheDetectorTable)
{
    std::vector<double> table(200);
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = -100.0 + static_cast<double>(i);
    // The table index is 16 × log2(code): 256 gives 16 × 8 = 128. Codes whose index falls outside
    // the table take its first or last entry.
    EXPECT_EQ(CodeToLevelExp2Log(256, table), table[128]);
    EXPECT_DOUBLE_EQ(CodeToLevelExp2Log(0.5, table), table[0]);
    EXPECT_EQ(CodeToLevelExp2Log(1e30, table), table.back());
    // Without a table the codes are shown.
    EXPECT_EQ(CodeToLevelExp2Log(1234, {}), 1234);
    Tool tool;
    tool.view.SetChecked("cbUseLogY", true);
    Draw(tool, {256, 4096});
    EXPECT_EQ(tool.view.shownSeries.y, (std::vector<double>{256, 4096}));
    // With the table set, 256 reads entry 128, -100 + 128 = 28, and 4096 reads entry 192, which is
    // 92.
    tool.unit.Chart().detectorTable = table;
    Draw(tool, {256, 4096});
    EXPECT_EQ(tool.view.shownSeries.y, (std::vector<double>{28, 92}));
}

// The search's rules read plainly, looking back point by point.
int PlainFindNext(const std::vector<double>& y, double tol, int start, ExtremumKind kind)
{
    const int count = static_cast<int>(y.size());
    const bool min = kind == ExtremumKind::Minimum;
    const auto beyond = [&](double a, double b) { return min ? a < b - tol : a > b + tol; };
    if (start + 1 >= count)
        return count;
    int c = start;
    // Points level with the start belong to the extremum already found and are passed over. A
    // start of -1 stands before the first point and has no such run.
    if (start >= 0)
        while (c + 1 < count && y[start] - tol <= y[c + 1] && y[c + 1] <= y[start] + tol)
            ++c;
    while (true) {
        ++c;
        if (c >= count)
            return count;
        // Looks back past points within the tolerance to the nearest one that differs; n ends at
        // -1 if there is none.
        int n = c - 1;
        while (n >= 0 && y[n] >= y[c] - tol && y[n] <= y[c] + tol)
            --n;
        if (n >= 0 && beyond(y[n], y[c]))
            continue;
        int k = c + 1;
        bool passed = false;
        for (; k < count; ++k) {
            if (beyond(y[c], y[k]))
                return c;
            if (beyond(y[k], y[c])) {
                passed = true;
                break;
            }
            // A better point within the tolerance becomes the candidate, so a slow drift moves it
            // along without ending the search.
            if (min ? y[k] < y[c] : y[k] > y[c])
                c = k;
        }
        if (!passed)
            return c;
        // Point k went past the candidate by more than the tolerance; the increment at the loop's
        // top makes k the next candidate.
        c = k - 1;
    }
}

TEST(SweepChartTest, TheSearchFollowsItsRulesOnRandomTraces)
{
    std::mt19937 random(7);
    for (int trace = 0; trace < 400; ++trace) {
        const int count = 1 + static_cast<int>(random() % 60);
        const double spread = (trace % 3 == 0) ? 0.08 : 3.0;
        std::uniform_real_distribution<double> value(0, spread);
        std::vector<double> y(count);
        // Plain noise, narrow noise, and slow ramps up or down with narrow noise.
        const double ramp = trace % 4 == 1 ? 0.01 : trace % 4 == 2 ? -0.013 : 0;
        for (int i = 0; i < count; ++i)
            y[i] = std::round((value(random) * (ramp != 0 ? 0.02 : 1) + ramp * i) * 100) / 100;
        for (const ExtremumKind kind : {ExtremumKind::Minimum, ExtremumKind::Maximum}) {
            // One search object answers every start in rising order, so anything it keeps between
            // calls is tested too.
            ExtremumSearch search(y, 0.05);
            for (int start = -1; start < count; ++start) {
                ASSERT_EQ(FindNextExtremum(y, 0.05, start, kind), PlainFindNext(y, 0.05, start, kind))
                    << "trace " << trace << " start " << start << " kind " << int(kind) << " y " << ::testing::PrintToString(y);
                ASSERT_EQ(search.FindNext(start, kind), PlainFindNext(y, 0.05, start, kind));
            }
        }
    }
}

} // namespace
