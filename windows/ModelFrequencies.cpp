#include "windows/ModelFrequencies.h"

#include "platform/float_format.h"

#include <algorithm>

namespace windows {

namespace {

std::string General(double value)
{
    return platform::FloatToStrF(value, platform::TFloatFormat::ffGeneral, 15, 0, ',');
}

} // namespace

std::optional<ValueRange> ModelFrequencyRange(const sDeviceInfo& info, bool span)
{
    if (info.upperFrequency == 0)
        return std::nullopt;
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
    const ValueRange within{std::max(start, model->min), std::min(stop, model->max)};
    if (within.min < within.max)
        return within;
    return std::nullopt;
}

std::string ModelRangeRefusal(const std::string& caption, ValueRange range,
                              const std::string& modelName, const sDeviceInfo& info)
{
    return "Значение поля ввода \"" + caption + "\" должно быть от " + General(range.min) + " до " +
           General(range.max) + " МГц: диапазон прибора " + ModelRangeText(modelName, info) + ".";
}

double HalfSpanWithin(double centre, double span, ValueRange limits)
{
    return std::max(0.0, std::min({span / 2, centre - limits.min, limits.max - centre}));
}

std::string InstrumentTitle(const std::string& text, const std::string& address,
                            const std::string& modelName)
{
    return text + " " + address + " (" + modelName + ")";
}

} // namespace windows
