#pragma once
// How a worker thread lets a window (or a verification step) fill and show a filter's
// parameters. Both run on the GUI thread inside the worker's synchronised calls.
#include "engine/Parametr.h"

#include <string>

class IDeviceParamsControl {
public:
    virtual ~IDeviceParamsControl() = default;
    // Writes the current settings for the named filter into the list, by parameter name.
    virtual bool FillFilterParams(const std::string& filterName, ParamsList& params) = 0;
    // Shows the list's values, which the filter may have corrected.
    virtual bool ShowFilterParams(const std::string& filterName, ParamsList& params) = 0;
};
