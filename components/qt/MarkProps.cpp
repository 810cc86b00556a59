/*
 * Builds the marker dialog in code and runs it modally for one marker at a time. ShowModal creates
 * a model for the marker, fills the controls from it and blocks in exec(). Meanwhile an edit
 * gathers the controls into one MarkPropsControls record for the model, and a choice in the mode
 * tree goes to the model as a state number and decides which group boxes show. When the dialog
 * ends, the model's Close yields the result and the model is destroyed, so the handlers find none
 * between openings. The widgets, the tree selection and state_ live on.
 */
#include "components/qt/MarkProps.h"

#include "components/qt/MarkerImages.h"
#include "components/qt/QtHelpers.h"
#include "components/qt/ZlvSpinEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace components {

namespace {

constexpr int StateRole = Qt::UserRole;
// QComboBox::addItem stores its user data under Qt::UserRole, so this must keep that value for
// FillSeries and TraceOf to find the trace numbers.
constexpr int TraceRole = Qt::UserRole;
constexpr int HeadImage = 20;
constexpr int SwatchImage = 21;

// A selectable mode. The state number does not follow the picture order: the fixed level is state
// 4 but picture 1. In the table below, selectedImage is image + 7, the bold twin.
struct Leaf {
    const char* caption;
    int state;
    int image;
    int selectedImage;
};

struct Head {
    const char* caption;
    std::vector<Leaf> leaves;
};

// State numbers must be unique and not 0: heads carry 0, and TreeViewSelectItem matches items by
// this number alone.
const std::vector<Head>& ModeTree()
{
    static const std::vector<Head> tree = {
        {"Частота", {{"Свободное положение", 1, 0, 7}}},
        {"Уровень", {{"Минимум", 2, 2, 9}, {"Максимум", 3, 3, 10}, {"Фиксированный", 4, 1, 8}}},
        {"Разность уровней",
         {{"Минимум", 5, 5, 12}, {"Максимум", 6, 6, 13}, {"Фиксированная", 7, 4, 11}}},
    };
    return tree;
}

// The indexes are not checked, so they must lie within MarkerImageList. Qt takes the second pixmap
// while the item is selected; heads pass the same picture twice.
QIcon ModeIcon(int image, int selectedImage)
{
    const auto& images = MarkerImageList();
    QIcon icon(QPixmap::fromImage(images[image]));
    icon.addPixmap(QPixmap::fromImage(images[selectedImage]), QIcon::Selected);
    return icon;
}


QLabel* NamedLabel(QWidget* parent, const char* name, const char* text)
{
    auto* label = Named(new QLabel(parent), name);
    label->setText(QString::fromUtf8(text));
    return label;
}

TZlvSpinEdit* FractionEdit(QWidget* parent, const char* name)
{
    auto* edit = Named(new TZlvSpinEdit(parent), name);
    edit->SetIncrement(1);
    edit->SetMinValue(0);
    edit->SetMaxValue(6);
    edit->SetFormat(platform::TFloatFormat::ffFixed);
    edit->SetDigits(0);
    edit->setFixedWidth(60);
    return edit;
}

} // namespace

// The signals are connected last, so the defaults set while the controls are built reach no
// handler.
TMarkProperties::TMarkProperties(QWidget* parent) : QDialog(parent)
{
    setObjectName("TMarkProperties");
    setWindowTitle("Свойства маркера");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);

    auto* display = BuildGroup("GroupBox1", "Отображение");
    auto* displayLayout = new QGridLayout(display);
    fracDim_ = FractionEdit(display, "CSpinEditFracDim");
    fracDim1_ = FractionEdit(display, "CSpinEditFracDim1");
    auto* label7 = NamedLabel(display, "Label7", "Количество знаков дробной части частоты");
    auto* label9 = NamedLabel(display, "Label9", "Количество знаков дробной части значений");
    label7->setWordWrap(true);
    label9->setWordWrap(true);
    displayLayout->addWidget(label7, 0, 0);
    displayLayout->addWidget(fracDim_, 0, 1, Qt::AlignTop);
    displayLayout->addWidget(label9, 1, 0);
    displayLayout->addWidget(fracDim1_, 1, 1, Qt::AlignTop);
    displayLayout->setColumnStretch(0, 1);
    // The box stays hidden and outside the layout, but it carries showStat: ShowModal sets it from
    // the model and OnParamsChange sends it back, so editing another control does not lose the
    // flag.
    stat_ = Named(new QCheckBox(display), "CheckBoxStat");
    stat_->setText("Статистика (мин./ср.зн./макс./ср.кв.откл.)");
    stat_->hide();

    BuildTree();

    groupFreq_ = BuildGroup("GroupBoxFreq", "Частота");
    auto* freqLayout = new QHBoxLayout(groupFreq_);
    frequency_ = Named(new QLineEdit(groupFreq_), "EditFrequency");
    freqLayout->addWidget(frequency_);
    freqLayout->addWidget(NamedLabel(groupFreq_, "EditFrequencyUnits", "МГц"));

    groupDelta_ = BuildGroup("GroupBoxDelta", "Смещение");
    auto* deltaLayout = new QGridLayout(groupDelta_);
    deltaP_ = Named(new QLineEdit(groupDelta_), "EditDeltaP");
    deltaUnits_ = NamedLabel(groupDelta_, "EditDeltaPUnits", "ед. изм.");
    alignLeft_ = Named(new QRadioButton(groupDelta_), "RadioButtonDeltaAlignLeft");
    alignLeft_->setText("Слева");
    alignLeft_->setChecked(true);
    alignRight_ = Named(new QRadioButton(groupDelta_), "RadioButtonDeltaAlignRight");
    alignRight_->setText("Справа");
    deltaLayout->addWidget(deltaP_, 0, 0);
    deltaLayout->addWidget(deltaUnits_, 0, 1);
    deltaLayout->addWidget(alignLeft_, 1, 0);
    deltaLayout->addWidget(alignRight_, 1, 1);

    groupRange_ = BuildGroup("GroupBoxRange", "Диапазон");
    auto* rangeLayout = new QHBoxLayout(groupRange_);
    minFreq_ = Named(new QLineEdit(groupRange_), "EditMinFreq");
    maxFreq_ = Named(new QLineEdit(groupRange_), "EditMaxFreq");
    rangeLayout->addWidget(minFreq_);
    rangeLayout->addWidget(NamedLabel(groupRange_, "Label6", "÷"));
    rangeLayout->addWidget(maxFreq_);
    rangeLayout->addWidget(NamedLabel(groupRange_, "EditBandUnits", "МГц"));

    groupLink_ = BuildGroup("GroupBoxLink", "Привязка");
    auto* linkLayout = new QFormLayout(groupLink_);
    series1_ = Named(new QComboBox(groupLink_), "ComboBoxSeries1");
    series2_ = Named(new QComboBox(groupLink_), "ComboBoxSeries2");
    linkLayout->addRow(NamedLabel(groupLink_, "Label1", "Канал 1"), series1_);
    auto* label2 = NamedLabel(groupLink_, "Label2", "Канал 2");
    linkLayout->addRow(label2, series2_);
    // ShowLayout shows and hides only series2_ itself; this caption stays hidden in every mode.
    label2->hide();

    auto* ok = Named(new QPushButton(this), "BitBtnOK");
    ok->setText("OK");
    ok->setDefault(true);
    auto* cancel = Named(new QPushButton(this), "BitBtn1");
    cancel->setText("Отмена");

    // Hidden boxes take no room: the column closes up as the mode changes.
    auto* column = new QVBoxLayout;
    for (QGroupBox* box : {groupFreq_, groupDelta_, groupRange_, groupLink_})
        column->addWidget(box);
    column->addStretch();
    auto* left = new QVBoxLayout;
    left->addWidget(display);
    left->addWidget(tree_, 1);
    auto* top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addLayout(column, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addLayout(buttons);
    // Integer arithmetic: 576 × 490, the half pixel of 490.5 dropped.
    resize(384 * 3 / 2, 327 * 3 / 2);

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(tree_, &QTreeWidget::itemSelectionChanged, this, &TMarkProperties::TreeViewModeChange);
    // The casts give the braced list one element type, without which the loop does not compile.
    // textChanged also fires on setText, which is why ShowModal raises loading_ while it fills the
    // fields.
    for (QLineEdit* edit : {static_cast<QLineEdit*>(fracDim_), static_cast<QLineEdit*>(fracDim1_),
                            frequency_, deltaP_, minFreq_, maxFreq_})
        connect(edit, &QLineEdit::textChanged, this, &TMarkProperties::OnParamsChange);
    // activated, like clicked below, comes only from the user's action, so filling the boxes from
    // code does not call the handler.
    for (QComboBox* box : {series1_, series2_})
        connect(box, &QComboBox::activated, this, &TMarkProperties::OnParamsChange);
    for (QAbstractButton* button :
         {static_cast<QAbstractButton*>(alignLeft_), static_cast<QAbstractButton*>(alignRight_),
          static_cast<QAbstractButton*>(stat_)})
        connect(button, &QAbstractButton::clicked, this, &TMarkProperties::OnParamsChange);
}

TMarkProperties::~TMarkProperties() = default;

QGroupBox* TMarkProperties::BuildGroup(const char* name, const char* caption)
{
    auto* box = Named(new QGroupBox(this), name);
    box->setTitle(QString::fromUtf8(caption));
    return box;
}

// Items are told apart only by the number under StateRole. The user cannot collapse the heads, so
// the leaves stay in view once expanded.
void TMarkProperties::BuildTree()
{
    tree_ = Named(new QTreeWidget(this), "TreeViewMode");
    tree_->setHeaderHidden(true);
    tree_->setRootIsDecorated(false);
    tree_->setItemsExpandable(false);
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (const Head& head : ModeTree()) {
        auto* headItem = new QTreeWidgetItem(tree_, {QString::fromUtf8(head.caption)});
        headItem->setIcon(0, ModeIcon(HeadImage, HeadImage));
        headItem->setData(0, StateRole, 0);
        // Without ItemIsSelectable a click on a head can only leave the selection empty, which
        // TreeViewModeChange turns back into the previous mode.
        headItem->setFlags(Qt::ItemIsEnabled);
        for (const Leaf& leaf : head.leaves) {
            auto* item = new QTreeWidgetItem(headItem, {QString::fromUtf8(leaf.caption)});
            item->setIcon(0, ModeIcon(leaf.image, leaf.selectedImage));
            item->setData(0, StateRole, leaf.state);
        }
    }
    tree_->expandAll();
}

// Works through the tree's selection, so a real change of mode also runs TreeViewModeChange unless
// the tree's signals are blocked. A number that no leaf has changes nothing.
void TMarkProperties::TreeViewSelectItem(int stateIndex)
{
    if (stateIndex == 0)
        return; // heads are never selected
    for (QTreeWidgetItemIterator it(tree_); *it; ++it)
        if ((*it)->data(0, StateRole).toInt() == stateIndex) {
            tree_->setCurrentItem(*it);
            (*it)->setSelected(true);
        }
}

// Only visibility and the offset box's title change here; the hidden controls keep their contents,
// and OnParamsChange still sends them.
void TMarkProperties::ShowLayout(int state)
{
    const MarkModeLayout layout = MarkPropertiesModel::Layout(state);
    groupFreq_->setVisible(layout.freq);
    groupDelta_->setVisible(layout.delta);
    groupRange_->setVisible(layout.range);
    groupLink_->setVisible(layout.link);
    series2_->setVisible(layout.series2);
    groupDelta_->setTitle(QString::fromStdString(layout.deltaCaption));
}

// An empty selection counts as state 0, the same as a head. For a leaf, state_ is stored first, as
// it is the mode a later click on a head returns to.
void TMarkProperties::TreeViewModeChange()
{
    const QList<QTreeWidgetItem*> selected = tree_->selectedItems();
    const int state = selected.isEmpty() ? 0 : selected.front()->data(0, StateRole).toInt();
    if (state == 0) {
        // A click on a head leaves the mode as it was.
        const QSignalBlocker blocker(tree_);
        TreeViewSelectItem(state_);
        return;
    }
    state_ = state;
    ShowLayout(state);
    // TreeViewSelectItem is public and may run while the dialog is closed; then just the layout
    // and state_ follow.
    if (!model_)
        return;
    model_->SelectMode(state);
    deltaUnits_->setText(QString::fromStdString(model_->UnitsLabel()));
}

// With no current row the result is 0, so a box that FillSeries left blank reports trace 0.
int TMarkProperties::TraceOf(const QComboBox* box)
{
    return box->currentIndex() < 0 ? 0 : box->currentData(TraceRole).toInt();
}

// Sends the whole set of controls whichever one changed, then reads the units again, since the new
// parameters may alter them.
void TMarkProperties::OnParamsChange()
{
    // During ShowModal the fields are filled one by one. Passing them on at that point would mix
    // this marker's values with those left from the previous one.
    if (loading_ || !model_)
        return;
    MarkPropsControls c;
    c.frequency = frequency_->text().toStdString();
    c.deltaP = deltaP_->text().toStdString();
    c.minFreq = minFreq_->text().toStdString();
    c.maxFreq = maxFreq_->text().toStdString();
    c.freqFraction = fracDim_->Value();
    c.valueFraction = fracDim1_->Value();
    c.showStat = stat_->isChecked();
    c.alignRight = alignRight_->isChecked();
    c.linkTrace = TraceOf(series1_);
    c.deltaTrace = TraceOf(series2_);
    model_->ParamsChange(c);
    deltaUnits_->setText(QString::fromStdString(model_->UnitsLabel()));
}

// Needs model_, which supplies the rows. Each row keeps its trace number as item data, so the row
// order carries no meaning.
void TMarkProperties::FillSeries(QComboBox* box, int selectedTrace)
{
    box->clear();
    for (const MarkTraceItem& item : model_->Traces()) {
        box->addItem(QIcon(QPixmap::fromImage(TintedMarkerImage(SwatchImage, item.color))),
                     QString::fromStdString(item.title), item.trace);
        // If two rows had the same trace number, the later one would end up current.
        if (item.trace == selectedTrace)
            box->setCurrentIndex(box->count() - 1);
    }
    // Adding the first row to an empty box makes it current by itself. With traces 1, 2 and 3 and
    // selectedTrace 5, row 0 would look chosen, so the box is set to show none.
    if (box->findData(selectedTrace, TraceRole) < 0)
        box->setCurrentIndex(-1);
}

// The order matters: loading_ goes up before the first setText, the model exists before FillSeries
// asks it for traces, and loading_ comes down before exec() so that the user's edits get through.
std::optional<SMarkParams> TMarkProperties::ShowModal(CMarker& marker)
{
    loading_ = true;
    model_ = std::make_unique<MarkPropertiesModel>(marker, SystemDecimalSeparator());
    tree_->expandAll();
    const MarkPropsControls c = model_->Controls();
    FillSeries(series1_, c.linkTrace);
    FillSeries(series2_, c.deltaTrace);
    fracDim_->SetValue(c.freqFraction);
    fracDim1_->SetValue(c.valueFraction);
    (c.alignRight ? alignRight_ : alignLeft_)->setChecked(true);
    frequency_->setText(QString::fromStdString(c.frequency));
    deltaP_->setText(QString::fromStdString(c.deltaP));
    minFreq_->setText(QString::fromStdString(c.minFreq));
    maxFreq_->setText(QString::fromStdString(c.maxFreq));
    // TreeViewModeChange does not look at loading_: if the tree still shows another mode from the
    // last opening, it runs here, switches the layout and hands the new model the state just read
    // from it.
    TreeViewSelectItem(model_->ModeState());
    // Needed in its own right: when the marker has the mode already selected, no selection signal
    // comes and the units would remain those of the previous marker.
    deltaUnits_->setText(QString::fromStdString(model_->UnitsLabel()));
    stat_->setChecked(c.showStat);
    loading_ = false;
    const bool accepted = exec() == QDialog::Accepted;
    // Close runs for both outcomes, since edits have already gone to the model during exec() and a
    // cancelled dialog has to be told apart from an accepted one.
    std::optional<SMarkParams> result = model_->Close(accepted);
    // From here both handlers stop at their check for a model, so changes to the controls while
    // the dialog is closed go nowhere.
    model_.reset();
    return result;
}

} // namespace components
