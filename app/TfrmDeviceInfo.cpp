/*
 * Builds a read-only table from the name and value pairs of DeviceInfoRows, sizes it to show each
 * row in full, and puts a closing button under it. All the work is done in the constructor, and
 * the dialog keeps no reference to the instrument's data.
 */
#include "app/TfrmDeviceInfo.h"

#include "app/DeviceInfoTexts.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TfrmDeviceInfo::TfrmDeviceInfo(QWidget* owner, const sDeviceInfo& info, const std::string& address)
    : QDialog(owner, Qt::Tool)
{
    setObjectName("frmDeviceInfo");
    setWindowTitle("Информация о приборе");
    const auto rows = DeviceInfoRows(info, address);
    auto* InfoList = new QTableWidget(static_cast<int>(rows.size()), 2, this);
    InfoList->setObjectName("InfoList");
    InfoList->setHorizontalHeaderLabels({"Свойство", "Значение"});
    InfoList->verticalHeader()->hide();
    InfoList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    InfoList->setColumnWidth(0, 150);
    InfoList->setColumnWidth(1, 249);
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        InfoList->setItem(row, 0, new QTableWidgetItem(QString::fromStdString(rows[static_cast<size_t>(row)].first)));
        InfoList->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(rows[static_cast<size_t>(row)].second)));
    }
    // The row heights must be settled first, because the vertical header's length, their sum, goes
    // into the table's height below even though that header is hidden.
    InfoList->resizeRowsToContents();
    const int height = InfoList->horizontalHeader()->height() + InfoList->verticalHeader()->length()
                       + 2 * InfoList->frameWidth();
    // The two columns take 150 + 249 = 399 pixels, and the frame is added on both sides.
    InfoList->setFixedSize(150 + 249 + 2 * InfoList->frameWidth(), height);
    auto* BitBtn1 = new QPushButton("Закрыть", this);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn1->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(InfoList);
    layout->addWidget(BitBtn1, 0, Qt::AlignHCenter);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
}
