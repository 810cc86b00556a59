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

std::unique_ptr<FilterData> FilterData::TakePortions()
{
    auto taken = std::make_unique<FilterData>();
    for (std::size_t i = 0; i < Channels.size(); ++i)
        *taken->Channels[i] = Channels[i]->TakePortion();
    return taken;
}

std::uint8_t InputChanFromText(const std::string& text)
{
    static const char* const names[] = {"A", "B", "R", "A/R", "B/R"};
    for (std::uint8_t code = 1; code <= 5; ++code)
        if (text == names[code - 1])
            return code;
    throw std::runtime_error("Не верный текстовый идентификатор входного канала");
}
