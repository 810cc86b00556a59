#pragma once
// A measurement window's logic over a fake form, and parameter lists made from key names.
#include "FakeForm.h"
#include "engine/Parametr.h"
#include "support/Environment.h"
#include "support/Files.h"
#include "windows/ChartWindow.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace windows_test {

// A data folder ($K5T_DATA_DIR) of the running test's own, removed with the object.
struct TestDataFolder : test_support::TempFolder {
    TestDataFolder()
    {
        // The relation presets the build puts beside the program.
        std::filesystem::copy_file(std::filesystem::path(K5T_SOURCE_DIR) / "app/Data/RelationPreset.xml",
                                   path() / "RelationPreset.xml");
    }
    test_support::ScopedVariable variable{"K5T_DATA_DIR", path().string()};
};

inline sDeviceInfo Identified(std::uint32_t upperFrequency = 4000)
{
    sDeviceInfo info;
    info.model = MODEL_K5T_04;
    info.upperFrequency = upperFrequency;
    return info;
}

struct WindowFixture {
    explicit WindowFixture(windows::WindowKind kind = windows::SwrAndGfc, sDeviceInfo info = Identified(),
                           windows::IWindowCounter* settings = nullptr)
    {
        windows::ChartWindowSetup setup;
        setup.address = "127.0.0.1";
        setup.kind = kind;
        setup.info = info;
        setup.modelName = "К5Т-04";
        setup.settings = settings;
        window = std::make_unique<windows::ChartWindow>(std::make_unique<FakeView>(parts), setup);
    }
    FakeControls& controls() { return parts.controls; }

    FakeFormParts parts;
    std::unique_ptr<windows::ChartWindow> window;
};

// A filter's parameter list of the given keys, each empty until filled.
class Params {
public:
    explicit Params(std::initializer_list<const char*> keys)
    {
        for (const char* key : keys)
            list.push_back(new Parametr(key, platform::Variant()));
    }
    ~Params() { DeleteParams(list); }
    platform::Variant operator[](const std::string& key) const
    {
        Parametr* p = FindParam(list, key);
        return p ? p->GetParamValue() : platform::Variant();
    }
    ParamsList list;
};

} // namespace windows_test
