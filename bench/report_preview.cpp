// Every step of the print preview's "Zoom in" from 10 % to 400 % and of its "Zoom out" back
// (a step is a factor of 1.1), the preview (1400 × 950) showing the report's page with a chart
// of two traces of 5001 points, against the same preview of a page whose chart is a picture (a
// pixmap of three times the screen's resolution) under the same header, in the same run, the
// two alternately step by step, clicking fast and at a user's pace. Our preview keeps its page
// pictures as the report's preview dialog does (CachePreviewPages), so the steps where it makes
// a picture, or waits for one, are timed with the others; the reference is Qt's preview as it
// comes. Each round opens both previews anew at 10 %.
// A step is the zoom and the preview's paint at the new zoom, then what follows on the event
// loop. Counters: "ratio" our mean step / the reference's; "worst_ratio" the largest of a step's
// median / the reference's median at that step, "worst_zoom_pct" that step's zoom (aim: both
// ratios 1 or less); "first_ms", "reference_first_ms" the median of the first step of a new
// preview of each; "slowest_ms", "reference_slowest_ms" the slowest step of each; "drawn_here"
// the page pictures our preview drew on its window's thread in a round, its first at 10 %
// among them; "drawn_scaled" the draws of its page in a round that scaled a picture to the zoom
// instead of drawing the step's own picture pixel for pixel (each step draws the page twice).
// Each step's medians are printed on the error output.
// ReportPreviewMemory: the process's resident memory after `Previews` previews of each side, each
// zoomed in step by step from 10 % to 411 % at a user's pace (our pictures all made), then closed
// and destroyed, the next opened straight after, and all of them left closed for a while (as long
// as ours waits before the heap's free memory goes back), against before them: ours, and Qt's
// preview of the report's page as it comes. Each side runs alone in a process of its own (this
// program run anew), from a heap whose free memory has gone back to the system after a first
// preview (Qt's) has loaded what any preview loads: neither side is measured with the threads or
// the memory that the other, or an earlier benchmark, left. Three runs of each side, the two
// alternately; each run's figures are printed on the error output, the counters are their
// medians. Counters: "added_mb", our previews' growth; "reference_added_mb", the reference's as
// it leaves it, "reference_trimmed_mb" once the heap's free memory has gone back; "ratio" (our
// memory after / before) / (the reference's after / before), "trimmed_ratio" the same against
// the reference trimmed (aim: both 1.05 or less); "first_ms", "reference_first_ms" the first zoom
// step of a new preview of each side opened after that; "cpu_s", "reference_cpu_s" the processor
// time of a preview of each, all threads (its wait for its pictures among it).
#include "Seconds.h"

#include "components/qt/PreviewPageCache.h"
#include "components/qt/ReportPage.h"
#include "platform/HeapMemory.h"
#include "tests/support/QtTestSupport.h"
#include "tests/support/ResidentBytes.h"

#include <benchmark/benchmark.h>

#include <QPageLayout>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QEventLoop>
#include <QTimer>
#include <qcustomplot.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using namespace components;

namespace {

constexpr int Points = 5001;
constexpr double Least = 0.1;
// Steps from 10 % to 400 %: 1.1 to the 39th is the first power above 40.
constexpr int Steps = 39;
// Rounds of each side, each on new previews: a step's figure is its median over them.
constexpr int Rounds = 5;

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

// The events processed for `ms` milliseconds.
void Pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Each round zooms a new preview of each side in and back out, each step `pause` ms after the
// last step of either side.
void ReportPreviewZoom(benchmark::State& state, int pause)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    test_support::Application();
    QCustomPlot chart;
    FillChart(chart);
    const ReportPageContent content = Content(&chart);
    std::unique_ptr<Preview> ours, reference;
    // Each step's times over the rounds, and the zoom it went to.
    std::vector<std::vector<double>> oursSteps(2 * Steps), referenceSteps(2 * Steps);
    std::vector<double> zooms(2 * Steps);
    double oursTotal = 0, referenceTotal = 0;
    int step = 0;
    PreviewPictureWork work;
    const auto count = [&work](const Preview& preview) {
        const PreviewPictureWork round = PreviewPicturesWork(*preview.widget);
        work.drawnHere += round.drawnHere;
        work.drawnScaled += round.drawnScaled;
    };
    for (auto _ : state) {
        if (step == 0) {
            if (ours)
                count(*ours);
            ours.reset();
            reference.reset();
            ours = std::make_unique<Preview>([&](QPrinter& printer) { PrintReport(printer, content); }, true);
            reference = std::make_unique<Preview>([&](QPrinter& printer) { PaintPicturePage(printer, chart); }, false);
        }
        // At a user's pace each side steps after the same pause, the events processed meanwhile.
        if (pause > 0)
            Pause(pause);
        const double t = Seconds([&] { ours->Zoom(step); });
        if (pause > 0)
            Pause(pause);
        const double r = Seconds([&] { reference->Zoom(step); });
        oursSteps[step].push_back(t);
        referenceSteps[step].push_back(r);
        zooms[step] = ours->widget->zoomFactor();
        step = (step + 1) % (2 * Steps);
        oursTotal += t;
        referenceTotal += r;
        state.SetIterationTime(t);
    }
    count(*ours);
    double worst = 0, worstZoom = 0, slowest = 0, referenceSlowest = 0;
    std::fprintf(stderr, "%s: each step's median over the rounds, ours / the picture's (ms):\n",
                 pause > 0 ? "paced" : "fast");
    for (int s = 0; s < 2 * Steps; ++s) {
        const double o = Median(oursSteps[s]), r = Median(referenceSteps[s]);
        std::fprintf(stderr, "  %s %3.0f %%  %6.1f / %5.1f  %5.2f\n", s < Steps ? "in " : "out",
                     100 * zooms[s], 1e3 * o, 1e3 * r, o / r);
        if (o / r > worst) {
            worst = o / r;
            worstZoom = 100 * zooms[s];
        }
        slowest = std::max(slowest, *std::max_element(oursSteps[s].begin(), oursSteps[s].end()));
        referenceSlowest =
            std::max(referenceSlowest, *std::max_element(referenceSteps[s].begin(), referenceSteps[s].end()));
    }
    state.counters["reference_ms"] = 1e3 * referenceTotal / static_cast<double>(state.iterations());
    state.counters["first_ms"] = 1e3 * Median(oursSteps[0]);
    state.counters["reference_first_ms"] = 1e3 * Median(referenceSteps[0]);
    state.counters["ratio"] = oursTotal / referenceTotal;
    state.counters["worst_ratio"] = worst;
    state.counters["worst_zoom_pct"] = worstZoom;
    state.counters["drawn_here"] = work.drawnHere / static_cast<double>(Rounds);
    state.counters["drawn_scaled"] = work.drawnScaled / static_cast<double>(Rounds);
    state.counters["slowest_ms"] = 1e3 * slowest;
    state.counters["reference_slowest_ms"] = 1e3 * referenceSlowest;
    state.SetLabel("aim: ratio and worst_ratio 1 or less");
}

// A preview of the report's page (ours keeping its pictures) zoomed in step by step from 10 % to
// 411 %, waiting at each step for the pictures being made (at most a few seconds), then closed.
void PreviewAndClose(const ReportPageContent& content, bool cached)
{
    const auto paint = [&](QPrinter& printer) { PrintReport(printer, content); };
    auto preview = std::make_unique<Preview>(paint, cached);
    const auto settle = [&] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (PreviewPicturesWork(*preview->widget).beingMade > 0 &&
               std::chrono::steady_clock::now() < until)
            Pause(10);
        benchmark::DoNotOptimize(preview->widget->grab());
    };
    for (int step = 0; step < 2 * Steps && preview->widget->zoomFactor() * 1.1 < 4.11; ++step) {
        preview->Zoom(step);
        settle();
    }
    preview->widget->setZoomFactor(4.11);
    settle();
    preview->widget->close();
    QCoreApplication::processEvents();
    preview.reset();
    QCoreApplication::processEvents();
}

// What one side's previews left, measured in a process of its own.
struct Previewed {
    double before = 0; // resident bytes
    double added = 0;
    double trimmed = 0;   // added, once the heap's free memory has gone back
    double firstStep = 0; // seconds
    double cpu = 0; // seconds a preview
};

// The flag on which the program measures one side's memory instead of running the benchmarks.
constexpr std::string_view SideFlag = "--preview-memory-of=";

// In this process, fresh but for a first preview (Qt's, as it comes): `Previews` previews of one
// side from a heap whose free memory has gone back to the system, the process's resident memory
// before them, grown once they have been closed a while, and grown once the heap's free memory
// has gone back again; then the first zoom step of a new preview of that side.
Previewed PreviewsOf(bool cached)
{
    constexpr int Previews = 4;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    test_support::Application();
    QCustomPlot chart;
    FillChart(chart);
    const ReportPageContent content = Content(&chart);
    PreviewAndClose(content, false);
    platform::ReturnFreeMemory();
    Previewed previewed;
    previewed.before = static_cast<double>(ResidentBytes());
    const std::clock_t start = std::clock();
    for (int i = 0; i < Previews; ++i)
        PreviewAndClose(content, cached);
    previewed.cpu = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC / Previews;
    Pause(static_cast<int>(std::chrono::milliseconds(kPreviewMemoryWait).count()) + 1000);
    previewed.added = static_cast<double>(ResidentBytes()) - previewed.before;
    platform::ReturnFreeMemory();
    previewed.trimmed = static_cast<double>(ResidentBytes()) - previewed.before;
    Preview preview([&](QPrinter& printer) { PrintReport(printer, content); }, cached);
    previewed.firstStep = Seconds([&] { preview.Zoom(0); });
    return previewed;
}

// Runs this program anew to measure one side alone.
Previewed PreviewsApart(bool cached)
{
    const std::string command = std::filesystem::read_symlink("/proc/self/exe").string() + " " +
                                std::string(SideFlag) + (cached ? "ours" : "qt");
    Previewed previewed;
    FILE* side = popen(command.c_str(), "r");
    if (!side || std::fscanf(side, "%lf %lf %lf %lf %lf", &previewed.before, &previewed.added,
                             &previewed.trimmed, &previewed.firstStep, &previewed.cpu) != 5)
        std::fprintf(stderr, "%s gave no figures\n", command.c_str());
    if (side)
        pclose(side);
    return previewed;
}

void ReportPreviewMemory(benchmark::State& state)
{
    constexpr int Runs = 3;
    constexpr double Mb = 1 << 20;
    std::vector<Previewed> ours, reference;
    for (auto _ : state)
        for (int run = 0; run < Runs; ++run) {
            ours.push_back(PreviewsApart(true));
            reference.push_back(PreviewsApart(false));
        }
    std::fprintf(
        stderr,
        "each run's growth, MB (ours / Qt's): as left, after the heap's return; first step, ms\n");
    for (size_t run = 0; run < ours.size(); ++run)
        std::fprintf(stderr, "  %+6.1f / %+6.1f  %+6.1f / %+6.1f  %6.1f / %6.1f\n",
                     ours[run].added / Mb, reference[run].added / Mb, ours[run].trimmed / Mb,
                     reference[run].trimmed / Mb, 1e3 * ours[run].firstStep,
                     1e3 * reference[run].firstStep);
    const auto median = [](const std::vector<Previewed>& runs, double Previewed::*figure) {
        std::vector<double> values;
        for (const Previewed& run : runs)
            values.push_back(run.*figure);
        return Median(values);
    };
    const double before = median(ours, &Previewed::before), added = median(ours, &Previewed::added);
    const double referenceBefore = median(reference, &Previewed::before);
    const double referenceAdded = median(reference, &Previewed::added);
    const double referenceTrimmed = median(reference, &Previewed::trimmed);
    state.counters["before_mb"] = before / Mb;
    state.counters["added_mb"] = added / Mb;
    state.counters["reference_added_mb"] = referenceAdded / Mb;
    state.counters["reference_trimmed_mb"] = referenceTrimmed / Mb;
    state.counters["ratio"] =
        ((before + added) / before) / ((referenceBefore + referenceAdded) / referenceBefore);
    state.counters["trimmed_ratio"] =
        ((before + added) / before) / ((referenceBefore + referenceTrimmed) / referenceBefore);
    state.counters["first_ms"] = 1e3 * median(ours, &Previewed::firstStep);
    state.counters["reference_first_ms"] = 1e3 * median(reference, &Previewed::firstStep);
    state.counters["cpu_s"] = median(ours, &Previewed::cpu);
    state.counters["reference_cpu_s"] = median(reference, &Previewed::cpu);
    state.SetLabel("aim: ratio and trimmed_ratio 1.05 or less");
}

} // namespace

// Clicking fast: each pair of steps straight after the last.
BENCHMARK_CAPTURE(ReportPreviewZoom, fast, 0)
    ->UseManualTime()
    ->Iterations(Rounds * 2 * Steps)
    ->Unit(benchmark::kMillisecond);
// At a user's pace: each step 250 ms after the last.
BENCHMARK_CAPTURE(ReportPreviewZoom, paced, 250)
    ->UseManualTime()
    ->Iterations(Rounds * 2 * Steps)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(ReportPreviewMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (argc == 2 && std::string_view(argv[1]).starts_with(SideFlag)) {
        const Previewed side =
            PreviewsOf(std::string_view(argv[1]).substr(SideFlag.size()) == "ours");
        std::printf("%.0f %.0f %.0f %.6f %.4f\n", side.before, side.added, side.trimmed,
                    side.firstStep, side.cpu);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
