#pragma once
// The relation marker dialog "Свойства связного маркера": the expression and print text in
// one edit ("expression | print"), a name, and the list of named presets with "Добавить",
// "Удалить" and a double click that loads one (MarkLinkPropertiesModel holds the logic). OK
// applies the text to the relation marker, or says "Ошибка при синтаксическом разборе
// выражения" and stays open; Cancel, Escape and the close box put the relation marker back as
// the dialog found it. Boxes go through the message service. One dialog per marker set; it
// keeps its preset file, list and name between openings. GUI thread only.
#include "components/core/MarkLinkPropertiesModel.h"

#include <QDialog>

#include <optional>

class QLineEdit;
class QListWidget;

namespace components {

class TMarkLinkProperties : public QDialog {
    Q_OBJECT
public:
    explicit TMarkLinkProperties(QWidget* parent);

    // 0 when the preset file was read, −1 when it cannot be loaded.
    int SetPresetFileName(const std::string& path);
    // Opens the dialog on the relation marker; the record applied on OK, nothing otherwise.
    std::optional<SRelationParams> ShowModal(CRelationMarker& relation);

    void done(int result) override;

private:
    void BitBtnAddClick();
    void BitBtnDeleteClick();
    void PresetListDblClick();
    void ShowList();
    void Report(PresetResult result);

    MarkLinkPropertiesModel model_;
    std::optional<SRelationParams> applied_;
    QListWidget* presetList_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* expression_ = nullptr;
};

} // namespace components
