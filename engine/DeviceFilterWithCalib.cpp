/*
 * Makes the base calibration setter and getter throw, so a filter holding calibration sets must
 * override both.
 */
#include "engine/DeviceFilterWithCalib.h"

#include "platform/Exception.h"

void DeviceFilterWithCalib::SetCalibData(const std::vector<CalibData*>&)
{
    throw platform::Exception("DeviceFilterWithCalib::SetCalibData");
}

std::vector<CalibData*> DeviceFilterWithCalib::GetCalibData()
{
    throw platform::Exception("DeviceFilterWithCalib::GetCalibData");
}
