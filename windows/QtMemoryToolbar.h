#pragma once
// The toolbar "Память" (ToolbarMemo) of the measurement window's form: nine memory buttons
// (ToolButton6 … ToolButton14, hints "Память 1" … "Память 9"), each a QToolButton whose menu
// button opens the one source menu pumMemory: "Отобразить" (ShowMemoMenuItem), a separator and
// the six work traces as an exclusive group. A click on a button copies into its memory; the
// menu acts on the memory of the button it was opened from. Each button's glyph shows its
// source's colour over its memory's. Binding only: the rules are TraceMemories'. GUI thread
// only; a child of the form.
#include "windows/ChartView.h"
#include "windows/TraceMemories.h"

#include <QObject>
#include <QImage>

#include <utility>
#include <vector>

class QAction;
class QActionGroup;
class QMainWindow;
class QMenu;
class QToolBar;
class QToolButton;

namespace windows {

class QtMemoryToolbar : public QObject {
public:
    explicit QtMemoryToolbar(QMainWindow& form);
    void Bind(TraceMemories& memories, IChartPanel& chart);
    // Redraws the glyphs whose source's or memory's colour changed.
    void UpdateMemoryButtonImages();

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void UpdateMemoryButtonImage(int slot);
    void MenuOpens();

    QToolBar* bar;
    QMenu* menu;
    QAction* showItem;
    QActionGroup* sources;
    std::vector<QToolButton*> buttons;
    std::vector<QImage> patterns;
    std::vector<std::pair<TColor, TColor>> drawnColors; // per slot, source and memory
    int menuSlot = 0;
    TraceMemories* memories = nullptr;
    IChartPanel* chart = nullptr;
};

} // namespace windows
