#pragma once
// What the Touchstone tests share: a trace of a title and points in a vector, and a folder with
// two traces to write.
#include "documents/S2PFile.h"
#include "support/Files.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace app_test {

class TestTrace : public IS2PTrace {
public:
    TestTrace(std::string title, std::vector<std::pair<double, double>> points = {})
        : title_(std::move(title)), points(std::move(points)) {}
    std::string Title() const override { return title_; }
    int Count() const override { return static_cast<int>(points.size()); }
    double X(int i) const override { return points[static_cast<size_t>(i)].first; }
    double Y(int i) const override { return points[static_cast<size_t>(i)].second; }
    void Clear() override { points.clear(); }
    void Add(double x, double y) override { points.emplace_back(x, y); }
    std::string title_;
    std::vector<std::pair<double, double>> points;
};

class S2P : public ::testing::Test {
protected:
    test_support::TempFolder folder;
    TestTrace s11{"S11", {{1000, -10.5}, {12345.678, -0.25}, {20000, -3}}};
    TestTrace s21{"S21", {{1000, -1}, {12345.678, -40.123456789}}};
};

} // namespace app_test
