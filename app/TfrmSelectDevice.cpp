/*
 * Lets the user pick an instrument's address and port, or one of its modes, in a single dialog
 * used for both steps. The caller fills the lists, sets the state, runs ShowModal and then reads
 * the choice with the getters. The state string decides which controls are enabled and what
 * btOkClick checks, and that method is the only one here that accepts the dialog. The address list
 * lives in the list widget itself, so adding and removing change what GetAddressList returns.
 */
#include "app/TfrmSelectDevice.h"

#include "components/core/MessageService.h"
#include "components/qt/QtHelpers.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <charconv>
#include <optional>

namespace {

using components::Q;
using components::Named;

// A port text: a whole number from 1 to 65535, blanks around it allowed.
std::optional<int> ParsePort(const QString& text)
{
    const std::string digits = text.trimmed().toStdString();
    int port = 0;
    const char* end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, port);
    // The whole text must be used up and lie in the range: " 8888 " gives 8888, "80a" stops at the
    // letter, "70000" is parsed but too large, and a number too big for an int sets the error.
    if (digits.empty() || error != std::errc() || stop != end || port < 1 || port > 65535)
        return std::nullopt;
    return port;
}


} // namespace

TfrmSelectDevice::TfrmSelectDevice(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmSelectDevice"));
    setWindowTitle(QStringLiteral("Выбор прибора"));
    auto* columns = new QHBoxLayout;
    columns->addWidget(BuildAddressGroup(), 1);
    columns->addWidget(BuildModeGroups(), 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(BuildButtons());
    // The dialog takes the size its layout asks for, and the user can't resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QWidget* TfrmSelectDevice::BuildAddressGroup()
{
    auto* group = Named(new QGroupBox(QStringLiteral("IP адрес прибора"), this), "GroupBox1");
    lbDevice = Named(new QListWidget(group), "lbDevice");
    edDevice = Named(new QLineEdit(group), "edDevice");
    edPort = Named(new QLineEdit(QStringLiteral("8888"), group), "edPort");
    btRemIP = Named(new QPushButton(QStringLiteral("Удалить"), group), "btRemIP");
    btAddIP = Named(new QPushButton(QStringLiteral("Добавить"), group), "btAddIP");
    auto* portRow = new QHBoxLayout;
    portRow->addWidget(Named(new QLabel(QStringLiteral("Порт"), group), "Label1"));
    portRow->addWidget(edPort);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btRemIP);
    buttons->addWidget(btAddIP);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(lbDevice);
    layout->addWidget(edDevice);
    layout->addLayout(portRow);
    layout->addLayout(buttons);
    lbDevice->setMinimumSize(220, 160);
    // The selection signal covers the keyboard as well as the mouse.
    connect(lbDevice, &QListWidget::itemSelectionChanged, this, &TfrmSelectDevice::lbDeviceClick);
    // A double click goes through the same checks as "Применить", so it can't accept a bad port.
    connect(lbDevice, &QListWidget::itemDoubleClicked, this, &TfrmSelectDevice::btOkClick);
    connect(btAddIP, &QPushButton::clicked, this, &TfrmSelectDevice::btAddIPClick);
    connect(btRemIP, &QPushButton::clicked, this, &TfrmSelectDevice::btRemIPClick);
    return group;
}

QWidget* TfrmSelectDevice::BuildModeGroups()
{
    auto* column = new QWidget(this);
    auto* modes = Named(new QGroupBox(QStringLiteral("Режим работы"), column), "GroupBox2");
    lbMode = Named(new QListWidget(modes), "lbMode");
    lbMode->setMinimumSize(260, 120);
    (new QVBoxLayout(modes))->addWidget(lbMode);
    auto* type = Named(new QGroupBox(QStringLiteral("Тип прибора"), column), "GroupBox4");
    LabelDeviceType = Named(new QLabel(type), "LabelDeviceType");
    LabelDeviceType->setAlignment(Qt::AlignCenter);
    LabelDeviceType->setWordWrap(true);
    QFont font = LabelDeviceType->font();
    font.setPixelSize(19);
    LabelDeviceType->setFont(font);
    LabelDeviceType->setMinimumHeight(40);
    (new QVBoxLayout(type))->addWidget(LabelDeviceType);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(modes, 1);
    layout->addWidget(type);
    connect(lbMode, &QListWidget::itemDoubleClicked, this, &TfrmSelectDevice::btOkClick);
    return column;
}

QWidget* TfrmSelectDevice::BuildButtons()
{
    auto* group = Named(new QGroupBox(this), "GroupBox3");
    auto* btOk = Named(new QPushButton(QStringLiteral("Применить"), group), "btOk");
    auto* btCansel = Named(new QPushButton(QStringLiteral("Отмена"), group), "btCansel");
    btOk->setDefault(true);
    auto* layout = new QHBoxLayout(group);
    layout->addStretch();
    layout->addWidget(btOk);
    layout->addWidget(btCansel);
    connect(btOk, &QPushButton::clicked, this, &TfrmSelectDevice::btOkClick);
    connect(btCansel, &QPushButton::clicked, this, &QDialog::reject);
    return group;
}

void TfrmSelectDevice::SetAddressList(const std::vector<std::string>& addresses)
{
    // The list's signals are held back during the refill, so lbDeviceClick doesn't run and the
    // typed address stays.
    const QSignalBlocker blocker(lbDevice);
    lbDevice->clear();
    for (const std::string& address : addresses)
        lbDevice->addItem(Q(address));
    lbDevice->setCurrentRow(-1); // nothing chosen until the user picks an address
}

// Returns the rows in their shown order with the user's edits, duplicates included.
std::vector<std::string> TfrmSelectDevice::GetAddressList()
{
    std::vector<std::string> addresses;
    for (int i = 0; i < lbDevice->count(); ++i)
        addresses.push_back(lbDevice->item(i)->text().toStdString());
    return addresses;
}

void TfrmSelectDevice::SetModes(const std::vector<std::string>& modes)
{
    lbMode->clear();
    for (const std::string& mode : modes)
        lbMode->addItem(Q(mode));
}

// Any state other than "SelectMode" counts as choosing an instrument. That also empties the mode
// list, so modes have to be set after such a call, not before it.
void TfrmSelectDevice::SetState(const std::string& state, const std::string& typeName)
{
    state_ = state;
    const bool selectDevice = state != "SelectMode";
    for (QWidget* control : {static_cast<QWidget*>(lbDevice), static_cast<QWidget*>(edDevice),
                             static_cast<QWidget*>(edPort), static_cast<QWidget*>(btRemIP),
                             static_cast<QWidget*>(btAddIP)})
        control->setEnabled(selectDevice);
    if (selectDevice)
        lbMode->clear();
    LabelDeviceType->setText(Q(typeName));
}

// The current item can stay current while deselected, so both are checked. An empty string means
// nothing is selected.
std::string TfrmSelectDevice::GetSelectedAddress()
{
    const QListWidgetItem* item = lbDevice->currentItem();
    return item && item->isSelected() ? item->text().toStdString() : std::string();
}

std::string TfrmSelectDevice::GetSelectedMode()
{
    const QListWidgetItem* item = lbMode->currentItem();
    return item && item->isSelected() ? item->text().toStdString() : std::string();
}

// Returns 0 for a text ParsePort refuses, a value no accepted port can have.
int TfrmSelectDevice::GetPort() { return ParsePort(edPort->text()).value_or(0); }

bool TfrmSelectDevice::ShowModal() { return exec() == QDialog::Accepted; }

// Copies the selected address into the edit field. When the selection is gone, the field keeps its
// text.
void TfrmSelectDevice::lbDeviceClick()
{
    const std::string address = GetSelectedAddress();
    if (!address.empty())
        edDevice->setText(Q(address));
}

// Adds the typed text, trimmed, as a new row. btOkClick looks at the list and not at this field,
// so a typed address has to be added and selected before it can be applied.
void TfrmSelectDevice::btAddIPClick()
{
    const QString address = edDevice->text().trimmed();
    if (address.isEmpty()) {
        components::ShowMessage("Не корректный IP адрес", "K5T");
        return;
    }
    lbDevice->addItem(address);
}

void TfrmSelectDevice::btRemIPClick()
{
    // takeItem hands the item over to the caller, so it must be deleted here. Without a selected
    // row nothing happens.
    if (QListWidgetItem* item = lbDevice->currentItem(); item && item->isSelected())
        delete lbDevice->takeItem(lbDevice->row(item));
}

// Each refusal returns before accept, which keeps the dialog open. In "SelectMode" the address and
// port aren't checked again, since their controls are disabled then.
void TfrmSelectDevice::btOkClick()
{
    if (state_ == "SelectMode") {
        if (GetSelectedMode().empty()) {
            components::ShowMessage("Режим не выбран", "K5T");
            return;
        }
        accept();
        return;
    }
    if (GetSelectedAddress().empty()) {
        components::ShowMessage("Прибор не выбран", "K5T");
        return;
    }
    if (!ParsePort(edPort->text())) {
        components::ShowMessage("Не корректный номер порта", "K5T");
        return;
    }
    accept();
}
