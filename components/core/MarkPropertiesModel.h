#pragma once
// The logic of the marker dialog: it opens on a marker with a snapshot of its record, applies
// every change to the marker at once (so the user watches it move), and on Cancel puts the
// snapshot back exactly. The dialog form reads what to show from here and hands back what its
// controls hold; numbers are read and written with the decimal separator given.
//
// Modes are the leaves of the dialog's mode tree, by state index: 1 free; 2, 3, 4 minimum,
// maximum, fixed level of one trace; 5, 6, 7 the same on the difference of two traces.
// GUI thread only; the marker outlives the model.
#include "components/core/CMarker.h"

#include <optional>
#include <string>
#include <vector>

namespace components {

// A trace the channel boxes list: its trace number, title and colour.
struct MarkTraceItem {
    int trace = 0;
    std::string title;
    TColor color = 0;
};

// What the dialog's editable controls hold.
struct MarkPropsControls {
    std::string frequency;
    std::string deltaP;
    std::string minFreq;
    std::string maxFreq;
    double freqFraction = 0;
    double valueFraction = 0;
    bool showStat = false;
    bool alignRight = false;
    int linkTrace = 0; // the trace selected in "Канал 1"; 0 with none
    int deltaTrace = 0;
};

// Which group boxes a mode shows, and the offset group's caption.
struct MarkModeLayout {
    bool freq = false;
    bool delta = false;
    bool range = false;
    bool link = false;
    bool series2 = false;
    std::string deltaCaption = "Смещение";
};

class MarkPropertiesModel {
public:
    MarkPropertiesModel(CMarker& marker, char decimalSeparator);

    const SMarkParams& Working() const { return working_; }
    // The shown traces of the marker (trace numbers 0 … 19), in order.
    std::vector<MarkTraceItem> Traces() const;
    // The controls as the dialog opens.
    MarkPropsControls Controls() const;
    // The mode leaf of the record.
    int ModeState() const;
    static MarkModeLayout Layout(int state);
    // A leaf chosen (heads, state 0, are refused): the mode set and applied.
    void SelectMode(int state);
    // A control changed: texts that are no numbers leave their fields as they were.
    void ParamsChange(const MarkPropsControls& controls);
    // The units beside the offset.
    std::string UnitsLabel() const;
    // OK: the record applied; otherwise the marker back as the dialog found it, and nothing.
    std::optional<SMarkParams> Close(bool accepted);

private:
    CMarker& marker_;
    char separator_;
    SMarkParams saved_;
    SMarkParams working_;
};

} // namespace components
