/*
 * Edits the trace pens and the frequency precision of one attached window through a set of lists.
 * SetTraceList takes a snapshot and fills the lists from the window; each choice of the user then
 * goes through Apply, which writes the lists back to it. Closing runs reject, which restores the
 * snapshot unless OK was pressed, and the hiding that follows detaches the window. window_ is null
 * while detached, and the lists are then disabled.
 */
#include "app/TfrmParamsControl.h"

#include "app/FormHelpers.h"
#include "components/qt/ColorValue.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

using components::TColor;

struct NamedColor {
    TColor value;
    const char* name;
};

// The lowest byte of a value is red and the highest of the three is blue: 0x0000FF is "Красный"
// and 0xFF0000 is "Синий".
constexpr NamedColor StandardColors[] = {
    {0x000000, "Чёрный"},      {0x000080, "Тёмно-красный"}, {0x008000, "Зелёный"},
    {0x008080, "Оливковый"},   {0x800000, "Тёмно-синий"},   {0x800080, "Фиолетовый"},
    {0x808000, "Сине-зелёный"}, {0x808080, "Серый"},        {0xC0C0C0, "Серебристый"},
    {0x0000FF, "Красный"},     {0x00FF00, "Лайм"},          {0x00FFFF, "Жёлтый"},
    {0xFF0000, "Синий"},       {0xFF00FF, "Фуксия"},        {0xFFFF00, "Голубой"},
    {0xFFFFFF, "Белый"},       {0xC0DCC0, "Светло-зелёный"}, {0xF0CAA6, "Небесный"},
    {0xF0FBFF, "Кремовый"},    {0xA4A0A0, "Средне-серый"},
};

const char CustomColor[] = "Пользовательский";
const char OtherColor[] = "Другой...";

QIcon Swatch(TColor value)
{
    QPixmap picture(16, 16);
    picture.fill(components::ToQColor(value));
    // A one-pixel outline reaches one pixel past the given width and height, so 15 by 15 frames
    // the full 16 by 16 picture.
    QPainter(&picture).drawRect(0, 0, 15, 15);
    return QIcon(picture);
}

// Draws the items of the width and style lists as lines: a width item one solid line of its
// width, a style item three thin lines in its style (solid unless the width list shows "1").
class LineItemDelegate : public QStyledItemDelegate {
public:
    // Both lists get a delegate of this class; the one whose list is also the width list draws
    // widths, the other styles.
    LineItemDelegate(QComboBox* list, const QComboBox* widths) : QStyledItemDelegate(list), list_(list), widths_(widths) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette& palette = option.palette;
        painter->fillRect(option.rect, selected ? palette.highlight() : palette.base());
        QColor color = selected ? palette.highlightedText().color() : palette.text().color();
        // The closed list's state is asked of the list itself, so its items look disabled whatever
        // the option says.
        if (!list_->isEnabled())
            color = palette.color(QPalette::Disabled, QPalette::WindowText);
        const int left = option.rect.left() + 10;
        const int right = option.rect.right() - 10;
        const int middle = option.rect.center().y();
        painter->save();
        if (list_ == widths_) {
            painter->setPen(QPen(color, index.row() + 1, Qt::SolidLine, Qt::FlatCap));
            painter->drawLine(left, middle, right, middle);
        } else {
            const Qt::PenStyle style = widths_->currentIndex() == 0 ? components::QtPenStyle(index.row()) : Qt::SolidLine;
            painter->setPen(QPen(color, 1, style));
            for (int dy : {-1, 0, 1})
                painter->drawLine(left, middle + dy, right, middle + dy);
        }
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // 18 pixels leave room for the thickest line, 7 pixels.
        return QSize(120, 18);
    }

private:
    QComboBox* list_;
    const QComboBox* widths_;
};

QComboBox* List(QWidget* parent, const char* name, const QStringList& items)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    list->addItems(items);
    return list;
}

} // namespace

// The pens are added in trace order, so a pen's position in the vector is the trace index that
// Restore writes it back to.
DisplaySnapshot DisplaySnapshot::Take(const IParamsControlWindow& window)
{
    DisplaySnapshot snapshot;
    snapshot.precision = window.GetFrequencyPrecision();
    for (int i = 0; i < window.GetTraceCount(); ++i) {
        TracePen pen;
        std::string title;
        window.GetTracePen(i, pen, title);
        snapshot.pens.push_back(pen);
    }
    return snapshot;
}

void DisplaySnapshot::Restore(IParamsControlWindow& window) const
{
    for (size_t i = 0; i < pens.size(); ++i)
        window.SetTracePen(static_cast<int>(i), pens[i]);
    window.SetFrequencyPrecision(precision);
    // The images are refreshed last, when the window already has its old pens again.
    window.UpdateMemoryButtonImages();
}

TfrmParamsControl::TfrmParamsControl(QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    BuildControls();
    // The dialog starts detached, with its lists disabled and nothing chosen.
    SetTraceList(nullptr);
}

// A window still attached is told before the dialog goes, so it isn't left attached to a deleted
// one.
TfrmParamsControl::~TfrmParamsControl() { Detach(); }

void TfrmParamsControl::BuildControls()
{
    setObjectName("frmParamsControl");
    setWindowTitle("Параметры отображения");
    setModal(false);
    ComboBoxFreqAcc = List(this, "ComboBoxFreqAcc", {"1 КГц", "1 Гц"});
    ComboBoxTrace = List(this, "ComboBoxTrace", {});
    ColorBoxLineColor = List(this, "ColorBoxLineColor", {});
    for (const NamedColor& c : StandardColors)
        ColorBoxLineColor->addItem(Swatch(c.value), c.name, c.value);
    ColorBoxLineColor->addItem(OtherColor);
    ComboBoxLineWidth = List(this, "ComboBoxLineWidth", {"1", "2", "3", "4", "5", "6", "7"});
    ComboBoxLineStyle = List(this, "ComboBoxLineStyle",
                             {"Сплошная линия", "Штрих", "Точки", "Штрих-пунктир", "Штрих-двойной пунктир"});
    for (QComboBox* lines : {ComboBoxLineWidth, ComboBoxLineStyle})
        lines->setItemDelegate(new LineItemDelegate(lines, ComboBoxLineWidth));

    auto* tabs = new QTabWidget(this);
    auto* accuracy = new QWidget(tabs);
    (new QFormLayout(accuracy))->addRow("Точность задания частоты", ComboBoxFreqAcc);
    tabs->addTab(accuracy, "Точность");
    auto* traces = new QWidget(tabs);
    auto* traceLayout = new QVBoxLayout(traces);
    auto* traceRow = new QFormLayout;
    traceRow->addRow("Трасса", ComboBoxTrace);
    auto* pen = new QGroupBox("Свойства линии", traces);
    auto* penLayout = new QFormLayout(pen);
    penLayout->addRow("Цвет", ColorBoxLineColor);
    penLayout->addRow("Ширина", ComboBoxLineWidth);
    penLayout->addRow("Тип", ComboBoxLineStyle);
    traceLayout->addLayout(traceRow);
    traceLayout->addWidget(pen);
    tabs->addTab(traces, "Трассы");
    tabs->setCurrentIndex(1);

    BitBtnOK = NamedButton(this, "BitBtnOK", "OK", true);
    BitBtnCancel = NamedButton(this, "BitBtnCancel", "Отмена");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addLayout(ButtonRow({BitBtnOK, BitBtnCancel}));

    // activated comes only from a choice of the user, not from setCurrentIndex. Filling the lists
    // from a window therefore never writes back to it.
    connect(ComboBoxTrace, &QComboBox::activated, this, &TfrmParamsControl::TraceChanged);
    connect(ComboBoxLineWidth, &QComboBox::activated, this, &TfrmParamsControl::WidthChanged);
    connect(ColorBoxLineColor, &QComboBox::activated, this, &TfrmParamsControl::ColorChosen);
    connect(ComboBoxLineStyle, &QComboBox::activated, this, &TfrmParamsControl::Apply);
    connect(ComboBoxFreqAcc, &QComboBox::activated, this, &TfrmParamsControl::Apply);
    // Both buttons only set the flag and close; reject, reached through the close event, reads it
    // and does the restoring.
    connect(BitBtnOK, &QPushButton::clicked, this, [this] {
        restoreOnClose_ = false;
        close();
    });
    connect(BitBtnCancel, &QPushButton::clicked, this, [this] {
        restoreOnClose_ = true;
        close();
    });
}

void TfrmParamsControl::Detach()
{
    if (window_)
        window_->DetachParamsDialog();
    window_ = nullptr;
}

// Detaching comes first and restores nothing, so changes made to the previous window stay.
// Attaching the same window again also tells it of a detach and takes a new snapshot, which makes
// its present look the one Cancel returns to.
void TfrmParamsControl::SetTraceList(IParamsControlWindow* window)
{
    Detach();
    window_ = window;
    restoreOnClose_ = true;
    ComboBoxTrace->clear();
    for (QComboBox* list : {ComboBoxFreqAcc, ComboBoxTrace, ColorBoxLineColor, ComboBoxLineWidth, ComboBoxLineStyle})
        list->setEnabled(window != nullptr);
    if (!window) {
        for (QComboBox* list : {ComboBoxFreqAcc, ColorBoxLineColor, ComboBoxLineWidth, ComboBoxLineStyle})
            list->setCurrentIndex(-1);
        return;
    }
    saved_ = DisplaySnapshot::Take(*window);
    for (int i = 0; i < window->GetTraceCount(); ++i) {
        TracePen pen;
        std::string title;
        window->GetTracePen(i, pen, title);
        // The trace index travels as the item's data, and the other methods address the trace by
        // it.
        ComboBoxTrace->addItem(QString::fromStdString(title), i);
    }
    // The list knows two precisions: above 3 shows "1 Гц", else "1 КГц". Apply writes them back as
    // 6 and 3, so a precision of 4 would become 6 with the first change.
    ComboBoxFreqAcc->setCurrentIndex(saved_.precision > 3 ? 1 : 0);
    ComboBoxTrace->setCurrentIndex(ComboBoxTrace->count() > 0 ? 0 : -1);
    // Called directly, because setting the index above doesn't emit activated.
    TraceChanged();
}

// Selects the entry of a colour, making or reusing the custom entry when the colour isn't in the
// list. The next unlisted colour overwrites that entry, so the list grows by one at most.
void TfrmParamsControl::SelectColor(TColor color)
{
    int index = ColorBoxLineColor->findData(color);
    if (index < 0) {
        // One custom entry, before "Другой...", holds a colour not in the list.
        index = ColorBoxLineColor->findText(CustomColor);
        if (index < 0) {
            // With 20 standard colours "Другой..." is at index 20; the custom entry takes 20 and
            // moves it to 21, so it stays last.
            index = ColorBoxLineColor->count() - 1;
            ColorBoxLineColor->insertItem(index, CustomColor);
        }
        ColorBoxLineColor->setItemData(index, color);
        ColorBoxLineColor->setItemIcon(index, Swatch(color));
    }
    ColorBoxLineColor->setCurrentIndex(index);
}

// Shows the chosen trace's pen in the lists. When the window returns anything but 0 for the trace,
// the lists stay as they are.
void TfrmParamsControl::TraceChanged()
{
    TracePen pen;
    std::string title;
    if (!window_ || window_->GetTracePen(ComboBoxTrace->currentData().toInt(), pen, title) != 0)
        return;
    SelectColor(pen.color);
    // Widths count from 1 and rows from 0: width 3 selects row 2.
    ComboBoxLineWidth->setCurrentIndex(pen.width - 1);
    ComboBoxLineStyle->setCurrentIndex(pen.style);
    // A style can be chosen for width 1 only; WidthChanged keeps the same rule when the user picks
    // a width.
    ComboBoxLineStyle->setEnabled(pen.width == 1);
}

void TfrmParamsControl::WidthChanged()
{
    ComboBoxLineStyle->setEnabled(ComboBoxLineWidth->currentIndex() == 0);
    Apply();
}

// "Другой..." carries no colour of its own, so it must be replaced by a real entry before Apply
// reads the current data. A cancelled colour dialog gives an invalid colour, and the trace's
// present colour is selected again.
void TfrmParamsControl::ColorChosen()
{
    if (ColorBoxLineColor->currentText() == OtherColor) {
        TracePen pen;
        std::string title;
        window_->GetTracePen(ComboBoxTrace->currentData().toInt(), pen, title);
        const QColor chosen = QColorDialog::getColor(components::ToQColor(pen.color), this);
        SelectColor(chosen.isValid() ? components::ToTColor(chosen) : pen.color);
    }
    Apply();
}

// Writes the whole pen from the three lists, whichever of them changed, and then the precision. A
// window without traces has no current trace, so only its precision is set.
void TfrmParamsControl::Apply()
{
    if (!window_)
        return;
    // A change makes closing restore again, until OK clears the flag.
    restoreOnClose_ = true;
    if (ComboBoxTrace->currentIndex() >= 0) {
        const TracePen pen{ColorBoxLineColor->currentData().toUInt(), ComboBoxLineStyle->currentIndex(),
                           ComboBoxLineWidth->currentIndex() + 1};
        window_->SetTracePen(ComboBoxTrace->currentData().toInt(), pen);
    }
    window_->SetFrequencyPrecision(ComboBoxFreqAcc->currentIndex() == 1 ? 6 : 3);
    window_->UpdateMemoryButtonImages();
}

void TfrmParamsControl::reject()
{
    // Every way of closing ends here: Esc, the caption button (through closeEvent), OK, Cancel.
    if (window_ && restoreOnClose_)
        saved_.Restore(*window_);
    // This hides the dialog, and hideEvent then clears window_, so the restore has to come before
    // it.
    QDialog::reject();
}

// Hiding only detaches: a plain hide() that doesn't pass through reject leaves the changes in the
// window.
void TfrmParamsControl::hideEvent(QHideEvent* event)
{
    if (!event->spontaneous()) // not when the desktop hides it with its owner
        Detach();
    QDialog::hideEvent(event);
}
