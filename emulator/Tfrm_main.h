#pragma once
// The emulator's window: the model switch, the connection indicator, and with the key "-d" the
// synchronisation trigger (by button or interval timer) and the error injection; a button breaks
// every connection.
#include "emulator/EmulatorServer.h"

#include <QTimer>
#include <QWidget>

#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace emu {

// The command line: only the first argument counts, compared exactly. "-d" shows the
// synchronisation and error controls and allows synchronised answers; "-m" starts minimised.
struct EmulatorKeys {
    bool debugControls = false;
    bool minimised = false;
};
EmulatorKeys ParseEmulatorKeys(const QStringList& arguments);

class Tfrm_main : public QWidget {
    Q_OBJECT
public:
    // `debugControls`: the key "-d" — the synchronisation and error groups stay visible.
    Tfrm_main(EmulatorServer& server, bool debugControls, QWidget* parent = nullptr);

    // Shows a conversion error to the user (a message box unless replaced, e.g. by tests).
    std::function<void(const QString&)> showError;

    void RadioButton1Click();
    void ApplySyncInterval();
    void but_mk_errClick();
    void ButtonDisconnectClick();

    QTimer tmr_synchro;

private:
    void BuildControls();
    void ShowConnection(bool connected);
    void ShowSyncMode(bool syncMode);

    EmulatorServer& server_;
    QLabel* Label1;
    QLabel* Image1;
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QGroupBox* gb_synchro;
    QLabel* lb_sync_used;
    QLineEdit* edt_synchro;
    QRadioButton* rbt_sync_interval;
    QRadioButton* rbt_synchro_button;
    QPushButton* bt_synchro;
    QGroupBox* grb_err_cnts;
    QPushButton* but_mk_err;
    QLineEdit* edt_err_code;
    QPushButton* ButtonDisconnect;
};

} // namespace emu
