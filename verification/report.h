#pragma once
// The verification report as a tree of report objects written as HTML: a text block, an
// ordered composition of reports, or a table of cells (report_table.h). The root writes the
// whole tree to a stream; the factory makes the objects the report generators hand to a
// composition. Texts are written as they stand (no character is escaped); a text's line feeds
// get "<BR>" before them.
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace ns_report {

class report_table;

class report {
public:
    virtual ~report() = default;
    // Appends a child (taken over); only a composition has children: the others throw
    // std::runtime_error and leave the child to the caller.
    virtual void add(report* child);
    virtual std::ostream& write(std::ostream& out) = 0;
};

class report_text : public report {
public:
    explicit report_text(std::string text) : text(std::move(text)) {}
    // Puts "<BR>" before every line feed of the stored text, then writes it. A tree is
    // written once: the insertion stays in the text.
    std::ostream& write(std::ostream& out) override;

private:
    std::string text;
};

class report_compos : public report {
public:
    void add(report* child) override;
    // The children's texts back to back.
    std::ostream& write(std::ostream& out) override;

private:
    std::vector<std::unique_ptr<report>> children;
};

// Makes the report objects; each result belongs to the caller.
class report_class_fact {
public:
    virtual ~report_class_fact() = default;
    virtual report_table* new_table(int rows, int cols);
    virtual report_table* new_table();
    virtual report* new_text(const std::string& text);
    virtual report* new_compos();
};

} // namespace ns_report
