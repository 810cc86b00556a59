// What the user types, ticks or picks in the service tool's window while a request is out stays
// as the user left it, whatever the request's end: its answer, its failed echo, its being dropped
// behind a failed read, the tool's stop. The next write sends it. What the tool itself sets into
// a box sends nothing. Against an instrument that answers as the protocol says; the user clicks
// and types on the real controls.
#include "FormControls.h"
#include "client/ProtocolInstrument.h"
#include "client/TfK5T04.h"
#include "platform/cp1251.h"
#include "support/QtTestSupport.h"
#include "support/ScriptedMessageService.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <functional>
#include <ostream>
#include <tuple>

using namespace client_test;
using test_support::WaitUntil;
using Fault = ProtocolInstrument::Fault;

namespace {

// Long enough for a loaded machine; a passing test does not wait it out.
constexpr int kWaitMs = 20000;
// How long the tool waits for an answer: its own time.
constexpr int kAnswerWaitMs = client::PacketExchange::kAnswerWaitMs;
// How long the instrument takes over an answer the user acts during: within the answer time.
constexpr int kAnswerDelayMs = kAnswerWaitMs / 2;

// A click of a page's button, after the developer page's parameter radio button when it names one.
struct Request {
    const char* page;
    const char* radio;
    const char* button;
};

enum class Kind { Edit, Memo, CheckBox, List };

// A control of one kind, its parameter, a read and a write of it, the value the write sends
// first, and what the user leaves in the control meanwhile.
struct Choice {
    Kind kind;
    const char* name;
    const char* page;
    std::uint16_t parameter;
    Request read;
    Request write;
    const char* written; // typed before the write is clicked (none: the control as it stands)
    const char* chosen;  // what the user leaves, as Shown and Sent tell it
};

const Choice kControls[] = {
    {Kind::Edit, "edSetPower", "tsTuner", P_RF_OUT, {"tsDeveloper", "rbP_RF_OUT", "btXR_GET"},
     {"tsTuner", nullptr, "btSetPower"}, "5", "-5"},
    {Kind::Memo, "mTuner_serial", "tsTuner", P_SER_NUM, {"tsTuner", nullptr, "btGetSerial"},
     {"tsTuner", nullptr, "btSetSerial"}, "К5Т-04 №55", "К5Т-04 №99"},
    {Kind::CheckBox, "cbSYNC_OUT_invert", "tsDeveloper", P_SYNC_OUT, {"tsDeveloper", "rbP_SYNC_OUT", "btXR_GET"},
     {"tsDeveloper", "rbP_SYNC_OUT", "btXR_SET"}, nullptr, "1"},
    {Kind::List, "rgSYNC_IN_mode", "tsDeveloper", P_SYNC_IN, {"tsDeveloper", "rbP_SYNC_IN", "btXR_GET"},
     {"tsDeveloper", "rbP_SYNC_IN", "btXR_SET"}, nullptr, "2"},
};

void PrintTo(const Choice& c, std::ostream* out)
{
    *out << c.name;
}

// How the request the user acts during ends.
enum class Path { Answer, FailedWrite, DroppedWrite, Stop };

const char* Name(Path path)
{
    switch (path) {
    case Path::Answer: return "Answer";
    case Path::FailedWrite: return "FailedWrite";
    case Path::DroppedWrite: return "DroppedWrite";
    case Path::Stop: return "Stop";
    }
    return "";
}

std::string Number(double value)
{
    return std::to_string(std::lround(value));
}

class UsersChoiceWindow : public ::testing::Test {
public:
    void SetUp() override
    {
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        OpenConnection(form, instrument.Port());
        ASSERT_TRUE(WaitUntil([&] { return form.Unit().Exchange().State().LastAnswerId == 1; }, kWaitMs));
        form.Unit().Exchange().SetAnswerWaitMs(kAnswerWaitMs);
    }
    void Click(const char* button)
    {
        QTest::mouseClick(client_test::Control<QPushButton>(form, button), Qt::LeftButton);
    }
    // A box or a radio button clicked on its mark: a row of the form is wider than what it shows.
    static void Tick(QAbstractButton* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2)); }
    void Do(const Request& request)
    {
        ShowPage(form, request.page);
        if (request.radio)
            Tick(InSight<QRadioButton>(request.page, request.radio));
        Click(request.button);
    }
    // Every request made has been answered or has ended, and no connection is opening again.
    void AllAnswered() { EXPECT_TRUE(WaitUntil([&] { return form.Unit().Exchange().Idle(); }, kWaitMs)); }
    // `widget` of page `page` on screen, as for the user's click.
    template <class T>
    T* InSight(const char* page, const char* name)
    {
        ShowPage(form, page);
        T* widget = client_test::Control<T>(form, name);
        client_test::Control<QScrollArea>(form, page)->ensureWidgetVisible(widget);
        return widget;
    }
    // Types `text` over what an edit or a memo holds, as the user does: a click into it, Ctrl+A,
    // the keys.
    void TypeOver(const Choice& c, const char* text)
    {
        QWidget* field = c.kind == Kind::Edit ? static_cast<QWidget*>(InSight<QLineEdit>(c.page, c.name))
                                              : InSight<QPlainTextEdit>(c.page, c.name);
        QWidget* clicked = c.kind == Kind::Memo ? static_cast<QPlainTextEdit*>(field)->viewport() : field;
        QTest::mouseClick(clicked, Qt::LeftButton);
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        // A letter no Latin key makes comes as the text of a key event, as a Cyrillic layout's.
        for (const QChar letter : QString::fromStdString(text))
            if (letter.unicode() < 128)
                QTest::keyClick(field, letter.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(letter), Qt::NoModifier);
    }
    // The user leaves the control's choice: types it, ticks the box, picks the item.
    void Choose(const Choice& c)
    {
        if (c.kind == Kind::Edit || c.kind == Kind::Memo)
            return TypeOver(c, c.chosen);
        if (c.kind == Kind::CheckBox)
            return Tick(InSight<QCheckBox>(c.page, c.name));
        auto* group = InSight<QGroupBox>(c.page, c.name);
        Tick(group->findChild<QButtonGroup*>()->button(std::stoi(c.chosen)));
    }
    // What the control shows.
    std::string Shown(const Choice& c)
    {
        switch (c.kind) {
        case Kind::Edit: return client_test::Control<QLineEdit>(form, c.name)->text().toStdString();
        case Kind::Memo: return client_test::Control<QPlainTextEdit>(form, c.name)->toPlainText().toStdString();
        case Kind::CheckBox: return client_test::Control<QCheckBox>(form, c.name)->isChecked() ? "1" : "0";
        case Kind::List: {
            auto* group = client_test::Control<QGroupBox>(form, c.name)->findChild<QButtonGroup*>();
            return std::to_string(group->checkedId());
        }
        }
        return {};
    }
    // The control's value in the instrument's last write of its parameter.
    std::string Sent(const Choice& c)
    {
        if (c.kind == Kind::Memo)
            return platform::Cp1251ToUtf8(instrument.Text(c.parameter));
        const std::vector<double> written = instrument.Writes(c.parameter).back();
        if (c.kind == Kind::Edit) // the power's byte: 128 and above are negative
            return Number(written.at(1) >= 128 ? written.at(1) - 256 : written.at(1));
        return Number(written.at(c.kind == Kind::List ? 0 : 1));
    }
    // The write of the control's parameter, once the instrument has it.
    void Write(const Choice& c)
    {
        const std::size_t before = instrument.Taken(XR_SET, c.parameter);
        Do(c.write);
        EXPECT_TRUE(WaitUntil([&] { return instrument.Taken(XR_SET, c.parameter) > before; }, kWaitMs));
        AllAnswered();
    }
    // Runs `act` as soon as `ready` holds, whatever the window is doing then (a wait of its
    // own, say), as a user's click or key comes.
    void When(const std::function<bool()>& ready, const std::function<void()>& act)
    {
        auto* user = new QTimer(&form);
        QObject::connect(user, &QTimer::timeout, &form, [user, ready, act] {
            if (!ready())
                return;
            user->stop();
            user->deleteLater();
            act();
        });
        user->start(1);
    }
    // The same once the instrument has taken one more request of `command` and `parameter`
    // than now.
    void OnceTaken(std::uint16_t command, std::uint16_t parameter, const std::function<void()>& act)
    {
        const std::size_t taken = instrument.Taken(command, parameter);
        When([this, command, parameter, taken] { return instrument.Taken(command, parameter) > taken; }, act);
    }
    std::vector<std::string> Told() { return client_test::Told(messages); }
    // A control shown as current has the text colour of an enabled one, not the grey of a
    // disabled one.
    bool LooksCurrent(const char* name)
    {
        const QPalette palette = client_test::Control<QWidget>(form, name)->palette();
        return palette.color(QPalette::Active, QPalette::Text) != palette.color(QPalette::Disabled, QPalette::Text);
    }

    QApplication& application = test_support::Application();
    test_support::ScriptedMessageService messages;
    ProtocolInstrument instrument;
    client::TfK5T04 form;
};

class UsersChoiceTest : public UsersChoiceWindow, public ::testing::WithParamInterface<std::tuple<Path, Choice>> {};

// The instrument has confirmed the parameter's values (a read); a write or a read of it goes out
// and, while it is out, the user changes the control. The request then ends: its answer comes
// whole; its echo comes cut; it is a write queued behind a read whose answer comes cut, dropped
// unsent; or it is a write clicked while the connection opens again after a cut answer, the new
// connection's reset never answered, so that the tool stops. The control shows what the user
// left (greyed when the answer says otherwise), and the next write sends it.
TEST_P(UsersChoiceTest, TheControlKeepsWhatTheUserLeftAndTheNextWriteSendsIt)
{
    const auto& [path, c] = GetParam();
    Do(c.read);
    AllAnswered();
    ASSERT_NE(Shown(c), c.chosen);
    bool acted = false;
    bool out = false; // the request was still out when the user acted
    const auto choose = [&] {
        out = !form.Unit().Exchange().Idle();
        Choose(c);
        acted = true;
    };
    if (c.written)
        TypeOver(c, c.written);
    switch (path) {
    case Path::Answer:
        instrument.DelayNext(c.parameter, kAnswerDelayMs);
        OnceTaken(XR_GET, c.parameter, choose);
        Do(c.read);
        break;
    case Path::FailedWrite:
        instrument.SetFaultOnce(c.parameter, Fault::Short);
        instrument.DelayNext(c.parameter, kAnswerDelayMs);
        OnceTaken(XR_SET, c.parameter, choose);
        Do(c.write);
        break;
    case Path::DroppedWrite:
        instrument.SetFaultOnce(P_TEMPERATURE, Fault::Short);
        instrument.DelayNext(P_TEMPERATURE, kAnswerDelayMs);
        OnceTaken(XR_GET, P_TEMPERATURE, [&] {
            Do(c.write);
            choose();
        });
        Do({"tsTuner", nullptr, "btGetTemperature"});
        break;
    case Path::Stop: {
        instrument.SetFaultOnce(P_TEMPERATURE, Fault::Short);
        instrument.DelayNext(P_TEMPERATURE, kAnswerDelayMs);
        const int connections = instrument.Connections();
        OnceTaken(XR_GET, P_TEMPERATURE, [&] {
            instrument.SetCommandFaultOnce(XR_RESET, Fault::Silent);
            // The write goes out behind the new connection's reset, which is never answered.
            const auto resetTaken = [&] {
                return instrument.Connections() > connections &&
                       instrument.Requests().size() > instrument.FirstOfConnection();
            };
            When(resetTaken, [&] {
                Do(c.write);
                choose();
            });
        });
        Do({"tsTuner", nullptr, "btGetTemperature"});
        break;
    }
    }
    ASSERT_TRUE(WaitUntil([&] { return acted; }, kWaitMs));
    ASSERT_TRUE(out);
    AllAnswered();
    EXPECT_EQ(Told().empty(), path == Path::Answer) << ::testing::PrintToString(Told());
    EXPECT_EQ(Shown(c), c.chosen) << ::testing::PrintToString(Told());
    // Greyed where the instrument's answer says otherwise; the user's own value after a failure.
    EXPECT_EQ(LooksCurrent(c.name), path != Path::Answer);
    if (path == Path::Stop) {
        ASSERT_FALSE(form.Unit().IsConnected());
        OpenConnection(form, instrument.Port());
        ASSERT_TRUE(WaitUntil([&] { return form.Unit().IsConnected(); }, kWaitMs));
        AllAnswered();
    }
    Write(c);
    EXPECT_EQ(Sent(c), c.chosen);
    if (path == Path::FailedWrite && c.kind == Kind::Edit)
        test_support::SaveScreenshot(form, "client_tuner_typed_during_failed_write");
}

INSTANTIATE_TEST_SUITE_P(PathsAndControls, UsersChoiceTest,
                         ::testing::Combine(::testing::Values(Path::Answer, Path::FailedWrite, Path::DroppedWrite,
                                                              Path::Stop),
                                            ::testing::ValuesIn(kControls)),
                         [](const ::testing::TestParamInfo<std::tuple<Path, Choice>>& info) {
                             return std::string(Name(std::get<0>(info.param))) + "_" + std::get<1>(info.param).name;
                         });

// The instrument holds the external reference on: a developer-page read of it ticks the tuner's
// box, and nothing more goes out than the read. Then the user unticks the tuner's box, which
// writes it off, and the echo comes cut: the box shows again the tick the instrument confirmed,
// and again nothing goes out but the new connection's reset.
TEST_F(UsersChoiceWindow, WhatTheToolTicksSendsNothing)
{
    instrument.SetValues(P_EXT_REF_GEN, {1});
    auto* box = InSight<QCheckBox>("tsTuner", "cbExtRefGen");
    ASSERT_FALSE(box->isChecked());
    const std::size_t before = instrument.Requests().size();
    Do({"tsDeveloper", "rbP_EXT_REF_GEN", "btXR_GET"});
    AllAnswered();
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(instrument.Requests().size(), before + 1);
    EXPECT_TRUE(instrument.Writes(P_EXT_REF_GEN).empty());

    instrument.SetFaultOnce(P_EXT_REF_GEN, Fault::Short);
    Tick(InSight<QCheckBox>("tsTuner", "cbExtRefGen"));
    ASSERT_TRUE(WaitUntil([&] { return !Told().empty(); }, kWaitMs));
    AllAnswered();
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(instrument.Writes(P_EXT_REF_GEN).size(), 1u);
    const std::vector<std::vector<std::uint8_t>> requests = instrument.Requests();
    ASSERT_EQ(requests.size(), before + 4); // reset and write of the click, the new connection's reset
    EXPECT_EQ(requests.back()[2], XR_RESET);
    EXPECT_EQ(Told(), std::vector<std::string>{"Прибор передал неполный ответ на запрос XR_SET P_EXT_REF_GEN"});
}

} // namespace
