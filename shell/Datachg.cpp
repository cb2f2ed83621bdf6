#include "shell/Datachg.h"

#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Rights.h"
#include "core/Updatedlist.h"
#include "core/Vqexception.h"
#include "links/Clientacc.h"
#include "links/Pricedata.h"

#include <exception>
#include <string>

bool FxWindowsEnabled = false;
bool MarketOrderAllowed = false;
bool AccountControlChanged = false;

namespace {

void ClearAccountLists()
{
    if (ClientAcc.AccOrderList)
        ClientAcc.AccOrderList->ClearAllFlags();
    if (ClientAcc.AccPosList)
        ClientAcc.AccPosList->ClearAllFlags();
    if (ClientAcc.AccBalList)
        ClientAcc.AccBalList->ClearAllFlags();
    if (ClientAcc.AccInfoList)
        ClientAcc.AccInfoList->ClearUpdated();
}

// Runs one part; an exception ends the part and is fatal.
template <class Body> void RunPart(int part, Body&& body)
{
    try {
        body();
    } catch (...) {
        FatalError("Poll Exception: PollDataChg Exception!, Part %d[%s]", part,
                   CurrentExceptionText().c_str());
    }
}

void RunSteps(const qm::TStepTable& table)
{
    // A copy: a step may not change the list it runs in.
    const std::vector<const qm::TStep*> steps = table.Ordered();
    for (const qm::TStep* step : steps)
        step->run();
}

} // namespace

void InstallDataChgSteps(qm::Installation& program)
{
    // The product store's flags, read by every price window, are cleared
    // once all of them have polled.
    AddDataChgSharedStep(program, "ClearPriceList", {}, [] {
        if (PriceList)
            PriceList->ClearAllFlags();
    });
    AddDataChgSharedStep(program, "ClearOptionList", {.follows = {"ClearPriceList"}}, [] {
        if (OptionList)
            OptionList->ClearAllFlags();
    });
    AddDataChgSharedStep(program, "ClearAccountLists", {}, ClearAccountLists);
    // The general messages' flags, read by the message windows: without the
    // clear each poll would list a new message again.
    AddDataChgSharedStep(program, "ClearGenMsgList", {.follows = {"ClearAccountLists"}}, [] {
        if (GenMsgList())
            GenMsgList()->ClearAllFlags();
    });
    AddDataChgSharedStep(program, "ClearAccountControlChanged", {.follows = {"ClearGenMsgList"}},
                         [] { AccountControlChanged = false; });
}

void PollDataChg()
{
    RunPart(1, [] { RunSteps(DataChgModuleSteps()); });
    RunPart(2, [] { DataChgWindows->Poll(); });
    RunPart(3, [] { RunSteps(DataChgSharedSteps()); });
}

void TakeLoginRightFlags()
{
    MarketOrderAllowed = HasRight(Right::MarketOrder) || HasRight(Right::StopMarket);
    FxWindowsEnabled = HasRight(Right::FxFuture);
}

namespace qm::testing {

void ClearDataChgSteps()
{
    ClearDataChgTables();
}

} // namespace qm::testing
