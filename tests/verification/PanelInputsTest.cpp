// Typed inputs and the panels' logic: reading and writing numbers, validation in order with
// the box naming the first bad input, the label gap and the chart's value axis.
#include "VerificationTestSupport.h"
#include "support/ScriptedMessageService.h"

#include <gtest/gtest.h>

namespace {

using namespace verif_test;

TEST(EditWrapper, ReadsTheWholeText)
{
    struct Case {
        const char* text;
        bool double_valid;
        bool int_valid;
    };
    const Case cases[] = {{"", false, false},   {"12", true, true},     {"-3", true, true},
                          {"1.5", true, false}, {"1,5", false, false},  {"12abc", false, false},
                          {"1e3", true, false}, {"2147483648", true, false}};
    for (const Case& c : cases) {
        fake_edit edit;
        edit.value = c.text;
        edit_wrapper_spec<double> d(&edit, '.');
        edit_wrapper_spec<int> i(&edit, '.');
        EXPECT_EQ(d.is_valid(), c.double_valid) << c.text;
        EXPECT_EQ(i.is_valid(), c.int_valid) << c.text;
    }
}

TEST(EditWrapper, WritesThreeDecimalsWithTheSystemSeparator)
{
    fake_edit edit;
    edit_wrapper_spec<double> point(&edit, '.');
    point.set_val(4000);
    EXPECT_EQ(edit.value, "4000.000");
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
    input.name = "Усреднение";
    try {
        input.get_val();
        FAIL();
    } catch (const located_exception& e) {
        EXPECT_STREQ(e.what(), "Не корректное значение величины 'Усреднение'");
        EXPECT_EQ(e.function, "edit_wrapper::get_val()");
        EXPECT_GT(e.line, 0);
    }
}

TEST(EditWrapper, LabelKeepsItsGapBeforeTheEdit)
{
    fake_edit edit;
    fake_label label;
    edit_lab_pair<double> input(&edit, &label, '.');
    input.set_label("Частота, МГц");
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
    panel.edits[4].value = "x";
    panel.edits[2].value = "1.5";
    EXPECT_FALSE(panel.check_inputs());
    panel.edits[2].value = "5";
    panel.edits[0].value = "";
    EXPECT_FALSE(panel.check_inputs());
    EXPECT_EQ(boxes.Texts(),
              (std::vector<std::string>{"Данные поля ввода \"Количество точек\" не корректны.",
                                        "Данные поля ввода \"Максимальная частота\" не корректны."}));
    EXPECT_EQ(boxes.shown.at(0).icon, components::Icon::Error);
}

TEST(CalibrationPanel, ChannelCodesFollowTheList)
{
    fake_form form;
    clb_panel panel(form);
    panel.set_channel(2);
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
    panel.points = {{2.0, 10}, {2.0, 20}, {2.0, 30}};
    panel.autoscale_y();
    EXPECT_DOUBLE_EQ(panel.min, 1.9);
    EXPECT_DOUBLE_EQ(panel.max, 2.1);
    panel.points = {{-1.0, 10}, {4.0, 20}, {0.0, 30}};
    panel.autoscale_y();
    EXPECT_DOUBLE_EQ(panel.min, -1.5);
    EXPECT_DOUBLE_EQ(panel.max, 4.5);
    panel.show();
    EXPECT_EQ(panel.deactivated, 1);
}

} // namespace
