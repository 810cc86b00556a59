#include "components/core/CMarkersManager.h"

namespace components {

CMarkersManager::CMarkersManager(const IChartView& chart, double minArg, double maxArg,
                                 const MarkerFaceFactory& makeFace, char decimalSeparator)
    : chart_(chart), decimalSeparator_(decimalSeparator)
{
    defaults_.posMin = minArg;
    defaults_.posMax = maxArg;
    for (int i = count - 1; i >= 0; --i)
        Marks[i] = std::make_unique<CMarker>(*this, chart, std::to_string(i), makeFace);
    for (auto& marker : Marks) {
        LineList& lines = marker->Frame().Lines();
        lines.SetUnits(MarkerArgumentLine, " МГц");
        lines.SetValue(MarkerArgumentLine, "n/a");
        lines.SetUnits(MarkerDifferenceLine, " дБ");
        lines.SetValue(MarkerDifferenceLine, "n/a");
        lines.MarkInUse(MarkerArgumentLine);
    }
}

CMarkersManager::~CMarkersManager()
{
    for (int i = count - 1; i >= 0; --i)
        Marks[i].reset();
}

void CMarkersManager::RegisterTrace(int trace, const ITraceView* series)
{
    for (auto& marker : Marks)
        marker->RegisterTrace(trace, series);
}

void CMarkersManager::RegisterChartTraces()
{
    for (int i = 0; i < chart_.SeriesCount() && i < MarkerMaxTrace; ++i) {
        const ITraceView* series = chart_.Series(i);
        if (series && !series->Title().empty())
            RegisterTrace(i + 1, series);
    }
}

void CMarkersManager::Update()
{
    UpdateMarksOnly();
    if (onUpdateRelations)
        onUpdateRelations();
}

void CMarkersManager::ShowReport()
{
    if (onReport)
        onReport();
}

void CMarkersManager::UpdateMarksOnly()
{
    for (auto& marker : Marks)
        marker->Update();
}

void CMarkersManager::Repaint()
{
    for (auto& marker : Marks)
        marker->Repaint();
}

void CMarkersManager::HideActive()
{
    for (auto& marker : Marks)
        if (marker->GetActivated()) {
            marker->SetHided(true);
            marker->Deactivate();
        }
}

void CMarkersManager::ShowHidden()
{
    for (auto& marker : Marks)
        if (marker->GetHided()) {
            marker->SetHided(false);
            marker->Activate();
        }
}

void CMarkersManager::SetLineInUse(int line, bool inUse)
{
    for (auto& marker : Marks)
        marker->SetLineInUse(line, inUse);
}

void CMarkersManager::ResetAll()
{
    for (int i = count - 1; i >= 0; --i)
        Marks[i]->Reset();
    if (onResetRelations)
        onResetRelations();
}

CMarker* CMarkersManager::MarkerAt(int x, int y)
{
    for (auto& marker : Marks)
        if (marker->PointBelongToMark(x, y))
            return marker.get();
    return nullptr;
}

int CMarkersManager::FindTraceByTitle(const std::string& title) const
{
    for (int trace = 0; trace < MarkerLineCount; ++trace)
        if (Marks[0]->GetSeriesTitle(trace) == title)
            return trace;
    return -1;
}

} // namespace components
