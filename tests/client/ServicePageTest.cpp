// The service page and the developer controls against a scripted instrument: the registers of
// both logic devices through the RAM window, the LVDS commands, the ADC command bytes, the
// canned sequence and the answer body saved as a Windows text file.
#include "ClientFixtures.h"
#include "client/ServicePage.h"
#include "platform/cp1251.h"
#include "platform/files.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace client_test;
using namespace scripted;

namespace {

// The registers of the ADC logic device are reached in two steps: the register's number is written
// to kAdcRegister, then its value is written to or read from kAdcData. Exchanging the two requests
// would address whichever register was selected before.
constexpr std::uint32_t kAdcRegister = client::kAdcRegisterIndex;
constexpr std::uint32_t kAdcData = client::kAdcRegisterData;

TEST(ServicePageTest, CannedSequenceIsElevenPacketsOf218Bytes)
{
    // The averaging count ends up in the body of the last packet, low byte first: 6 gives 06 00
    // and 100 gives 64 00. The rest of the walk checks that the packets join without gaps.
    for (const auto& [averaging, last] : {std::pair{6, Bytes{0x04, 0x00, 0x06, 0x00}}, std::pair{100, Bytes{0x04, 0x00, 0x64, 0x00}}}) {
        const Bytes bytes = client::CannedSequence(static_cast<std::uint8_t>(averaging));
        ASSERT_EQ(bytes.size(), 218u);
        int packets = 0;
        std::size_t at = 0;
        Bytes body;
        while (at < bytes.size()) {
            // Both length checks are assertions because the lines after them take that many bytes
            // from the buffer; going on with a wrong length would read past its end.
            ASSERT_LE(at + HEADER_SIZE, bytes.size()) << "packet " << packets;
            const CommandHeader head = DecodeHeader(std::span(bytes).subspan(at).first<HEADER_SIZE>());
            EXPECT_EQ(head.Signature, PACKET_SIGNATURE);
            EXPECT_EQ(head.Status, 0);
            EXPECT_EQ(head.Id, 0u);
            ASSERT_LE(at + HEADER_SIZE + head.Length, bytes.size()) << "packet " << packets;
            // The body is overwritten on each pass, so after the loop it holds the last packet's
            // body, which is compared with the expected one.
            body.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at + HEADER_SIZE),
                        bytes.begin() + static_cast<std::ptrdiff_t>(at + HEADER_SIZE + head.Length));
            at += HEADER_SIZE + head.Length;
            ++packets;
        }
        EXPECT_EQ(packets, 11);
        EXPECT_EQ(body, last);
    }
}

TEST(ServicePageTest, DeveloperButtonSendsTheSequenceInOneWriteThenSweepAndReset)
{
    // The sweep's silence ends the connection: the reset made after it, while the connection opens
    // again, never goes out (nothing goes before the new connection's own reset); it is the
    // click's own, so only the sweep is told.
    ScriptedInstrument instrument({ResetStep(1), Echoed(client::CannedSequence(100)),
                                   Step{ToolRequest(XR_RUN, 2, 0, 0x41), {}}, ResetStep(1)});
    Tool tool;
    tool.Connect(instrument.Port());
    // The connection's own reset has to be answered before the click, so that the memo lines
    // counted below belong to the connection and the next line belongs to the button.
    ASSERT_TRUE(tool.unit.Exchange().WaitForAnswer(1));
    // The sweep is scripted without an answer, so the wait is cut to 200 ms to let the silence run
    // out quickly.
    tool.unit.Exchange().SetAnswerWaitMs(200);
    const std::size_t writes = tool.view.Lines("Memo1").size();
    tool.unit.Click("Button3");
    // Stops the test before the next line indexes the memo at a place that does not exist. That
    // first new line must report all 218 bytes, which shows the eleven packets left as a single
    // write.
    ASSERT_GT(tool.view.Lines("Memo1").size(), writes);
    EXPECT_EQ(tool.view.Lines("Memo1")[writes], "Запись 218 байт данных");
    EXPECT_TRUE(tool.Reopened());
    EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
    EXPECT_EQ(tool.view.errors,
              std::vector<std::string>{ToldRecovered("Прибор не ответил на запрос XR_RUN")});
    EXPECT_TRUE(tool.view.messages.empty());
}

TEST(ServicePageTest, LvdsCommandKeepsFourteenBitsAndOnlyWhileConnected)
{
    struct Case {
        std::int64_t value;
        Bytes bytes;
    };
    // The value goes out low byte first, cut to 14 bits: 0xC1234 & 0x3FFF is 0x1234, sent as 34
    // 12, and -1 has all its bits set, so it becomes 0x3FFF, sent as FF 3F. The bytes 1 and 2
    // follow whatever the value is.
    const Case cases[] = {{16383, {0xFF, 0x3F, 1, 2}}, {0xC1234, {0x34, 0x12, 1, 2}}, {-1, {0xFF, 0x3F, 1, 2}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const Bytes request = ToolRequest(XR_SET, 1, 4, 0x10, Le(P_LVDS_COMMAND, 2) + c.bytes);
        ScriptedInstrument instrument({ResetStep(1), Step{request, {}}});
        Tool tool;
        tool.Connect(instrument.Port());
        // Ticked beforehand so that the check after the call proves that sending clears the box.
        tool.view.SetChecked("cbSignedFigers", true);
        tool.unit.Service().SendLvdsCommand(c.value);
        EXPECT_FALSE(tool.view.Checked("cbSignedFigers"));
        tool.Settle();
        EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
    }
    // This tool is never connected, so the command must leave nothing in the socket's list of sent
    // data.
    Tool offline;
    offline.unit.Service().SendLvdsCommand(5);
    EXPECT_TRUE(offline.socket.sent.empty());
}

// The code edit sends what it holds when that fits the command's 14 bits; other text is
// refused, naming the edit (it has no caption) and the range.
TEST(ServicePageTest, DacCodeGoesOnlyWhenItFitsFourteenBits)
{
    const Bytes request = ToolRequest(XR_SET, 1, 4, 0x10, Le(P_LVDS_COMMAND, 2) + Bytes{0xFF, 0x3F, 1, 2});
    ScriptedInstrument instrument({ResetStep(1), Step{request, {}}});
    Tool tool;
    tool.Connect(instrument.Port());
    // 0x3FFF is 16383, the largest code accepted, and the hexadecimal form is read as well as the
    // decimal one.
    tool.view.SetText("eDACCode", "0x3FFF");
    tool.unit.Click("bSetDAC");
    tool.Settle();
    EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
    // One text for each way to fail: trailing letters, which must not be read as 12; a large value
    // that SendLvdsCommand itself would cut to 14 bits; a negative one; and 16384, the first value
    // past the limit.
    for (const char* code : {"12a", "0xC1234", "-1", "16384"}) {
        SCOPED_TRACE(code);
        tool.view.errors.clear();
        // The number of writes is taken before the click, so an unchanged count afterwards shows
        // that the refusal came before anything was sent.
        const std::size_t sent = tool.socket.sent.size();
        tool.view.SetText("eDACCode", code);
        tool.unit.Click("bSetDAC");
        EXPECT_EQ(tool.socket.sent.size(), sent);
        EXPECT_EQ(tool.view.errors, std::vector<std::string>{"«eDACCode»: «" + std::string(code) +
                                                             "» — нужно целое число от 0 до 16383; в прибор ничего не отправлено"});
    }
}

TEST(ServicePageTest, DirectLvdsWrites)
{
    // 1000 is 0x03E8, hence the bytes E8 03, and here they are followed by 7 and 1. This command
    // goes out without a reset and bears the number 1, whereas the check box first makes reset 2
    // and then writes under number 3.
    ScriptedInstrument instrument({
        ResetStep(1),
        Echoed(ToolRequest(XR_SET, 1, 4, 0x10, Le(P_LVDS_COMMAND, 2) + Bytes{0xE8, 0x03, 7, 1})), // bSetRefFreq
        ResetStep(2),
        Echoed(ToolRequest(XR_SET, 3, 1, 0x10, Le(P_LVDS_ENABLE, 2) + Le(255, 2))),             // cbLVDSStatus
    });
    Tool tool;
    tool.Connect(instrument.Port());
    tool.view.SetText("eDACCode", "1000");
    tool.unit.Click("bSetRefFreq");
    // The box is set before its click is run: the handler takes the state it finds, and a ticked
    // box is expected to write 255.
    tool.view.SetChecked("cbLVDSStatus", true);
    tool.unit.Click("cbLVDSStatus");
    tool.Settle();
    EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
}

TEST(ServicePageTest, LvdsSendDropsTheDeviceBitsAboveFourAndAddsTheFlags)
{
    // The body holds the data's low byte, its high byte, the register and the device. Device 40 is
    // 0x28; its low four bits leave 0x08, and with the read box ticked the byte sent is 0x88.
    const Bytes body = Le(P_LVDS_COMMAND, 2) + Bytes{0x34, 0x12, 0x05, 0x88};
    // The two Answer functions differ, hence the qualified names: client_test::Answer builds the
    // bytes of an answer packet, and scripted::Answer joins a request and those bytes into a step
    // of the script.
    ScriptedInstrument instrument({ResetStep(1), ResetStep(2),
                                   scripted::Answer(ToolRequest(XR_SET, 3, 4, 0x10, body),
                                                    client_test::Answer(XR_SET, 3, 0, 4, 0x10, body))});
    Tool tool;
    tool.Connect(instrument.Port());
    tool.view.SetText("edDeviceAddressSend", "40");
    tool.view.SetText("edRegisterAddressSend", "5");
    // Hexadecimal and decimal texts are mixed on purpose: 52 is 0x34, and after the click the
    // edits show the values in the "0x" form.
    tool.view.SetText("edDataMSBSend", "0x12");
    tool.view.SetText("edDataLSBSend", "52");
    tool.view.SetChecked("cbReadSend", true);
    tool.unit.Click("btSendLVDSCommand");
    EXPECT_EQ(tool.view.Text("edDeviceAddressSend"), "0x08");
    EXPECT_EQ(tool.view.Text("edRegisterAddressSend"), "0x05");
    EXPECT_EQ(tool.view.Text("edDataLSBSend"), "0x34");
    // The answer fills the receive column.
    EXPECT_EQ(tool.view.Text("edDeviceAddressReceive"), "0x08");
    // The byte 0x88 is taken apart again on the way back: the address edit shows 0x08 without the
    // flag, and the flag ticks this box.
    EXPECT_TRUE(tool.view.Checked("cbReadReceive"));
    EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
}

// The rewritten "0x…" text is read back as hexadecimal: a second click sends the same.
TEST(ServicePageTest, PldRegistersLieAtTwiceTheirNumberAndASecondClickSendsTheSame)
{
    // Register 10 lies 20 bytes into the window and register 3 lies 6 bytes in, since each
    // register takes two bytes.
    const Bytes set = RamBody(client::kPldRegisters + 2 * 10, 2, Le(255, 2));
    const Bytes get = RamBody(client::kPldRegisters + 2 * 3, 2);
    const Bytes answer = RamBody(client::kPldRegisters + 6, 2, Le(0x5A, 2)); // read as 16-bit values
    // Each click makes a reset and then its request, so the three clicks use the numbers 2 and 3,
    // 4 and 5, 6 and 7. Both sends expect the same body, which is what proves that the rewritten
    // text still means 10 and 255.
    ScriptedInstrument instrument({ResetStep(1), ResetStep(2), RamSetStep(3, set), ResetStep(4), RamSetStep(5, set), ResetStep(6),
                                   scripted::Answer(ToolRequest(XR_GET, 7, 2, 0x40, get),
                                                    client_test::Answer(XR_GET, 7, 0, 4, 0x20, answer))});
    Tool tool;
    tool.Connect(instrument.Port());
    tool.view.SetText("edPLDAddressSend", "10");
    tool.view.SetText("edPLDDataSend", "255");
    tool.unit.Click("btPLDSend");
    EXPECT_EQ(tool.view.Text("edPLDAddressSend"), "0x0A");
    EXPECT_EQ(tool.view.Text("edPLDDataSend"), "0xFF");
    tool.unit.Click("btPLDSend");
    EXPECT_EQ(tool.view.Text("edPLDAddressSend"), "0x0A");

    tool.view.SetText("edPLDAddressReceive", "3");
    // The data edit of the receive row is output: text that is no number must neither stop the
    // read nor raise an error, and the answer replaces it.
    tool.view.SetText("edPLDDataReceive", "junk");
    tool.unit.Click("btPLDReceive");
    EXPECT_EQ(tool.view.Text("edPLDAddressReceive"), "0x03");
    EXPECT_EQ(tool.view.Text("edPLDDataReceive"), "0x5A");
    EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
    EXPECT_TRUE(tool.view.errors.empty());
}

TEST(ServicePageTest, ResultReadsRegisters15To8)
{
    // Listed in reading order, from register 15 down to register 8, so the 1 at index 5 belongs to
    // register 10. Each register adds eight bits to the result, with register 8 lowest: register
    // 10 stands two bytes up, and 1 * 256 * 256 is 65536.
    const std::uint16_t values[] = {0, 0, 0, 0, 0, 1, 0, 0};
    std::vector<Step> script{ResetStep(1)};
    for (int i = 0; i < 8; ++i) {
        // One register read uses three request numbers, so the reads begin at 2, 5, 8 and so on.
        // The value is answered under the last of the three, id + 2.
        const auto id = static_cast<std::uint32_t>(2 + 3 * i);
        for (Step& step : PldReadSteps(id, static_cast<std::uint16_t>(15 - i), PldValue(id + 2, values[i])))
            script.push_back(std::move(step));
    }
    ScriptedInstrument instrument(std::move(script));
    Tool tool;
    tool.Connect(instrument.Port());
    tool.unit.Click("btGetResult");
    EXPECT_EQ(tool.view.Text("edResult"), "65536");
    std::string log10Text = tool.view.Text("edResultLog10");
    ASSERT_GT(log10Text.size(), 2u) << log10Text;
    // The mark after the first digit depends on the decimal separator in use, while std::stod in
    // the default C locale needs a point. The logarithm of 65536 has one digit before the mark, so
    // the mark is at index 1; the assertion above guards that access.
    log10Text[1] = '.';
    const double log10 = std::stod(log10Text);
    // The narrow tolerance requires the text to carry about thirteen correct decimals, so a value
    // shortened for display would fail.
    EXPECT_NEAR(log10, 4.816479930623699, 1e-13);
    EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
    EXPECT_TRUE(tool.view.errors.empty());
}

// A read without a full answer of its own gives no value: the result stops at it, telling what
// happened to that read.
TEST(ServicePageTest, ResultStopsAtTheFirstReadWithoutAFullAnswerAndTellsWhy)
{
    struct Case {
        const char* what;
        // What the instrument sends in reply to the third read; an empty list means that no answer
        // comes.
        std::vector<Chunk> third;
        After after;
        std::string message;
        bool stops; // the stream ended and the new connection's reset goes unanswered: told with the stop
        const char* refusal = nullptr; // told in its own error box before it
    };
    const std::uint32_t third = 2 + 3 * 2 + 2; // the read of register 13
    // A complete answer with the value 7, from which the second case sends the first ten bytes.
    const Bytes answer = client_test::Answer(XR_GET, third, 0, 5, 0x20, RamBody(kAdcData, 2, Le(7, 2)));
    const Case cases[] = {
        {"silence", {}, After::Keep, "Прибор не ответил на запрос XR_GET P_RAM (регистр 13 АЦП ПЛИС)", true},
        // Nothing of its body came: the select's echo before it holds no value of the register.
        {"an answer cut in its header", {Chunk{Bytes(answer.begin(), answer.begin() + 10)}}, After::Keep,
         "Прибор передал неполный ответ на запрос XR_GET P_RAM (регистр 13 АЦП ПЛИС)", true},
        {"a short answer", {Chunk{client_test::Answer(XR_GET, third, 0, 2, 0x40, RamBody(kAdcData, 2))}}, After::Keep,
         "Неполный ответ прибора на чтение регистра 13 АЦП ПЛИС: 10 байт вместо 12", false},
        {"an error status",
         {Chunk{client_test::Answer(XR_GET, third, XR_PLD_ERROR, 2, 0x40, RamBody(kAdcData, 2, Le(0, 2)))}}, After::Keep,
         "Прибор отказал в чтении регистра 13 АЦП ПЛИС: XR_PLD_ERROR", false,
         "Критическая ошибка в ответе -32762 на запрос XR_GET P_RAM"},
        {"the connection closed", {}, After::Close, LostDuring("XR_GET P_RAM (регистр 13 АЦП ПЛИС)") + kClosedLine, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Step> script{ResetStep(1)};
        for (int i = 0; i < 3; ++i) {
            const auto id = static_cast<std::uint32_t>(2 + 3 * i);
            // Registers 15 and 14 are answered properly with 1, and the third read, of register
            // 13, gets the answer of the case. The script ends there, so no step is provided for
            // register 12.
            for (Step& step : PldReadSteps(id, static_cast<std::uint16_t>(15 - i), i < 2 ? PldValue(id + 2, 1) : c.third))
                script.push_back(std::move(step));
        }
        // The last step in the script is the read of register 13, so a closing connection takes
        // effect after that request and not during the earlier reads.
        script.back().after = c.after;
        ScriptedInstrument instrument(std::move(script));
        Tool tool;
        tool.Connect(instrument.Port());
        tool.unit.Exchange().SetAnswerWaitMs(200);
        tool.unit.Click("btGetResult");
        // Silence and a cut answer end the connection, and their message is combined with the stop
        // in one box. In the other cases the message stands alone, or comes second after the box
        // for the refused status.
        if (c.stops) {
            EXPECT_TRUE(tool.view.messages.empty());
            EXPECT_EQ(tool.view.errors, std::vector<std::string>{ToldWithTheStop(c.message)});
        } else {
            std::vector<std::string> errors{c.message};
            if (c.refusal)
                errors.insert(errors.begin(), c.refusal);
            EXPECT_EQ(tool.view.errors, errors);
        }
        // Two registers were read successfully, yet the result stays empty: a partial sum must not
        // be shown as a measurement.
        EXPECT_EQ(tool.view.Text("edResult"), "");
        EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
    }
}

// A register pair takes the value and its high byte; Start without the delay reads nothing.
TEST(ServicePageTest, FiltersStartAndChannelReads)
{
    // Describes one register write as the script expects it: a reset, the register's number, then
    // the value. That uses three request numbers, which is why the writes below start at 2, 5 and
    // 8.
    const auto write = [](std::uint32_t id, std::uint16_t reg, std::uint16_t value) {
        return std::vector<Step>{ResetStep(id), RamSetStep(id + 1, RamBody(kAdcRegister, 2, Le(reg, 2))),
                                 RamSetStep(id + 2, RamBody(kAdcData, 2, Le(value, 2)))};
    };
    std::vector<Step> script{ResetStep(1)};
    // 4660 is 0x1234: register 2 takes the whole value and register 3 takes 0x1234 >> 8, which is
    // 0x12. The write of 0 to register 6 belongs to the Start button. The loop copies each list
    // because the elements of an initializer list are const and their steps could not be moved
    // out.
    for (auto steps : {write(2, 2, 0x1234), write(5, 3, 0x12), write(8, 6, 0)})
        for (Step& step : steps)
            script.push_back(std::move(step));
    script.push_back(ResetStep(11));
    // Channel item 2 is read 16 bytes after the start of the window, eight bytes for a channel.
    script.push_back(Step{ToolRequest(XR_GET, 12, 2, 0x40, RamBody(kAdcRegister + 16, 8)), {}});
    ScriptedInstrument instrument(std::move(script));
    Tool tool;
    tool.Connect(instrument.Port());
    tool.unit.Exchange().SetAnswerWaitMs(200);
    tool.view.SetText("edVideo_Filter", "4660");
    tool.unit.Click("btSetVideoFilter");
    tool.view.SetChecked("cbUseDelay", false);
    tool.unit.Click("btStart");
    tool.view.SetItemIndex("rgADCChannel", 2);
    tool.unit.Click("btADCRead");
    EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
    // The channel read is left unanswered, the new connection's reset too: one box tells both.
    EXPECT_TRUE(tool.view.messages.empty());
    EXPECT_EQ(tool.view.errors, std::vector<std::string>{
                                    ToldWithTheStop("Прибор не ответил на запрос XR_GET P_RAM")});
}

TEST(ServicePageTest, Ads1256CommandsAndTheGainGoThroughTheCommandWindow)
{
    // The control block that follows the data: the number of bytes to send, then the channels as
    // bits. With the second channel unticked the bits are 1 + 4 = 5. The gain command below
    // differs in its count, which is 3.
    const Bytes control = RamBody(client::kAdcCommandControl, 8, Le(1, 2) + Le(5, 2) + Le(0, 4));
    // The data bytes fill the 16-bit words of the window from the last one backwards: the single
    // byte 240 (0xF0) sits at the end, and the gain's 0x52, 0x00, 0x03 read as 0, 3, 0, 82. In
    // both commands the data is written before the control block, under one reset.
    ScriptedInstrument instrument({
        ResetStep(1),
        // SELFCAL: one byte to the channels 1 and 3.
        ResetStep(2), RamSetStep(3, RamBody(kAdcRegister, 8, Le(0, 6) + Le(240, 2))), RamSetStep(4, control),
        // The gain: register 2 written with the range's index.
        ResetStep(5), RamSetStep(6, RamBody(kAdcRegister, 8, Le(0, 2) + Le(3, 2) + Le(0, 2) + Le(82, 2))),
        RamSetStep(7, RamBody(client::kAdcCommandControl, 8, Le(3, 2) + Le(5, 2) + Le(0, 4))),
    });
    Tool tool;
    tool.Connect(instrument.Port());
    tool.view.SetChecked("cbADC2", false);
    // A leftover value in a byte that the one-byte command does not use; choosing the command must
    // bring it back to 0x00, or it would go out in the window.
    tool.view.SetText("edADCWrite1byte", "17");
    // The script has no steps for these three clicks, so a request from one of them would take the
    // place of the expected reset 2.
    for (const int item : {4, 5, 15}) { // RREG, WREG and NO COMMAND send nothing
        tool.view.SetItemIndex("rgADS1256Commands", item);
        tool.unit.Click("rgADS1256Commands");
    }
    tool.view.SetItemIndex("rgADS1256Commands", 6);
    tool.unit.Click("rgADS1256Commands");
    // Index 0 stands for one byte. Picking the command sets the count and the byte edits as well
    // as sending, so the page shows what went out.
    EXPECT_EQ(tool.view.ItemIndex("rgNumberOfBytes"), 0);
    EXPECT_EQ(tool.view.Text("edADCWrite4byte"), "0xF0");
    EXPECT_EQ(tool.view.Text("edADCWrite1byte"), "0x00");
    // The item's index is itself the value sent, so 3 appears as the third data byte of the gain
    // command.
    tool.view.SetItemIndex("cobSetPGA", 3);
    tool.unit.Click("btSetPGA");
    EXPECT_EQ(tool.view.Text("edADCWrite4byte"), "0x52");
    EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
    EXPECT_TRUE(tool.view.errors.empty());
}

TEST(ServicePageTest, AnswerBodySavesAsWindowsText)
{
    TempFolder dir;
    const auto file = dir.path() / "body.prn";
    Tool tool;
    // The Cyrillic line makes the encoding visible: it takes two bytes a letter in UTF-8 and one
    // in Windows-1251, so an unconverted save would differ. The last line gets its CRLF too.
    tool.view.SetLines("mReadBody", {"24", "-5", "Ответ"});
    tool.view.saveNames = {""};
    tool.unit.Click("btSaveMemoToFile");
    EXPECT_FALSE(std::filesystem::exists(file));
    tool.view.saveNames = {file.string()};
    tool.unit.Click("btSaveMemoToFile");
    EXPECT_EQ(platform::ReadWholeFile(file), "24\r\n-5\r\n" + platform::Utf8ToCp1251("Ответ") + "\r\n");
    const std::filesystem::directory_iterator files(dir.path());
    // An end iterator must not be dereferenced, so an empty folder has to stop the test here.
    ASSERT_NE(files, std::filesystem::directory_iterator());
    EXPECT_EQ(files->path(), file); // no temporary left
    // A character Windows-1251 has no byte for: named, and the file stays as it was.
    tool.view.SetLines("mReadBody", {"24", "Ответ ≈ 5"});
    tool.view.saveNames = {file.string()};
    tool.unit.Click("btSaveMemoToFile");
    EXPECT_EQ(tool.view.errors, std::vector<std::string>{"Символ «≈» нельзя сохранить в кодировке Windows-1251; файл " +
                                                         file.string() + " не записан"});
    // The text is refused before the existing file is touched: the first line, "24", could be
    // encoded, but no part of the new text reaches the disk.
    EXPECT_EQ(platform::ReadWholeFile(file), "24\r\n-5\r\n" + platform::Utf8ToCp1251("Ответ") + "\r\n");
    // The page adds to this list, so the previous error is removed before the next one is
    // compared.
    tool.view.errors.clear();
    tool.view.SetLines("mReadBody", {"24"});
    // The parent folder does not exist and the save does not create it, so this reaches the write
    // error, as opposed to the encoding error above.
    const auto nowhere = dir.path() / "missing" / "body.prn";
    tool.view.saveNames = {nowhere.string()};
    tool.unit.Click("btSaveMemoToFile");
    EXPECT_EQ(tool.view.errors, std::vector<std::string>{"Не удалось записать в файл: " + nowhere.string()});
}

} // namespace
