#include "app/Tfrm_hot_profiles.h"

#include "app/FormHelpers.h"
#include "components/core/MessageService.h"
#include "platform/paths.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <filesystem>

namespace {

struct QtKeyCode {
    Qt::Key key;
    std::uint8_t code;
};

constexpr QtKeyCode QtKeyCodes[] = {
    {Qt::Key_Backspace, 0x08}, {Qt::Key_Tab, 0x09},     {Qt::Key_Return, 0x0D},
    {Qt::Key_Enter, 0x0D},     {Qt::Key_Escape, 0x1B},  {Qt::Key_Space, 0x20},
    {Qt::Key_PageUp, 0x21},    {Qt::Key_PageDown, 0x22}, {Qt::Key_End, 0x23},
    {Qt::Key_Home, 0x24},      {Qt::Key_Left, 0x25},    {Qt::Key_Up, 0x26},
    {Qt::Key_Right, 0x27},     {Qt::Key_Down, 0x28},    {Qt::Key_Insert, 0x2D},
    {Qt::Key_Delete, 0x2E},    {Qt::Key_Asterisk, 0x6A}, {Qt::Key_Plus, 0x6B},
    {Qt::Key_Semicolon, 0xBA}, {Qt::Key_Equal, 0xBB},   {Qt::Key_Comma, 0xBC},
    {Qt::Key_Minus, 0xBD},     {Qt::Key_Period, 0xBE},  {Qt::Key_Slash, 0xBF},
    {Qt::Key_QuoteLeft, 0xC0}, {Qt::Key_BracketLeft, 0xDB}, {Qt::Key_Backslash, 0xDC},
    {Qt::Key_BracketRight, 0xDD}, {Qt::Key_Apostrophe, 0xDE},
};

std::uint8_t KeyCodeOf(Qt::Key key)
{
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return static_cast<std::uint8_t>(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return static_cast<std::uint8_t>(0x70 + (key - Qt::Key_F1));
    for (const QtKeyCode& k : QtKeyCodes) {
        if (k.key == key)
            return k.code;
    }
    return 0;
}

Qt::Key QtKeyOf(std::uint8_t code)
{
    if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9'))
        return static_cast<Qt::Key>(code);
    if (code >= 0x60 && code <= 0x69)
        return static_cast<Qt::Key>(Qt::Key_0 + code - 0x60);
    if (code >= 0x70 && code <= 0x87)
        return static_cast<Qt::Key>(Qt::Key_F1 + code - 0x70);
    for (const QtKeyCode& k : QtKeyCodes) {
        if (k.code == code)
            return k.key;
    }
    return Qt::Key_unknown;
}

} // namespace

TShortCut ShortCutFromKeyCombination(QKeyCombination combination)
{
    const std::uint8_t code = KeyCodeOf(combination.key());
    if (!code)
        return 0;
    const Qt::KeyboardModifiers mods = combination.keyboardModifiers();
    TShortCut shortcut = code;
    if (mods & Qt::ShiftModifier)
        shortcut |= scShift;
    if (mods & Qt::ControlModifier)
        shortcut |= scCtrl;
    if (mods & Qt::AltModifier)
        shortcut |= scAlt;
    return shortcut;
}

QKeyCombination KeyCombinationFromShortCut(TShortCut shortcut)
{
    const Qt::Key key = QtKeyOf(static_cast<std::uint8_t>(shortcut & 0xFF));
    if (key == Qt::Key_unknown)
        return QKeyCombination();
    Qt::KeyboardModifiers mods;
    if (shortcut & scShift)
        mods |= Qt::ShiftModifier;
    if (shortcut & scCtrl)
        mods |= Qt::ControlModifier;
    if (shortcut & scAlt)
        mods |= Qt::AltModifier;
    return QKeyCombination(mods, key);
}

HotKeyEdit::HotKeyEdit(QWidget* parent) : QLineEdit(parent)
{
    setReadOnly(true);
    setPlaceholderText("Нет");
}

void HotKeyEdit::SetShortCut(TShortCut shortcut)
{
    shortcut_ = shortcut;
    setText(QString::fromStdString(ShortCutToText(shortcut)));
}

void HotKeyEdit::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool plain = !(mods & (Qt::ControlModifier | Qt::AltModifier));
    if (plain && (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete)) {
        SetShortCut(0);
        return;
    }
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
        QLineEdit::keyPressEvent(event); // focus moves on
        return;
    }
    const TShortCut shortcut = ShortCutFromKeyCombination(QKeyCombination(mods, static_cast<Qt::Key>(event->key())));
    if (!plain && shortcut)
        SetShortCut(shortcut);
}

Tfrm_hot_profiles::Tfrm_hot_profiles(QWidget* owner) : QDialog(owner, Qt::Tool)
{
    BuildControls();
}

Tfrm_hot_profiles::~Tfrm_hot_profiles() = default;

void Tfrm_hot_profiles::BuildControls()
{
    setObjectName("frm_hot_profiles");
    setWindowTitle("Настройка горячих профилей");
    ListBoxProfiles = new QListWidget(this);
    ListBoxProfiles->setObjectName("ListBoxProfiles");
    ButtonAdd = NamedButton(this, "ButtonAdd", "&Добавить");
    ButtonReplace = NamedButton(this, "ButtonReplace", "&Заменить");
    ButtonDelete = NamedButton(this, "ButtonDelete", "&Удалить");
    EditName = new QLineEdit(this);
    EditName->setObjectName("EditName");
    EditFileName = new QLineEdit(this);
    EditFileName->setObjectName("EditFileName");
    Button1 = NamedButton(this, "Button1", "...");
    Button1->setFixedWidth(32);
    HotKey = new HotKeyEdit(this);
    HotKey->setObjectName("HotKey");
    ButtonOK = NamedButton(this, "ButtonOK", "O&K");
    ButtonCancel = NamedButton(this, "ButtonCancel", "&Отмена");

    auto* listButtons = new QVBoxLayout;
    for (QPushButton* b : {ButtonAdd, ButtonReplace, ButtonDelete})
        listButtons->addWidget(b);
    listButtons->addStretch();
    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel("Горячие профили:", this), 0, 0, 1, 3);
    fields->addWidget(ListBoxProfiles, 1, 0, 1, 2);
    fields->addLayout(listButtons, 1, 2);
    fields->addWidget(new QLabel("Имя", this), 2, 0);
    fields->addWidget(EditName, 2, 1, 1, 2);
    fields->addWidget(new QLabel("Файл", this), 3, 0);
    fields->addWidget(EditFileName, 3, 1);
    fields->addWidget(Button1, 3, 2);
    fields->addWidget(new QLabel("Быстрая клавиша", this), 4, 0);
    fields->addWidget(HotKey, 4, 1, 1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(ButtonRow({ButtonOK, ButtonCancel}));
    resize(420, 320);

    connect(ListBoxProfiles, &QListWidget::currentRowChanged, this, [this](int row) {
        editor_->Select(row);
        ShowSelected();
    });
    connect(ButtonAdd, &QPushButton::clicked, this, [this] { AddOrReplace(false); });
    connect(ButtonReplace, &QPushButton::clicked, this, [this] { AddOrReplace(true); });
    connect(ButtonDelete, &QPushButton::clicked, this, &Tfrm_hot_profiles::Delete);
    connect(Button1, &QPushButton::clicked, this, &Tfrm_hot_profiles::ChooseFile);
    connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

int Tfrm_hot_profiles::Edit(THotProfilesList& list)
{
    editor_ = std::make_unique<HotProfilesEditor>(list);
    FillList();
    const int result = exec();
    editor_.reset();
    return result;
}

void Tfrm_hot_profiles::FillList()
{
    const QSignalBlocker quiet(ListBoxProfiles);
    ListBoxProfiles->clear();
    for (const SHotProfileItem& item : editor_->Items())
        ListBoxProfiles->addItem(QString::fromStdString(item.Name));
    ListBoxProfiles->setCurrentRow(editor_->Selected());
    ShowSelected();
}

void Tfrm_hot_profiles::ShowSelected()
{
    ButtonDelete->setEnabled(editor_->CanChange());
    ButtonReplace->setEnabled(editor_->CanChange());
    if (const std::optional<SHotProfileItem> item = editor_->Current()) {
        EditName->setText(QString::fromStdString(item->Name));
        EditFileName->setText(QString::fromStdString(item->FileName));
        HotKey->SetShortCut(item->HotKey);
    }
}

SHotProfileItem Tfrm_hot_profiles::Fields() const
{
    return {EditName->text().toStdString(), EditFileName->text().toStdString(), HotKey->ShortCut()};
}

void Tfrm_hot_profiles::AddOrReplace(bool replace)
{
    const std::optional<std::string> refused = replace ? editor_->Replace(Fields()) : editor_->Add(Fields());
    if (refused) {
        components::ShowMessage(*refused, windowTitle().toStdString());
        return;
    }
    FillList();
}

void Tfrm_hot_profiles::Delete()
{
    editor_->Delete();
    FillList();
}

void Tfrm_hot_profiles::ChooseFile()
{
    components::FileDialogRequest request;
    request.title = "Открыть файл профиля";
    request.filter = "Файлы профилей (*.xml)";
    request.defaultSuffix = "xml";
    request.folder = platform::DataPath("Profiles").string();
    if (const std::optional<std::string> file = components::MessageService().AskFileName(request)) {
        EditFileName->setText(QString::fromStdString(*file));
        EditName->setText(QString::fromStdString(std::filesystem::path(*file).filename().string()));
    }
}

void BuildHotProfilesMenu(const THotProfilesList& list, QMenu* menu, QObject*& actionList,
                          const std::function<void(QAction*)>& handler)
{
    if (!actionList)
        return;
    QObject* owner = actionList->parent();
    delete actionList; // its actions leave the menu and the window with it
    const QList<QAction*> items = menu->actions();
    for (qsizetype i = 1; i < items.size(); ++i) {
        menu->removeAction(items[i]);
        if (items[i]->parent() == menu)
            delete items[i];
    }
    menu->addSeparator();
    actionList = new QObject(owner);
    auto* window = qobject_cast<QWidget*>(owner);
    for (size_t i = 0; i < list.items.size(); ++i) {
        const SHotProfileItem& entry = list.items[i];
        auto* action = new QAction(QString::fromStdString(entry.Name), actionList);
        action->setShortcut(QKeySequence(KeyCombinationFromShortCut(entry.HotKey)));
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        action->setData(static_cast<int>(i));
        QObject::connect(action, &QAction::triggered, actionList, [handler, action] { handler(action); });
        menu->addAction(action);
        if (window)
            window->addAction(action);
    }
}
