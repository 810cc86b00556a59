// Every step of the print preview's "Zoom in" from 10 % to 400 % and of its "Zoom out" back
// (a step is a factor of 1.1), the preview (1400 × 950) showing the report's page with a chart
// of two traces of 5001 points, against the same preview of a page whose chart is a picture (a
// pixmap of three times the screen's resolution) under the same header, in the same run, the
// two alternately step by step. Our preview keeps its page pictures as the report's preview
// dialog does (CachePreviewPages), so the steps where it makes a picture anew are timed with
// the others; the reference is Qt's preview as it comes.
// A step is the zoom and the preview's paint at the new zoom, then what follows on the event
// loop. Counters: "ratio" our mean step / the reference's (aim: 1 or less); "fastest_ratio" our
// fastest step / the reference's fastest, which other programs on the machine disturb less;
// "slowest_ms", "reference_slowest_ms" the slowest step of each.
#include "Seconds.h"

#include "components/qt/PreviewPageCache.h"
#include "components/qt/ReportPage.h"
#include "tests/support/QtTestSupport.h"

#include <benchmark/benchmark.h>

#include <QPageLayout>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

using namespace components;

namespace {

constexpr int Points = 5001;
constexpr double Least = 0.1;
// Steps from 10 % to 400 %: 1.1 to the 39th is the first power above 40.
constexpr int Steps = 39;

void FillChart(QCustomPlot& chart)
{
    chart.resize(718, 472);
    QVector<double> x(Points);
    for (int i = 0; i < Points; ++i)
        x[i] = 10 + i * 4.0;
    for (int g = 0; g < 2; ++g) {
        QVector<double> y(Points);
        for (int i = 0; i < Points; ++i)
            y[i] = -30 + 20 * std::sin(i * 0.003 + g) + (i % 11) * 0.05;
        QCPGraph* graph = chart.addGraph();
        graph->setPen(QPen(QColor::fromHsv(g * 120, 255, 200)));
        graph->setData(x, y, true);
    }
    chart.xAxis->setLabel("Частота, МГц");
    chart.yAxis->setLabel("Модуль КП, дБ");
    chart.rescaleAxes();
    chart.replot();
}

ReportPageContent Content(QCustomPlot* chart)
{
    ReportPageContent content;
    content.date = "14.12.2026 18:30";
    content.title = "Фильтр ФНЧ";
    content.chart = chart;
    content.dataTable = false;
    content.relationTable = false;
    return content;
}

// The reference page: the header as the report draws it, then the chart as a picture where the
// report puts it (18 mm under the top without a description, 190 × 125 mm).
void PaintPicturePage(QPrinter& printer, QCustomPlot& chart)
{
    const ReportPageContent header = Content(nullptr);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    QPainter painter(&printer);
    const double perMm = printer.resolution() / 25.4;
    painter.setFont(QFont("Arial", 10));
    const double width = printer.pageLayout().paintRect(QPageLayout::Millimeter).width();
    painter.drawText(QRectF(0, 0, width * perMm, 6 * perMm), Qt::AlignLeft | Qt::AlignVCenter, header.stamp);
    painter.drawText(QRectF(0, 0, width * perMm, 6 * perMm), Qt::AlignRight | Qt::AlignVCenter, header.date);
    QFont title("Arial", 14);
    title.setBold(true);
    painter.setFont(title);
    painter.drawText(QRectF(0, 6 * perMm, width * perMm, 9 * perMm), Qt::AlignCenter, header.title);
    const QPixmap picture = chart.toPixmap(718, 472, 3);
    painter.drawPixmap(QRectF(0, 18 * perMm, 190 * perMm, 125 * perMm), picture, QRectF(picture.rect()));
}

struct Preview {
    std::unique_ptr<QPrintPreviewWidget> widget = std::make_unique<QPrintPreviewWidget>();

    Preview(std::function<void(QPrinter&)> paint, bool cached)
    {
        if (cached)
            CachePreviewPages(*widget);
        QObject::connect(widget.get(), &QPrintPreviewWidget::paintRequested, widget.get(),
                         [paint](QPrinter* printer) { paint(*printer); });
        widget->resize(1400, 950);
        widget->show();
        widget->updatePreview();
        widget->setZoomFactor(Least);
        QCoreApplication::processEvents();
    }
    // Step `step` of a round of 2 × Steps: in, then back out; the preview drawn at its new zoom.
    void Zoom(int step)
    {
        if (step < Steps)
            widget->zoomIn();
        else
            widget->zoomOut();
        benchmark::DoNotOptimize(widget->grab());
        QCoreApplication::processEvents();
    }
};

void ReportPreviewZoom(benchmark::State& state)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    test_support::Application();
    QCustomPlot chart;
    FillChart(chart);
    const ReportPageContent content = Content(&chart);
    Preview ours([&](QPrinter& printer) { PrintReport(printer, content); }, true);
    Preview reference([&](QPrinter& printer) { PaintPicturePage(printer, chart); }, false);
    double oursTotal = 0, referenceTotal = 0, fastestOurs = 1e9, fastestReference = 1e9;
    double slowestOurs = 0, slowestReference = 0;
    int step = 0;
    for (auto _ : state) {
        const double t = Seconds([&] { ours.Zoom(step); });
        const double r = Seconds([&] { reference.Zoom(step); });
        step = (step + 1) % (2 * Steps);
        oursTotal += t;
        referenceTotal += r;
        fastestOurs = std::min(fastestOurs, t);
        fastestReference = std::min(fastestReference, r);
        slowestOurs = std::max(slowestOurs, t);
        slowestReference = std::max(slowestReference, r);
        state.SetIterationTime(t);
    }
    const double steps = static_cast<double>(state.iterations());
    state.counters["reference_ms"] = 1e3 * referenceTotal / steps;
    state.counters["ratio"] = oursTotal / referenceTotal;
    state.counters["fastest_ratio"] = fastestOurs / fastestReference;
    state.counters["slowest_ms"] = 1e3 * slowestOurs;
    state.counters["reference_slowest_ms"] = 1e3 * slowestReference;
    state.SetLabel("aim: ratio 1 or less");
}

} // namespace

BENCHMARK(ReportPreviewZoom)->UseManualTime()->Iterations(2 * 2 * Steps)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
