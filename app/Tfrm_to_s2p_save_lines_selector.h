#pragma once
// The trace selector "Выбирите графики": which trace plays S11 and which S21 in a Touchstone
// export or import, and the window commands that export and import. Built for one choice; GUI
// thread only.
#include "app/S2PFile.h"

#include <QDialog>

#include <functional>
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

// Asks which trace plays S11 and which S21 among the titles; nothing when cancelled.
using S2PTraceChooser =
    std::function<std::optional<std::pair<int, int>>(const std::vector<std::string>& titles)>;

// The export command: a save-file dialog (cancelled: true, nothing written), the traces
// (cancelled: false), the file (failed: the error box "Не удалось записать данные в файл",
// false).
bool SaveTracesToS2P(const std::vector<const IS2PTrace*>& traces,
                     const S2PTraceChooser& choose = ChooseS2PTraces);
// The import command, the same way with an open-file dialog and the error box "Не удалось
// прочитать данные из файла"; the chosen indexes go to s11Index and s21Index.
bool LoadTracesFromS2P(const std::vector<const IS2PTrace*>& traces, IS2PTrace& s11Target,
                       IS2PTrace& s21Target, int& s11Index, int& s21Index,
                       const S2PTraceChooser& choose = ChooseS2PTraces);
