#pragma once
// The ten markers "0" … "9" of one chart, with the set's default marker record (its search
// range is the set's argument limits) and the hooks through which the marker dialog, the
// relation markers and the report join it. Markers are created from 9 down to 0, each with a
// face from the factory; each starts parked and inactive, its knob left of the plot.
// GUI thread only; the chart view outlives the set.
#include "components/core/CMarker.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace components {

class CMarkersManager {
public:
    CMarkersManager(const IChartView& chart, double minArg, double maxArg,
                    const MarkerFaceFactory& makeFace, char decimalSeparator);
    ~CMarkersManager();
    CMarkersManager(const CMarkersManager&) = delete;
    CMarkersManager& operator=(const CMarkersManager&) = delete;

    static constexpr int count = 10;
    CMarker& Marker(int index) { return *Marks[index]; }
    const CMarker& Marker(int index) const { return *Marks[index]; }
    const SMarkParams& Defaults() const { return defaults_; }
    char DecimalSeparator() const { return decimalSeparator_; }

    // Line `trace` of every marker shows the series ("n/a", " дБ" until the next update).
    void RegisterTrace(int trace, const ITraceView* series);
    // Every titled series of the chart as trace index + 1 (up to trace 18).
    void RegisterChartTraces();
    void Update();
    void UpdateMarksOnly();
    void Repaint();
    void HideActive();
    void ShowHidden();
    void SetLineInUse(int line, bool inUse);
    void ResetAll();
    // The first marker whose line or visible frame holds the chart point; null for none.
    CMarker* MarkerAt(int x, int y);
    // The first trace number 0 … 19 with the title (0 for the empty one); −1 for none.
    int FindTraceByTitle(const std::string& title) const;

    // The report of the chart and this set ("Менеджер отчётов"), through onReport.
    void ShowReport();

    // Hooks of the dialogs, relation markers and report, empty until they are built: the marker
    // dialog ("Свойства..."), the relation markers' update and reset, the join of two markers
    // by the link line (first marker, second marker, the link line's top), and the report
    // form, which reports its own failures.
    std::function<void(CMarker&)> onProperties;
    std::function<void()> onUpdateRelations;
    std::function<void()> onResetRelations;
    std::function<void(CMarker&, CMarker&, int)> onJoin;
    std::function<void()> onReport;

private:
    std::array<std::unique_ptr<CMarker>, count> Marks;
    const IChartView& chart_;
    SMarkParams defaults_;
    char decimalSeparator_;
};

} // namespace components
