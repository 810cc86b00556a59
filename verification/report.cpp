/*
 * Writes the report tree out: a composition passes the stream to its children in the order they
 * were added, and a text marks its line breaks and prints itself.
 */
#include "verification/report.h"

#include "verification/report_table.h"

#include <stdexcept>

namespace ns_report {

void report::add(report*)
{
    throw std::runtime_error("report::add не должно вызываться для этого класса");
}

std::ostream& report_text::write(std::ostream& out)
{
    // The search resumes past the four inserted characters and the line feed they pushed along: in
    // "a\nb" the feed moves from 1 to 5, and the next search starts at 6.
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 5))
        text.insert(at, "<BR>");
    return out << text;
}

void report_compos::add(report* child)
{
    children.emplace_back(child);
}

std::ostream& report_compos::write(std::ostream& out)
{
    for (const auto& child : children)
        child->write(out);
    return out;
}

report_table* report_class_fact::new_table(int rows, int cols)
{
    return new report_table(rows, cols);
}

report_table* report_class_fact::new_table()
{
    return new report_table();
}

report* report_class_fact::new_text(const std::string& text)
{
    return new report_text(text);
}

report* report_class_fact::new_compos()
{
    return new report_compos();
}

} // namespace ns_report
