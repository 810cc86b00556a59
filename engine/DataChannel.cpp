#include "engine/DataChannel.h"

#include "link/ResultCodes.h"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace {

// Room beyond which a portion array is taken for an earlier, longer sweep's: so many times the
// room wanted. The smoothing filter lengthens a sweep's last portion by the points it held back
// (at most a tenth of the sweep), which keeps it within this of the sweep's room.
constexpr std::size_t SpareRoomFactor = 4;

// Runs `make`, which builds arrays; ERR_CHANNEL_MEMORY when memory cannot be had.
template <class Make>
int Guarded(Make make)
{
    try {
        make();
    } catch (const std::bad_alloc&) {
        return ERR_CHANNEL_MEMORY;
    } catch (const std::length_error&) {
        return ERR_CHANNEL_MEMORY;
    }
    return RESULT_OK;
}

// Gives the array n values without writing them, or leaves it when n is impossible. Its room is
// reused unless it is short of n or, with a `room` given, far more than the room wanted; room
// made anew is for the larger of n and `room`.
template <class Array>
int Size(Array& array, int n, int room)
{
    if (n < 0)
        return ERR_CHANNEL_MEMORY;
    return Guarded([&] {
        const std::size_t wanted = static_cast<std::size_t>(std::max(n, room));
        const std::size_t capacity = array.capacity();
        if (static_cast<std::size_t>(n) > capacity || (room > 0 && capacity > SpareRoomFactor * wanted)) {
            Array made; // all new: no copy of the old
            made.reserve(wanted);
            array = std::move(made);
        }
        array.resize(static_cast<std::size_t>(n));
    });
}

} // namespace

int DataChannel::AllocPortion(int n, int room)
{
    return Size(portion, n, room);
}

int DataChannel::AllocXValues()
{
    int result = Size(xValues, GetPortionSize(), static_cast<int>(portion.capacity()));
    if (result == RESULT_OK)
        hasXValues = newXArray = true;
    return result;
}

int DataChannel::AllocWholeSweep(int n)
{
    if (n < 0)
        return ERR_CHANNEL_MEMORY;
    return Guarded([&] {
        std::vector<double> first(static_cast<std::size_t>(n)), second(static_cast<std::size_t>(n));
        averaging1 = std::move(first);
        averaging2 = std::move(second);
    });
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
    // The x values' room follows the portion's (AllocXValues): the portion's is the one wanted.
    const std::size_t room = model.portion.capacity();
    portion.reserve(room);
    if (model.hasXValues)
        xValues.reserve(room);
    Caption = model.Caption;
    Note = model.Note;
}

bool DataChannel::RoomierThan(const DataChannel& model) const
{
    const std::size_t room = SpareRoomFactor * model.portion.capacity();
    return portion.capacity() > room || xValues.capacity() > room;
}

void DataChannel::ResetChannel()
{
    startIndex = 0;
    xValuesWanted = true;
}
