#include "engine/PortionHandOver.h"

#include "engine/Filter.h"
#include "platform/HeapMemory.h"

#include <algorithm>
#include <iterator>
#include <new>

namespace {

// Portions waiting before the worker waits for the window's thread: many frames of the
// shortest sweeps, a few megabytes at most.
constexpr std::size_t MaxWaiting = 1024;
// Sets of arrays kept for the worker, as many times the largest batch of the last frames: while
// one batch is drawn the worker fills the next, and a frame may come late. A larger batch than
// before is forgotten by a sixteenth a frame, so that a long wait's sets are freed again.
constexpr std::size_t SetsPerBatch = 2;
constexpr std::size_t BatchMemory = 16;

} // namespace

bool PortionHandOver::Append(FilterData& pass, Filter& sink)
{
    std::unique_lock lock(mutex);
    drawn.wait(lock, [this] { return waiting.size() < MaxWaiting || closed; });
    ThrowFailure(lock);
    if (closed)
        return false;
    std::unique_ptr<FilterData> portions;
    if (spare.empty()) {
        portions = std::make_unique<FilterData>();
    } else {
        portions = std::move(spare.back());
        spare.pop_back();
    }
    pass.HandPortionsTo(*portions);
    waiting.push_back({&sink, std::move(portions)});
    return !std::exchange(looking, true);
}

bool PortionHandOver::Look()
{
    {
        std::lock_guard lock(mutex);
        if (waiting.empty() || closed) {
            looking = false;
            return false;
        }
    }
    DrawWaiting();
    return true;
}

void PortionHandOver::DrawWaiting()
{
    std::size_t wanted = 0, missing = 0;
    {
        std::lock_guard lock(mutex);
        if (closed)
            return;
        drawing.swap(waiting);
        recentBatch = std::max(drawing.size(), recentBatch - recentBatch / BatchMemory);
        wanted = SetsPerBatch * recentBatch;
        const std::size_t sets = spare.size() + drawing.size();
        missing = wanted > sets ? wanted - sets : 0;
        waiting.reserve(wanted);
    }
    drawn.notify_all();
    std::exception_ptr error;
    for (Entry& entry : drawing) {
        if (error)
            break;
        try {
            entry.sink->Receive(*entry.portions);
        } catch (...) {
            error = std::current_exception();
        }
    }
    std::vector<std::unique_ptr<FilterData>> made = MakeSpares(missing);
    std::vector<std::unique_ptr<FilterData>> surplus; // freed once the lock is let go
    bool roomier = false;
    {
        std::lock_guard lock(mutex);
        if (error && !failure)
            failure = error;
        const FilterData* model = drawing.empty() ? nullptr : drawing.back().portions.get();
        for (Entry& entry : drawing)
            spare.push_back(std::move(entry.portions));
        drawing.clear();
        for (auto& portions : made)
            spare.push_back(std::move(portions));
        roomier = model && FreeRoomier(*model, surplus);
        for (std::size_t sets = spare.size() + waiting.size(); sets > wanted && !spare.empty(); --sets) {
            surplus.push_back(std::move(spare.back()));
            spare.pop_back();
        }
    }
    surplus.clear();
    if (roomier) // the arrays of a longer sweep, freed, would otherwise stay with the process
        platform::ReturnFreeMemory();
}

std::vector<std::unique_ptr<FilterData>> PortionHandOver::MakeSpares(std::size_t count) const
{
    std::vector<std::unique_ptr<FilterData>> made;
    if (count == 0 || drawing.empty())
        return made;
    try {
        made.reserve(count);
        while (made.size() < count)
            made.push_back(FilterData::ReservedLike(*drawing.back().portions));
    } catch (const std::bad_alloc&) {
        // the worker makes what it lacks
    }
    return made;
}

// Sets with far more room than the drawn ones (an earlier, longer sweep's) go to `surplus`; the
// next frame makes those missing anew like the drawn ones, so that the spare arrays follow the
// sweep's size down. The model stays: it is one of the sets drawn in this frame.
bool PortionHandOver::FreeRoomier(const FilterData& model, std::vector<std::unique_ptr<FilterData>>& surplus)
{
    const auto roomier = std::partition(spare.begin(), spare.end(),
                                        [&model](const auto& set) { return !set->RoomierThan(model); });
    const bool any = roomier != spare.end();
    std::move(roomier, spare.end(), std::back_inserter(surplus));
    spare.erase(roomier, spare.end());
    return any;
}

void PortionHandOver::ThrowFailure(std::unique_lock<std::mutex>& lock)
{
    if (failure) {
        std::exception_ptr error = std::exchange(failure, nullptr);
        lock.unlock();
        std::rethrow_exception(error);
    }
}

void PortionHandOver::Close()
{
    std::lock_guard lock(mutex);
    closed = true;
    waiting.clear();
    drawn.notify_all();
}
