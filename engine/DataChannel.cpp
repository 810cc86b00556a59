#include "engine/DataChannel.h"

#include "link/ResultCodes.h"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace {

// Makes the array n zeroed values, or leaves it when n is impossible. Its room is reused; room
// made anew is for `room` values when that is more.
int Alloc(std::vector<double>& array, int n, int room = 0)
{
    if (n < 0)
        return ERR_CHANNEL_MEMORY;
    try {
        if (static_cast<std::size_t>(n) > array.capacity()) {
            std::vector<double> grown; // all new: no copy of the old
            grown.reserve(static_cast<std::size_t>(std::max(n, room)));
            array = std::move(grown);
        }
        array.assign(static_cast<std::size_t>(n), 0.0);
    } catch (const std::bad_alloc&) {
        return ERR_CHANNEL_MEMORY;
    } catch (const std::length_error&) {
        return ERR_CHANNEL_MEMORY;
    }
    return RESULT_OK;
}

} // namespace

int DataChannel::AllocPortion(int n, int room)
{
    return Alloc(portion, n, room);
}

int DataChannel::AllocXValues()
{
    int result = Alloc(xValues, GetPortionSize(), static_cast<int>(portion.capacity()));
    if (result == RESULT_OK)
        hasXValues = newXArray = true;
    return result;
}

int DataChannel::AllocWholeSweep(int n)
{
    std::vector<double> first;
    if (int result = Alloc(first, n); result != RESULT_OK)
        return result;
    if (int result = Alloc(averaging2, n); result != RESULT_OK)
        return result;
    averaging1 = std::move(first);
    return RESULT_OK;
}

void DataChannel::FreePortion()
{
    portion.clear();
    xValues.clear();
    hasXValues = false;
}

void DataChannel::FreeWholeSweep()
{
    averaging1 = {};
    averaging2 = {};
}

bool DataChannel::TakeNewXArray()
{
    bool was = newXArray;
    newXArray = false;
    return was;
}

void DataChannel::HandPortionTo(DataChannel& to)
{
    portion.swap(to.portion);
    xValues.swap(to.xValues);
    to.hasXValues = hasXValues;
    to.startIndex = startIndex;
    to.xValuesWanted = xValuesWanted;
    to.sweepComplete = sweepComplete;
    to.newXArray = TakeNewXArray();
    to.Caption = Caption;
    to.Note = Note;
}

void DataChannel::ReserveLike(const DataChannel& model)
{
    const std::size_t room = std::max(model.portion.capacity(), model.xValues.capacity());
    portion.reserve(room);
    if (model.hasXValues)
        xValues.reserve(room);
    Caption = model.Caption;
    Note = model.Note;
}

void DataChannel::ResetChannel()
{
    startIndex = 0;
    xValuesWanted = true;
}
