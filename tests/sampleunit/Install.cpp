/*
 * Joins the sample unit's logic to the program. Four functions become named steps (init, poll,
 * free and the shared clearing of change flags), then the option rows and one route per link are
 * added. Each handler is passed as a function, and running it just adds an entry to the unit's
 * trace.
 */
#include "tests/sampleunit/Install.h"

#include <array>

#include "core/Datachgsteps.h"
#include "core/Loopsteps.h"
#include "links/Qpclink.h"
#include "links/Tcclink.h"
#include "links/Tccroutes.h"
#include "tests/sampleunit/Sampleunit.h"

namespace {

constexpr std::array kSampleTradeRoutes{
    TTccRoute{kMsgClassRequest, qm::sample::kMsgSampleTradeNotice, qm::sample::OnSampleTradeNotice}};
constexpr std::array kSamplePriceRoutes{
    TQpcRoute{kQpcClassPush, qm::sample::kMsgSamplePriceNotice, qm::sample::OnSamplePriceNotice}};

} // namespace

void InstallSampleUnit(qm::Installation& program)
{
    using namespace qm::loop;
    // The step's place is given by its neighbours' names, here after InitCcyRates and before
    // PollClientLogData. These are plain strings, so the compiler does not notice a renamed step.
    AddInitStep(program, "SampleInit", {.follows = {"InitCcyRates"}, .precedes = {"PollClientLogData"}},
                qm::sample::SampleInit);
    AddPollStep(program, "SamplePoll", {.follows = {"LogData"}, .precedes = {"PollDataChg"}},
                qm::sample::SamplePoll);
    AddFreeStep(program, "SampleFree", {.follows = {"FreeGenMsg"}, .precedes = {"FreeMultiReq"}},
                qm::sample::SampleFree);
    AddDataChgSharedStep(program, "SampleClearFlags",
                         {.follows = {"ClearAccountControlChanged"}, .precedes = {"ClearAccMgn"}},
                         qm::sample::SampleClearFlags);
    RegisterOptionRows(program, qm::sample::SampleOptionRows());
    AddTccRoutes(program, kSampleTradeRoutes);
    AddQpcRoutes(program, kSamplePriceRoutes);
}
