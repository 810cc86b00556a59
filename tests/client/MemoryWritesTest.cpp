// Memories and tables written from series files through the developer page's XR_SET against a
// scripted instrument: the bytes of each chunk, each chunk acknowledged before the next, a
// failed chunk (error status, silence, dropped connection), and the writes refused before
// anything goes out.
#include "ClientFixtures.h"
#include "client/MemoryWrites.h"

#include <gtest/gtest.h>

using namespace client_test;
using namespace scripted;
using namespace std::chrono_literals;

namespace {

// Drives the page's XR_SET button with a scripted instrument at the other end, and compares both
// the bytes sent and what the window shows afterwards. A test writes a series file to a temporary
// folder, queues its name for the open dialog, checks a parameter's radio button and clicks. EPROM
// data goes out in chunks that each wait for their answer, a table goes out as one request. The
// reset made on connecting takes Id 1, so the first write carries Id 2 and later ones count on.
// Finish comes last, and the list it returns has to be empty.
const Bytes kResetAnswer = Answer(XR_RESET, 1, 0, 1, 0x20);

std::string Prn(std::size_t count, double y)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += std::to_string(i) + "\t" + std::to_string(y) + "\r\n";
    return text;
}

// An EPROM chunk of `count` values 500 (0.5 in the file) at `address`.
Bytes EpromChunk(std::uint32_t id, std::uint32_t address, std::uint32_t count)
{
    // The address and the length both count bytes, not values: 498 values announce 996, and the
    // whole body is 2 + 4 + 4 + 996 = 1006 bytes.
    Bytes body = Le(P_EPROM, 2) + Le(address, 4) + Le(2 * count, 4);
    for (std::uint32_t i = 0; i < count; ++i)
        body = body + Le(500, 2);
    return ToolRequest(XR_SET, id, 1, 0x40, body);
}

// The answer echoes the chunk's address and byte count.
Bytes EpromAnswer(std::uint32_t id, std::int16_t status, std::uint32_t address, std::uint32_t count)
{
    // The values themselves do not come back: the answer's body is 10 bytes however long the chunk
    // was.
    return Answer(XR_SET, id, status, 1, 0x40, Le(P_EPROM, 2) + Le(address, 4) + Le(2 * count, 4));
}

TEST(MemoryWritesTest, EpromOfAThousandPointsGoesOutAsThreeAcknowledgedChunks)
{
    // The 1000 values split into 498, 498 and 4. A full chunk moves the byte address on by 996,
    // which gives the starts 256, 1252 and 2248.
    ConnectedTool f({scripted::Answer(ResetRequest(), kResetAnswer),
               // A late answer: the wait turns at least once.
               Step{EpromChunk(2, 0x100, 498), {Chunk{EpromAnswer(2, 0, 0x100, 498), 30ms}}},
               scripted::Answer(EpromChunk(3, 0x100 + 996, 498), EpromAnswer(3, 0, 0x100 + 996, 498)),
               scripted::Answer(EpromChunk(4, 0x100 + 1992, 4), EpromAnswer(4, 0, 0x100 + 1992, 4))});
    Tool& tool = f.tool;
    // Every chunk is answered: the fixture's short answer times would only let a loaded machine cut the write.
    tool.unit.SetWriteWaitMs(5000);
    tool.unit.Exchange().SetAnswerWaitMs(5000);
    const std::string file = f.folder.Write("eprom.prn", Prn(1000, 0.5)).string();
    tool.view.SetChecked("rbP_EPROM", true);
    tool.view.SetText("edROM_RAM_address", "0x100");
    tool.view.openNames.push_back(file);
    std::vector<bool> enabledWhileWaiting;
    // Runs while the tool waits for an answer and notes whether one of three controls could be
    // used just then. A true would mean that the user could start another request in the middle of
    // the write.
    tool.socket.duringWait = [&] {
        enabledWhileWaiting.push_back(tool.view.Enabled("gbSendCommand") || tool.view.Enabled("btUserSetEthernet") ||
                                      tool.view.Enabled("btDSPUpdate"));
    };
    tool.unit.Click("btXR_SET");
    // The hook refers to a vector declared after the tool and so destroyed before it; it must not
    // stay set beyond this point.
    tool.socket.duringWait = nullptr;

    // The address typed as 0x100 is asked about in decimal, and the size is in bytes: 1000 values
    // of two bytes.
    EXPECT_EQ(tool.view.questions,
              std::vector<std::string>{"Записать в EPROM прибора 2000 байт с адреса 256 из файла " + file + "?"});
    EXPECT_EQ(tool.view.openFilters, std::vector<std::string>{client::kSeriesFilter});
    // The fields follow the chunks: the address ends just past the data, at 256 + 2000, and the
    // size is that of the last chunk, 4 values or 8 bytes.
    EXPECT_EQ(tool.view.Text("edROM_RAM_address"), "2256");
    EXPECT_EQ(tool.view.Text("edROM_RAM_size"), "8");
    EXPECT_TRUE(tool.view.messages.empty());
    EXPECT_TRUE(tool.view.errors.empty());
    // Without a single recorded wait the count of zero below would hold for nothing.
    ASSERT_FALSE(enabledWhileWaiting.empty());
    EXPECT_EQ(std::count(enabledWhileWaiting.begin(), enabledWhileWaiting.end(), true), 0);
    EXPECT_TRUE(tool.view.Enabled("gbSendCommand"));
    EXPECT_TRUE(tool.view.Enabled("btDSPUpdate"));
    EXPECT_EQ(f.instrument.Finish(), std::vector<std::string>{});
}

TEST(MemoryWritesTest, AFailedChunkStopsTheWriteAtItsAddress)
{
    struct Case {
        const char* name;
        Step secondChunk;
        std::vector<std::string> errors;
        // Stands for three things: a reset follows the failure, the tool ends connected, and its
        // command buttons are enabled again. A dropped connection has none of them.
        bool resetAfter;
    };
    // One error box for the click: what stopped the write and how far it went.
    const std::string kRecovered = std::string("\n").append(client::kConnectionRecovered);
    // Only acknowledged bytes count. The first chunk's 996 are confirmed; the second chunk went
    // out too but is left out of the total.
    const std::string confirmed = "\nДанные в приборе записаны не полностью: прибор подтвердил запись 996 байт с адреса 0";
    const Case cases[] = {
        {"error status", scripted::Answer(EpromChunk(3, 996, 498), EpromAnswer(3, -32766, 996, 498)),
         {"Критическая ошибка в ответе -32766 на запрос XR_SET P_EPROM" + confirmed}, true},
        {"silence", Step{EpromChunk(3, 996, 498), {}}, {"Прибор не ответил на запрос XR_SET P_EPROM" + confirmed + kRecovered},
         true},
        {"dropped connection", Step{EpromChunk(3, 996, 498), {}, After::Close},
         {LostDuring("XR_SET P_EPROM") + confirmed + kClosedLine}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No step exists for a third chunk at 1992, so a write that went on after the failure
        // would not fit the script.
        std::vector<Step> script = {scripted::Answer(ResetRequest(), kResetAnswer),
                                    scripted::Answer(EpromChunk(2, 0, 498), EpromAnswer(2, 0, 0, 498)), c.secondChunk};
        if (c.resetAfter)
            script.push_back(scripted::Answer(ResetRequest(1), kResetAnswer));
        ConnectedTool f(script);
        Tool& tool = f.tool;
        tool.view.SetChecked("rbP_EPROM", true);
        tool.view.openNames.push_back(f.folder.Write("eprom.prn", Prn(1000, 0.5)).string());
        tool.unit.Click("btXR_SET");
        // After silence the reset goes out on a new connection.
        if (c.resetAfter) {
            EXPECT_TRUE(tool.socket.ServeUntil([&] { return f.instrument.StepsDone() == script.size(); }));
        }
        EXPECT_EQ(tool.view.errors, c.errors);
        EXPECT_TRUE(tool.view.messages.empty());
        // The address field stays at the start of the chunk that failed, which is where the
        // confirmed data ends.
        EXPECT_EQ(tool.view.Text("edROM_RAM_address"), "996");
        EXPECT_EQ(tool.unit.IsConnected(), c.resetAfter);
        EXPECT_EQ(tool.view.Enabled("gbSendCommand"), c.resetAfter);
        EXPECT_EQ(f.instrument.Finish(), std::vector<std::string>{});
    }
}

TEST(MemoryWritesTest, WritesRefusedBeforeAnythingGoesOut)
{
    struct Case {
        const char* button;
        std::string file; // empty: the dialog is cancelled
        const char* address;
        bool answer;
        std::vector<std::string> errors;
    };
    std::string badLine = Prn(3, 0.5) + "abc\tdef\r\n";
    std::string seventy = Prn(2, 0.5) + "2\t70.0\r\n";
    const Case cases[] = {
        {"rbP_RF_OUT_LIST", Prn(600, 1), "0", true, {"В таблице больше 503 значений"}},
        {"rbP_CALIBR", Prn(504, 1), "0", true, {"В таблице больше 503 значений"}},
        {"rbP_EPROM", badLine, "0", true, {"В строке 4 файла <file> не число: «abc\tdef»; в прибор ничего не записано"}},
        {"rbP_EPROM", seventy, "0", true, {"Значение 70 в строке 3 не помещается в 16-битное слово"}},
        {"rbP_EPROM", " \r\n", "0", true, {"В файле нет точек"}},
        {"rbP_BOOTROM", Prn(10, 1), "65530", true, {"Адрес и число байт выходят за пределы памяти"}},
        {"rbP_RAM", Prn(10, 1), "0x1G", true, {"«Адрес»: «0x1G» не целое число; в прибор ничего не отправлено"}},
        {"rbP_EPROM", "", "0", true, {}},
        {"rbP_EPROM", Prn(10, 1), "0", false, {}},
        {"rbP_CALIBR", Prn(10, 1), "0", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " " + c.address + " " + c.file.substr(0, 20));
        // The script ends after the reset, so a write that slipped through would be a request
        // without a step.
        ConnectedTool f({scripted::Answer(ResetRequest(), kResetAnswer)});
        Tool& tool = f.tool;
        tool.view.SetChecked(c.button, true);
        tool.view.SetText("edROM_RAM_address", c.address);
        if (!c.file.empty())
            tool.view.openNames.push_back(f.folder.Write("table.prn", c.file).string());
        tool.view.answers.push_back(c.answer);
        tool.unit.Click("btXR_SET");
        // The expected text is completed in a copy, since the table is const and the folder's path
        // is known only once the tool exists. The 6 is the length of the placeholder.
        std::vector<std::string> errors = c.errors;
        for (std::string& error : errors)
            if (const auto at = error.find("<file>"); at != std::string::npos)
                error.replace(at, 6, (f.folder.path() / "table.prn").string());
        EXPECT_EQ(tool.view.errors, errors);
        EXPECT_TRUE(tool.view.messages.empty());
        EXPECT_EQ(f.instrument.Finish(), std::vector<std::string>{});
    }
}

TEST(MemoryWritesTest, TablesGoOutAsOneRequestEach)
{
    // Table values are scaled by 256: −1.5 becomes −384, or 0xFE80, 1 becomes 256 and 2 becomes
    // 512. The calibration table puts its byte count, 6 for three values, in front; the power list
    // and the curve do not. The frequency 5000000000 is 0x12A05F200, too wide for 32 bits, so it
    // goes as the low part 0x2A05F200 and a high word of 1. The last 1 is the checked hot table.
    ConnectedTool f({
        scripted::Answer(ResetRequest(), kResetAnswer),
        Echoed(ToolRequest(XR_SET, 2, 1, 0x20, Le(P_CALIBR, 2) + Le(6, 2) + Le(0xFE80, 2) + Le(0xFE80, 2) + Le(0xFE80, 2))),
        Echoed(ToolRequest(XR_SET, 3, 0, 0x21, Le(P_RF_OUT_LIST, 2) + Le(256, 2) + Le(256, 2))),
        // No file: the curve of the page's frequency and table is selected.
        Echoed(ToolRequest(XR_SET, 4, 1, 0x20, Le(P_REGUL_CURVE, 2) + Le(0x2A05F200, 4) + Le(1, 2) + Le(1, 2))),
        // A file chosen by its caller: no dialog, no question.
        // Its answer shows that the instrument has taken everything before it.
        scripted::Answer(ToolRequest(XR_SET, 5, 1, 0x20, Le(P_REGUL_CURVE, 2) + Le(512, 2)),
                         Answer(XR_SET, 5, 0, 1, 0x20, Le(P_REGUL_CURVE, 2))),
    });
    Tool& tool = f.tool;
    tool.view.SetChecked("rbP_CALIBR", true);
    tool.view.openNames.push_back(f.folder.Write("calibr.prn", Prn(3, -1.5)).string());
    tool.unit.Click("btXR_SET");
    tool.view.SetChecked("rbP_RF_OUT_LIST", true);
    tool.view.openNames.push_back(f.folder.Write("powers.prn", Prn(2, 1)).string());
    tool.unit.Click("btXR_SET");
    tool.view.SetChecked("rbP_REGUL_CURVE", true);
    tool.view.SetText("edREGUL_CURVE_Freq", "5000000000");
    tool.view.SetChecked("cbREGUL_CURVE_UseHotTable", true);
    tool.unit.Click("btXR_SET");
    // Two questions for three clicks: selecting a curve without a file asks nothing. It has to be
    // an ASSERT because the next line indexes the list.
    ASSERT_EQ(tool.view.questions.size(), 2u);
    // rfind from position 0 is a prefix test; the text after it is a temporary path that changes
    // from run to run.
    EXPECT_EQ(tool.view.questions[0].rfind("Записать в прибор калибровочную таблицу: 3 значений из файла ", 0), 0u);
    tool.unit.WriteTableFromFile(P_REGUL_CURVE, f.folder.Write("curve.prn", Prn(1, 2)).string());
    EXPECT_TRUE(tool.unit.Exchange().WaitForAnswer(5));
    EXPECT_EQ(tool.view.questions.size(), 2u);
    // The curve's click did open a dialog, the third, and with no name queued it counted as
    // cancelled; the call with a given file added none.
    EXPECT_EQ(tool.view.openFilters.size(), 3u);
    EXPECT_TRUE(tool.view.errors.empty());
    EXPECT_EQ(f.instrument.Finish(), std::vector<std::string>{});
}

} // namespace
