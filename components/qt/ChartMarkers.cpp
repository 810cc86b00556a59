/*
 * Ties the marker manager to one plot: the factories passed to it build a Qt face per marker and
 * relation, and its property callbacks open one shared dialog of each kind. The manager works on
 * view_, so view_ is declared, and thus built, before it.
 */
#include "components/qt/ChartMarkers.h"

#include "components/qt/MarkLinkProps.h"
#include "components/qt/MarkProps.h"
#include "components/core/MessageService.h"
#include "components/qt/QtMarkerFace.h"
#include "components/qt/QtRelationFace.h"
#include "components/qt/ZlvSpinEdit.h"

#include <algorithm>

namespace components {

namespace {
constexpr int KnobRoom = 32;
}

ChartMarkers::ChartMarkers(QCustomPlot* plot, double minArg, double maxArg,
                           char decimalSeparator)
    : view_(plot),
      manager_(
          view_, minArg, maxArg,
          [this, plot](CMarker& marker) {
              return std::make_unique<QtMarkerFace>(plot, view_, marker);
          },
          decimalSeparator ? decimalSeparator : SystemDecimalSeparator(),
          {[this, plot](CRelationMarker& relation) {
               // The counter numbers the relation faces from 0 in order of creation. It is
               // declared before manager_, so it is already initialised if the manager calls this
               // factory while being constructed.
               return std::make_unique<QtRelationFace>(plot, relation, relationFaces_++);
           },
           MakeMuParserInterpreter,
           [](const std::string& text) {
               ShowMessage(text, "Ошибка", Buttons::Ok, Icon::Warning);
           }})
{
    // The knobs stand above the plot.
    QMargins margins = plot->axisRect()->minimumMargins();
    // A larger margin is kept: 10 becomes 32, 50 stays 50.
    margins.setTop(std::max(margins.top(), KnobRoom));
    plot->axisRect()->setMinimumMargins(margins);
    manager_.RegisterChartTraces();
    // The plot is the Qt parent, yet the unique_ptr deletes the dialog first, which also takes it
    // off the plot's list of children.
    markDialog_ = std::make_unique<TMarkProperties>(plot);
    linkDialog_ = std::make_unique<TMarkLinkProperties>(plot);
    manager_.onProperties = [this](CMarker& marker) { markDialog_->ShowModal(marker); };
    manager_.onRelationProperties = [this](CRelationMarker& relation) {
        linkDialog_->ShowModal(relation);
    };
}

// Defined here because the header only forward-declares the dialog types, and unique_ptr needs
// them complete to delete them.
ChartMarkers::~ChartMarkers() = default;

QtMarkerFace& ChartMarkers::Face(int index)
{
    // The cast is unchecked and relies on the marker factory in the constructor making no other
    // kind of face.
    return static_cast<QtMarkerFace&>(manager_.Marker(index).Face());
}

QtRelationFace& ChartMarkers::RelationFace(int index)
{
    return static_cast<QtRelationFace&>(manager_.Relation(index).Face());
}

} // namespace components
