#pragma once
// What the device filter tests share: an instrument object over a real link to a recording
// instrument, detector characteristics from a small table, and a manager that records the
// filters' events and answers their questions.
#include <atomic>
#include <cmath>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "RecordingInstrument.h"
#include "engine/CalculateData.h"
#include "engine/DeviceFilter.h"
#include "engine/Filter.h"
#include "engine/FilterData.h"
#include "link/CommandExchanger.h"
#include "link/EthernetInterface.h"
#include "link/EventProcessor.h"
#include "link/GraphEvent.h"
#include "link/K5THardWare.h"
#include "support/Files.h"

namespace chain_test {

// A detector that reads -70 + 6 * log2(code) dBm at every frequency from 10 to 20000 MHz.
inline double TestDetectorLevel(double code) { return -70.0 + 6.0 * std::log2(code); }
inline double TestDetectorCode(double level) { return std::exp2((level + 70.0) / 6.0); }

inline std::filesystem::path WriteTestDetector(const std::filesystem::path& folder)
{
    const auto path = folder / "detector.txt";
    std::ofstream out(path);
    out << "10 20000\n";
    for (int row = 0; row <= 320; ++row) { // row k: the level at code 2^(k/16)
        const double level = -70.0 + 6.0 * row / 16.0;
        out << level << ' ' << level << '\n';
    }
    return path;
}

struct RecordedEvent {
    int type;
    int kind;
    std::string name;
    void* data; // left with its sender: only a question's answer belongs to the event
};

// The worker thread's place: takes the filters' events, answers questions from a list (Yes when
// the list is empty) and records everything.
class EventRecorder : public EventProcessor {
public:
    void ProcessEvent(GraphEvent* event) override
    {
        events.push_back({event->GetEventType(), event->GetEventKind(), event->GetEventName(),
                          event->GetEventData()});
        if (event->IsQuestion()) {
            ++questions;
            int answer = graph_event::AnswerYes;
            if (!answers.empty()) {
                answer = answers.front();
                answers.pop_front();
            }
            event->SetEventData(new int(answer));
            return;
        }
        delete event;
    }
    std::vector<std::string> Names(int type, int kind) const
    {
        std::vector<std::string> names;
        for (const auto& e : events)
            if (e.type == type && e.kind == kind)
                names.push_back(e.name);
        return names;
    }

    std::vector<RecordedEvent> events;
    std::deque<int> answers;
    std::atomic<int> questions{0};
};

// An instrument object connected to a recording instrument over loopback.
struct InstrumentLink {
    RecordingInstrument instrument;
    CommandExchanger exchanger{std::make_unique<EthernetInterface>("127.0.0.1", instrument.Port())};
    K5THardWare hardware{&exchanger};
};

// Sets the filter's parameters by name, as a window fills them.
inline void Fill(Filter& filter, const std::vector<std::pair<std::string, platform::Variant>>& values)
{
    const ParamsList list = filter.GetParams();
    for (const auto& [name, value] : values)
        SetParamByName(list, name, value);
}

inline platform::Variant Value(Filter& filter, const std::string& name)
{
    Parametr* p = FindParam(filter.GetParams(), name);
    return p ? p->GetParamValue() : platform::Variant();
}

// A test folder with the detector file, the link to a recording instrument, an event recorder
// and the chain's data, for one device filter under test.
class FilterBench : public ::testing::Test {
protected:
    FilterBench()
        : detector(WriteTestDetector(folder.path()).string()),
          detectors(&detector, &detector, &detector)
    {
    }

    // The filter becomes the instrument's event manager and the recorder its manager.
    void Attach(DeviceFilter& filter)
    {
        filter.SetManager(&recorder);
        filter.AttachHardware();
    }
    int Apply(Filter& filter, const std::vector<std::pair<std::string, platform::Variant>>& values)
    {
        Fill(filter, values);
        const int result = filter.ApplySettings(filter.GetParams());
        link.instrument.ClearRequests();
        return result;
    }
    int Pass(Filter& filter)
    {
        data.FreeAllPortions();
        return filter.GetData(data);
    }
    std::vector<double> Portion(int channel)
    {
        auto values = data.Channel(channel).Portion();
        return {values.begin(), values.end()};
    }

    test_support::TempFolder folder;
    InstrumentLink link;
    CalculateData detector;
    detectors_base detectors;
    EventRecorder recorder;
    FilterData data;
};

} // namespace chain_test
