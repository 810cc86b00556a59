// The connection address as the window rebuilds it, and the connection controls.
#include "ClientFixtures.h"
#include "client/AddressText.h"

#include <gtest/gtest.h>

using namespace client;

namespace {

TEST(AddressTextTest, AddressesAreRebuiltAsFourNumbers)
{
    // Commas separate like dots, and each part is read as decimal, so 010 gives 10 and not octal
    // 8. Missing parts are zeros on the left, so a lone 10 becomes 0.0.0.10. A part that is no
    // number becomes 0 in its own place, and 300 passes through because no upper limit is applied.
    const std::pair<std::string, std::string> cases[] = {
        {"192,168.001.010", "192.168.1.10"}, {"192,168,0,5", "192.168.0.5"}, {"10", "0.0.0.10"},
        {"localhost", "0.0.0.0"}, {"", "0.0.0.0"}, {"  10. 0.0.1 ", "10.0.0.1"}, {"1.2.x.4", "1.2.0.4"},
        {"300.1.1.1", "300.1.1.1"}};
    for (const auto& [typed, address] : cases)
        EXPECT_EQ(NormaliseAddress(typed), address) << typed;
}

TEST(AddressTextTest, TheWindowStartsDisconnectedWithOnlyTheUserPage)
{
    client_test::Tool tool;
    auto& view = tool.view;
    EXPECT_EQ(view.Text("edClientAddress"), "169.254.0.254");
    EXPECT_EQ(view.Text("btClientConnect"), "Открыть соединение");
    EXPECT_TRUE(view.Lines("Memo1").empty());
    for (const char* page : {"tsDeveloper", "tsManual", "tsTuner", "tsCalibr", "tsService"})
        EXPECT_FALSE(view.Visible(page)) << page;
    EXPECT_TRUE(view.Visible("tsUser"));
    EXPECT_FALSE(view.Enabled("btUserGetParams"));
    EXPECT_FALSE(view.Enabled("btSend"));
    // Unlike the two buttons above, this one is enabled before any connection is opened.
    EXPECT_TRUE(view.Enabled("btClearCalibr"));
    EXPECT_TRUE(view.Checked("cbUseSetAnswer"));
    EXPECT_EQ(view.Text("edCalibrFileNamePrefix"), "c:\\__1\\123");
}

TEST(AddressTextTest, KeysAndTheHostNameBoxFollowTheConnection)
{
    client_test::Tool tool;
    char key = ',';
    EXPECT_FALSE(tool.unit.KeyPress("edUser_mask", key));
    EXPECT_EQ(key, '.');
    // The first call rewrote key in place, so the comma must be restored to show that a frequency
    // field keeps it.
    key = ',';
    tool.unit.KeyPress("edFREQUENCY_FreqStart", key);
    EXPECT_EQ(key, ',');
    tool.view.SetChecked("cbUseHostName", true);
    tool.unit.Click("cbUseHostName");
    EXPECT_TRUE(tool.view.Enabled("edClientHost"));
    EXPECT_FALSE(tool.view.Enabled("edClientAddress"));
    // Enter connects; the port falls back to 5555; a host name is used as typed.
    tool.view.SetText("edClientPort", "x");
    key = '\r';
    EXPECT_TRUE(tool.unit.KeyPress("edClientAddress", key));
    // The host box is ticked, so its empty text is used even though Enter was pressed in the
    // address box, which would otherwise have given 169.254.0.254.
    EXPECT_EQ(tool.socket.opened, ":5555");
}

} // namespace
