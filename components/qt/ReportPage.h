#pragma once
// The printed report: A4 pages with 10 mm margins on a QPrinter (a printer, a PDF file or the
// print preview). The first page has the header ("Отчет" at the left, the date at the right, the
// title centred, 14 pt), the description (10 pt, wrapped), the chart (190 × 125 mm portrait,
// 150 × 125 mm landscape) and the data table under the chart (portrait) or beside it
// (landscape), or in the chart's place when there is no chart; the relation table follows 5 mm
// under the data table. Tables are 9 pt with 1-pixel black frames, laid out by TQRTable; rows
// that do not fit continue at the top of the next page, columns wider than the page are cut at
// its edge. GUI thread only.
#include "components/core/QRTable.h"

#include <QPrinter>
#include <QString>

class QCustomPlot;

namespace components {

struct ReportPageContent {
    QString stamp = QStringLiteral("Отчет");
    QString date; // empty: no date
    QString title;
    QString description;
    QCustomPlot* chart = nullptr; // null: no chart
    bool landscape = false;
    TQRTable::Grid dataGrid;      // printed without its last (entry) row
    bool dataTable = true;
    TQRTable::Grid relationGrid;
    bool relationTable = true;
};

// Sets the printer to A4 with 10 mm margins and the content's orientation, then paints the pages.
// False when the printer cannot be painted on.
bool PrintReport(QPrinter& printer, const ReportPageContent& content);

} // namespace components
