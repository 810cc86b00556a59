#include "platform/cp1251.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "support/Environment.h"
#include "support/Files.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(Cp1251, RoundTripsCyrillic)
{
    const std::string utf8 = "Модуль КП и КО, дБ ёЁ №";
    const std::string cp = platform::Utf8ToCp1251(utf8);
    EXPECT_EQ(cp.size(), 23u);
    EXPECT_EQ(static_cast<unsigned char>(cp[0]), 0xCC); // М
    EXPECT_EQ(platform::Cp1251ToUtf8(cp), utf8);
}

TEST(Cp1251, RefusesWhatItCannotHoldNamingTheCharacter)
{
    struct Case {
        const char* text;
        const char* character; // empty: the bytes are not UTF-8
    } cases[] = {
        {"日本", "日"}, {"Ответ ≈ 5", "≈"}, {"ok \xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"}, {"\xff\xfe", ""}, {"Ю\xD0", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            platform::Utf8ToCp1251(c.text);
            ADD_FAILURE() << "converted";
        } catch (const platform::EncodingError& error) {
            EXPECT_EQ(error.Character(), c.character);
        }
    }
}

TEST(Files, SplitLinesTakesLfCrLfAndLastLineWithoutBreak)
{
    struct Case {
        const char* text;
        std::vector<std::string_view> lines;
    } cases[] = {
        {"a\nb\n", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},
        {"a\n\nb", {"a", "", "b"}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::SplitLines(c.text), c.lines) << c.text;
}

TEST(Files, AtomicSaveReplacesAndFailedSaveKeepsOldFile)
{
    const test_support::TempFolder folder;
    const fs::path& dir = folder.path();
    fs::path file = dir / "a.txt";
    ASSERT_TRUE(platform::SaveFileAtomically(file, "one"));
    ASSERT_TRUE(platform::SaveFileAtomically(file, "two"));
    EXPECT_EQ(platform::ReadWholeFile(file).value(), "two");

    std::string error;
    EXPECT_FALSE(platform::SaveFileAtomically(dir / "missing" / "b.txt", "x", &error));
    EXPECT_NE(error.find("missing"), std::string::npos);
    EXPECT_FALSE(platform::ReadWholeFile(dir / "missing" / "b.txt"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

// A save killed midway leaves its temporary file behind; the next save of the same file removes
// it once it is stale, and leaves alone a fresh one (a save in progress) and other files' ones.
TEST(Files, TemporaryFileOfASaveKilledMidwayGoesAtTheNextSave)
{
    const test_support::TempFolder folder;
    const fs::path& dir = folder.path();
    const fs::path file = dir / "a.txt";
    ASSERT_TRUE(platform::SaveFileAtomically(file, "old"));
    // The save dies when its file passes the size the system allows it.
    const pid_t child = ::fork();
    if (child == 0) {
        const rlimit small{1 << 16, 1 << 16};
        ::setrlimit(RLIMIT_FSIZE, &small);
        platform::SaveFileAtomically(file, std::string(1 << 20, 'x'));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    std::vector<fs::path> left;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path() != file)
            left.push_back(entry.path());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].filename().string().substr(0, 9), "a.txt.tmp");
    EXPECT_EQ(platform::ReadWholeFile(file).value(), "old");

    const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(2);
    fs::last_write_time(left[0], old);
    const fs::path fresh = dir / "a.txt.tmpAbC123";
    const fs::path other = dir / "b.txt.tmpAbC123";
    const fs::path longer = dir / "a.txt.tmpAbC1234";
    for (const fs::path& p : {fresh, other, longer})
        ASSERT_TRUE(platform::SaveFileAtomically(p, "x"));
    fs::last_write_time(other, old);
    fs::last_write_time(longer, old);

    ASSERT_TRUE(platform::SaveFileAtomically(file, "new"));
    EXPECT_FALSE(fs::exists(left[0]));
    EXPECT_TRUE(fs::exists(fresh));
    EXPECT_TRUE(fs::exists(other));
    EXPECT_TRUE(fs::exists(longer));
    EXPECT_EQ(platform::ReadWholeFile(file).value(), "new");
}

TEST(Files, AFileBeyondTheLimitIsRefusedUnread)
{
    const test_support::TempFolder folder;
    const fs::path& dir = folder.path();
    const fs::path file = dir / "settings.xml";
    ASSERT_TRUE(platform::SaveFileAtomically(file, std::string(1000, 'x')));
    EXPECT_EQ(platform::ReadWholeFile(file, 1000)->size(), 1000u);
    try {
        platform::ReadWholeFile(file, 999);
        ADD_FAILURE() << "read";
    } catch (const platform::FileTooLarge& e) {
        EXPECT_EQ(std::string(e.what()), "Файл «" + file.string() + "» слишком велик (1000 байт при допустимых 999); он не прочитан.");
    }
}

// A user's data folder filled from the program's starting files: what is missing is added,
// folders included; what the user has is kept byte for byte.
TEST(Files, CopyMissingFilesAddsWhatIsMissingAndKeepsWhatIsThere)
{
    const test_support::TempFolder folder;
    const fs::path& dir = folder.path();
    const fs::path from = dir / "program/Data";
    const fs::path to = dir / "home/Meltra";
    fs::create_directories(from / "Profiles");
    fs::create_directories(to);
    ASSERT_TRUE(platform::SaveFileAtomically(from / "settings.xml", "shipped settings"));
    ASSERT_TRUE(platform::SaveFileAtomically(from / "IP_List.prn", "127.0.0.1\r\n"));
    fs::create_directories(from / "verif_aut");
    ASSERT_TRUE(platform::SaveFileAtomically(from / "verif_aut/devices.dat", "shipped table"));
    ASSERT_TRUE(platform::SaveFileAtomically(to / "settings.xml", "the user's settings"));
    fs::create_directories(to / "verif_aut");
    ASSERT_TRUE(platform::SaveFileAtomically(to / "verif_aut/devices.dat", "the user's table"));

    std::string error;
    ASSERT_TRUE(platform::CopyMissingFiles(from, to, &error)) << error;
    EXPECT_EQ(platform::ReadWholeFile(to / "settings.xml"), "the user's settings");
    EXPECT_EQ(platform::ReadWholeFile(to / "verif_aut/devices.dat"), "the user's table");
    EXPECT_EQ(platform::ReadWholeFile(to / "IP_List.prn"), "127.0.0.1\r\n");
    EXPECT_TRUE(fs::is_directory(to / "Profiles"));
    // Nothing but the files: no temporary file is left behind.
    EXPECT_EQ(std::distance(fs::recursive_directory_iterator(to), fs::recursive_directory_iterator()), 5);

    // A folder that does not exist yet is made; a missing source gives an empty folder.
    ASSERT_TRUE(platform::CopyMissingFiles(dir / "nothing", dir / "new/Meltra", &error)) << error;
    EXPECT_TRUE(fs::is_directory(dir / "new/Meltra"));
    // A data folder that cannot be made is reported, not taken for filled.
    ASSERT_TRUE(platform::SaveFileAtomically(dir / "plain", "a file"));
    EXPECT_FALSE(platform::CopyMissingFiles(from, dir / "plain/Meltra", &error));
    EXPECT_NE(error.find("plain/Meltra"), std::string::npos) << error;
}

// A file that cannot be copied (here: larger than the process may write) does not stop the copy
// of the others; the failure names each file not copied.
TEST(Files, CopyMissingFilesGoesOnPastAFailureAndNamesWhatItCouldNotCopy)
{
    const test_support::TempFolder folder;
    const fs::path from = folder / "program/Data";
    const fs::path to = folder / "home/Meltra";
    test_support::WriteFile(from / "a_large.dat", std::string(5000, 'x'));
    test_support::WriteFile(from / "IP_List.prn", "127.0.0.1\r\n");
    test_support::WriteFile(from / "z_large.dat", std::string(5000, 'x'));
    std::string error;
    {
        test_support::FullDisk full(1000);
        EXPECT_FALSE(platform::CopyMissingFiles(from, to, &error));
    }
    EXPECT_EQ(platform::ReadWholeFile(to / "IP_List.prn"), "127.0.0.1\r\n");
    EXPECT_FALSE(fs::exists(to / "a_large.dat"));
    EXPECT_FALSE(fs::exists(to / "z_large.dat"));
    EXPECT_EQ(std::distance(fs::directory_iterator(to), fs::directory_iterator()), 1);
    EXPECT_NE(error.find("a_large.dat"), std::string::npos) << error;
    EXPECT_NE(error.find("z_large.dat"), std::string::npos) << error;
    EXPECT_EQ(error.find("IP_List.prn"), std::string::npos) << error;
}

// On a file system with no room left (a small tmpfs filled up) a save fails, says so in the
// user's words, and leaves the old file as it was.
TEST(Files, ASaveOnAFullFileSystemFailsAndKeepsTheOldFile)
{
    const test_support::TempFolder folder;
    const test_support::TmpfsMount tmpfs(folder / "full", "size=64k");
    if (!tmpfs.Mounted())
        GTEST_SKIP() << tmpfs.Why();
    const fs::path file = folder / "full/IP_List.prn";
    ASSERT_TRUE(platform::SaveFileAtomically(file, "10.1.2.3\r\n"));
    test_support::FillUp(folder / "full");
    std::string error;
    EXPECT_FALSE(platform::SaveFileAtomically(file, std::string(10000, 'x'), &error));
    EXPECT_EQ(error, "не удалось записать файл «" + file.string() + "»: на диске нет места");
    EXPECT_EQ(platform::ReadWholeFile(file), "10.1.2.3\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "full"), fs::directory_iterator()), 2);
}

TEST(Paths, EnvironmentOverridesFolders)
{
    {
        test_support::ScopedVariable data("K5T_DATA_DIR", "/tmp/k5t_data");
        test_support::ScopedVariable shared("K5T_SHARED_DIR", "/tmp/k5t_shared");
        EXPECT_EQ(platform::DataPath("Profiles\\a.xml"), fs::path("/tmp/k5t_data/Profiles/a.xml"));
        EXPECT_EQ(platform::DetectorsDir(), fs::path("/tmp/k5t_shared/Zelvar Shared/Detectors"));
    }
    // The test program took the user's data folder at start, as the programs do.
    test_support::ScopedVariable data("K5T_DATA_DIR", std::nullopt);
    EXPECT_EQ(platform::DataDir(), fs::path(std::getenv("XDG_DATA_HOME")) / "Meltra");
}
