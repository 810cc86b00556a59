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
#include <QClipboard>
#include <QGroupBox>
#include <QKeySequence>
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
#include <span>
#include <tuple>
#include <vector>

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
enum class Path { Answer, CutRead, ShortRead, RefusedRead, FailedWrite, DroppedWrite, Stop };

const char* Name(Path path)
{
    switch (path) {
    case Path::Answer: return "Answer";
    case Path::CutRead:
        return "CutRead";
    case Path::ShortRead:
        return "ShortRead";
    case Path::RefusedRead:
        return "RefusedRead";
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
        Type(field, QString::fromUtf8(text));
    }
    // The keys of `text`, where the cursor is. A letter no Latin key makes comes as the text of
    // a key event, as a Cyrillic layout's.
    static void Type(QWidget* field, const QString& text)
    {
        for (const QChar letter : text)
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
// whole, cut, shorter than its values or refused; its echo comes cut; it is a write queued behind a
// read whose answer comes cut, dropped unsent; or it is a write clicked while the connection opens
// again after a cut answer, the new connection's reset never answered, so that the tool stops. The
// control shows what the user left (greyed when the answer says otherwise), and the next write
// sends it.
TEST_P(UsersChoiceTest, TheControlKeepsWhatTheUserLeftAndTheNextWriteSendsIt)
{
    // named, not bound: the lambdas below capture them (clang 14 captures no structured binding)
    const Path path = std::get<Path>(GetParam());
    const Choice& c = std::get<Choice>(GetParam());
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
    case Path::CutRead:
    case Path::ShortRead:
    case Path::RefusedRead:
        if (path != Path::Answer)
            instrument.SetFaultOnce(c.parameter, path == Path::CutRead     ? Fault::Short
                                                 : path == Path::ShortRead ? Fault::FewValues
                                                                           : Fault::Refused);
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
    // A text shorter than the one read is a whole answer of its own.
    const bool answered = path == Path::Answer || (path == Path::ShortRead && c.kind == Kind::Memo);
    EXPECT_EQ(Told().empty(), answered) << ::testing::PrintToString(Told());
    EXPECT_EQ(Shown(c), c.chosen) << ::testing::PrintToString(Told());
    // Greyed where the instrument's answer says otherwise; the user's own value after a failure.
    EXPECT_EQ(LooksCurrent(c.name), !answered);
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
                         ::testing::Combine(::testing::Values(Path::Answer, Path::CutRead,
                                                              Path::ShortRead, Path::RefusedRead,
                                                              Path::FailedWrite, Path::DroppedWrite,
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
    EXPECT_EQ(Told(), std::vector<std::string>{Recovered(
                          "Прибор передал неполный ответ на запрос XR_SET P_EXT_REF_GEN")});
}

} // namespace

namespace {

// A key as the user presses it: the keys of a text where the cursor is, a key of the platform's
// for an action (undo, paste, ...), or a key with its modifiers.
struct Key {
    const char* text = nullptr;
    QKeySequence::StandardKey action = QKeySequence::UnknownKey;
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

void Press(QWidget* field, std::span<const Key> keys)
{
    for (const Key& key : keys) {
        if (key.text)
            UsersChoiceWindow::Type(field, QString::fromUtf8(key.text));
        else if (key.action != QKeySequence::UnknownKey)
            QTest::keySequence(field, QKeySequence::keyBindings(key.action).value(0));
        else
            QTest::keyClick(field, key.key, key.modifiers);
    }
}

// A run of the user's keys in a memo: typed over all it holds before the request goes out, while
// it is out, and once it has ended. What it leaves, where the keys alone tell it.
struct KeyRun {
    const char* name;
    std::vector<Key> before;
    std::vector<Key> during;
    const char* leaves = nullptr;
    const char* clipboard = nullptr; // what a paste pastes
};

const Key kSelectAll{nullptr, QKeySequence::SelectAll};
const Key kAfter{"7"};

const KeyRun kTyped{"typed", {{"К5Т-04 №5"}}, {{"6"}}, "К5Т-04 №567"};
// Where Qt's steps to undo end decides what an undo takes back.
const KeyRun kRuns[] = {
    {"pasted", {{"К5Т-04 №5"}}, {{nullptr, QKeySequence::Paste}}, "К5Т-04 №567", "6"},
    {"cut",
     {{"К5Т-04 №59"}},
     {{nullptr, {}, Qt::Key_Left, Qt::ShiftModifier}, {nullptr, QKeySequence::Cut}, {"6"}},
     "К5Т-04 №567"},
    {"deleted", {{"К5Т-04 №5"}}, {{"69"}, {nullptr, {}, Qt::Key_Backspace}}, "К5Т-04 №567"},
    {"undone", {{"К5Т-04 №5"}, {"9"}}, {{nullptr, QKeySequence::Undo}}},
    {"redone", {{"К5Т-04 №5"}, {nullptr, QKeySequence::Undo}}, {{nullptr, QKeySequence::Redo}}},
};

void PrintTo(const KeyRun& run, std::ostream* out)
{
    *out << run.name;
}

// A memo of the tuner page with its buttons.
struct Memo {
    const char* name;
    std::uint16_t parameter;
    const char* read;
    const char* write;
};

const Memo kMemos[] = {
    {"mTuner_serial", P_SER_NUM, "btGetSerial", "btSetSerial"},
    {"mTuner_dates", P_DATES, "btGetDates", "btSetDates"},
};

// The memo as a choice of the tuner page, read and written with its own buttons.
Choice OnTheTuner(const Memo& memo)
{
    return {Kind::Memo,
            memo.name,
            "tsTuner",
            memo.parameter,
            {"tsTuner", nullptr, memo.read},
            {"tsTuner", nullptr, memo.write},
            nullptr,
            nullptr};
}

void PrintTo(const Memo& memo, std::ostream* out)
{
    *out << memo.name;
}

// How the request the run goes on during ends.
enum class End { Whole, Cut, Late, Refused };

const char* Name(End end)
{
    switch (end) {
    case End::Whole:
        return "Whole";
    case End::Cut:
        return "Cut";
    case End::Late:
        return "Late";
    case End::Refused:
        return "Refused";
    }
    return "";
}

class MemoRunTest : public UsersChoiceWindow,
                    public ::testing::WithParamInterface<std::tuple<Memo, bool, End, KeyRun>> {
public:
    // What the run's keys make of `shown` in a memo nothing else writes into.
    static QString Typed(const QString& shown, const KeyRun& run)
    {
        QPlainTextEdit alone(shown);
        for (const std::vector<Key>& keys :
             {std::vector{kSelectAll}, run.before, run.during, std::vector{kAfter}})
            Press(&alone, keys);
        return alone.toPlainText();
    }
};

std::string RunName(const ::testing::TestParamInfo<MemoRunTest::ParamType>& info)
{
    const auto& [memo, write, end, run] = info.param;
    return std::string(memo.name) + (write ? "_Write_" : "_Read_") + Name(end) + "_" + run.name;
}

// A read of the memo's parameter has shown what the instrument holds. The user types over it,
// clicks "Считать" or "Записать" (and "Да") and goes on pressing keys while the request is out:
// its answer comes whole, cut, too late or refused. Then one key more. The memo shows what the
// user's keys make of it, alike to the last letter however Qt groups them into steps to undo;
// it still looks current unless a whole read's answer says otherwise, and the next "Записать"
// stores it.
TEST_P(MemoRunTest, TheRunIsTheUsersFromItsFirstKeyToItsLast)
{
    const auto& [memo, write, end, keys] = GetParam();
    const KeyRun& run = keys; // named, not bound: a lambda below captures it
    const Choice c = OnTheTuner(memo);
    Do(c.read);
    AllAnswered();
    auto* field = InSight<QPlainTextEdit>(c.page, c.name);
    if (run.clipboard)
        QApplication::clipboard()->setText(QString::fromUtf8(run.clipboard));
    const std::string typed = Typed(field->toPlainText(), run).toStdString();
    ASSERT_NE(typed, field->toPlainText().toStdString());
    if (run.leaves) {
        ASSERT_EQ(typed, run.leaves);
    }
    QTest::mouseClick(field->viewport(), Qt::LeftButton);
    Press(field, std::vector{kSelectAll});
    Press(field, run.before);
    const std::uint16_t command = write ? XR_SET : XR_GET;
    if (end == End::Late)
        form.Unit().Exchange().SetAnswerWaitMs(ProtocolInstrument::LateMs() / 2);
    else
        instrument.DelayNext(c.parameter, kAnswerDelayMs);
    if (end != End::Whole)
        instrument.SetFaultOnce(c.parameter, end == End::Cut    ? Fault::Short
                                             : end == End::Late ? Fault::Late
                                                                : Fault::Refused);
    bool acted = false;
    bool out = false;
    OnceTaken(command, c.parameter, [&] {
        out = !form.Unit().Exchange().Idle();
        Press(field, run.during);
        acted = true;
    });
    Do(write ? c.write : c.read);
    ASSERT_TRUE(WaitUntil([&] { return acted; }, kWaitMs));
    ASSERT_TRUE(out);
    AllAnswered();
    EXPECT_EQ(Told().empty(), end == End::Whole) << ::testing::PrintToString(Told());
    // Greyed where a whole read's answer says otherwise.
    EXPECT_EQ(LooksCurrent(c.name), write || end != End::Whole);
    Press(field, std::vector{kAfter});
    EXPECT_EQ(field->toPlainText().toStdString(), typed);
    if (end == End::Late)
        form.Unit().Exchange().SetAnswerWaitMs(kAnswerWaitMs);
    Write(c);
    EXPECT_EQ(Sent(c), typed);
    EXPECT_EQ(field->toPlainText().toStdString(), typed);
    if (write && end == End::Cut && memo.parameter == P_DATES)
        test_support::SaveScreenshot(form, "client_tuner_dates_typed_through_cut_write");
}

INSTANTIATE_TEST_SUITE_P(MemosAndEnds, MemoRunTest,
                         ::testing::Combine(::testing::ValuesIn(kMemos), ::testing::Bool(),
                                            ::testing::Values(End::Whole, End::Cut, End::Late,
                                                              End::Refused),
                                            ::testing::Values(kTyped)),
                         RunName);

INSTANTIATE_TEST_SUITE_P(Keys, MemoRunTest,
                         ::testing::Combine(::testing::Values(kMemos[0]), ::testing::Values(true),
                                            ::testing::Values(End::Cut),
                                            ::testing::ValuesIn(kRuns)),
                         RunName);

class MemoClearTest : public UsersChoiceWindow,
                      public ::testing::WithParamInterface<std::tuple<Memo, bool>> {};

// A double-click empties a tuner memo for the user, as deleting its text would. The user
// double-clicks it while a read's answer is out (the answer comes whole), or while the write of
// what the user typed is out (its echo comes cut): the memo stays empty, neither the answer nor
// the value confirmed before comes back into it, and it is greyed only where the read's answer
// says otherwise.
TEST_P(MemoClearTest, ADoubleClickIsTheUsersChange)
{
    const auto& [memo, write] = GetParam();
    const Choice c = OnTheTuner(memo);
    Do(c.read);
    AllAnswered();
    auto* field = InSight<QPlainTextEdit>(c.page, c.name);
    ASSERT_FALSE(field->toPlainText().isEmpty());
    if (write) {
        TypeOver(c, "К5Т-04 №5");
        instrument.SetFaultOnce(c.parameter, Fault::Short);
    }
    instrument.DelayNext(c.parameter, kAnswerDelayMs);
    bool acted = false;
    OnceTaken(write ? XR_SET : XR_GET, c.parameter, [&] {
        QTest::mouseDClick(field->viewport(), Qt::LeftButton);
        acted = true;
    });
    Do(write ? c.write : c.read);
    ASSERT_TRUE(WaitUntil([&] { return acted; }, kWaitMs));
    AllAnswered();
    EXPECT_EQ(field->toPlainText().toStdString(), "");
    EXPECT_EQ(LooksCurrent(c.name), write);
}

INSTANTIATE_TEST_SUITE_P(MemosAndRequests, MemoClearTest,
                         ::testing::Combine(::testing::ValuesIn(kMemos), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_Write" : "_Read");
                         });

// A double-click on the user page's dates empties the page's fields and memos for the user, as a
// tuner memo's does. The user double-clicks while "Считать параметры" waits for its first answer:
// none of its answers fills them again.
TEST_F(UsersChoiceWindow, ADoubleClickOnTheUserPagesDatesIsTheUsersChange)
{
    const Request read{"tsUser", nullptr, "btUserGetParams"};
    const char* const cleared[] = {"edUser_ip",     "edUser_mask",    "edUser_port",
                                   "edUser_mac",    "edUser_gateway", "edUser_total",
                                   "edUser_repair", "mUser_serial",   "mUser_dates"};
    Do(read);
    AllAnswered();
    const auto text = [&](const char* name) {
        auto* memo = form.findChild<QPlainTextEdit*>(name);
        return (memo ? memo->toPlainText() : client_test::Control<QLineEdit>(form, name)->text())
            .toStdString();
    };
    for (const char* name : cleared)
        ASSERT_NE(text(name), "") << name;
    auto* dates = InSight<QPlainTextEdit>("tsUser", "mUser_dates");
    instrument.DelayNext(P_ETHERNET, kAnswerDelayMs);
    bool acted = false;
    OnceTaken(XR_GET, P_ETHERNET, [&] {
        QTest::mouseDClick(dates->viewport(), Qt::LeftButton);
        acted = true;
    });
    Do(read);
    ASSERT_TRUE(WaitUntil([&] { return acted; }, kWaitMs));
    AllAnswered();
    for (const char* name : cleared)
        EXPECT_EQ(text(name), "") << name;
}

// The tuner page's serial and information memos, greyed while the connection is closed and
// while "Считать все" runs, take nothing from the user's double-click (press, release, then the
// second press as the pointer delivers them): each keeps its text, and the answer of the next
// "Считать все" fills it with what the instrument holds now.
TEST_F(UsersChoiceWindow, ADoubleClickOnAGreyedMemoTakesNothing)
{
    const char* const memos[] = {"mTuner_serial", "mTuner_dates"};
    const Request readAll{"tsDeveloper", nullptr, "btGetAllParams"};
    const auto text = [&](const char* name) {
        return client_test::Control<QPlainTextEdit>(form, name)->toPlainText().toStdString();
    };
    // Each memo double-clicked where the user sees it: what it showed stays.
    const auto doubleClickEach = [&] {
        for (const char* name : memos) {
            auto* memo = InSight<QPlainTextEdit>("tsTuner", name);
            const std::string before = text(name);
            EXPECT_FALSE(memo->isEnabled()) << name;
            QTest::mousePress(memo->viewport(), Qt::LeftButton);
            QTest::mouseRelease(memo->viewport(), Qt::LeftButton);
            QTest::mouseDClick(memo->viewport(), Qt::LeftButton);
            EXPECT_EQ(text(name), before) << name;
        }
    };
    Do(readAll);
    AllAnswered();
    ASSERT_EQ(text("mTuner_serial"), "K5T-04 N17");

    Click("btClientConnect");
    ASSERT_TRUE(WaitUntil([&] { return !form.Unit().IsConnected(); }, kWaitMs));
    doubleClickEach();
    test_support::SaveScreenshot(form, "client_tuner_greyed_memos_double_clicked");

    instrument.SetText(P_SER_NUM, "K5T-04 N567");
    instrument.SetText(P_DATES, "2026-12-18");
    Click("btClientConnect");
    ASSERT_TRUE(WaitUntil([&] { return form.Unit().IsConnected(); }, kWaitMs));
    AllAnswered();
    // The serial number's answer waits for the double-clicks.
    instrument.SetFaultOnce(P_SER_NUM, Fault::Held);
    bool acted = false;
    OnceTaken(XR_GET, P_SER_NUM, [&] {
        doubleClickEach();
        acted = true;
        instrument.ReleaseSplit();
    });
    Do(readAll);
    ASSERT_TRUE(WaitUntil([&] { return acted; }, kWaitMs));
    AllAnswered();
    EXPECT_EQ(text("mTuner_serial"), "K5T-04 N567");
    EXPECT_EQ(text("mTuner_dates"), "2026-12-18");
}

} // namespace

namespace {

// What the tool writes into a memo is not the user's: a read of the serial number refused greys
// both memos that show it; "Записать" on the tuner page, the user having typed nothing, copies
// the tuner page's text into the developer page's memo and sends it, and the instrument refuses
// it too. Neither memo looks current, the developer page's as the user turns to it: nothing the
// instrument said confirms them.
TEST_F(UsersChoiceWindow, WhatTheToolCopiesIntoAMemoIsNotTheUsers)
{
    const Request read{"tsTuner", nullptr, "btGetSerial"};
    Do(read);
    AllAnswered();
    instrument.SetFaultOnce(P_SER_NUM, Fault::Refused);
    Do(read);
    AllAnswered();
    ASSERT_FALSE(LooksCurrent("mTuner_serial"));
    ASSERT_FALSE(LooksCurrent("mSER_NUM"));
    instrument.SetFaultOnce(P_SER_NUM, Fault::Refused);
    const std::size_t told = Told().size();
    Do({"tsTuner", nullptr, "btSetSerial"});
    AllAnswered();
    EXPECT_EQ(Told().size(), told + 1) << ::testing::PrintToString(Told());
    EXPECT_EQ(client_test::Control<QPlainTextEdit>(form, "mSER_NUM")->toPlainText(),
              client_test::Control<QPlainTextEdit>(form, "mTuner_serial")->toPlainText());
    EXPECT_FALSE(LooksCurrent("mTuner_serial"));
    ShowPage(form, "tsDeveloper");
    EXPECT_FALSE(LooksCurrent("mSER_NUM"));
}

} // namespace
