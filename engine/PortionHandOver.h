#pragma once
// The portions a worker thread hands to a sink that draws on the window's thread. The worker
// appends each pass's portions and goes on; the window's thread draws every waiting portion, in
// order, when it next takes them: woken once when none is due, then once a frame while portions
// keep coming, so a steady sweep wakes it no more often than the chart redraws. Drawn portions
// give their arrays back to the worker for later passes, and the window's thread keeps spare
// ones ahead of the worker as the batches of the last frames want, with room like the drawn
// ones', so that a steady sweep allocates nothing on the worker; sets roomier than a shorter
// sweep wants are freed, and their memory given back to the system.
#include "engine/FilterData.h"

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class Filter;

class PortionHandOver {
public:
    // Worker: moves the pass's portions, flags and texts over for the sink (the pass keeps
    // arrays drawn earlier in exchange, to be released as usual). Waits first while many
    // portions are still to be drawn. A failure of the sink's drawing since the last call comes
    // back here. True when the window's thread must be woken to take them.
    bool Append(FilterData& pass, Filter& sink);
    // Window's thread: draws the waiting portions in order, each with its sink's Receive; a
    // sink's exception is kept for the worker's next Append and drops the portions behind it.
    void DrawWaiting();
    // Window's thread, on the wake or when a look is due: DrawWaiting. True when there were
    // portions: the next look is then due a frame later; false ends the looking until an
    // Append asks for a wake again.
    bool Look();
    // Window's thread: no more drawing; what waits is dropped (the sinks may be gone).
    void Close();

private:
    void ThrowFailure(std::unique_lock<std::mutex>& lock);
    // Window's thread: sets with room like the last drawn one's, for the worker to take
    // without allocating (fewer when memory runs short).
    std::vector<std::unique_ptr<FilterData>> MakeSpares(std::size_t count) const;
    // Under the lock: moves the spare sets far roomier than `model` to `surplus`; whether any.
    bool FreeRoomier(const FilterData& model, std::vector<std::unique_ptr<FilterData>>& surplus);

    struct Entry {
        Filter* sink;
        std::unique_ptr<FilterData> portions;
    };

    std::mutex mutex;
    std::condition_variable drawn;
    std::vector<Entry> waiting;                     // guarded by mutex
    std::vector<std::unique_ptr<FilterData>> spare; // drawn, for reuse; guarded by mutex
    std::vector<Entry> drawing;                     // window's thread only
    std::exception_ptr failure;                     // guarded by mutex
    std::size_t recentBatch = 0;                    // guarded by mutex
    bool looking = false; // a wake posted or a look due; guarded by mutex
    bool closed = false;  // guarded by mutex
};
