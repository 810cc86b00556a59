#include "components/qt/PreviewPageCache.h"
#include "components/qt/ReportPage.h"
#include "platform/HeapMemory.h"
#include "support/QtTestSupport.h"
#include "support/ResidentBytes.h"

#include <gtest/gtest.h>

#include <QPrintPreviewWidget>
#include <qcustomplot.h>

#include <cmath>
#include <memory>

using namespace components;

namespace {

// The report's chart: two traces of 5001 points.
void FillChart(QCustomPlot& chart)
{
    constexpr int Points = 5001;
    chart.resize(718, 472);
    QVector<double> x(Points);
    for (int i = 0; i < Points; ++i)
        x[i] = 10 + i * 0.8;
    for (int g = 0; g < 2; ++g) {
        QVector<double> y(Points);
        for (int i = 0; i < Points; ++i)
            y[i] = -30 + 20 * std::sin(i * 0.003 + g);
        chart.addGraph()->setData(x, y, true);
    }
    chart.rescaleAxes();
    chart.replot();
}

// A preview of the report's page (keeping its pictures when `cached`), 1400 × 950 at 10 %, zoomed
// in step by step to 400 % with the pictures of each step made, then closed and gone. The bytes
// of the pictures it kept at the last step.
long long PreviewAndClose(const ReportPageContent& content, bool cached)
{
    auto preview = std::make_unique<QPrintPreviewWidget>();
    if (cached)
        CachePreviewPages(*preview);
    QObject::connect(preview.get(), &QPrintPreviewWidget::paintRequested, preview.get(),
                     [&content](QPrinter* printer) { PrintReport(*printer, content); });
    preview->resize(1400, 950);
    preview->show();
    preview->updatePreview();
    preview->setZoomFactor(0.1);
    while (preview->zoomFactor() < 4) {
        preview->zoomIn();
        preview->grab();
        if (cached) {
            EXPECT_TRUE(test_support::WaitUntil([&] { return PreviewPicturesWork(*preview).beingMade == 0; }, 20000));
        }
    }
    const long long kept = cached ? PreviewPicturesWork(*preview).bytesKept : 0;
    preview->close();
    QCoreApplication::processEvents();
    preview.reset();
    QCoreApplication::processEvents();
    return kept;
}

} // namespace

// The pictures of a print preview, made on other threads while the user zooms, go back to the
// system with the heap's free memory once the preview has closed, each time: the process is left
// about as large as before the previews, not larger by a good part of a preview's pictures.
TEST(HeapMemory, ThePreviewsPicturesGoBackWhenItsMemoryReturns)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps freed memory apart";
#endif
    test_support::Application();
    QCustomPlot chart;
    FillChart(chart);
    ReportPageContent content;
    content.title = "Фильтр ФНЧ";
    content.chart = &chart;
    // What any preview loads stays: Qt's own preview, as it comes, loads it first.
    PreviewAndClose(content, false);
    platform::ReturnFreeMemory();
    const long long before = ResidentBytes();
    int returns = 0;
    // The return comes once the preview has gone, as it comes when none has been open for a while.
    const auto returnIn = [&returns](std::chrono::milliseconds wait) {
        SetPreviewMemoryReturn(
            [&returns] {
                platform::ReturnFreeMemory();
                ++returns;
            },
            wait);
    };
    for (int preview = 1; preview <= 3; ++preview) {
        SCOPED_TRACE(preview);
        returnIn(std::chrono::hours(1));
        const long long pictures = PreviewAndClose(content, true);
        returnIn(std::chrono::milliseconds(0));
        ASSERT_TRUE(test_support::WaitUntil([&] { return returns == preview; }, 20000));
        const long long added = ResidentBytes() - before;
        EXPECT_GT(pictures, 0);
        EXPECT_LT(added, pictures / 6) << "pictures kept: " << pictures;
    }
    SetPreviewMemoryReturn(platform::ReturnFreeMemory, kPreviewMemoryWait);
}
