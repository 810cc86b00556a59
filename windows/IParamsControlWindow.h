#pragma once
// The display face of a measurement window, through which the display-parameters dialog reads
// and changes the frequency precision and the traces' pens. Trace indexes count only the
// chart's titled series, in series order.
#include "components/core/ChartView.h"

#include <string>

using components::TracePen;

class IParamsControlWindow {
public:
    virtual ~IParamsControlWindow() = default;
    // The window forgets that the dialog is attached to it.
    virtual void DetachParamsDialog() = 0;
    // Decimals of the window's frequency entry fields.
    virtual int GetFrequencyPrecision() const = 0;
    virtual void SetFrequencyPrecision(int decimals) = 0;
    virtual int GetTraceCount() const = 0;
    // The trace's pen (in the trace's colour) and title; -1 when there is no such trace, else 0.
    virtual int GetTracePen(int index, TracePen& pen, std::string& title) const = 0;
    virtual void SetTracePen(int index, const TracePen& pen) = 0;
    // Redraws the memory buttons in the traces' colours.
    virtual void UpdateMemoryButtonImages() = 0;
};
