/*
 * Turns clicks and edits in the emulator's window into calls on EmulatorServer, and the server's
 * signals into the connection picture and the synchronisation label. The constructor builds the
 * controls, then connects the timer and the server, sets whether the debug groups show and last
 * fixes the window's size. The timer and the trigger button lead to the same server slot,
 * ReleaseSyncAnswer, so the two ways of triggering differ only in what calls it.
 */
#include "emulator/Tfrm_main.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace emu {

namespace {

constexpr int kWidth = 215; // the narrowest the window gets

// Sets the object name, by which findChild can find the widget, and returns the pointer with its
// own type so that creation and naming fit in one expression.
template <class T>
T* Named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QPixmap ConnectionPicture()
{
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0, 170, 0));
    painter.setPen(Qt::darkGreen);
    painter.drawEllipse(2, 2, 12, 12);
    return picture;
}

} // namespace

EmulatorKeys ParseEmulatorKeys(const QStringList& arguments)
{
    EmulatorKeys keys;
    // The list must come without the program's name, because its first entry is compared. "-d -m"
    // sets debugControls alone; an empty list leaves both keys off.
    if (!arguments.isEmpty()) {
        keys.debugControls = arguments.front() == QStringLiteral("-d");
        keys.minimised = arguments.front() == QStringLiteral("-m");
    }
    return keys;
}

// The server is kept by reference and must outlive the window. CustomizeWindowHint drops the
// default title bar hints, so the wanted ones are listed, and maximising is left out.
Tfrm_main::Tfrm_main(EmulatorServer& server, bool debugControls, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      server_(server)
{
    setObjectName(QStringLiteral("frm_main"));
    setWindowTitle(QStringLiteral("Имитатор К5Т"));
    showError = [this](const QString& text) {
        QMessageBox::critical(this, windowTitle(), text);
    };
    BuildControls();
    tmr_synchro.setObjectName(QStringLiteral("tmr_synchro"));
    // Only the interval is set: the timer starts when rbt_sync_interval is clicked, in line with
    // the button mode checked at first.
    tmr_synchro.setInterval(1000);
    connect(&tmr_synchro, &QTimer::timeout, &server_, &EmulatorServer::ReleaseSyncAnswer);
    connect(&server_, &EmulatorServer::ClientConnected, this, &Tfrm_main::ShowConnection);
    connect(&server_, &EmulatorServer::SyncModeShown, this, &Tfrm_main::ShowSyncMode);
    // Both groups get their visibility before sizeHint is read, since a layout leaves out
    // explicitly hidden widgets.
    gb_synchro->setVisible(debugControls);
    grb_err_cnts->setVisible(debugControls);
    // A window of fixed size that fits its controls in the system's fonts: without the two
    // groups only the heading, the indicator and the model buttons show.
    const QSize fit = sizeHint();
    setFixedSize(std::max(kWidth, fit.width()), fit.height());
}

// The layouts make the widgets children of the window or of their group, so Qt deletes them and
// the members are plain pointers.
void Tfrm_main::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    Label1 = Named(new QLabel(QStringLiteral("Имитатор приборов серии К5Т")), "Label1");
    QFont heading(QStringLiteral("Arial"));
    heading.setPixelSize(16);
    heading.setBold(true);
    Label1->setFont(heading);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    layout->addWidget(Label1);

    auto* models = new QHBoxLayout;
    Image1 = Named(new QLabel, "Image1");
    Image1->setFixedSize(16, 16);
    Image1->setPixmap(ConnectionPicture());
    Image1->hide();
    RadioButton1 = Named(new QRadioButton(QStringLiteral("K5T-04")), "RadioButton1");
    RadioButton2 = Named(new QRadioButton(QStringLiteral("K5T-18")), "RadioButton2");
    RadioButton1->setChecked(true);
    models->addWidget(Image1);
    models->addWidget(RadioButton1);
    models->addWidget(RadioButton2);
    layout->addLayout(models);
    // Both buttons share one slot, which reads the state. The clicked signal comes from the user
    // and not from setChecked, so the initial choice above sends nothing to the server.
    connect(RadioButton1, &QRadioButton::clicked, this, &Tfrm_main::RadioButton1Click);
    connect(RadioButton2, &QRadioButton::clicked, this, &Tfrm_main::RadioButton1Click);

    gb_synchro = Named(new QGroupBox(QStringLiteral("Синхронизация")), "gb_synchro");
    auto* sync = new QGridLayout(gb_synchro);
    lb_sync_used = Named(new QLabel, "lb_sync_used");
    lb_sync_used->setStyleSheet(QStringLiteral("color: red"));
    edt_synchro = Named(new QLineEdit(QStringLiteral("1000")), "edt_synchro");
    rbt_sync_interval = Named(new QRadioButton(QStringLiteral("Интервал, мс")), "rbt_sync_interval");
    rbt_synchro_button = Named(new QRadioButton(QStringLiteral("По кнопке")), "rbt_synchro_button");
    rbt_synchro_button->setChecked(true);
    bt_synchro = Named(new QPushButton(QStringLiteral("Синхра!")), "bt_synchro");
    sync->addWidget(lb_sync_used, 0, 0, 1, 2);
    sync->addWidget(rbt_sync_interval, 1, 0);
    sync->addWidget(edt_synchro, 1, 1);
    sync->addWidget(rbt_synchro_button, 2, 0);
    sync->addWidget(bt_synchro, 2, 1);
    layout->addWidget(gb_synchro);
    connect(edt_synchro, &QLineEdit::editingFinished, this, &Tfrm_main::ApplySyncInterval);
    // A lambda because QTimer::start is overloaded; it runs with the interval last set, 1000 ms at
    // first.
    connect(rbt_sync_interval, &QRadioButton::clicked, &tmr_synchro, [this] { tmr_synchro.start(); });
    connect(rbt_synchro_button, &QRadioButton::clicked, &tmr_synchro, &QTimer::stop);
    connect(bt_synchro, &QPushButton::clicked, &server_, &EmulatorServer::ReleaseSyncAnswer);

    grb_err_cnts = Named(new QGroupBox(QStringLiteral("Ошибка")), "grb_err_cnts");
    auto* error = new QVBoxLayout(grb_err_cnts);
    but_mk_err = Named(new QPushButton(QStringLiteral("Сгенерировать ошибку")), "but_mk_err");
    edt_err_code = Named(new QLineEdit(QStringLiteral("-32756")), "edt_err_code");
    error->addWidget(but_mk_err);
    error->addWidget(edt_err_code);
    layout->addWidget(grb_err_cnts);
    connect(but_mk_err, &QPushButton::clicked, this, &Tfrm_main::but_mk_errClick);

    ButtonDisconnect = Named(new QPushButton(QStringLiteral("Порвать соединение")), "ButtonDisconnect");
    layout->addWidget(ButtonDisconnect);
    layout->addStretch();
    connect(ButtonDisconnect, &QPushButton::clicked, this, &Tfrm_main::ButtonDisconnectClick);
}

void Tfrm_main::RadioButton1Click()
{
    server_.SetModel18(RadioButton2->isChecked());
}

// Text that is not an integer leaves the old interval: " 250 " sets 250 ms, "2.5" changes nothing.
// A running timer goes on with the new interval.
void Tfrm_main::ApplySyncInterval()
{
    bool ok = false;
    const int interval = edt_synchro->text().trimmed().toInt(&ok);
    if (ok)
        tmr_synchro.setInterval(interval);
}

// A code reaches the server only when the whole trimmed text is an int; the message quotes the
// text as typed.
void Tfrm_main::but_mk_errClick()
{
    bool ok = false;
    const QString text = edt_err_code->text();
    const int code = text.trimmed().toInt(&ok);
    if (!ok) {
        showError(QStringLiteral("«%1» не является целым числом").arg(text));
        return;
    }
    server_.InjectError(code);
}

void Tfrm_main::ButtonDisconnectClick()
{
    server_.DisconnectAll();
}

void Tfrm_main::ShowConnection(bool connected)
{
    Image1->setVisible(connected);
}

void Tfrm_main::ShowSyncMode(bool syncMode)
{
    lb_sync_used->setText(syncMode ? QStringLiteral("синхронизация") : QString());
}

} // namespace emu
