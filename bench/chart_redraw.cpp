// One redraw of an 800×600 chart control with four graphs of 5001 points, its ten markers
// active (each following a trace) and ten relation markers joining them, grabbed with the overlays, against the same chart with the
// markers disabled. Counter "ratio": our time / the reference's time (aim: 1.5 or less).
#include "Seconds.h"

#include "components/qt/ZlvChart.h"
#include "tests/support/QtTestSupport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

using namespace components;

namespace {

constexpr int Points = 5001;

std::unique_ptr<TZlvChart> MakeChart(bool markers)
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
    if (markers) {
        chart->GetMarkers()->SetEnabled(true);
        chart->replot();
        CMarkersManager& set = *chart->GetMarkers()->GetMarksManager();
        for (int i = 0; i < CMarkersManager::count; ++i) {
            SMarkParams p = set.Marker(i).GetParams();
            p.active = true;
            p.linkTrace = 1 + i % 4;
            p.action = i % 2 ? maMaximum : maMinimum;
            p.posMin = 10 + i * 2000;
            p.posMax = 2010 + i * 2000;
            set.Marker(i).SetParams(p);
        }
        // Neighbouring markers joined, each relation showing a trace difference and its mean.
        for (int i = 0; i < CMarkersManager::count; ++i) {
            set.Join(set.Marker(i), set.Marker((i + 1) % CMarkersManager::count), 80 + 40 * i);
            SRelationParams p = set.Relation(i).GetParams();
            p.expression = "б.Трасса 1-а.Трасса 1";
            p.print = "%зн дБ, ср. %ср";
            set.Relation(i).SetParams(p);
        }
    }
    return chart;
}

void ChartRedraw(benchmark::State& state)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    test_support::Application();
    const auto marked = MakeChart(true);
    const auto plain = MakeChart(false);
    double ours = 0, reference = 0;
    for (auto _ : state) {
        const double t = Seconds([&] {
            marked->replot();
            benchmark::DoNotOptimize(marked->grab());
        });
        ours += t;
        reference += Seconds([&] {
            plain->replot();
            benchmark::DoNotOptimize(plain->grab());
        });
        state.SetIterationTime(t);
    }
    state.counters["ratio"] = ours / reference;
}

} // namespace

BENCHMARK(ChartRedraw)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

K5T_QT_LEAK_SUPPRESSIONS
