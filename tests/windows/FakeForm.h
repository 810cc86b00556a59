#pragma once
// Plain stand-ins for the form's controls and chart, for the window logic's headless tests:
// traces as vectors, combos and controls in maps, every repaint and marker update counted.
#include "windows/ChartView.h"
#include "windows/FormControls.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace windows_test {

class FakeTrace : public windows::ITrace {
public:
    explicit FakeTrace(bool right = false, std::uint32_t colour = 0x00FF00) : right(right), colour(colour) {}
    int PointCount() const override { return static_cast<int>(x.size()); }
    double X(int i) const override { return x.at(i); }
    double Y(int i) const override { return y.at(i); }
    void SetY(int i, double v) override { y.at(i) = v; }
    void Clear() override { x.clear(), y.clear(); }
    void Add(double px, double py) override { x.push_back(px), y.push_back(py); }
    void CopyFrom(const windows::ITrace& source) override
    {
        Clear();
        for (int i = 0; i < source.PointCount(); ++i)
            Add(source.X(i), source.Y(i));
        right = source.OnRightAxis();
    }
    bool IsActive() const override { return active; }
    void SetActive(bool a) override { active = a; }
    bool OnRightAxis() const override { return right; }
    std::uint32_t Colour() const override { return colour; }

    void Set(std::vector<double> xs, std::vector<double> ys) { x = std::move(xs), y = std::move(ys); }

    std::vector<double> x, y;
    bool active = true;
    bool right;
    std::uint32_t colour;
};

class FakeChart : public windows::IChartPanel {
public:
    explicit FakeChart(int count = 21)
    {
        for (int i = 0; i < count; ++i)
            series.push_back(std::make_unique<FakeTrace>(i == 1 || i == 4 || i == 5, 0x100 * (i + 1)));
    }
    int SeriesCount() const override { return static_cast<int>(series.size()); }
    windows::ITrace& Series(int index) override { return *series.at(index); }
    FakeTrace& Trace(int index) { return *series.at(index); }
    void SetAxisTitle(windows::Axis axis, const std::string& text) override { titles[axis] = text; }
    void SetAxisTitleColour(windows::Axis axis, std::uint32_t rgb) override { titleColours[axis] = rgb; }
    double AxisMin(windows::Axis axis) const override { return ranges.count(axis) ? ranges.at(axis).first : 0; }
    double AxisMax(windows::Axis axis) const override { return ranges.count(axis) ? ranges.at(axis).second : 0; }
    void SetAxisRange(windows::Axis axis, double min, double max) override { ranges[axis] = {min, max}; }
    void Repaint() override { ++repaints; }
    void UpdateMarkers() override { ++markerUpdates; }

    std::vector<std::unique_ptr<FakeTrace>> series;
    std::map<windows::Axis, std::string> titles;
    std::map<windows::Axis, std::uint32_t> titleColours;
    std::map<windows::Axis, std::pair<double, double>> ranges;
    int repaints = 0;
    int markerUpdates = 0;
};

class FakeProgressBar : public windows::IProgressBar {
public:
    int Maximum() const override { return maximum; }
    void SetMaximum(int m) override { maximum = m; }
    int Position() const override { return position; }
    void SetPosition(int p) override { position = p; }
    int maximum = 100;
    int position = 0;
};

class FakeCombo : public windows::IComboBox {
public:
    std::vector<std::string> Items() const override { return items; }
    void SetItems(const std::vector<std::string>& list) override { items = list, index = -1, typed.clear(); }
    int CurrentIndex() const override { return index; }
    void SetCurrentIndex(int i) override
    {
        if (i >= 0 && i < static_cast<int>(items.size()))
            index = i, typed.clear();
    }
    std::string CurrentText() const override
    {
        if (!typed.empty())
            return typed;
        return index >= 0 ? items[index] : std::string();
    }
    void SetEnabled(bool e) override { enabled = e; }
    // Text typed by the user, not among the items.
    void Type(std::string text) { typed = std::move(text), index = -1; }

    std::vector<std::string> items;
    int index = -1;
    std::string typed;
    bool enabled = true;
};

} // namespace windows_test
