/*
 * Runs a poll's steps in list order, each with its condition inside the same guard, and stops at
 * the first that throws, once it is logged and, for a fatal step, raised as the program's fatal
 * error.
 */
#include "charts/Chartpollsteps.h"

#include "core/Commonio.h"

#include <exception>

namespace {

void ReportStepFailure(const TChartPollStep& step, const char* what)
{
    WriteLog("%s%s", step.logText.c_str(), what);
    if (step.fatal)
        FatalError("%s%s", (step.fatalText.empty() ? step.logText : step.fatalText).c_str(), what);
}

} // namespace

int RunChartPollSteps(const std::vector<TChartPollStep>& steps)
{
    for (size_t i = 0; i < steps.size(); ++i) {
        const TChartPollStep& step = steps[i];
        try {
            if (!step.when || step.when())
                step.run();
        } catch (const std::exception& error) {
            ReportStepFailure(step, error.what());
            return static_cast<int>(i);
        } catch (...) {
            // What is no std::exception brings no message, so the step's own text stands alone.
            ReportStepFailure(step, "");
            return static_cast<int>(i);
        }
    }
    return -1;
}
