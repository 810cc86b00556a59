#pragma once
// The ten markers and ten relation markers of a QCustomPlot: the chart view over the plot, the
// marker set with a Qt face per marker and per relation marker, and the plot's titled graphs registered as traces (graph i as trace i + 1). The
// plot's top margin is raised to leave room for the knobs; the plot needs a replot before the
// markers are placed. The
// chart control owns one while its markers are enabled and runs Update after its redraws.
// GUI thread only; the plot outlives it.
#include "components/core/CMarkersManager.h"
#include "components/qt/QcpChartView.h"

#include <memory>

class QCustomPlot;

namespace components {

class QtMarkerFace;
class QtRelationFace;
class TMarkLinkProperties;
class TMarkProperties;

class ChartMarkers {
public:
    // Numbers use the decimal separator given (0: the system's).
    ChartMarkers(QCustomPlot* plot, double minArg, double maxArg, char decimalSeparator = 0);
    ~ChartMarkers();
    CMarkersManager& Manager() { return manager_; }
    const CMarkersManager& Manager() const { return manager_; }
    const QcpChartView& View() const { return view_; }
    // The Qt face of marker i (its widgets and autosearch graphs).
    QtMarkerFace& Face(int index);
    // The Qt face of relation marker i.
    QtRelationFace& RelationFace(int index);
    // The marker dialog and the relation dialog the markers share ("Свойства...").
    TMarkProperties& MarkDialog() { return *markDialog_; }
    TMarkLinkProperties& LinkDialog() { return *linkDialog_; }

private:
    QcpChartView view_;
    int relationFaces_ = 0;
    CMarkersManager manager_;
    std::unique_ptr<TMarkProperties> markDialog_;
    std::unique_ptr<TMarkLinkProperties> linkDialog_;
};

} // namespace components
