// The steps of a chart window's poll, run in order each in a guard of its
// own: a step that throws is logged with its text and, unless it only logs,
// makes the program close at its next main poll step; either way the rest
// of that poll is skipped.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct TChartPollStep {
    // Log text before the exception's message ("Chart Poll Exception: ").
    std::string logText;
    // The fatal text, when it differs from the log text.
    std::string fatalText{};
    bool fatal = true;
    // Null: always.
    std::function<bool()> when{};
    std::function<void()> run{};
};

// The index of the step that threw, or -1 when every step ran.
int RunChartPollSteps(const std::vector<TChartPollStep>& steps);
