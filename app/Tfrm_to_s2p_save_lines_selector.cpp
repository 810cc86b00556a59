/*
 * Asks which of several named traces serve as S11 and S21 and returns their indexes.
 * ChooseS2PTraces runs the whole exchange: it fills both lists through SetLines, runs the dialog
 * and reads the rows back only after acceptance. Both lists hold the same names in the same order,
 * so a row number is also the index into the caller's vector.
 */
#include "app/Tfrm_to_s2p_save_lines_selector.h"

#include "app/FormHelpers.h"
#include "components/core/MessageService.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// Puts a titled list into `row` and returns it; the group box belongs to `parent` and the list to
// the group box, so the caller has nothing to delete.
QListWidget* GroupedList(QWidget* parent, QHBoxLayout* row, const char* title, const char* name)
{
    auto* group = new QGroupBox(title, parent);
    auto* list = new QListWidget(group);
    list->setObjectName(name);
    list->setFixedSize(200, 120);
    (new QVBoxLayout(group))->addWidget(list);
    row->addWidget(group);
    return list;
}

} // namespace

Tfrm_to_s2p_save_lines_selector::Tfrm_to_s2p_save_lines_selector(QWidget* owner) : QDialog(owner)
{
    setObjectName("frm_to_s2p_save_lines_selector");
    setWindowTitle("Выбирите графики");
    auto* lists = new QHBoxLayout;
    lb_s11_line = GroupedList(this, lists, "S11", "lb_s11_line");
    lb_s21_line = GroupedList(this, lists, "S21", "lb_s21_line");
    bt_save = NamedButton(this, "bt_save", "Выполнить", true);
    tb_cancel = NamedButton(this, "tb_cancel", "Отмена");
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists);
    layout->addLayout(ButtonRow({bt_save, tb_cancel}));
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(bt_save, &QPushButton::clicked, this, &Tfrm_to_s2p_save_lines_selector::Save);
    connect(tb_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void Tfrm_to_s2p_save_lines_selector::SetLines(const std::vector<std::string>& names)
{
    // Two different rows are needed below, and throwing before the loop leaves the lists
    // untouched.
    if (names.size() < 2)
        throw std::invalid_argument(" Strings Number < 2 ");
    for (QListWidget* list : {lb_s11_line, lb_s21_line}) {
        // Cleared first, so a second call replaces the names and does not append to them.
        list->clear();
        for (const std::string& name : names)
            list->addItem(QString::fromStdString(name));
    }
    // The defaults differ, so the dialog can be accepted at once without meeting the refusal in
    // Save.
    lb_s11_line->setCurrentRow(1);
    lb_s21_line->setCurrentRow(0);
}

void Tfrm_to_s2p_save_lines_selector::GetSelectedLines(int& s11, int& s21) const
{
    // currentRow is -1 for a list without a current line, so this is meant to be called after
    // SetLines.
    s11 = lb_s11_line->currentRow();
    s21 = lb_s21_line->currentRow();
}

void Tfrm_to_s2p_save_lines_selector::Save()
{
    // Compares rows, not titles: two traces that share a title but stand in different rows are
    // accepted. The dialog stays open after a refusal.
    if (lb_s11_line->currentRow() == lb_s21_line->currentRow()) {
        components::ShowError(" Графики для S11 и S22 совпадают ");
        return;
    }
    accept();
}

std::optional<std::pair<int, int>> ChooseS2PTraces(const std::vector<std::string>& titles)
{
    Tfrm_to_s2p_save_lines_selector selector;
    // The exception for fewer than two titles passes through to the caller, before any window is
    // shown.
    selector.SetLines(titles);
    if (selector.exec() != QDialog::Accepted)
        return std::nullopt;
    std::pair<int, int> chosen;
    // With titles {"A", "B"} and the defaults kept, the result is (1, 0): S11 is "B", S21 is "A".
    selector.GetSelectedLines(chosen.first, chosen.second);
    return chosen;
}
