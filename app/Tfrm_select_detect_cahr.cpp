/*
 * Shows three rows, one per detector input, each with a read-only path and a button to change it.
 * The dialog passes itself to DetectorSelection as its view: a click goes to LoadClicked with the
 * input index, and paths come back through ShowPathText. The index 0, 1, 2 for A, B, R is shared
 * by the row table, both widget arrays and the calls in both directions.
 */
#include "app/Tfrm_select_detect_cahr.h"

#include "app/TMainForm.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

struct InputRow {
    const char* label; // "Вход А" with a Cyrillic А, the others with Latin letters
    const char* edit;
    const char* button;
};

// The position in this table is the input index, so reordering the rows would attach captions to
// the wrong inputs.
constexpr std::array<InputRow, 3> kRows{{
    {"Вход А", "edit_path_a", "but_load_a"},
    {"Вход B", "edit_path_b", "but_load_b"},
    {"Вход R", "edit_path_r", "but_load_r"},
}};

} // namespace

Tfrm_select_detect_cahr::Tfrm_select_detect_cahr(QWidget* owner, CalculateData& a, CalculateData& b,
                                                 CalculateData& r)
    : QDialog(owner, Qt::Tool), selection_(a, b, r, *this)
{
    setObjectName(QStringLiteral("frm_select_detect_cahr"));
    setWindowTitle(QStringLiteral("Выбор детекторных характеристик"));
    auto* grid = new QGridLayout(this);
    chb_one_for_all = new QCheckBox(QStringLiteral("Загрузить одну для всех"), this);
    chb_one_for_all->setObjectName(QStringLiteral("chb_one_for_all"));
    grid->addWidget(chb_one_for_all, 0, 0, 1, 3);
    // Grid row 0 holds the tick box, so input i sits in row i + 1: the last, i = 2, takes row 3
    // and the close button row 4. Object names count from one as well, Label1 to Label3.
    for (int i = 0; i < 3; ++i) {
        const InputRow& row = kRows[static_cast<std::size_t>(i)];
        auto* label = new QLabel(QString::fromUtf8(row.label), this);
        label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromUtf8(row.edit));
        edit->setReadOnly(true);
        edit->setMinimumWidth(320);
        edit->setBackgroundRole(QPalette::Window);
        auto* button = new QPushButton(QStringLiteral("Изменить"), this);
        button->setObjectName(QString::fromUtf8(row.button));
        grid->addWidget(label, i + 1, 0);
        grid->addWidget(edit, i + 1, 1);
        grid->addWidget(button, i + 1, 2);
        edits_[static_cast<std::size_t>(i)] = edit;
        buttons_[static_cast<std::size_t>(i)] = button;
        // `i` is captured by value, since the loop variable is gone when the click comes; the tick
        // box is read at the click, not now.
        connect(button, &QPushButton::clicked, this,
                [this, i] { selection_.LoadClicked(i, chb_one_for_all->isChecked()); });
    }
    auto* but_close = new QPushButton(QStringLiteral("Закрыть"), this);
    but_close->setObjectName(QStringLiteral("but_close"));
    grid->addWidget(but_close, 4, 2);
    connect(chb_one_for_all, &QCheckBox::toggled, this, &Tfrm_select_detect_cahr::chb_one_for_allClick);
    connect(but_close, &QPushButton::clicked, this, &QDialog::close);
    // Has to follow the loop: ShowPathText writes through edits_, whose pointers are null until
    // the rows are built.
    selection_.ShowDetectorPaths();
}

void Tfrm_select_detect_cahr::ShowPathText(int input, const std::string& text)
{
    // The index is not checked, so `input` must be 0, 1 or 2.
    edits_[static_cast<std::size_t>(input)]->setText(QString::fromStdString(text));
}

void Tfrm_select_detect_cahr::chb_one_for_allClick()
{
    // With one file for all, only the button of input A stays usable. The constructor need not
    // call this, as the box starts clear and the buttons enabled.
    const bool separate = !chb_one_for_all->isChecked();
    buttons_[1]->setEnabled(separate);
    buttons_[2]->setEnabled(separate);
}

void Tfrm_select_detect_cahr::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Subtracting half the dialog's size turns a centre into a top-left corner: for a main window
    // centred at (800, 500) and a 400 x 200 dialog, rect().center() is (199, 99) and the dialog
    // moves to (601, 401). Without a main window it stays where it is.
    if (const TMainForm* mainForm = MainForm())
        move(mainForm->geometry().center() - rect().center());
}
