// The real programs as scripts/run starts them: the emulator from its build folder on port
// 8888, then Meltra with "-a 127.0.0.1:8888 -m sg" and data folders of the test's own.
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// True once something accepts connections on the loopback port.
bool Listening(std::uint16_t port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(s);
    return connected;
}

template <class Predicate>
bool Within(int ms, Predicate predicate)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!predicate()) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// The line of the process's status file that starts with `key`, without the key.
std::string StatusLine(pid_t pid, const std::string& key)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(key))
            return line.substr(key.size());
    return {};
}

// True once the process has a handler of its own for SIGTERM.
bool CatchesSigterm(pid_t pid)
{
    const std::string mask = StatusLine(pid, "SigCgt:");
    return !mask.empty() && (std::stoull(mask, nullptr, 16) & (1ull << (SIGTERM - 1))) != 0;
}

// True once the process has waited (for a box's answer, say) through several looks in a row.
bool Idle(pid_t pid)
{
    for (int look = 0; look < 5; ++look) {
        if (StatusLine(pid, "State:").find('S') == std::string::npos)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

} // namespace

// SIGTERM while a start-up box waits for the user (the settings file is damaged): the box goes
// and Meltra ends as at any end, writing its settings and its device list.
TEST(MeltraProgram, SigtermWhileAStartUpBoxIsOpenEndsWithTheFilesSaved)
{
    const fs::path root = fs::temp_directory_path() / ("k5t_meltra_startup_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "runtime");
    fs::permissions(root / "runtime", fs::perms::owner_all);
    const fs::path data = root / "data";
    WriteBytes(data / "k5t.ini", "calibr.txt\ncalibr.txt\ncalibr.txt\n");
    WriteBytes(data / "IP_List.prn", "10.1.2.3\n");
    WriteBytes(data / "settings.xml", "damaged");
    const std::map<std::string, std::string> variables{{"XDG_RUNTIME_DIR", (root / "runtime").string()},
                                                       {"QT_QPA_PLATFORM", "offscreen"},
                                                       {"K5T_DATA_DIR", data.string()},
                                                       {"K5T_SHARED_DIR", (root / "shared").string()}};
    test_support::ChildProcess meltra(fs::path(K5T_BINARY_DIR) / "app/meltra", {}, root, variables);
    EXPECT_TRUE(Within(20000, [&] { return CatchesSigterm(meltra.Pid()); }));
    EXPECT_TRUE(Within(20000, [&] { return Idle(meltra.Pid()); }));
    meltra.Signal(SIGTERM);
    int status = -1;
    ASSERT_TRUE(meltra.Ended(20000, &status));
    EXPECT_EQ(status, 0);
    EXPECT_NE(ReadBytes(data / "settings.xml").find("DefaultSettings"), std::string::npos);
    EXPECT_EQ(ReadBytes(data / "IP_List.prn"), "10.1.2.3\r\n");
    fs::remove_all(root);
}

TEST(MeltraProgram, ConnectsToTheEmulatorAndEndsOnSigtermWithTheListSaved)
{
    const fs::path root = fs::temp_directory_path() / ("k5t_meltra_program_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "runtime");
    fs::permissions(root / "runtime", fs::perms::owner_all);
    const fs::path data = root / "data";
    WriteBytes(data / "k5t.ini", "calibr.txt\ncalibr.txt\ncalibr.txt\n");
    WriteBytes(data / "IP_List.prn", "10.1.2.3\n127.0.0.1\n");
    // Program settings as a user's editor left them (LF); Meltra writes them back at its end.
    const std::string settings = "<?xml version='1.0' encoding='windows-1251'?>\n<Profile>\n"
                                 "\t<Item Name=\"DefaultSettings\">\n"
                                 "\t\t\t<Item Type=\"ProgramValue\" Name=\"SaveSettingsOnExit\" Value=\"true\"/>\n"
                                 "\t\t\t<Item Type=\"ProgramValue\" Name=\"SaveMainFrmPos\" Value=\"false\"/>\n"
                                 "\t\t\t<Item Type=\"ProgramValue\" Name=\"HideMainFrmToolBar\" Value=\"false\"/></Item>\n"
                                 "</Profile>\n";
    WriteBytes(data / "settings.xml", settings);
    // The emulator reads its own tables from its folder; Meltra's data lie in the test's folders.
    const std::map<std::string, std::string> emulatorVariables{{"XDG_RUNTIME_DIR", (root / "runtime").string()},
                                                               {"QT_QPA_PLATFORM", "offscreen"},
                                                               {"K5T_DATA_DIR", ""}};
    std::map<std::string, std::string> variables = emulatorVariables;
    variables["K5T_DATA_DIR"] = data.string();
    variables["K5T_SHARED_DIR"] = (root / "shared").string();
    const fs::path build = K5T_BINARY_DIR;
    // The build puts the starting files beside the program.
    EXPECT_TRUE(fs::exists(build / "app/Data/k5t.ini"));
    EXPECT_TRUE(fs::exists(build / "app/Data/IP_List.prn"));
    test_support::ChildProcess emulator(build / "emulator/emulator", {"-m"}, build / "emulator", emulatorVariables);
    ASSERT_TRUE(Within(20000, [] { return Listening(8888); }));

    test_support::ChildProcess meltra(build / "app/meltra", {"-a", "127.0.0.1:8888", "-m", "sg"}, root, variables);
    // The device object rewrites k5t.ini (CR LF) when it goes: at once while the mode's window
    // is not built, else when Meltra ends.
    const std::string rewritten = "calibr.txt\r\ncalibr.txt\r\ncalibr.txt\r\n";
    Within(15000, [&] { return ReadBytes(data / "k5t.ini") == rewritten; });
    meltra.Signal(SIGTERM);
    int status = -1;
    ASSERT_TRUE(meltra.Ended(20000, &status));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadBytes(data / "k5t.ini"), rewritten);
    EXPECT_EQ(ReadBytes(data / "IP_List.prn"), "10.1.2.3\r\n127.0.0.1\r\n");
    std::string saved;
    for (char c : settings)
        saved += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(ReadBytes(data / "settings.xml"), saved);
    EXPECT_TRUE(fs::exists(root / "shared/Zelvar Shared/Detectors/calibr.txt"));
    fs::remove_all(root);
}
