// A profile's frequencies met by an instrument of another range, as every window fits them: what
// its edits take and the one text that names what lay beyond.
#include <gtest/gtest.h>

#include <libxml/parser.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "windows/ModelFrequencies.h"

namespace {

using windows::ProfileFrequencies;

// Both ends belong to the range: a profile of exactly 10 and 4000 is taken unchanged and gives no
// text.
const windows::ValueRange K5T04{10, 4000};

// The upper limit repeats that of K5T04, so the range and the device info handed to the fit
// describe the same instrument.
sDeviceInfo K5T04Info()
{
    sDeviceInfo info;
    info.upperFrequency = 4000;
    return info;
}

// Fixes the instrument for all the tests here, so that they differ just in the profile's groups.
windows::FittedFrequencies Fit(const std::vector<ProfileFrequencies>& read)
{
    return windows::FitProfileFrequencies(read, K5T04, "К5Т-04", K5T04Info());
}

// The group's name is part of this head, so it suits the cases below, each of which fits one group
// called "Группа".
const std::string Head = "Частоты профиля вне диапазона прибора К5Т-04 10…4000 МГц:\n\"Группа\": ";

// An empty optional means that the profile's values can be used as they are. Otherwise the fit
// returns the values to use instead, either clipped to the range or the window's own, and the text
// says which of the two happened.
TEST(ProfileFrequenciesOfAnotherModel, ARangeIsClippedWhileASpanRemainsElseTheWindowKeepsItsOwn)
{
    struct Case {
        const char* name;
        // Runs parallel to the profile's values: the caption at an index names the edit that the
        // value at that index is meant for.
        std::vector<std::string> captions;
        // The window's own values are the fallback when clipping would leave nothing to sweep.
        std::vector<double> profile, own;
        std::optional<std::vector<double>> taken;
        std::string text; // after the head
    };
    const std::vector<std::string> startStop{"Начальная, МГц", "Конечная, МГц"};
    // When both values share a caption, the text names the edit once and joins the values, as in
    // 12000…18000; if one of them lies beyond, that one alone is given.
    const std::vector<std::string> oneCaption{"Диапазон, МГц", "Диапазон, МГц"};
    // Clipping 12000 and 18000 would give 4000…4000, which is no span, so the window's 500…1500
    // stays. With 6000 and 2000 the start would land above the stop: both values are replaced,
    // though the text names just the start, as 2000 is within the range.
    const Case cases[] = {
        {"within", startStop, {1000, 3000}, {500, 1500}, std::nullopt, ""},
        {"the model's own edges", startStop, {10, 4000}, {500, 1500}, std::nullopt, ""},
        {"stop beyond", startStop, {2000, 6000}, {500, 1500}, std::vector<double>{2000, 4000},
         "поле ввода \"Конечная, МГц\" 6000 МГц — значения ограничены диапазоном прибора: 2000…4000 МГц."},
        {"start below the lowest", startStop, {5, 3000}, {500, 1500}, std::vector<double>{10, 3000},
         "поле ввода \"Начальная, МГц\" 5 МГц — значения ограничены диапазоном прибора: 10…3000 МГц."},
        {"both below and beyond", startStop, {5, 6000}, {500, 1500}, std::vector<double>{10, 4000},
         "поле ввода \"Начальная, МГц\" 5 МГц, поле ввода \"Конечная, МГц\" 6000 МГц — значения ограничены "
         "диапазоном прибора: 10…4000 МГц."},
        {"both beyond", startStop, {12000, 18000}, {500, 1500}, std::vector<double>{500, 1500},
         "поле ввода \"Начальная, МГц\" 12000 МГц, поле ввода \"Конечная, МГц\" 18000 МГц — оставлены значения "
         "окна 500…1500 МГц."},
        {"start beyond a lower stop", startStop, {6000, 2000}, {500, 1500}, std::vector<double>{500, 1500},
         "поле ввода \"Начальная, МГц\" 6000 МГц — оставлены значения окна 500…1500 МГц."},
        {"both beyond, one caption", oneCaption, {12000, 18000}, {500, 1500}, std::vector<double>{500, 1500},
         "поле ввода \"Диапазон, МГц\" 12000…18000 МГц — оставлены значения окна 500…1500 МГц."},
        {"stop beyond, one caption", oneCaption, {2000, 6000}, {500, 1500}, std::vector<double>{2000, 4000},
         "поле ввода \"Диапазон, МГц\" 6000 МГц — значения ограничены диапазоном прибора: 2000…4000 МГц."},
        {"one frequency beyond", {"Частота, МГц"}, {12000}, {1000}, std::vector<double>{1000},
         "поле ввода \"Частота, МГц\" 12000 МГц — оставлено значение окна 1000 МГц."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fit takes one field name per caption; the names are made up because the expected
        // texts show captions alone.
        std::vector<std::string> fields;
        for (std::size_t i = 0; i < c.captions.size(); ++i)
            fields.push_back("edit" + std::to_string(i));
        const auto fitted = Fit({{"Группа", fields, c.captions, c.profile, c.own}});
        // Stops the test before the element is read if the result does not hold exactly one group.
        ASSERT_EQ(fitted.taken.size(), 1u);
        EXPECT_EQ(fitted.taken[0], c.taken);
        EXPECT_EQ(fitted.message, c.text.empty() ? "" : Head + c.text);
    }
}

// Groups are fitted each on its own, and one text names those beyond, in the order given.
TEST(ProfileFrequenciesOfAnotherModel, OneTextNamesEveryGroupBeyond)
{
    const std::vector<std::string> fields{"min", "max"};
    const std::vector<std::string> captions{"Начальная, МГц", "Конечная, МГц"};
    // The second group lies within 10…4000, so its own values of 500 and 1500 must not replace the
    // profile's 100 and 200.
    const auto fitted = Fit({{"Первая", fields, captions, {12000, 18000}, {1000, 2000}},
                             {"Вторая", fields, captions, {100, 200}, {500, 1500}},
                             {"Третья", fields, captions, {3000, 18000}, {500, 1500}}});
    // There is one result per group, including the one that fits, so an index in taken is the
    // index of the group passed in.
    ASSERT_EQ(fitted.taken.size(), 3u);
    EXPECT_EQ(fitted.taken[0], (std::vector<double>{1000, 2000}));
    EXPECT_EQ(fitted.taken[1], std::nullopt);
    EXPECT_EQ(fitted.taken[2], (std::vector<double>{3000, 4000}));
    // The head appears once, followed by a line for each group beyond the range. The first group
    // falls back to its own values, the third is clipped from 18000 to 4000, and the second is not
    // mentioned.
    EXPECT_EQ(fitted.message, "Частоты профиля вне диапазона прибора К5Т-04 10…4000 МГц:\n"
                              "\"Первая\": поле ввода \"Начальная, МГц\" 12000 МГц, поле ввода \"Конечная, МГц\" "
                              "18000 МГц — оставлены значения окна 1000…2000 МГц.\n"
                              "\"Третья\": поле ввода \"Конечная, МГц\" 18000 МГц — значения ограничены диапазоном "
                              "прибора: 3000…4000 МГц.");
}

// A profile's item read before its controls are loaded: its texts with either decimal separator,
// the window's own values beside them, nothing for a group the profile does not set whole.
TEST(ProfileFrequenciesOfAnotherModel, ReadFromTheItemWithTheWindowsOwnValues)
{
    // The texts cover a decimal comma, a decimal point and a text that is no number.
    const std::string text = "<Item Name=\"gen_and_pm\">"
                             "<Item Type=\"Edit\" Name=\"start\" Text=\"12000,500000\"/>"
                             "<Item Type=\"Edit\" Name=\"stop\" Text=\"18000.25\"/>"
                             "<Item Type=\"Edit\" Name=\"junk\" Text=\"много\"/></Item>";
    // The deleter frees the whole tree at the end of the test. The item below points into that
    // tree, so the document has to live as long as the item is read.
    const std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> document(
        xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, "UTF-8", 0), xmlFreeDoc);
    ASSERT_TRUE(document);
    xmlNode* item = xmlDocGetRootElement(document.get());
    // The reader asks for captions and own values by field name through these two callbacks, so no
    // window is needed here.
    const auto caption = [](const std::string& field) { return "поле " + field; };
    const auto own = [](const std::string& field) { return field == "start" ? 10.0 : 4000.0; };

    const auto read = windows::ReadProfileFrequencies(item, "Группа", {"start", "stop"}, caption, own);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->group, "Группа");
    EXPECT_EQ(read->fields, (std::vector<std::string>{"start", "stop"}));
    EXPECT_EQ(read->captions, (std::vector<std::string>{"поле start", "поле stop"}));
    // The comma in "12000,500000" and the point in "18000.25" are both read as the decimal
    // separator.
    EXPECT_EQ(read->profile, (std::vector<double>{12000.5, 18000.25}));
    EXPECT_EQ(read->own, (std::vector<double>{10, 4000}));
    // The item has no "centre", and "junk" is not a number. Either one is enough to refuse the
    // whole group, although "start" could be read.
    for (const char* missing : {"centre", "junk"})
        EXPECT_FALSE(windows::ReadProfileFrequencies(item, "Группа", {"start", missing}, caption, own)) << missing;
}

} // namespace
