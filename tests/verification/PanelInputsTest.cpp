// Typed inputs and the panels' logic: reading and writing numbers, validation in order with
// the box naming the first bad input, the label gap and the chart's value axis.
#include "VerificationTestSupport.h"
#include "support/ScriptedMessageService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using namespace verif_test;

// The int reader is stricter than the double one: it refuses fractions and also 1e3 and
// 2147483648, which is one more than a 32-bit int can hold.
TEST(EditWrapper, ReadsTheWholeText)
{
    // a number is taken with a point or a comma before its fraction, whichever the system's
    // separator is, as the spin edits take it
    struct Case {
        const char* text;
        bool double_valid;
        bool int_valid;
    };
    // A text must be a number to its last character, so 12abc is refused rather than read as 12.
    // 1.000,5 is refused as well, since grouping marks are not taken.
    const Case cases[] = {{"", false, false},      {"12", true, true},      {"-3", true, true},
                          {"1.5", true, false},    {"1,5", true, false},    {"9.99", true, false},
                          {"12abc", false, false}, {"1.000,5", false, false}, {"1e3", true, false},
                          {"2147483648", true, false}};
    for (const char separator : {'.', ','})
        for (const Case& c : cases) {
            fake_edit edit;
            edit.value = c.text;
            edit_wrapper_spec<double> d(&edit, separator);
            edit_wrapper_spec<int> i(&edit, separator);
            EXPECT_EQ(d.is_valid(), c.double_valid) << c.text << " " << separator;
            EXPECT_EQ(i.is_valid(), c.int_valid) << c.text << " " << separator;
            // std::stod expects a point in the default C locale and would stop at a comma, giving
            // 1 for "1,5"; the expected value is therefore computed from a copy with points.
            std::string c_form = c.text;
            std::replace(c_form.begin(), c_form.end(), ',', '.');
            // get_val throws on a text it cannot read, so it is called for the valid ones only.
            if (c.double_valid) {
                EXPECT_DOUBLE_EQ(d.get_val(), std::stod(c_form)) << c.text << " " << separator;
            }
        }
}

// What a refusal says: the expected form of a text that is no number, a count typed with a
// fraction, a value out of the instrument's range.
TEST(EditWrapper, RefusalSaysWhatIsExpected)
{
    struct Case {
        const char* text;
        bool whole;
        const char* fault;
    };
    // The form of the text is judged before the limit: 9;99 is told what a number looks like. For
    // a count 1e1 is refused although it equals 10 and is below 14, as the text itself must be a
    // whole number.
    const Case doubles[] = {
        {"9.99", false, ""},
        {"9,99", false, ""},
        {"9;99", false, "Данные поля ввода \"Поле\" не корректны. Ожидается число, например 12,5 или 12.5."},
        {"1,5", true, "Значение поля ввода \"Поле\" должно быть целым числом не больше 14."},
        {"1.5", true, "Значение поля ввода \"Поле\" должно быть целым числом не больше 14."},
        {"1e1", true, "Значение поля ввода \"Поле\" должно быть целым числом не больше 14."},
        {"3", true, ""},
        // A count's limit is a whole number; a value's has its decimals.
        {"15", true, "Значение поля ввода \"Поле\" должно быть целым числом не больше 14."},
        {"15", false, "Значение поля ввода \"Поле\" должно быть не больше 14,000."},
    };
    for (const Case& c : doubles) {
        fake_edit edit;
        edit.value = c.text;
        edit_wrapper_spec<double> input(&edit, ',');
        input.name = "Поле";
        input.whole = c.whole;
        // The limit is quoted in the message in the input's own form: 14 for a count, 14,000 with
        // the given separator for a value.
        input.most = 14;
        EXPECT_EQ(input.fault(), c.fault) << c.text;
    }
    fake_edit edit;
    edit.value = "1,5";
    edit_wrapper_spec<int> count(&edit, ',');
    count.name = "Поле";
    // An int input asks for a whole number without whole being set, and with no limit given the
    // message ends there.
    EXPECT_EQ(count.fault(), "Значение поля ввода \"Поле\" должно быть целым числом.");
}

TEST(EditWrapper, WritesThreeDecimalsWithTheSystemSeparator)
{
    fake_edit edit;
    edit_wrapper_spec<double> point(&edit, '.');
    point.set_val(4000);
    EXPECT_EQ(edit.value, "4000.000");
    // A second wrapper over the same edit overwrites its text, so the two separators can be
    // compared on one control.
    edit_wrapper_spec<double> comma(&edit, ',');
    comma.set_val(4000);
    EXPECT_EQ(edit.value, "4000,000");
    EXPECT_DOUBLE_EQ(comma.get_val(), 4000.0);
    edit_wrapper_spec<int> whole(&edit, ',');
    whole.set_val(-50);
    EXPECT_EQ(edit.value, "-50");
}

TEST(EditWrapper, UnreadableValueRaisesALocatedException)
{
    fake_edit edit;
    edit.value = "abc";
    edit_wrapper_spec<int> input(&edit, '.');
    // The name is what the exception text quotes to tell the operator which quantity was bad.
    input.name = "Усреднение";
    try {
        input.get_val();
        FAIL();
    } catch (const located_exception& e) {
        EXPECT_STREQ(e.what(), "Не корректное значение величины 'Усреднение'");
        EXPECT_EQ(e.function, "edit_wrapper::get_val()");
        // The exception carries the place it was thrown from. The line is only required to be
        // positive, so editing the header does not break the test.
        EXPECT_GT(e.line, 0);
    }
}

TEST(EditWrapper, LabelKeepsItsGapBeforeTheEdit)
{
    fake_edit edit;
    fake_label label;
    edit_lab_pair<double> input(&edit, &label, '.');
    input.set_label("Частота, МГц");
    // The first check pins the gap at 10; the second, with a longer caption, shows that the edit
    // moves along with the caption's width instead of staying where it was.
    EXPECT_EQ(edit.left, label.x + label.caption_width() + 10);
    input.set_label("Мощность, которую показывает измеритель");
    EXPECT_EQ(edit.left, label.x + label.caption_width() + input.label_gap);
}

TEST(CalibrationPanel, NamesTheFirstBadInputInItsOrder)
{
    fake_form form;
    clb_panel panel(form);
    test_support::ScriptedMessageService boxes;
    for (fake_edit& edit : panel.edits)
        edit.value = "1";
    panel.edits[0].value = "4000";
    EXPECT_TRUE(panel.check_inputs());
    // Two inputs are bad at once, and the box is expected to name the number of points, edit 2,
    // and not the later edit 4.
    panel.edits[4].value = "x";
    panel.edits[2].value = "1.5";
    EXPECT_FALSE(panel.check_inputs());
    panel.edits[2].value = "5";
    // Edit 4 still holds x, yet now the empty maximum frequency is named, as edit 0 comes first in
    // the order.
    panel.edits[0].value = "";
    EXPECT_FALSE(panel.check_inputs());
    // Exactly two texts for three checks: the check that passed shows no box, and a refused one
    // stops at its first bad input.
    EXPECT_EQ(boxes.Texts(),
              (std::vector<std::string>{"Значение поля ввода \"Количество точек\" должно быть целым числом не меньше 1.",
                                        "Данные поля ввода \"Максимальная частота\" не корректны. "
                                        "Ожидается число, например 12,5 или 12.5."}));
    EXPECT_EQ(boxes.shown.at(0).icon, components::Icon::Error);
}

// The calibration takes what the measurement takes: frequencies within the instrument's range,
// an averaging exponent it has, a level of its generator.
TEST(CalibrationPanel, RefusesWhatTheInstrumentCannotTake)
{
    fake_form form;
    clb_panel panel(form);
    panel.set_frequency_range(10, 4000);
    test_support::ScriptedMessageService boxes;
    // Good texts in the order of the edits: maximum frequency, minimum frequency, number of
    // points, power level, averaging.
    const std::vector<std::string> taken = {"4000", "10", "50", "0", "6"};
    struct Case {
        int input;
        const char* text;
        const char* box; // empty: taken
    };
    // Limits belong to the range: 4000 as a maximum, -10 as a level and 14 as an averaging
    // exponent are taken, while the nearest values tried beyond them are refused.
    const Case cases[] = {
        {0, "4001", "Значение поля ввода \"Максимальная частота\" должно быть не больше 4000.000."},
        {0, "4000", ""},
        {1, "9,99", "Значение поля ввода \"Минимальная частота\" должно быть не меньше 10.000."},
        {1, "10,5", ""},
        {3, "200", "Значение поля ввода \"Уровень мощности\" должно быть не больше 10.000."},
        {3, "-20", "Значение поля ввода \"Уровень мощности\" должно быть не меньше -10.000."},
        {3, "-10", ""},
        {3, "9.5", ""},
        {4, "15", "Значение поля ввода \"Усреднение\" должно быть целым числом от 1 до 14."},
        {4, "0", "Значение поля ввода \"Усреднение\" должно быть целым числом от 1 до 14."},
        {4, "14", ""},
    };
    for (const Case& c : cases) {
        // All edits are reset for each case, so a refusal can only come from the one input changed
        // next.
        for (std::size_t i = 0; i < taken.size(); ++i)
            panel.edits[i].value = taken[i];
        panel.edits[c.input].value = c.text;
        // Counted before the check, because the record of boxes grows over all the cases: a
        // refusal must add one box and an accepted input none.
        const std::size_t shown = boxes.shown.size();
        EXPECT_EQ(panel.check_inputs(), *c.box == '\0') << c.text;
        if (*c.box) {
            ASSERT_EQ(boxes.shown.size(), shown + 1) << c.text;
            EXPECT_EQ(boxes.Texts().back(), c.box);
        } else {
            EXPECT_EQ(boxes.shown.size(), shown) << c.text;
        }
    }
}

TEST(CalibrationPanel, ChannelCodesFollowTheList)
{
    fake_form form;
    clb_panel panel(form);
    panel.set_channel(2);
    // The list counts from 0 and the channel codes from 1, so code 2 selects entry 1 and
    // get_channel turns it back into 2.
    EXPECT_EQ(panel.selected, 1);
    EXPECT_EQ(panel.get_channel(), 2);
    panel.set_channel(3);
    EXPECT_EQ(panel.get_channel(), 3);
}

TEST(OneInputPanel, FocusesItsEditWhenShown)
{
    fake_form form;
    one_inp_panel panel(form);
    panel.show();
    EXPECT_TRUE(panel.edit.focused);
    panel.set_value(10);
    EXPECT_EQ(panel.edit.value, "10.000");
}

TEST(ChartPanel, ValueAxisTakesATenthOfTheSpanOnBothSides)
{
    fake_form form;
    chart_panel panel(form);
    // A point is its value followed by its frequency. This trace is flat, and a tenth of its zero
    // span would leave the axis without height; the expected axis reaches 0.1 to either side
    // instead.
    panel.points = {{2.0, 10}, {2.0, 20}, {2.0, 30}};
    panel.autoscale_y();
    EXPECT_DOUBLE_EQ(panel.min, 1.9);
    EXPECT_DOUBLE_EQ(panel.max, 2.1);
    // The span from -1 to 4 is 5, so 0.5 is added at both ends. The extremes stand first and in
    // the middle, so taking the end points would give a wrong axis.
    panel.points = {{-1.0, 10}, {4.0, 20}, {0.0, 30}};
    panel.autoscale_y();
    EXPECT_DOUBLE_EQ(panel.min, -1.5);
    EXPECT_DOUBLE_EQ(panel.max, 4.5);
    panel.show();
    EXPECT_EQ(panel.deactivated, 1);
}

} // namespace
