// The real programs as scripts/run starts them: the emulator from its build folder on port
// 8888, then Meltra with "-a 127.0.0.1:<port> -m sg" and data folders of the test's own, where
// the port is a relay of the test's own that passes every byte on to the emulator and reads the
// emulator's answers as they go by.
#include "ProgramRun.h"

#include "link/DevCommand.h"

using namespace program_test;

// SIGTERM while a start-up box waits for the user (the settings file is damaged): the box goes
// and Meltra ends as at any end, writing its settings and its device list.
TEST(MeltraProgram, SigtermWhileAStartUpBoxIsOpenEndsWithTheFilesSaved)
{
    const test_support::TempFolder folder;
    const fs::path& root = folder.path();
    const std::map<std::string, std::string> variables = MeltraFolders(root, "10.1.2.3\n");
    const fs::path data = root / "data";
    WriteFile(data / "settings.xml", "damaged");
    const fs::path output = root / "output.txt";
    test_support::ChildProcess meltra(fs::path(K5T_BINARY_DIR) / "app/meltra", {}, root, variables, output);
    // The box says in the program's log, on its standard error, that it waits for the user.
    EXPECT_TRUE(PollUntil(
        [&] {
            return ReadFile(output).find("Окно «Ошибка» ждёт ответа: Ошибка при загрузке настроек программы")
                   != std::string::npos;
        },
        std::chrono::seconds(20)))
        << ReadFile(output);
    ASSERT_NO_FATAL_FAILURE(EndWithSigterm(meltra));
    EXPECT_NE(ReadFile(data / "settings.xml").find("DefaultSettings"), std::string::npos);
    EXPECT_EQ(ReadFile(data / "IP_List.prn"), "10.1.2.3\r\n");
}

TEST(MeltraProgram, IdentifiesTheEmulatorAndEndsOnSigtermWithTheListSaved)
{
    const test_support::TempFolder folder;
    const fs::path& root = folder.path();
    const std::map<std::string, std::string> variables = MeltraFolders(root, "10.1.2.3\n127.0.0.1\n");
    const fs::path data = root / "data";
    // Program settings as a user's editor left them (LF); Meltra writes them back at its end.
    const std::string settings = "<?xml version='1.0' encoding='windows-1251'?>\n<Profile>\n"
                                 "\t<Item Name=\"DefaultSettings\">\n"
                                 "\t\t\t<Item Type=\"ProgramValue\" Name=\"SaveSettingsOnExit\" Value=\"true\"/>\n"
                                 "\t\t\t<Item Type=\"ProgramValue\" Name=\"SaveMainFrmPos\" Value=\"false\"/>\n"
                                 "\t\t\t<Item Type=\"ProgramValue\" Name=\"HideMainFrmToolBar\" Value=\"false\"/></Item>\n"
                                 "</Profile>\n";
    WriteFile(data / "settings.xml", settings);
    // The relation presets the build puts beside the program; the measurement window reads them.
    fs::copy_file(fs::path(K5T_SOURCE_DIR) / "app/Data/RelationPreset.xml", data / "RelationPreset.xml");
    // The emulator reads its own tables from its folder; Meltra's data lie in the test's folders.
    const fs::path build = K5T_BINARY_DIR;
    // The build puts the starting files beside the program.
    EXPECT_TRUE(fs::exists(build / "app/Data/k5t.ini"));
    EXPECT_TRUE(fs::exists(build / "app/Data/IP_List.prn"));
    const auto emulator = StartEmulator(variables);
    ASSERT_TRUE(Listening(8888));

    Relay relay(8888);
    test_support::ChildProcess meltra(build / "app/meltra", MeasureThrough(relay), root, variables);
    EXPECT_TRUE(Identified(relay));
    meltra.Signal(SIGTERM);
    int status = -1;
    ASSERT_TRUE(meltra.Ended(20000, &status));
    EXPECT_EQ(status, 0);
    // The choice of characteristics did not change: k5t.ini stays as the user wrote it (LF).
    EXPECT_EQ(ReadFile(data / "k5t.ini"), "calibr.txt\ncalibr.txt\ncalibr.txt\n");
    EXPECT_EQ(ReadFile(data / "IP_List.prn"), "10.1.2.3\r\n127.0.0.1\r\n");
    std::string saved;
    for (char c : settings)
        saved += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(ReadFile(data / "settings.xml"), saved);
    EXPECT_TRUE(fs::exists(root / "shared/Zelvar Shared/Detectors/calibr.txt"));
}

// k5t.ini lines that name no file there (a drive not mounted, a name written in UTF-8): Meltra
// warns at start, takes the default characteristic for those inputs and ends with the user's
// file as it was.
TEST(MeltraProgram, KeepsTheK5TIniLinesWhoseFilesAreNotFound)
{
    const test_support::TempFolder folder;
    const fs::path& root = folder.path();
    const std::map<std::string, std::string> variables = MeltraFolders(root, "127.0.0.1\n");
    const fs::path data = root / "data";
    const std::string ini = "D:\\chars\\a.txt\r\n\xD0\xB4\xD0\xB5\xD1\x82.txt\r\ncalibr.txt\r\n";
    WriteFile(data / "k5t.ini", ini);
    const fs::path build = K5T_BINARY_DIR;
    const auto emulator = StartEmulator(variables);
    ASSERT_TRUE(Listening(8888));

    Relay relay(8888);
    test_support::ChildProcess meltra(build / "app/meltra", MeasureThrough(relay), root, variables);
    EXPECT_TRUE(Identified(relay));
    ASSERT_NO_FATAL_FAILURE(EndWithSigterm(meltra));
    EXPECT_EQ(ReadFile(data / "k5t.ini"), ini);
}

// A fault of the program in the measurement window's profile code (planted: an index past the
// end while the window writes its profile for the undo state a click on "Фильтр" takes) leaves
// the check box's slot and ends Meltra at once; the fault's own words reach the log before the
// end, also in the text the profile passes on.
TEST(MeltraProgram, AFaultInTheProfileCodeReachesTheLogBeforeTheProgramEnds)
{
    PlantedMeltra run(K5T_PROFILE_FAULT);
    int status = 0;
    ASSERT_TRUE(run.meltra->Ended(60000, &status)) << run.Output();
    EXPECT_EQ(status, -1) << run.Output(); // aborted
    const std::string fault = "vector::_M_range_check: __n (which is 7) >= this->size() (which is 7)";
    EXPECT_NE(run.Output().find("Программа завершается из-за исключительной ситуации: Системная ошибка при "
                                "записи компонента XML файла.: " + fault),
              std::string::npos)
        << run.Output();
}


// "-a 127.0.0.1:8888 -m sg" with a file in the data folder's place, answered by a user who
// presses OK on every box: after the box that tells the data folder cannot be used, the
// measurement window cannot open, and a second box says so and why (k5t.ini lies in that
// folder); nothing else is boxed, and SIGTERM then ends Meltra.
TEST(MeltraProgram, AWindowThatCannotOpenOverAFileInTheDataFoldersPlaceSaysWhy)
{
    const test_support::TempFolder folder;
    const fs::path& root = folder.path();
    std::map<std::string, std::string> variables = MeltraFolders(root, "127.0.0.1\n");
    const fs::path data = root / "data-file";
    WriteFile(data, "a file where the data folder should be");
    const auto emulator = StartEmulator(variables);
    ASSERT_TRUE(Listening(8888));

    variables["K5T_DATA_DIR"] = data.string();
    Plant(variables, K5T_ANSWERS_EVERY_BOX);
    const fs::path output = root / "output.txt";
    test_support::ChildProcess meltra(fs::path(K5T_BINARY_DIR) / "app/meltra", {"-a", "127.0.0.1:8888", "-m", "sg"},
                                      root, variables, output);
    const std::string refused = "При активации окна связанного с группой параметров номер 1 произошла следующая "
                                "ошибка: Не удалось открыть файл конфигурации. Файл «" +
                                (data / "k5t.ini").string() + "»: на месте папки лежит файл.";
    EXPECT_TRUE(PollUntil([&] { return BoxesShown(ReadFile(output)).size() >= 2; }, std::chrono::seconds(60)))
        << ReadFile(output);
    ASSERT_NO_FATAL_FAILURE(EndWithSigterm(meltra));
    const std::vector<std::string> boxes = BoxesShown(ReadFile(output));
    ASSERT_EQ(boxes.size(), 2u) << ReadFile(output);
    EXPECT_TRUE(boxes[0].starts_with("Папку данных «" + data.string() + "» не удалось подготовить")) << boxes[0];
    EXPECT_EQ(boxes[1], refused);
}

// "-a 127.0.0.1:8888 -m sg -a 127.0.0.1:8888 -m dm", answered by a user who presses OK on every
// box: the second group names the instrument the first one's window uses, in the same words or
// as the name of its address ("localhost"), and is refused in the words of "Файл → Новый", in
// the one box of the start.
TEST(MeltraProgram, ASecondKeyGroupOnTheInstrumentInUseIsRefused)
{
    for (const char* second : {"127.0.0.1:8888", "localhost:8888"}) {
        SCOPED_TRACE(second);
        const test_support::TempFolder folder;
        const fs::path& root = folder.path();
        std::map<std::string, std::string> variables = MeltraFolders(root, "127.0.0.1\n");
        const auto emulator = StartEmulator(variables);
        ASSERT_TRUE(Listening(8888));

        Plant(variables, K5T_ANSWERS_EVERY_BOX);
        const fs::path output = root / "output.txt";
        test_support::ChildProcess meltra(fs::path(K5T_BINARY_DIR) / "app/meltra",
                                          {"-a", "127.0.0.1:8888", "-m", "sg", "-a", second, "-m", "dm"},
                                          root, variables, output);
        EXPECT_TRUE(
            PollUntil([&] { return !BoxesShown(ReadFile(output)).empty(); }, std::chrono::seconds(60)))
            << ReadFile(output);
        ASSERT_NO_FATAL_FAILURE(EndWithSigterm(meltra));
        EXPECT_EQ(BoxesShown(ReadFile(output)),
                  std::vector<std::string>{
                      "При активации окна связанного с группой параметров номер 2 произошла "
                      "следующая ошибка: Этот прибор уже используется"})
            << ReadFile(output);
    }
}

// A user starts a long measurement in the window "-m sg" opened: a sweep of 5001 points at
// averaging 12, or a frequency calibration of as many points, each portion of which the emulator
// measures for many seconds. SIGTERM, the user's Файл → "Выход", or SIGHUP (the terminal Meltra
// was started from closed) then ends Meltra at once, the RF output switched off, instead of after
// the portion's answer, and the device list and the settings are written as at any end.
TEST(MeltraProgram, SigtermOrExitDuringALongMeasurementEndsMeltraAtOnceWithTheRfOutputOff)
{
    struct Case {
        const char* start;
        int signal; // SIGUSR1: the planted user chooses "Выход"
    };
    for (const Case c :
         {Case{"sweep", SIGTERM}, Case{"calibration", SIGTERM}, Case{"sweep", SIGUSR1},
          Case{"calibration", SIGUSR1}, Case{"sweep", SIGHUP}}) {
        SCOPED_TRACE(std::string(c.start) + ", " + SignalName(c.signal));
        PlantedMeltra run(K5T_STARTS_A_LONG_MEASUREMENT, {{"K5T_TEST_START", c.start}});
        ASSERT_TRUE(PollUntil([&] { return test_support::RunsSentSince(run.relay.Sent(), 0) > 0; },
                              std::chrono::seconds(60)))
            << run.Output();
        const fs::path settings = run.folder.path() / "data/settings.xml";
        const auto written = fs::last_write_time(settings) - std::chrono::hours(1);
        fs::last_write_time(settings, written);
        const std::size_t before = run.relay.Sent().size();
        ASSERT_NO_FATAL_FAILURE(ExpectAnOrderlyEnd(
            run, EndAndTime(run, c.signal), std::string(c.start) + ", " + SignalName(c.signal),
            std::chrono::seconds(6)));
        EXPECT_EQ(test_support::RunsSentSince(run.relay.Sent(), before), 0);
        EXPECT_EQ(ReadFile(run.folder.path() / "data/IP_List.prn"), "127.0.0.1\r\n");
        EXPECT_GT(fs::last_write_time(settings), written);
    }
}

namespace {

// Whether a frequency plan went out in the 6-byte form, as it does to a К5Т-18 only.
bool WidePlanSent(const std::vector<std::uint8_t>& bytes)
{
    for (const test_support::SentRequest& request : test_support::SentRequests(bytes))
        if (request.header.Command == XR_SET && request.body.size() >= 2 &&
            (request.body[0] | request.body[1] << 8) == P_FREQUENCY &&
            FormatSize(request.header.FlagB) == 6)
            return true;
    return false;
}

} // namespace

// A user starts the measurement of each window as it stands and the link to the instrument is
// lost for a while (a cable pulled and put back): the sweep fails, its box is answered, and the
// RF-off of the stop could not reach the instrument. The power meter window's generator, set to
// its frequency, works on without a word to the instrument, so the window meets the lost link
// only when the user presses ■ (its stop fails and is boxed). Once the link is back, the user's
// Файл → "Выход", or closing the window, still switches the RF output off, and Meltra ends within
// the usual bounds, with no box; a link that never comes back costs one try, and "Выход" names in
// its one box the instrument whose output may still be on.
TEST(MeltraProgram, AnRfOffTheLostLinkKeptFromTheInstrumentGoesOutAtExit)
{
    struct Case {
        const char* mode;
        bool k5t18;
        bool linkBack;
        int stopTries; // connections the window's RF-off at the failure makes: the power meter's
                       // makes none
        bool idles;    // once set up, the window exchanges nothing until the user's ■
        int end; // SIGUSR1: the planted user chooses "Выход"; SIGUSR2: closes the window, then
                 // SIGTERM
    };
    for (const Case c :
         {Case{"sg", false, true, 2, false, SIGUSR1}, Case{"sg", true, true, 2, false, SIGUSR1},
          Case{"dm", false, true, 2, false, SIGUSR1}, Case{"gp", false, true, 0, true, SIGUSR1},
          Case{"dm", false, true, 2, false, SIGUSR2}, Case{"sg", false, false, 2, false, SIGUSR1},
          Case{"dm", false, false, 2, false, SIGUSR1}}) {
        SCOPED_TRACE(std::string(c.mode) + (c.k5t18 ? ", К5Т-18" : ", К5Т-04") +
                     (c.linkBack ? ", the link back" : ", the link lost for good") +
                     (c.end == SIGUSR1 ? ", Выход" : ", the window closed"));
        PlantedMeltra run(std::string(K5T_STARTS_A_LONG_MEASUREMENT) + ":" + K5T_ANSWERS_EVERY_BOX,
                          {{"K5T_TEST_START", "as it stands"}}, c.mode,
                          c.k5t18 ? K5T_CHOOSES_THE_K5T18 : nullptr);
        ASSERT_TRUE(PollUntil([&] { return test_support::RfOnSentSince(run.relay.Sent(), 0); },
                              std::chrono::seconds(60)))
            << run.Output();
        EXPECT_EQ(WidePlanSent(run.relay.Sent()), c.k5t18); // the model Meltra found
        run.relay.Cut();
        if (c.idles)
            run.meltra->Signal(SIGWINCH);
        // The sweep's failure is boxed; once the box is answered, the stop's RF-off meets the lost
        // link too: its connection and the one more a broken connection is given; its own box
        // tells the output may stay on.
        ASSERT_TRUE(
            PollUntil([&] { return !BoxesShown(run.Output()).empty(); }, std::chrono::seconds(60)))
            << run.Output();
        const int refused = run.relay.Refused();
        ASSERT_TRUE(PollUntil([&] { return run.relay.Refused() >= refused + c.stopTries; },
                              std::chrono::seconds(60)))
            << run.Output();
        ASSERT_TRUE(PollUntil(
            [&] { return BoxesStartingWith(run.Output(), 0, RfOffMayStayOn(run.relay)) > 0; },
            std::chrono::seconds(60)))
            << run.Output();
        const std::size_t boxes = BoxesShown(run.Output()).size();
        if (c.linkBack)
            run.relay.Restore();
        const std::size_t before = run.relay.Sent().size();
        auto chosen = std::chrono::steady_clock::now();
        run.meltra->Signal(c.end);
        if (c.end == SIGUSR2) { // Meltra goes on without the window: the RF-off comes all the same
            EXPECT_TRUE(
                PollUntil([&] { return test_support::RfOffSentSince(run.relay.Sent(), before); },
                          std::chrono::seconds(20)))
                << run.Output();
            chosen = std::chrono::steady_clock::now();
            run.meltra->Signal(SIGTERM);
        }
        int status = -1;
        ASSERT_TRUE(run.meltra->Ended(60000, &status)) << run.Output();
        EXPECT_LT(std::chrono::steady_clock::now() - chosen, std::chrono::seconds(6));
        EXPECT_EQ(status, 0) << run.Output();
        EXPECT_EQ(test_support::RfOffSentSince(run.relay.Sent(), before), c.linkBack)
            << run.Output();
        EXPECT_EQ(BoxesShownSince(run.Output(), boxes), c.linkBack ? std::vector<std::string>{}
                                   : std::vector<std::string>{RfOffNeverConfirmed(run.relay)})
            << run.Output();
    }
}

// A user walks a verification ("-m va04", "-m va18" against the emulator as a К5Т-18) with
// "Далее>>" to a step at which the instrument works: the frequency counter's first reading (the
// RF output on while the user reads the counter), the power meter's first reading (on at the
// level set), the first calibration (a sweep in progress). Файл → "Выход", SIGTERM or SIGINT
// there ends Meltra at once, the RF output switched off before.
struct VerificationStep {
    const char* name;
    const char* page;
    bool sweeps; // else the RF output is on
};

const VerificationStep kVerificationSteps[] = {
    {"Counter", "Введите частоту, которую показывает частотомер.", false},
    {"PowerMeter", "Введите мощность, которую показывает измеритель мощности", false},
    {"Calibration", "Происходит калибровка", true}};

void PrintTo(const VerificationStep& step, std::ostream* out)
{
    *out << step.name;
}

class VerificationStepEnd
    : public ::testing::TestWithParam<std::tuple<const char*, VerificationStep, int>> {};

TEST_P(VerificationStepEnd, EndsMeltraAtOnceWithTheRfOutputOff)
{
    const auto& [mode, walked, signal] = GetParam();
    const VerificationStep& step = walked; // named, not bound: a lambda below captures it
    PlantedMeltra run(K5T_WALKS_THE_VERIFICATION, {{"K5T_TEST_STEP", step.page}}, mode,
                      std::string(mode) == "va18" ? K5T_CHOOSES_THE_K5T18 : nullptr);
    ASSERT_TRUE(PollUntil(
        [&] { return run.Output().find("K5T_TEST: the step is in front") != std::string::npos; },
        std::chrono::seconds(180)))
        << run.Output();
    const std::size_t front = run.relay.Sent().size();
    ASSERT_TRUE(PollUntil(
        [&] {
            const std::vector<std::uint8_t> sent = run.relay.Sent();
            return step.sweeps ? test_support::RunsSentSince(sent, front) > 0
                               : test_support::RfOutputLeftOn(sent);
        },
        std::chrono::seconds(60)))
        << run.Output();
    ASSERT_NO_FATAL_FAILURE(ExpectAnOrderlyEnd(
        run, EndAndTime(run, signal),
        std::string(mode) + ", " + step.name + ", " + SignalName(signal), std::chrono::seconds(3)));
    EXPECT_FALSE(test_support::RfOutputLeftOn(run.relay.Sent()));
}

std::string
VerificationStepEndName(const ::testing::TestParamInfo<VerificationStepEnd::ParamType>& info)
{
    const auto& [mode, step, signal] = info.param;
    return std::string(mode) + "_" + step.name + "_" +
           (signal == SIGUSR1 ? "Exit" : SignalName(signal));
}

INSTANTIATE_TEST_SUITE_P(MeltraProgram, VerificationStepEnd,
                         ::testing::Combine(::testing::Values("va04", "va18"),
                                            ::testing::ValuesIn(kVerificationSteps),
                                            ::testing::Values(SIGUSR1, SIGTERM, SIGINT)),
                         VerificationStepEndName);
