#include "support/ReportFormDriver.h"
#include "components/core/ReportFolder.h"
#include "components/qt/ChartMarkers.h"
#include "components/qt/PreviewPageCache.h"
#include "platform/HeapMemory.h"
#include "support/Environment.h"
#include "support/ScriptedMessageService.h"

#include <QComboBox>
#include <QDir>
#include <QGraphicsView>
#include <QImageReader>
#include <QLabel>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QScrollBar>
#include <QToolBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

using namespace components;

namespace {

// A source chart with two titled traces and an untitled one, markers 0, 1 and 2 active at 2000,
// 5000 and 8000 MHz, two relation markers, and the report form prepared for them.
struct ReportForm {
    QApplication& app = test_support::Application();
    QCustomPlot source;
    std::unique_ptr<ChartMarkers> markers;
    std::unique_ptr<TfrmReportManager> form;
    QTemporaryDir folder;

    ReportForm()
    {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        source.resize(700, 450);
        source.xAxis->setRange(1000, 10000);
        source.yAxis->setLabel("Модуль КП, дБ");
        source.yAxis->setRange(-10, 0);
        source.yAxis2->setLabel("КСВН");
        source.yAxis2->setRange(1, 3);
        AddGraph("Трасса 1", source.yAxis, {-1, -9});
        AddGraph("Трасса 2", source.yAxis2, {1, 2.8});
        AddGraph("", source.yAxis, {-5, -5});
        markers = std::make_unique<ChartMarkers>(&source, 1000, 10000);
        source.replot();
        const double at[] = {2000, 5000, 8000};
        for (int i = 0; i < 3; ++i) {
            markers->Manager().Marker(i).Activate();
            markers->Manager().Marker(i).SetOnFreq(at[i], false);
        }
        form = std::make_unique<TfrmReportManager>();
        form->now = [] { return QString("14.12.2026 18:40"); };
        form->templatePath = (folder.filePath("none/Report.dat")).toStdString();
        form->Prepare(source, markers->Manager(), {{0, 1, "ΔF = 3000 МГц"}, {1, 7, "?"}});
        form->findChild<QLineEdit*>("EditTitle")->setText("Фильтр");
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    void AddGraph(const QString& name, QCPAxis* axis, QVector<double> y)
    {
        QCPGraph* graph = source.addGraph(source.xAxis, axis);
        graph->setName(name);
        graph->setData({1000, 10000}, y);
    }
    // The form prepared anew with the first trace drawn red, for the preview tests to find.
    void RedFirstTrace()
    {
        source.graph(0)->setPen(QPen(QColor(255, 0, 0)));
        form->Prepare(source, markers->Manager(), {});
    }
    QTableWidget* Grid() { return test_report::DataGrid(*form); }
    QStringList Column(int c) { return test_report::Column(*Grid(), c); }
    QStringList MarkLabels() { return test_report::MarkLabels(*form); }
    void Click(const char* name) { test_report::Click(*form, name); }
    void TypeEntry(const QString& text) { test_report::TypeEntry(*Grid(), text); }
};

// The data folder ($K5T_DATA_DIR) named while the object lives.
struct DataFolder {
    explicit DataFolder(const QString& path) : variable("K5T_DATA_DIR", path.toStdString()) {}
    test_support::ScopedVariable variable;
};

bool Red(QColor c)
{
    return c.red() > c.green() + 40 && c.red() > c.blue() + 40;
}

// The longest run of neighbouring image columns that a red line crosses.
int LongestRedRun(const QImage& image)
{
    int run = 0, longest = 0;
    for (int x = 0; x < image.width(); ++x) {
        bool crossed = false;
        for (int y = 0; y < image.height() && !crossed; ++y)
            crossed = Red(image.pixelColor(x, y));
        run = crossed ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

// The bounding box of the image's pixels that hold.
template <class Predicate>
QRect BoxOf(const QImage& image, Predicate holds)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (holds(image.pixelColor(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

// The two boxes' edges lie at most a pixel apart.
bool Near(const QRect& a, const QRect& b)
{
    return std::abs(a.left() - b.left()) <= 1 && std::abs(a.top() - b.top()) <= 1 &&
           std::abs(a.right() - b.right()) <= 1 && std::abs(a.bottom() - b.bottom()) <= 1;
}

// The mean difference of two images of one size inside the box, in colour steps per channel.
double MeanDifference(const QImage& a, const QImage& b, const QRect& box)
{
    double sum = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            sum += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) +
                   std::abs(p.blue() - q.blue());
        }
    return sum / (3.0 * box.width() * box.height());
}

// The print preview dialog's own tool buttons and page view, as the user meets them.
struct PreviewDialog {
    QPrintPreviewWidget* pages;
    QGraphicsView* view;
    QToolBar* tools;

    explicit PreviewDialog(QDialog& dialog)
        : pages(dialog.findChild<QPrintPreviewWidget*>()), view(dialog.findChild<QGraphicsView*>()),
          tools(dialog.findChild<QToolBar*>())
    {
    }
    bool Found() const { return pages && view && tools; }
    // Types the zoom into the tool bar's zoom box and presses Enter, then lets the preview draw it.
    void TypeZoom(const char* text)
    {
        TypeZoomOnly(text);
        QApplication::processEvents();
    }
    // Types the zoom and presses Enter, the events left waiting.
    void TypeZoomOnly(const char* text)
    {
        QLineEdit* box = tools->findChild<QComboBox*>()->lineEdit();
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }
    void Click(const char* text)
    {
        for (QAction* action : tools->actions())
            if (action->text() == QCoreApplication::translate("QPrintPreviewDialog", text))
                QTest::mouseClick(tools->widgetForAction(action), Qt::LeftButton);
        QApplication::processEvents();
    }
    // The page's pictures made ahead are made and taken in (under a thread checker on a busy
    // machine a picture can take seconds).
    bool Settled()
    {
        const bool made =
            test_support::WaitUntil([&] { return PreviewPicturesWork(*pages).beingMade == 0; }, 60000);
        QApplication::processEvents();
        return made;
    }
    // Settled until a draw of the view asks for no more pictures: those it asks for once the
    // pictures it waited for came are made too.
    bool Steady()
    {
        for (int i = 0; i < 20; ++i) {
            if (!Settled())
                return false;
            view->viewport()->repaint();
            if (PreviewPicturesWork(*pages).beingMade == 0)
                return true;
        }
        return false;
    }
};

// Opens the form's print preview with its "view" button, sizes it to 1000 × 700, lets `use` work
// on it and closes it; false when no print preview opened.
bool WithPreview(ReportForm& f, const std::function<void(PreviewDialog&)>& use)
{
    bool previewed = false;
    test_support::WithModalDialog([&] { f.Click("ButtonView"); },
                                  [&](QDialog& dialog) {
                                      previewed = dialog.objectName() == "PrintPreview";
                                      dialog.resize(1000, 700);
                                      PreviewDialog preview(dialog);
                                      EXPECT_TRUE(preview.Found());
                                      if (preview.Found())
                                          use(preview);
                                      dialog.reject();
                                  });
    return previewed;
}

// Qt's own preview of the form's page beside the dialog's, drawing the page anew at each zoom.
struct FreshPreview {
    QPrintPreviewWidget widget;
    QGraphicsView* view;

    FreshPreview(ReportForm& f, const PreviewDialog& preview)
    {
        QObject::connect(&widget, &QPrintPreviewWidget::paintRequested, &widget,
                         [&f](QPrinter* printer) { PrintReport(*printer, f.form->PageContent()); });
        widget.resize(preview.pages->size());
        widget.show();
        widget.updatePreview();
        view = widget.findChild<QGraphicsView*>();
    }
    // The page drawn anew at the preview's zoom and scroll, with its scroll bars.
    QImage Drawn(const PreviewDialog& preview)
    {
        const auto policy = [](const QScrollBar* bar) {
            return bar->isVisible() ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
        };
        view->setHorizontalScrollBarPolicy(policy(preview.view->horizontalScrollBar()));
        view->setVerticalScrollBarPolicy(policy(preview.view->verticalScrollBar()));
        view->setTransform(preview.view->transform());
        view->horizontalScrollBar()->setValue(preview.view->horizontalScrollBar()->value());
        view->verticalScrollBar()->setValue(preview.view->verticalScrollBar()->value());
        QApplication::processEvents();
        return view->viewport()->grab().toImage();
    }
};

// What the preview shows is the page as drawn anew: the paper and the red trace where they lie
// there, give or take a pixel, and the chart's lines and labels differing little (a picture made
// at two thirds of the zoom and scaled up differs by 2.7 to 3.2).
void ExpectAsDrawn(const QImage& shown, const QImage& drawn, const char* step)
{
    ASSERT_EQ(shown.size(), drawn.size()) << step;
    const auto paper = [](QColor c) { return c == Qt::white; };
    EXPECT_TRUE(Near(BoxOf(shown, paper), BoxOf(drawn, paper))) << step;
    const QRect trace = BoxOf(drawn, Red);
    EXPECT_FALSE(trace.isEmpty()) << step;
    EXPECT_TRUE(Near(BoxOf(shown, Red), trace)) << step;
    EXPECT_LT(MeanDifference(shown, drawn, trace), 2.5) << step;
}

// The preview scrolled to the middle of the chart.
void ScrollToTheChart(PreviewDialog& preview)
{
    const QRectF page = preview.view->scene()->itemsBoundingRect();
    preview.view->centerOn(page.center().x(), page.top() + page.height() / 4);
}

// Typed to 800 % and scrolled to the chart, settled, then scrolled a little, out of the zoom
// step's picture: the page is drawn scaled again and the pictures of the scales next to 800 %
// are made.
void SettleFarIn(PreviewDialog& preview)
{
    preview.TypeZoom("800%");
    ScrollToTheChart(preview);
    EXPECT_TRUE(preview.Steady());
    QScrollBar* across = preview.view->horizontalScrollBar();
    across->setValue(across->value() + 40);
    EXPECT_TRUE(preview.Steady());
}

// The heap's free memory goes back through a count for the life of the object, an hour after the
// previews closed unless Due() makes it due at once.
struct HeapReturns {
    int count = 0;
    HeapReturns() { Wait(std::chrono::hours(1)); }
    ~HeapReturns() { SetPreviewMemoryReturn(platform::ReturnFreeMemory, kPreviewMemoryWait); }
    void Wait(std::chrono::milliseconds wait)
    {
        SetPreviewMemoryReturn([this] { ++count; }, wait);
    }
    // From now on the return comes at the next events once it is due.
    void Due() { Wait(std::chrono::milliseconds(0)); }
};

} // namespace

TEST(ReportManagerForm, GridRowsDeleteEntryAndTheMarkersBox)
{
    ReportForm f;
    EXPECT_EQ(f.Column(0), (QStringList{"М", "0", "1", "2", ""}));
    EXPECT_EQ(test_report::Row(*f.Grid(), 0), (QStringList{"М", "Частота,МГц", "Модуль КП,дБ", "КСВН,"}));
    EXPECT_EQ(f.Grid()->item(1, 1)->text(), "2000,000");

    // "Удалить" from the context menu of the middle marker row.
    test_report::DeleteRow(*f.form, 2);
    EXPECT_TRUE(test_support::WaitUntil([&] { return f.Grid()->rowCount() == 4; }));
    EXPECT_EQ(f.Column(0), (QStringList{"М", "0", "2", ""}));
    EXPECT_EQ(f.MarkLabels(), (QStringList{"0", "2"}));

    f.TypeEntry("1500");
    EXPECT_TRUE(test_support::WaitUntil([&] { return f.Grid()->rowCount() == 5; }));
    EXPECT_EQ(f.Column(1).at(3), "1500,000");
    EXPECT_EQ(f.Grid()->item(3, 2)->text(), "-1,444");
    f.TypeEntry("abc"); // refused: the rebuilt grid's entry row is empty again
    EXPECT_TRUE(test_support::WaitUntil([&] { return f.Grid()->item(4, 1) && f.Grid()->item(4, 1)->text().isEmpty(); }));
    EXPECT_EQ(f.Grid()->rowCount(), 5);
    f.TypeEntry("20000");
    EXPECT_TRUE(test_support::WaitUntil([&] { return f.Grid()->rowCount() == 6; }));
    EXPECT_EQ(f.Grid()->item(4, 2)->text(), "-");
    test_support::SaveScreenshot(*f.form, "ReportManagerForm");

    f.Click("CheckBoxMarkers");
    EXPECT_EQ(f.Column(0), (QStringList{"М", "", "", ""}));
    EXPECT_TRUE(f.MarkLabels().isEmpty());
    f.Click("CheckBoxMarkers");
    EXPECT_EQ(f.Column(0), (QStringList{"М", "0", "1", "2", "", "", ""}));
    auto* relations = f.form->findChild<QTableWidget*>("StringGrid2");
    EXPECT_EQ(relations->item(1, 0)->text(), "0,1");
    EXPECT_EQ(relations->item(2, 0)->text(), "");
}

// The page zoom box stays hidden and disabled; a zoom set on it scales the data grid and the
// chart from the old zoom to the new.
TEST(ReportManagerForm, TheHiddenZoomBoxScalesTheGridAndTheChart)
{
    ReportForm f;
    auto* zoom = f.form->findChild<QComboBox*>("ComboBoxZoom");
    ASSERT_NE(zoom, nullptr);
    EXPECT_FALSE(zoom->isVisible());
    EXPECT_FALSE(zoom->isEnabled());
    auto* label = f.form->findChild<QLabel*>("Label2");
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->isVisible() || label->isEnabled());
    ASSERT_EQ(zoom->count(), 2);
    EXPECT_EQ(zoom->itemText(0), "75");
    EXPECT_EQ(zoom->itemText(1), "100");
    EXPECT_EQ(zoom->currentText(), "100");

    const double points = f.Grid()->font().pointSizeF();
    const QSize chart = f.form->Chart()->minimumSize();
    zoom->setCurrentIndex(0);
    EXPECT_DOUBLE_EQ(f.Grid()->font().pointSizeF(), points * 0.75);
    EXPECT_EQ(f.form->Chart()->minimumSize(), chart * 0.75);
    zoom->setCurrentIndex(1);
    EXPECT_DOUBLE_EQ(f.Grid()->font().pointSizeF(), points);
    EXPECT_EQ(f.form->Chart()->minimumSize(), chart);
}

TEST(ReportManagerForm, PrintsIntoAPdf)
{
    ReportForm f;
    const QString file = f.folder.filePath("report.pdf");
    f.form->choosePrinter = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        return true;
    };
    f.Click("CheckBoxDate");
    f.Click("ButtonPrint");
    const QString text = test_report::Run("pdftotext", {"-enc", "UTF-8", file, "-"});
    for (const char* expected : {"Отчет", "Фильтр", "Частота,МГц", "2000,000", "0,1", "ΔF = 3000 МГц"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    EXPECT_FALSE(text.contains("14.12.2026"));

    f.Click("SpeedButtonLandscape");
    f.Click("ButtonPrint");
    EXPECT_TRUE(test_report::Run("pdfinfo", {file}).contains("842 x 595 pts (A4)"));
}

TEST(ReportManagerForm, ExportsHtmlWithAJpegOfTheChart)
{
    ReportForm f;
    test_support::ScriptedMessageService messages;
    messages.fileNames.push_back(f.folder.filePath("a.html").toStdString());
    f.Click("ButtonSave");
    ASSERT_EQ(messages.Texts().size(), 1u); // the built-in template's notice
    QImageReader reader(f.folder.filePath("a.jpeg"));
    EXPECT_EQ(reader.format(), "jpeg");
    EXPECT_EQ(reader.size(), QSize(640, 480));
    QFile page(f.folder.filePath("a.html"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QByteArray bytes = page.readAll();
    EXPECT_TRUE(bytes.contains("<img src=\"a.jpeg\">"));
    EXPECT_EQ(bytes.count("<tr>\r"), 6 + 5 + 3); // the template's rows, the data grid's, the relation grid's

    messages.fileNames.push_back(f.folder.filePath("b.html").toStdString());
    f.form->templatePath = K5T_SOURCE_DIR "/app/Data/Report.dat";
    f.Click("ButtonSave");
    EXPECT_EQ(messages.Texts().size(), 1u); // the shipped template asks nothing
    EXPECT_TRUE(QFile::exists(f.folder.filePath("b.html")));
}

// Report files are offered in the data folder's "Reports" at first, then in the folder the last
// report went to, a printed PDF or an HTML page alike, while the program runs.
TEST(ReportManagerForm, OffersTheReportsFolderThenTheFolderLastUsed)
{
    ReportForm f;
    ForgetReportFolder(); // as at the program's start
    const QString data = f.folder.filePath("data");
    const DataFolder named(data);
    test_support::ScriptedMessageService messages;

    // "Печать": the printer dialog offers a PDF in "Reports"; it is printed elsewhere.
    QString offered;
    const QString elsewhere = f.folder.filePath("elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    f.form->choosePrinter = [&](QPrinter& printer) {
        QPrintDialog dialog(&printer, f.form.get());
        return dialog.exec() == QDialog::Accepted;
    };
    EXPECT_TRUE(test_report::OnModal([&] { f.Click("ButtonPrint"); }, [&](QWidget& dialog) {
        auto* file = dialog.findChild<QLineEdit*>("filename");
        ASSERT_NE(file, nullptr);
        offered = file->text();
        test_support::SaveScreenshot(dialog, "ReportManagerForm_print_dialog");
        auto* printers = dialog.findChild<QComboBox*>("printers");
        printers->setCurrentIndex(printers->count() - 1); // "Печать в файл (PDF)"
        file->setText(elsewhere + "/a.pdf");
        static_cast<QDialog&>(dialog).accept();
    }));
    EXPECT_EQ(offered.toStdString(), (data + "/Reports/report.pdf").toStdString());
    EXPECT_TRUE(QFileInfo(data + "/Reports").isDir());
    EXPECT_TRUE(QFile::exists(elsewhere + "/a.pdf"));

    // "Экспорт в HTML...": the save dialog opens where the PDF went; the page goes to a third folder.
    const QString third = f.folder.filePath("third");
    ASSERT_TRUE(QDir().mkpath(third));
    messages.fileNames.push_back((third + "/b.html").toStdString());
    f.Click("ButtonSave");
    ASSERT_EQ(messages.dialogs.size(), 1u);
    EXPECT_EQ(messages.dialogs[0].folder, elsewhere.toStdString());
    messages.fileNames.push_back(std::nullopt);
    f.Click("ButtonSave");
    ASSERT_EQ(messages.dialogs.size(), 2u);
    EXPECT_EQ(messages.dialogs[1].folder, third.toStdString());
    EXPECT_TRUE(test_report::OnModal([&] { f.Click("ButtonPrint"); }, [&](QWidget& dialog) {
        offered = dialog.findChild<QLineEdit*>("filename")->text();
    }));
    EXPECT_EQ(offered.toStdString(), (third + "/report.pdf").toStdString());
}

// The preview draws the chart as the print does: a sloping trace stays one unbroken line at the
// page's fit and a few zoom steps above it.
TEST(ReportManagerForm, ThePreviewDrawsTheChartsLinesWhole)
{
    ReportForm f;
    f.source.graph(0)->setPen(QPen(QColor(255, 0, 0)));
    f.source.graph(1)->setVisible(false);
    f.form->Prepare(f.source, f.markers->Manager(), {});
    f.Click("CheckBoxMarkers"); // no marker arrows across the trace
    EXPECT_TRUE(WithPreview(f, [](PreviewDialog& preview) {
        preview.Click("Fit page");
        for (int step = 0; step <= 3; ++step) {
            if (step == 0)
                test_support::SaveScreenshot(*preview.pages, "report_preview_fit_page");
            const QImage page = preview.pages->grab().toImage();
            // The chart takes about a third of the preview's width at the page's fit.
            EXPECT_GT(LongestRedRun(page), page.width() / 4) << "zoom step " << step;
            preview.Click("Zoom in");
        }
        test_support::SaveScreenshot(*preview.pages, "report_preview_zoomed_in");
    }));
}

// From the page's fit to 400 % and back, waiting for the pictures made ahead after each click
// and then clicking fast, no zoom step draws a page picture on the window's thread: each is drawn
// from a picture made ahead, or from the nearest one kept while its own is being made.
TEST(ReportManagerForm, ThePreviewsZoomStepsDrawNoPictureOnTheWindowsThread)
{
    ReportForm f;
    EXPECT_TRUE(WithPreview(f, [&](PreviewDialog& preview) {
        preview.Click("Fit page");
        preview.view->viewport()->grab();
        const int first = PreviewPicturesWork(*preview.pages).drawnHere;
        EXPECT_GE(first, 1); // the page's first picture
        const double fit = preview.pages->zoomFactor();
        for (const bool paced : {true, false}) {
            const auto step = [&](const char* zoom) {
                preview.Click(zoom);
                if (paced) {
                    EXPECT_TRUE(preview.Settled());
                }
                preview.view->viewport()->grab();
            };
            for (int i = 0; i < 40 && preview.pages->zoomFactor() < 4; ++i)
                step("Zoom in");
            EXPECT_GE(preview.pages->zoomFactor(), 4);
            for (int i = 0; i < 40 && preview.pages->zoomFactor() > fit; ++i)
                step("Zoom out");
            EXPECT_EQ(PreviewPicturesWork(*preview.pages).drawnHere, first) << (paced ? "paced" : "fast");
        }
        EXPECT_TRUE(preview.Settled());
    }));
}

// Clicking "Zoom in" from 110 % to 400 % and "Zoom out" back at a user's pace, each step draws
// the picture of the part in view made ahead for its zoom pixel for pixel, none scaled from a
// picture of another zoom: the chart's trace lies exactly where and as a preview drawing the page
// anew at that zoom has it. (The first step after a scroll moves the view by some pixels, as the
// preview centres it anew at the new zoom; the steps from there on keep its centre.)
TEST(ReportManagerForm, AtAUsersPaceEachZoomStepDrawsItsOwnPicturePixelForPixel)
{
    ReportForm f;
    f.RedFirstTrace();
    EXPECT_TRUE(WithPreview(f, [&](PreviewDialog& preview) {
        FreshPreview fresh(f, preview);
        preview.TypeZoom("100%");
        ScrollToTheChart(preview);
        preview.Click("Zoom in");
        preview.view->viewport()->grab();
        EXPECT_TRUE(preview.Settled());
        const int scaled = PreviewPicturesWork(*preview.pages).drawnScaled;
        const auto step = [&](const char* zoom) {
            preview.Click(zoom);
            const QImage shown = preview.view->viewport()->grab().toImage();
            const QImage drawn = fresh.Drawn(preview);
            const QRect trace = BoxOf(drawn, Red);
            const std::string at =
                zoom + std::string(" to ") + std::to_string(std::lround(100 * preview.pages->zoomFactor()));
            EXPECT_EQ(PreviewPicturesWork(*preview.pages).drawnScaled, scaled) << at;
            ASSERT_EQ(shown.size(), drawn.size()) << at;
            EXPECT_FALSE(trace.isEmpty()) << at;
            EXPECT_EQ(BoxOf(shown, Red), trace) << at;
            EXPECT_LT(MeanDifference(shown, drawn, trace), 0.05) << at;
            EXPECT_TRUE(preview.Settled()) << at;
        };
        for (int i = 0; i < 40 && preview.pages->zoomFactor() < 4; ++i)
            step("Zoom in");
        test_support::SaveScreenshot(*preview.pages, "report_preview_zoomed_in_at_a_users_pace");
        for (int i = 0; i < 40 && preview.pages->zoomFactor() > 1.15; ++i)
            step("Zoom out");
    }));
}

// Counts the paint events of the object it watches.
struct Paints : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::Paint;
        return false;
    }
};

// Typed to a zoom above the largest page picture, where no picture of the part in view has been
// made ahead, the preview draws it from a kept picture at once and again, of its own accord, when
// the pictures of its zoom are made; then it shows the page as drawn there. The picture standing
// in is the whole page's below the zoom (typed from the page's fit to 300 %: the first draw is
// less sharp) or one of the part in view above it (settled at 800 %, then typed to 400 %).
TEST(ReportManagerForm, ThePreviewDrawsAZoomAgainWhenItsPictureIsMade)
{
    struct Case {
        bool fromFarIn;
        const char* zoom;
        const char* screenshot;
    };
    for (const Case& c : {Case{false, "300%", "report_preview_300_percent"},
                          Case{true, "400%", "report_preview_400_percent_from_800"}}) {
        ReportForm f;
        f.RedFirstTrace();
        EXPECT_TRUE(WithPreview(f, [&](PreviewDialog& preview) {
            FreshPreview fresh(f, preview);
            preview.Click("Fit page");
            EXPECT_TRUE(preview.Settled());
            if (c.fromFarIn)
                SettleFarIn(preview);
            const int drawnHere = PreviewPicturesWork(*preview.pages).drawnHere;
            preview.TypeZoom(c.zoom);
            ScrollToTheChart(preview);
            preview.view->viewport()->repaint();
            const QImage first = preview.view->viewport()->grab().toImage();
            EXPECT_GT(PreviewPicturesWork(*preview.pages).beingMade, 0) << c.zoom;
            Paints paints;
            preview.view->viewport()->installEventFilter(&paints);
            EXPECT_TRUE(preview.Settled()) << c.zoom;
            EXPECT_TRUE(test_support::WaitUntil([&] { return paints.count > 0; }, 10000)) << c.zoom;
            preview.view->viewport()->removeEventFilter(&paints);
            EXPECT_EQ(PreviewPicturesWork(*preview.pages).drawnHere, drawnHere) << c.zoom;
            const QImage drawn = fresh.Drawn(preview);
            const QImage shown = preview.view->viewport()->grab().toImage();
            ExpectAsDrawn(shown, drawn, c.zoom);
            test_support::SaveScreenshot(*preview.pages, c.screenshot);
            const QRect trace = BoxOf(drawn, Red);
            if (!c.fromFarIn) { // the first was drawn from a smaller picture
                EXPECT_GT(MeanDifference(first, drawn, trace), MeanDifference(shown, drawn, trace));
            }
        }));
    }
}

// Zooming in and back out, further in, and then far in with the zoom box, the preview shows at
// each step what a preview drawing the page anew at that zoom shows: the page and its chart in
// the same place, at the same size, about as sharp.
TEST(ReportManagerForm, ThePreviewShowsThePageAsDrawnAtEachZoom)
{
    ReportForm f;
    f.RedFirstTrace();
    EXPECT_TRUE(WithPreview(f, [&](PreviewDialog& preview) {
        FreshPreview fresh(f, preview);
        // Nine more steps in cross two scales of the preview's page pictures (a factor of two
        // apart), the last picture of them made ahead on another thread; from 250 % the steps
        // cross the largest picture's scale (about 280 %), in and back out, and 800 % lies far
        // above it.
        const char* steps[] = {"Fit page", "Zoom in", "Zoom in",  "Zoom in",  "Zoom out", "Zoom out",
                               "Zoom in",  "Zoom in", "Zoom in",  "Zoom in",  "Zoom in",  "Zoom in",
                               "Zoom in",  "Zoom in", "Zoom in",  "Zoom in",  "250%",     "Zoom in",
                               "Zoom in",  "Zoom in", "Zoom in",  "Zoom in",  "Zoom out", "Zoom out",
                               "Zoom out", "800%"};
        for (const char* step : steps) {
            if (!std::string_view(step).ends_with('%')) {
                preview.Click(step);
            } else { // and scrolled to the chart
                preview.TypeZoom(step);
                ScrollToTheChart(preview);
            }
            EXPECT_TRUE(preview.Settled()) << step;
            const QImage drawn = fresh.Drawn(preview);
            ExpectAsDrawn(preview.view->viewport()->grab().toImage(), drawn, step);
        }
    }));
}

// Zoomed in to 411 % and closed with Escape while pictures are still being made, the preview
// keeps no page picture and has none being made.
TEST(ReportManagerForm, ThePreviewGivesUpItsPicturesWhenItCloses)
{
    ReportForm f;
    EXPECT_TRUE(WithPreview(f, [&](PreviewDialog& preview) {
        preview.TypeZoom("100%");
        for (int i = 0; i < 40 && preview.pages->zoomFactor() < 4.11; ++i) {
            preview.Click("Zoom in");
            preview.view->viewport()->grab();
        }
        preview.TypeZoom("411%");
        preview.view->viewport()->grab();
        const PreviewPictureWork open = PreviewPicturesWork(*preview.pages);
        EXPECT_GT(open.bytesKept, 0);
        EXPECT_GT(open.beingMade, 0);
        QTest::keyClick(preview.pages->window(), Qt::Key_Escape);
        EXPECT_FALSE(preview.pages->isVisible());
        const PreviewPictureWork closed = PreviewPicturesWork(*preview.pages);
        EXPECT_EQ(closed.bytesKept, 0);
        EXPECT_EQ(closed.beingMade, 0);
    }));
}

// Settled at 800 %, then typed to 400 %: while the picture of 400 %'s scale is being made, the
// page is drawn from the kept picture nearest above it (made at 800 % for the part in view), not
// from the whole page's picture below it, and so looks as drawn anew at 400 %.
TEST(ReportManagerForm, WhileAZoomsPictureIsMadeTheNearestLargerOneStandsIn)
{
    ReportForm f;
    f.RedFirstTrace();
    EXPECT_TRUE(WithPreview(f, [&](PreviewDialog& preview) {
        FreshPreview fresh(f, preview);
        preview.Click("Fit page");
        EXPECT_TRUE(preview.Settled());
        SettleFarIn(preview);
        preview.TypeZoom("400%");
        ScrollToTheChart(preview);
        preview.view->viewport()->repaint();
        const QImage first = preview.view->viewport()->grab().toImage();
        EXPECT_GT(PreviewPicturesWork(*preview.pages).beingMade, 0);
        const QImage drawn = fresh.Drawn(preview);
        ExpectAsDrawn(first, drawn, "400%");
        // Scaled down from 616 % it differs by 0.2; scaled up from 137 %, the whole page's
        // picture below, by 2.3.
        EXPECT_LT(MeanDifference(first, drawn, BoxOf(drawn, Red)), 1);
        EXPECT_TRUE(preview.Settled());
    }));
}

// In a preview as large as a big screen (2400 × 1600), typed far above the largest page picture,
// the picture of the part in view at its scale would be over the pixel limit (it holds 1.8 times
// the view each way): no picture stands in and none is made; the preview draws the page itself,
// exactly as drawn anew.
TEST(ReportManagerForm, APictureOverItsPixelLimitIsGivenUp)
{
    ReportForm f;
    f.RedFirstTrace();
    EXPECT_TRUE(WithPreview(f, [&](PreviewDialog& preview) {
        preview.pages->window()->resize(2400, 1600);
        FreshPreview fresh(f, preview);
        preview.Click("Fit page");
        EXPECT_TRUE(preview.Settled());
        const PreviewPictureWork fit = PreviewPicturesWork(*preview.pages);
        preview.TypeZoom("800%");
        ScrollToTheChart(preview);
        preview.view->viewport()->repaint();
        const QImage shown = preview.view->viewport()->grab().toImage();
        const QImage drawn = fresh.Drawn(preview);
        const PreviewPictureWork far = PreviewPicturesWork(*preview.pages);
        EXPECT_EQ(far.drawnHere, fit.drawnHere);
        EXPECT_EQ(far.drawnScaled, fit.drawnScaled);
        ASSERT_EQ(shown.size(), drawn.size());
        const QRect trace = BoxOf(drawn, Red);
        EXPECT_EQ(BoxOf(shown, Red), trace);
        EXPECT_LT(MeanDifference(shown, drawn, trace), 0.05);
        EXPECT_TRUE(preview.Settled());
    }));
}

// Zoomed in step by step from 100 % to 400 % and back out, then typed to 800 % and back to 100 %,
// the preview keeps about what it kept at 100 % before (the steps either way may differ by a
// picture or two): the pictures of the zooms it has left are given up.
TEST(ReportManagerForm, ThePreviewGivesUpThePicturesOfZoomsItHasLeft)
{
    ReportForm f;
    EXPECT_TRUE(WithPreview(f, [&](PreviewDialog& preview) {
        const auto step = [&](const char* zoom) {
            preview.Click(zoom);
            preview.view->viewport()->grab();
            EXPECT_TRUE(preview.Settled());
        };
        preview.TypeZoom("100%");
        EXPECT_TRUE(preview.Steady());
        const long long before = PreviewPicturesWork(*preview.pages).bytesKept;
        for (int i = 0; i < 40 && preview.pages->zoomFactor() < 4; ++i)
            step("Zoom in");
        for (int i = 0; i < 40 && preview.pages->zoomFactor() > 1.001; ++i)
            step("Zoom out");
        preview.TypeZoom("800%");
        ScrollToTheChart(preview);
        EXPECT_TRUE(preview.Steady());
        preview.TypeZoom("100%");
        EXPECT_TRUE(preview.Steady());
        const QSize view = preview.view->viewport()->size() + QSize(32, 32);
        const long long picture = 4LL * view.width() * view.height();
        EXPECT_LE(PreviewPicturesWork(*preview.pages).bytesKept, before + 2 * picture);
    }));
}

// Typed from the page's fit to 200 % and straight on to 800 %, before the window's thread has
// waited for events and so begun the pictures asked for at 200 %: the pictures of the zoom steps
// next to 200 %, far from 800 %, are given up unmade.
TEST(ReportManagerForm, ThePicturesAskedForAZoomLeftAreGivenUpUnmade)
{
    ReportForm f;
    EXPECT_TRUE(WithPreview(f, [&](PreviewDialog& preview) {
        preview.Click("Fit page");
        EXPECT_TRUE(preview.Steady());
        const int givenUp = PreviewPicturesWork(*preview.pages).givenUp;
        preview.TypeZoomOnly("200%");
        preview.view->viewport()->repaint();
        const int asked = PreviewPicturesWork(*preview.pages).beingMade;
        preview.TypeZoomOnly("800%");
        preview.view->viewport()->repaint();
        EXPECT_TRUE(preview.Settled());
        EXPECT_GE(asked, 3);
        EXPECT_GE(PreviewPicturesWork(*preview.pages).givenUp - givenUp, 3);
    }));
}

// Closed, the preview leaves the heap's free memory where it is for a while: a preview opened
// meanwhile holds the return off until it closes in turn.
TEST(ReportManagerForm, TheHeapsFreeMemoryGoesBackOnceNoPreviewHasBeenOpenForAWhile)
{
    ReportForm f;
    HeapReturns returns;
    EXPECT_TRUE(WithPreview(f, [&](PreviewDialog& preview) {
        preview.Click("Zoom in");
        EXPECT_TRUE(preview.Settled());
    }));
    QApplication::processEvents();
    EXPECT_EQ(returns.count, 0);
    EXPECT_TRUE(WithPreview(f, [&](PreviewDialog& preview) {
        returns.Due();
        preview.Click("Zoom in");
        EXPECT_TRUE(preview.Settled());
        EXPECT_EQ(returns.count, 0);
    }));
    EXPECT_TRUE(test_support::WaitUntil([&] { return returns.count > 0; }));
    EXPECT_EQ(returns.count, 1);
}

// Two previews open at once (a second report form's opened while the first's shows): the one
// closed first leaves the heap's free memory in place while the other is open, and the other
// still zooms; the return comes once both have closed.
TEST(ReportManagerForm, APreviewStillOpenHoldsTheHeapsReturnOff)
{
    ReportForm f, g;
    HeapReturns returns;
    returns.Due();
    EXPECT_TRUE(WithPreview(f, [&](PreviewDialog& first) {
        first.Click("Zoom in");
        EXPECT_TRUE(first.Settled());
        EXPECT_TRUE(WithPreview(g, [&](PreviewDialog& second) {
            second.Click("Zoom in");
            EXPECT_TRUE(second.Settled());
        }));
        QApplication::processEvents();
        EXPECT_EQ(returns.count, 0);
        first.Click("Zoom in");
        EXPECT_TRUE(first.Settled());
        EXPECT_GT(PreviewPicturesWork(*first.pages).bytesKept, 0);
        EXPECT_EQ(returns.count, 0);
    }));
    EXPECT_TRUE(test_support::WaitUntil([&] { return returns.count > 0; }));
    EXPECT_EQ(returns.count, 1);
}
