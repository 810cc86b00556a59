#pragma once
// Headless stand-ins for the verification form's widgets: panels that record the form's
// buttons, memo and shown pages, and edits and labels kept as plain fields.
#include "engine/DeviceFilter.h"
#include "engine/EventingTackingThread.h"
#include "platform/QueueGuiInvoker.h"
#include "link/GraphEvent.h"
#include "verification/act_dev_params_exch_base.h"
#include "verification/act_dev_worker.h"
#include "verification/gui_base_panel.h"
#include "verification/gui_chart_panel.h"

#include <array>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace verif_test {

using namespace verification_automation;

// Declares the parameters the verification sends; remembers what it was given.
class RecordingDeviceFilter : public DeviceFilter {
public:
    explicit RecordingDeviceFilter(std::vector<std::string> keys) : DeviceFilter("K5TDeviceFilter")
    {
        for (const std::string& key : keys)
            params.push_back(new Parametr(key, platform::Variant()));
    }
    ~RecordingDeviceFilter() override { DeleteParams(params); }
    void AttachHardware() override {}
    int ResetHardware() override { return 0; }
    int SwitchRfOff() override { return 0; }
    ParamsList GetParams() override { return params; }
    int ApplySettings(const ParamsList&) override
    {
        ++applied;
        return refuse ? 1 : FILTER_GO_ON;
    }
    int GetData(FilterData&) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (const std::string message = raise.exchange(nullptr) ? pending : ""; !message.empty())
            EventProcessor::ProcessEvent(NewMessageEvent(this, message, true, nullptr));
        return FILTER_GO_ON;
    }
    // The value given under `key` with its kind.
    platform::Variant Value(const std::string& key)
    {
        return FindParam(params, key)->GetParamValue();
    }
    // Raises an error message in the next pass.
    void RaiseError(std::string text)
    {
        pending = std::move(text);
        raise = &pending;
    }

    ParamsList params;
    std::atomic<int> applied{0};
    std::atomic<bool> refuse{false};
    std::string pending;
    std::atomic<std::string*> raise{nullptr};
};

class Sink : public Filter {
public:
    Sink() : Filter("ChartVerfiAutFilter") {}
};

const std::vector<std::string> MeasurementKeys = {
    "MaxFreq", "MinFreq", "AverageValue", "UseAdaptiveAverage", "LeftFrameAverageValue",
    "RightFrameAverageValue", "PointsNumber", "PowerLevel", "RightInputChan", "LeftInputChan",
    "RightChanMeasMode", "LeftChanMeasMode", "AccountRightChanCalib", "AccountLeftChanCalib",
    "UseCalibInterpolation", "sync_in_state", "sync_out_state", "sync_in_inversion",
    "sync_out_inversion", "sync_out_duration", "use_power_calib", "use_ext_ref_gen",
    "use_ramp_gen", "FixedFrequency", "UseFixedFrequency", "use_left_channel", "InputChan",
    "ChanMeasMode"};

// The form's three buttons and its work area, shared by every panel of a test.
struct fake_form {
    bool next = false;
    bool back = false;
    bool exit = false;
    std::vector<int> pages_shown;
    std::string memo;
};

struct fake_edit : edit_view {
    std::string value;
    int left = 64;
    bool focused = false;
    std::string text() const override { return value; }
    void set_text(const std::string& text) override { value = text; }
    void focus() override { focused = true; }
    void set_left(int x) override { left = x; }
};

// Each character 6 pixels wide.
struct fake_label : label_view {
    std::string caption;
    int x = 16;
    void set_caption(const std::string& text) override { caption = text; }
    int left() const override { return x; }
    int caption_width() const override { return 6 * static_cast<int>(caption.size()); }
};

template <class Base>
class fake_panel : public Base {
public:
    template <class... Args>
    fake_panel(fake_form& form, int page, Args&&... args)
        : Base(std::forward<Args>(args)...), form(form), page(page)
    {
    }
    void set_next_button(bool enabled) override { form.next = enabled; }
    void set_back_button(bool enabled) override { form.back = enabled; }
    void set_exit_button(bool enabled) override { form.exit = enabled; }
    void set_text(const std::string& text) override { form.memo = text; }

    fake_form& form;
    int page;

protected:
    void show_page() override { form.pages_shown.push_back(page); }
};

using text_panel = fake_panel<gui_base_panel>;

class one_inp_panel : public fake_panel<gui_one_inp_panel> {
public:
    explicit one_inp_panel(fake_form& form, char separator = '.')
        : one_inp_panel(form, new edit_lab_pair<double>(nullptr, nullptr, separator))
    {
    }
    fake_edit edit;
    fake_label label;

private:
    one_inp_panel(fake_form& form, edit_lab_pair<double>* input)
        : fake_panel<gui_one_inp_panel>(form, 2, input)
    {
        input->edit = &edit;
        input->label = &label;
    }
};

class clb_panel : public fake_panel<gui_clb_params_panel> {
public:
    explicit clb_panel(fake_form& form)
        : fake_panel<gui_clb_params_panel>(
              form, 6, new edit_lab_pair<double>(&edits[0], nullptr, '.'),
              new edit_lab_pair<double>(&edits[1], nullptr, '.'),
              new edit_lab_pair<int>(&edits[2], nullptr, '.'),
              new edit_lab_pair<double>(&edits[3], nullptr, '.'),
              new edit_lab_pair<int>(&edits[4], nullptr, '.'))
    {
    }
    fake_edit edits[5]; // upper, lower frequency, points, power level, averaging
    std::vector<std::string> channels{"A", "B", "R"};
    int selected = 0;

protected:
    std::string channel_text() const override { return channels.at(selected); }
    void select_channel(int index) override { selected = index; }

};

// A chart whose marker i reads its frequency / 1000 + offset; the trace is `points`.
class chart_panel : public fake_panel<gui_chart_panel> {
public:
    explicit chart_panel(fake_form& form) : fake_panel<gui_chart_panel>(form, 4) {}
    void set_marker(int i, double frequency) override { marker_at.at(i) = frequency; }
    std::optional<double> marker_value(int i) override { return marker_at.at(i) / 1000 + offset; }
    std::vector<chart_point> series_points(int) override
    {
        ++reads;
        return points;
    }
    std::vector<chart_point> points;
    std::array<double, 10> marker_at{};
    double offset = 0;
    int reads = 0;
    double min = 0, max = 0;
    int deactivated = 0;

protected:
    void deactivate_markers() override { ++deactivated; }
    void set_value_axis(double low, double high) override
    {
        min = low;
        max = high;
    }
};

// One device stage as the procedure builds it: a thread created suspended over the chain with
// the parameter step as its control, given to both steps (the worker owns it), the steps
// linked. The thread.
inline nsETThread::EventingTackingThread* make_stage(act_dev_params_exch_base& params,
                                                     act_dev_worker& worker,
                                                     std::vector<Filter*> chain,
                                                     platform::IGuiInvoker& invoker)
{
    auto* thread = new nsETThread::EventingTackingThread(true, &params, std::move(chain), invoker);
    params.set_thread(thread);
    worker.set_thread(thread);
    params.set_next(&worker);
    return thread;
}

// Next on the parameter step until the worker step is current (served for at most 10 s).
inline bool start_stage(acts_base& params, one_inp_panel& input, acts_base& worker,
                        platform::QueueGuiInvoker& invoker)
{
    params.activate();
    input.on_next_click();
    return invoker.ServeFor([&] { return worker.is_current(); }, std::chrono::seconds(10));
}

} // namespace verif_test
