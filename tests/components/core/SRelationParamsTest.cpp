#include "components/core/SRelationParams.h"
#include "components/core/XmlHelpers.h"

#include <gtest/gtest.h>

using namespace components;

namespace {

constexpr std::array<int, 10> Ids{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

SRelationParams Read(const std::string& element, const std::array<int, 10>& ids = Ids)
{
    const XmlDocument doc = XmlDocument::Parse(element);
    return ReadRelationNode(doc.root(), ids);
}

} // namespace

TEST(SRelationParams, WrittenRelationsReadBack)
{
    SRelationParams p;
    p.markerA = 3;
    p.markerB = 7;
    p.framePos = 140;
    p.description = "Полоса";
    p.expression = "б.арг-а.арг";
    p.print = "Полоса %зн МГц, ср. %ср";
    p.lock = true;
    p.bandwidth = 12.5;
    XmlDocument doc = XmlDocument::Parse("<relationList/>");
    WriteRelationNode(doc.root(), p, false);
    WriteRelationNode(doc.root(), p, true);
    EXPECT_EQ(read_node_string(doc.root(), "relation[1]/@markerB"), "7");
    EXPECT_EQ(select_single_node(doc.root(), "relation[2]/@markerA"), nullptr);

    SRelationParams expected = p;
    expected.active = expected.fromDocument = true;
    EXPECT_EQ(ReadRelationNode(select_single_node(doc.root(), "relation[1]"), Ids), expected);
    const SRelationParams preset =
        ReadRelationNode(select_single_node(doc.root(), "relation[2]"), Ids);
    EXPECT_EQ(preset.markerA, -1);
    EXPECT_EQ(preset.expression, p.expression);
}

TEST(SRelationParams, ReadingDefaultsAndMarkerIds)
{
    const SRelationParams bare = Read("<relation/>");
    EXPECT_EQ(bare.markerA, -1);
    EXPECT_EQ(bare.markerB, -1);
    EXPECT_EQ(bare.expression, "Undefined");
    EXPECT_EQ(bare.print, "Undefined");
    EXPECT_EQ(bare.description, "Undefined");
    EXPECT_FALSE(bare.lock);
    EXPECT_EQ(bare.bandwidth, 1.0);
    EXPECT_EQ(bare.framePos, 110);
    EXPECT_TRUE(bare.active);

    // Ids of markers read without "id" are all 17: the first of them is taken.
    std::array<int, 10> ids;
    ids.fill(-1);
    ids[0] = ids[1] = 17;
    ids[2] = 5;
    const SRelationParams byId = Read("<relation markerA='5' markerB='17'/>", ids);
    EXPECT_EQ(byId.markerA, 2);
    EXPECT_EQ(byId.markerB, 0);
    EXPECT_EQ(Read("<relation markerA='4' markerB='x'/>", ids).markerA, -1);
}

TEST(SRelationParams, TextsAreCutTo299Characters)
{
    std::string text;
    for (int i = 0; i < 400; ++i)
        text += "ж";
    const SRelationParams p = Read("<relation><print value='" + text + "'/></relation>");
    EXPECT_EQ(p.print.size(), 299u * 2);
    EXPECT_EQ(CutRelationText("abc"), "abc");
    EXPECT_EQ(CutRelationText(std::string(300, 'x')).size(), 299u);
}
