#pragma once
// What the device-information dialog lists about an instrument, and dates in the long Russian
// form the dialogs show ("17 сентября 2009 г.").
#include "link/sDeviceInfo.h"

#include <string>
#include <utility>
#include <vector>

// A date as days since 1899-12-30 in the long form; "Неизвестно" for 0.
std::string LongDateText(double days);

// The rows (name, value) in the dialog's order.
std::vector<std::pair<std::string, std::string>> DeviceInfoRows(const sDeviceInfo& info,
                                                                const std::string& address);
