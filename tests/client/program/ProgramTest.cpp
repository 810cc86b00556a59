// The service tool's program itself: it starts offscreen, keeps running with its window, and
// ends when told to.
#include "support/ChildProcess.h"
#include "support/Files.h"
#include "support/Poll.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;

const fs::path Folder = fs::path(K5T_BINARY_DIR) / "client";

using test_support::TempFolder;

TEST(ProgramTest, StartsOffscreenAndStopsWhenTold)
{
    test_support::ChildProcess program(Folder / "client", {}, Folder,
                                       {{"QT_QPA_PLATFORM", "offscreen"}});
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
    test_support::ChildProcess program(Folder / "client", {"--help"}, Folder,
                                       {{"QT_QPA_PLATFORM", "offscreen"}}, output);
    int status = -1;
    ASSERT_TRUE(program.Ended(20000, &status));
    EXPECT_EQ(status, 0);
    std::ifstream in(output);
    std::string line;
    std::getline(in, line);
    EXPECT_TRUE(line.starts_with("Использование: client")) << line;
}

// The user's data folder is made on first use, so that the tool's save dialogs open there.
TEST(ProgramTest, MakesTheDataFolderOnFirstUse)
{
    TempFolder home;
    const fs::path data = home.path() / "share" / "Meltra";
    test_support::ChildProcess program(
        Folder / "client", {}, Folder,
        {{"QT_QPA_PLATFORM", "offscreen"}, {"K5T_DATA_DIR", data.string()}});
    EXPECT_TRUE(test_support::PollUntil([&] { return fs::is_directory(data); }, std::chrono::seconds(20)));
}

} // namespace
