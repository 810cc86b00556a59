#pragma once
// One display channel of a pass: this pass's portion of the sweep (values and, when wanted,
// their x values), two whole-sweep arrays in which device filters keep per-point state
// across passes, and the two texts the sinks show.
#include "engine/StringWithIndicatorOfChanging.h"

#include <cstddef>
#include <memory>
#include <new>
#include <span>
#include <utility>
#include <vector>

// An allocator whose vectors leave the values they add unwritten: a filter writes every value
// of the portion it sizes, so zeroing them first would only cost a pass over the portion.
template <class T>
struct UnfilledAllocator {
    using value_type = T;
    template <class U>
    struct rebind {
        using other = UnfilledAllocator<U>;
    };
    UnfilledAllocator() = default;
    template <class U>
    UnfilledAllocator(const UnfilledAllocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t n) { return std::allocator<T>{}.allocate(n); }
    void deallocate(T* p, std::size_t n) noexcept { std::allocator<T>{}.deallocate(p, n); }
    template <class U>
    void construct(U* p) noexcept
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    friend bool operator==(const UnfilledAllocator&, const UnfilledAllocator&) = default;
};

class DataChannel {
public:
    // 0, or 20491 when memory cannot be had (the old array and size then stay).
    // The portion arrays are sized without writing their values: the filter writes them all.
    // They reuse the room of earlier portions; a portion array that must grow, or whose room is
    // more than four times the larger of n and `room` (an earlier, longer sweep's), is made anew
    // with room for that larger one, `room` being the sweep's largest portion, so that arrays
    // handed round between passes of unequal portions stop growing, and follow the sweep's
    // size down as they follow it up (a room of 0 keeps any room large enough).
    int AllocPortion(int n, int room = 0);
    int AllocXValues(); // of the portion size, room as the portion's; sets the new-x-array flag
    int AllocWholeSweep(int n); // new arrays of zeros
    void FreePortion();    // values and x values; portion size 0 (their room is kept)
    void FreeWholeSweep(); // both averaging memories; whole-sweep size 0

    std::span<double> Portion() { return portion; }
    std::span<double> XValues() { return xValues; }
    std::span<double> AveragingMemory1() { return averaging1; }
    std::span<double> AveragingMemory2() { return averaging2; }
    bool HasXValues() const { return hasXValues; }

    int GetPortionSize() const { return static_cast<int>(portion.size()); }
    int GetMSize() const { return static_cast<int>(averaging1.size()); }
    int GetStartIndex() const { return startIndex; }
    void SetStartIndex(int i) { startIndex = i; }
    bool GetXValuesWanted() const { return xValuesWanted; }
    void SetXValuesWanted(bool v) { xValuesWanted = v; }
    bool IsSweepComplete() const { return sweepComplete; }
    void SetSweepComplete(bool v) { sweepComplete = v; }
    // Returns the new-x-array flag and clears it.
    bool TakeNewXArray();
    // Start index 0, x values wanted.
    void ResetChannel();
    // Gives this pass's portion, its flags and texts (no whole-sweep arrays) to `to` as a sink
    // takes them: the new-x-array flag is cleared here, and the portion arrays are exchanged,
    // so that this channel keeps `to`'s earlier arrays until its portion is freed.
    void HandPortionTo(DataChannel& to);
    // Room for portions and texts as large as `model`'s (for x values only while it has them),
    // so that a later HandPortionTo into this channel need not allocate.
    void ReserveLike(const DataChannel& model);
    // Whether this channel's portion arrays have more than four times the room of `model`'s
    // portion (arrays of an earlier, longer sweep).
    bool RoomierThan(const DataChannel& model) const;

    StringWithIndicatorOfChanging Caption; // the quantity shown (axis title)
    StringWithIndicatorOfChanging Note;    // calibration state or unit

private:
    std::vector<double> averaging1, averaging2;
    std::vector<double, UnfilledAllocator<double>> portion, xValues;
    bool hasXValues = false;
    int startIndex = 0;
    bool xValuesWanted = false;
    bool sweepComplete = false;
    bool newXArray = false;
};
