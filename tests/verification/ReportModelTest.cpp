// The HTML report model, byte for byte.
#include "verification/report.h"
#include "verification/report_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

namespace {

using namespace ns_report;

// An exception thrown by write() passes straight through, which the last check of ErrorTexts
// relies on.
std::string Html(report& r)
{
    std::ostringstream out;
    r.write(out);
    return out.str();
}

const std::string TableOpen = "<TABLE BORDER CELLSPACING=0 CELLPADDING=1>\n";

TEST(ReportModel, OneByOneTable)
{
    report_class_fact fact;
    std::unique_ptr<report_table> table(fact.new_table(1, 1));
    table->set_cell(0, 0, fact.new_text("x"));
    EXPECT_EQ(Html(*table), TableOpen + "<TR>\n<TD>x</TD>\n</TR>\n</TABLE>\n");
}

TEST(ReportModel, TwoByTwoWithEmptySecondRow)
{
    report_table table(2, 2);
    table.set_cell(0, 0, new report_text("a"));
    table.set_cell(0, 1, new report_text("b"));
    // The second row was never given contents, yet it is written in full with an empty pair of
    // tags per column. Cells of a row share one line.
    EXPECT_EQ(Html(table), TableOpen + "<TR>\n<TD>a</TD><TD>b</TD>\n</TR>\n<TR>\n<TD></TD><TD></TD>\n</TR>\n</TABLE>\n");
}

TEST(ReportModel, MergeTwoByOneInThreeByTwo)
{
    report_table table(3, 2);
    table.set_cell(0, 0, new report_text("m"));
    // The arguments are row, column, rows spanned and columns spanned. The text set before the
    // merge stays in the spanning cell. The covered cell (1, 0) writes no tags at all, so "r"
    // stands first in its row although its column index is still 1.
    table.merge(0, 0, 2, 1);
    table.set_cell(1, 1, new report_text("r"));
    EXPECT_EQ(Html(table), TableOpen +
                               "<TR>\n<TD ROWSPAN = 2 COLSPAN = 1>m</TD><TD></TD>\n</TR>\n"
                               "<TR>\n<TD>r</TD>\n</TR>\n"
                               "<TR>\n<TD></TD><TD></TD>\n</TR>\n</TABLE>\n");
}

TEST(ReportModel, TextGetsBreakBeforeEachLineFeed)
{
    report_text text("a\nb\nc");
    EXPECT_EQ(Html(text), "a<BR>\nb<BR>\nc");
}

TEST(ReportModel, CompositionWritesChildrenBackToBack)
{
    report_class_fact fact;
    std::unique_ptr<report> compos(fact.new_compos());
    for (const char* t : {"<H1>", "x", "</H1>"})
        compos->add(fact.new_text(t));
    EXPECT_EQ(Html(*compos), "<H1>x</H1>");
}

// Returns an empty string when nothing is thrown, which matches none of the expected texts. Only
// std::runtime_error is caught: std::out_of_range is a logic_error and would escape, so those
// cases use EXPECT_THROW instead.
std::string Error(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return {};
}

TEST(ReportModel, ErrorTexts)
{
    report_table table(2, 2);
    report_text text("t");
    table.set_cell(1, 0, new report_text("c"));
    const std::string add_error = "report::add не должно вызываться для этого класса";
    EXPECT_EQ(Error([&] { table.add(nullptr); }), add_error);
    EXPECT_EQ(Error([&] { text.add(nullptr); }), add_error);
    // Both sizes are zero here, and the text names the rows, so they are checked before the
    // columns.
    EXPECT_EQ(Error([] { report_table(0, 0); }), "ns_report::report_table::report_table ln_num == 0");
    EXPECT_EQ(Error([] { report_table(1, 0); }), "ns_report::report_table::report_table col_num == 0");
    // Cell (1, 0) holds "c", and a cell about to be covered must be empty. This call has to run
    // before the next check, which depends on the state it leaves at (0, 0).
    EXPECT_EQ(Error([&] { table.merge(0, 0, 2, 1); }), "report_table::merge. !tmp_cell->have_cont()");
    // the spanning cell was made before the failure and stays
    EXPECT_EQ(Error([&] { table.merge(0, 0, 1, 1); }),
              "report_table::merge. dynamic_cast<cell_signle*>( cells.at(ln).at(col) ) == NULL");
    cell_mult_invisbl covered;
    EXPECT_EQ(Error([&] { covered.set_contents(nullptr); }),
              "cell_mult_invisbl::set_contents. вы не должны выхывать эту ф-ю для данного типа.");
    cell_single cell;
    cell.set_contents(new report_text("x"));
    std::istringstream in("y|");
    EXPECT_EQ(Error([&] { cell.read(in); }), " cell_with_cont::get. contents.get() != NULL ");
    EXPECT_THROW(table.set_cell(2, 0, nullptr), std::out_of_range);
    EXPECT_THROW(Html(*std::make_unique<report_table>()), std::out_of_range);
}

TEST(ReportModel, SetContentsHandsBackThePrevious)
{
    cell_single cell;
    EXPECT_EQ(cell.set_contents(new report_text("a")), nullptr);
    // Replacing contents passes ownership of the old object to the caller, so the result must be
    // kept and freed. An empty cell returns null, as the first call shows.
    std::unique_ptr<report> previous(cell.set_contents(new report_text("b")));
    ASSERT_NE(previous, nullptr);
    EXPECT_EQ(Html(*previous), "a");
}

} // namespace
