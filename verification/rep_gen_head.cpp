/*
 * Writes the report's opening and closing parts from one generator, which is therefore added twice
 * to the composition. A flag picks the part on each call, and start_report sets it back so that a
 * report begins with the header. The date and the instruments table are fetched anew each time a
 * header is written.
 */
#include "verification/rep_gen_head.h"

#include "engine/DateTimeText.h"
#include "verification/report_table.h"

namespace verification_automation {

namespace {

// A single pass over the input means that an ampersand it inserts is not escaped a second time.
std::string escaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

} // namespace

rep_gen_head::rep_gen_head(std::string type_name, std::filesystem::path instruments_table,
                           std::function<std::string()> date)
    : instruments_table(std::move(instruments_table)), type_name(std::move(type_name)),
      date(date ? std::move(date) : std::function<std::string()>(engine::CurrentDateText))
{
}

void rep_gen_head::gen(ns_report::report_class_fact& fact, ns_report::report& parent)
{
    const bool header = header_next;
    // Flipped before anything is written, so a header that throws leaves the flag on the
    // conclusion; start_report undoes that for the next report.
    header_next = !header_next;
    if (header)
        gen_header(fact, parent);
    else
        add_text(fact, parent, "\nЗаключение о соответствии " + type_name + " №" +
                                   escaped(number) + " требованиям МП:\n");
}

void rep_gen_head::gen_header(ns_report::report_class_fact& fact, ns_report::report& parent)
{
    add_text(fact, parent, "Поверка измерителя модуля коэффициента передачи и отражения " +
                               type_name + " №" + escaped(number) + "\n");
    add_text(fact, parent, "Дата поверки: " + date() + "\n");
    add_text(fact, parent, "Тип поверки: первичная\n");
    add_text(fact, parent, "Условия проведения поверки\n");
    add_text(fact, parent, "температура " + escaped(temperature) + " градусов Цельсия\n");
    add_text(fact, parent, "влажность " + escaped(humidity) + " %\n");
    add_text(fact, parent, "давление " + escaped(pressure) + " мм рт. ст.\n");
    add_text(fact, parent, "Характеристики средств измерений при проведении поверки\n");
    std::unique_ptr<ns_report::report_table> table(fact.new_table());
    // Loaded before it is added: if loading throws, the unique_ptr frees the table and parent
    // never receives it.
    table->load_from_file(instruments_table);
    parent.add(table.get());
    table.release();
}

} // namespace verification_automation
