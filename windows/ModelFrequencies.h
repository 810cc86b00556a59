#pragma once
// The identified model's frequencies as every window takes them: the range of a frequency edit,
// the refusal of a value typed beyond it, a centre and span kept within it, a profile's
// frequencies fitted to it, and the title that names the instrument.
#include "link/sDeviceInfo.h"

#include <libxml/tree.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace windows {

struct ValueRange {
    double min = 0;
    double max = 0;
};

// The range of a frequency edit on the identified instrument: the lowest frequency … the model's
// upper one, and for a span 0 … the range's width. None for an instrument not identified.
std::optional<ValueRange> ModelFrequencyRange(const sDeviceInfo& info, bool span);

bool Within(double value, ValueRange range);

// Frequencies as the user is told them: "1000…2000 МГц", "1000 МГц".
std::string FrequenciesText(const std::vector<double>& values);

// The identified model and its range: "К5Т-04 10…4000 МГц".
std::string ModelRangeText(const std::string& modelName, const sDeviceInfo& info);

// The head of what the user is told of the frequencies of `what` (a profile, a calibration)
// beyond the identified model: "Частоты профиля вне диапазона прибора К5Т-04 10…4000 МГц:".
std::string BeyondModelHead(const std::string& what, const std::string& modelName, const sDeviceInfo& info);

// What a calibration over start…stop MHz loaded on the identified model can still calibrate: its
// whole band within the model's range (or for an instrument not identified), the part of it
// within the range while some span is left, none otherwise.
std::optional<ValueRange> CalibrationBandWithin(double start, double stop, const sDeviceInfo& info);

// The words that tell the user of a band loaded into a window (a calibration, a file) reaching
// beyond the model: "Частоты <of> вне диапазона прибора К5Т-04 10…4000 МГц:\n<item> 2000…6000
// МГц — <taken> 2000…4000 МГц." or "… — <refused>.".
struct BandWords {
    const char* of;
    const char* item;
    const char* taken;
    const char* refused;
};

// What the user is told of a band start…stop (one frequency when they are equal) that reaches
// beyond the model, with the part of it still taken (`within`), or none.
std::string BandBeyondModelText(const BandWords& words, double start, double stop,
                                const std::optional<ValueRange>& within, const std::string& modelName,
                                const sDeviceInfo& info);

// What the user is told of a value beyond `range` typed into the edit captioned `caption`, and
// why: "Значение поля ввода "Шаг, МГц" должно быть от 1 до 2 МГц: <reason>."
std::string BoundsRefusal(const std::string& caption, ValueRange range, const std::string& reason);

// The same for a frequency beyond the identified model's range.
std::string ModelRangeRefusal(const std::string& caption, ValueRange range,
                              const std::string& modelName, const sDeviceInfo& info);

// Why a step lies beyond `steps`: below them, their least sweeps `range` (start and stop) in
// `mostPoints` points; above them, the window's own largest step `windowLargest`, or, where the
// bound lies below it, the instrument `modelName` takes no larger one.
std::string StepBoundReason(ValueRange steps, double step, const std::vector<double>& range,
                            int mostPoints, const std::string& modelName, double windowLargest);

// What the user is told of a profile's step beyond the steps the window takes, given to the edit
// captioned `caption` of the group `group`, which took `taken` instead, and why.
std::string ProfileStepText(const std::string& group, const std::string& caption, double step,
                            double taken, const std::string& reason);

// The half span about `centre` that keeps centre ± half within `limits`: span / 2 when that fits,
// never below 0.
double HalfSpanWithin(double centre, double span, ValueRange limits);

// The number a profile's item of a window gives its spin edit `field`; none when the item sets
// no such edit or its text is no number.
std::optional<double> ProfileFrequency(xmlNode* item, const std::string& field);

// The frequencies a profile gives one group of a window's edits (one frequency, or the start and
// stop of a range), read before the profile's controls are loaded, with the window's own values
// from before the profile.
struct ProfileFrequencies {
    std::string group;                 // the caption of the edits' group
    std::vector<std::string> fields;   // the edits' names
    std::vector<std::string> captions; // the edits' captions
    std::vector<double> profile;
    std::vector<double> own;
};

// What a profile's item gives the edits `fields` of the group captioned `group`, with each edit's
// caption and the value the window shows; none unless the item gives every one of them.
std::optional<ProfileFrequencies> ReadProfileFrequencies(xmlNode* item, const std::string& group,
                                                         const std::vector<std::string>& fields,
                                                         const std::function<std::string(const std::string&)>& caption,
                                                         const std::function<double(const std::string&)>& value);

// The frequencies of a profile fitted to the model's range.
struct FittedFrequencies {
    // By group: the values its edits take; none for a group whose values all lie within.
    std::vector<std::optional<std::vector<double>>> taken;
    // What the user is told: the values beyond, by group and edit (edits of one caption named
    // once), and what the edits took. Empty when all lie within.
    std::string message;
};

// A range reaching beyond `model` is clipped to it while a span remains; otherwise, and for a
// single frequency, the window keeps its own values.
FittedFrequencies FitProfileFrequencies(const std::vector<ProfileFrequencies>& read, ValueRange model,
                                        const std::string& modelName, const sDeviceInfo& info);

// A window's title naming its instrument: the window's text, the address, the model in brackets.
std::string InstrumentTitle(const std::string& text, const std::string& address,
                            const std::string& modelName);

} // namespace windows
