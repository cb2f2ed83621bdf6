#include "tests/sampleunit/Install.h"

#include "core/Loopsteps.h"
#include "shell/Datachg.h"
#include "tests/sampleunit/Sampleunit.h"

void InstallSampleUnit()
{
    using namespace qm::loop;
    AddInitStep("SampleInit", {.follows = {"InitCcyRates"}, .precedes = {"PollClientLogData"}},
                qm::sample::SampleInit);
    AddPollStep("SamplePoll", {.follows = {"LogData"}, .precedes = {"PollDataChg"}}, qm::sample::SamplePoll);
    AddFreeStep("SampleFree", {.follows = {"FreeGenMsg"}, .precedes = {"FreeMultiReq"}},
                qm::sample::SampleFree);
    AddDataChgSharedStep("SampleClearFlags",
                         {.follows = {"ClearAccountControlChanged"}, .precedes = {"ClearAccMgn"}},
                         qm::sample::SampleClearFlags);
}
