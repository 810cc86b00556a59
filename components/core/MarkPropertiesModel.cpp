/*
 * Translates between the marker dialog's controls and the marker's record. The constructor copies
 * the record twice: working_ takes the edits, saved_ stays as it was for Cancel. SelectMode and
 * ParamsChange alter working_ and pass it whole to the marker at once, while Controls, ModeState
 * and UnitsLabel read working_ back for display. Close ends the edit by returning working_ or by
 * restoring saved_.
 */
#include "components/core/MarkPropertiesModel.h"

#include "platform/float_format.h"

#include <cmath>

namespace components {

namespace {

using platform::TFloatFormat;

// What a mode leaf sets in the record. The table is indexed by state, so its first entry only
// fills the place of state 0, which SelectMode refuses.
struct Mode {
    TMarkAction action;
    bool delta;
};

// Leaves 1 … 7; leaf 1 keeps the difference flag as it is.
constexpr Mode Modes[] = {{maFree, false},    {maFree, false},    {maMinimum, false},
                          {maMaximum, false}, {maFixed, false},   {maMinimum, true},
                          {maMaximum, true},  {maFixed, true}};

// A text that does not parse, such as a half-typed number, leaves the field at its last good
// value.
void ReadNumber(const std::string& text, char separator, double& field)
{
    if (const std::optional<double> value = platform::StrToFloat(text, separator))
        field = *value;
}

} // namespace

// working_ is copied from saved_, which relies on saved_ being declared first in the class.
MarkPropertiesModel::MarkPropertiesModel(CMarker& marker, char decimalSeparator)
    : marker_(marker), separator_(decimalSeparator), saved_(marker.GetParams()), working_(saved_)
{
}

std::vector<MarkTraceItem> MarkPropertiesModel::Traces() const
{
    std::vector<MarkTraceItem> items;
    for (int trace = 0; trace < MarkerLineCount; ++trace) {
        const ITraceView* series = marker_.GetSeries(trace);
        // Hidden traces are skipped, so an item's position is not its trace number: with traces 0
        // and 2 shown, the second item has trace 2.
        if (series && series->Active())
            items.push_back({trace, series->Title(), series->Color()});
    }
    return items;
}

MarkPropsControls MarkPropertiesModel::Controls() const
{
    const auto general = [&](double value) {
        return platform::FloatToStrF(value, TFloatFormat::ffGeneral, 15, 0, separator_);
    };
    MarkPropsControls c;
    c.frequency = platform::FloatToStrF(working_.position, TFloatFormat::ffFixed, 15, 6, separator_);
    c.deltaP = general(working_.divergence);
    c.minFreq = general(working_.posMin);
    c.maxFreq = general(working_.posMax);
    c.freqFraction = working_.freqFraction;
    c.valueFraction = working_.valueFraction;
    c.showStat = working_.showStatInfo;
    c.alignRight = working_.direction != MarkerDirectionLeft;
    c.linkTrace = working_.linkTrace;
    c.deltaTrace = working_.deltaTrace;
    return c;
}

int MarkPropertiesModel::ModeState() const
{
    // Tested before the difference flag, because a free marker may still carry that flag from an
    // earlier mode.
    if (working_.action == maFree)
        return 1;
    // An action other than minimum or maximum counts as fixed level. The difference modes start at
    // 5, so a maximum on a difference gives 5 + 1 = 6.
    const int level = working_.action == maMinimum ? 0 : working_.action == maMaximum ? 1 : 2;
    return (working_.deltaMeasure ? 5 : 2) + level;
}

MarkModeLayout MarkPropertiesModel::Layout(int state)
{
    MarkModeLayout layout;
    if (state <= 1) {
        layout.freq = true;
        return layout;
    }
    layout.range = layout.link = true;
    if (state <= 4) {
        layout.delta = true;
        layout.deltaCaption = state == 4 ? "Уровень" : "Смещение";
    } else {
        // Of the difference modes only the fixed level, state 7, shows the offset group.
        layout.delta = state == 7;
        layout.series2 = true;
        layout.deltaCaption = "Разность уровней";
    }
    return layout;
}

void MarkPropertiesModel::SelectMode(int state)
{
    if (state < 1 || state > 7)
        return;
    working_.action = Modes[state].action;
    if (state > 1)
        working_.deltaMeasure = Modes[state].delta;
    marker_.SetParams(working_);
}

void MarkPropertiesModel::ParamsChange(const MarkPropsControls& c)
{
    working_.showStatInfo = c.showStat;
    // The cast drops the fraction: 2.9 becomes 2.
    working_.freqFraction = static_cast<int>(c.freqFraction);
    working_.valueFraction = static_cast<int>(c.valueFraction);
    ReadNumber(c.frequency, separator_, working_.position);
    ReadNumber(c.minFreq, separator_, working_.posMin);
    ReadNumber(c.maxFreq, separator_, working_.posMax);
    const std::optional<double> offset = platform::StrToFloat(c.deltaP, separator_);
    if (offset) {
        working_.divergence = *offset;
        // For a minimum or maximum the offset is stored without its sign: "-5" becomes 5. For a
        // fixed level it is kept as typed, since a level may be negative.
        if (working_.action == maMinimum || working_.action == maMaximum)
            working_.divergence = std::fabs(*offset);
    }
    working_.direction = c.alignRight ? MarkerDirectionRight : MarkerDirectionLeft;
    working_.linkTrace = c.linkTrace;
    working_.deltaTrace = c.deltaTrace;
    marker_.SetParams(working_);
}

std::string MarkPropertiesModel::UnitsLabel() const
{
    const int link = working_.linkTrace;
    if (!working_.deltaMeasure)
        return link == 0 ? std::string() : marker_.GetSeriesUnits(link);
    const int delta = working_.deltaTrace;
    // A difference needs both traces; while either is 0 there are no units to show.
    if (link == 0 || delta == 0)
        return {};
    const std::string linkUnits = marker_.GetSeriesUnits(link);
    const std::string deltaUnits = marker_.GetSeriesUnits(delta);
    if (linkUnits == deltaUnits)
        return linkUnits;
    return "разл.ед.изм(" + linkUnits + " и " + deltaUnits + ")";
}

std::optional<SMarkParams> MarkPropertiesModel::Close(bool accepted)
{
    // Nothing is applied here on OK, since each change has already gone to the marker.
    if (accepted)
        return working_;
    marker_.SetParams(saved_);
    return std::nullopt;
}

} // namespace components
