#pragma once
// The instrument selection dialog of "&Новый": the device list with "Добавить" and "Удалить",
// the port, then the instrument's type and its modes. In the state "SelectDevice" "Применить"
// needs a selected address and a port of 1 to 65535; in "SelectMode" a selected mode. A
// refused choice shows its box and the dialog stays, edits kept.
#include "app/TDeviceManager.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class TfrmSelectDevice : public QDialog, public ISelectDeviceDialog {
    Q_OBJECT
public:
    explicit TfrmSelectDevice(QWidget* owner = nullptr);

    void SetAddressList(const std::vector<std::string>& addresses) override;
    std::vector<std::string> GetAddressList() override;
    void SetModes(const std::vector<std::string>& modes) override;
    void SetState(const std::string& state, const std::string& typeName) override;
    std::string GetSelectedAddress() override;
    std::string GetSelectedMode() override;
    int GetPort() override;
    bool ShowModal() override;

private:
    QWidget* BuildAddressGroup();
    QWidget* BuildModeGroups();
    QWidget* BuildButtons();
    void lbDeviceClick();
    void btAddIPClick();
    void btRemIPClick();
    void btOkClick();

    std::string state_ = "SelectDevice";
    QListWidget* lbDevice = nullptr;
    QLineEdit* edDevice = nullptr;
    QLineEdit* edPort = nullptr;
    QPushButton* btRemIP = nullptr;
    QPushButton* btAddIP = nullptr;
    QListWidget* lbMode = nullptr;
    QLabel* LabelDeviceType = nullptr;
};
