// Meltra started as a user starts it from a terminal: with a data folder named ($K5T_DATA_DIR),
// straight from the build with none named, and with a help key. The program's home, settings
// and data home are the test's own.
#include "app/command_line_keys.h"
#include "support/ChildProcess.h"
#include "support/ProcessStatus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteText(const fs::path& file, const std::string& text)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// True once `condition` holds, looked at every 50 ms for at most 20 s.
template <class Condition>
bool Eventually(Condition condition)
{
    for (int waited = 0; !condition(); waited += 50) {
        if (waited >= 20000)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

class MeltraStarted : public testing::Test {
protected:
    MeltraStarted()
        : root(fs::temp_directory_path() / ("k5t_meltra_start_" + std::to_string(::getpid())))
    {
        fs::remove_all(root);
        fs::create_directories(root);
    }
    ~MeltraStarted() override { fs::remove_all(root); }

    // Meltra with the data folder `data` named, or with the given variables instead.
    std::unique_ptr<test_support::ChildProcess> Start(std::vector<std::string> arguments,
                                                      std::map<std::string, std::string> variables = {})
    {
        if (variables.empty())
            variables["K5T_DATA_DIR"] = data.string();
        variables.insert({{"QT_QPA_PLATFORM", "offscreen"},
                          {"K5T_SHARED_DIR", (root / "shared").string()},
                          {"HOME", (root / "home").string()},
                          {"XDG_CONFIG_HOME", (root / "config").string()},
                          {"XDG_DATA_HOME", (root / "xdg").string()}});
        return std::make_unique<test_support::ChildProcess>(fs::path(K5T_BINARY_DIR) / "app/meltra",
                                                            std::move(arguments), root, variables, output);
    }

    const fs::path root;
    const fs::path data = root / "share/Meltra";
    const fs::path output = root / "output.txt";
};

// On first use the data folder gets the starting files it lacks; the user's own stay as they are.
TEST_F(MeltraStarted, FillsTheUsersDataFolderAndKeepsTheUsersFiles)
{
    const fs::path build = fs::path(K5T_BINARY_DIR) / "app/Data";
    WriteText(data / "IP_List.prn", "10.1.2.3\r\n");
    WriteText(data / "verif_aut/devices.dat", "the user's instruments");
    const std::vector<std::string> added{"k5t.ini",    "settings.xml",       "hotprof.xml",
                                         "Report.dat", "RelationPreset.xml", "verif_aut/KO-04.dat"};
    auto meltra = Start({});
    // Each file is saved whole (a temporary file renamed), so one that is there is complete.
    ASSERT_TRUE(Eventually([&] {
        return fs::is_directory(data / "Profiles") &&
               std::all_of(added.begin(), added.end(),
                           [&](const std::string& name) { return fs::exists(data / name); });
    }));
    for (const std::string& name : added)
        EXPECT_EQ(ReadText(data / name), ReadText(build / name)) << name;
    EXPECT_EQ(ReadText(data / "IP_List.prn"), "10.1.2.3\r\n");
    EXPECT_EQ(ReadText(data / "verif_aut/devices.dat"), "the user's instruments");
}

// Every file under the folder with its size and time of change.
std::map<fs::path, std::pair<std::uintmax_t, fs::file_time_type>> Snapshot(const fs::path& folder)
{
    std::map<fs::path, std::pair<std::uintmax_t, fs::file_time_type>> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        files[entry.path()] = {entry.is_regular_file() ? entry.file_size() : 0, entry.last_write_time()};
    return files;
}

// Started straight from the build with no data folder named ($K5T_DATA_DIR unset or empty),
// Meltra keeps the user's files in the user's data home, filled with the starting files, and
// writes nothing beside the program, at start or at its end.
TEST_F(MeltraStarted, StartedFromTheBuildKeepsTheUsersFilesInTheDataHome)
{
    struct Case {
        const char* xdgDataHome;
        fs::path folder;
    };
    const fs::path build = fs::path(K5T_BINARY_DIR) / "app/Data";
    for (const Case& c : {Case{"", root / "home/.local/share/Meltra"}, Case{"xdg", root / "xdg/Meltra"}}) {
        SCOPED_TRACE(c.folder);
        const auto before = Snapshot(build);
        auto meltra = Start({}, {{"K5T_DATA_DIR", ""},
                                 {"XDG_DATA_HOME", *c.xdgDataHome ? (root / c.xdgDataHome).string() : ""}});
        EXPECT_TRUE(Eventually([&] {
            return fs::exists(c.folder / "settings.xml") && fs::exists(c.folder / "IP_List.prn") &&
                   fs::exists(c.folder / "verif_aut/KO-04.dat") && fs::is_directory(c.folder / "Profiles");
        }));
        // Ended as a user's Ctrl+C ends it, once it takes the signal: during the start-up or after
        // it, its settings are saved on the way out.
        EXPECT_TRUE(Eventually([&] { return test_support::CatchesSigterm(meltra->Pid()); }));
        meltra->Signal(SIGTERM);
        int status = -1;
        ASSERT_TRUE(meltra->Ended(20000, &status));
        EXPECT_EQ(status, 0);
        EXPECT_EQ(Snapshot(build), before);
        fs::remove_all(c.folder);
    }
}

// The help keys print the key help on standard output (the box with it waits for the user).
TEST_F(MeltraStarted, HelpKeysPrintTheKeyHelp)
{
    for (const char* key : {"--help", "-h", "-?"}) {
        SCOPED_TRACE(key);
        auto meltra = Start({key});
        EXPECT_TRUE(Eventually([&] {
            return ReadText(output).find(KeyHelpText()) != std::string::npos;
        })) << ReadText(output);
        meltra->Signal(SIGKILL);
        meltra->Ended(20000);
    }
}

} // namespace
