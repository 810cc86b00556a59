#pragma once
// A relation marker: a horizontal bar spanning the distance between two markers of a chart
// (marker A and marker B) with a label above it showing one number computed from them by the
// user's expression, optionally framed in a print text with statistics of the value. Ten of
// them belong to one CMarkersManager; they are joined to their markers as IMarkerConnector.
//
// Expression variables: "а.арг", "б.арг" (the arguments of A and B), "м<k>.арг" (marker k,
// set while it is active), and per titled trace "а.<title>", "б.<title>", "м<k>.<title>" (the
// trace's value at the marker). Print tags: "%зн" (the value), "%мин", "%макс", "%ср", "%ско",
// "%выб" (statistics since the last reset; a value that cannot be computed shows as "NAN").
// Numbers are fixed-point with three decimals and the set's decimal separator.
//
// The relation marker reads the chart through IChartView and drives its bar, label and menu
// through the face its set creates; the face passes the user's mouse and menu actions to the
// handlers below. Positions are chart pixels; mouse positions are in the pressed control's
// coordinates. GUI thread only.
#include "components/core/CMarker.h"
#include "components/core/ExpressionInterpreter.h"
#include "components/core/MarkStatistics.h"
#include "components/core/SRelationParams.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace components {

class CRelationMarker;

// Shown once per relation marker when no interpreter can be made.
inline constexpr std::string_view InterpreterMissingText =
    "Класс \"ZelvarInterpreter.Interpreter\" не зарегестрирован. \n Необходимо переустановить "
    "программное обеспечение.";

// Tags of the relation marker's menu items.
enum RelationMenuTag { RelationDelete = 0, RelationProperties = 1, RelationLock = 2 };

class IRelationFace {
public:
    virtual ~IRelationFace() = default;
    // The bar, one pixel high, hidden at first.
    virtual IRMObject& Bar() = 0;
    // The label above the bar: its size follows its text.
    virtual IMarkerLabel& Label() = 0;
    // Pops the menu up at the mouse cursor; a chosen item's tag reaches MenuClick.
    virtual void PopupMenu(const std::vector<MarkerMenuItem>& items) = 0;
};

using RelationFaceFactory = std::function<std::unique_ptr<IRelationFace>(CRelationMarker&)>;

class CRelationMarker : public IMarkerConnector, public IRMObject {
public:
    // `interpreter` may be null (none could be made): nothing then parses and the value is 0.
    CRelationMarker(CMarkersManager& manager, const IChartView& chart, CMarker* a, CMarker* b,
                    const RelationFaceFactory& makeFace,
                    std::unique_ptr<IExpressionInterpreter> interpreter);
    CRelationMarker(const CRelationMarker&) = delete;
    CRelationMarker& operator=(const CRelationMarker&) = delete;

    // 0, or −1 when the interpreter refused the name.
    int DeclareVariable(const std::string& name);
    // 0, or −1 when the expression does not parse (nothing changes then).
    int SetParams(const SRelationParams& params);
    // The record with `active` and `framePos` (the bar's top) as they are now.
    SRelationParams GetParams() const;
    void SetMarkers(CMarker* a, CMarker* b);
    CMarker* MarkerA() const { return a_; }
    IRelationFace& Face() { return *face_; }
    CMarker* MarkerB() const { return b_; }

    // Visibility, geometry and text; adds the value to the statistics.
    void Update(CMarker* moved) override;
    // Visibility and geometry only; a locked relation moves the partner of `moved`. The bar and
    // its label keep clear of the two markers' frames.
    void UpdatePosition(CMarker* moved) override;
    bool CanMove() override;
    void ResetStatistics();
    void Activate();
    void Deactivate();
    bool IsActive() const { return active_; }
    // Deactivate and unlock.
    void Reset();
    bool IsShown() const { return labelShown_; }
    const std::string& GetLabelText() const { return labelText_; }
    // Sets the variables and evaluates; 0 when the interpreter cannot.
    double Evaluate();
    void UpdateText(bool addValue);

    // The bar's geometry; the height takes in the label above the bar.
    void MoveBy(int dx, int dy) override;
    int GetLeft() const override { return face_->Bar().GetLeft(); }
    int GetTop() const override { return face_->Bar().GetTop(); }
    void SetLeft(int left) override { face_->Bar().SetLeft(left); }
    void SetTop(int top) override { face_->Bar().SetTop(top); }
    int GetWidth() const override { return face_->Bar().GetWidth(); }
    void SetWidth(int width) override { face_->Bar().SetWidth(width); }
    int GetHeight() const override;
    void SetHeight(int height) override { face_->Bar().SetHeight(height); }
    void Hide() override;
    bool IsVisible() const override { return face_->Bar().IsVisible(); }
    void Show() override;
    void BringToFront() override { face_->Label().BringToFront(); }

    // The user's actions on the bar or the label, passed on by the face.
    void OnMouseDown(MarkerButton button, int x, int y);
    void OnMouseMove(int x, int y, bool leftHeld);
    void OnMouseUp();
    void MenuClick(int tag);

private:
    // The interpreter's place of one variable, looked up again only when the trace title in
    // its name changes.
    struct VariablePlace {
        std::string title;
        double* value = nullptr;
    };
    // One marker's places: its argument's, then one per trace.
    using MarkerPlaces = std::array<VariablePlace, MarkerLineCount + 1>;

    std::string Format(double value) const;
    void SetVariable(VariablePlace& place, const std::string& prefix, const std::string& title,
                     double value);
    void SetMarkerVariables(const std::string& prefix, const CMarker& marker, MarkerPlaces& places);
    void DragMarkers(int dx);
    void KeepClearOfFrames(int left, int right);

    CMarkersManager& manager_;
    const IChartView& chart_;
    SRelationParams params_;
    bool moving_ = false;
    bool askingMove_ = false;
    std::unique_ptr<IExpressionInterpreter> interpreter_;
    // The places of markers 0 … 9, then of marker A and marker B.
    std::array<MarkerPlaces, 12> places_;
    MarkStatistics statistics_;
    std::unique_ptr<IRelationFace> face_;
    CMarker* a_;
    CMarker* b_;
    std::string labelText_;
    bool active_ = false;
    bool labelShown_ = false;
    int downX_ = 0;
    int downY_ = 0;
};

} // namespace components
