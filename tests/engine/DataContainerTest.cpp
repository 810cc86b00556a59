/*
 * Checks how measurement containers are written to text and read back, and what a reader refuses.
 * A container holds a record of conditions and a list of elements, and an element may own a
 * further container, so writing and reading both recurse. The tests compare the text line by line
 * against two fixed samples, then change those samples to reach the error messages. A failed read
 * must leave the container as it was, and reading must rebuild the concrete type of a record from
 * the name in the text.
 */
#include "engine/DataContainer.h"

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace {

// Takes the base class, so one helper serves containers with different condition records.
std::string Write(const container_base& container)
{
    std::ostringstream out;
    out << container;
    return out.str();
}

// Calls read on a container that already exists, so the caller can look at its content after a
// failure. Exceptions other than runtime_error pass through and fail the test.
template <class Container>
std::string ReadError(Container& container, const std::string& text)
{
    std::istringstream in(text);
    try {
        container.read(in);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "no error";
}

// Starts with no elements and appends three; the count line of the text must follow the list, not
// the number given to the constructor.
std::unique_ptr<dyn_meas_calib_data_cont> WorkedExample()
{
    auto container = std::make_unique<dyn_meas_calib_data_cont>(0);
    dyn_meas_calib_conditions conditions;
    conditions.input = 1;
    conditions.min_power = -20;
    conditions.max_power = 0;
    conditions.power_step = 10;
    conditions.frequency = 1000;
    conditions.averaging = 3;
    conditions.adaptive_averaging = false;
    conditions.fixed_frequency = 1000;
    conditions.use_fixed_frequency = false;
    container->set_conditions(conditions);
    for (double level : {-20.5, -10.4, -0.3})
        container->add_element(data_container_element<double>(level));
    return container;
}

// The container type and the record name come first, then the nine fields of the record in the
// order they are set above, with flags as 0 or 1. The element count follows, and each value has a
// line that says whether a nested container comes next. That makes 2 + 9 + 1 + 6 = 18 lines.
const char* const kWorkedExampleText = "data_container<double,dyn_meas_calib_conditions>\n"
                                       "dyn_meas_calib_conditions\n"
                                       "1\n-20\n0\n10\n1000\n3\n0\n1000\n0\n"
                                       "3\n"
                                       "-20.5\nno_sub_data\n-10.4\nno_sub_data\n-0.3\nno_sub_data\n";

// The record fields run averaging, start, stop, step, power, input. The input and the element
// count are both 2, which matters to code that searches this text.
const char* const kPowerCalibText = "data_container<double,power_calibration_conditions>\n"
                                    "power_calibration_conditions\n"
                                    "4\n100\n200.5\n1\n-5\n2\n"
                                    "2\n"
                                    "1.5\nno_sub_data\n2.5\nno_sub_data\n";

TEST(DataContainer, WritesTheWorkedExampleLineByLine)
{
    engine_test::CommaLocale comma; // the writer must not take the process-wide separator
    std::string text = Write(*WorkedExample());
    EXPECT_EQ(text, kWorkedExampleText);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 18);
}

TEST(DataContainer, ReadsTheWorkedExampleBack)
{
    std::istringstream in(kWorkedExampleText);
    dyn_meas_calib_data_cont container(in);
    const dyn_meas_calib_conditions& c = *container.get_conditions();
    EXPECT_EQ(c.input, 1);
    EXPECT_EQ(c.min_power, -20);
    EXPECT_EQ(c.max_power, 0);
    EXPECT_EQ(c.power_step, 10);
    EXPECT_EQ(c.frequency, 1000);
    EXPECT_EQ(c.averaging, 3u);
    EXPECT_FALSE(c.adaptive_averaging);
    EXPECT_EQ(c.fixed_frequency, 1000);
    EXPECT_FALSE(c.use_fixed_frequency);
    ASSERT_EQ(container.elements().size(), 3u);
    EXPECT_EQ(container.elements()[0].value, -20.5);
    EXPECT_EQ(container.elements()[2].value, -0.3);
    EXPECT_EQ(container.elements()[1].sub_data(), nullptr);
}

TEST(DataContainer, DynamicRecordKeepsTwentyDigitsAndPowerRecordSix)
{
    dyn_meas_calib_data_cont dyn(0);
    dyn_meas_calib_conditions d;
    d.input = 5;
    d.min_power = -19.123456789012345678;
    // The sum is not exactly 0.3 in binary, so a writer with fewer digits would return a different
    // double and fail the exact comparison below.
    d.max_power = 0.1 + 0.2;
    d.power_step = 1.0 / 3.0;
    d.frequency = 1234.5678901234567;
    d.fixed_frequency = 2.2250738585072014e-300;
    d.adaptive_averaging = true;
    d.use_fixed_frequency = true;
    dyn.set_conditions(d);
    std::istringstream dynIn(Write(dyn));
    dyn_meas_calib_data_cont dynBack(dynIn);
    const auto& db = *dynBack.get_conditions();
    EXPECT_EQ(db.input, 5);
    EXPECT_EQ(db.min_power, d.min_power); // "%.20g" keeps every bit of a double
    EXPECT_EQ(db.max_power, d.max_power);
    EXPECT_EQ(db.power_step, d.power_step);
    EXPECT_EQ(db.frequency, d.frequency);
    EXPECT_EQ(db.fixed_frequency, d.fixed_frequency);
    EXPECT_TRUE(db.adaptive_averaging);
    EXPECT_TRUE(db.use_fixed_frequency);

    calib_data_container power(1);
    power_calibration_conditions p;
    p.averaging = 7;
    p.start = 1234.5678;
    p.stop = 0.000012345678;
    p.step = 1e7;
    p.power = -3.25;
    p.input = 3;
    power.set_conditions(p);
    power.elements()[0].value = 98.7654321;
    std::string text = Write(power);
    // The same kind of number loses digits here: 1234.5678 is written as 1234.57. The search
    // starts at start, after the averaging line, and runs through the count of 1 to the element.
    EXPECT_NE(text.find("\n1234.57\n1.23457e-05\n1e+07\n-3.25\n3\n1\n98.7654\nno_sub_data\n"),
              std::string::npos)
        << text;
}

TEST(DataContainer, ZeroElementsReadBack)
{
    calib_data_container container(0);
    container.set_conditions(power_calibration_conditions{});
    std::string text = Write(container);
    // Seven zeros: six record fields and then the element count. No element lines follow, and the
    // reader must take that as a complete text.
    EXPECT_EQ(text, "data_container<double,power_calibration_conditions>\n"
                    "power_calibration_conditions\n0\n0\n0\n0\n0\n0\n0\n");
    std::istringstream in(text);
    calib_data_container back(in);
    EXPECT_TRUE(back.elements().empty());
}

TEST(DataContainer, AcceptsCrLfAndLastLineWithoutBreakAndIgnoresTheRest)
{
    std::string crlf;
    for (char c : std::string(kPowerCalibText)) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    std::string noBreak = kPowerCalibText;
    noBreak.pop_back();
    // The second text lacks its final CR and LF, the third its final LF. Reading stops after the
    // declared number of elements, so the garbage line is not looked at.
    for (const std::string& text :
         {crlf, crlf.substr(0, crlf.size() - 2), noBreak, std::string(kPowerCalibText) + "garbage\n"}) {
        std::istringstream in(text);
        calib_data_container container(in);
        ASSERT_EQ(container.elements().size(), 2u);
        EXPECT_EQ(container.elements()[1].value, 2.5);
        EXPECT_EQ(container.get_conditions()->stop, 200.5);
        EXPECT_EQ(container.get_conditions()->input, 2);
    }
}

TEST(DataContainer, RefusesBadTextsAndKeepsItsContent)
{
    const std::string bad = " bad conditions text description ";
    const std::string size = " wrong file size ";
    // Swaps the record name and keeps its line break. Names must match exactly, so one blank
    // before or after is enough for a refusal.
    auto replaceLine2 = [](const std::string& name) {
        std::string t = kPowerCalibText;
        auto a = t.find('\n') + 1;
        return t.replace(a, t.find('\n', a) - a, name);
    };
    std::string twoOfThree = kPowerCalibText;
    // The pattern includes the first value because the input line is also 2; a search for a 2 on
    // its own line would hit that one first. Announcing three elements where two follow makes the
    // text too short.
    twoOfThree.replace(twoOfThree.find("\n2\n1.5") + 1, 1, "3");
    std::string comma = kPowerCalibText;
    comma.replace(comma.find("1.5"), 3, "1,5");
    struct Case {
        std::string text;
        std::string error;
    } cases[] = {
        {replaceLine2("conditions_base"), bad},
        {replaceLine2("power_calibration_conditions "), bad},
        {replaceLine2(" power_calibration_conditions"), bad},
        {replaceLine2(std::string(300, 'x')), bad},
        {kWorkedExampleText, bad}, // a dynamic-measurement file given to a power container
        {twoOfThree, size},
        {std::string(kPowerCalibText).substr(0, std::string(kPowerCalibText).find("1.5")), size},
        {"", size},
        {comma, engine::kWrongNumber},
        {std::string(kPowerCalibText).replace(std::string(kPowerCalibText).find("4\n100"), 1, "4000000000"),
         engine::kWrongNumber}, // averaging does not fit in 32 signed bits
    };
    for (const Case& c : cases) {
        // A fresh container with good content for each case, so that the checks below see a
        // partial overwrite of either the elements or the conditions.
        std::istringstream in(kPowerCalibText);
        calib_data_container container(in);
        EXPECT_EQ(ReadError(container, c.text), c.error) << c.text;
        ASSERT_EQ(container.elements().size(), 2u);
        EXPECT_EQ(container.elements()[0].value, 1.5);
        EXPECT_EQ(container.get_conditions()->averaging, 4);
    }
    // The mismatch is refused in the other direction too: a power text given to a
    // dynamic-measurement container.
    dyn_meas_calib_data_cont dyn(0);
    EXPECT_EQ(ReadError(dyn, kPowerCalibText), bad);
}

TEST(DataContainer, NestedContainersReadBackAndOutliveTheFirstElement)
{
    std::istringstream powerText(kPowerCalibText);
    // The parsed parts are moved into a container typed on conditions_base, which can hold a
    // record of whichever concrete type the text named. The element takes over the raw pointer
    // passed to set_sub_data.
    auto nested = engine::ReadContainerText(powerText, {});
    calib_data_container outer(2);
    outer.set_conditions(power_calibration_conditions{});
    outer.elements()[0].value = 7;
    outer.elements()[1].value = 8;
    outer.elements()[1].set_sub_data(new data_container<double, conditions_base>(
        std::move(nested.conditions), std::move(nested.elements)));

    std::string text = Write(outer);
    // The nested header names the container's static type, conditions_base, while the next line
    // names the actual record. The reader needs that second name to build the right record.
    EXPECT_NE(text.find("8\nsub_data:\ndata_container<double,conditions_base>\n"
                        "power_calibration_conditions\n4\n"),
              std::string::npos);
    std::istringstream in(text);
    // Allocated with new so that it can be destroyed before the copied element is used.
    auto* back = new calib_data_container(in);
    ASSERT_NE(back->elements()[1].sub_data(), nullptr);
    EXPECT_EQ(Write(*back), text);

    data_container_element<double> copy = back->elements()[1];
    delete back; // the copy still owns the nested container
    const auto* sub = copy.sub_data();
    ASSERT_EQ(sub->elements().size(), 2u);
    EXPECT_EQ(sub->elements()[1].value, 2.5);
    // The reference cast throws if reading produced a record of another type, so this checks the
    // type as well as the field.
    EXPECT_EQ(dynamic_cast<const power_calibration_conditions&>(*sub->get_conditions()).start, 100);
}

TEST(DataContainer, NestingIsBounded)
{
    std::string text;
    // Each level has a record without field lines, a count of 1, the value 0 and the announcement
    // of another level. The text ends right after the last announcement, so the depth error must
    // come before the reader finds the text too short.
    for (int i = 0; i < 100; ++i)
        text += "data_container<double,conditions_base>\nfreq_calibration_conditions\n1\n0\nsub_data:\n";
    calib_data_container container(0);
    EXPECT_EQ(ReadError(container, "data_container<double,power_calibration_conditions>\n"
                                   "power_calibration_conditions\n2\n1\n2\n1\n0\n1\n1\n1\nsub_data:\n" +
                                       text),
              " too many nested containers ");
}

TEST(DataContainer, RecordsCannotBeAssignedAcrossTypes)
{
    conditions_base base;
    freq_calibration_conditions freq;
    power_calibration_conditions power;
    dyn_meas_calib_conditions dyn;
    // The base record and the frequency record throw even for a source of their own type. The
    // power and dynamic records throw when the source is of the other type.
    for (auto [target, source] : {std::pair<conditions_base*, conditions_base*>{&base, &power},
                                  {&freq, &freq},
                                  {&power, &dyn},
                                  {&dyn, &power}}) {
        try {
            target->assign(*source);
            ADD_FAILURE() << "assign did not throw";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "cant_call_this_function");
        }
    }
    power_calibration_conditions other;
    other.step = 5;
    // Between two power records assign works and copies the fields.
    power.assign(other);
    EXPECT_EQ(power.step, 5);
}

TEST(DataContainer, ContainerWithoutReadableRecordIsNotWritten)
{
    // No concrete record is put in here. Writing throws instead of producing a text that names
    // conditions_base as its record, which reading refuses.
    data_container<double, conditions_base> bare(1);
    std::ostringstream out;
    EXPECT_THROW(out << bare, std::runtime_error);
    calib_data_container nan(1);
    nan.elements()[0].value = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(out << nan, std::runtime_error);
}

} // namespace
