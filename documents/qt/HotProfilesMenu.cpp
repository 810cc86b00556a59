/*
 * Converts between Qt key combinations and TShortCut numbers, which hold a key code in the low
 * byte and the modifiers as flags, and rebuilds a menu of hot profiles with those shortcuts. Both
 * directions share one key table, with letters, digits and function keys computed instead. The
 * entries of a build belong to the actionList object, so deleting it removes them together before
 * the next build.
 */
#include "documents/qt/HotProfilesMenu.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace {

struct QtKeyCode {
    Qt::Key key;
    std::uint8_t code;
};

// The order matters where a code occurs twice: Return and Enter both give 0x0D, and the search by
// code finds Return first.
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
    // Qt's values for these keys equal their character codes, so Key_A is 0x41 and fits the byte
    // unchanged.
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return static_cast<std::uint8_t>(key);
    // F5 gives 0x70 + 4 = 0x74, and F24 gives 0x87, the upper limit tested in QtKeyOf.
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
    // These codes become the ordinary digit keys: 0x65 gives Key_5, which KeyCodeOf turns into
    // 0x35, so they do not survive a round trip.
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
    // A key without a code gives 0 even if modifiers are held, never a shortcut of modifiers
    // alone.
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

void BuildHotProfilesMenu(const THotProfilesList& list, QMenu* menu, QObject*& actionList,
                          const std::function<void(QAction*)>& handler)
{
    // The caller has to create the first actionList, because its parent tells where the next one
    // belongs.
    if (!actionList)
        return;
    // Must be read before the delete below.
    QObject* owner = actionList->parent();
    delete actionList; // its actions leave the menu and the window with it
    const QList<QAction*> items = menu->actions();
    // The first action of the menu stays. The list was taken after the delete, so it holds no
    // destroyed actions.
    for (qsizetype i = 1; i < items.size(); ++i) {
        menu->removeAction(items[i]);
        // removeAction only detaches. Actions owned by the menu, such as the separator of the
        // previous build, are deleted too; those with another owner live on.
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
        // The position lets the handler find the entry in the list, so the menu has to be rebuilt
        // when the list's order changes.
        action->setData(static_cast<int>(i));
        // With actionList as the context the connection ends when that object is deleted; the
        // handler is captured by copy and may outlive the caller's.
        QObject::connect(action, &QAction::triggered, actionList, [handler, action] { handler(action); });
        menu->addAction(action);
        // The shortcut context refers to the widgets an action was added to, so adding it to the
        // window lets the key work while the focus is there or in a child.
        if (window)
            window->addAction(action);
    }
}
