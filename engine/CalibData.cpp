/*
 * Converts a calibration set between memory and a whitespace-separated text, and hands its values
 * from one set to another. Loading cuts the text into words, reads the header, then the values,
 * all into local objects; the visible set is replaced in one step at the end, so a failure at any
 * stage leaves it as it was. Saving builds the text and runs it through that same loader before
 * touching the disk. The reader and the writer must therefore keep the same field order and change
 * together.
 */
#include "engine/CalibData.h"

#include "engine/DateTimeText.h"
#include "engine/FileNumbers.h"
#include "link/ResultCodes.h"
#include "platform/Exception.h"
#include "platform/files.h"

#include <cmath>
#include <new>

// The guard asks whether a vector is held, not how long it is: after Create(0) the values must
// still be released before the next Create. The count is assigned last, so a failed allocation
// leaves it unchanged.
int CalibData::Create(std::uint32_t count)
{
    if (values_)
        throw platform::Exception("Debug:Error Data!=NULL.uTCalibrationData::CalibData::Create");
    try {
        values_.emplace(count);
    } catch (const std::bad_alloc&) {
        throw platform::Exception("Не удалось выделить память. uTCalibrationData::CalibData::Create");
    }
    count_ = count;
    return 0;
}

int CalibData::ReleaseValues()
{
    values_.reset();
    return 0;
}

void CalibData::TakeFrom(CalibData& other)
{
    // Without this test, the move and reset below would destroy the set's own values.
    if (&other == this)
        return;
    date = other.date;
    time = other.time;
    start = other.start;
    stop = other.stop;
    points = other.points;
    power = other.power;
    averaging = other.averaging;
    input = other.input;
    mode = other.mode;
    count_ = other.count_;
    values_ = std::move(other.values_);
    // A moved-from optional still counts as engaged. The reset makes HasValues() false for the
    // other set and lets it be created anew.
    other.values_.reset();
}

namespace {

constexpr int kDigits = 6;
constexpr std::size_t kMaxDateTimeToken = 32;

// The header limits of a set that can be loaded.
bool HeaderIsValid(const CalibData& set)
{
    // Both ends of each range are allowed, and start may equal stop. Since start <= stop, the two
    // outer limits keep both frequencies within 10..20000; a NaN fails its comparison and is
    // refused.
    return set.averaging >= 2 && set.averaging <= 10 && set.power >= -10 && set.power <= 10 &&
           set.mode >= 0 && set.mode <= 3 && set.input >= 1 && set.input <= 5 && set.start >= 10 &&
           set.stop <= 20000 && set.start <= set.stop && set.points >= 1;
}

// Whitespace-delimited words of a text, one after the other.
class Words {
public:
    explicit Words(std::string_view text) : text_(text) {}
    std::optional<std::string_view> Next()
    {
        std::size_t begin = 0;
        while (begin < text_.size() && engine::IsSpace(text_[begin]))
            ++begin;
        if (begin == text_.size())
            return std::nullopt;
        std::size_t end = begin;
        while (end < text_.size() && !engine::IsSpace(text_[end]))
            ++end;
        std::string_view word = text_.substr(begin, end - begin);
        // Drops the leading whitespace together with the word. The returned view points into the
        // caller's text, which must outlive it.
        text_.remove_prefix(end);
        return word;
    }

private:
    std::string_view text_;
};

template <class T>
bool ReadField(Words& words, T& field)
{
    auto word = words.Next();
    if (!word)
        return false;
    std::optional<T> value;
    if constexpr (std::is_same_v<T, double>)
        value = engine::ParseDouble(*word);
    else
        value = engine::ParseInteger<T>(*word);
    // The field is written only after a successful parse, but the word is used up either way.
    if (!value)
        return false;
    field = *value;
    return true;
}

// Input and mode are read as integers of which the low 8 bits are kept.
bool ReadCode(Words& words, std::int8_t& code)
{
    std::int32_t value = 0;
    if (!ReadField(words, value))
        return false;
    // The cut comes before the range check in HeaderIsValid: 257 becomes 1, while 255 becomes -1
    // and is refused as an input or a mode.
    code = static_cast<std::int8_t>(value);
    return true;
}

bool ReadHeader(Words& words, CalibData& set)
{
    // This order has to match the one in ToText, because the words carry no names.
    if (!ReadField(words, set.start) || !ReadField(words, set.stop) || !ReadField(words, set.points) ||
        !ReadField(words, set.power) || !ReadField(words, set.averaging) ||
        !ReadCode(words, set.input) || !ReadCode(words, set.mode))
        return false;
    auto date = words.Next();
    auto time = words.Next();
    if (!date || !time || date->size() > kMaxDateTimeToken || time->size() > kMaxDateTimeToken)
        return false;
    auto parsedDate = engine::ParseDateText(*date);
    auto parsedTime = engine::ParseTimeText(*time);
    if (!parsedDate || !parsedTime)
        return false;
    set.date = engine::DateText(*parsedDate);
    set.time = engine::TimeText(*parsedTime);
    return HeaderIsValid(set);
}

// Exactly `points` numbers; they are stored as they are read, so a count that the file only
// announces is never allocated.
bool ReadValues(Words& words, std::uint32_t points, std::vector<double>& values)
{
    // With 3 points, a fourth word fails inside the loop, and two words fail at the final
    // comparison. The size is tested before the push, so the vector never grows beyond the
    // announced count.
    while (auto word = words.Next()) {
        auto value = engine::ParseDouble(*word);
        if (!value || values.size() == points)
            return false;
        values.push_back(*value);
    }
    return values.size() == points;
}

} // namespace

std::optional<std::string> CalibData::ToText() const
{
    auto parsedDate = engine::ParseDateText(date);
    auto parsedTime = engine::ParseTimeText(time);
    if (!parsedDate || !parsedTime)
        return std::nullopt;
    std::string text;
    for (double value : {start, stop})
        text += engine::FormatGeneral(value, kDigits) + '\n';
    for (long long value : {static_cast<long long>(points), static_cast<long long>(power),
                            static_cast<long long>(averaging), static_cast<long long>(input),
                            static_cast<long long>(mode)})
        text += std::to_string(value) + '\n';
    text += engine::DateText(*parsedDate) + '\n' + engine::TimeText(*parsedTime) + '\n';
    for (double value : Values())
        text += engine::FormatGeneral(value, kDigits) + '\n';
    return text;
}

int CalibData::LoadFromText(std::string_view text)
{
    Words words(text);
    CalibData read;
    std::vector<double> values;
    if (!ReadHeader(words, read) || !ReadValues(words, read.points, values))
        return ERR_CALIBRATION_FILE;
    read.count_ = read.points;
    read.values_ = std::move(values);
    TakeFrom(read);
    return 0;
}

int CalibData::SaveToFile(const std::filesystem::path& path) const
{
    // Only a text that reads back is written, so no calibration is saved that cannot be loaded.
    std::optional<std::string> text = ToText();
    // Catches what ToText does not check, such as a power of 11 or a header announcing 5 points
    // over 3 values.
    CalibData check;
    if (!text || check.LoadFromText(*text) != 0)
        return ERR_CALIBRATION_FILE;
    return platform::SaveFileAtomically(path, *text) ? 0 : ERR_FILE_OPEN;
}

int CalibData::LoadFromFile(const std::filesystem::path& path)
{
    std::optional<std::string> text = platform::ReadWholeFile(path);
    if (!text)
        return ERR_FILE_OPEN;
    return LoadFromText(*text);
}

std::string CalibModeName(int mode)
{
    switch (mode) {
    case 0: return "Мощность";
    case 1: return "Модуль КП";
    case 2: return "Модуль КО";
    case 3: return "КСВ";
    default: return {};
    }
}

bool CalibConditionsMatch(int modeA, int inputA, double powerA, int modeB, int inputB, double powerB)
{
    // Powers are compared exactly, without a tolerance.
    if (powerA != powerB || inputA != inputB)
        return false;
    if (modeA == 0 || modeA == 1)
        return modeB == modeA;
    // A mode outside 0..3 matches nothing, not even itself.
    return (modeA == 2 || modeA == 3) && (modeB == 2 || modeB == 3);
}
