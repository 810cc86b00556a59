/*
 * Builds the memory buttons and their shared menu, passes clicks on to the trace memories and
 * draws the button glyphs. The constructor only creates the widgets; Bind supplies the logic and
 * the chart, and before it the menu's state is not refreshed and no glyph is drawn. The event
 * filter notes in menuSlot which button was pressed, and every menu handler acts on that slot.
 * Glyphs are redrawn from the chart's current colours, one after a change of source, or all on
 * request.
 */
#include "windows/QtMemoryToolbar.h"

#include "components/qt/ColorValue.h"
#include "components/qt/QtHelpers.h"

#include <QAction>
#include <QActionGroup>
#include <QEvent>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QToolBar>
#include <QToolButton>

namespace windows {

namespace {

// Side of the square glyph in pixels. The points in TracePart are written for 20, so they must
// change with it.
constexpr int GlyphSize = 20;

QImage Blank()
{
    QImage image(GlyphSize, GlyphSize, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels until it is filled.
    image.fill(Qt::transparent);
    return image;
}

// A polyline across the glyph in white, which the tint turns into the colour asked for.
QImage TracePart(int top)
{
    QImage image = Blank();
    QPainter painter(&image);
    painter.setPen(QPen(Qt::white, 2));
    // The line spans five rows of points: top 3 gives y from 3 to 7, top 8 gives 8 to 12, which
    // puts the source part above the memory part.
    const QPoint points[] = {{2, top + 4}, {6, top}, {10, top + 3}, {14, top}, {18, top + 2}};
    painter.drawPolyline(points, 5);
    return image;
}

// The memo patterns: 0 the base, 1 … 9 the memory numbers, 10 the source part, 11 the memory
// part. The base's top-left pixel is the transparent colour.
std::vector<QImage> MemoPatterns()
{
    std::vector<QImage> images;
    QImage base(GlyphSize, GlyphSize, QImage::Format_ARGB32);
    base.fill(QColor(255, 0, 255));
    {
        QPainter painter(&base);
        painter.setPen(QColor(128, 128, 128));
        painter.setBrush(QColor(250, 250, 250));
        // The outline runs from pixel 1 to 1 + 17 = 18, so a border one pixel wide, with the
        // top-left pixel in it, keeps the transparent colour.
        painter.drawRect(1, 1, GlyphSize - 3, GlyphSize - 3);
    }
    images.push_back(base);
    for (int number = 1; number <= TraceMemories::Count; ++number) {
        QImage image = Blank();
        QPainter painter(&image);
        QFont font("Arial");
        font.setPixelSize(9);
        font.setBold(true);
        // Without smoothing the digit has no half-transparent edge pixels.
        font.setStyleStrategy(QFont::NoAntialias);
        painter.setFont(font);
        painter.setPen(Qt::black);
        // Rows 9 to 18 and columns 0 to 17: the digit sits in the lower right corner, inside the
        // frame.
        painter.drawText(QRect(0, GlyphSize - 11, GlyphSize - 2, 10), Qt::AlignRight | Qt::AlignBottom,
                         QString::number(number));
        images.push_back(image);
    }
    // The order of the pushes makes the indices: the base and nine numbers take 0 to 9, so these
    // two land at 10 and 11.
    images.push_back(TracePart(3));
    images.push_back(TracePart(8));
    return images;
}

} // namespace

QtMemoryToolbar::QtMemoryToolbar(QMainWindow& form)
    : QObject(&form), bar(form.addToolBar(QString::fromUtf8("Память"))), menu(new QMenu(&form)),
      sources(new QActionGroup(menu)), patterns(MemoPatterns())
{
    bar->setObjectName("ToolbarMemo");
    menu->setObjectName("pumMemory");
    showItem = menu->addAction(QString::fromUtf8("Отобразить"));
    showItem->setObjectName("ShowMemoMenuItem");
    showItem->setCheckable(true);
    menu->addSeparator();
    sources->setExclusive(true);
    for (const TraceMemories::WorkSeries& series : TraceMemories::Sources()) {
        QAction* item = menu->addAction(QString::fromUtf8(series.name));
        item->setCheckable(true);
        // The series index travels with the item; MenuOpens compares it and the handler in Bind
        // passes it to SetSource.
        item->setData(series.index);
        sources->addAction(item);
    }
    for (int slot = 0; slot < TraceMemories::Count; ++slot) {
        auto* button = new QToolButton(bar);
        button->setObjectName(QString::fromStdString(TraceMemories::ButtonName(slot)));
        button->setToolTip(QString::fromUtf8("Память %1").arg(slot + 1));
        button->setPopupMode(QToolButton::MenuButtonPopup);
        button->setMenu(menu);
        // The filter sees the press before the button handles it, so menuSlot is already right
        // when the menu opens.
        button->installEventFilter(this);
        bar->addWidget(button);
        buttons.push_back(button);
    }
    connect(menu, &QMenu::aboutToShow, this, [this] { MenuOpens(); });
}

// To be called once, since each call adds connections and a second would make one click copy
// twice. Both objects are borrowed and must outlive the toolbar's use of them.
void QtMemoryToolbar::Bind(TraceMemories& logic, IChartPanel& panel)
{
    memories = &logic;
    chart = &panel;
    for (int slot = 0; slot < TraceMemories::Count; ++slot)
        connect(buttons[slot], &QToolButton::clicked, this, [this, slot] { memories->CopyInto(slot); });
    // triggered comes from the user's choice and not from setChecked, so the ticks set in
    // MenuOpens do not write back to the memories.
    connect(showItem, &QAction::triggered, this, [this](bool on) { memories->SetMemoryShown(menuSlot, on); });
    connect(sources, &QActionGroup::triggered, this, [this](QAction* item) {
        memories->SetSource(menuSlot, item->data().toInt());
        UpdateMemoryButtonImage(menuSlot);
    });
    UpdateMemoryButtonImages();
}

bool QtMemoryToolbar::eventFilter(QObject* watched, QEvent* event)
{
    // The menu is shared: it belongs to the button last pressed.
    if (event->type() == QEvent::MouseButtonPress)
        for (int slot = 0; slot < TraceMemories::Count; ++slot)
            if (buttons[slot] == watched)
                menuSlot = slot;
    // The press is only noted, not consumed: the button still reacts to it.
    return QObject::eventFilter(watched, event);
}

void QtMemoryToolbar::MenuOpens()
{
    if (!memories)
        return;
    // The ticks still show the button that used the menu last, so they are set anew from the
    // memories at each opening.
    showItem->setChecked(memories->MemoryShown(menuSlot));
    for (QAction* item : sources->actions())
        item->setChecked(item->data().toInt() == memories->Source(menuSlot));
}

void QtMemoryToolbar::UpdateMemoryButtonImages()
{
    for (int slot = 0; slot < TraceMemories::Count; ++slot)
        UpdateMemoryButtonImage(slot);
}

void QtMemoryToolbar::UpdateMemoryButtonImage(int slot)
{
    if (!chart || slot < 0 || slot >= TraceMemories::Count)
        return;
    const std::pair colors{chart->Series(memories->Source(slot)).Color(),
                           chart->Series(TraceMemories::SeriesOf(slot)).Color()};
    // Adds entries at the first call only; the starting pair stands for a glyph not drawn yet.
    drawnColors.resize(TraceMemories::Count, {~0u, ~0u});
    // Skips building an image when neither colour has changed, which keeps a refresh of all the
    // buttons cheap.
    if (drawnColors[slot] == colors)
        return;
    drawnColors[slot] = colors;
    const QImage glyph = components::MakeButtonGlyph(patterns, components::ToQColor(colors.first),
                                                     components::ToQColor(colors.second), slot);
    buttons[slot]->setIcon(QIcon(QPixmap::fromImage(glyph)));
}

} // namespace windows
