// One redraw of an 800×600 chart control with four graphs of 5001 points and its ten markers
// active (each following a trace), grabbed with the overlays, against the same chart with the
// markers disabled, in the same run:
//  - ChartRedraw/markers: the ten markers alone (aim: ratio 1.5 or less);
//  - ChartRedraw/relations: ten relation markers joining them as well (aim: ratio 1.7 or less).
// Counter "ratio": our time / the reference's time; "fastest_ratio" our fastest / the
// reference's fastest, which other programs on the machine disturb less. The label states the aim.
#include "Seconds.h"

#include "components/qt/ZlvChart.h"
#include "tests/support/QtTestSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

using namespace components;

namespace {

constexpr int Points = 5001;

void ActivateMarkers(CMarkersManager& set)
{
    for (int i = 0; i < CMarkersManager::count; ++i) {
        SMarkParams p = set.Marker(i).GetParams();
        p.active = true;
        p.linkTrace = 1 + i % 4;
        p.action = i % 2 ? maMaximum : maMinimum;
        p.posMin = 10 + i * 2000;
        p.posMax = 2010 + i * 2000;
        set.Marker(i).SetParams(p);
    }
}

// Neighbouring markers joined, each relation showing a trace difference and its mean.
void JoinNeighbours(CMarkersManager& set)
{
    for (int i = 0; i < CMarkersManager::count; ++i) {
        set.Join(set.Marker(i), set.Marker((i + 1) % CMarkersManager::count), 80 + 40 * i);
        SRelationParams p = set.Relation(i).GetParams();
        p.expression = "б.Трасса 1-а.Трасса 1";
        p.print = "%зн дБ, ср. %ср";
        set.Relation(i).SetParams(p);
    }
}

enum class Overlays { None, Markers, Relations };

std::unique_ptr<TZlvChart> MakeChart(Overlays overlays)
{
    auto chart = std::make_unique<TZlvChart>();
    chart->resize(800, 600);
    chart->yAxis2->setVisible(true);
    chart->SetMinMaxBottom(10, 20010);
    chart->SetMinMaxLeft(-60, 10);
    chart->SetMinMaxRight(-60, 10);
    QVector<double> x(Points);
    for (int i = 0; i < Points; ++i)
        x[i] = 10 + i * 4.0;
    for (int g = 0; g < 4; ++g) {
        QVector<double> y(Points);
        for (int i = 0; i < Points; ++i)
            y[i] = -30 + 20 * std::sin(i * 0.003 + g) + (i % 11) * 0.05;
        QCPGraph* graph = chart->addGraph(chart->xAxis, g % 2 ? chart->yAxis2 : chart->yAxis);
        graph->setName(QString("Трасса %1").arg(g + 1));
        graph->setPen(QPen(QColor::fromHsv(g * 80, 255, 200)));
        graph->setData(x, y, true);
    }
    chart->show();
    chart->replot();
    if (overlays == Overlays::None)
        return chart;
    chart->GetMarkers()->SetEnabled(true);
    chart->replot();
    CMarkersManager& set = *chart->GetMarkers()->GetMarksManager();
    ActivateMarkers(set);
    if (overlays == Overlays::Relations)
        JoinNeighbours(set);
    return chart;
}

void ChartRedraw(benchmark::State& state, Overlays overlays, const std::string& aim)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    test_support::Application();
    const auto marked = MakeChart(overlays);
    const auto plain = MakeChart(Overlays::None);
    double ours = 0, reference = 0, fastestOurs = 1e9, fastestReference = 1e9;
    for (auto _ : state) {
        const double t = Seconds([&] {
            marked->replot();
            benchmark::DoNotOptimize(marked->grab());
        });
        const double r = Seconds([&] {
            plain->replot();
            benchmark::DoNotOptimize(plain->grab());
        });
        ours += t;
        reference += r;
        fastestOurs = std::min(fastestOurs, t);
        fastestReference = std::min(fastestReference, r);
        state.SetIterationTime(t);
    }
    state.counters["ratio"] = ours / reference;
    state.counters["fastest_ratio"] = fastestOurs / fastestReference;
    state.SetLabel("aim: ratio " + aim + " or less");
}

} // namespace

BENCHMARK_CAPTURE(ChartRedraw, markers, Overlays::Markers, "1.5")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ChartRedraw, relations, Overlays::Relations, "1.7")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

K5T_QT_LEAK_SUPPRESSIONS
