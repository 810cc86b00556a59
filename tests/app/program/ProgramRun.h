#pragma once
// The real programs as a test starts them, as scripts/run does: the emulator from its build folder
// on port 8888, and Meltra with data folders of the test's own, measuring the emulator through the
// test's relay, with users planted into them; and how their end is timed and checked.
#include "Relay.h"

#include "support/ChildProcess.h"
#include "support/Files.h"
#include "support/Poll.h"
#include "support/ProcessStatus.h"
#include "support/SentRequests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace program_test {

namespace fs = std::filesystem;

using test_support::CatchesSigterm;
using test_support::PollUntil;
using test_support::ReadFile;
using test_support::WriteFile;

// SIGTERM once Meltra has taken it over: Meltra ends in order, with status 0.
inline void EndWithSigterm(test_support::ChildProcess& meltra)
{
    EXPECT_TRUE(PollUntil([&] { return CatchesSigterm(meltra.Pid()); }, std::chrono::seconds(20)));
    meltra.Signal(SIGTERM);
    int status = -1;
    ASSERT_TRUE(meltra.Ended(20000, &status));
    EXPECT_EQ(status, 0);
}

// Meltra's arguments for the window of `mode` (the transmission/reflection mode unless told)
// with the instrument behind the relay.
inline std::vector<std::string> MeasureThrough(const Relay& relay, const std::string& mode = "sg")
{
    return {"-a", "127.0.0.1:" + std::to_string(relay.Port()), "-m", mode};
}

// Meltra identifies the instrument: the reset of its connection, then the model probes
// (frequency settings), answered.
inline bool Identified(const Relay& relay)
{
    return PollUntil([&] { return relay.Answered(XR_RESET) && relay.Answered(XR_SET); }, std::chrono::seconds(60));
}

// Makes the runtime folder and the data folder (detector paths and `deviceList`) of a Meltra
// started in `root`; the environment that points Meltra at them.
inline std::map<std::string, std::string> MeltraFolders(const fs::path& root, const std::string& deviceList)
{
    fs::create_directories(root / "runtime");
    fs::permissions(root / "runtime", fs::perms::owner_all);
    WriteFile(root / "data" / "k5t.ini", "calibr.txt\ncalibr.txt\ncalibr.txt\n");
    WriteFile(root / "data" / "IP_List.prn", deviceList);
    return {{"XDG_RUNTIME_DIR", (root / "runtime").string()},
            {"QT_QPA_PLATFORM", "offscreen"},
            {"K5T_DATA_DIR", (root / "data").string()},
            {"K5T_SHARED_DIR", (root / "shared").string()}};
}

// MeltraFolders for the emulator on this machine, with the program's settings and relation
// presets, as the measurement window opened by "-m sg" reads them.
inline std::map<std::string, std::string> MeasurementFolders(const fs::path& root)
{
    std::map<std::string, std::string> variables = MeltraFolders(root, "127.0.0.1\n");
    fs::copy_file(fs::path(K5T_SOURCE_DIR) / "app/Data/settings.xml", root / "data/settings.xml");
    fs::copy_file(fs::path(K5T_SOURCE_DIR) / "app/Data/RelationPreset.xml", root / "data/RelationPreset.xml");
    return variables;
}

// Loads `library` into the Meltra started with `variables`, before the sanitizers' runtime.
inline void Plant(std::map<std::string, std::string>& variables, const char* library)
{
    variables["LD_PRELOAD"] = library;
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    variables["ASAN_OPTIONS"] = std::string(sanitizer ? sanitizer : "") + ":verify_asan_link_order=0";
}

// The emulator of the build on port 8888, with the test's folders but its own tables; it
// listens once this returns, unless it failed to start. What it prints goes to `output`.
inline std::unique_ptr<test_support::ChildProcess>
StartEmulator(std::map<std::string, std::string> variables, const fs::path& output = {})
{
    variables["K5T_DATA_DIR"] = "";
    variables.erase("K5T_SHARED_DIR");
    const fs::path build = K5T_BINARY_DIR;
    auto emulator = std::make_unique<test_support::ChildProcess>(
        build / "emulator/emulator", std::vector<std::string>{"-m"}, build / "emulator", variables,
        output);
    EXPECT_TRUE(PollUntil([] { return Listening(8888); }, std::chrono::seconds(20)));
    return emulator;
}

// The variables with `library` planted, when given, and the file it makes once it has done its
// part named.
inline std::map<std::string, std::string> Planted(std::map<std::string, std::string> variables,
                                           const char* library, const fs::path& done)
{
    if (library) {
        Plant(variables, library);
        variables["K5T_TEST_CHOSEN"] = done.string();
    }
    return variables;
}

// Meltra in the window "-m sg" (or `mode`) with folders of the test's own, measuring the emulator
// (`emulatorLibrary` planted into it, when given) through a relay, `library` planted (libraries
// separated by ':') and `extra` variables set; what it prints goes to `output`.
struct PlantedMeltra {
    PlantedMeltra(const std::string& library, const std::map<std::string, std::string>& extra = {},
                  const std::string& mode = "sg", const char* emulatorLibrary = nullptr)
        : emulator(StartEmulator(
              Planted(variables, emulatorLibrary, folder.path() / "emulator-user-done")))
    {
        if (emulatorLibrary) {
            EXPECT_TRUE(PollUntil([&] { return fs::exists(folder.path() / "emulator-user-done"); },
                                  std::chrono::seconds(20)));
        }
        std::map<std::string, std::string> planted = variables;
        Plant(planted, library.c_str());
        planted.insert(extra.begin(), extra.end());
        meltra = std::make_unique<test_support::ChildProcess>(
            fs::path(K5T_BINARY_DIR) / "app/meltra", MeasureThrough(relay, mode), folder.path(),
            planted, output);
    }
    std::string Output() const { return ReadFile(output); }

    const test_support::TempFolder folder;
    const std::map<std::string, std::string> variables = MeasurementFolders(folder.path());
    const std::unique_ptr<test_support::ChildProcess> emulator;
    Relay relay{8888};
    const fs::path output = folder.path() / "output.txt";
    std::unique_ptr<test_support::ChildProcess> meltra;
};

// What an ending took: from the signal to the first RF-off the instrument received, to the user's
// line that the window shows stopped or is closed, and to Meltra's end (-1: not within the limit).
struct EndingTimes {
    std::chrono::milliseconds rfOff{-1};
    std::chrono::milliseconds shown{-1};
    std::chrono::milliseconds end{-1};
    int status = -1;
};

// Signals Meltra and times what follows until Meltra ends, or until the planted user has said
// `shown` when it is given, within `limit`.
inline EndingTimes EndAndTime(PlantedMeltra& run, int signal,
                              std::chrono::seconds limit = std::chrono::seconds(60),
                              const std::string& shown = {})
{
    using namespace std::chrono;
    const std::size_t before = run.relay.Sent().size();
    const std::size_t said = run.Output().size();
    const auto signalled = steady_clock::now();
    run.meltra->Signal(signal);
    EndingTimes times;
    bool ended = false;
    for (int turn = 0; !ended && (shown.empty() || times.shown.count() < 0) &&
                       steady_clock::now() - signalled < limit;
         ++turn) {
        ended = run.meltra->Ended(0, &times.status);
        const auto now = duration_cast<milliseconds>(steady_clock::now() - signalled);
        if (times.rfOff.count() < 0 && test_support::RfOffSentSince(run.relay.Sent(), before))
            times.rfOff = now;
        if (!shown.empty() && turn % 10 == 0 && run.Output().find(shown, said) != std::string::npos)
            times.shown = now;
        if (ended)
            times.end = now;
        std::this_thread::sleep_for(milliseconds(1));
    }
    // The relay passes what came before the end on after it.
    if (times.rfOff.count() < 0 &&
        PollUntil([&] { return test_support::RfOffSentSince(run.relay.Sent(), before); },
                  milliseconds(200)))
        times.rfOff = duration_cast<milliseconds>(steady_clock::now() - signalled);
    return times;
}

inline const char* SignalName(int signal)
{
    return signal == SIGUSR1    ? "Выход"
           : signal == SIGUSR2  ? "the window closed"
           : signal == SIGWINCH ? "■"
           : signal == SIGTERM  ? "SIGTERM"
           : signal == SIGINT  ? "SIGINT"
                               : "SIGHUP";
}

// `ending` (what ended Meltra, for the log) took Meltra to its end, in order, within `limit`,
// with an RF-off on the way; the times are printed.
inline void ExpectAnOrderlyEnd(const PlantedMeltra& run, const EndingTimes& times,
                        const std::string& ending, std::chrono::seconds limit)
{
    std::printf("%s: RF-off %lld ms, end %lld ms\n", ending.c_str(),
                static_cast<long long>(times.rfOff.count()),
                static_cast<long long>(times.end.count()));
    ASSERT_GE(times.end.count(), 0) << run.Output();
    EXPECT_LT(times.end, limit);
    EXPECT_EQ(times.status, 0) << run.Output();
    EXPECT_GE(times.rfOff.count(), 0);
}


// The boxes of the program's log that waited for the user, in order.
inline std::vector<std::string> BoxesShown(const std::string& log)
{
    std::vector<std::string> boxes;
    const std::string waits = "» ждёт ответа: ";
    for (auto at = log.find(waits); at != std::string::npos; at = log.find(waits, at + 1))
        boxes.push_back(log.substr(at + waits.size(), log.find('\n', at) - at - waits.size()));
    return boxes;
}

// What the user is told of the RF output of the instrument behind the relay, named by its
// address and port: that it may still be on (the words that follow say why), that the RF-off never
// reached it at Meltra's end, and that the RF-off owed has reached it.
inline std::string RfOffMayStayOn(const Relay& relay)
{
    return "Выход СВЧ прибора 127.0.0.1:" + std::to_string(relay.Port()) +
           " может остаться включённым: ";
}

inline std::string RfOffNeverConfirmed(const Relay& relay)
{
    return RfOffMayStayOn(relay) +
           "прибор так и не подтвердил команду выключения. Выключите выход СВЧ на самом приборе.";
}

inline std::string RfOffReached(const Relay& relay)
{
    return "Выход СВЧ прибора 127.0.0.1:" + std::to_string(relay.Port()) +
           " выключен: команда выключения дошла до прибора.";
}

// The boxes shown from the `from`th on.
inline std::vector<std::string> BoxesShownSince(const std::string& log, std::size_t from)
{
    std::vector<std::string> boxes = BoxesShown(log);
    boxes.erase(boxes.begin(), boxes.begin() + std::ptrdiff_t(std::min(from, boxes.size())));
    return boxes;
}

// The boxes shown from the `from`th on that start with `text`.
inline int BoxesStartingWith(const std::string& log, std::size_t from, const std::string& text)
{
    const std::vector<std::string> boxes = BoxesShownSince(log, from);
    return int(std::count_if(boxes.begin(), boxes.end(),
                             [&](const std::string& box) { return box.starts_with(text); }));
}

} // namespace program_test
