#pragma once
// A chain element. The first filter of a chain is a device filter, the last a sink; a worker
// thread runs the chain pass after pass over one FilterData.
#include "engine/Parametr.h"

#include <string>

class FilterData;

// Results of Receive, GetData and ApplySettings.
inline constexpr int FILTER_GO_ON = 0;
inline constexpr int FILTER_PASS_DONE = -1;    // nothing more to do in this pass
inline constexpr int FILTER_WAITING_SYNC = -3; // waiting for the sync signal; try next pass
// Any other result is an error that stops processing.

class Filter {
public:
    explicit Filter(std::string name) : name(std::move(name)) {}
    virtual ~Filter() = default;

    const std::string& GetName() const { return name; }

    virtual int Receive(FilterData& data) { return FILTER_GO_ON; }
    virtual int GetData(FilterData& data) { return FILTER_GO_ON; }
    // Frees the portion arrays of every channel, leaving the whole-sweep arrays.
    virtual void ReleaseData(FilterData* data);
    virtual int ApplySettings(const ParamsList& params) { return FILTER_GO_ON; }
    // The filter's own parameters, in its order.
    virtual ParamsList GetParams() { return {}; }
    // A sink that answers true draws from a copy of the pass's portions: the worker thread
    // hands it the copy and goes on with its next pass without waiting for the drawing. The
    // copies are drawn in their order, before anything the thread hands over after them.
    virtual bool DrawsFromCopy() const { return false; }

private:
    const std::string name;
};
