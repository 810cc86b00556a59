/*
 * Checks the readers that return a caller's default instead of throwing. All of them run over one
 * small marker element whose attributes hold good, badly typed and oversized values, and a missing
 * node, a bad path and an unreadable value must give the same result: the default.
 */
#include "components/core/XmlTypedReaders.h"

#include "components/core/XmlDocument.h"

#include <gtest/gtest.h>

namespace {

const char Template[] = R"(<marker id="7" letters="abc" position="2.5" big="99999999999" )"
                        R"(on="TRUE" off="False" one="1" title="Маркер 1"><framePos>12</framePos></marker>)";

} // namespace

TEST(XmlTypedReaders, IntegersAndDefaults)
{
    auto doc = XmlDocument::Parse(Template);
    xmlNode* m = doc.root();
    struct Case {
        const char* path;
        std::int32_t expected;
    } cases[] = {{"@id", 7}, {"framePos", 12}, {"@letters", -5}, {"@position", -5},
                 {"@big", -5}, {"@missing", -5}, {"((", -5}};
    for (const auto& c : cases)
        EXPECT_EQ(GetXmlInt(m, c.path, -5), c.expected) << c.path;
    EXPECT_EQ(GetXmlInt(nullptr, "@id", -5), -5);
}

TEST(XmlTypedReaders, FloatsAndDefaults)
{
    auto doc = XmlDocument::Parse(Template);
    xmlNode* m = doc.root();
    EXPECT_EQ(GetXmlFloat(m, "@position", 0.75), 2.5);
    // Whole numbers are accepted as floats, while "2.5" is refused as an integer above.
    EXPECT_EQ(GetXmlFloat(m, "@id", 0.75), 7.0);
    for (const char* path : {"@letters", "@missing", "@title"})
        EXPECT_EQ(GetXmlFloat(m, path, 0.75), 0.75) << path;
}

TEST(XmlTypedReaders, BooleansInAnyLetterCase)
{
    auto doc = XmlDocument::Parse(Template);
    xmlNode* m = doc.root();
    EXPECT_TRUE(GetXmlBool(m, "@on", false));
    EXPECT_FALSE(GetXmlBool(m, "@off", true));
    // Trying both defaults shows that the default itself comes back and not a fixed answer.
    for (bool defaultValue : {false, true}) {
        EXPECT_EQ(GetXmlBool(m, "@one", defaultValue), defaultValue);
        EXPECT_EQ(GetXmlBool(m, "@missing", defaultValue), defaultValue);
        EXPECT_EQ(GetXmlBool(m, "framePos", defaultValue), defaultValue) << "an element has no value";
    }
}

TEST(XmlTypedReaders, StringsAndDefaults)
{
    auto doc = XmlDocument::Parse(Template);
    xmlNode* m = doc.root();
    EXPECT_EQ(GetXmlString(m, "@title", "free"), "Маркер 1");
    EXPECT_EQ(GetXmlString(m, "@missing", "free"), "free");
    EXPECT_EQ(GetXmlString(m, "framePos", "free"), "free") << "an element has no value";
    // The text has to be selected explicitly, whereas GetXmlInt reads 12 from the element itself.
    EXPECT_EQ(GetXmlString(m, "framePos/text()", "free"), "12");
    EXPECT_EQ(GetXmlString(m, "]]", "free"), "free");
}
