/*
 * Builds the modal dialog that edits a relation marker's expression and manages a list of named
 * presets. The widgets hold what the user types; the handlers copy it into model_, let the model
 * act and show the outcome. ShowModal opens the model on a marker and runs the dialog, done passes
 * the expression to the model, and the result travels back through applied_.
 */
#include "components/qt/MarkLinkProps.h"

#include "components/core/MessageService.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace components {

namespace {

QPushButton* Button(QWidget* parent, const char* name, const char* caption, const char* hint = "")
{
    // The parent owns the button, which is why the constructor keeps plain pointers and nothing
    // here deletes them.
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(name);
    button->setToolTip(QString::fromUtf8(hint));
    return button;
}

} // namespace

TMarkLinkProperties::TMarkLinkProperties(QWidget* parent) : QDialog(parent)
{
    setObjectName("TMarkLinkProperties");
    setWindowTitle("Свойства связного маркера");
    presetList_ = new QListWidget(this);
    presetList_->setObjectName("PresetList");
    auto* add = Button(this, "BitBtnAdd", "Добавить", "Добавить текущие параметры связи в список");
    auto* remove =
        Button(this, "BitBtnDelete", "Удалить", "Удалить выделенную запись из списка");
    auto* panel = new QWidget(this);
    panel->setObjectName("Panel1");
    name_ = new QLineEdit(panel);
    name_->setObjectName("EditName");
    expression_ = new QLineEdit(panel);
    expression_->setObjectName("EditExpression");
    auto* label2 = new QLabel("Имя", panel);
    label2->setObjectName("Label2");
    auto* label3 = new QLabel("Выражение:", panel);
    label3->setObjectName("Label3");
    auto* panelLayout = new QGridLayout(panel);
    panelLayout->addWidget(label2, 0, 0);
    panelLayout->addWidget(name_, 0, 1);
    panelLayout->addWidget(label3, 1, 0);
    panelLayout->addWidget(expression_, 1, 1);
    auto* ok = Button(this, "BitBtnOK", "OK");
    // Enter in one of the edit fields then acts as a click on OK.
    ok->setDefault(true);
    auto* cancel = Button(this, "BitBtn1", "Отмена");

    auto* listButtons = new QHBoxLayout;
    listButtons->addWidget(add);
    listButtons->addWidget(remove);
    listButtons->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* main = new QVBoxLayout(this);
    main->addWidget(presetList_, 1);
    main->addLayout(listButtons);
    main->addWidget(panel);
    main->addLayout(buttons);
    // Multiplying before dividing matters in integers: this gives 732 by 384, whereas 3 / 2 taken
    // first would be 1.
    resize(488 * 3 / 2, 256 * 3 / 2);

    // QDialog's accept and reject both end in the virtual done, so the override below sees OK,
    // Cancel and Escape alike.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(add, &QPushButton::clicked, this, &TMarkLinkProperties::BitBtnAddClick);
    connect(remove, &QPushButton::clicked, this, &TMarkLinkProperties::BitBtnDeleteClick);
    connect(presetList_, &QListWidget::itemDoubleClicked, this,
            &TMarkLinkProperties::PresetListDblClick);
}

int TMarkLinkProperties::SetPresetFileName(const std::string& path)
{
    const int result = model_.SetPresetFileName(path);
    // The list is rebuilt whatever the result, so it shows the presets the model holds after the
    // call.
    ShowList();
    return result;
}

void TMarkLinkProperties::ShowList()
{
    presetList_->clear();
    for (const std::string& name : model_.PresetList())
        presetList_->addItem(QString::fromStdString(name));
    // Rows are added in the model's order, so a row number and the model's selection index mean
    // the same preset. Set after filling, because clear drops the current row.
    presetList_->setCurrentRow(model_.Selected());
}

std::optional<SRelationParams> TMarkLinkProperties::ShowModal(CRelationMarker& relation)
{
    model_.Open(relation);
    expression_->setText(QString::fromStdString(model_.expressionText));
    // The dialog object is reused for one marker after another; without the reset, a cancelled run
    // could return the parameters of an earlier one.
    applied_.reset();
    // Blocks until done calls QDialog::done; applied_ is final by then.
    exec();
    return applied_;
}

void TMarkLinkProperties::done(int result)
{
    model_.expressionText = expression_->text().toStdString();
    if (result != QDialog::Accepted) {
        // The model hears of the cancellation before the dialog closes, and applied_ is not
        // assigned on this path.
        model_.Cancel();
        QDialog::done(result);
        return;
    }
    bool parsed = false;
    applied_ = model_.Accept(parsed);
    if (!parsed) {
        ShowMessage(RelationParseErrorText, "Ошибка", Buttons::Ok, Icon::Warning);
        // Returning without QDialog::done keeps the dialog open and exec running, so the user can
        // correct the expression and press OK again.
        return;
    }
    QDialog::done(result);
}

// The list as the file now holds it, or the message of a failed save.
void TMarkLinkProperties::Report(PresetResult result)
{
    // Any other result leaves the list as it is and shows no message.
    if (result == PresetResult::Done)
        ShowList();
    else if (result == PresetResult::SaveFailed)
        ShowMessage(PresetSaveErrorText, "Ошибка", Buttons::Ok, Icon::Warning);
}

void TMarkLinkProperties::BitBtnAddClick()
{
    // Add takes no arguments, so both fields must be in the model before the call.
    model_.name = name_->text().toStdString();
    model_.expressionText = expression_->text().toStdString();
    Report(model_.Add());
}

void TMarkLinkProperties::BitBtnDeleteClick()
{
    // The model isn't told when the user moves through the list, so the current row is handed over
    // just before the action. It is -1 when no row is current.
    model_.Select(presetList_->currentRow());
    Report(model_.Delete());
}

void TMarkLinkProperties::PresetListDblClick()
{
    model_.Select(presetList_->currentRow());
    // Unless the load succeeds, the text already typed in both fields stays. A loaded preset just
    // fills the fields; it reaches the marker's model through OK.
    if (model_.Load() != PresetResult::Done)
        return;
    expression_->setText(QString::fromStdString(model_.expressionText));
    name_->setText(QString::fromStdString(model_.name));
}

} // namespace components
