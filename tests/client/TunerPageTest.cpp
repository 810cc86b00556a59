// The tuner page against a scripted instrument: the bytes each button sends, the limits
// refused field by field, the confirmations, and the reads the DAC saves and the repair-time
// reset wait for.
#include "ClientFixtures.h"
#include "client/TunerPage.h"

#include <gtest/gtest.h>

using namespace client_test;
using namespace scripted;

namespace {

// Clicks the tuner page's buttons in a tool connected to a scripted instrument and compares the
// requests byte by byte. Each script lists the expected requests in order, starting with the reset
// sent on connecting; Finish() must then return an empty list. Answers to the page's questions are
// queued in view.answers before the click, and the questions and errors it raised are read back
// afterwards. FillLimits() and LimitWords() describe the same limits as field texts and as sent
// words, so a change to one needs the other changed too.
const Bytes kMinMaxId = Le(P_MINMAX, 2);

// The limits group filled with values that all pass.
void FillLimits(client::ControlModel& view)
{
    // Frequencies are in megahertz and powers in dBm, with the comma as decimal separator. Tests
    // overwrite single fields afterwards, so whatever they leave alone must pass the checks.
    view.SetText("edMinFreq", "10");
    view.SetText("edMaxFreq", "20001");
    view.SetText("edMinPower", "-10,7");
    view.SetText("edMaxPower", "10");
    view.SetText("ed24GHzPower", "1");
    view.SetText("edRefDac", "2000");
    view.SetText("edUnlevel420Dac", "300");
}

// The P_MINMAX words of FillLimits, with the reference DAC as given.
Bytes LimitWords(std::uint16_t refDac)
{
    // Two 6-byte frequencies in hertz and six 16-bit words make 24 bytes, or twelve words. Powers
    // are scaled by 256, so -10.7 becomes -2739 after rounding, and the last DAC value is shifted
    // left by four bits, 300 to 4800.
    return Le(10000000, 6) + Le(20001000000, 6) + Le(static_cast<std::uint16_t>(-2739), 2) + Le(2560, 2) +
           Le(256, 2) + Le(refDac, 2) + Le(0, 2) + Le(300 << 4, 2);
}

Bytes Sent(const Tool& tool, std::size_t from)
{
    // Needs a position no greater than the bytes sent so far. Taking it just before a click leaves
    // out what connecting had already sent.
    return Bytes(tool.socket.sent.begin() + static_cast<std::ptrdiff_t>(from), tool.socket.sent.end());
}

TEST(TunerPageTest, SetFrequencyWritesTheStartInHertzWiderThan32Bits)
{
    // 20001000000 does not fit 32 bits, whose limit is 4294967295, hence the 6-byte fields.
    const Bytes body = Le(P_FREQUENCY, 2) + Le(20001000000, 6) + Le(0, 6) + Le(0, 6);
    ScriptedInstrument instrument({ResetStep(1), ResetStep(2),
                                   scripted::Answer(ToolRequest(XR_SET, 3, 3, 0x60, body),
                                                    client_test::Answer(XR_SET, 3, 0, 3, 0x60, body))});
    Tool tool;
    tool.Connect(instrument.Port());
    tool.unit.Click("btSetFrequency");
    // The button works through the general frequency controls: it selects their parameter and
    // fills the start field in hertz.
    EXPECT_TRUE(tool.view.Checked("rbP_FREQUENCY"));
    EXPECT_EQ(tool.view.Text("edFREQUENCY_FreqStart"), "20001000000");
    // The script must run to its end before it is judged, so the test first waits until the answer
    // to request 3 has been taken in.
    EXPECT_TRUE(tool.socket.ServeUntil([&] { return tool.unit.Exchange().State().LastAnswerId == 3; }));
    EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
    EXPECT_TRUE(tool.view.errors.empty());
}

TEST(TunerPageTest, SetRefDacSendsTheLvdsBytesWithTheHeaderAsItStands)
{
    // The header keeps the Id of the reset before it.
    ScriptedInstrument instrument({ResetStep(1), ResetStep(2), Step{ToolRequest(XR_SET, 2, 4, 0x10, {0x1C, 0x00, 0x2C, 0x00, 0x07, 0x01}), {}}});
    Tool tool;
    tool.Connect(instrument.Port());
    tool.view.SetText("edSetRefDac", "300");
    tool.unit.Click("btSetRefDac");
    EXPECT_EQ(tool.view.Text("edSetRefDac"), "300");
    // The value is also copied to the limits field, the one that a later save or limits write
    // reads.
    EXPECT_EQ(tool.view.Text("edRefDac"), "300");
    tool.Settle();
    EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
}

TEST(TunerPageTest, EveryButtonBeginsWithAReset)
{
    const char* buttons[] = {"btSetFrequency", "btSetPower",       "btSetGPNDac",          "btGetGPNDac",
                             "btSetRefDac",    "btGetTemperature", "cbSyncOutInvers",      "cbExtRefGen",
                             "btSetZeroAllWorkTime", "btSetZeroRepairWorkTime", "btGetSerial", "btSetSerial",
                             "btGetDates",     "btSetDates",       "btGetParams",          "btSetParams",
                             "btSaveRefDac",   "btSaveUnlevel420Dac"};
    // Every button gets a fresh instrument and tool, so Ids start again and nothing left by one
    // click reaches the next.
    for (const char* button : buttons) {
        SCOPED_TRACE(button);
        ScriptedInstrument instrument({ResetStep(1)});
        Tool tool;
        tool.Connect(instrument.Port());
        // The instrument answers only the first reset, so every later wait runs to its end; short
        // waits keep the loop over all the buttons quick.
        tool.unit.Exchange().SetAnswerWaitMs(50);
        tool.unit.Tuner().SetReadWaitMs(50);
        // Valid fields and two queued yes answers keep a button from stopping at a check or a
        // question before it sends anything.
        FillLimits(tool.view);
        tool.view.SetText("edSetRefDac", "300");
        tool.view.SetText("edSetGPNDac", "300");
        tool.view.answers = {true, true};
        const std::size_t before = tool.socket.sent.size();
        tool.unit.Click(button);
        // The reset leaves once the connect's reset is answered.
        tool.socket.ServeUntil([&] { return tool.socket.sent.size() >= before + 16; });
        const Bytes sent = Sent(tool, before);
        // Guards the iterator range below: with fewer than 16 bytes it would run past the end.
        ASSERT_GE(sent.size(), 16u);
        EXPECT_EQ(Bytes(sent.begin(), sent.begin() + 16), ResetRequest(2));
    }
}

TEST(TunerPageTest, LimitsAreWrittenOnlyWhenEveryFieldReadsAndTheUserAgrees)
{
    ScriptedInstrument instrument({ResetStep(1), ResetStep(2), Step{ToolRequest(XR_SET, 2, 1, 0x20, kMinMaxId + LimitWords(2000)), {}}});
    Tool tool;
    tool.Connect(instrument.Port());
    FillLimits(tool.view);
    const std::size_t before = tool.socket.sent.size();
    // A refusal must still ask the question once but send nothing, not even the reset.
    tool.view.answers = {false};
    tool.unit.Click("btSetParams");
    EXPECT_EQ(tool.view.questions.size(), 1u);
    EXPECT_EQ(tool.socket.sent.size(), before);

    tool.view.answers = {true};
    tool.unit.Click("btSetParams");
    tool.Settle();
    const Bytes sent = Sent(tool, before);
    // The reset takes 16 bytes, the write's header another 16, and its body 26: two for the
    // identifier and 24 for the limits.
    ASSERT_EQ(sent.size(), 16u + 16 + 26);
    EXPECT_EQ(sent[16 + 6], 26); // Length
    EXPECT_FALSE(tool.view.Checked("cbSignedFigers"));
    EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
    EXPECT_TRUE(tool.view.errors.empty());
}

TEST(TunerPageTest, ALimitThatDoesNotReadOrFitIsNamedAndNothingIsSent)
{
    struct Case {
        const char* edit;
        const char* text;
        const char* named;
    };
    // Texts that are no number, or are empty, are refused like values out of range. Scaled by 256,
    // -128.01 gives about -32771, below the 16-bit minimum of -32768, and 4096 is one above the
    // largest DAC value.
    const Case cases[] = {
        {"edMinFreq", "edMinFreq", "Мин. частота, МГц"},
        {"edMaxFreq", "", "Макс. частота, МГц"},
        {"edUnlevel420Dac", "Unknown", "Значение ЦАП Ф420"},
        {"edMinFreq", "-1", "Мин. частота, МГц"},
        {"edMaxFreq", "281474976,710656", "Макс. частота, МГц"}, // 2^48 Hz
        {"edMaxPower", "128", "Макс. мощность, дБм"},            // 32768 / 256
        {"ed24GHzPower", "-128,01", "Мощн. 2-4ГГц, дБм"},
        {"edMinPower", "1.5", "Мин. мощность, дБм"},             // not the separator
        {"edRefDac", "4096", "Значение ЦАП ОГ"},
        {"edRefDac", "-1", "Значение ЦАП ОГ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.edit) + " = " + c.text);
        Tool tool;
        FillLimits(tool.view);
        tool.view.SetText(c.edit, c.text);
        // A yes is ready, so the absence of a question shows that the fields are checked before
        // the user is asked.
        tool.view.answers = {true};
        tool.unit.Click("btSetParams");
        ASSERT_EQ(tool.view.errors.size(), 1u);
        EXPECT_NE(tool.view.errors[0].find(c.named), std::string::npos) << tool.view.errors[0];
        EXPECT_TRUE(tool.view.questions.empty());
        EXPECT_TRUE(tool.socket.sent.empty());
    }
    // The ends of the ranges pass.
    client::ControlModel view;
    FillLimits(view);
    view.SetText("edMinPower", "-128");
    view.SetText("edMaxPower", "127,99");
    view.SetText("edRefDac", "0x0FFF");
    const auto words = client::MinMaxWords(view, ',');
    // -128 × 256 = -32768 is the word 0x8000, and 127.99 × 256 = 32765.44 rounds to 32765. The DAC
    // field also takes hexadecimal text.
    EXPECT_EQ(words[6], 0x8000);
    EXPECT_EQ(words[7], 32765);
    EXPECT_EQ(words[9], 4095);
}

TEST(TunerPageTest, RepairTimeResetWritesTheTotalJustReadWithRepairZero)
{
    const Bytes id = Le(P_RUN_TIME, 2);
    // The total of 12345 from the answer must come back unchanged in the write, while the repair
    // time of 678 is replaced by 0.
    ScriptedInstrument instrument({
        ResetStep(1), ResetStep(2),
        scripted::Answer(ToolRequest(XR_GET, 3, 2, 0x40, id), client_test::Answer(XR_GET, 3, 0, 2, 0x40, id + Le(12345, 4) + Le(678, 4))),
        Step{ToolRequest(XR_SET, 4, 2, 0x40, id + Le(12345, 4) + Le(0, 4)), {}},
    });
    Tool tool;
    tool.Connect(instrument.Port());
    // The answer does not reach the fields: the total still comes from the read.
    tool.view.SetChecked("cbUseSetAnswer", false);
    // A stale total in the field: if the write took it from there, 999 would be sent and the
    // script would not match.
    tool.view.SetText("edRUN_TIME_total", "999");
    tool.view.answers = {true};
    tool.unit.Click("btSetZeroRepairWorkTime");
    EXPECT_EQ(tool.view.Text("edRUN_TIME_total"), "12345");
    EXPECT_EQ(tool.view.Text("edRUN_TIME_repair"), "0");
    EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
    EXPECT_TRUE(tool.view.errors.empty());
}

TEST(TunerPageTest, RepairTimeResetWithoutAnAnswerWritesNothing)
{
    const Bytes id = Le(P_RUN_TIME, 2);
    ScriptedInstrument instrument({ResetStep(1), ResetStep(2), Step{ToolRequest(XR_GET, 3, 2, 0x40, id), {}}});
    Tool tool;
    tool.Connect(instrument.Port());
    // The read is never answered, so this bounds how long the click waits before giving up.
    tool.unit.Exchange().SetAnswerWaitMs(200);
    tool.view.answers = {true};
    tool.unit.Click("btSetZeroRepairWorkTime");
    // The new connection's reset goes unanswered too: one box tells the read's failure and the stop.
    EXPECT_TRUE(tool.view.messages.empty());
    EXPECT_EQ(tool.view.errors, std::vector<std::string>{ToldWithTheStop(
                                    "Прибор не ответил на запрос XR_GET P_RUN_TIME")});
    EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});

    // No at the question: nothing at all.
    Tool other;
    // One no for each of the three buttons; each must ask its question exactly once.
    other.view.answers = {false, false, false};
    other.unit.Click("btSetZeroAllWorkTime");
    other.unit.Click("btSetSerial");
    other.unit.Click("btSetDates");
    EXPECT_EQ(other.view.questions.size(), 3u);
    EXPECT_TRUE(other.socket.sent.empty());
}

// The DAC save reads the limits, keeps the user's DAC value over the one read, writes them back
// and sets the output power again.
TEST(TunerPageTest, SaveRefDacKeepsTheUsersValueOverTheRead)
{
    // The instrument's reference DAC, 999, differs from the user's 1234, so the write shows which
    // of the two was kept.
    const Bytes read = kMinMaxId + LimitWords(999);
    const Bytes rfOut = Le(P_RF_OUT, 2) + Le(1, 2) + Le(0, 2);
    // The script fixes the order: read the limits, write them back, then set the output power,
    // with a reset ahead of each. The write differs from the read only in the reference DAC word.
    ScriptedInstrument instrument({
        ResetStep(1), ResetStep(2), ResetStep(3),
        scripted::Answer(ToolRequest(XR_GET, 3, 1, 0x20, kMinMaxId), client_test::Answer(XR_GET, 3, 0, 12, 0x20, read)),
        ResetStep(4),
        Echoed(ToolRequest(XR_SET, 4, 1, 0x20, kMinMaxId + LimitWords(1234))),
        ResetStep(5),
        Echoed(ToolRequest(XR_SET, 6, 2, 0x21, rfOut)),
    });
    Tool tool;
    tool.Connect(instrument.Port());
    tool.view.SetText("edRefDac", "1234");
    tool.view.answers = {true};
    tool.unit.Click("btSaveRefDac");
    EXPECT_EQ(tool.view.Text("edRefDac"), "1234");
    // The test never fills this field; 300 comes from the read, where the word 4800 is shifted
    // back by four bits.
    EXPECT_EQ(tool.view.Text("edUnlevel420Dac"), "300");
    tool.Settle();
    EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
    EXPECT_TRUE(tool.view.errors.empty());
}

TEST(TunerPageTest, SaveDacGoesOnOnlyWithTwelveValues)
{
    struct Case {
        const char* what;
        std::vector<Chunk> reply;
        std::size_t boxes = 1; // a refusal is told in its own error box before the click's
    };
    const Bytes words = LimitWords(999);
    // Dropping the last two bytes leaves eleven words, a well-formed answer that lacks the last
    // DAC value.
    const Bytes eleven = kMinMaxId + Bytes(words.begin(), words.end() - 2);
    const Case cases[] = {
        {"eleven values", {Chunk{client_test::Answer(XR_GET, 3, 0, 11, 0x20, eleven)}}},
        {"an error status",
         {Chunk{client_test::Answer(XR_GET, 3, XR_UNKNOWN_PARAMETER, 0, 0x20, kMinMaxId)}},
         2},
        {"silence", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedInstrument instrument({ResetStep(1), ResetStep(2), ResetStep(3), Step{ToolRequest(XR_GET, 3, 1, 0x20, kMinMaxId), c.reply}});
        Tool tool;
        tool.Connect(instrument.Port());
        // Bounds the wait for the limits; in the silent case it has to run out before the click
        // can report the failure.
        tool.unit.Tuner().SetReadWaitMs(300);
        tool.view.SetText("edUnlevel420Dac", "100");
        tool.view.answers = {true};
        tool.unit.Click("btSaveUnlevel420Dac");
        // Silence ends the stream, the new connection's reset goes unanswered too: the read's
        // failure is told with the stop.
        if (c.reply.empty())
            EXPECT_EQ(tool.view.errors, std::vector<std::string>{ToldWithTheStop(
                                            "Прибор не ответил на запрос XR_GET P_MINMAX")});
        else
            EXPECT_EQ(tool.view.errors.size(), c.boxes);
        // Although a yes is queued, no question may appear: after a failed or short read there are
        // no complete limits to write back.
        EXPECT_TRUE(tool.view.questions.empty());
        EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
    }
}

TEST(TunerPageTest, NumberEditsTakeTheSeparatorAndEnterClicksTheirButton)
{
    Tool tool;
    // The key is passed by reference and may be replaced. The return value tells whether it was
    // taken as Enter, so a replaced separator still gives false.
    char key = '.';
    EXPECT_FALSE(tool.unit.KeyPress("edMinFreq", key));
    EXPECT_EQ(key, ',');
    key = ',';
    // The separator is read from the view at each key press, so the exchange now goes the other
    // way, comma to point.
    tool.view.separator = '.';
    tool.unit.KeyPress("edSetPower", key);
    EXPECT_EQ(key, '.');
    key = '.';
    tool.unit.KeyPress("edSetGPNDac", key); // an integer edit keeps its key
    EXPECT_EQ(key, '.');
    key = '\r';
    EXPECT_TRUE(tool.unit.KeyPress("edMaxFreq", key));
    // Without a connection the button is disabled: Enter sends nothing.
    EXPECT_TRUE(tool.unit.KeyPress("edSetFrequency", key));
    EXPECT_TRUE(tool.socket.sent.empty());
    // Only the two resets are scripted; the frequency request after them stays unanswered, and the
    // short answer wait below ends it.
    ScriptedInstrument instrument({ResetStep(1), ResetStep(2)});
    tool.Connect(instrument.Port());
    tool.unit.Exchange().SetAnswerWaitMs(50);
    const std::size_t before = tool.socket.sent.size();
    EXPECT_TRUE(tool.unit.KeyPress("edSetFrequency", key));
    tool.Settle();
    // Enter must do what a click does, so the first 16 new bytes are again the reset with Id 2.
    ASSERT_GE(tool.socket.sent.size(), before + 16);
    EXPECT_EQ(Bytes(tool.socket.sent.begin() + static_cast<std::ptrdiff_t>(before),
                    tool.socket.sent.begin() + static_cast<std::ptrdiff_t>(before) + 16),
              ResetRequest(2));
}

} // namespace
