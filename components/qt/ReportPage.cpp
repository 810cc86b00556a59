#include "components/qt/ReportPage.h"

#include "components/core/CommonLibrary.h"

#include <QPageLayout>
#include <QPainter>
#include <QPicture>
#include <qcustomplot.h>

#include <algorithm>

namespace components {

namespace {

constexpr double kMargin = 10;
constexpr double kChartHeight = 125;
constexpr double kTableGap = 5;
constexpr double kCellPadding = 1.5;
// The chart is laid out as on a screen of 96 dots per inch.
constexpr double kScreenDotsPerMm = 96 / 25.4;

// Millimetres inside the margins to printer pixels.
class PageUnits {
public:
    explicit PageUnits(const QPrinter& printer) : perMm_(printer.resolution() / 25.4) {}
    double Px(double mm) const { return mm * perMm_; }
    double Mm(double px) const { return px / perMm_; }
    QRectF Rect(double left, double top, double width, double height) const
    {
        return QRectF(Px(left), Px(top), Px(width), Px(height));
    }

private:
    double perMm_;
};

QFont PageFont(double points, bool bold = false)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// Paints the header, the description and the chart; returns where the detail band begins.
double PaintFirstPage(QPainter& painter, const PageUnits& units, const ReportPageContent& c,
                      double width, double& chartTop)
{
    painter.setFont(PageFont(10));
    painter.drawText(units.Rect(0, 0, width, 6), Qt::AlignLeft | Qt::AlignVCenter, c.stamp);
    if (!c.date.isEmpty())
        painter.drawText(units.Rect(0, 0, width, 6), Qt::AlignRight | Qt::AlignVCenter, c.date);
    painter.setFont(PageFont(14, true));
    painter.drawText(units.Rect(0, 6, width, 9), Qt::AlignCenter, c.title);
    painter.setFont(PageFont(10));
    const QRectF memoBox = units.Rect(0, 16, width, 1000);
    const QRectF memo = painter.boundingRect(memoBox, Qt::TextWordWrap, c.description);
    painter.drawText(memoBox, Qt::TextWordWrap, c.description);
    chartTop = 16 + (c.description.isEmpty() ? 0 : units.Mm(memo.height())) + 2;
    return chartTop;
}

// The chart is recorded as drawing commands laid out at the screen size and played back scaled
// to its place on the page: each device (the printer, a PDF, the preview at any zoom) draws the
// lines and texts at its own resolution. Pens are at least one screen pixel wide, as on screen.
void PaintChart(QPainter& painter, const PageUnits& units, QCustomPlot& chart, const QRectF& mm)
{
    const int w = static_cast<int>(mm.width() * kScreenDotsPerMm);
    const int h = static_cast<int>(mm.height() * kScreenDotsPerMm);
    QPicture picture;
    QCPPainter recorder(&picture);
    recorder.setMode(QCPPainter::pmNonCosmetic);
    chart.toPainter(&recorder, w, h);
    recorder.end();
    const QRectF place = units.Rect(mm.left(), mm.top(), mm.width(), mm.height());
    painter.save();
    painter.translate(place.topLeft());
    painter.setClipRect(QRectF(QPointF(), place.size()));
    // The playback itself scales from the picture's resolution to the device's.
    const QPaintDevice& device = *painter.device();
    painter.scale(place.width() / w * picture.logicalDpiX() / device.logicalDpiX(),
                  place.height() / h * picture.logicalDpiY() / device.logicalDpiY());
    painter.drawPicture(0, 0, picture);
    painter.restore();
}

void PaintCell(QPainter& painter, const PageUnits& units, const TQRCell& cell)
{
    const QRectF rect = units.Rect(cell.left, cell.top, cell.width, cell.height);
    painter.setPen(QPen(Qt::black, 0)); // cosmetic: one device pixel
    painter.drawRect(rect);
    const std::vector<std::string> lines = SplitMultiLineText(cell.text);
    for (std::size_t i = 0; i < lines.size(); ++i)
        painter.drawText(units.Rect(cell.left, cell.top + 4.0 * static_cast<double>(i), cell.width, 4),
                         Qt::AlignCenter, QString::fromStdString(lines[i]));
}

} // namespace

bool PrintReport(QPrinter& printer, const ReportPageContent& c)
{
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(c.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(kMargin, kMargin, kMargin, kMargin), QPageLayout::Millimeter);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const PageUnits units(printer);
    const QRectF page = printer.pageLayout().paintRect(QPageLayout::Millimeter);
    const double width = page.width();
    const double height = page.height();

    double chartTop = 0;
    PaintFirstPage(painter, units, c, width, chartTop);
    const double chartWidth = c.landscape ? 150 : 190;
    double tableTop = chartTop;
    double tableLeft = 0;
    if (c.chart) {
        PaintChart(painter, units, *c.chart, QRectF(0, chartTop, chartWidth, kChartHeight));
        if (c.landscape)
            tableLeft = chartWidth + kTableGap;
        else
            tableTop = chartTop + kChartHeight;
    }

    painter.setFont(PageFont(9));
    const QFontMetricsF metrics(painter.font(), &printer);
    const auto widthOf = [&](std::string_view text) {
        double widest = 0;
        for (const std::string& line : SplitMultiLineText(text))
            widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(line)));
        return units.Mm(widest) + 2 * kCellPadding;
    };
    std::vector<TQRCell> cells;
    TQRTable table;
    int page0 = 0; // the page the next table starts on
    if (c.dataTable) {
        table.SetPosition(static_cast<int>(tableTop), static_cast<int>(tableLeft));
        table.Fill(c.dataGrid, true, widthOf, {height, 0});
        cells = table.Cells();
        page0 = table.LastPage();
        tableTop = (page0 == 0 ? table.FTop() : 0) + table.FHeight() + kTableGap;
    }
    if (c.relationTable) {
        table.SetPosition(static_cast<int>(tableTop), static_cast<int>(tableLeft));
        table.Fill(c.relationGrid, false, widthOf, {height, 0});
        for (TQRCell cell : table.Cells()) {
            cell.page += page0;
            cells.push_back(cell);
        }
    }
    int current = 0;
    std::stable_sort(cells.begin(), cells.end(), [](const TQRCell& a, const TQRCell& b) { return a.page < b.page; });
    for (const TQRCell& cell : cells) {
        while (current < cell.page) {
            printer.newPage();
            ++current;
        }
        painter.setClipRect(units.Rect(0, 0, width, height));
        PaintCell(painter, units, cell);
    }
    return painter.end();
}

} // namespace components
