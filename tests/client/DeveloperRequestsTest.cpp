// The developer page's requests built from its fields, the get-all bytes and the Ethernet
// settings with their checks.
#include "ClientFixtures.h"
#include "client/DeveloperRequests.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace client_test;
using client::EthernetTexts;

namespace {

// Sends what XR_SET builds from the page and returns the bytes of that request.
Bytes SendSet(Tool& tool)
{
    const auto request = client::XrSetRequest(tool.view);
    EXPECT_TRUE(request.has_value());
    const std::size_t before = tool.socket.sent.size();
    const auto id = client::ParameterBytes(request->id);
    tool.unit.Exchange().SendCommand(XR_SET, request->valueCount, request->bytesPerValue, request->fractionBytes, id,
                                     request->data);
    return Bytes(tool.socket.sent.begin() + static_cast<std::ptrdiff_t>(before), tool.socket.sent.end());
}

const EthernetTexts kGoodEthernet{"192.168.0.1", "255.255.255.0", "8888", "0.17.34.51.68.85", "0.0.0.0"};
const Bytes kEthernetBody = {0x0D, 0x00, 0x01, 0x00, 0xA8, 0xC0, 0x00, 0xFF, 0xFF, 0xFF, 0xB8,
                             0x22, 0x55, 0x44, 0x33, 0x22, 0x11, 0x00, 0x00, 0x00, 0x00, 0x00};

TEST(DeveloperRequestsTest, AveragingAsTheSecondRequest)
{
    Tool tool;
    tool.unit.Click("btXR_RESET");
    tool.view.SetChecked("rbP_AVERAGING", true);
    tool.view.SetText("edAVERAGING", "5");
    EXPECT_EQ(SendSet(tool), (Bytes{0xAA, 0x55, 0x03, 0x00, 0xFF, 0xFF, 0x04, 0x00, 0x01, 0x10, 0x00, 0x00, 0x02,
                                    0x00, 0x00, 0x00, 0x04, 0x00, 0x05, 0x00}));
}

TEST(DeveloperRequestsTest, FrequencyGoesWideOnlyBeyond32Bits)
{
    struct Case {
        const char* start;
        std::uint8_t flagB;
        std::size_t length;
    };
    for (const Case c : {Case{"4000000000", 0x40, 14}, Case{"20000000000", 0x60, 20}, Case{"0x4A817C800", 0x60, 20}}) {
        Tool tool;
        tool.view.SetChecked("rbP_FREQUENCY", true);
        tool.view.SetText("edFREQUENCY_FreqStart", c.start);
        tool.view.SetText("edFREQUENCY_FreqQuantity", "3");
        const Bytes sent = SendSet(tool);
        SCOPED_TRACE(c.start);
        EXPECT_EQ(sent[9], c.flagB);
        EXPECT_EQ(sent[8], 3);
        EXPECT_EQ(sent.size(), 16 + c.length);
        const std::size_t width = c.flagB >> 4;
        EXPECT_EQ(sent[18 + width], 3); // the count follows the start
    }
}

// A sweep from a higher to a lower frequency: its step goes out below zero; a start below zero
// is refused.
TEST(DeveloperRequestsTest, OnlyTheFrequencyStepMayGoBelowZero)
{
    Tool tool;
    tool.view.SetChecked("rbP_FREQUENCY", true);
    tool.view.SetText("edFREQUENCY_FreqStart", "2000000000");
    tool.view.SetText("edFREQUENCY_FreqQuantity", "3");
    tool.view.SetText("edFREQUENCY_FreqStep", "-500000000");
    const Bytes sent = SendSet(tool);
    EXPECT_EQ(Bytes(sent.begin() + 18, sent.end()),
              Le(2000000000, 4) + Le(3, 4) + Le(static_cast<std::uint32_t>(-500000000), 4));
    tool.view.SetText("edFREQUENCY_FreqStart", "-1");
    EXPECT_THROW(client::XrSetRequest(tool.view), std::runtime_error);
}

TEST(DeveloperRequestsTest, RfOutFourByteFormScalesBy65536)
{
    Tool tool;
    tool.view.SetChecked("rbP_RF_OUT", true);
    tool.view.SetChecked("cbUse4Bytes", true);
    tool.view.SetItemIndex("rgRF_OUT_mode", 2);
    tool.view.SetText("edRF_OUT_power", "-2,5");
    tool.view.SetText("edRF_OUT_quantity", "10");
    tool.view.SetText("edRF_OUT_powerstep", "0,5");
    const Bytes sent = SendSet(tool);
    EXPECT_EQ(sent[8], 4);
    EXPECT_EQ(sent[9], 0x42);
    const Bytes expected = Bytes{0x0C, 0x00} + Le(2, 4) + Le(0xFFFD8000, 4) +
                           Le(10 * 65536, 4) + Le(32768, 4);
    EXPECT_EQ(Bytes(sent.begin() + 16, sent.end()), expected);

    tool.view.SetChecked("cbUse4Bytes", false);
    const Bytes two = SendSet(tool);
    EXPECT_EQ(two[9], 0x21);
    const Bytes expectedTwo = Bytes{0x0C, 0x00} + Le(2, 2) + Le(static_cast<std::uint16_t>(-640), 2);
    EXPECT_EQ(Bytes(two.begin() + 16, two.end()), expectedTwo);
}

TEST(DeveloperRequestsTest, TextsConfigAndNoParameter)
{
    Tool tool;
    tool.view.SetChecked("rbP_SER_NUM", true);
    tool.view.SetLines("mSER_NUM", {"12345"});
    EXPECT_EQ(SendSet(tool).size(), 16u + 2 + 6);
    tool.view.SetLines("mSER_NUM", {"123456"});
    EXPECT_EQ(SendSet(tool).size(), 16u + 2 + 8);
    tool.view.SetLines("mSER_NUM", {"№ 5"}); // '№' is a Windows-1251 character
    EXPECT_EQ(SendSet(tool).size(), 16u + 2 + 4);
    tool.view.SetLines("mSER_NUM", {"⚡"});
    EXPECT_THROW(client::XrSetRequest(tool.view), std::runtime_error);

    tool.view.SetChecked("rbP_CONFIG", true);
    EXPECT_EQ(client::XrSetRequest(tool.view)->data, (std::vector<std::uint8_t>{0xFF, 0xFF}));
    tool.view.SetChecked("cbSYNTH", false);
    EXPECT_EQ(client::XrSetRequest(tool.view)->data, (std::vector<std::uint8_t>{0xFE, 0xFF}));

    tool.view.SetChecked("rbP_EPROM", true);
    EXPECT_FALSE(client::XrSetRequest(tool.view).has_value());
}

TEST(DeveloperRequestsTest, MemoryGetReadsTheToolsOwnHexText)
{
    Tool tool;
    tool.view.SetChecked("rbP_RAM", true);
    tool.view.SetText("edROM_RAM_address", "0x00001000");
    tool.view.SetText("edROM_RAM_size", "16");
    const auto request = client::XrGetRequest(tool.view);
    EXPECT_EQ(request.id, P_RAM);
    EXPECT_EQ(request.bytesPerValue, 4);
    EXPECT_EQ(request.data, Le(0x1000, 4) + Le(16, 4));
    tool.view.SetText("edROM_RAM_address", "12a");
    EXPECT_THROW(client::XrGetRequest(tool.view), std::runtime_error);
}

// A memory read goes out with the range whole where its fields hold it; a range they cannot
// hold is refused with nothing sent, never cut.
TEST(DeveloperRequestsTest, MemoryReadsSendTheirRangeWholeOrRefuseIt)
{
    struct Case {
        const char* button;
        const char* address;
        const char* size;
        Bytes sent; // empty: refused
    };
    const Case cases[] = {
        {"rbP_RAM", "70000", "16", ToolRequest(XR_GET, 1, 2, 0x40, Le(P_RAM, 2) + Le(70000, 4) + Le(16, 4))},
        {"rbP_EPROM", "0xFFFFFFF0", "16", ToolRequest(XR_GET, 1, 2, 0x40, Le(P_EPROM, 2) + Le(0xFFFFFFF0, 4) + Le(16, 4))},
        {"rbP_BOOTROM", "65520", "16", ToolRequest(XR_GET, 1, 2, 0x20, Le(P_BOOTROM, 2) + Le(65520, 2) + Le(16, 2))},
        {"rbP_BOOTROM", "70000", "16", {}},
        {"rbP_BOOTROM", "65530", "16", {}},
        {"rbP_BOOTROM", "0", "70000", {}},
        {"rbP_RAM", "4294967296", "0", {}},
        {"rbP_EPROM", "0xFFFFFFF0", "17", {}},
        {"rbP_RAM", "-2", "16", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " " + c.address + " " + c.size);
        Tool tool;
        tool.view.SetChecked(c.button, true);
        tool.view.SetText("edROM_RAM_address", c.address);
        tool.view.SetText("edROM_RAM_size", c.size);
        tool.unit.Click("btXR_GET");
        EXPECT_EQ(tool.socket.sent, c.sent);
        // No instrument is connected: a read that goes out ends as with a lost connection.
        const std::string lost = LostDuring(std::string("XR_GET ") + (c.button + 2));
        EXPECT_EQ(tool.view.errors,
                  std::vector<std::string>{c.sent.empty() ? client::kOutsideMemory : lost});
    }
}

// The format each read asks with: the count and the value format the page writes the
// parameter with.
struct ReadFormat {
    std::uint16_t id;
    std::uint8_t flagA;
    std::uint8_t flagB;
};
constexpr ReadFormat kReadFormats[] = {
    {P_FREQUENCY, 3, 0x40}, {P_MODE, 1, 0x20},      {P_AVERAGING, 1, 0x10}, {P_INTERVAL, 2, 0x40},
    {P_SYNC_IN, 2, 0x10},   {P_SYNC_OUT, 3, 0x10},  {P_SYNC_OUT2, 3, 0x20}, {P_RF_OUT, 2, 0x21},
    {P_ETHERNET, 10, 0x20}, {P_SER_NUM, 0, 0x10},   {P_DATES, 0, 0x10},     {P_RUN_TIME, 2, 0x40},
    {P_EXT_REF_GEN, 1, 0x10}, {P_ADC_PARAM, 3, 0x20}, {P_CONFIG, 1, 0x20},
};

ReadFormat FormatOf(std::uint16_t id)
{
    for (const ReadFormat& format : kReadFormats)
        if (format.id == id)
            return format;
    ADD_FAILURE() << id;
    return {};
}

// A read of one parameter as the tool writes it: the header as it stands (here Id 7), the
// parameter's own format.
Bytes ReadOf(std::uint16_t id, std::uint32_t requestId = 7)
{
    const ReadFormat format = FormatOf(id);
    return ToolRequest(XR_GET, requestId, format.flagA, format.flagB, Le(id, 2));
}

TEST(DeveloperRequestsTest, GetAllIsFifteenHeadersEachInItsParametersFormat)
{
    Tool tool;
    CommandHeader head;
    head.Signature = PACKET_SIGNATURE;
    head.Status = -1;
    head.FlagA = 2;
    head.FlagB = 0x40; // as a memory read leaves it
    head.Id = 7;
    const std::vector<std::uint8_t> bytes = client::ReadRequestBytes(tool.view, head, client::kGetAllIds);
    ASSERT_EQ(bytes.size(), 270u);
    for (std::size_t i = 0; i < client::kGetAllIds.size(); ++i) {
        const std::uint16_t id = client::kGetAllIds[i];
        EXPECT_EQ(Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(18 * i), bytes.begin() + static_cast<std::ptrdiff_t>(18 * i + 18)),
                  ReadOf(id)) << id;
    }
    // Frequencies and output power as the page would write them: wide, and the power sweep form.
    tool.view.SetText("edFREQUENCY_FreqStep", "20000000000");
    tool.view.SetChecked("cbUse4Bytes", true);
    const std::uint16_t ids[] = {P_FREQUENCY, P_RF_OUT};
    EXPECT_EQ(client::ReadRequestBytes(tool.view, head, ids),
              ToolRequest(XR_GET, 7, 3, 0x60, Le(P_FREQUENCY, 2)) + ToolRequest(XR_GET, 7, 4, 0x42, Le(P_RF_OUT, 2)));
}

TEST(DeveloperRequestsTest, EthernetBodyAndRoundTripThroughTheAnswer)
{
    const Bytes body = Bytes{0x0D, 0x00} + client::EthernetBody(client::ReadEthernet(kGoodEthernet));
    EXPECT_EQ(body, kEthernetBody);
    Tool tool;
    tool.view.SetChecked("cbUseSetAnswer", true);
    ReceiveAnswers(tool.unit, Answer(XR_GET, 1, 0, 10, 0x20, kEthernetBody));
    tool.view.SetChecked("rbP_ETHERNET", true);
    const Bytes sent = SendSet(tool);
    EXPECT_EQ(sent[8], 10);
    EXPECT_EQ(Bytes(sent.begin() + 16, sent.end()), kEthernetBody);
}

// The good texts with one field changed.
EthernetTexts with(std::string EthernetTexts::*field, const char* text)
{
    EthernetTexts t = kGoodEthernet;
    t.*field = text;
    return t;
}

TEST(DeveloperRequestsTest, EthernetFieldChecks)
{
    struct Case {
        EthernetTexts texts;
        const char* message;
    };
    using T = EthernetTexts;
    const Case cases[] = {
        {with(&T::mac, "0.17.34.51.68.256"), client::kBadMac},
        {with(&T::mac, "00-11-22-33-44-55"), client::kBadMac},
        {with(&T::mac, "0.17.34.51.68"), client::kBadMac},
        {with(&T::mac, "0.17.34.51.68.85.1"), client::kBadMac},
        {with(&T::mac, "0,17,34,51,68,-1"), client::kBadMac},
        {with(&T::mask, "255.255.256.0"), client::kBadMask},
        {with(&T::ip, "192.168.0.x"), client::kBadIp},
        {with(&T::ip, "4294967297.0.0.1"), client::kBadIp},
        {with(&T::port, "0"), client::kBadPort},
        {with(&T::port, "65536"), client::kBadPort},
        {with(&T::port, "88a"), client::kBadPort},
        {with(&T::gateway, "10.0.0"), client::kBadGateway},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texts.mac + " " + c.texts.ip + " " + c.texts.mask + " " + c.texts.port + " " + c.texts.gateway);
        try {
            client::ReadEthernet(c.texts);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

// Commas stand for the dots, and the port's top value is taken: the fields read as written.
TEST(DeveloperRequestsTest, EthernetFieldsAcceptedReadAsWritten)
{
    using T = EthernetTexts;
    const client::EthernetSettings good = client::ReadEthernet(kGoodEthernet);
    EXPECT_EQ(good.ip, 0xC0A80001u);
    EXPECT_EQ(good.port, 8888);
    EXPECT_EQ(good.mac, (std::array<std::uint8_t, 6>{0, 17, 34, 51, 68, 85}));
    EXPECT_EQ(client::ReadEthernet(with(&T::mac, "0,17,34,51,68,85")).mac, good.mac);
    EXPECT_EQ(client::ReadEthernet(with(&T::ip, "192,168,0,1")).ip, good.ip);
    EXPECT_EQ(client::ReadEthernet(with(&T::port, "65535")).port, 65535);
    const auto body = [](const EthernetTexts& texts) { return client::EthernetBody(client::ReadEthernet(texts)); };
    EXPECT_EQ(body(with(&T::ip, "192,168,0,1")), body(kGoodEthernet));
}

TEST(DeveloperRequestsTest, StoreAddressChecks)
{
    struct Case {
        const char* ip;
        const char* mask;
        const char* message;
    };
    const std::uint32_t computer = 0xC0A80102; // 192.168.1.2
    const Case cases[] = {
        {"192.168.1.5", "255.255.0.255", "Неправильно задана маска подсети"},
        {"192.168.1.5", "255.255.255.255", "Неправильно заданы IP/маска подсети \nIP-адрес равен номеру подсети"},
        {"192.168.1.5", "0.0.0.0", ""},
        {"192.168.1.0", "255.255.255.0", "Неправильно заданы IP/маска подсети \nIP-адрес равен номеру подсети"},
        {"192.168.1.255", "255.255.255.0", "Неправильно заданы IP/маска подсети \nIP-адрес равен широковещательному"},
        {"192.168.1.2", "255.255.255.0", "Неправильно заданы IP адреса \nIP адреса прибора и локального компьютера равны"},
        {"192,168,1,5", "255.255.255.0", ""},
    };
    for (const Case& c : cases) {
        EthernetTexts texts = kGoodEthernet;
        texts.ip = c.ip;
        texts.mask = c.mask;
        EXPECT_EQ(client::AddressCheckMessage(client::ReadEthernet(texts), computer), c.message) << c.ip << " " << c.mask;
    }
}

} // namespace

namespace {

TEST(DeveloperRequestsTest, PageButtonsSendTheirRequests)
{
    Tool tool;
    tool.unit.Click("btXR_RESET");
    tool.view.SetChecked("cbSignedFigers", true);
    tool.view.SetChecked("rbP_CALIBR_FREQ", true);
    tool.view.SetText("edCALIBR_FREQ_index", "65535");
    tool.socket.sent.clear();
    // Without a connection the read waits for nothing and says the connection is lost.
    tool.unit.Click("btXR_GET");
    EXPECT_EQ(tool.socket.sent, ToolRequest(XR_GET, 2, 1, 0x60, Le(P_CALIBR_FREQ, 2) + Le(0xFFFF, 2) + Le(0, 4)));
    EXPECT_EQ(tool.view.Text("edCALIBR_FREQ_index"), "65535");
    EXPECT_FALSE(tool.view.Checked("cbSignedFigers"));
    EXPECT_EQ(tool.view.errors, std::vector<std::string>{LostDuring("XR_GET P_CALIBR_FREQ")});
    tool.view.errors.clear();

    // The other parameters are read in their own format.
    const std::pair<const char*, Bytes> gets[] = {
        {"rbP_RUN_TIME", ToolRequest(XR_GET, 3, 2, 0x40, Le(P_RUN_TIME, 2))},
        {"rbP_FREQUENCY", ToolRequest(XR_GET, 4, 3, 0x40, Le(P_FREQUENCY, 2))},
        {"rbP_SER_NUM", ToolRequest(XR_GET, 5, 0, 0x10, Le(P_SER_NUM, 2))},
        {"rbP_CALIBR", ToolRequest(XR_GET, 6, 0, 0x20, Le(P_CALIBR, 2))},
    };
    for (const auto& [radio, request] : gets) {
        tool.socket.sent.clear();
        tool.view.SetChecked(radio, true);
        tool.unit.Click("btXR_GET");
        EXPECT_EQ(tool.socket.sent, request) << radio;
    }
    tool.view.errors.clear();

    // A field that cannot be sent sends nothing and says why.
    tool.socket.sent.clear();
    tool.view.SetChecked("rbP_ETHERNET", true);
    tool.view.SetText("edETHERNET_ip", "192.168.0.1");
    tool.view.SetText("edETHERNET_mask", "255.255.255.0");
    tool.view.SetText("edETHERNET_port", "8888");
    tool.view.SetText("edETHERNET_mac", "0.17.34.51.68.256");
    tool.view.SetText("edETHERNET_gateway", "0.0.0.0");
    tool.unit.Click("btXR_SET");
    EXPECT_TRUE(tool.socket.sent.empty());
    EXPECT_EQ(tool.view.errors, (std::vector<std::string>{client::kBadMac}));
}

} // namespace

namespace {

// Only while connected: without a connection Enter sends nothing.
TEST(DeveloperRequestsTest, EnterInAParameterFieldWritesIt)
{
    scripted::ScriptedInstrument instrument({ResetStep(1), scripted::Step{ToolRequest(XR_SET, 2, 1, 0x10, Le(P_AVERAGING, 2) + Le(3, 2)), {}}});
    Tool tool;
    tool.view.SetChecked("rbP_AVERAGING", true);
    tool.view.SetText("edAVERAGING", "3");
    char key = '\r';
    EXPECT_TRUE(tool.unit.KeyPress("edAVERAGING", key));
    EXPECT_TRUE(tool.socket.sent.empty());
    tool.Connect(instrument.Port());
    key = '\r';
    EXPECT_TRUE(tool.unit.KeyPress("edAVERAGING", key));
    tool.Settle();
    EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
    key = '\r';
    EXPECT_FALSE(tool.unit.KeyPress("edUser_port", key));
}

} // namespace

namespace {

TEST(DeveloperRequestsTest, TheUserPageReadsFourParametersAndOffersDefaults)
{
    Tool tool;
    tool.view.SetChecked("cbUseSetAnswer", false);
    tool.view.SetChecked("cbSignedFigers", true);
    tool.unit.Click("btUserGetParams");
    // Without a connection the first read ends as with a lost connection.
    EXPECT_EQ(tool.socket.sent, ResetRequest() + ReadOf(P_ETHERNET, 1));
    EXPECT_EQ(tool.view.errors, std::vector<std::string>{LostDuring("«Считать параметры»")});
    EXPECT_TRUE(tool.view.Checked("cbUseSetAnswer"));
    EXPECT_FALSE(tool.view.Checked("cbSignedFigers"));

    tool.view.SetText("edUser_mac", "0.17.34.51.68.85");
    tool.unit.Click("btUserDefEthernet");
    const EthernetTexts texts{tool.view.Text("edUser_ip"), tool.view.Text("edUser_mask"), tool.view.Text("edUser_port"),
                              tool.view.Text("edUser_mac"), tool.view.Text("edUser_gateway")};
    const Bytes defaults =
        Le(0xA9FE00FE, 4) + Le(0xFFFF0000, 4) + Le(8888, 2) + Bytes{0x55, 0x44, 0x33, 0x22, 0x11, 0x00} + Le(0, 4);
    EXPECT_EQ(client::EthernetBody(client::ReadEthernet(texts)), defaults);

    // A double click on the dates clears the page.
    tool.view.SetLines("mUser_serial", {"123"});
    tool.unit.DoubleClicked("mUser_dates");
    EXPECT_EQ(tool.view.Text("edUser_ip"), "");
    EXPECT_EQ(tool.view.Text("edUser_mac"), "");
    EXPECT_TRUE(tool.view.Lines("mUser_serial").empty());
}

} // namespace

namespace {

// Serial number and dates go out in Windows-1251, cut at 252 bytes; a character that encoding
// cannot hold is refused with nothing sent.
TEST(DeveloperRequestsTest, TextsAreWindows1251OfAtMost252Bytes)
{
    Tool tool;
    tool.view.SetChecked("rbP_SER_NUM", true);
    tool.view.SetLines("mSER_NUM", {"№ Ж"});
    EXPECT_EQ(client::XrSetRequest(tool.view)->data, (std::vector<std::uint8_t>{0xB9, 0x20, 0xC6, 0x00}));
    tool.view.SetLines("mSER_NUM", {std::string(300, 'x')});
    const auto request = client::XrSetRequest(tool.view);
    ASSERT_EQ(request->data.size(), 253u);
    EXPECT_EQ(request->data[251], 'x');
    EXPECT_EQ(request->data[252], 0);

    tool.view.SetChecked("rbP_DATES", true);
    tool.view.SetLines("mDATES", {"2024 ✓"});
    tool.unit.Click("btXR_SET");
    EXPECT_TRUE(tool.socket.sent.empty());
    EXPECT_EQ(tool.view.errors, std::vector<std::string>{"«Даты»: текст содержит символ, которого нет в кодировке "
                                                         "Windows-1251; в прибор ничего не отправлено"});
}

} // namespace

namespace {

// Get-all and the user page's read go out as 18-byte requests with one Id, each once the answer
// before it is in: answers fill the pages, an error status is shown and the reads go on; the
// first read left unanswered ends them with one message: no answer, or the connection lost.
TEST(DeveloperRequestsTest, ReadsOneAfterAnotherAgainstTheInstrument)
{
    using namespace scripted;
    struct Outcome {
        const char* name;
        std::int16_t status; // of every answer
        bool answered;       // the first read answered, and every one after it
        After after;         // after the first read
        const char* ip;      // edUser_ip afterwards
    };
    const Outcome outcomes[] = {
        {"answered", 0, true, After::Keep, "192.168.0.1"},
        {"error status", -32766, true, After::Keep, "нет данных"},
        {"silence", 0, false, After::Keep, "нет данных"},
        {"dropped connection", 0, false, After::Close, "нет данных"},
    };
    struct Read {
        const char* button;
        std::vector<std::uint16_t> ids;
        std::uint32_t id; // the Id the reads carry
        const char* request; // as boxes name the click
        const char* noAnswer;
    };
    const Read reads[] = {
        {"btGetAllParams",
         std::vector<std::uint16_t>(client::kGetAllIds.begin(), client::kGetAllIds.end()), 1,
         "«Считать все»", "Прибор не ответил на запрос «Считать все»"},
        {"btUserGetParams",
         {P_ETHERNET, P_SER_NUM, P_DATES, P_RUN_TIME},
         2,
         "«Считать параметры»",
         "Прибор не ответил на запрос «Считать параметры»"},
    };
    for (const Read& read : reads) {
        for (const Outcome& outcome : outcomes) {
            SCOPED_TRACE(std::string(read.button) + " " + outcome.name);
            std::vector<Step> script = {scripted::Answer(ResetRequest(), Answer(XR_RESET, 1, 0, 1, 0x20))};
            if (read.id == 2)
                script.push_back(Echoed(ToolRequest(XR_RESET, 2, 1, 0x20)));
            std::vector<std::string> errors;
            // Every read refused: one error box at the click's end names them all.
            std::string refused = "Критическая ошибка в ответе -32766 на запросы ";
            for (const std::uint16_t id : read.ids) {
                const ReadFormat format = FormatOf(id);
                // Each answer in its read's format; the values zero but the Ethernet settings.
                const Bytes body = id == P_ETHERNET ? kEthernetBody
                                                    : Le(id, 2) + Bytes(std::max(format.flagA * (format.flagB >> 4), 2), 0);
                script.push_back(Step{ReadOf(id, read.id), {}, outcome.after});
                if (!outcome.answered)
                    break;
                script.back().reply.push_back(Chunk{Answer(XR_GET, read.id, outcome.status, format.flagA, format.flagB,
                                                           outcome.status < 0 ? Le(id, 2) : body)});
                if (outcome.status < 0)
                    refused += (id == read.ids.front() ? "" : ", ") + client::RequestName(XR_GET, id);
            }
            if (outcome.status < 0)
                errors.push_back(refused);
            // Silence ends the stream, and the new connection's reset goes unanswered too: the
            // click's failure is told with the stop.
            // The link closed: the read named, the connection closed.
            if (!outcome.answered && outcome.after == After::Close)
                errors.push_back(LostDuring(read.request) + kClosedLine);
            if (!outcome.answered && outcome.after == After::Keep)
                errors.push_back(ToldWithTheStop(read.noAnswer));
            ScriptedInstrument instrument(script);
            Tool tool;
            tool.Connect(instrument.Port());
            ASSERT_TRUE(tool.unit.Exchange().WaitForAnswer(1));
            tool.unit.Exchange().SetAnswerWaitMs(400);
            tool.unit.Click(read.button);
            EXPECT_TRUE(tool.view.messages.empty()) << tool.view.messages.front();
            EXPECT_EQ(tool.view.errors, errors);
            EXPECT_EQ(tool.view.Text("edUser_ip"), outcome.ip);
            EXPECT_EQ(tool.unit.IsConnected(), outcome.after == After::Keep);
            EXPECT_EQ(tool.view.Enabled(read.button), outcome.after == After::Keep);
            EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
        }
    }
}

} // namespace

namespace {

// Each answer of the user page's read carries its request's format, and is read by it: run
// times in 4-byte values, the texts byte by byte, the addresses in 16-bit words.
TEST(DeveloperRequestsTest, TheUserPageReadsEachParameterInItsOwnFormat)
{
    using namespace scripted;
    const Bytes serial = Le(P_SER_NUM, 2) + Bytes{'4', '2', 0, 0};
    const Bytes dates = Le(P_DATES, 2) + Bytes{'2', '0', '2', '4', 0, 0};
    const Bytes runTime = Le(P_RUN_TIME, 2) + Le(100000, 4) + Le(600, 4);
    const auto answered = [](std::uint16_t id, const Bytes& body) {
        const ReadFormat format = FormatOf(id);
        return scripted::Answer(ReadOf(id, 2), Answer(XR_GET, 2, 0, format.flagA, format.flagB, body));
    };
    ScriptedInstrument instrument({
        scripted::Answer(ResetRequest(1), Answer(XR_RESET, 1, 0, 1, 0x20)),
        scripted::Answer(ResetRequest(2), Answer(XR_RESET, 2, 0, 1, 0x20)),
        answered(P_ETHERNET, kEthernetBody), answered(P_SER_NUM, serial), answered(P_DATES, dates),
        answered(P_RUN_TIME, runTime),
    });
    Tool tool;
    tool.Connect(instrument.Port());
    ASSERT_TRUE(tool.unit.Exchange().WaitForAnswer(1));
    tool.unit.Click("btUserGetParams");
    ASSERT_TRUE(tool.unit.Exchange().WaitUntil([&] { return tool.view.Text("edUser_repair") != ""; }, 3000) ==
                client::WaitEnd::Done);
    EXPECT_EQ(tool.view.Text("edUser_ip"), "192.168.0.1");
    EXPECT_EQ(tool.view.Text("mUser_serial"), "42");
    EXPECT_EQ(tool.view.Text("mUser_dates"), "2024");
    EXPECT_EQ(tool.view.Text("edUser_total"), "1666");
    EXPECT_EQ(tool.view.Text("edUser_repair"), "10");
    EXPECT_TRUE(tool.view.messages.empty());
    EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
}

} // namespace
