// Meltra under faults of its surroundings, started as a user or a launcher starts it: its
// standard error closed, on a pipe nobody reads, on a pipe whose reader has gone; a data home
// that is no folder, a read-only one, and a data folder on a full file system.
#include "support/ChildProcess.h"
#include "support/Files.h"
#include "support/Pipes.h"
#include "support/Poll.h"
#include "support/ProcessStatus.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/syscall.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

namespace fs = std::filesystem;

using test_support::ChildProcess;
using test_support::PollUntil;
using test_support::ReadFile;
using test_support::WriteFile;

// Program settings as a user's editor left them (LF); Meltra writes them back (CR LF) at its end.
const std::string Settings = "<?xml version='1.0' encoding='windows-1251'?>\n<Profile>\n"
                             "\t<Item Name=\"DefaultSettings\">\n"
                             "\t\t\t<Item Type=\"ProgramValue\" Name=\"SaveSettingsOnExit\" Value=\"true\"/>\n"
                             "\t\t\t<Item Type=\"ProgramValue\" Name=\"SaveMainFrmPos\" Value=\"false\"/>\n"
                             "\t\t\t<Item Type=\"ProgramValue\" Name=\"HideMainFrmToolBar\" Value=\"false\"/></Item>\n"
                             "</Profile>\n";

std::string WithCrLf(const std::string& text)
{
    std::string out;
    for (char c : text)
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

class MeltraSurroundings : public testing::Test {
protected:
    // Meltra with the data folder `data` named, or with none named and the data home `dataHome`.
    std::unique_ptr<ChildProcess> Start(const fs::path& data, const fs::path& dataHome = {},
                                        std::optional<int> standardError = {})
    {
        fs::create_directories(folder / "runtime");
        fs::permissions(folder / "runtime", fs::perms::owner_all);
        const std::map<std::string, std::string> variables{
            {"K5T_DATA_DIR", data.string()},
            {"XDG_DATA_HOME", dataHome.string()},
            {"QT_QPA_PLATFORM", "offscreen"},
            {"XDG_RUNTIME_DIR", (folder / "runtime").string()},
            {"K5T_SHARED_DIR", (folder / "shared").string()},
            {"HOME", (folder / "home").string()},
            {"XDG_CONFIG_HOME", (folder / "config").string()}};
        return std::make_unique<ChildProcess>(fs::path(K5T_BINARY_DIR) / "app/meltra", std::vector<std::string>{},
                                              folder.path(), variables, standardError ? fs::path() : log,
                                              standardError);
    }
    // True once the log holds the text.
    bool Logged(const std::string& text)
    {
        return PollUntil([&] { return ReadFile(log).find(text) != std::string::npos; }, std::chrono::seconds(20));
    }
    // SIGTERM once the program waits (its window standing or a box open): its exit status, -1
    // when a signal ended it, -2 when it did not end.
    static int Terminate(ChildProcess& meltra)
    {
        EXPECT_TRUE(PollUntil([&] { return test_support::CatchesSigterm(meltra.Pid()); }, std::chrono::seconds(20)));
        // Its window thread waits in the event loop: start-up, with its log lines, is behind it.
        EXPECT_TRUE(PollUntil(
            [&] { return test_support::BlockedInSystemCall(meltra.Pid(), meltra.Pid(), {SYS_poll, SYS_ppoll}); },
            std::chrono::seconds(20)));
        meltra.Signal(SIGTERM);
        int status = -2;
        meltra.Ended(20000, &status);
        return status;
    }
    // True once the log tells that the data folder could not be made ready, and why.
    bool Told(const fs::path& data, const std::string& reason)
    {
        return Logged("Папку данных «" + data.string() + "» не удалось подготовить: ") && Logged(reason);
    }

    const test_support::TempFolder folder;
    const fs::path log = folder / "log.txt";
};

// With its standard error closed (as some launchers start it), on a pipe nobody reads, or on a
// pipe whose reader has gone (meltra 2>&1 | head), Meltra shows the fault it met at start (here a
// file where the profiles folder should be), ends on SIGTERM and writes its settings.
TEST_F(MeltraSurroundings, StandardErrorClosedFullOrGoneStopsNothing)
{
    struct Case {
        const char* name;
        std::function<std::optional<int>(test_support::Pipe&)> errorStream;
    } cases[] = {
        {"closed", [](test_support::Pipe&) { return std::optional<int>(ChildProcess::ClosedStream); }},
        {"full", [](test_support::Pipe& pipe) { pipe.Fill(); return std::optional<int>(pipe.Writer()); }},
        {"gone", [](test_support::Pipe& pipe) { pipe.CloseReader(); return std::optional<int>(pipe.Writer()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path data = folder / c.name;
        WriteFile(data / "settings.xml", Settings);
        WriteFile(data / "Profiles", "a file where the profiles folder should be");
        test_support::Pipe pipe;
        auto meltra = Start(data, {}, c.errorStream(pipe));
        EXPECT_EQ(Terminate(*meltra), 0);
        EXPECT_EQ(ReadFile(data / "settings.xml"), WithCrLf(Settings));
        EXPECT_EQ(ReadFile(data / "IP_List.prn"), ReadFile(fs::path(K5T_BINARY_DIR) / "app/Data/IP_List.prn"));
    }
}

// A data home that is no folder (a file named Meltra, a link loop, a link to nowhere): the start
// tells which folder cannot be used and why, and SIGTERM ends Meltra whatever box is open.
TEST_F(MeltraSurroundings, ADataHomeThatIsNoFolderIsToldAtStart)
{
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        const char* reason;
    } cases[] = {
        {"file", [](const fs::path& meltra) { WriteFile(meltra, "a file"); }, "на месте папки лежит файл"},
        {"loop",
         [](const fs::path& meltra) {
             fs::create_symlink("Loop", meltra);
             fs::create_symlink("Meltra", meltra.parent_path() / "Loop");
         },
         "символические ссылки образуют петлю"},
        {"dangling", [](const fs::path& meltra) { fs::create_symlink("nowhere/Meltra", meltra); },
         "на этом месте лежит ссылка, которая никуда не ведёт"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path home = folder / c.name;
        fs::create_directories(home);
        c.make(home / "Meltra");
        auto meltra = Start({}, home);
        EXPECT_TRUE(Told(home / "Meltra", c.reason)) << ReadFile(log);
        EXPECT_TRUE(Logged("K5T_DATA_DIR"));
        EXPECT_EQ(Terminate(*meltra), 0);
    }
}

// A data home on a read-only file system (read-only for root too).
TEST_F(MeltraSurroundings, AReadOnlyDataHomeIsToldAtStart)
{
    const test_support::TmpfsMount readOnly(folder / "home", "size=64k", MS_RDONLY);
    if (!readOnly.Mounted())
        GTEST_SKIP() << readOnly.Why();
    auto meltra = Start({}, folder / "home");
    EXPECT_TRUE(Told(folder / "home/Meltra", "файловая система доступна только для чтения")) << ReadFile(log);
    EXPECT_EQ(Terminate(*meltra), 0);
}

// Lines of the log that tell of a box: one that waited for the user, or one closed unanswered
// by the signal.
int BoxesIn(const std::string& log)
{
    int boxes = 0;
    for (const char* told : {"» ждёт ответа: ", "» закрыто без ответа: "})
        for (auto at = log.find(told); at != std::string::npos; at = log.find(told, at + 1))
            ++boxes;
    return boxes;
}

// A data folder that cannot be used (read-only and empty, or a file in its place) gives one box
// at start, naming the folder and the reason; what follows from it (the settings not read at
// start nor written at the end) is logged with its file and reason, not boxed again.
TEST_F(MeltraSurroundings, ADataFolderThatCannotBeUsedGivesOneBox)
{
    struct Case {
        const char* name;
        std::function<std::optional<test_support::ReadOnlyBind>(const fs::path&)> make;
        const char* notRead;
        const char* notWritten;
    } cases[] = {
        {"read-only",
         [](const fs::path& data) { return std::make_optional<test_support::ReadOnlyBind>(data); },
         "нет такого файла или папки", "файловая система доступна только для чтения"},
        {"file",
         [](const fs::path& data) {
             WriteFile(data, "a file where the data folder should be");
             return std::optional<test_support::ReadOnlyBind>();
         },
         "на месте папки лежит файл", "на месте папки лежит файл"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path data = folder / c.name;
        const auto readOnly = c.make(data);
        if (readOnly && !readOnly->ReadOnly())
            GTEST_SKIP() << readOnly->Why();
        fs::remove(log);
        auto meltra = Start(data);
        EXPECT_TRUE(Logged("» ждёт ответа: Папку данных «" + data.string() + "» не удалось подготовить"))
            << ReadFile(log);
        EXPECT_EQ(Terminate(*meltra), 0);
        const std::string logged = ReadFile(log);
        EXPECT_EQ(BoxesIn(logged), 1) << logged;
        EXPECT_NE(logged.find("окно «Ошибка» не показано: Ошибка при загрузке настроек программы"), std::string::npos)
            << logged;
        EXPECT_NE(logged.find("Ошибка при загрузке настроек программы: Не удалось открыть файл " +
                              (data / "settings.xml").string() + ": " + c.notRead),
                  std::string::npos)
            << logged;
        EXPECT_NE(logged.find("Не удалось сохранить настройки программы\nне удалось создать файл «" +
                              (data / "settings.xml").string() + "»: " + c.notWritten),
                  std::string::npos)
            << logged;
    }
}

// A data folder on a full file system: the start tells which starting files could not be
// copied; nothing is saved empty in their place, so that the next start, with room again, copies
// them.
TEST_F(MeltraSurroundings, OnAFullFileSystemNothingIsSavedEmpty)
{
    // Room for the starting files once the filler goes.
    const test_support::TmpfsMount small(folder / "small", "size=256k");
    if (!small.Mounted())
        GTEST_SKIP() << small.Why();
    const fs::path data = folder / "small/Meltra";
    fs::create_directories(data);
    test_support::FillUp(folder / "small");
    {
        auto meltra = Start(data);
        EXPECT_TRUE(Told(data, "не скопированы начальные файлы")) << ReadFile(log);
        EXPECT_TRUE(Logged("IP_List.prn"));
        EXPECT_TRUE(Logged("на диске нет места"));
        EXPECT_EQ(Terminate(*meltra), 0);
    }
    for (const auto& entry : fs::recursive_directory_iterator(data))
        EXPECT_FALSE(entry.is_regular_file() && entry.file_size() == 0) << entry.path();

    fs::remove(folder / "small/filler");
    auto meltra = Start(data);
    EXPECT_TRUE(PollUntil([&] { return fs::exists(data / "settings.xml"); }, std::chrono::seconds(20)));
    EXPECT_EQ(Terminate(*meltra), 0);
    EXPECT_EQ(ReadFile(data / "IP_List.prn"), ReadFile(fs::path(K5T_BINARY_DIR) / "app/Data/IP_List.prn"));
}

} // namespace
