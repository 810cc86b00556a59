#pragma once
// What a filter chain passes along in each pass: two display channels, 0 the left and 1 the
// right channel of the measurement window.
#include "engine/DataChannel.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class FilterData {
public:
    FilterData();

    DataChannel& Channel(int i) { return *Channels[i]; }
    void FreeAllPortions();
    void ResetAllChannels();
    // The channels' portions given to `to`'s channels, as DataChannel::HandPortionTo gives them.
    void HandPortionsTo(FilterData& to);
    // A set of channels with room like `model`'s (DataChannel::ReserveLike).
    static std::unique_ptr<FilterData> ReservedLike(const FilterData& model);
    // Whether a channel has far more room than `model`'s (DataChannel::RoomierThan).
    bool RoomierThan(const FilterData& model) const;

    std::array<std::unique_ptr<DataChannel>, 2> Channels;
};

// The input code of an input-channel text: "A" 1, "B" 2, "R" 3, "A/R" 4, "B/R" 5 (exact);
// any other text throws std::runtime_error.
std::uint8_t InputChanFromText(const std::string& text);
