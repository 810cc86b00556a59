/*
 * Keeps a trace's points in two parallel vectors and lends them out in place through the chart's
 * trace interface. The interface and the public fields work on the same state, so a test can set a
 * field directly and the code under test sees it at once.
 */
#pragma once
// A chart trace over plain vectors, for the headless tests of the window logic and the markers:
// its colour is its pen's, as on the real chart.
#include "components/core/ChartView.h"

#include <string>
#include <utility>
#include <vector>

namespace test_support {

class FakeTrace : public components::ITrace {
public:
    explicit FakeTrace(std::string title = {}, std::vector<double> xs = {}, std::vector<double> ys = {},
                       components::TColor color = 0x0000FF)
        : title(std::move(title)), x(std::move(xs)), y(std::move(ys)), pen{color}
    {
    }
    std::string Title() const override { return title; }
    bool Active() const override { return active; }
    components::TColor Color() const override { return pen.color; }
    components::VertAxis Axis() const override { return axis; }
    std::string AxisTitle() const override { return axisTitle; }
    components::TracePoints Points() const override
    {
        // The pointers lead into the vectors and go stale once Add, CopyFrom or Set reallocates or
        // replaces them. The count is taken from x alone, so y must be at least as long.
        return {x.data(), y.data(), 1, static_cast<int>(x.size())};
    }

    // at() throws std::out_of_range for an index outside y, a negative one included.
    void SetY(int i, double v) override { y.at(static_cast<std::size_t>(i)) = v; }
    void Clear() override { x.clear(), y.clear(); }
    void Add(double px, double py) override { x.push_back(px), y.push_back(py); }
    void CopyFrom(const components::ITrace& source) override
    {
        // Clearing comes first, so the source must be another trace: copying itself would leave no
        // points.
        Clear();
        for (int i = 0; i < source.PointCount(); ++i)
            Add(source.X(i), source.Y(i));
        // Besides the points only the axis is taken; title, pen and active state stay as they
        // were.
        axis = source.Axis();
    }
    void SetActive(bool on) override { active = on; }
    components::TracePen Pen() const override { return pen; }
    void SetPen(const components::TracePen& p) override { pen = p; }

    void Set(std::vector<double> xs, std::vector<double> ys) { x = std::move(xs), y = std::move(ys); }

    std::string title;
    std::vector<double> x, y;
    components::TracePen pen;
    bool active = true;
    components::VertAxis axis = components::VertAxis::Left;
    std::string axisTitle = "Модуль КП, дБ";
};

} // namespace test_support
