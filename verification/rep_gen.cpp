/*
 * Assembles a verification report from child generators and formats the numbers they print. A save
 * first tells the owned children that a report starts, then lets the children append their items
 * to a fresh tree in the order they were added. The page is rendered in memory as UTF-8 and
 * reaches the file only when it is complete.
 */
#include "verification/rep_gen.h"

#include "components/core/HtmlReport.h"
#include "platform/files.h"
#include "platform/float_format.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace verification_automation {

void rep_gen::add(rep_gen*)
{
    throw std::runtime_error("данный клас не должен вызывать rep_gen::add");
}

void rep_gen_compos::add(rep_gen* child)
{
    // Ownership is kept apart from order: adding header, section, header gives three entries in
    // children but two in owned.
    const bool known = std::any_of(owned.begin(), owned.end(),
                                   [child](const auto& o) { return o.get() == child; });
    if (!known)
        owned.emplace_back(child);
    children.push_back(child);
}

void rep_gen_compos::gen(ns_report::report_class_fact& f, ns_report::report& parent)
{
    for (rep_gen* child : children)
        child->gen(f, parent);
}

void rep_gen_compos::save_rep_to_file(const std::filesystem::path& path)
{
    for (const auto& child : owned)
        child->start_report();
    std::unique_ptr<ns_report::report> tree(fact->new_compos());
    gen(*fact, *tree);
    std::ostringstream html;
    // The character set is declared, so that a viewer shows the Cyrillic without guessing.
    html << "<head>\n" << ReportCharsetMeta << "\n</head>\n<body>\n";
    tree->write(html);
    html << "</body>";
    std::string error;
    if (!platform::SaveFileAtomically(path, components::Utf8ToCp1251WithReferences(html.str()),
                                      &error))
        throw std::runtime_error("rep_gen_compos::save_rep_to_file не удалось создать файл");
}

namespace {

// The class library writes at least three exponent digits: "1E-006".
std::string widened_exponent(std::string text)
{
    const std::size_t e = text.find('E');
    if (e == std::string::npos)
        return text;
    // "2.5E10" has two exponent digits and becomes "2.5E010"; in "1E-6" the sign is skipped first,
    // so the zeros land after it.
    const std::size_t digits = text[e + 1] == '-' ? e + 2 : e + 1;
    const std::size_t count = text.size() - digits;
    if (count < 3)
        text.insert(digits, 3 - count, '0');
    return text;
}

} // namespace

std::string rep_general(double value, char separator)
{
    return widened_exponent(
        platform::FloatToStrF(value, platform::TFloatFormat::ffGeneral, 15, 0, separator));
}

std::string rep_fixed(double value, char separator)
{
    return widened_exponent(
        platform::FloatToStrF(value, platform::TFloatFormat::ffFixed, 15, 3, separator));
}

void add_text(ns_report::report_class_fact& fact, ns_report::report& parent,
              const std::string& text)
{
    std::unique_ptr<ns_report::report> item(fact.new_text(text));
    // The item is released only after add returns; if add throws, the unique_ptr still deletes it.
    parent.add(item.get());
    item.release();
}

} // namespace verification_automation
