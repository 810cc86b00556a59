// DSP and keyboard program uploads against a scripted instrument: the bytes of each chunk and
// read-back, the outcome of the check, a failed chunk (error status, silence, dropped
// connection), and programs refused before anything goes out.
#include "ClientFixtures.h"
#include "client/ProgramUpload.h"

#include <gtest/gtest.h>

using namespace client_test;
using namespace scripted;

namespace {

// The same answer serves the reset that opens every script here and the one that closes a DSP
// upload. The reset an upload starts with is answered under Id 2 instead.
const Bytes kResetAnswer = Answer(XR_RESET, 1, 0, 1, 0x20);

// Byte i is i * 7 + 3 cut to eight bits, a pattern that repeats every 256 bytes: a chunk taken
// from offset 256 or 512 begins 03 0A, while the program itself begins 2F 00. `size` must be at
// least 2, as the first two bytes are written unconditionally.
Bytes Program(std::size_t size)
{
    Bytes program(size);
    for (std::size_t i = 0; i < size; ++i)
        program[i] = static_cast<std::uint8_t>(i * 7 + 3);
    // These two bytes decide whether the tool accepts the file: 2F 00 and DF 00 go through in
    // these tests, 2F 01 is refused as a bad format.
    program[0] = 0x2F;
    program[1] = 0x00;
    return program;
}

// Copies by iterators, so zero bytes survive. Built as a C string, a program would end after its
// first byte, since the second is 00.
std::string Text(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// The range is not checked: `from + count` must not pass the end of `bytes`. Part(program, 512,
// 489) of 1001 bytes takes the bytes 512 to 1000.
Bytes Part(const Bytes& bytes, std::size_t from, std::size_t count)
{
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.begin() + static_cast<std::ptrdiff_t>(from + count));
}

// What stands before the data in each DSP chunk and read-back: parameter, offset and size, two
// bytes each. Keyboard chunks give address and size four bytes each.
Bytes BootRom(std::size_t offset, std::size_t size)
{
    return Le(P_BOOTROM, 2) + Le(offset, 2) + Le(size, 2);
}

// A program of 1001 bytes: written as 512 and 489 + 1 pad byte, read back as 512 and 489.
TEST(ProgramUploadTest, DspUploadWritesReadsBackAndReportsWhatHappened)
{
    const Bytes program = Program(1001);
    const Bytes tail = Part(program, 512, 489) + Bytes{0};
    // `scripted::Answer` pairs an expected request with its reply as a Step, while the plain
    // `Answer` builds the reply's bytes. The writes and read-backs that follow all keep this
    // reset's Id 2.
    const Step reset = scripted::Answer(ToolRequest(XR_RESET, 2, 1, 0x20), Answer(XR_RESET, 2, 0, 1, 0x20));
    const Bytes write1 = ToolRequest(XR_SET, 2, 1, 0x20, BootRom(0, 512) + Part(program, 0, 512));
    const Bytes write2 = ToolRequest(XR_SET, 2, 1, 0x20, BootRom(512, 490) + tail);
    // A write is confirmed by its offset and size alone, without the data, so only a read-back can
    // show what was stored.
    const auto written = [](std::size_t offset, std::size_t size, std::int16_t status = 0) {
        return Answer(XR_SET, 2, status, 1, 0x20, BootRom(offset, size));
    };
    const Bytes read1 = ToolRequest(XR_GET, 2, 1, 0x20, BootRom(0, 512));
    const Bytes read2 = ToolRequest(XR_GET, 2, 1, 0x20, BootRom(512, 489));
    const Bytes back1 = Answer(XR_GET, 2, 0, 1, 0x20, BootRom(0, 512) + Part(program, 0, 512));
    // The announced size stays 489 whatever `data` holds. A good answer therefore carries 490
    // bytes, the pad included, and the short one announces 489 with only 100 behind it.
    const auto back2 = [&](std::size_t offset, const Bytes& data) {
        return Answer(XR_GET, 2, 0, 1, 0x20, BootRom(offset, 489) + data);
    };
    Bytes differing = tail;
    // Flips a single bit in the second chunk, at program byte 512 + 300 = 812, so the check has to
    // compare contents beyond the first chunk.
    differing[300] ^= 1;
    const Step writes[] = {scripted::Answer(write1, written(0, 512)), scripted::Answer(write2, written(512, 490))};
    // Expected after failures as well as after success, except when the connection is gone and
    // there is nothing to send it on.
    const Step finalReset = scripted::Answer(ResetRequest(1), kResetAnswer);

    struct Case {
        const char* name;
        std::vector<Step> steps; // after the reset and the first written chunk
        std::vector<std::string> errors; // none: the upload was verified
        bool connected;
    };
    // One error box for the click: what stopped the upload and how far it went.
    const std::string kRecovered = std::string("\n").append(client::kConnectionRecovered);
    // Every failing write below is the second one, so the 512 bytes of the first chunk are what
    // the instrument has confirmed by then.
    const std::string kConfirmed512 = "\nПрограмма в приборе записана не полностью: прибор подтвердил запись 512 байт с адреса 0";
    const Case cases[] = {
        {"verified",
         {writes[1], scripted::Answer(read1, back1), scripted::Answer(read2, back2(512, tail)), finalReset},
         {}, true},
        {"a byte differs",
         {writes[1], scripted::Answer(read1, back1), scripted::Answer(read2, back2(512, differing)), finalReset},
         {client::kVerifyFailed}, true},
        {"short read-back",
         {writes[1], scripted::Answer(read1, back1), scripted::Answer(read2, back2(512, Part(tail, 0, 100))), finalReset},
         {client::kVerifyFailed}, true},
        {"another offset read back",
         {writes[1], scripted::Answer(read1, back1), scripted::Answer(read2, back2(0, tail)), finalReset},
         {client::kVerifyFailed}, true},
        {"read-back silent", {writes[1], scripted::Answer(read1, back1), Step{read2, {}}, finalReset},
         {"Прибор не ответил на запрос XR_GET P_BOOTROM\nОшибка при проверке" + kRecovered}, true},
        {"error status", {scripted::Answer(write2, written(512, 490, -32766)), finalReset},
         {"Критическая ошибка в ответе -32766 на запрос XR_SET P_BOOTROM" + kConfirmed512}, true},
        {"silence", {Step{write2, {}}, finalReset}, {"Прибор не ответил на запрос XR_SET P_BOOTROM" + kConfirmed512 + kRecovered},
         true},
        {"dropped connection", {Step{write2, {}, After::Close}}, {LostDuring("XR_SET P_BOOTROM") + kConfirmed512 + kClosedLine},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Step> script = {scripted::Answer(ResetRequest(), kResetAnswer), reset, writes[0]};
        script.insert(script.end(), c.steps.begin(), c.steps.end());
        ConnectedTool f(script);
        Tool& tool = f.tool;
        const std::string file = f.folder.Write("dsp.bin", Text(program)).string();
        tool.view.openNames.push_back(file);
        bool enabledWhileWaiting = false;
        // Keeps a true value once seen, so the keyboard button being enabled during even one wait
        // fails the test.
        tool.socket.duringWait = [&] { enabledWhileWaiting = enabledWhileWaiting || tool.view.Enabled("btKeybUpdate"); };
        tool.unit.Click("btDSPUpdate");
        // The hook captures a local by reference and is meant for the upload only. Left in place,
        // it would also run in the waits below, when the button may rightly be enabled again.
        tool.socket.duringWait = nullptr;
        // After silence the reset goes out on a new connection.
        if (c.connected) {
            EXPECT_TRUE(tool.socket.ServeUntil([&] { return f.instrument.StepsDone() == script.size(); }));
        }
        EXPECT_EQ(tool.view.questions,
                  std::vector<std::string>{"Записать в прибор программу DSP из файла " + file + " (1001 байт)?"});
        EXPECT_EQ(tool.view.errors, c.errors);
        if (c.errors.empty()) {
            EXPECT_EQ(tool.view.messages, std::vector<std::string>{"Записанно и проверено 1001 байт"});
        }
        // The other upload must stay locked while this one runs, and afterwards comes back only if
        // there is still a connection.
        EXPECT_FALSE(enabledWhileWaiting);
        EXPECT_EQ(tool.view.Enabled("btKeybUpdate"), c.connected);
        EXPECT_EQ(f.instrument.Finish(), std::vector<std::string>{});
    }
}

// A program of exactly one chunk starting DF 00: one write, one read-back, nothing more.
TEST(ProgramUploadTest, AOneChunkProgramIsWrittenAndReadBackOnce)
{
    // 512 is even and exactly one chunk, so neither a pad byte nor an empty second chunk may
    // appear in the script.
    Bytes program = Program(512);
    program[0] = 0xDF;
    ConnectedTool f({scripted::Answer(ResetRequest(), kResetAnswer),
                     scripted::Answer(ToolRequest(XR_RESET, 2, 1, 0x20), Answer(XR_RESET, 2, 0, 1, 0x20)),
                     scripted::Answer(ToolRequest(XR_SET, 2, 1, 0x20, BootRom(0, 512) + program),
                                      Answer(XR_SET, 2, 0, 1, 0x20, BootRom(0, 512))),
                     scripted::Answer(ToolRequest(XR_GET, 2, 1, 0x20, BootRom(0, 512)),
                                      Answer(XR_GET, 2, 0, 1, 0x20, BootRom(0, 512) + program)),
                     scripted::Answer(ResetRequest(1), kResetAnswer)});
    f.tool.view.openNames.push_back(f.folder.Write("dsp.bin", Text(program)).string());
    f.tool.unit.Click("btDSPUpdate");
    // Waits for the closing reset's answer, so that the script has run to its end before Finish()
    // is checked.
    EXPECT_TRUE(f.tool.unit.Exchange().WaitForAnswer(1));
    EXPECT_EQ(f.tool.view.messages, std::vector<std::string>{"Записанно и проверено 512 байт"});
    EXPECT_EQ(f.instrument.Finish(), std::vector<std::string>{});
}

TEST(ProgramUploadTest, ProgramsRefusedBeforeAnythingGoesOut)
{
    struct Case {
        const char* name;
        // Holds the file's contents, not its name; "-" stands for a path where no file exists.
        std::string file; // empty: the dialog is cancelled
        const char* button;
        bool answer;
        std::vector<std::string> messages;
    };
    Bytes badFormat = Program(100);
    badFormat[1] = 0x01;
    // The sizes lie on either side of the allowed 2 to 65536 bytes. Cancelling the dialog or
    // declining the question must pass without any message.
    const Case cases[] = {
        {"70 000 bytes", Text(Program(70000)), "btDSPUpdate", true,
         {"Неправильный размер программы: 70000 байт (допустимо от 2 до 65536)"}},
        {"1 byte", Text(Bytes{0x2F}), "btDSPUpdate", true,
         {"Неправильный размер программы: 1 байт (допустимо от 2 до 65536)"}},
        {"2F 01", Text(badFormat), "btDSPUpdate", true, {client::kBadProgramFormat}},
        {"missing file", "-", "btDSPUpdate", true, {client::kOpenFileFailed}},
        {"missing keyboard file", "-", "btKeybUpdate", true, {client::kOpenFileFailed}},
        {"cancelled", "", "btDSPUpdate", true, {}},
        {"not confirmed", Text(Program(100)), "btDSPUpdate", false, {}},
        {"keyboard not confirmed", Text(Program(100)), "btKeybUpdate", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The script ends with the connection's own reset, leaving no step for a request from the
        // upload.
        ConnectedTool f({scripted::Answer(ResetRequest(), kResetAnswer)});
        Tool& tool = f.tool;
        if (c.file == "-")
            tool.view.openNames.push_back((f.folder.path() / "missing.bin").string());
        else if (!c.file.empty())
            tool.view.openNames.push_back(f.folder.Write("program.bin", c.file).string());
        tool.view.answers.push_back(c.answer);
        tool.unit.Click(c.button);
        EXPECT_EQ(tool.view.messages, c.messages);
        // A refusal is reported as a message; the error list is kept for uploads that fail.
        EXPECT_TRUE(tool.view.errors.empty());
        EXPECT_EQ(f.instrument.Finish(), std::vector<std::string>{});
    }
}

// 300 bytes: chunks of 256 and 44 bytes at the addresses 0 and 256, each answered in turn.
TEST(ProgramUploadTest, KeyboardUploadSendsChunksAtConsecutiveAddresses)
{
    const Bytes program = Program(300);
    // Each keyboard chunk has its own Id, counting on from the reset's 2: 3 for the bytes 0 to
    // 255, 4 for the 300 - 256 = 44 left.
    const auto chunk = [&](std::uint32_t id, std::size_t from, std::size_t count) {
        return ToolRequest(XR_SET, id, 1, 0x40,
                           Le(P_KEYBOARD_PROGRAM, 2) + Le(from, 4) + Le(count, 4) + Part(program, from, count));
    };
    // The reply names only the parameter, with no address or size, so the Id is what ties it to
    // its chunk.
    const auto answer = [](std::uint32_t id, std::int16_t status) {
        return Answer(XR_SET, id, status, 1, 0x40, Le(P_KEYBOARD_PROGRAM, 2));
    };
    const Step reset = scripted::Answer(ToolRequest(XR_RESET, 2, 1, 0x20), Answer(XR_RESET, 2, 0, 1, 0x20));
    struct Case {
        const char* name;
        std::vector<Step> steps; // after the reset
        std::vector<std::string> errors;
    };
    // An error status on the first chunk is reported as nothing written, but a connection lost at
    // the same point only as nothing confirmed, since no reply tells what the instrument did.
    // Silence on the second chunk leaves 256 bytes confirmed and, unlike in the DSP upload, ends
    // with the connection closed.
    const Case cases[] = {
        {"answered", {scripted::Answer(chunk(3, 0, 256), answer(3, 0)), scripted::Answer(chunk(4, 256, 44), answer(4, 0))}, {}},
        // One error box for the click: what stopped the upload and how far it went.
        {"error status", {scripted::Answer(chunk(3, 0, 256), answer(3, -32766))},
         {"Критическая ошибка в ответе -32766 на запрос XR_SET P_KEYBOARD_PROGRAM; в прибор ничего не записано"}},
        {"silence", {scripted::Answer(chunk(3, 0, 256), answer(3, 0)), Step{chunk(4, 256, 44), {}}},
         {"Прибор не ответил на запрос XR_SET P_KEYBOARD_PROGRAM\nПрограмма в приборе записана не полностью: "
          "прибор подтвердил запись 256 байт с адреса 0\nПрибор не отвечает в отведённое время\n" +
          std::string(client::kConnectionClosed)}},
        {"dropped connection", {Step{chunk(3, 0, 256), {}, After::Close}},
         {LostDuring("XR_SET P_KEYBOARD_PROGRAM") +
          "\nПрограмма в приборе записана не полностью: прибор не подтвердил запись ни одного байта с адреса 0" +
          kClosedLine}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No read-back and no closing reset follow the chunks here, unlike in a DSP upload.
        std::vector<Step> script = {scripted::Answer(ResetRequest(), kResetAnswer), reset};
        script.insert(script.end(), c.steps.begin(), c.steps.end());
        ConnectedTool f(script);
        Tool& tool = f.tool;
        const std::string file = f.folder.Write("keyboard.bin", Text(program)).string();
        tool.view.openNames.push_back(file);
        tool.unit.Click("btKeybUpdate");
        EXPECT_EQ(tool.view.questions,
                  std::vector<std::string>{"Записать в прибор программу клавиатуры из файла " + file + " (300 байт)?"});
        EXPECT_EQ(tool.view.errors, c.errors);
        // Holds for the successful case too: a keyboard upload that was answered in full shows no
        // message.
        EXPECT_TRUE(tool.view.messages.empty());
        EXPECT_EQ(tool.view.Enabled("btDSPUpdate"), tool.unit.IsConnected());
        EXPECT_EQ(f.instrument.Finish(), std::vector<std::string>{});
    }
}

} // namespace
