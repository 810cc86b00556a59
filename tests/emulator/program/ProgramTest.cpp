// The emulator program itself, started from its build folder (where its tables lie), talked to
// over TCP port 8888.
#include "../EmulatorFixtures.h"
#include "../TestClient.h"
#include "link/CommandExchanger.h"
#include "link/EthernetInterface.h"
#include "link/K5THardWare.h"
#include "support/ChildProcess.h"
#include "support/Pipes.h"
#include "support/Poll.h"

#include <gtest/gtest.h>

using namespace emu_test;

namespace {

constexpr std::uint16_t kPort = 8888;

// The program started in its build folder with a runtime folder of the test's own, its standard
// error on the test's descriptor when one is given.
class Program : public test_support::ChildProcess {
public:
    Program(const fs::path& runtime, std::vector<std::string> arguments = {},
            std::optional<int> standardError = {})
        : ChildProcess(fs::path(K5T_BINARY_DIR) / "emulator" / "emulator", std::move(arguments),
                       fs::path(K5T_BINARY_DIR) / "emulator",
                       {{"XDG_RUNTIME_DIR", runtime.string()}, {"QT_QPA_PLATFORM", "offscreen"}}, {},
                       standardError)
    {
    }
    // True when the program ended within `ms`; its exit status in `status`.
    bool Exited(int ms, int* status = nullptr) { return Ended(ms, status); }
};

std::string ReadText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// True once the file holds `text`, within 20 s.
bool Printed(const fs::path& file, const std::string& text)
{
    return test_support::PollUntil([&] { return ReadText(file).find(text) != std::string::npos; },
                                   std::chrono::seconds(20));
}

// A client connected once the program listens (its start-up takes a moment), within 20 s; null
// when it never did.
std::unique_ptr<TestClient> Connect()
{
    std::unique_ptr<TestClient> client;
    test_support::PollUntil([&] {
        try {
            client = std::make_unique<TestClient>(kPort);
        } catch (const std::runtime_error&) {
        }
        return client != nullptr;
    }, std::chrono::seconds(20));
    return client;
}

} // namespace

TEST(EmulatorProgram, ServesTheProtocolOnPort8888AndRunsOnce)
{
    TempFolder runtime;
    fs::permissions(runtime.path(), fs::perms::owner_all);
    Program program(runtime.path(), {"-m"});
    auto client = Connect();
    ASSERT_NE(client, nullptr);

    // The main program's instrument object identifies it as К5Т-04 and reads a sweep.
    {
        CommandExchanger exchanger(std::make_unique<EthernetInterface>("127.0.0.1", kPort));
        K5THardWare hw(&exchanger);
        ASSERT_GE(hw.ConnectAndIdentify(), 0);
        sDeviceInfo info;
        hw.GetInfo(info);
        EXPECT_EQ(info.model, MODEL_K5T_04);
        double start = 10, stop = 4000;
        int points = 401;
        ASSERT_EQ(hw.SetFrequencySweep(&stop, &start, &points), 0);
        std::vector<std::uint8_t> body(12 * 401 + 2);
        int length = 0;
        ASSERT_EQ(hw.RunMeasurement(body, length, nullptr), 0);
        EXPECT_EQ(length, 12 * 401 + 2);
    }

    // Model -04 at start: 10 GHz is taken as 4 GHz.
    client->Send(Wire(SetRequest(P_FREQUENCY, 1, 6, 0, {1e10})));
    const auto answer = client->Receive(16 + 8);
    ASSERT_EQ(answer.size(), 24u);
    EXPECT_EQ(ImageValues(answer.data() + 16, 8, P_FREQUENCY, 1, 6, 0), std::vector<double>{4e9});

    client->Send(Wire(SetRequest(P_FREQUENCY, 3, 6, 0, {1e8, 101, 1e7})));
    client->Receive(16 + 20);
    client->Send(Wire(Request(XR_RUN, 0, RUN_FORMAT_FRACTIONAL)));
    const auto sweep = client->Receive(16 + 101 * 12 + 2);
    ASSERT_EQ(sweep.size(), 16u + 101 * 12 + 2);
    EXPECT_EQ(HeaderAt(sweep).FlagB, RUN_FORMAT_FRACTIONAL);
    EXPECT_GT(ReadInt32(sweep.data() + 16), 0);

    // A second emulator on the same port ends at once with a failure status, saying on its
    // standard error why, the first one's process named; the first goes on serving.
    TempFolder folder;
    const fs::path output = folder.path() / "output.txt";
    test_support::ChildProcess second(fs::path(K5T_BINARY_DIR) / "emulator" / "emulator", {},
                                      fs::path(K5T_BINARY_DIR) / "emulator",
                                      {{"XDG_RUNTIME_DIR", runtime.path().string()}, {"QT_QPA_PLATFORM", "offscreen"}},
                                      output);
    int status = -1;
    EXPECT_TRUE(second.Ended(20000, &status));
    EXPECT_EQ(status, 1);
    EXPECT_NE(ReadText(output).find("Порт 8888 уже обслуживает другой запущенный имитатор (процесс " +
                                    std::to_string(program.Pid()) + "): второй имитатор на этом порту не запускается."),
              std::string::npos)
        << ReadText(output);
    client->Send(Wire(Request(XR_RESET)));
    EXPECT_EQ(client->Receive(16).size(), 16u);
}

// With its standard error on a pipe nobody reads (a paused terminal, a stalled log reader) the
// emulator answers all the same; its lines come out once the reader reads.
TEST(EmulatorProgram, AStandardErrorNobodyReadsHoldsNoAnswer)
{
    TempFolder runtime;
    fs::permissions(runtime.path(), fs::perms::owner_all);
    test_support::Pipe pipe;
    pipe.Fill();
    Program program(runtime.path(), {"-m"}, pipe.Writer());
    auto client = Connect();
    ASSERT_NE(client, nullptr);
    client->Send(Wire(Request(XR_RESET)));
    EXPECT_EQ(client->Receive(16).size(), 16u);

    std::string log;
    EXPECT_TRUE(test_support::PollUntil([&] {
        log += pipe.Drain();
        return log.find("listening on port 8888") != std::string::npos;
    }, std::chrono::seconds(20))) << log;
}

// The tables belong to the program: they are read from its own folder whatever the working
// folder and the data folder of the main program ($K5T_DATA_DIR) are.
TEST(EmulatorProgram, ReadsItsTablesFromItsOwnFolderWhateverTheDataFolderIs)
{
    TempFolder runtime;
    fs::permissions(runtime.path(), fs::perms::owner_all);
    TempFolder elsewhere; // neither "data/" nor "Data/" in it
    test_support::ChildProcess program(fs::path(K5T_BINARY_DIR) / "emulator" / "emulator", {"-m"},
                                       elsewhere.path(),
                                       {{"XDG_RUNTIME_DIR", runtime.path().string()},
                                        {"QT_QPA_PLATFORM", "offscreen"},
                                        {"K5T_DATA_DIR", elsewhere.path().string()}});
    auto client = Connect();
    ASSERT_NE(client, nullptr);
    client->Send(Wire(Request(XR_RESET)));
    EXPECT_EQ(client->Receive(16).size(), 16u);
}

// A program folder without the tables: the message names what failed, nothing listens.
TEST(EmulatorProgram, AMissingTableIsReportedAndNothingListens)
{
    TempFolder runtime;
    fs::permissions(runtime.path(), fs::perms::owner_all);
    TempFolder folder;
    const fs::path copy = folder.path() / "emulator";
    fs::copy_file(fs::path(K5T_BINARY_DIR) / "emulator" / "emulator", copy);
    const fs::path output = folder.path() / "output.txt";
    test_support::ChildProcess program(copy, {"-m"}, folder.path(),
                                       {{"XDG_RUNTIME_DIR", runtime.path().string()},
                                        {"QT_QPA_PLATFORM", "offscreen"}},
                                       output);
    // The message goes to the terminal as well as into the box the user closes.
    EXPECT_TRUE(Printed(output, "Не удалось прочитать данные из файла")) << ReadText(output);
    EXPECT_THROW(TestClient client(kPort), std::runtime_error);
    program.Signal(SIGKILL);
}

TEST(EmulatorProgram, HelpPrintsAUsageLineAndEnds)
{
    TempFolder folder;
    const fs::path output = folder.path() / "output.txt";
    test_support::ChildProcess program(fs::path(K5T_BINARY_DIR) / "emulator" / "emulator", {"--help"},
                                       folder.path(), {{"QT_QPA_PLATFORM", "offscreen"}}, output);
    int status = -1;
    ASSERT_TRUE(program.Ended(20000, &status));
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(ReadText(output).starts_with("Использование: emulator [-d | -m]")) << ReadText(output);
}
