/*
 * Owns a chart's markers and the relation markers that join pairs of them, and passes chart-wide
 * events on to both. The markers are built first, because every relation marker is handed two of
 * them. Traces come in through RegisterTrace, which also gives their titles to the expressions;
 * Update refreshes the markers before the relation markers that read them. Join and BindRelation
 * connect both sides under one index, the relation marker's place in relations_.
 */
#include "components/core/CMarkersManager.h"

#include <algorithm>

namespace components {

CMarkersManager::CMarkersManager(const IChartView& chart, double minArg, double maxArg,
                                 const MarkerFaceFactory& makeFace, char decimalSeparator,
                                 const RelationSetup& relations)
    : chart_(chart), decimalSeparator_(decimalSeparator)
{
    defaults_.posMin = minArg;
    defaults_.posMax = maxArg;
    for (int i = count - 1; i >= 0; --i)
        Marks[i] = std::make_unique<CMarker>(*this, chart, std::to_string(i), makeFace);
    for (auto& marker : Marks) {
        LineList& lines = marker->Frame().Lines();
        lines.Set(MarkerArgumentLine, "n/a", " МГц");
        lines.Set(MarkerDifferenceLine, "n/a", " дБ");
        lines.MarkInUse(MarkerArgumentLine);
    }
    // Without a relation face factory relations_ stays empty, and the loops over it in the other
    // methods do nothing.
    if (!relations.makeFace)
        return;
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<IExpressionInterpreter> interpreter = relations.makeInterpreter();
        if (!interpreter && relations.warn)
            relations.warn(std::string(InterpreterMissingText));
        auto& relation = relations_.emplace_back(std::make_unique<CRelationMarker>(
            *this, chart, Marks[1].get(), Marks[0].get(), relations.makeFace,
            std::move(interpreter)));
        relation->DeclareVariable("а.арг");
        relation->DeclareVariable("б.арг");
        for (int k = 0; k < count; ++k)
            relation->DeclareVariable("м" + std::to_string(k) + ".арг");
    }
}

CMarkersManager::~CMarkersManager()
{
    // relations_ is declared after Marks, so by default it would be destroyed first. Releasing the
    // markers here keeps any of them from outliving a relation marker it is connected to.
    for (int i = count - 1; i >= 0; --i)
        Marks[i].reset();
    relations_.clear();
}

void CMarkersManager::RegisterTrace(int trace, const ITraceView* series)
{
    for (auto& marker : Marks)
        marker->RegisterTrace(trace, series);
    // A null or untitled series still reaches the markers but adds no variable, since the title is
    // part of the variable's name.
    if (series && !series->Title().empty())
        DeclareTraceVariables(series->Title());
}

void CMarkersManager::DeclareTraceVariables(const std::string& title)
{
    for (auto& relation : relations_) {
        relation->DeclareVariable("а." + title);
        relation->DeclareVariable("б." + title);
        for (int k = 0; k < count; ++k)
            relation->DeclareVariable("м" + std::to_string(k) + "." + title);
    }
}

void CMarkersManager::RegisterChartTraces()
{
    // An untitled series is skipped but keeps its number: with titles on series 0 and 2 only,
    // traces 1 and 3 are registered.
    for (int i = 0; i < chart_.SeriesCount() && i < MarkerMaxTrace; ++i) {
        const ITraceView* series = chart_.Series(i);
        if (series && !series->Title().empty())
            RegisterTrace(i + 1, series);
    }
}

void CMarkersManager::Update()
{
    UpdateMarksOnly();
    // Null means that no marker was moved by hand, so a locked relation marker shifts no partner
    // here.
    for (auto& relation : relations_)
        relation->Update(nullptr);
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
    // The flag records which markers this call switched off; ShowHidden brings back those and
    // leaves the ones that were already inactive alone.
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
    for (auto& relation : relations_)
        relation->Reset();
    if (onResetRelations)
        onResetRelations();
}

void CMarkersManager::ResetStatistics()
{
    for (auto& relation : relations_)
        relation->ResetStatistics();
}

void CMarkersManager::Join(CMarker& a, CMarker& b, int top)
{
    const auto free = std::find_if(relations_.begin(), relations_.end(),
                                   [](const auto& relation) { return !relation->IsActive(); });
    if (free != relations_.end()) {
        CRelationMarker& relation = **free;
        // Bound while still inactive, so SetMarkers draws nothing; SetParams below then activates
        // it with the right pair. The fresh record also replaces the expression, print text and
        // lock of an earlier use.
        BindRelation(static_cast<int>(free - relations_.begin()), a, b);
        SRelationParams params;
        params.markerA = IndexOf(a);
        params.markerB = IndexOf(b);
        params.active = true;
        params.framePos = top;
        relation.SetParams(params);
    }
    if (onJoin)
        onJoin(a, b, top);
}

void CMarkersManager::BindRelation(int r, CMarker& a, CMarker& b)
{
    CRelationMarker& relation = *relations_[r];
    // Slot r is cleared on every marker, which spares looking up the former pair. r must be a
    // valid index into relations_.
    for (auto& marker : Marks)
        marker->Disconnect(r);
    relation.SetMarkers(&a, &b);
    a.Connect(&relation, r);
    b.Connect(&relation, r);
}

int CMarkersManager::IndexOf(const CMarker& marker) const
{
    for (int i = 0; i < count; ++i)
        if (Marks[i].get() == &marker)
            return i;
    return -1;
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
    // Marker 0 can answer for the whole set, since RegisterTrace gives every marker the same
    // series.
    for (int trace = 0; trace < MarkerLineCount; ++trace)
        if (Marks[0]->GetSeriesTitle(trace) == title)
            return trace;
    return -1;
}

} // namespace components
