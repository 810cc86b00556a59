/*
 * Applies each operation to both channels by index, so between two sets left always meets left and
 * right meets right. The constructor fills both pointers and the other methods dereference them
 * unchecked, so neither may be null.
 */
#include "engine/FilterData.h"

#include <stdexcept>

FilterData::FilterData()
{
    for (auto& channel : Channels)
        channel = std::make_unique<DataChannel>();
}

void FilterData::FreeAllPortions()
{
    for (auto& channel : Channels)
        channel->FreePortion();
}

void FilterData::ResetAllChannels()
{
    for (auto& channel : Channels)
        channel->ResetChannel();
}

void FilterData::HandPortionsTo(FilterData& to)
{
    for (std::size_t i = 0; i < Channels.size(); ++i)
        Channels[i]->HandPortionTo(*to.Channels[i]);
}

std::unique_ptr<FilterData> FilterData::ReservedLike(const FilterData& model)
{
    auto data = std::make_unique<FilterData>();
    for (std::size_t i = 0; i < data->Channels.size(); ++i)
        data->Channels[i]->ReserveLike(*model.Channels[i]);
    return data;
}

bool FilterData::RoomierThan(const FilterData& model) const
{
    for (std::size_t i = 0; i < Channels.size(); ++i)
        if (Channels[i]->RoomierThan(*model.Channels[i]))
            return true;
    return false;
}

std::uint8_t InputChanFromText(const std::string& text)
{
    // A name's index plus one is its code: "A/R" at index 3 gives 4, which EnableInputs takes as A
    // and R. Reordering the names would change the codes.
    static const char* const names[] = {"A", "B", "R", "A/R", "B/R"};
    for (std::uint8_t code = 1; code <= 5; ++code)
        if (text == names[code - 1])
            return code;
    throw std::runtime_error("Не верный текстовый идентификатор входного канала");
}
