// Every control of the service tool's click tables, clicked on the real widget against an
// instrument that answers as the protocol says: the requests the click sends are its evidence.
// One case per row, so a row taken out of a table fails its own case; the controls that must be
// disabled once the connection drops are the rows whose click sends.
#include "FormControls.h"
#include "client/ClientUnit.h"
#include "client/ProtocolInstrument.h"
#include "client/TfK5T04.h"
#include "support/QtTestSupport.h"
#include "support/ScriptedMessageService.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

using namespace client_test;
using test_support::WaitUntil;

namespace {

constexpr int kWaitMs = 20000;
constexpr int kAnswerWaitMs = 1500;

// A request as its evidence: the command, FlagA/FlagB and the body bytes, all in hex; the Id
// the tool counts is left out.
std::string Describe(const std::vector<std::uint8_t>& frame)
{
    HeaderBytes bytes{};
    std::copy_n(frame.begin(), HEADER_SIZE, bytes.begin());
    const CommandHeader head = DecodeHeader(bytes);
    static const char* const commands[] = {"XR_TEST", "XR_RESET", "XR_INIT", "XR_SET", "XR_GET", "XR_GET_LIST", "XR_RUN"};
    std::string text = head.Command < std::size(commands) ? commands[head.Command] : std::to_string(head.Command);
    char hex[8];
    std::snprintf(hex, sizeof hex, " %02X/%02X:", head.FlagA, head.FlagB);
    text += hex;
    for (std::size_t i = HEADER_SIZE; i < frame.size(); ++i) {
        std::snprintf(hex, sizeof hex, " %02X", frame[i]);
        text += hex;
    }
    return text;
}

const char* const kReset = "XR_RESET 01/20:";

class ClickTable : public ::testing::Test {
public:
    void SetUp() override
    {
        form.show();
        TypeInto(Control<QLineEdit>(form, "edClientAddress"), "127.0.0.1");
        TypeInto(Control<QLineEdit>(form, "edClientPort"), QString::number(instrument.Port()));
        QTest::mouseClick(Control<QPushButton>(form, "btClientConnect"), Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([&] { return form.Unit().Exchange().State().LastAnswerId == 1; }, kWaitMs));
        form.Unit().Exchange().SetAnswerWaitMs(kAnswerWaitMs);
        form.Unit().SetWriteWaitMs(kAnswerWaitMs);
        connected = instrument.Requests().size();
    }

    // Turns to the control's page, shows what hides it and clicks it where a user does: a push
    // button in its middle, a check box or radio button on its indicator, a radio group on its
    // button `item`.
    void Click(const char* name, int item = 0)
    {
        QWidget* control = Control<QWidget>(form, name);
        ASSERT_NE(control, nullptr);
        if (auto* group = qobject_cast<QGroupBox*>(control)) {
            const auto buttons = group->findChildren<QRadioButton*>();
            ASSERT_LT(item, buttons.size()) << name;
            control = buttons.at(item);
        }
        Reveal(control);
        auto* button = qobject_cast<QAbstractButton*>(control);
        ASSERT_NE(button, nullptr) << name;
        const bool box = qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button);
        QTest::mouseClick(button, Qt::LeftButton, {}, box ? QPoint(8, button->height() / 2) : button->rect().center());
    }
    void Type(const char* edit, const char* text)
    {
        auto* field = Control<QLineEdit>(form, edit);
        Reveal(field);
        TypeInto(field, QString::fromUtf8(text));
    }
    // The requests since the connection's reset, as evidence.
    std::vector<std::string> Sent()
    {
        std::vector<std::string> sent;
        const auto requests = instrument.Requests();
        for (std::size_t i = connected; i < requests.size(); ++i)
            sent.push_back(Describe(requests[i]));
        return sent;
    }
    QString Text(const char* edit) { return Control<QLineEdit>(form, edit)->text(); }

    QApplication& application = test_support::Application();
    test_support::ScriptedMessageService messages;
    ProtocolInstrument instrument;
    client::TfK5T04 form;
    std::size_t connected = 0;

private:
    // Turns to the page that holds the control and shows every hidden widget above it.
    void Reveal(QWidget* control)
    {
        std::vector<QWidget*> above;
        for (QWidget* w = control; w && w != &form; w = w->parentWidget())
            above.push_back(w);
        auto* pages = Control<QTabWidget>(form, "PageControl1");
        for (QWidget* w : above)
            if (pages->indexOf(w) >= 0)
                ShowPage(form, w->objectName().toUtf8().constData());
        for (auto it = above.rbegin(); it != above.rend(); ++it)
            if (!(*it)->isVisibleTo((*it)->parentWidget()) && pages->indexOf(*it) < 0)
                (*it)->show();
        for (QWidget* w : above)
            if (auto* area = qobject_cast<QScrollArea*>(w))
                area->ensureWidgetVisible(control);
        QApplication::processEvents();
    }
};

// A row of a click table: the control, what the user does before the click (nothing, typing,
// answers to the dialogs), the requests the click sends first, in order, and for a control
// that sends nothing what its click shows instead.
struct ClickCase {
    const char* control;
    std::vector<std::string> sends;
    void (*before)(ClickTable& t) = nullptr;
    void (*shows)(ClickTable& t) = nullptr;
    int item = 0;
};

void PrintTo(const ClickCase& c, std::ostream* out) { *out << c.control; }

const ClickCase kCases[] = {
    // The window's own table.
    {"btXR_TEST", {"XR_TEST 01/20:"}},
    {"btXR_RESET", {kReset}},
    {"btXR_INIT", {"XR_INIT 01/20:"}},
    {"btXR_GETLIST", {"XR_GET_LIST 01/20:"}},
};

class ClickTableRows : public ClickTable, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ClickTableRows, TheClickSendsItsRequests)
{
    const ClickCase& c = GetParam();
    if (c.before)
        c.before(*this);
    Click(c.control, c.item);
    if (c.sends.empty()) {
        ASSERT_NE(c.shows, nullptr) << "a control that sends nothing shows what its click did";
        c.shows(*this);
        EXPECT_EQ(Sent(), std::vector<std::string>{});
        return;
    }
    WaitUntil([&] { return Sent().size() >= c.sends.size(); }, kWaitMs);
    std::vector<std::string> sent = Sent();
    const std::vector<std::string> all = sent;
    sent.resize(std::min(sent.size(), c.sends.size()));
    EXPECT_EQ(sent, c.sends) << ::testing::PrintToString(all);
}

INSTANTIATE_TEST_SUITE_P(Rows, ClickTableRows, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.control); });

// The table of cases holds every row of the click tables, once.
TEST(ClickTableCases, EveryRowOfTheClickTablesHasItsCase)
{
    std::multiset<std::string> rows, cases;
    for (std::string_view row : client::ClientUnit::ClickControls())
        rows.emplace(row);
    for (const ClickCase& c : kCases)
        cases.emplace(c.control);
    EXPECT_EQ(cases, rows);
}

// The instrument drops the connection: every control whose click sends is disabled, and Enter
// in the edits that click one sends nothing either.
TEST_F(ClickTable, AfterTheInstrumentDropsTheConnectionNoControlThatSendsIsEnabled)
{
    instrument.DropConnection();
    auto* connect = Control<QPushButton>(form, "btClientConnect");
    ASSERT_TRUE(WaitUntil([&] { return connect->text() == "Открыть соединение"; }, kWaitMs));
    for (const ClickCase& c : kCases)
        if (!c.sends.empty())
            EXPECT_FALSE(Control<QWidget>(form, c.control)->isEnabled()) << c.control;

    auto* log = Control<QPlainTextEdit>(form, "Memo1");
    ASSERT_TRUE(log->toPlainText().endsWith("Разрыв соединения с сервером"));
    const QString logged = log->toPlainText();
    const std::size_t sent = instrument.Requests().size();
    const std::pair<const char*, const char*> enters[] = {
        {"tsTuner", "edSetFrequency"}, {"tsDeveloper", "edAVERAGING"}, {"tsService", "edPLDDataSend"}};
    for (const auto& [page, edit] : enters) {
        ShowPage(form, page);
        QTest::keyClick(Control<QLineEdit>(form, edit), Qt::Key_Return);
    }
    EXPECT_EQ(log->toPlainText(), logged);
    EXPECT_EQ(instrument.Requests().size(), sent);
    EXPECT_TRUE(messages.shown.empty());
    test_support::SaveScreenshot(form, "client_service_disconnected");
}

} // namespace
