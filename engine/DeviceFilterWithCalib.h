#pragma once
// A device filter that applies calibration sets. The defaults of the calibration operations
// throw or do nothing; chain builders call them only on filters that override them.
#include "engine/DataContainer.h"
#include "engine/DeviceFilter.h"

#include <vector>

class CalibData;

class DeviceFilterWithCalib : public DeviceFilter {
public:
    using DeviceFilter::DeviceFilter;

    virtual void SetCalibData(const std::vector<CalibData*>& data);
    virtual std::vector<CalibData*> GetCalibData();
    virtual void UseLeftCalib(bool use) {}
    virtual void UseRightCalib(bool use) {}
    // The channel's calibration prepared for the current sweep settings, or null.
    virtual CalibData* CheckLeftCalibRange() { return nullptr; }
    virtual CalibData* CheckRightCalibRange() { return nullptr; }
    // The address of the window's power-calibration container pointer, read at every use.
    virtual void SetPowerCalibData(calib_data_container** slot) {}
};
