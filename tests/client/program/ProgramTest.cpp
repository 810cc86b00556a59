// The service tool's program itself: it starts offscreen, keeps running with its window, and
// ends when told to.
#include "support/ChildProcess.h"
#include "support/Files.h"
#include "support/Pipes.h"
#include "support/Poll.h"
#include "support/ProcessStatus.h"

#include <gtest/gtest.h>

#include <sys/syscall.h>

#include <fstream>
#include <map>

namespace {

namespace fs = std::filesystem;

const fs::path Folder = fs::path(K5T_BINARY_DIR) / "client";

using test_support::TempFolder;
using Variables = std::map<std::string, std::string>;

// Offscreen, with a home, settings and data home under `root`, the test's own; `more` on top.
Variables Environment(const fs::path& root, Variables more = {})
{
    more.insert({{"QT_QPA_PLATFORM", "offscreen"},
                 {"HOME", (root / "home").string()},
                 {"XDG_CONFIG_HOME", (root / "config").string()},
                 {"XDG_DATA_HOME", (root / "xdg").string()}});
    return more;
}

TEST(ProgramTest, StartsOffscreenAndStopsWhenTold)
{
    TempFolder root;
    test_support::ChildProcess program(Folder / "client", {}, Folder, Environment(root.path()));
    int status = 0;
    ASSERT_FALSE(program.Ended(1500, &status))
        << "the program ended by itself with status " << status;
    program.Signal(SIGTERM);
    ASSERT_TRUE(program.Ended(10000, &status));
    EXPECT_EQ(status, -1); // ended by the signal
}

TEST(ProgramTest, HelpPrintsAUsageLineAndEnds)
{
    TempFolder folder;
    const fs::path output = folder.path() / "output.txt";
    test_support::ChildProcess program(Folder / "client", {"--help"}, Folder, Environment(folder.path()),
                                       output);
    int status = -1;
    ASSERT_TRUE(program.Ended(20000, &status));
    EXPECT_EQ(status, 0);
    std::ifstream in(output);
    std::string line;
    std::getline(in, line);
    EXPECT_TRUE(line.starts_with("Использование: client")) << line;
}

// With its standard error on a pipe nobody reads (a paused terminal, a stalled log reader) and a
// data folder it cannot use, the tool still shows the box that tells so: its window thread waits
// in the box's event loop, and the box's lines come out once the reader reads.
TEST(ProgramTest, AStandardErrorNobodyReadsHoldsNoWindow)
{
    TempFolder root;
    const fs::path data = root.Write("data", "a file where the data folder should be");
    test_support::Pipe pipe;
    pipe.Fill();
    test_support::ChildProcess program(Folder / "client", {}, Folder,
                                       Environment(root.path(), {{"K5T_DATA_DIR", data.string()}}), {},
                                       pipe.Writer());
    EXPECT_TRUE(test_support::PollUntil(
        [&] { return test_support::BlockedInSystemCall(program.Pid(), program.Pid(), {SYS_poll, SYS_ppoll}); },
        std::chrono::seconds(20)))
        << "the window thread does not wait in an event loop";

    std::string log;
    EXPECT_TRUE(test_support::PollUntil([&] {
        log += pipe.Drain();
        return log.find("ждёт ответа: Папку данных «" + data.string() + "» не удалось подготовить") !=
               std::string::npos;
    }, std::chrono::seconds(20))) << log;
}

// The user's data folder is made on first use, so that the tool's save dialogs open there: the
// folder $K5T_DATA_DIR names, else the user's data home, never a folder beside the program.
TEST(ProgramTest, MakesTheDataFolderOnFirstUse)
{
    struct Case {
        const char* dataDir;
        const char* xdgDataHome;
        const char* folder;
    };
    for (const Case& c : {Case{"share/Meltra", "xdg", "share/Meltra"}, Case{"", "xdg", "xdg/Meltra"},
                          Case{"", "", "home/.local/share/Meltra"}}) {
        SCOPED_TRACE(c.folder);
        TempFolder root;
        const auto under = [&](const char* path) { return *path ? (root.path() / path).string() : ""; };
        const fs::path data = root.path() / c.folder;
        test_support::ChildProcess program(
            Folder / "client", {}, Folder,
            Environment(root.path(), {{"K5T_DATA_DIR", under(c.dataDir)}, {"XDG_DATA_HOME", under(c.xdgDataHome)}}));
        EXPECT_TRUE(test_support::PollUntil([&] { return fs::is_directory(data); }, std::chrono::seconds(20)));
        EXPECT_FALSE(fs::exists(Folder / "Data"));
    }
}

} // namespace
