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

TEST(DeveloperRequestsTest, GetAllIsFifteenHeadersWithTheirIds)
{
    CommandHeader head;
    head.Signature = PACKET_SIGNATURE;
    head.Status = -1;
    head.FlagA = 1;
    head.FlagB = 0x10;
    head.Id = 7;
    const std::vector<std::uint8_t> bytes = client::ReadRequestBytes(head, client::kGetAllIds);
    ASSERT_EQ(bytes.size(), 270u);
    for (std::size_t i = 0; i < client::kGetAllIds.size(); ++i) {
        const std::uint16_t id = client::kGetAllIds[i];
        const Bytes expected = ToolRequest(XR_GET, 7, 1, 0x10, Le(id, 2));
        EXPECT_EQ(Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(18 * i), bytes.begin() + static_cast<std::ptrdiff_t>(18 * i + 18)),
                  expected) << id;
    }
}

TEST(DeveloperRequestsTest, EthernetBodyAndRoundTripThroughTheAnswer)
{
    const Bytes body = Bytes{0x0D, 0x00} + client::EthernetBody(client::ReadEthernet(kGoodEthernet));
    EXPECT_EQ(body, kEthernetBody);
    Tool tool;
    tool.view.SetChecked("cbUseSetAnswer", true);
    tool.unit.Exchange().OnReadData(Answer(XR_GET, 1, 0, 10, 0x20, kEthernetBody));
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
