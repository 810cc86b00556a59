// The main window on its real controls: "&Новый" through the instrument selection dialog to
// the emulator on loopback, the key groups of the first activation, the status bar.
#include "AppTestSupport.h"
#include "app/K5TDevice.h"
#include "app/TDeviceManager.h"
#include "app/TMainForm.h"
#include "app/TfrmSelectDevice.h"
#include "app/command_line_keys.h"
#include "support/ModalDialogs.h"
#include "support/QtTestSupport.h"
#include "support/ScriptedMessageService.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <algorithm>

K5T_QT_LEAK_SUPPRESSIONS

using namespace app_test;
using test_support::WaitUntil;

namespace {

// Runs one step on each modal showing of the selection dialog, in order.
class DialogDriver : public test_support::ModalDialogs {
public:
    using Step = std::function<void(TfrmSelectDevice&)>;
    explicit DialogDriver(std::initializer_list<Step> steps) : ModalDialogs(Cast(steps)) {}

private:
    // Wraps each step so that the base class can hand it a plain QDialog. The step is captured by
    // value because the elements of the initializer list are gone once the driver has been
    // constructed, long before a dialog shows.
    static std::deque<ModalDialogs::Step> Cast(std::initializer_list<Step> steps)
    {
        std::deque<ModalDialogs::Step> cast;
        for (const Step& step : steps)
            cast.push_back([step](QDialog& dialog) {
                // A different dialog appearing in this place fails the test under its object name,
                // and the step is not run on it.
                auto* select = qobject_cast<TfrmSelectDevice*>(&dialog);
                ASSERT_NE(select, nullptr) << dialog.objectName().toStdString();
                step(*select);
            });
        return cast;
    }
};

// Throws for a missing control, so that a wrong name ends the test with that name in the message
// instead of a null dereference. It serves actions and menus as well as widgets, since findChild
// searches all descendants of the given type.
template <class W>
W& Find(QWidget& parent, const char* name)
{
    W* widget = parent.findChild<W*>(QString::fromLatin1(name));
    if (!widget)
        throw std::runtime_error(std::string("no control ") + name);
    return *widget;
}

void Click(QWidget& parent, const char* name) { QTest::mouseClick(&Find<QPushButton>(parent, name), Qt::LeftButton); }

// The click goes to the viewport, because that is where an item view takes its mouse events and
// what visualItemRect measures from. The ASSERT leaves only this helper; the calling step goes on
// after a failure.
void SelectRow(QListWidget& list, const QString& text)
{
    const auto items = list.findItems(text, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    const QRect rect = list.visualItemRect(items[0]);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rect.center());
}

// Replaces the old port through key events, as a user would, so that the edit's own input handling
// takes part. With an empty port the Backspace alone does the work and the edit stays empty.
void TypePort(TfrmSelectDevice& dialog, const QString& port)
{
    auto& edit = Find<QLineEdit>(dialog, "edPort");
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QTest::keyClicks(&edit, port);
}

// A stand-in mode window: an MDI child with the device's type, closed with its device.
struct TestWindow : ModeWindow {
    explicit TestWindow(const ModeContext& context)
    {
        auto* label = new QLabel(QStringLiteral("%1 — %2").arg(QString::fromStdString(DeviceTypeNames(context.info.model)),
                                                                QString::fromStdString(context.address)));
        label->setAlignment(Qt::AlignCenter);
        // The area wraps the label in a new sub-window that owns it, so deleting the sub-window
        // also deletes the label.
        window = MainForm()->MdiArea().addSubWindow(label);
        window->setWindowTitle(QString::fromStdString(ModeCaption(context.mode)));
        window->resize(360, 200);
        window->show();
    }
    // The raw pointer holds only while nothing else deletes the sub-window. A test that closes the
    // window itself needs ClosingWindow, which keeps a QPointer.
    ~TestWindow() override { delete window; }
    QMdiSubWindow* window;
};

// A stand-in mode window that asks for its device's release from its own close handler, as the
// mode windows do.
struct ClosingWindow : QObject, ModeWindow {
    explicit ClosingWindow(const ModeContext& context) : device(context.device)
    {
        window = MainForm()->MdiArea().addSubWindow(new QLabel(QStringLiteral("окно")));
        window->setWindowTitle(QString::fromStdString(ModeCaption(context.mode)));
        // The close event goes to the sub-window, not to this object, so it has to be watched from
        // outside; that is why the struct is also a QObject.
        window->installEventFilter(this);
        window->show();
    }
    // A sub-window made by addSubWindow is deleted by Qt when it closes. The QPointer is null by
    // then and the delete does nothing; if the device goes first, the window is still there and is
    // deleted here.
    ~ClosingWindow() override { delete window.data(); }
    // Asks for the release and returns false, so that the close still reaches the window. The
    // release must not destroy the device on the spot: that would delete this object while its own
    // filter is running.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Close)
            device.ReleaseDevice();
        return false;
    }
    K5TDevice& device;
    QPointer<QMdiSubWindow> window;
};

class MainWindow : public testing::Test {
protected:
    // The address list has to be on disk before a form is made. The counter is connected with the
    // server as context, so it runs in the server's thread, which is why it is atomic. It counts
    // arrivals and never goes down, so a zero at the end of a test means that no connection was
    // ever made, not just that none is left.
    MainWindow()
    {
        WriteFile(folders.List(), "127.0.0.1\r\n");
        emulator.Run([this](emu::EmulatorServer& server) {
            QObject::connect(&server, &emu::EmulatorServer::ClientConnected, &server,
                             [this](bool connected) { connections += connected ? 1 : 0; });
        });
    }
    // Leaves the form hidden, because the key groups are handled at its first activation and a
    // test may have to prepare something before that. The end of the program is only counted, so
    // the test process goes on.
    std::unique_ptr<TMainForm> Form(std::vector<std::string> arguments = {})
    {
        auto form = std::make_unique<TMainForm>(std::move(arguments));
        form->SetEndProgram([this] { ++endRequests; });
        return form;
    }
    // The builders are set for the whole process, not for one form, so a test that turns them on
    // turns them off again at its end. With an empty builder a mode counts as not implemented,
    // which the first test below relies on.
    static void Builders(bool on)
    {
        for (DeviceMode mode : {DeviceMode::SwrAndGfc, DeviceMode::GenAndPm, DeviceMode::DynMeas})
            SetModeWindowBuilder(mode, on ? ModeWindowBuilder([](const ModeContext& c) { return std::make_unique<TestWindow>(c); })
                                          : ModeWindowBuilder());
    }
    QString Port() const { return QString::number(emulator.Port()); }
    std::string PortText() const { return std::to_string(emulator.Port()); }

    // The application first: the emulator's thread makes a core application when there is none.
    QApplication& application = test_support::Application();
    TestFolders folders;
    Emulator emulator;
    test_support::ScriptedMessageService boxes;
    std::atomic<int> connections{0};
    int endRequests = 0;
};

TEST_F(MainWindow, NewConnectsShowsTheTypeAndModesAndAModeNotBuiltClosesTheLink)
{
    auto form = Form();
    form->show();
    QAction& fileNew = Find<QAction>(*form, "FileNew1");
    QStringList types;
    QStringList modes;
    // Four showings in one run of the command: choose the address and connect, cancel at the
    // modes, connect again from the address, choose a mode. The driver has to exist before the
    // trigger, which returns only after the last dialog has closed.
    DialogDriver driver({
        [&](TfrmSelectDevice& d) {
            SelectRow(Find<QListWidget>(d, "lbDevice"), "127.0.0.1");
            EXPECT_EQ(Find<QLineEdit>(d, "edDevice").text(), "127.0.0.1");
            TypePort(d, Port());
            QTest::keyClick(&Find<QListWidget>(d, "lbDevice"), Qt::Key_Return); // as "Применить"
        },
        [&](TfrmSelectDevice& d) {
            types << Find<QLabel>(d, "LabelDeviceType").text();
            auto& list = Find<QListWidget>(d, "lbMode");
            for (int i = 0; i < list.count(); ++i)
                modes << list.item(i)->text();
            // While a mode is being chosen the link is already open, so the address is locked. The
            // menu command is off too, which keeps a second selection from starting inside this
            // one.
            EXPECT_FALSE(Find<QListWidget>(d, "lbDevice").isEnabled());
            EXPECT_FALSE(fileNew.isEnabled());
            test_support::SaveScreenshot(d, "select_device_mode");
            // Cancelling at this stage does not end the command: the dialog comes back at the
            // address stage, with the type and the modes cleared.
            Click(d, "btCansel");
        },
        [&](TfrmSelectDevice& d) {
            EXPECT_TRUE(Find<QLabel>(d, "LabelDeviceType").text().isEmpty());
            EXPECT_EQ(Find<QListWidget>(d, "lbMode").count(), 0);
            EXPECT_TRUE(Find<QListWidget>(d, "lbDevice").isEnabled());
            // The emulator changes its model between the two connections, so the second type,
            // К5Т-18, can only come from asking the instrument again and not from what was read
            // the first time.
            emulator.Run([](emu::EmulatorServer& server) { server.SetModel18(true); });
            Click(d, "btOk"); // the address and port are still chosen
        },
        [&](TfrmSelectDevice& d) {
            types << Find<QLabel>(d, "LabelDeviceType").text();
            SelectRow(Find<QListWidget>(d, "lbMode"), "Динамические характеристики");
            Click(d, "btOk");
        },
    });
    fileNew.trigger();
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(types, (QStringList{"К5Т-04", "К5Т-18"}));
    EXPECT_EQ(modes, (QStringList{"Модуль КП и КО", "Синтез. частот и индикатор мощности", "Динамические характеристики"}));
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Режим «Динамические характеристики» пока не реализован"});
    // The server notices the closed link in its own thread a little later, so the count is waited
    // for and not read once.
    EXPECT_TRUE(WaitUntil([&] { return emulator.ClientCount() == 0; }));
    EXPECT_EQ(form->DeviceManager().DeviceCount(), 0u);
    EXPECT_TRUE(fileNew.isEnabled());
}

// A double-click on a mode in the second showing of the dialog accepts it with that mode.
TEST_F(MainWindow, ADoubleClickedModeOpensItsWindow)
{
    Builders(true);
    auto form = Form();
    form->show();
    DialogDriver driver({
        [&](TfrmSelectDevice& d) {
            SelectRow(Find<QListWidget>(d, "lbDevice"), "127.0.0.1");
            TypePort(d, Port());
            Click(d, "btOk");
        },
        [&](TfrmSelectDevice& d) {
            auto& modes = Find<QListWidget>(d, "lbMode");
            const auto items = modes.findItems("Синтез. частот и индикатор мощности", Qt::MatchExactly);
            ASSERT_EQ(items.size(), 1);
            // A double click as the mouse makes it: press, release, the second press, release.
            const QPoint at = modes.visualItemRect(items[0]).center();
            QTest::mouseClick(modes.viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(modes.viewport(), Qt::LeftButton, {}, at);
            QTest::mouseRelease(modes.viewport(), Qt::LeftButton, {}, at);
        },
    });
    Find<QAction>(*form, "FileNew1").trigger();
    EXPECT_TRUE(driver.Done());
    EXPECT_TRUE(boxes.shown.empty());
    const auto windows = form->MdiArea().subWindowList();
    ASSERT_EQ(windows.size(), 1);
    EXPECT_EQ(windows[0]->windowTitle().toStdString(), ModeCaption(DeviceMode::GenAndPm));
    EXPECT_EQ(form->DeviceManager().DeviceCount(), 1u);
    // Destroying the form has to close the link as well, which the wait below observes from the
    // emulator's side. The form goes before the builders are taken away.
    form.reset();
    EXPECT_TRUE(WaitUntil([&] { return emulator.ClientCount() == 0; }));
    Builders(false);
}

// Ctrl+Alt+T lays the children side by side over the whole area, Ctrl+Alt+C stacks them each
// lower and further right over the one before.
TEST_F(MainWindow, TheWindowMenuKeysTileAndCascadeTheChildren)
{
    auto form = Form();
    form->resize(900, 600);
    form->show();
    form->activateWindow();
    // Shortcuts reach only the active window, so without this the key presses below could be lost
    // and the test would compare untouched geometries.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QMdiArea& area = form->MdiArea();
    for (int i = 1; i <= 3; ++i) {
        QMdiSubWindow* child = area.addSubWindow(new QLabel(QStringLiteral("окно %1").arg(i)));
        child->setWindowTitle(QStringLiteral("Окно %1").arg(i));
        child->resize(220, 140);
        child->show();
    }
    const auto geometries = [&] {
        std::vector<QRect> rects;
        for (QMdiSubWindow* child : area.subWindowList())
            rects.push_back(child->geometry());
        return rects;
    };

    QTest::keyClick(form.get(), Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);
    QApplication::processEvents();
    test_support::SaveScreenshot(*form, "main_window_tiled");
    const std::vector<QRect> tiled = geometries();
    // Starts as a null rectangle, which takes over the first tile when united with it. The union
    // is a bounding box: together with the pairwise check it shows that the tiles reach all four
    // edges of the area without overlapping.
    QRect covered;
    for (std::size_t i = 0; i < tiled.size(); ++i) {
        covered |= tiled[i];
        for (std::size_t j = i + 1; j < tiled.size(); ++j)
            EXPECT_FALSE(tiled[i].intersects(tiled[j])) << i << " and " << j;
    }
    EXPECT_EQ(covered, area.viewport()->rect());

    QTest::keyClick(form.get(), Qt::Key_C, Qt::ControlModifier | Qt::AltModifier);
    QApplication::processEvents();
    test_support::SaveScreenshot(*form, "main_window_cascaded");
    std::vector<QRect> cascaded = geometries();
    // The list need not come in the order in which the windows were stacked, so they are sorted
    // from top to bottom and each is then compared with the one above it.
    std::sort(cascaded.begin(), cascaded.end(),
              [](const QRect& a, const QRect& b) { return a.top() < b.top(); });
    for (std::size_t i = 1; i < cascaded.size(); ++i) {
        EXPECT_GT(cascaded[i].left(), cascaded[i - 1].left()) << i;
        EXPECT_GT(cascaded[i].top(), cascaded[i - 1].top()) << i;
        // The overlap is what tells a cascade from windows merely spread along a diagonal.
        EXPECT_TRUE(cascaded[i].intersects(cascaded[i - 1])) << i;
    }
}

// The same address and port again, in the same words or as the name of the address, is refused.
TEST_F(MainWindow, TheSameAddressAndPortTwiceIsRefused)
{
    WriteFile(folders.List(), "127.0.0.1\r\nlocalhost\r\n");
    Builders(true);
    auto form = Form();
    form->show();
    // Makes a step for the given address. The pointer is captured by value because the parameter
    // is gone once the outer lambda returns, while the step runs later.
    const auto choose = [&](const char* address) {
        return [&, address](TfrmSelectDevice& d) {
            SelectRow(Find<QListWidget>(d, "lbDevice"), address);
            TypePort(d, Port());
            Click(d, "btOk");
        };
    };
    const auto mode = [&](TfrmSelectDevice& d) {
        SelectRow(Find<QListWidget>(d, "lbMode"), "Модуль КП и КО");
        Click(d, "btOk");
    };
    {
        // The inner scope ends this driver before the loop below makes its own, so that two
        // drivers never wait for dialogs at once.
        DialogDriver driver({choose("127.0.0.1"), mode});
        Find<QAction>(*form, "FileNew1").trigger();
        EXPECT_TRUE(driver.Done());
    }
    EXPECT_EQ(form->DeviceManager().DeviceCount(), 1u);
    for (const char* again : {"127.0.0.1", "localhost"}) {
        SCOPED_TRACE(again);
        boxes.shown.clear();
        // One step is enough: the refusal comes after the address stage and the dialog is not
        // shown again for a mode. For "localhost" the text differs from the stored address, so the
        // match has to be made on what the name resolves to.
        DialogDriver driver({choose(again)});
        Find<QAction>(*form, "FileNew1").trigger();
        EXPECT_TRUE(driver.Done());
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Этот прибор уже используется"});
        EXPECT_EQ(form->DeviceManager().DeviceCount(), 1u);
    }
    // Neither refused attempt has left a second link, and the first one is still open.
    EXPECT_EQ(emulator.ClientCount(), 1);
    // The form at hand also serves to check that the three texts reach their own panels: an exact
    // 0.0 leaves the second one empty, while -0.5 shows as 0°C.
    form->SetStatusInfo(36.9, 0.0, false);
    EXPECT_EQ(Find<QLabel>(*form, "StatusPanel1").text(), "36°C");
    EXPECT_EQ(Find<QLabel>(*form, "StatusPanel2").text(), "");
    EXPECT_EQ(Find<QLabel>(*form, "StatusPanel3").text(), "КНОПКА СВЧ ВЫКЛ.");
    test_support::SaveScreenshot(*form, "main_window");
    form->SetStatusInfo(-0.5, 41.2, true);
    EXPECT_EQ(Find<QLabel>(*form, "StatusPanel1").text(), "0°C");
    EXPECT_EQ(Find<QLabel>(*form, "StatusPanel2").text(), "41°C");
    EXPECT_EQ(Find<QLabel>(*form, "StatusPanel3").text(), "");
    form->ClearStatusInfo();
    for (const char* panel : {"StatusPanel1", "StatusPanel2", "StatusPanel3"})
        EXPECT_TRUE(Find<QLabel>(*form, panel).text().isEmpty());
    form.reset();
    EXPECT_TRUE(WaitUntil([&] { return emulator.ClientCount() == 0; }));
    Builders(false);
}

TEST_F(MainWindow, TheDialogRefusesBadChoicesAndKeepsTheEditedList)
{
    auto form = Form();
    form->show();
    DialogDriver driver({
        [&](TfrmSelectDevice& d) {
            Click(d, "btOk");
            Click(d, "btAddIP");
            QTest::keyClicks(&Find<QLineEdit>(d, "edDevice"), "analyzer-2");
            Click(d, "btAddIP");
            SelectRow(Find<QListWidget>(d, "lbDevice"), "127.0.0.1");
            Click(d, "btRemIP");
            SelectRow(Find<QListWidget>(d, "lbDevice"), "analyzer-2");
            // One value below the valid range, one above its end at 65535, one that is not a
            // number and an empty one. Each gives the same message and leaves the dialog open, so
            // one step can try all four.
            for (const char* port : {"0", "65536", "88x", ""}) {
                TypePort(d, QString::fromLatin1(port));
                Click(d, "btOk");
            }
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(Find<QLineEdit>(d, "edPort").text(), "");
            Click(d, "btCansel");
        },
    });
    Find<QAction>(*form, "FileNew1").trigger();
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"Прибор не выбран", "Не корректный IP адрес",
                                                        "Не корректный номер порта", "Не корректный номер порта",
                                                        "Не корректный номер порта", "Не корректный номер порта"}));
    // The edited list stays although the dialog was cancelled: cancelling gives up the choice of
    // an instrument, not the changes to the list.
    EXPECT_EQ(form->DeviceManager().Addresses(), std::vector<std::string>{"analyzer-2"});
    form.reset();
    // Read after the form is destroyed, by which time the list must have been written, with CRLF
    // line ends.
    EXPECT_EQ(ReadFile(folders.List()), "analyzer-2\r\n");
    EXPECT_EQ(connections, 0);
}

TEST_F(MainWindow, KeyGroupsConnectOnTheFirstActivation)
{
    Builders(true);
    // A second emulator is needed because the same address and port twice would be refused. It is
    // declared before the form, so it outlives the form's link to it.
    Emulator second; // each group's own instrument
    // The two groups differ in spelling on purpose: the first has keys and values as separate
    // arguments, the second has everything in one.
    auto form = Form({"-a", "127.0.0.1:" + PortText(), "-m", "sg",
                      "-a127.0.0.1:" + std::to_string(second.Port()) + "-mdm"});
    form->show();
    // Nothing is connected when show() returns; the groups are worked through once the activation
    // has been processed.
    ASSERT_TRUE(WaitUntil([&] { return form->DeviceManager().DeviceCount() == 2u; }));
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(form->MdiArea().subWindowList().size(), 2);
    EXPECT_EQ(endRequests, 0);
    EXPECT_EQ(emulator.ClientCount(), 1);
    EXPECT_EQ(second.ClientCount(), 1);

    // "&Расположить значки" lines the minimised windows up along the bottom, from the left.
    const auto windows = form->MdiArea().subWindowList();
    for (QMdiSubWindow* window : windows)
        window->showMinimized();
    QAction* arrange = nullptr;
    // The entry is looked up by its text, so renaming it in the menu makes the ASSERT below fail.
    for (QAction* action : Find<QMenu>(*form, "Window1").actions())
        if (action->text() == "&Расположить значки")
            arrange = action;
    ASSERT_NE(arrange, nullptr);
    arrange->trigger();
    // Icons stand on the lower edge: in an area 500 high, an icon 30 high has its top at 470. The
    // second starts where the first ends, at the first one's width.
    const int bottom = form->MdiArea().viewport()->height();
    EXPECT_EQ(windows[0]->geometry().topLeft(), QPoint(0, bottom - windows[0]->height()));
    EXPECT_EQ(windows[1]->geometry().topLeft(), QPoint(windows[0]->width(), bottom - windows[1]->height()));
    Builders(false);
}

// The Окно menu, opened with a click on the menu bar, lists the mode windows open at that moment:
// the one just opened, and after its close no more.
TEST_F(MainWindow, TheWindowMenuListsTheWindowsOpenWhenTheUserOpensIt)
{
    SetModeWindowBuilder(DeviceMode::SwrAndGfc, [](const ModeContext& c) { return std::make_unique<ClosingWindow>(c); });
    auto form = Form({"-a127.0.0.1:" + PortText() + "-msg"});
    form->resize(900, 600);
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    auto& menu = Find<QMenu>(*form, "Window1");
    // Opens the menu with a real click on its title, since the list is to be right at the moment
    // the user opens it. The entries for windows are told from the fixed commands by being
    // checkable.
    const auto opened = [&] {
        QMenuBar* bar = form->menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu.menuAction()).center());
        EXPECT_TRUE(WaitUntil([&] { return menu.isVisible(); }));
        std::vector<std::string> listed;
        for (QAction* action : menu.actions())
            if (action->isCheckable())
                listed.push_back(action->text().toStdString());
        return listed;
    };
    // The menu has to be shut again before the next step, or the next click on its title would
    // close it instead of opening it.
    const auto close = [&] {
        QTest::keyClick(&menu, Qt::Key_Escape);
        EXPECT_TRUE(WaitUntil([&] { return !menu.isVisible(); }));
    };
    ASSERT_TRUE(WaitUntil([&] { return form->DeviceManager().DeviceCount() == 1u; }));
    EXPECT_EQ(opened(), std::vector<std::string>{ModeCaption(DeviceMode::SwrAndGfc)});
    EXPECT_TRUE(test_support::SaveScreenshot(menu, "main_window_window_menu"));
    close();
    form->MdiArea().subWindowList().at(0)->close();
    // The device goes only after the close has been handled, so the menu is opened again once the
    // count has reached zero.
    ASSERT_TRUE(WaitUntil([&] { return form->DeviceManager().DeviceCount() == 0u; }));
    EXPECT_EQ(opened(), std::vector<std::string>{});
    close();
    SetModeWindowBuilder(DeviceMode::SwrAndGfc, {});
}

TEST_F(MainWindow, ClosingAModeWindowReleasesItsDeviceOnceTheCloseIsHandled)
{
    // The window asks for its device's release from its own close handler, as the mode
    // windows do.
    SetModeWindowBuilder(DeviceMode::SwrAndGfc, [](const ModeContext& c) { return std::make_unique<ClosingWindow>(c); });
    // Written before the form starts, with a line that names no instrument, so that anything the
    // device adds on its way out would show in the comparison at the end.
    WriteFile(folders.Ini(), "calibr.txt\n");
    auto form = Form({"-a127.0.0.1:" + PortText() + "-msg"});
    form->show();
    ASSERT_TRUE(WaitUntil([&] { return form->DeviceManager().DeviceCount() == 1u; }));
    // close() runs the window's close handler before it returns, so the next line sees the state
    // right after the release was asked for.
    form->MdiArea().subWindowList().at(0)->close();
    EXPECT_EQ(form->DeviceManager().DeviceCount(), 1u); // not while the close is handled
    EXPECT_TRUE(WaitUntil([&] { return form->DeviceManager().DeviceCount() == 0u; }));
    EXPECT_TRUE(WaitUntil([&] { return emulator.ClientCount() == 0; }));
    // The characteristics were not changed: the device leaves k5t.ini as the user wrote it.
    EXPECT_EQ(ReadFile(folders.Ini()), "calibr.txt\n");
    SetModeWindowBuilder(DeviceMode::SwrAndGfc, {});
}

TEST_F(MainWindow, AFaultyGroupEndsTheProgramBeforeAnythingIsConnected)
{
    // The first group is sound and the second lacks its address. All groups are checked before the
    // first connects, so even the sound one makes no link. The message counts groups from 1.
    auto form = Form({"-a127.0.0.1:" + PortText() + "-msg", "-mdm"});
    form->show();
    ASSERT_TRUE(WaitUntil([&] { return endRequests == 1; }));
    EXPECT_EQ(boxes.Texts(),
              std::vector<std::string>{"В группе ключей номер 2 возникла следющая ошибка: не задан адрес прибора"});
    EXPECT_EQ(boxes.shown[0].icon, components::Icon::Error);
    EXPECT_EQ(connections, 0);
    EXPECT_EQ(form->DeviceManager().DeviceCount(), 0u);
}

// The help keys, also in the spellings a terminal user types: the keys in a box and on standard
// output, then the program ends; what follows the key is not parsed.
TEST_F(MainWindow, TheHelpKeysShowAndPrintTheKeysAndEndTheProgram)
{
    for (const char* key : {"-?", "/?", "-h", "--help"}) {
        SCOPED_TRACE(key);
        // Capturing starts before the form exists and ends before the first ASSERT, so that a
        // failed check cannot leave standard output redirected for the tests that follow.
        testing::internal::CaptureStdout();
        // Parsed as a key group, the second argument would bring an error box of its own; exactly
        // one box shows that it was passed over.
        auto form = Form({key, "-a-bad"});
        form->show();
        const bool ended = WaitUntil([&] { return endRequests == 1; });
        const std::string printed = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(ended);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, KeyHelpText());
        EXPECT_EQ(boxes.shown[0].icon, components::Icon::Information);
        EXPECT_EQ(printed, KeyHelpText() + "\n");
        // The fixture lives through all four spellings, so the boxes and the counter are cleared
        // for the next one.
        boxes.shown.clear();
        endRequests = 0;
    }
}

TEST_F(MainWindow, ExitClosesTheWindowAndEndsTheProgram)
{
    auto form = Form();
    form->show();
    EXPECT_TRUE(Find<QToolBar>(*form, "ToolBar2").isVisible());
    Find<QAction>(*form, "FileExit1").trigger();
    // Checked without waiting: the command closes the window and asks for the end before trigger()
    // returns, and asks only once.
    EXPECT_EQ(endRequests, 1);
    EXPECT_FALSE(form->isVisible());
}

} // namespace
