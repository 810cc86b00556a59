/*
 * Checks the report form opened from a chart's markers: its tables, preview, printing, reopening
 * and end. The ChartReport fixture builds a shown chart with two straight traces, three markers
 * and two relations, then replots it three times to feed the statistics. WithReport opens the form
 * modally, runs the test's code inside that modal loop and closes the form, so checks on the form
 * belong in the body and checks on the chart after it. Printed pages go to a PDF in a temporary
 * folder and are read back with pdftotext and pdfinfo, which the machine must have.
 */
#include "ChartGraphs.h"
#include "support/LogRecorder.h"
#include "support/ReportFormDriver.h"
#include "components/qt/ZlvChart.h"
#include "components/qt/ZlvSpinEdit.h"
#include "support/ScriptedMessageService.h"

#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace components;
using test_report::Click;
using test_report::Column;
using test_report::OnModal;
using test_report::Row;

namespace {

// A chart control of 1000 … 10000 MHz with "Трасса 1" on the left axis (-1 … -10 dB) and
// "Трасса 2" on the right (1 … 2.8), its markers enabled with markers 0, 1 and 2 at 2000, 5000
// and 8000 MHz; marker 1 keeps statistics over three sweeps in which "Трасса 1" rose by 1 dB
// each. Relation markers join markers 0 and 1 ("ΔF = 3000,000 МГц") and 1 and 2 ("3000,000"),
// their numbers written with the system's decimal separator as the markers write them.
struct ChartReport {
    // First member, because the application must exist before the chart widget below is
    // constructed.
    QApplication& app = test_support::Application();
    QTemporaryDir folder;
    TZlvChart chart;

    ChartReport()
    {
        // The default locale is process-wide and stays Russian for tests that run later in the
        // same program.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        chart.resize(820, 480);
        chart.xAxis->setLabel("Частота, МГц");
        chart.yAxis->setLabel("Модуль КП, дБ");
        chart.yAxis2->setVisible(true);
        chart.yAxis2->setLabel("КСВН");
        chart.SetMinMaxBottom(1000, 10000);
        chart.SetMinMaxLeft(-12, 0);
        chart.SetMinMaxRight(1, 3);
        // Straight lines make the values at the markers easy to work out: -2, -5 and -8 dB on the
        // left trace and 1.2, 1.8 and 2.4 on the right one at 2000, 5000 and 8000 MHz.
        test_charts::AddGraph(chart, "Трасса 1", chart.yAxis, Qt::blue, {1000, 10000}, {-1, -10});
        test_charts::AddGraph(chart, "Трасса 2", chart.yAxis2, Qt::red, {1000, 10000}, {1, 2.8});
        Markers().SetMinArg(1000);
        Markers().SetMaxArg(10000);
        Markers().SetEnabled(true);
        chart.show();
        // EXPECT and not ASSERT: ASSERT returns from the function, which a constructor does not
        // allow.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&chart));
        chart.replot();
        CMarkersManager& set = *Markers().GetMarksManager();
        const double at[] = {2000, 5000, 8000};
        for (int i = 0; i < 3; ++i) {
            set.Marker(i).Activate();
            set.Marker(i).SetOnFreq(at[i], false);
        }
        SMarkParams p = set.Marker(1).GetParams();
        p.showStatInfo = true;
        set.Marker(1).SetParams(p);
        set.Join(set.Marker(0), set.Marker(1), 150);
        set.Join(set.Marker(1), set.Marker(2), 200);
        SRelationParams relation = set.Relation(0).GetParams();
        relation.print = "ΔF = %зн МГц";
        EXPECT_EQ(set.Relation(0).SetParams(relation), 0);
        // Each replot is one sweep for the statistics. The first repeats the original values;
        // after the last the left trace lies 2 dB higher than at the start, so the tables show 0
        // dB at 2000 MHz and not -2.
        for (double rise : {0.0, 1.0, 2.0}) {
            chart.graph(0)->setData({1000, 10000}, {-1 + rise, -10 + rise});
            chart.replot();
        }
    }
    TMarkersManager& Markers() { return *chart.GetMarkers(); }
    // The relation markers' label: the distance of 3000 MHz in the pattern.
    static QString Distance(const char* pattern)
    {
        return QString::fromUtf8(pattern).arg(QString("3000") + QChar(SystemDecimalSeparator()) + "000");
    }
    TReportManager& Report() { return *Markers().GetReport(); }
    // Opens the report (by default through the chart's report manager) and runs `body` on the
    // form while it is shown; the form is closed with "Закрыть" afterwards.
    void WithReport(const std::function<void(TfrmReportManager&)>& body,
                    std::function<void()> open = {})
    {
        if (!open)
            open = [this] { EXPECT_EQ(Report().ShowModal(), 0); };
        // `open` blocks until the form closes, so OnModal runs the lambda from within; its result
        // says whether a window came up at all.
        const bool shown = OnModal(open,
                                   [&](QWidget& window) {
                                       auto* form = qobject_cast<TfrmReportManager*>(&window);
                                       ASSERT_NE(form, nullptr);
                                       EXPECT_EQ(form, Report().Form());
                                       body(*form);
                                       Click(*form, "ButtonClose");
                                   });
        EXPECT_TRUE(shown);
    }
    // Prints the report into a PDF in the temporary folder; the file's path.
    QString Print(TfrmReportManager& form)
    {
        const QString file = folder.filePath("report.pdf");
        // Removes the previous print, so that a run that writes nothing cannot be taken for a
        // success.
        QFile::remove(file);
        // Takes the place of asking the user for a printer; true lets the printing go on. The path
        // is captured by value because the function object stays in the form after Print returns.
        form.choosePrinter = [file](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(file);
            return true;
        };
        Click(form, "ButtonPrint");
        return file;
    }
};

} // namespace

TEST(ChartReport, OpensFromTheMarkersWithTheChartsTracesMarkersAndStatistics)
{
    ChartReport r;
    r.WithReport([&](TfrmReportManager& form) {
        EXPECT_EQ(form.windowTitle(), "Менеждер отчётов");
        QTableWidget& grid = *test_report::DataGrid(form);
        EXPECT_EQ(Row(grid, 0), (QStringList{"М", "Частота,МГц", "Модуль КП,дБ", "КСВН,"}));
        EXPECT_EQ(Column(grid, 0), (QStringList{"М", "0", "1", "2", ""}));
        EXPECT_EQ(Row(grid, 1), (QStringList{"0", "2000,000", "0,000", "1,200"}));
        // Marker 1 saw "Трасса 1" between -5 and -3 dB, always at 5000 MHz: min, mean, max, rms.
        const QStringList stat = Row(grid, 2);
        ASSERT_EQ(stat.size(), 4);
        EXPECT_EQ(stat[1], "5000,000\n5000,000\n5000,000\n0,000");
        const QStringList first = stat[2].split('\n');
        ASSERT_EQ(first.size(), 4);
        EXPECT_EQ(first[0], "-5,000");
        EXPECT_EQ(first[2], "-3,000");
        EXPECT_EQ(stat[3], "1,800\n1,800\n1,800\n0,000");
        EXPECT_GT(grid.rowHeight(2), 3 * grid.rowHeight(1));
        const QTableWidget& relations = *test_report::RelationGrid(form);
        ASSERT_EQ(relations.rowCount(), 3);
        EXPECT_EQ(Row(relations, 0), (QStringList{"Связь", "Значение"}));
        EXPECT_EQ(Row(relations, 1), (QStringList{"0,1", ChartReport::Distance("ΔF = %1 МГц")}));
        EXPECT_EQ(Row(relations, 2), (QStringList{"1,2", ChartReport::Distance("%1")}));
        test_support::SaveScreenshot(form, "ChartReport");

        // Row 0 is the header, so row 2 is marker 1, and markers 0 and 2 remain.
        test_report::DeleteRow(form, 2);
        EXPECT_TRUE(test_support::WaitUntil([&] { return grid.rowCount() == 4; }));
        EXPECT_EQ(Column(grid, 0), (QStringList{"М", "0", "2", ""}));
        EXPECT_EQ(test_report::MarkLabels(form), (QStringList{"0", "2"}));
        test_report::TypeEntry(grid, "1500");
        EXPECT_TRUE(test_support::WaitUntil([&] { return grid.rowCount() == 5; }));
        // At 1500 MHz: -1.5 + 2 = 0.5 on the left trace, 1 + 1.8 * 500 / 9000 = 1.1 on the right.
        EXPECT_EQ(Row(grid, 3), (QStringList{"", "1500,000", "0,500", "1,100"}));

        // The preview shows the page the printer would get.
        const bool previewed = OnModal([&] { Click(form, "ButtonView"); }, [](QWidget& window) {
            auto* preview = qobject_cast<QPrintPreviewDialog*>(&window);
            ASSERT_NE(preview, nullptr);
            auto* pages = preview->findChild<QPrintPreviewWidget*>();
            ASSERT_NE(pages, nullptr);
            EXPECT_TRUE(test_support::WaitUntil([&] { return pages->pageCount() == 1; }));
            window.resize(760, 1000);
            pages->fitInView();
            test_support::SaveScreenshot(window, "ChartReportPreview");
        });
        EXPECT_TRUE(previewed);
    });
    // The form worked on copies: the chart keeps its traces under their own titles.
    ASSERT_EQ(r.chart.graph(0)->name(), "Трасса 1");
    EXPECT_EQ(r.chart.graph(1)->name(), "Трасса 2");
    EXPECT_TRUE(r.chart.graph(1)->visible());
}

TEST(ChartReport, ReopeningKeepsTitleAndBoxesButNotAddedRowsOrLandscape)
{
    ChartReport r;
    r.WithReport([&](TfrmReportManager& form) {
        test_report::TypeText(*form.findChild<QLineEdit*>("EditTitle"), "Фильтр");
        test_report::TypeEntry(*test_report::DataGrid(form), "1500");
        Click(form, "SpeedButtonLandscape");
        Click(form, "CheckBoxDate");
    });
    // Kept to show that the second opening reuses the same form object, which is why the title and
    // the box survive.
    TfrmReportManager* first = r.Report().Form();
    r.WithReport([&](TfrmReportManager& form) {
        EXPECT_EQ(&form, first);
        EXPECT_EQ(form.findChild<QLineEdit*>("EditTitle")->text(), "Фильтр");
        EXPECT_FALSE(form.findChild<QCheckBox*>("CheckBoxDate")->isChecked());
        EXPECT_TRUE(form.findChild<QToolButton*>("SpeedButtonPortrait")->isChecked());
        EXPECT_FALSE(form.PageContent().landscape);
        EXPECT_EQ(Column(*test_report::DataGrid(form), 1).size(), 5); // header, three markers, entry
    });
}

TEST(ChartReport, AFailureOnTheWayIsSaidAndTheReportStillReturns)
{
    // One standard exception with a message and one thrown int, which has no text to log.
    const std::function<void()> failures[] = {[] { throw std::runtime_error("no printer"); },
                                              [] { throw 1; }};
    ChartReport r;
    test_support::LogRecorder log;
    for (const auto& fail : failures) {
        // Made anew for each round so that Texts() holds that round's message alone, whereas the
        // log outside the loop collects both.
        test_support::ScriptedMessageService messages;
        // Throws where the form would be shown; ShowModal still returns 0, so a caller does not
        // learn of the failure from the result.
        r.Report().showForm = [&](TZlvChart&, CMarkersManager&) { fail(); };
        EXPECT_EQ(r.Report().ShowModal(), 0);
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Error in QuickReport component"});
    }
    EXPECT_EQ(log.After("Error in QuickReport component"),
              (std::vector<std::string>{"no printer", "Неизвестная исключительная ситуация"}));
}

TEST(ChartReport, TheFormGoesWithTheMarkers)
{
    ChartReport r;
    r.WithReport([](TfrmReportManager&) {});
    // QPointer turns null when the form is destroyed; a plain pointer would be left dangling.
    const QPointer<TfrmReportManager> form = r.Report().Form();
    ASSERT_FALSE(form.isNull());
    r.Markers().SetEnabled(false);
    EXPECT_TRUE(form.isNull());
    EXPECT_EQ(r.Report().ShowModal(), -1);

    // New markers, none active yet: their report shows a new form with the data grid's header
    // and entry row only.
    r.Markers().SetEnabled(true);
    r.chart.replot();
    r.WithReport(
        [](TfrmReportManager& form) {
            EXPECT_EQ(Column(*test_report::DataGrid(form), 0), (QStringList{"М", ""}));
        },
        [&] { r.Markers().GetMarksManager()->ShowReport(); });
}

TEST(ChartReport, PrintsWhatTheFormShows)
{
    ChartReport r;
    r.WithReport([&](TfrmReportManager& form) {
        test_report::TypeText(*form.findChild<QLineEdit*>("EditTitle"), "Фильтр");
        test_report::TypeText(*form.findChild<QPlainTextEdit*>("MemoInfo"), "После настройки");
        QString text = test_report::Run("pdftotext", {"-enc", "UTF-8", r.Print(form), "-"});
        const QStringList expected{"Отчет",  "Фильтр", "После настройки", "Модуль КП,дБ",
                                   "5000,000", "-3,000", "Связь", "0,1",
                                   ChartReport::Distance("ΔF = %1 МГц"), "1,2"};
        for (const QString& word : expected)
            EXPECT_TRUE(text.contains(word)) << word.toStdString();

        // Without the chart the data table starts where the chart would be (its head, not the
        // chart's axis title).
        const auto tableTop = [&] {
            const QString boxes = test_report::Run("pdftotext", {"-bbox", r.Print(form), "-"});
            // With -bbox each word comes with its box in points; yMin is the top of the table's
            // heading for the frequency, and -1 stands for not found.
            const auto match = QRegularExpression("yMin=\"([0-9.]+)\"[^>]*>Частота,МГц").match(boxes);
            return match.hasMatch() ? match.captured(1).toDouble() : -1.0;
        };
        const double withChart = tableTop();
        Click(form, "CheckBoxGraph");
        // The table should move up by the chart's 125 mm: 125 / 25.4 * 72 is about 354.3 points,
        // with 3 points of leeway.
        EXPECT_NEAR(withChart - tableTop(), 125 / 25.4 * 72, 3);
        // Puts the chart back, so that the page count below includes its height.
        Click(form, "CheckBoxGraph");

        // Rows past the page's bottom continue on a second page.
        QTableWidget& grid = *test_report::DataGrid(form);
        // Entries run from 1100 to 7000 MHz in steps of 100; with the header, three markers and
        // the entry row that makes 65 rows.
        for (int i = 0; i < 60; ++i)
            test_report::TypeEntry(grid, QString::number(1100 + 100 * i));
        EXPECT_TRUE(test_support::WaitUntil([&] { return grid.rowCount() == 65; }));
        const QString info = test_report::Run("pdfinfo", {r.Print(form)});
        EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+2\\n"))) << info.toStdString();
        EXPECT_TRUE(info.contains("595 x 842 pts (A4)")) << info.toStdString();
        text = test_report::Run("pdftotext", {"-enc", "UTF-8", r.Print(form), "-"});
        // 7000 is the last entry typed, so the table was printed to its end.
        EXPECT_TRUE(text.contains("7000,000"));
    });
}
