#pragma once
// Fixtures of the main program's tests: data and shared folders of the test's own, the emulator
// on a free loopback port, a queue standing in for the GUI thread's queued calls, and a
// scripted instrument selection dialog.
#include "app/TDeviceManager.h"
#include "emulator/EmulatorThread.h"
#include "emulator/MeasuringClock.h"
#include "support/Environment.h"
#include "support/EmulatorTables.h"
#include "support/Files.h"

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace app_test {

namespace fs = std::filesystem;

using test_support::ReadFile;
using test_support::WriteFile;

// A data folder and a common program files folder of the test's own ($K5T_DATA_DIR and
// $K5T_SHARED_DIR), removed with the object. The data folder holds k5t.ini with three
// "calibr.txt" lines unless the test writes another.
class TestFolders {
public:
    TestFolders()
    {
        fs::create_directories(Data());
        fs::create_directories(Detectors());
        WriteFile(Ini(), "calibr.txt\r\ncalibr.txt\r\ncalibr.txt\r\n");
        // The program settings and relation presets the build puts beside the program.
        fs::copy_file(fs::path(K5T_SOURCE_DIR) / "app/Data/settings.xml", Data() / "settings.xml");
        fs::copy_file(fs::path(K5T_SOURCE_DIR) / "app/Data/RelationPreset.xml", Data() / "RelationPreset.xml");
    }
    fs::path Root() const { return root_.path(); }
    fs::path Data() const { return Root() / "data"; }
    fs::path Detectors() const { return Root() / "shared" / "Zelvar Shared" / "Detectors"; }
    fs::path Ini() const { return Data() / "k5t.ini"; }
    fs::path List() const { return Data() / "IP_List.prn"; }
    fs::path Settings() const { return Data() / "settings.xml"; }

private:
    test_support::TempFolder root_;
    test_support::ScopedVariable data_{"K5T_DATA_DIR", Data().string()};
    test_support::ScopedVariable shared_{"K5T_SHARED_DIR", (Root() / "shared").string()};
};

// A detector characteristic file (two columns, a few rows) of the given level offset.
inline std::string DetectorTable(int offset = 0)
{
    std::string text = "10 20000\n";
    for (int row = 0; row < 8; ++row)
        text += std::to_string(-60 + offset + row * 5) + " " + std::to_string(-60 + offset + row * 5) + "\n";
    return text;
}

// The emulator serving on a free loopback port, its time passing at once.
class Emulator {
public:
    Emulator() : thread_(test_support::ShippedEmulatorTables(), Options()) {}
    std::uint16_t Port() const { return thread_.Port(); }
    int ClientCount()
    {
        int count = 0;
        thread_.Run([&](emu::EmulatorServer& server) { count = server.ClientCount(); });
        return count;
    }
    void Run(std::function<void(emu::EmulatorServer&)> action) { thread_.Run(std::move(action)); }

private:
    static emu::EmulatorOptions Options()
    {
        static emu::InstantClock clock;
        emu::EmulatorOptions options;
        options.clock = &clock;
        return options;
    }
    emu::EmulatorThread thread_;
};

// Queued calls kept until the test runs them.
class PostedCalls {
public:
    TDeviceManager::Poster Poster()
    {
        return [this](std::function<void()> call) { calls_.push_back(std::move(call)); };
    }
    std::size_t Count() const { return calls_.size(); }
    void RunAll()
    {
        while (!calls_.empty()) {
            auto call = std::move(calls_.front());
            calls_.pop_front();
            call();
        }
    }

private:
    std::deque<std::function<void()>> calls_;
};

// One answer of the selection dialog: OK with the address, port and mode chosen, or Cancel.
struct DialogAnswer {
    DialogAnswer(bool ok, std::string address = {}, int port = 8888, std::string mode = {}, std::string added = {})
        : ok(ok), address(std::move(address)), port(port), mode(std::move(mode)), added(std::move(added))
    {
    }
    bool ok;
    std::string address;
    int port;
    std::string mode;
    std::string added; // an address the user added to the list meanwhile
};

// A selection dialog that answers from a script and records what it was shown.
class ScriptedSelectDialog : public ISelectDeviceDialog {
public:
    explicit ScriptedSelectDialog(std::deque<DialogAnswer>& script, std::vector<std::string>& log)
        : script_(script), log_(log)
    {
    }
    void SetAddressList(const std::vector<std::string>& addresses) override { addresses_ = addresses; }
    std::vector<std::string> GetAddressList() override { return addresses_; }
    void SetModes(const std::vector<std::string>& modes) override
    {
        log_.push_back("modes " + std::to_string(modes.size()));
    }
    void SetState(const std::string& state, const std::string& typeName) override
    {
        log_.push_back(state + " " + typeName);
    }
    std::string GetSelectedAddress() override { return current_.address; }
    std::string GetSelectedMode() override { return current_.mode; }
    int GetPort() override { return current_.port; }
    bool ShowModal() override
    {
        if (script_.empty())
            return false;
        current_ = script_.front();
        script_.pop_front();
        if (!current_.added.empty())
            addresses_.push_back(current_.added);
        return current_.ok;
    }
    std::vector<std::string> addresses_;

private:
    std::deque<DialogAnswer>& script_;
    std::vector<std::string>& log_;
    DialogAnswer current_{false};
};

} // namespace app_test
