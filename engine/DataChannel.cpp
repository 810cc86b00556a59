#include "engine/DataChannel.h"

#include "link/ResultCodes.h"

#include <new>
#include <stdexcept>

namespace {

// Replaces the array by a new one of n zeroed values, or leaves it when n is impossible.
int Alloc(std::vector<double>& array, int n)
{
    if (n < 0)
        return ERR_CHANNEL_MEMORY;
    try {
        array = std::vector<double>(static_cast<std::size_t>(n));
    } catch (const std::bad_alloc&) {
        return ERR_CHANNEL_MEMORY;
    } catch (const std::length_error&) {
        return ERR_CHANNEL_MEMORY;
    }
    return RESULT_OK;
}

} // namespace

int DataChannel::AllocPortion(int n)
{
    return Alloc(portion, n);
}

int DataChannel::AllocXValues()
{
    int result = Alloc(xValues, GetPortionSize());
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
    portion = {};
    xValues = {};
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

DataChannel DataChannel::TakePortion()
{
    DataChannel taken;
    taken.portion = std::move(portion);
    taken.xValues = std::move(xValues);
    taken.hasXValues = hasXValues;
    taken.startIndex = startIndex;
    taken.xValuesWanted = xValuesWanted;
    taken.sweepComplete = sweepComplete;
    taken.newXArray = TakeNewXArray();
    taken.Caption = Caption;
    taken.Note = Note;
    FreePortion();
    return taken;
}

void DataChannel::ResetChannel()
{
    startIndex = 0;
    xValuesWanted = true;
}
