// The nine memories of a measurement window and the showing and hiding of its traces.
#include <gtest/gtest.h>

#include "WindowFixture.h"
#include "windows/TraceMemories.h"

using namespace windows;
using namespace windows_test;
using components::VertAxis;

namespace {

// Traces 0 and 1 hold the same x but different y, so the y values found in a memory tell which
// source was copied.
struct Memories {
    Memories() : memories(chart, controls, {[this] { ++groupChanges; }, [this] { ++snapshots; }})
    {
        chart.Trace(0).Set({10, 20, 30}, {-1, -2, -3});
        chart.Trace(1).Set({10, 20, 30}, {-4, -5, -6});
        // Memory slot n lives in trace n + 6, so slots 0 to 8 are traces 6 to 14. They start
        // hidden, which makes a later active flag the work of a copy.
        for (int i = 6; i < 15; ++i)
            chart.Trace(i).active = false;
    }
    // A button without an entry in the map has not been touched and counts as shown. The count
    // comes first because operator[] would insert a missing entry as false.
    bool ButtonShown(int slot) { return controls.visible.count(TraceMemories::ButtonName(slot)) == 0 ||
                                        controls.visible[TraceMemories::ButtonName(slot)]; }

    FakeChart chart;
    FakeControls controls;
    int groupChanges = 0;
    int snapshots = 0;
    // Declared last because its constructor takes the chart and the controls, and members are
    // built in the order of declaration.
    TraceMemories memories;
};

} // namespace

TEST(TraceMemories, CopyIntoASlotRevealsItsButtonAndTheNext)
{
    for (int slot = 0; slot < TraceMemories::Count; ++slot) {
        // A fresh fixture for each slot, since the buttons revealed by one copy would otherwise
        // still be shown for the next.
        Memories m;
        EXPECT_TRUE(m.ButtonShown(0));
        EXPECT_FALSE(m.ButtonShown(1));
        m.memories.CopyInto(slot);
        // Copying into slot 3 shows buttons 0, 3 and 4. For slot 8 there is no button 9, so only 0
        // and 8 are shown.
        for (int other = 0; other < TraceMemories::Count; ++other)
            EXPECT_EQ(m.ButtonShown(other), other == 0 || other == slot || other == slot + 1)
                << slot << " " << other;
        EXPECT_EQ(m.chart.Trace(slot + 6).y, (std::vector<double>{-1, -2, -3})) << slot;
    }
    EXPECT_EQ(TraceMemories::ButtonName(0), "ToolButton6");
    EXPECT_EQ(TraceMemories::ButtonName(8), "ToolButton14");
}

TEST(TraceMemories, ChoosingASourceCopiesNothingTheNextCopyTakesItAndItsAxis)
{
    Memories m;
    m.memories.SetSource(2, 1);
    EXPECT_EQ(m.memories.Source(2), 1);
    EXPECT_TRUE(m.chart.Trace(8).x.empty());
    EXPECT_FALSE(m.memories.MemoryShown(2));
    m.memories.CopyInto(2);
    EXPECT_EQ(m.chart.Trace(8).y, (std::vector<double>{-4, -5, -6}));
    EXPECT_EQ(m.chart.Trace(8).Axis(), VertAxis::Right);
    // The memory already lies on the right axis from the first copy, so the left axis must be set
    // anew by the second.
    m.memories.SetSource(2, 0);
    m.memories.CopyInto(2);
    EXPECT_EQ(m.chart.Trace(8).Axis(), VertAxis::Left);
    m.memories.SetSource(2, 99); // no such series
    EXPECT_EQ(m.memories.Source(2), 0);
}

TEST(TraceMemories, HiddenMemoryCopiedAgainIsShownWithItsMarkerReadouts)
{
    Memories m;
    m.memories.CopyInto(0);
    EXPECT_TRUE(m.memories.MemoryShown(0));
    EXPECT_TRUE(m.chart.labels[7]);
    m.memories.SetMemoryShown(0, false);
    EXPECT_FALSE(m.chart.Trace(6).active);
    EXPECT_FALSE(m.chart.labels[7]); // series 6 carries tag 7
    m.memories.CopyInto(0);
    EXPECT_TRUE(m.chart.Trace(6).active);
    EXPECT_TRUE(m.chart.labels[7]);
}

TEST(TraceMemories, ChannelAndHoldBoxesHideTheirTracesThenAnnounceOrSnapshot)
{
    Memories m;
    m.memories.OnShowChannel(1, false);
    EXPECT_FALSE(m.chart.Trace(1).active);
    EXPECT_FALSE(m.chart.labels[2]);
    // A channel box announces a group change and takes no snapshot, while the hold box below takes
    // the snapshot.
    EXPECT_EQ(m.groupChanges, 1);
    EXPECT_EQ(m.snapshots, 0);
    m.memories.OnShowHold(4, true);
    EXPECT_TRUE(m.chart.Trace(4).active);
    EXPECT_TRUE(m.chart.labels[5]);
    EXPECT_EQ(m.snapshots, 1);
}

TEST(TraceMemories, ATraceFromElsewhereGoesIntoAMemoryWithItsAxis)
{
    Memories m;
    FakeTrace imported;
    imported.axis = VertAxis::Right;
    imported.Set({1, 2}, {0.5, 0.25});
    // This overload takes the trace itself and bypasses the chosen source, so axis and points come
    // from the imported trace.
    m.memories.CopyInto(2, imported);
    EXPECT_EQ(m.chart.Trace(8).y, (std::vector<double>{0.5, 0.25}));
    EXPECT_EQ(m.chart.Trace(8).Axis(), VertAxis::Right);
    EXPECT_TRUE(m.memories.MemoryShown(2));
    EXPECT_TRUE(m.ButtonShown(3));
}
