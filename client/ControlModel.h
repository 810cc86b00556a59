/*
 * Implements the view without widgets: control calls read or change a State in `states_`, while
 * boxes, timers and chart calls leave their traces in the public members for the caller to
 * inspect. Replies run the other way: the caller fills `saveNames`, `openNames` and `answers`
 * beforehand, and questions use them up from the front. Setting a state calls no handler, so a
 * click has to be made on the logic itself.
 */
#pragma once
// The controls of the service tool's window as plain states, built from the control table:
// what the logic reads and writes when no widgets exist (tests, fuzzing). It records the
// message boxes and the chart updates and answers file questions from a queue.
#include "client/CalibrationPlan.h"
#include "client/Controls.h"
#include "client/Series.h"

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace client {

class ControlModel : public IClientView {
public:
    ControlModel();

    std::string Text(std::string_view name) const override;
    void SetText(std::string_view name, const std::string& text) override;
    std::vector<std::string> Lines(std::string_view name) const override;
    void SetLines(std::string_view name, const std::vector<std::string>& lines) override;
    void AddLine(std::string_view name, const std::string& line) override;
    bool Checked(std::string_view name) const override;
    void SetChecked(std::string_view name, bool checked) override;
    int ItemIndex(std::string_view name) const override;
    void SetItemIndex(std::string_view name, int index) override;
    std::string Cell(std::string_view grid, int row) const override;
    void SetCell(std::string_view grid, int row, const std::string& text) override;
    bool Enabled(std::string_view name) const override;
    void SetEnabled(std::string_view name, bool enabled) override;
    bool Visible(std::string_view name) const override;
    void SetVisible(std::string_view name, bool visible) override;
    bool Current(std::string_view name) const override { return At(name).current; }
    void SetCurrent(std::string_view name, bool current) override { At(name).current = current; }

    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    void ShowError(const std::string& text) override { errors.push_back(text); }
    void ShowLastErrorBox(int error) override { systemErrors.push_back(error); }
    std::string AskSaveFileName(const std::string& proposed) override;
    std::string AskOpenFileName(const std::string& filter, const std::string& suffix) override;
    // Both kinds of question share one list and one queue, so `answers` must be filled in the
    // order the questions come, whatever their kind.
    bool AskYesNo(const std::string& text) override { return Ask(text); }
    bool AskOkCancel(const std::string& text) override { return Ask(text); }
    void SetTimerActive(std::string_view timer, bool active) override
    {
        timers[std::string(timer)] = active;
        // Counts starts, also of a timer already running, since a start makes its interval count
        // anew. A stop adds 0, which still creates the entry. Start, start, stop leaves a count of
        // 2 and the timer not running.
        timerStarts[std::string(timer)] += active ? 1 : 0;
    }
    void ShowSeries(const Series& series, bool rebuilt) override;
    char DecimalSeparator() const override { return separator; }
    void ZoomChart(const ChartRange& range) override;
    void UndoChartZoom() override { zoom.reset(); }
    void MarkChart(std::optional<double> x) override { mark = x; }
    void ShowSeries2(const Series& series, bool visible) override
    {
        // The trace is kept even when it is hidden, so a test can check its points apart from its
        // visibility.
        shownSeries2 = series;
        series2Visible = visible;
    }

    std::vector<std::string> messages;
    std::vector<std::string> errors;
    std::vector<int> systemErrors;
    std::deque<std::string> saveNames; // answers of AskSaveFileName; empty: cancelled
    std::deque<std::string> openNames; // answers of AskOpenFileName; empty: cancelled
    std::vector<std::string> openFilters;
    std::vector<std::string> questions; // texts of both kinds of question
    std::deque<bool> answers;           // their answers; empty: yes (OK)
    std::function<void()> whileAsked;   // runs while each question is up, as its user reads it
    std::map<std::string, bool, std::less<>> timers;    // running or not
    std::map<std::string, int, std::less<>> timerStarts; // times started
    Series shownSeries;
    // Counts just the updates flagged as rebuilt; one made in place replaces `shownSeries` and
    // leaves this number.
    int seriesRebuilds = 0;
    char separator = ',';
    // Empty while both axes are automatic, as at the start and after UndoChartZoom.
    std::optional<ChartRange> zoom;
    std::optional<double> mark;
    Series shownSeries2;
    bool series2Visible = false;

private:
    // The question is recorded first, then the callback runs, and the queue is read last. So
    // `whileAsked` can look at the question in `questions` and still push the answer to it, or
    // change controls while the logic waits.
    bool Ask(const std::string& text)
    {
        questions.push_back(text);
        if (whileAsked)
            whileAsked();
        if (answers.empty())
            return true;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    struct State {
        std::string text;
        std::vector<std::string> lines;
        // One value cell per row of a header grid, which has 8 rows; controls of other kinds carry
        // the cells unused.
        std::vector<std::string> cells = std::vector<std::string>(8);
        bool checked = false;
        int index = -1;
        bool enabled = true;
        bool visible = true;
        bool current = true;
        // Set from the table at construction, so that SetChecked can find the buttons to untick
        // without looking up their kinds again.
        bool isRadioButton = false;
        std::string parent;
    };
    State& At(std::string_view name);
    const State& At(std::string_view name) const;

    // The transparent comparison lets At search by string_view without building a string.
    std::map<std::string, State, std::less<>> states_;
};

} // namespace client
