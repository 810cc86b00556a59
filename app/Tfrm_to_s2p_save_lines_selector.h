#pragma once
// The trace selector "Выбирите графики": which trace plays S11 and which S21 in a Touchstone
// export or import (the commands themselves are in documents/S2PTraceCommands.h). Built for one
// choice; GUI thread only.
#include "documents/S2PTraceCommands.h"

#include <QDialog>

#include <optional>
#include <string>
#include <utility>
#include <vector>

class QListWidget;
class QPushButton;

class Tfrm_to_s2p_save_lines_selector : public QDialog {
public:
    explicit Tfrm_to_s2p_save_lines_selector(QWidget* owner = nullptr);
    // Fills both lists; S11 selects the second name, S21 the first. Fewer than two names throw
    // std::invalid_argument " Strings Number < 2 ".
    void SetLines(const std::vector<std::string>& names);
    void GetSelectedLines(int& s11, int& s21) const;

private:
    void Save();

    QListWidget* lb_s11_line;
    QListWidget* lb_s21_line;
    QPushButton* bt_save;
    QPushButton* tb_cancel;
};

// Shows a selector over the titles; the (S11, S21) indexes, or nothing when cancelled.
std::optional<std::pair<int, int>> ChooseS2PTraces(const std::vector<std::string>& titles);
