// Packets as text and back: header grids with their combos, body values of every size and
// fraction, the manual page's encoding, and the reassembly of long and odd streams.
#include "client/ControlModel.h"
#include "client/PacketDisplay.h"
#include "client/PacketReassembly.h"
#include "support/ScriptedInstrument.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace client;
using scripted::Bytes;
using scripted::operator+;

namespace {

// Checks the conversions between packets and the window's text in both directions, then the
// cutting of a byte stream into packets. Body bytes become lines and lines become bytes under the
// same FlagB, whose high half gives the size of a value in bytes and whose low half says how many
// of those bytes are fraction. Header tests work on a ControlModel, where grid cells and combos
// have to follow each other. The reassembly tests feed bytes in pieces to a handler that records
// each finished packet, so no connection is needed.
struct BodyCase {
    Bytes body;
    std::uint8_t flagB;
    std::uint16_t command;
    bool signedValues;
    std::vector<std::string> lines;
};

TEST(PacketDisplayTest, BodyValuesShowAsNumbers)
{
    // Values are little-endian. With 0x41 the four bytes make 256, and one fraction byte divides
    // that by 256 to give 1. With 0x21 the word 0xF600 is 246 unsigned and −10 signed. With 0x44
    // all four bytes are fraction, so 0x80000000 is a half. A size of zero, or more fraction bytes
    // than the value has, gives an error line in place of numbers. Nine bytes with only the top
    // one set to 1 are 2 to the power 64, shown with 15 digits.
    const BodyCase cases[] = {
        {{0x00, 0x01, 0x00, 0x00}, 0x41, XR_RUN, false, {"1"}},
        {{0x00, 0xF6}, 0x21, XR_TEST, false, {"246"}},
        {{0x00, 0xF6}, 0x21, XR_TEST, true, {"-10"}},
        {{0x01, 0x02, 0x03, 0x04, 0x05, 0x06}, 0x60, XR_TEST, false, {"6618611909121"}},
        {{0x00, 0x00, 0x00, 0x80}, 0x44, XR_TEST, false, {"0,5"}},
        // Identifier and two values; the seventh byte is not shown.
        {{0x04, 0x00, 0x01, 0x00, 0x02, 0x00, 0x09}, 0x20, XR_GET, false, {"4", "1", "2"}},
        // A sweep's status word, unsigned and signed.
        {{0x01, 0x00, 0x00, 0x00, 0xFE, 0xFF}, 0x40, XR_RUN, false, {"1", "65534"}},
        {{0x01, 0x00, 0x00, 0x00, 0xFE, 0xFF}, 0x40, XR_RUN, true, {"1", "-2"}},
        {{0x01, 0x00}, 0x00, XR_GET, false, {"Ошибочное значение FlagB>>4"}},
        {{0x01, 0x00}, 0x23, XR_GET, false, {"Ошибочное значение FlagB&0x0f"}},
        // Sixteen-byte and wider values lose nothing but precision.
        {Bytes(9, 0) + Bytes{1}, 0x90, XR_TEST, false, {"0"}},
        {Bytes{0, 0, 0, 0, 0, 0, 0, 0, 1}, 0x90, XR_TEST, false, {"1,84467440737096E19"}},
        {Bytes(15, 0xFF), 0xF0, XR_TEST, true, {"-1"}},
    };
    // FlagB is printed as int, since a uint8_t would appear in the failure text as a character.
    for (const BodyCase& c : cases)
        EXPECT_EQ(BodyLines(c.body, c.flagB, c.command, c.signedValues, ','), c.lines) << int(c.flagB);
}

TEST(PacketDisplayTest, TextBecomesTheSameBodyAgain)
{
    // A two-byte identifier and three four-byte values make the 14 bytes asked for below.
    // 4000000000 and 0xFFFFFFFF do not fit a signed 32-bit number, so they show whether the way
    // back treats them as unsigned.
    const Bytes body = Bytes{0x00, 0x00} + scripted::Le(4000000000, 4) + scripted::Le(3, 4) + scripted::Le(0xFFFFFFFF, 4);
    // With 0x42 the same bytes are read as sixteenths-bit fractions, for example 3 / 65536, so the
    // text must carry enough digits to give the exact bytes back.
    for (const std::uint8_t flagB : {std::uint8_t{0x40}, std::uint8_t{0x42}}) {
        const auto lines = BodyLines(body, flagB, XR_SET, false, '.');
        // The filler 0xEE differs from every byte of the body, so a position left unwritten shows
        // up in the comparison.
        std::vector<std::uint8_t> buffer(64, 0xEE);
        EXPECT_EQ(DecodeCommandBody(lines, buffer, 14, flagB, XR_SET, '.', nullptr), 14u);
        EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 14), body);
    }
    // Negative and wide values are stored in two's complement.
    std::vector<std::uint8_t> buffer(12, 0);
    // One of the six bytes is fraction, so −1 is stored as −256 and −10 as −2560, with the sign
    // carried up to the sixth byte.
    EXPECT_EQ(DecodeCommandBody({"-1", "-10"}, buffer, 12, 0x61, XR_TEST, ',', nullptr), 12u);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.end()), (Bytes{0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0xF6, 0xFF, 0xFF, 0xFF, 0xFF}));
    std::string error;
    // A value size of zero cannot be encoded: nothing is counted as written and the reason goes to
    // the string. The other calls pass nullptr because they do not need it.
    EXPECT_EQ(DecodeCommandBody({"1"}, buffer, 2, 0x02, XR_TEST, ',', &error), 0u);
    EXPECT_EQ(error, "Ошибочное значение FlagB>>4");
    // Never beyond the area, whatever Length says.
    std::vector<std::uint8_t> small(4, 0);
    // Three two-byte values would need 6 bytes; only the first two fit the area of 4, and the
    // result is the number of bytes that fitted.
    EXPECT_EQ(DecodeCommandBody({"1", "2", "3"}, small, 60000, 0x20, XR_GET, ',', nullptr), 4u);
}

// Refusals are told one line per status, in the order the statuses came, each naming its
// requests.
TEST(PacketDisplayTest, RefusalsAreToldOneLinePerStatus)
{
    const std::string critical(kCriticalAnswer);
    const std::vector<Refusal> one = {{-32767, "XR_RESET"}};
    EXPECT_EQ(RefusalsText(one), critical + "-32767 на запрос XR_RESET");
    // The first and third entries share a status but are not neighbours, so grouping must reach
    // over the one between them without changing the order of the lines.
    const std::vector<Refusal> mixed = {{-32767, "XR_GET P_MODE"}, {-32766, "XR_GET 77"}, {-32767, "XR_GET P_CONFIG"}};
    // The wording follows the number of requests, plural for the two joined and singular for the
    // one alone, and no line break follows the last line.
    EXPECT_EQ(RefusalsText(mixed), critical + "-32767 на запросы XR_GET P_MODE, XR_GET P_CONFIG\n" + critical +
                                       "-32766 на запрос XR_GET 77");
}

TEST(PacketDisplayTest, HeaderCellsMoveTheCombosAndFlags)
{
    ControlModel view;
    CommandHeader h;
    h.Signature = PACKET_SIGNATURE;
    // Neither command 9 nor status −1 is in its combo's list, so both fall to the entry for
    // unknown values.
    h.Command = 9;
    h.Status = -1;
    h.FlagB = 0x41;
    EncodeCommandHead(view, kWriteSide, h);
    EXPECT_EQ(view.ItemIndex("cobWriteCommand"), 7); // "Unknown command"
    EXPECT_EQ(view.ItemIndex("cobWriteStatus"), 26); // "Unknown status"
    EXPECT_EQ(view.Cell("sgWriteHead", 5), "4");
    EXPECT_EQ(view.Cell("sgWriteHead", 6), "1");
    EXPECT_TRUE(view.messages.empty());

    h.Status = XR_UNKNOWN_PARAMETER;
    h.Signature = 0;
    EncodeCommandHead(view, kReadSide, h);
    EXPECT_EQ(view.ItemIndex("cobReadStatus"), 6);
    EXPECT_EQ(StatusItems()[6], "XR_UNKNOWN_PARAMETER");
    // Out of step with the stream or not, the display tells nothing: the exchange tells a wrong
    // signature, the window a status (with the request it answers).
    h.Signature = PACKET_SIGNATURE;
    EncodeCommandHead(view, kReadSide, h);
    EXPECT_TRUE(view.messages.empty());

    // The two halves are edited one after the other, and FlagB is put together again from both: 5
    // * 16 + 2 = 82.
    view.SetCell("sgWriteHead", 5, "5");
    HeadCellEdited(view, kWriteSide, 5);
    view.SetCell("sgWriteHead", 6, "2");
    HeadCellEdited(view, kWriteSide, 6);
    EXPECT_EQ(view.Cell("sgWriteHead", 4), "82");

    // The other direction: picking an entry writes its number into the grid, here −32768 for entry
    // 4 and 6 for command entry 6.
    view.SetItemIndex("cobWriteStatus", 4);
    StatusComboChanged(view, kWriteSide);
    EXPECT_EQ(view.Cell("sgWriteHead", 1), "-32768");
    view.SetItemIndex("cobWriteCommand", 6);
    CommandComboChanged(view, kWriteSide);
    EXPECT_EQ(view.Cell("sgWriteHead", 0), "6");
}

TEST(PacketDisplayTest, CompareMarksOnlyTheDifferingAnswerCells)
{
    ControlModel view;
    CommandHeader request;
    request.Signature = PACKET_SIGNATURE;
    request.Command = XR_GET;
    request.Status = -1;
    request.Length = 2;
    request.FlagB = 0x20;
    request.Id = 5;
    // Starting from a copy of the request leaves Status and Length, rows 1 and 2, as the only
    // differences.
    CommandHeader answer = request;
    answer.Status = 0;
    answer.Length = 4;
    EncodeCommandHead(view, kWriteSide, request);
    EncodeCommandHead(view, kReadSide, answer);
    EXPECT_FALSE(Compare(view));
    for (int row = 0; row < kHeadRows; ++row)
        EXPECT_EQ(view.Cell("sgReadHead", row).starts_with("* "), row == 1 || row == 2) << row;
    // The marks go into the answer's grid alone; the request's status cell still reads as the
    // number −1 and could be sent again.
    EXPECT_EQ(DecodeCommandHead(view, kWriteSide, CommandHeader{}).Status, -1);
}

// Records what the reassembly hands on.
struct Recorder : PacketReassembly::IHandler {
    void HeaderComplete(const CommandHeader& header) override { headers.push_back(header); }
    // The span does not own its bytes, so the body is copied for the checks made after Feed has
    // returned.
    void PacketComplete(const CommandHeader& header, std::span<const std::uint8_t> body) override
    {
        packets.push_back(header.Id);
        bodies.emplace_back(body.begin(), body.end());
    }
    std::vector<CommandHeader> headers;
    std::vector<std::uint32_t> packets;
    // Filled together with the Ids, so an index means the same packet in both lists.
    std::vector<Bytes> bodies;
};

TEST(PacketDisplayTest, AFullLengthBodyIsReassembledWhole)
{
    // 0xFFFF is the largest body a 16-bit Length can announce.
    Bytes body(0xFFFF);
    // Neighbouring bytes differ and the pattern repeats only after 256, so a lost or doubled byte
    // shifts everything behind it visibly.
    for (std::size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<std::uint8_t>(i * 7);
    const Bytes stream = scripted::Reply(XR_GET, 1, 0, 0, 0x10, body) + scripted::Reply(XR_TEST, 2, 0, 1, 0x20);
    PacketReassembly reassembly;
    Recorder recorder;
    // Pieces of 1000 do not line up with the packets. The last one, from byte 65000, holds the end
    // of the first body and the whole second packet.
    for (std::size_t at = 0; at < stream.size(); at += 1000)
        reassembly.Feed(std::span(stream).subspan(at, std::min<std::size_t>(1000, stream.size() - at)), recorder);
    // Stops here on a mismatch, because both bodies are indexed next.
    ASSERT_EQ(recorder.packets, (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(recorder.bodies[0], body);
    EXPECT_TRUE(recorder.bodies[1].empty());
    EXPECT_FALSE(reassembly.InPart());
}

TEST(PacketDisplayTest, AHandlerThatThrowsLeavesTheNextByteToANewPacket)
{
    // Records the packet before throwing, so Id 1 appears in the list although its handling
    // failed.
    struct Throwing : Recorder {
        void PacketComplete(const CommandHeader& header, std::span<const std::uint8_t> body) override
        {
            Recorder::PacketComplete(header, body);
            if (header.Id == 1)
                throw std::runtime_error("file");
        }
    } handler;
    PacketReassembly reassembly;
    const Bytes first = scripted::Reply(XR_GET, 1, 0, 1, 0x20, {1, 0});
    // The exception passes through Feed to the caller, and the two bytes behind the packet go with
    // it. Were they kept as the start of a header, the packet fed next would be read two bytes out
    // of step.
    EXPECT_THROW(reassembly.Feed(first + Bytes{0xAA, 0x55}, handler), std::runtime_error);
    reassembly.Feed(scripted::Reply(XR_TEST, 2, 0, 1, 0x20), handler);
    EXPECT_EQ(handler.packets, (std::vector<std::uint32_t>{1, 2}));
}

} // namespace
