#pragma once
// The ten markers "0" … "9" of one chart and its ten relation markers, with the set's default
// marker record (its search range is the set's argument limits) and the hooks through which the
// dialogs join it. Markers are created from 9 down to 0, each with a face from the factory;
// each starts parked and inactive, its knob left of the plot. The relation markers exist when a
// relation face factory is given (A = marker 1, B = marker 0, inactive, each with an
// interpreter of its own; `warn` shows InterpreterMissingText for each that gets none).
// GUI thread only; the chart view outlives the set.
#include "components/core/CRelationMarker.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace components {

struct RelationSetup {
    RelationFaceFactory makeFace;
    InterpreterFactory makeInterpreter = MakeMuParserInterpreter;
    std::function<void(const std::string&)> warn;
};

class CMarkersManager {
public:
    CMarkersManager(const IChartView& chart, double minArg, double maxArg,
                    const MarkerFaceFactory& makeFace, char decimalSeparator,
                    const RelationSetup& relations = {});
    ~CMarkersManager();
    CMarkersManager(const CMarkersManager&) = delete;
    CMarkersManager& operator=(const CMarkersManager&) = delete;

    static constexpr int count = 10;
    CMarker& Marker(int index) { return *Marks[index]; }
    const CMarker& Marker(int index) const { return *Marks[index]; }
    // 10, or 0 without relation markers.
    int RelationCount() const { return static_cast<int>(relations_.size()); }
    CRelationMarker& Relation(int index) { return *relations_[index]; }
    const CRelationMarker& Relation(int index) const { return *relations_[index]; }
    const SMarkParams& Defaults() const { return defaults_; }
    char DecimalSeparator() const { return decimalSeparator_; }

    // Line `trace` of every marker shows the series ("n/a", " дБ" until the next update); the
    // relation markers declare its variables.
    void RegisterTrace(int trace, const ITraceView* series);
    // Every titled series of the chart as trace index + 1 (up to trace 18).
    void RegisterChartTraces();
    // The markers, then the relation markers.
    void Update();
    void UpdateMarksOnly();
    // Empties every relation marker's statistics.
    void ResetStatistics();
    // The link line of `a` released on `b` at height `top`: the first inactive relation marker
    // joins them (none free: nothing); then onJoin.
    void Join(CMarker& a, CMarker& b, int top);
    int IndexOf(const CMarker& marker) const;
    // Relation marker r joins a and b, and only them: the markers it joined before let it go.
    void BindRelation(int r, CMarker& a, CMarker& b);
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

    // Hooks, empty until set: the marker dialog and the relation dialog ("Свойства..."), calls
    // after the relation markers' update and reset and after a join by the link line (first
    // marker, second marker, the link line's top), and the report form, which says its own
    // failures.
    std::function<void(CMarker&)> onProperties;
    std::function<void(CRelationMarker&)> onRelationProperties;
    std::function<void()> onUpdateRelations;
    std::function<void()> onResetRelations;
    std::function<void(CMarker&, CMarker&, int)> onJoin;
    std::function<void()> onReport;

private:
    void DeclareTraceVariables(const std::string& title);

    std::array<std::unique_ptr<CMarker>, count> Marks;
    std::vector<std::unique_ptr<CRelationMarker>> relations_;
    const IChartView& chart_;
    SMarkParams defaults_;
    char decimalSeparator_;
};

} // namespace components
