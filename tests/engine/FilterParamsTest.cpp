/*
 * Tests the named parameters of filters and the calibration defaults of a device filter. A
 * parameter carries a value and a changed flag: construction and writing set the flag, and reading
 * the value clears it, so the order of checks matters throughout. Lists are searched by exact name
 * and the first match wins. Writing through the free function ignores an unknown name, while the
 * list owner throws.
 */
#include "engine/DeviceFilterWithCalib.h"
#include "engine/ParamsListOwner.h"
#include "platform/Exception.h"

#include <gtest/gtest.h>

using platform::Variant;

namespace {

// A filter's own parameter list with its owner, as filters hold them.
struct OwnedList {
    OwnedList()
    {
        list.push_back(new Parametr("MaxFreq", 0));
        list.push_back(new Parametr("Mode", 2));
        list.push_back(new Parametr("Mode", 7)); // a second of the same name is never reached
        for (Parametr* p : list)
            p->GetParamValue(); // as after the filter read them
    }
    // Declared before the owner, which keeps its address, so the list exists first and is
    // destroyed last.
    ParamsList list;
    ParamsListOwner owner{&list};
};

} // namespace

TEST(Parametr, ChangedOnConstructionAndWriteClearedByRead)
{
    Parametr p("PowerLevel", -10.0);
    EXPECT_TRUE(p.IsChanged());
    // Values compare by number across kinds, so a stored -10.0 equals the integer -10.
    EXPECT_EQ(p.GetParamValue(), Variant(-10));
    EXPECT_FALSE(p.IsChanged());
    EXPECT_EQ(p.GetParamValue(), Variant(-10.0)); // a second read gives the same value
    p.SetParamValue(-5);
    EXPECT_TRUE(p.IsChanged());
}

TEST(Parametr, SetParamByNameWritesOnlyADifferentValueToTheFirstOfTheName)
{
    struct Case {
        const char* name;
        Variant value;
        bool maxFreqChanged, modeChanged;
        Variant mode;
    } cases[] = {
        {"Mode", 2.0, false, false, 2},     // equal across kinds: not written
        {"Mode", 3, false, true, 3},
        {"mode", 3, false, false, 2},       // names are case-sensitive: ignored
        {"Unknown", 1, false, false, 2},    // ignored, no throw
        {"MaxFreq", 18000.5, true, false, 2},
    };
    for (const auto& c : cases) {
        OwnedList params;
        params.list[0]->SetParamValue(0); // marked changed: an equal write still clears it
        params.list[0]->GetParamValue();
        SetParamByName(params.list, c.name, c.value);
        // The flags are checked before the value of Mode is read below, because that read would
        // clear its flag.
        EXPECT_EQ(params.list[0]->IsChanged(), c.maxFreqChanged) << c.name;
        EXPECT_EQ(params.list[1]->IsChanged(), c.modeChanged) << c.name;
        EXPECT_FALSE(params.list[2]->IsChanged()) << c.name;
        EXPECT_EQ(params.list[1]->GetParamValue(), c.mode) << c.name;
    }
}

TEST(Parametr, EqualValueStillClearsTheChangedFlag)
{
    ParamsList list{new Parametr("AverageValue", 4)};
    ASSERT_TRUE(list[0]->IsChanged());
    // 4u equals the stored 4, so nothing is written, yet the flag goes down. A new parameter given
    // the value it already has is therefore no longer reported as changed.
    SetParamByName(list, "AverageValue", 4u);
    EXPECT_FALSE(list[0]->IsChanged());
    EXPECT_EQ(FindParam(list, "AverageValue"), list[0]);
    EXPECT_EQ(FindParam(list, "averagevalue"), nullptr);
    DeleteParams(list);
    EXPECT_TRUE(list.empty());
}

TEST(ParamsListOwner, SetsAndGetsByNameAndRefusesUnknownNames)
{
    OwnedList params;
    params.owner.SetValue("MaxFreq", 4000.0);
    EXPECT_TRUE(params.list[0]->IsChanged());
    EXPECT_EQ(params.owner.GetValue("MaxFreq"), Variant(4000));
    EXPECT_FALSE(params.list[0]->IsChanged());
    EXPECT_EQ(params.owner.GetValue("Mode"), Variant(2));

    // Runs a call and returns the exception's text, which ends with the name of the method that
    // threw.
    auto message = [](auto call) {
        try {
            call();
        } catch (const platform::Exception& e) {
            return e.Message();
        }
        // Must be a std::string: a lambda with a deduced return type needs the same type from both
        // returns.
        return std::string("no exception");
    };
    EXPECT_EQ(message([&] { params.owner.SetValue("Nope", 1); }),
              "Debug. WrongParametrName. uFilterParams::ParamsListOwner::SetValue");
    EXPECT_EQ(message([&] { params.owner.GetValue("Nope"); }),
              "Debug. WrongParametrName. uFilterParams::ParamsListOwner::GetValue");
}

TEST(DeviceFilterWithCalib, CalibrationDefaultsThrowOrDoNothing)
{
    // Overrides three hardware methods with stubs and leaves the calibration methods and
    // StopHardware as inherited, so the checks below see the base behaviour.
    struct Plain : DeviceFilterWithCalib {
        using DeviceFilterWithCalib::DeviceFilterWithCalib;
        void AttachHardware() override {}
        int ResetHardware() override { return 0; }
        int SwitchRfOff() override { return 0; }
    } filter("K5TDeviceFilter");
    EXPECT_EQ(filter.GetName(), "K5TDeviceFilter");
    EXPECT_THROW(filter.SetCalibData({}), platform::Exception);
    EXPECT_THROW(filter.GetCalibData(), platform::Exception);
    EXPECT_EQ(filter.CheckLeftCalibRange(), nullptr);
    EXPECT_EQ(filter.StopHardware(), 0);
    EXPECT_TRUE(filter.GetParams().empty());
}
