/*
 * Builds the main window and passes its commands to the device manager and the dialogs. The
 * constructor makes the actions, menus and status bar before the manager and the settings form.
 * The first showing places the window and queues FormActivate, which runs the command line once.
 * Closing only asks the program to end; devices, address list and settings are dealt with by the
 * destructor, whose order of steps matters.
 */
#include "app/TMainForm.h"

#include "app/CommandLineStart.h"
#include "app/DataFolderNotices.h"
#include "app/MainFormLogic.h"
#include "app/ProgramDialogs.h"
#include "app/TAboutBox.h"
#include "app/TDeviceManager.h"
#include "app/TfrmParamsControl.h"
#include "app/Tfrm_prog_set.h"
#include "app/TfrmSelectDevice.h"
#include "components/core/MessageService.h"
#include "components/qt/QtHelpers.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

using components::Q;

TMainForm* theMainForm = nullptr;

constexpr int kDesignWidth = 796;
constexpr int kDesignHeight = 570;


} // namespace

// Null until the constructor has finished its work and again once the destructor's body has run.
TMainForm* MainForm() { return theMainForm; }

TMainForm::TMainForm(std::vector<std::string> arguments, QWidget* parent)
    : QMainWindow(parent), arguments_(std::move(arguments)), endProgram_([] { QCoreApplication::exit(0); })
{
    // Declared first so that its scope covers the whole constructor body, including the reads made
    // by the manager and the settings form.
    const DataFolderNotices::StartOrEnd starting; // the device list and the settings read
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("K5T"));
    setMinimumSize(635, 475);
    resize(kDesignWidth, kDesignHeight);
    mdiArea_ = new QMdiArea(this);
    mdiArea_->setObjectName(QStringLiteral("MdiArea"));
    setCentralWidget(mdiArea_);
    // The order counts: BuildMenus adds the actions made here, and its window list already asks
    // mdiArea_ for its children.
    BuildActions();
    BuildMenus();
    BuildStatusBar();
    // The third argument queues a call with a zero timer, so it runs once control is back in the
    // event loop. With this window as context, a call still waiting when the window is destroyed
    // is dropped.
    deviceManager_ = std::make_unique<TDeviceManager>(
        invoker_, [this] { return std::make_unique<TfrmSelectDevice>(this); },
        [this](std::function<void()> call) { QTimer::singleShot(0, this, std::move(call)); });
    paramsControl_ = new TfrmParamsControl(this);
    programSettings_ = new Tfrm_prog_set(this, this);
    theMainForm = this;
}

TMainForm::~TMainForm()
{
    const DataFolderNotices::StartOrEnd ending; // the windows closed, the list and the settings written
    // Done while deviceManager_ is still set, since reset() clears the pointer before the
    // manager's destructor runs. That destructor then finds no devices left and only has the list
    // to save.
    deviceManager_->CloseAllDevices();
    deviceManager_.reset(); // saves the device list
    // Both forms are deleted by hand because the base class would delete child widgets only after
    // this class's members are gone.
    delete paramsControl_;
    delete programSettings_; // saves the settings while this window still has its position
    theMainForm = nullptr;
}

void TMainForm::BuildActions()
{
    FileNew1 = new QAction(style()->standardIcon(QStyle::SP_FileIcon), QStringLiteral("&Новый"), this);
    FileNew1->setObjectName(QStringLiteral("FileNew1"));
    FileNew1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    FileNew1->setStatusTip(QStringLiteral("Подключить прибор и открыть окно режима"));
    connect(FileNew1, &QAction::triggered, this, &TMainForm::FileNew1Execute);
    HelpAbout1 = new QAction(QStringLiteral("&О программе..."), this);
    HelpAbout1->setObjectName(QStringLiteral("HelpAbout1"));
    connect(HelpAbout1, &QAction::triggered, this, &TMainForm::HelpAbout1Execute);
    mi_global_set = new QAction(QStringLiteral("Настройки программы"), this);
    mi_global_set->setObjectName(QStringLiteral("mi_global_set"));
    connect(mi_global_set, &QAction::triggered, this, &TMainForm::mi_global_setClick);

    ToolBar2 = addToolBar(QStringLiteral("ToolBar2"));
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    ToolBar2->setMovable(false);
    ToolBar2->setFixedHeight(30);
    // The menu shows this same action, so disabling FileNew1 disables the button and the menu
    // entry together.
    ToolBar2->addAction(FileNew1);
    // The tool bar creates the button in addAction, so it can be looked up only after that.
    ToolBar2->widgetForAction(FileNew1)->setObjectName(QStringLiteral("ToolButton9"));
}

void TMainForm::BuildMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("&Файл"));
    file->menuAction()->setStatusTip(QStringLiteral("File related commands"));
    file->addAction(FileNew1);
    file->addSeparator();
    // Leaving through close() takes the same path as the window's close button, by way of
    // closeEvent.
    QAction* exit = file->addAction(QStringLiteral("&Выход"), this, &QWidget::close);
    exit->setObjectName(QStringLiteral("FileExit1"));
    exit->setToolTip(QStringLiteral("Exit"));
    exit->setStatusTip(QStringLiteral("Exit application"));

    menuBar()->addMenu(QStringLiteral("Настройки"))->addAction(mi_global_set);

    windowMenu_ = menuBar()->addMenu(QStringLiteral("&Окно"));
    windowMenu_->setObjectName(QStringLiteral("Window1"));
    connect(windowMenu_, &QMenu::aboutToShow, this, &TMainForm::FillWindowList);
    // Filled once now so that the shortcuts for tiling and cascading exist before the menu is
    // first opened.
    FillWindowList();

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Помощь"));
    help->menuAction()->setStatusTip(QStringLiteral("Help topics"));
    help->addAction(HelpAbout1);
}

void TMainForm::FillWindowList()
{
    // Deletes the entries of the last filling, which the menu owns, along with their connections;
    // the whole menu is then built anew from the current windows.
    windowMenu_->clear();
    QAction* tile = windowMenu_->addAction(QStringLiteral("&Рядом"), mdiArea_, &QMdiArea::tileSubWindows);
    tile->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_T));
    QAction* cascade =
        windowMenu_->addAction(QStringLiteral("&Каскадом"), mdiArea_, &QMdiArea::cascadeSubWindows);
    cascade->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C));
    windowMenu_->addAction(QStringLiteral("&Расположить значки"), this, &TMainForm::ArrangeAll1Click);
    const auto windows = mdiArea_->subWindowList();
    if (windows.isEmpty())
        return;
    windowMenu_->addSeparator();
    for (QMdiSubWindow* window : windows) {
        QAction* item = windowMenu_->addAction(window->windowTitle());
        item->setCheckable(true);
        item->setChecked(window == mdiArea_->activeSubWindow());
        // The child window is the connection's context, so the entry does nothing if that window
        // is destroyed before the menu is refilled.
        connect(item, &QAction::triggered, window, [this, window] { mdiArea_->setActiveSubWindow(window); });
    }
}

void TMainForm::ArrangeAll1Click()
{
    // Minimised children in a row along the bottom edge, from the left.
    int left = 0;
    const int bottom = mdiArea_->viewport()->height();
    for (QMdiSubWindow* window : mdiArea_->subWindowList()) {
        if (!window->isMinimized())
            continue;
        // With a viewport 500 high and two minimised windows of 160 by 30, the first goes to (0,
        // 470) and the second to (160, 470).
        window->move(left, bottom - window->height());
        left += window->width();
    }
}

void TMainForm::BuildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    // Indexed by panel number, so it needs an entry for each element of statusPanels_.
    const std::array<int, 3> widths{50, 50, 160};
    for (std::size_t i = 0; i < statusPanels_.size(); ++i) {
        auto* panel = new QLabel(bar);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i + 1));
        panel->setFixedWidth(widths[i]);
        if (i < 2)
            panel->setAlignment(Qt::AlignCenter);
        // Permanent widgets are not covered by temporary messages, so the readings stay visible
        // beside a ShowStatusText message or a status tip.
        bar->addPermanentWidget(panel);
        statusPanels_[i] = panel;
    }
}

void TMainForm::SetStatusInfo(double t1, double t2, bool rfButtonOn)
{
    const auto texts = StatusInfoTexts(t1, t2, rfButtonOn);
    // The number of texts drives the loop, so it must not exceed the number of panels.
    for (std::size_t i = 0; i < texts.size(); ++i)
        statusPanels_[i]->setText(Q(texts[i]));
}

void TMainForm::ClearStatusInfo()
{
    for (QLabel* panel : statusPanels_)
        panel->clear();
}

// Shown without a timeout, so the text stays until another message or a status tip replaces it.
void TMainForm::ShowStatusText(const std::string& text) { statusBar()->showMessage(Q(text)); }

void TMainForm::SettingsChanged() { ToolBar2->setVisible(!programSettings_->GetHideMainToolBar()); }

void TMainForm::mi_global_setClick() { programSettings_->exec(); }

void TMainForm::HelpAbout1Execute()
{
    if (ProgramDialogs* dialogs = ProgramDialogs::Current())
        dialogs->AboutBox().exec();
}

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Show events also come after the window was hidden or minimised; only the first may place it,
    // or the user's own placement would be lost.
    if (shown_)
        return;
    shown_ = true;
    FormShow();
    // Queued so that the command line, which can open message boxes, runs after this show event
    // has been handled.
    QTimer::singleShot(0, this, &TMainForm::FormActivate);
}

void TMainForm::FormShow()
{
    const QRect work = screen()->availableGeometry();
    std::optional<FormRect> saved;
    const Tfrm_prog_set& settings = *programSettings_;
    if (settings.GetSaveMainFormPos()) {
        // Kept as the frame's corner and the window's size (no creep), relative to the work area.
        saved = FormRect{settings.GetMainFormLeft() - work.left(), settings.GetMainFormTop() - work.top(),
                         settings.GetMainFormWidth(), settings.GetMainFormHeight()};
    }
    const FormRect rect = FitMainForm(saved, kDesignWidth, kDesignHeight, work.width(), work.height());
    // Only a saved rectangle that FitMainForm returns unchanged is used. One it had to adjust is
    // treated like no saved position, and the window is maximised.
    if (saved && rect == *saved) {
        // Turns the position back into screen coordinates: with a work area starting at 60 and a
        // stored left of 100, the fit sees 40 and the frame returns to 100. move() places the
        // frame's corner, while resize() sets the size without the frame, matching what was
        // stored.
        move(work.left() + rect.left, work.top() + rect.top);
        resize(rect.width, rect.height);
    } else {
        // Without a position of the user's the frame fills the screen, so that a measurement
        // window or the verification form shows whole; restored, it takes the design size.
        setGeometry(work.left() + rect.left, work.top() + rect.top, rect.width, rect.height);
        // Comes after the geometry, which Qt keeps as the size to restore to.
        setWindowState(windowState() | Qt::WindowMaximized);
    }
    SettingsChanged();
}

void TMainForm::FormActivate()
{
    if (!firstActivation_)
        return;
    // Cleared before the call, because a message box opened by the command line runs its own event
    // loop and could lead back here.
    firstActivation_ = false;
    RunCommandLine(arguments_, *deviceManager_, endProgram_);
}

void TMainForm::FileNew1Execute()
{
    // The dialogs run their own event loop, in which a second trigger could otherwise start the
    // command inside itself.
    FileNew1->setEnabled(false);
    try {
        deviceManager_->AddDeviceInteractive();
    } catch (const std::exception& error) {
        // Reached, for instance, when a mode does not start. Catching it here keeps it from
        // leaving a Qt slot and lets the action be enabled again.
        components::ShowError(error.what());
    }
    FileNew1->setEnabled(true);
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    event->accept();
    // The default endProgram_ only tells the event loop to return, so this handler finishes first
    // and the windows are closed later, in the destructor.
    endProgram_();
}
