/*
 * Builds the widgets of one chart marker and translates what the user does with them into calls of
 * its CMarker. The knob, frame, labels, icon and editor have this object as their event filter:
 * eventFilter finds the part by its widget, a handler for that part converts positions and keys,
 * and a result of true keeps the event from the widget. In the other direction, texts, colours and
 * extrema arrive through the part interfaces, where remembered values cut out repeated work. The
 * dragged_ flag, shared by knob, frame and labels, tells a click from a drag.
 */
#include "components/qt/QtMarkerFace.h"

#include "components/qt/MarkerImages.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include <qcustomplot.h>

namespace components {

namespace {

// A TColor keeps blue in its high byte and red in its low one, so 0x80FFFF is red 255, green 255,
// blue 128.
const QColor ExtremaColor(255, 255, 128); // TColor 0x80FFFF

MarkerButton ButtonOf(Qt::MouseButton button)
{
    if (button == Qt::LeftButton)
        return MarkerButton::Left;
    if (button == Qt::RightButton)
        return MarkerButton::Right;
    return MarkerButton::Other;
}

// The key of the focused knob as the marker takes it; 0 for keys it does not use.
int KnobKey(const QKeyEvent& event)
{
    const int key = event.key();
    const bool ctrl = event.modifiers() & Qt::ControlModifier;
    if (key == Qt::Key_Left)
        return MarkerKeyLeft;
    if (key == Qt::Key_Right)
        return MarkerKeyRight;
    // Qt's codes for the letter keys equal their capital ASCII codes, so they pass unchanged, with
    // or without Ctrl.
    if (key == Qt::Key_A || key == Qt::Key_T || key == Qt::Key_V)
        return key;
    // The same keys in the Russian layout ("Ф", "Е", "М"), which report their letters.
    if (key == 0x0424)
        return 'A';
    if (key == 0x0415)
        return 'T';
    if (key == 0x041C)
        return 'V';
    // Digits count only with Ctrl: Ctrl+3 gives '1' + 2 = '3', while a plain 3 falls through to 0
    // and stays with the knob.
    if (ctrl && key >= Qt::Key_1 && key <= Qt::Key_9)
        return '1' + (key - Qt::Key_1);
    return 0;
}

QCPGraph* TriangleGraph(QCustomPlot* plot, VertAxis axis, QCPScatterStyle::ScatterShape shape)
{
    // The value axis is fixed here, when the graph is made; SetPoints later replaces only the
    // data.
    QCPGraph* graph =
        plot->addGraph(plot->xAxis, axis == VertAxis::Right ? plot->yAxis2 : plot->yAxis);
    graph->setLineStyle(QCPGraph::lsNone);
    graph->setScatterStyle(QCPScatterStyle(shape, QPen(Qt::black), QBrush(ExtremaColor), 9));
    // By default the plot lists each new graph in its legend; these are mere marks on a trace.
    graph->removeFromLegend();
    return graph;
}

void SetPoints(QCPGraph* graph, const std::vector<ExtremumPoint>& points)
{
    QVector<double> keys, values;
    for (const ExtremumPoint& point : points) {
        keys.push_back(point.x);
        values.push_back(point.y);
    }
    // The last argument promises keys already in ascending order, so QCustomPlot does not sort
    // them: the points must come ordered by x.
    graph->setData(keys, values, true);
}

} // namespace

class QtMarkerFace::KnobPart : public RMObject<TExPanel, IMarkerKnob> {
public:
    using RMObject::RMObject;
    void SetColor(TColor color) override
    {
        Control()->SetColors(ToQColor(color), ToQColor(clFuchsia));
    }
    void TakeFocus() override { Control()->setFocus(Qt::MouseFocusReason); }
};

// The markers set every line's text after every sweep: the label is sized again only when its
// text changes.
void ChartLabel::SetText(const std::string& text)
{
    // text_ starts without a value, so even an empty first text is passed on to the label.
    if (!Control() || text_ == text)
        return;
    text_ = text;
    Control()->setText(QString::fromStdString(text));
    Control()->adjustSize();
}

void ChartLabel::SetColor(TColor color)
{
    // Every layout of the frame sets the colours again: a new palette only for a new colour.
    if (color_ == color)
        return;
    color_ = color;
    QPalette palette = Control()->palette();
    palette.setColor(QPalette::WindowText, ToQColor(color));
    Control()->setPalette(palette);
}

void FillMarkerMenu(QMenu* menu, const std::vector<MarkerMenuItem>& items, QObject* context,
                    const std::function<void(MarkerCommand, int)>& chosen)
{
    // Walks the items in order and calls itself for a submenu, handing down the same context and
    // callback, so a choice at any depth ends in the one `chosen`. An item whose caption is "-"
    // becomes a separator whatever its other fields hold.
    for (const MarkerMenuItem& item : items) {
        const QString caption = QString::fromStdString(item.caption);
        if (item.caption == "-") {
            menu->addSeparator();
        } else if (!item.submenu.empty()) {
            FillMarkerMenu(menu->addMenu(caption), item.submenu, context, chosen);
        } else {
            QAction* action = menu->addAction(caption);
            action->setEnabled(item.enabled);
            action->setCheckable(item.checkable);
            action->setChecked(item.checked);
            const MarkerCommand command = item.command;
            const int tag = item.tag;
            // The lambda holds copies of the callback, command and tag, because the menu may still
            // be open after `items` is gone.
            QObject::connect(action, &QAction::triggered, context,
                             [chosen, command, tag] { chosen(command, tag); });
        }
    }
}

class QtMarkerFace::IconPart : public RMObject<QLabel, IMarkerIcon> {
public:
    using RMObject::RMObject;
    void SetPicture(const MarkerIconPicture& picture) override
    {
        // The pixmap is built again only for a different picture; the first call always builds it,
        // as shown_ is still empty.
        if (shown_ && *shown_ == picture)
            return;
        shown_ = picture;
        Control()->setPixmap(MarkerIconPixmap(picture));
    }

private:
    std::optional<MarkerIconPicture> shown_;
};

class QtMarkerFace::LinkPart : public ChartObject<ShapeWidget, ILinkLine> {
public:
    using ChartObject::ChartObject;
    void SetStyle(bool solid, TColor color) override
    {
        Control()->SetBrush(QColor());
        Control()->SetPen(ToQColor(color), solid ? Qt::SolidLine : Qt::DotLine);
    }
};

class QtMarkerFace::EditorPart : public RMObject<QLineEdit, IMarkerEditor> {
public:
    using RMObject::RMObject;
    void SetText(const std::string& text) override
    {
        Control()->setText(QString::fromStdString(text));
    }
    std::string Text() const override { return Control()->text().toStdString(); }
    void SetError(bool error) override
    {
        QPalette palette = Control()->palette();
        palette.setColor(QPalette::Text, error ? Qt::red : Qt::black);
        Control()->setPalette(palette);
    }
    void TakeFocus() override { Control()->setFocus(Qt::OtherFocusReason); }
    bool HasFocus() const override { return Control() && Control()->hasFocus(); }
};

QtMarkerFace::QtMarkerFace(QCustomPlot* plot, const IChartView& view, CMarker& marker)
    : plot_(plot),
      marker_(marker),
      line_(std::make_unique<RMObject<ShapeWidget>>(plot, 10, 1, 0, 0)),
      knob_(std::make_unique<KnobPart>(plot, 20, 20, 0, 0)),
      frame_(std::make_unique<RMObject<ShapeWidget>>(plot, 40, 40, 0, 0)),
      icon_(std::make_unique<IconPart>(plot, 16, 16, 0, 0)),
      rangeBar_(std::make_unique<ChartObject<ShapeWidget>>(plot, view, 2, 1, 0, 0)),
      link_(std::make_unique<LinkPart>(plot, view, 2, 1, 0, 0)),
      editor_(std::make_unique<EditorPart>(plot, 15, 40, 0, 0))
{
    // The name is read while the face is being built, so the marker must already have it; the
    // object names below are made from it once and do not follow a later change.
    const QString name = QString::fromStdString(marker.Name());
    line_->Control()->SetBrush(Qt::black);
    TExPanel* knob = knob_->Control();
    knob->setObjectName("MarkerKnob" + name);
    knob->SetCaption(name);
    knob->setCursor(Qt::SplitHCursor);
    // Only parts with this filter report to the marker; the line, range bar and link line get none
    // here.
    knob->installEventFilter(this);
    frame_->Control()->setObjectName("MarkerFrame" + name);
    frame_->Control()->SetBrush(QColor());
    frame_->Control()->installEventFilter(this);
    for (int line = 0; line < MarkerLineCount; ++line) {
        labels_[line] = std::make_unique<ChartLabel>(plot, 15, 40, 0, 0);
        QLabel* label = labels_[line]->Control();
        // For a marker named 2 the first label becomes "MarkerLabel2_0".
        label->setObjectName(QStringLiteral("MarkerLabel%1_%2").arg(name).arg(line));
        label->installEventFilter(this);
    }
    icon_->Control()->setObjectName("MarkerIcon" + name);
    icon_->Control()->installEventFilter(this);
    rangeBar_->Control()->SetBrush(ToQColor(clYellow));
    rangeBar_->Control()->SetPen(ToQColor(clYellow));
    QLineEdit* editor = editor_->Control();
    editor->setObjectName("MarkerEditor" + name);
    editor->setFrame(false);
    editor->installEventFilter(this);
}

// The parts are destroyed after this body, while their events can still come to this filter. The
// flag makes eventFilter return before it touches a part that is already gone or calls the marker.
// The graphs belong to the plot, not to a member, so they are removed by hand.
QtMarkerFace::~QtMarkerFace()
{
    destroying_ = true; // parts send focus events while they go
    RemoveExtrema();
}

IRMObject& QtMarkerFace::Line()
{
    return *line_;
}

IMarkerKnob& QtMarkerFace::Knob()
{
    return *knob_;
}

IRMObject& QtMarkerFace::Frame()
{
    return *frame_;
}

IMarkerLabel& QtMarkerFace::Label(int line)
{
    // The index is not checked: it must be from 0 to MarkerLineCount - 1.
    return *labels_[line];
}

IMarkerIcon& QtMarkerFace::Icon()
{
    return *icon_;
}

IRMObject& QtMarkerFace::RangeBar()
{
    return *rangeBar_;
}

ILinkLine& QtMarkerFace::LinkLine()
{
    return *link_;
}

IMarkerEditor& QtMarkerFace::Editor()
{
    return *editor_;
}

void QtMarkerFace::ShowExtrema(const TraceExtrema& extrema, VertAxis axis)
{
    // The graphs are made on the first call, and `axis` counts only then. To show the extrema on
    // the other axis, RemoveExtrema has to come first.
    if (!minima_) {
        minima_ = TriangleGraph(plot_, axis, QCPScatterStyle::ssTriangleInverted);
        maxima_ = TriangleGraph(plot_, axis, QCPScatterStyle::ssTriangle);
    } else if (shownExtrema_ == extrema) {
        return; // nothing new: no replot, so a redraw that updates the markers ends here
    }
    shownExtrema_ = extrema;
    SetPoints(minima_, extrema.minima);
    SetPoints(maxima_, extrema.maxima);
    // A queued replot returns at once, and several requests before the next pass of the event loop
    // end in one drawing.
    plot_->replot(QCustomPlot::rpQueuedReplot);
}

void QtMarkerFace::RemoveExtrema()
{
    // Without graphs there is nothing to erase, so repeated calls cost no replot.
    if (!minima_ && !maxima_)
        return;
    // Each pointer is tested on its own, since a QPointer turns null when the plot has deleted its
    // graph.
    for (QCPGraph* graph : {minima_.data(), maxima_.data()})
        if (graph)
            plot_->removeGraph(graph);
    minima_ = nullptr;
    maxima_ = nullptr;
    shownExtrema_ = {};
    plot_->replot(QCustomPlot::rpQueuedReplot);
}

void QtMarkerFace::MoveCursor(int dx, int dy)
{
    QCursor::setPos(QCursor::pos() + QPoint(dx, dy));
}

void QtMarkerFace::PopupMenu(const std::vector<MarkerMenuItem>& items)
{
    // popup() returns while the menu is still open, so the menu lives on the heap and deletes
    // itself on closing. As a child of the knob it also goes when the knob does, and the knob as
    // context ends the connections that use `this`.
    auto* menu = new QMenu(knob_->Control());
    menu->setObjectName("MarkerMenu");
    menu->setAttribute(Qt::WA_DeleteOnClose);
    FillMarkerMenu(menu, items, knob_->Control(),
                   [this](MarkerCommand command, int tag) { marker_.MenuCommand(command, tag); });
    menu->popup(QCursor::pos());
}

bool QtMarkerFace::eventFilter(QObject* watched, QEvent* event)
{
    if (destroying_)
        return false;
    if (watched == knob_->Control())
        return KnobEvent(event);
    // Line -1 stands for the frame itself; labels pass their own index from 0 up.
    if (watched == frame_->Control())
        return FrameEvent(frame_->Control(), -1, event);
    if (watched == icon_->Control())
        return IconEvent(event);
    if (watched == editor_->Control())
        return EditorEvent(event);
    for (int line = 0; line < MarkerLineCount; ++line)
        if (watched == labels_[line]->Control())
            return FrameEvent(labels_[line]->Control(), line, event);
    return false;
}

// Press, move and release on a part; true when the event was a mouse event.
bool QtMarkerFace::MouseEvent(QWidget* sender, MarkerPart part, int line, QEvent* event,
                              QPoint local)
{
    // The cast pointer is used only inside the three mouse cases, where the event really is a
    // QMouseEvent.
    auto* mouse = static_cast<QMouseEvent*>(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Each press starts a new gesture. Press and release with no move between count as a
        // click; a single move event in between, however short, makes it a drag.
        dragged_ = false;
        marker_.MetOnMouseDown(part, line, ButtonOf(mouse->button()), local.x(), local.y());
        return true;
    case QEvent::MouseMove:
        dragged_ = true;
        marker_.MetOnMouseMove(part, local.x(), local.y(), mouse->buttons() & Qt::LeftButton,
                               mouse->modifiers() & Qt::ShiftModifier);
        return true;
    case QEvent::MouseButtonRelease: {
        // Releasing another button is swallowed without telling the marker, so a left drag goes
        // on.
        if (mouse->button() != Qt::LeftButton)
            return true;
        // The marker hears of the release first, so its drag is over before a click is reported.
        marker_.MetOnMouseUp();
        // The test needs the position in the sender's own coordinates; `local` may be in the
        // frame's, as it is for labels.
        const bool clicked = !dragged_ && sender->rect().contains(mouse->position().toPoint());
        if (clicked && part == MarkerPart::Knob)
            marker_.MetOnClick();
        else if (clicked && line == MarkerArgumentLine)
            marker_.MetOnLabelClick();
        return true;
    }
    default:
        return false;
    }
}

bool QtMarkerFace::KnobEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
        // Focus events are reported but not consumed, so the widget still handles its own change
        // of focus.
        marker_.OnEnter();
        return false;
    case QEvent::FocusOut:
        marker_.OnExit();
        return false;
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // Keys the marker does not use go on to the knob, which keeps the normal handling such as
        // Tab.
        const int markerKey = KnobKey(*key);
        if (markerKey == 0)
            return false;
        marker_.KeyDown(markerKey, key->modifiers() & Qt::ControlModifier);
        return true;
    }
    default: {
        const bool mouse = event->type() == QEvent::MouseButtonPress
                           || event->type() == QEvent::MouseMove
                           || event->type() == QEvent::MouseButtonRelease;
        // The && keeps the cast away from events that are not mouse events.
        return mouse
               && MouseEvent(knob_->Control(), MarkerPart::Knob, -1, event,
                             static_cast<QMouseEvent*>(event)->position().toPoint());
    }
    }
}

// The frame and its labels: positions in the frame's coordinates.
bool QtMarkerFace::FrameEvent(QWidget* sender, int line, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseMove
        && event->type() != QEvent::MouseButtonRelease)
        return false;
    // Goes through the plot because labels and frame are siblings on it. With the frame at (100,
    // 60) and a label at (104, 80), a press at (3, 5) in the label is (107, 85) in the plot and
    // (7, 25) in the frame.
    const QPoint inChart =
        sender->mapTo(plot_, static_cast<QMouseEvent*>(event)->position().toPoint());
    const QPoint inFrame = inChart - frame_->Control()->pos();
    return MouseEvent(sender, line < 0 ? MarkerPart::Frame : MarkerPart::Label, line, event,
                      inFrame);
}

bool QtMarkerFace::IconEvent(QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove
        && type != QEvent::MouseButtonRelease)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    // The marker gets icon positions in the plot's coordinates, so they do not depend on where the
    // icon itself stands at that moment.
    const QPoint p = icon_->Control()->mapTo(plot_, mouse->position().toPoint());
    if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton)
        marker_.IndOnMouseDown(p.x(), p.y());
    else if (type == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton))
        marker_.IndOnMouseMove(p.x(), p.y());
    else if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton)
        marker_.IndOnMouseUp(p.x(), p.y());
    // Other buttons and moves without the left button are consumed too, though the marker is not
    // told of them.
    return true;
}

bool QtMarkerFace::EditorEvent(QEvent* event)
{
    // Leaving the editor is reported to the marker, and the line edit still gets the event to
    // finish its own focus handling.
    if (event->type() == QEvent::FocusOut) {
        marker_.EditExit();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Arrows, Home and End carry no text and go straight to the line edit. Delete does carry a
    // control character, so it is named separately; Backspace also carries one and is put to the
    // marker below.
    if (key->text().isEmpty() || key->key() == Qt::Key_Delete)
        return false;
    // The marker's answer is turned round: true from EditKeyPress lets the key reach the line
    // edit, false swallows it. The cursor position is the one before the key takes effect.
    return !marker_.EditKeyPress(key->text().toStdString(), editor_->Control()->cursorPosition());
}

} // namespace components
