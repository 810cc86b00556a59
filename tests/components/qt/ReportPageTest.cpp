/*
 * Prints a small report through PrintReport into a PDF and checks the result from outside, by what
 * pdfinfo and pdftotext say about the file. PdfReport holds the chart and the page content; its
 * questions about page info, text and word position print the PDF again under the same name. A
 * test can therefore ask, change the content and ask again to compare two states of the page.
 */
#include "support/ReportFormDriver.h"
#include "components/qt/ReportPage.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <qcustomplot.h>

#include <gtest/gtest.h>

using namespace components;

namespace {

// A chart with one trace, printed into a PDF in a temporary folder; poppler's tools read it.
struct PdfReport {
    // Declared before the chart because members are built in order, and a widget needs the
    // QApplication to exist.
    QApplication& app = test_support::Application();
    QTemporaryDir folder;
    QCustomPlot chart;
    ReportPageContent content;

    PdfReport()
    {
        chart.resize(718, 472);
        QCPGraph* graph = chart.addGraph();
        // Keys from 1000 to 3000 give the bottom axis a label 2500, a text the tables do not hold,
        // so a test can find the chart by it.
        graph->setData({1000, 2000, 3000}, {-3, -1, -2});
        chart.rescaleAxes();
        content.date = "14.12.2026 18:30";
        content.title = "Фильтр ФНЧ";
        content.description = "Измерение после настройки";
        content.chart = &chart;
        content.dataGrid = {{"М", "Частота,МГц", "Модуль КП,дБ"}, {"0", "1500,000", "-2,000"}, {"", "", ""}};
        content.relationGrid = {{"Связь", "Значение"}, {"0,1", "ΔF = 1 МГц"}};
    }
    QString Print()
    {
        const QString file = folder.filePath("report.pdf");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        EXPECT_TRUE(PrintReport(printer, content));
        return file;
    }
    static QString Run(const QString& program, const QStringList& arguments)
    {
        return test_report::Run(program, arguments);
    }
    QString Info() { return Run("pdfinfo", {Print()}); }
    QString Text() { return Run("pdftotext", {"-enc", "UTF-8", Print(), "-"}); }
    // The top of the first word that starts with the text, in points; −1 when absent.
    double WordTop(const QString& word)
    {
        const QString boxes = Run("pdftotext", {"-bbox", Print(), "-"});
        // [^>]* keeps the match inside one tag, so the yMin belongs to the word that follows it.
        // It is measured from the top of the page: a larger value lies lower.
        const QRegularExpression re("yMin=\"([0-9.]+)\"[^>]*>" + QRegularExpression::escape(word));
        const auto match = re.match(boxes);
        return match.hasMatch() ? match.captured(1).toDouble() : -1;
    }
};

} // namespace

TEST(ReportPage, OnePortraitOrLandscapeA4Page)
{
    PdfReport r;
    QString info = r.Info();
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n"))) << info.toStdString();
    EXPECT_TRUE(info.contains("595 x 842 pts (A4)")) << info.toStdString();
    r.content.landscape = true;
    info = r.Info();
    EXPECT_TRUE(info.contains("842 x 595 pts (A4)")) << info.toStdString();
}

TEST(ReportPage, TextsTablesAndTheOptionalDate)
{
    PdfReport r;
    QString text = r.Text();
    for (const char* expected : {"Отчет", "Фильтр ФНЧ", "Измерение после настройки", "Частота,МГц",
                                 "Модуль КП,дБ", "1500,000", "0,1", "ΔF = 1 МГц", "14.12.2026"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    QDir().mkpath(K5T_BINARY_DIR "/screenshots");
    // QFile::copy does not overwrite, so the PDF of an earlier run has to go first.
    QFile::remove(K5T_BINARY_DIR "/screenshots/ReportPage.pdf");
    QFile::copy(r.Print(), K5T_BINARY_DIR "/screenshots/ReportPage.pdf"); // for review
    r.content.date.clear();
    text = r.Text();
    EXPECT_FALSE(text.contains("14.12.2026"));
}

TEST(ReportPage, WithoutTheChartTheTableTakesItsPlace)
{
    PdfReport r;
    const double withChart = r.WordTop("Частота");
    r.content.chart = nullptr;
    const double withoutChart = r.WordTop("Частота");
    ASSERT_GT(withoutChart, 0);
    // The chart's place is 125 mm high, and 125 / 25.4 * 72 is about 354.3 points, the distance
    // the table moves up.
    EXPECT_NEAR(withChart - withoutChart, 125 / 25.4 * 72, 3);
}

TEST(ReportPage, RowsThatDoNotFitContinueOnTheNextPage)
{
    PdfReport r;
    // The blank row is taken off and put back after the 60 new ones, so it still ends the grid.
    r.content.dataGrid.pop_back();
    for (int i = 0; i < 60; ++i)
        r.content.dataGrid.push_back({"", std::to_string(1000 + i) + ",000", "-1,000"});
    r.content.dataGrid.push_back({"", "", ""});
    const QString info = r.Info();
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+2\\n"))) << info.toStdString();
    const QString text = r.Text();
    EXPECT_TRUE(text.contains("1059,000"));
    EXPECT_TRUE(text.contains("0,1"));
}

TEST(ReportPage, TheChartIsDrawnInItsPlaceWithItsTexts)
{
    PdfReport r;
    const double tick = r.WordTop("2500"); // a label of the bottom axis
    EXPECT_GT(tick, r.WordTop("Измерение"));
    EXPECT_LT(tick, r.WordTop("Частота"));
    // The label stands less than 15 points above the table's header, at the lower edge of the
    // chart's place. A missing label gives −1 and already fails the first check.
    EXPECT_GT(tick, r.WordTop("Частота") - 15);
}
