#pragma once
// The visual parts of one chart marker as its logic (CMarker) drives them: the vertical line,
// the knob with the marker's name, the label frame with its twenty value labels and its mode
// icon, the range bar, the link line, the in-place argument editor, the autosearch's triangle
// series, the popup menu and the mouse cursor. The chart's toolkit implements one face per
// marker (components/qt/QtMarkerFace.h) and passes the user's mouse, key and menu actions to the
// marker's handlers; tests implement it over plain numbers. Positions are chart pixels.
#include "components/core/ChartView.h"
#include "components/core/MarkerSearch.h"
#include "components/core/RMObject.h"

#include <memory>
#include <string>
#include <vector>

namespace components {

class IMarkerKnob : public virtual IRMObject {
public:
    // The knob's colour: clBlue while it has the focus, clNavy otherwise.
    virtual void SetColor(TColor color) = 0;
    virtual void TakeFocus() = 0;
};

class IMarkerLabel : public virtual IRMObject {
public:
    virtual void SetText(const std::string& text) = 0;
    virtual void SetColor(TColor color) = 0;
};

// The frame's 16×16 icon: a picture of the marker dialog's image list tinted with a colour,
// and in the difference mode a second tinted picture drawn over it (overlay −1: none).
struct MarkerIconPicture {
    int base = 7;
    TColor baseTint = clGray;
    int overlay = -1;
    TColor overlayTint = clGray;

    bool operator==(const MarkerIconPicture&) const = default;
};

class IMarkerIcon : public virtual IRMObject {
public:
    virtual void SetPicture(const MarkerIconPicture& picture) = 0;
};

// The link line: dotted black while it runs to the mouse, solid fuchsia onto another marker.
class ILinkLine : public virtual IRMObject {
public:
    virtual void SetStyle(bool solid, TColor color) = 0;
};

class IMarkerEditor : public virtual IRMObject {
public:
    virtual void SetText(const std::string& text) = 0;
    virtual std::string Text() const = 0;
    // Red text after a text that is no number, black otherwise.
    virtual void SetError(bool error) = 0;
    virtual void TakeFocus() = 0;
    virtual bool HasFocus() const = 0;
};

// What a menu item does; the face hands the chosen item's command and tag back to the marker.
enum class MarkerCommand {
    None,          // separators and submenu heads
    Properties,    // "Свойства..."
    Active,        // "Активный"
    TraceLabel,    // hide one trace's line (tag the line), or show all (tag −1)
    ExtremeMode,   // "Автопоиск"
    Tracking,      // "Слежение"
    SetMode,       // tag: the TMarkAction
    ResetAll,      // "Сбросить все маркеры"
    SetSeries,     // tag: the trace number
};

struct MarkerMenuItem {
    MarkerMenuItem(std::string caption, MarkerCommand command = MarkerCommand::None, int tag = 0,
                   bool enabled = true)
        : caption(std::move(caption)), command(command), tag(tag), enabled(enabled)
    {
    }
    // An item with a check box, checked or not.
    MarkerMenuItem(std::string caption, MarkerCommand command, int tag, bool enabled, bool checked)
        : caption(std::move(caption)), command(command), tag(tag), enabled(enabled),
          checkable(true), checked(checked)
    {
    }

    std::string caption; // "-" for a separator
    MarkerCommand command;
    int tag;
    bool enabled;
    bool checkable = false;
    bool checked = false;
    std::vector<MarkerMenuItem> submenu;
};

class IMarkerFace {
public:
    virtual ~IMarkerFace() = default;
    virtual IRMObject& Line() = 0;
    virtual IMarkerKnob& Knob() = 0;
    virtual IRMObject& Frame() = 0;
    virtual IMarkerLabel& Label(int line) = 0; // lines 0 … 19
    virtual IMarkerIcon& Icon() = 0;
    virtual IRMObject& RangeBar() = 0;
    virtual ILinkLine& LinkLine() = 0;
    virtual IMarkerEditor& Editor() = 0;
    // The autosearch's triangle series on the given vertical axis (down-pointing at minima,
    // up-pointing at maxima, colour 0x80FFFF); shown again with new points, or removed.
    virtual void ShowExtrema(const TraceExtrema& extrema, VertAxis axis) = 0;
    virtual void RemoveExtrema() = 0;
    // Moves the mouse cursor by the given pixels (a frame flipped under the mouse).
    virtual void MoveCursor(int dx, int dy) = 0;
    // Pops the menu up at the mouse cursor; a chosen item reaches CMarker::MenuCommand.
    virtual void PopupMenu(const std::vector<MarkerMenuItem>& items) = 0;
};

} // namespace components
