/*
 * Derives frequency limits from the upper frequency in the device info, tests or clips values
 * against them, and builds the Russian messages that explain the result. The functions share no
 * state: callers pass the device info and model name each time. A profile goes through in two
 * passes, first ReadProfileFrequencies, which records the window's own values before the profile
 * overwrites them, then FitProfileFrequencies, which chooses between the clipped and the own
 * values and words the message.
 */
#include "windows/ModelFrequencies.h"

#include "components/core/SpinEditText.h"
#include "components/core/XmlHelpers.h"
#include "platform/float_format.h"

#include <algorithm>
#include <utility>

namespace windows {

namespace {

std::string General(double value)
{
    return platform::FloatToStrF(value, platform::TFloatFormat::ffGeneral, 15, 0, ',');
}

} // namespace

std::optional<ValueRange> ModelFrequencyRange(const sDeviceInfo& info, bool span)
{
    // An upper frequency of zero marks an instrument that is not identified. Callers must treat
    // the empty result as no limit, not as an empty range.
    if (info.upperFrequency == 0)
        return std::nullopt;
    // A span is a width, so its upper limit is reduced by the lowest frequency: with 10 and 4000
    // MHz as the model's limits, a span may be 0 to 3990.
    if (span)
        return ValueRange{0, info.upperFrequency - LowestFrequencyMHz};
    return ValueRange{LowestFrequencyMHz, double(info.upperFrequency)};
}

bool Within(double value, ValueRange range) { return value >= range.min && value <= range.max; }

std::string FrequenciesText(const std::vector<double>& values)
{
    std::string text;
    for (double value : values)
        text += (text.empty() ? "" : "…") + General(value);
    return text + " МГц";
}

std::string ModelRangeText(const std::string& modelName, const sDeviceInfo& info)
{
    return modelName + " " + FrequenciesText({LowestFrequencyMHz, double(info.upperFrequency)});
}

std::string BeyondModelHead(const std::string& what, const std::string& modelName, const sDeviceInfo& info)
{
    return "Частоты " + what + " вне диапазона прибора " + ModelRangeText(modelName, info) + ":";
}

std::optional<ValueRange> CalibrationBandWithin(double start, double stop, const sDeviceInfo& info)
{
    const std::optional<ValueRange> model = ModelFrequencyRange(info, false);
    if (!model || (Within(start, *model) && Within(stop, *model)))
        return ValueRange{start, stop};
    // The overlap of band and model range. On a model of 10…4000, a band of 2000…6000 leaves
    // 2000…4000, while 5000…6000 gives 5000 and 4000, which is reversed and so refused. A band
    // that only touches the limit, such as 4000…6000, has no width left and is refused too.
    const ValueRange within{std::max(start, model->min), std::min(stop, model->max)};
    if (within.min < within.max)
        return within;
    return std::nullopt;
}

std::string BandBeyondModelText(const BandWords& words, double start, double stop,
                                const std::optional<ValueRange>& within, const std::string& modelName,
                                const sDeviceInfo& info)
{
    const auto band = [](double from, double to) {
        return FrequenciesText(from == to ? std::vector<double>{from} : std::vector<double>{from, to});
    };
    const std::string outcome =
        within ? std::string(words.taken) + " " + band(within->min, within->max) : std::string(words.refused);
    return BeyondModelHead(words.of, modelName, info) + "\n" + words.item + " " + band(start, stop) + " — " +
           outcome + ".";
}

std::string BoundsRefusal(const std::string& caption, ValueRange range, const std::string& reason)
{
    return "Значение поля ввода \"" + caption + "\" должно быть от " + General(range.min) + " до " +
           General(range.max) + " МГц: " + reason + ".";
}

std::string ModelRangeRefusal(const std::string& caption, ValueRange range,
                              const std::string& modelName, const sDeviceInfo& info)
{
    return BoundsRefusal(caption, range, "диапазон прибора " + ModelRangeText(modelName, info));
}

std::string StepBoundReason(ValueRange steps, double step, const std::vector<double>& range,
                            int mostPoints, const std::string& modelName, double windowLargest)
{
    // The model is named as the reason only when its limit is tighter than the window's own. The
    // last return serves steps that are too small, so a caller should come here only with a step
    // outside the range.
    if (step > steps.max && steps.max < windowLargest)
        return "больший шаг прибор " + modelName + " не принимает";
    if (step > steps.max)
        return "в этом окне шаг не более " + FrequenciesText({windowLargest});
    return "в диапазоне " + FrequenciesText(range) + " не более " + std::to_string(mostPoints) +
           " точки";
}

std::string ProfileStepText(const std::string& group, const std::string& caption, double step,
                            double taken, const std::string& reason)
{
    return "Шаг профиля вне допустимых значений:\n\"" + group + "\": поле ввода \"" + caption +
           "\" " + FrequenciesText({step}) + " — взят шаг " + FrequenciesText({taken}) + ": " +
           reason + ".";
}

double HalfSpanWithin(double centre, double span, ValueRange limits)
{
    // The nearer limit decides: centre 3900 and span 400 within 10…4000 give the least of 200,
    // 3890 and 100, so 100. A centre outside the limits makes one distance negative, which becomes
    // 0.
    return std::max(0.0, std::min({span / 2, centre - limits.min, limits.max - centre}));
}

std::optional<double> ProfileFrequency(xmlNode* item, const std::string& field)
{
    xmlNode* text = select_single_node(item, "Item[@Name='" + field + "']/@Text");
    const std::optional<std::string> value = text ? node_value(text) : std::nullopt;
    return value ? components::ReadNumberAnySeparator(*value, ',') : std::nullopt;
}

std::optional<ProfileFrequencies> ReadProfileFrequencies(xmlNode* item, const std::string& group,
                                                         const std::vector<std::string>& fields,
                                                         const std::function<std::string(const std::string&)>& caption,
                                                         const std::function<double(const std::string&)>& value)
{
    // The captions, profile values and own values are filled in step with the fields, so one index
    // addresses the same edit in all four vectors.
    ProfileFrequencies read{group, fields, {}, {}, {}};
    for (const std::string& field : fields) {
        const std::optional<double> profile = ProfileFrequency(item, field);
        if (!profile)
            return std::nullopt;
        read.captions.push_back(caption(field));
        read.profile.push_back(*profile);
        read.own.push_back(value(field));
    }
    return read;
}

namespace {

// The edits of a group whose profile values lie beyond `model`: "поле ввода "Начальная, МГц"
// 12000 МГц", edits sharing a caption named once with their values together.
std::string BeyondText(const ProfileFrequencies& f, ValueRange model)
{
    std::vector<std::pair<std::string, std::vector<double>>> named;
    for (std::size_t i = 0; i < f.fields.size(); ++i) {
        if (Within(f.profile[i], model))
            continue;
        // Only neighbouring edits with the same caption are joined. A start of 5000 and a stop of
        // 6000 under one caption become a single entry reading "5000…6000 МГц".
        if (named.empty() || named.back().first != f.captions[i])
            named.push_back({f.captions[i], {}});
        named.back().second.push_back(f.profile[i]);
    }
    std::string text;
    for (const auto& [caption, values] : named)
        text += (text.empty() ? "" : ", ") + std::string("поле ввода \"") + caption + "\" " + FrequenciesText(values);
    return text;
}

} // namespace

FittedFrequencies FitProfileFrequencies(const std::vector<ProfileFrequencies>& read, ValueRange model,
                                        const std::string& modelName, const sDeviceInfo& info)
{
    FittedFrequencies fitted;
    std::string lines;
    for (const ProfileFrequencies& f : read) {
        const std::string beyond = BeyondText(f, model);
        if (beyond.empty()) {
            // A group that fits still adds an empty entry, which keeps the result in the order and
            // length of the input so that callers can index it by group.
            fitted.taken.emplace_back();
            continue;
        }
        std::vector<double> clipped;
        for (double value : f.profile)
            clipped.push_back(std::clamp(value, model.min, model.max));
        // Clipping can collapse a range onto a limit. With a model of 10…4000, 2000…6000 becomes
        // 2000…4000 and is used, but 5000…6000 becomes 4000 and 4000, so the window's own values
        // are used instead. A single frequency has no second value and takes that path too.
        const bool span = clipped.size() == 2 && clipped[0] < clipped[1];
        const std::vector<double>& taken = span ? clipped : f.own;
        const std::string outcome = span                ? "значения ограничены диапазоном прибора: "
                                    : taken.size() == 1 ? "оставлено значение окна "
                                                        : "оставлены значения окна ";
        lines += "\n\"" + f.group + "\": " + beyond + " — " + outcome + FrequenciesText(taken) + ".";
        fitted.taken.emplace_back(taken);
    }
    if (!lines.empty())
        fitted.message = BeyondModelHead("профиля", modelName, info) + lines;
    return fitted;
}

std::string InstrumentTitle(const std::string& text, const std::string& address,
                            const std::string& modelName)
{
    return text + " " + address + " (" + modelName + ")";
}

} // namespace windows
