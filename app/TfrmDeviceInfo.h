#pragma once
// The device-information dialog "Информация о приборе": what the program knows about one
// instrument, as a two-column list. Built for one showing (modal) and deleted afterwards.
#include "link/sDeviceInfo.h"

#include <QDialog>

#include <string>

class TfrmDeviceInfo : public QDialog {
public:
    TfrmDeviceInfo(QWidget* owner, const sDeviceInfo& info, const std::string& address);
};
