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
#include <utility>

bool FxWindowsEnabled = false;
bool MarketOrderAllowed = false;
bool AccountControlChanged = false;

namespace {

struct DataChgParts {
    qm::TStepTable modules{"data-change modules"};
    std::function<void()> windowWalk;
    qm::TStepTable shared{"data-change shared windows and clears"};
};

DataChgParts& Parts()
{
    static DataChgParts parts;
    return parts;
}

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

void AddDataChgModuleStep(std::string name, qm::TStepPlace place, std::function<void()> step)
{
    Parts().modules.Add(std::move(name), std::move(place), std::move(step));
}

void AddDataChgSharedStep(std::string name, qm::TStepPlace place, std::function<void()> step)
{
    Parts().shared.Add(std::move(name), std::move(place), std::move(step));
}

void SetDataChgWindowWalk(std::function<void()> walk)
{
    Parts().windowWalk = std::move(walk);
}

const qm::TStepTable& DataChgModuleSteps()
{
    return Parts().modules;
}

const qm::TStepTable& DataChgSharedSteps()
{
    return Parts().shared;
}

void CheckDataChgSteps()
{
    Parts().modules.Check();
    Parts().shared.Check();
}

void InstallDataChgSteps()
{
    // The product store's flags, read by every price window, are cleared
    // once all of them have polled.
    AddDataChgSharedStep("ClearPriceList", {}, [] {
        if (PriceList)
            PriceList->ClearAllFlags();
    });
    AddDataChgSharedStep("ClearOptionList", {.follows = {"ClearPriceList"}}, [] {
        if (OptionList)
            OptionList->ClearAllFlags();
    });
    AddDataChgSharedStep("ClearAccountLists", {}, ClearAccountLists);
    AddDataChgSharedStep("ClearAccountControlChanged", {.follows = {"ClearAccountLists"}},
                         [] { AccountControlChanged = false; });
}

void PollDataChg()
{
    const DataChgParts& parts = Parts();
    RunPart(1, [&] { RunSteps(parts.modules); });
    RunPart(2, [&] {
        if (parts.windowWalk)
            parts.windowWalk();
    });
    RunPart(3, [&] { RunSteps(parts.shared); });
}

void TakeLoginRightFlags()
{
    MarketOrderAllowed = HasRight(Right::MarketOrder) || HasRight(Right::StopMarket);
    FxWindowsEnabled = HasRight(Right::FxFuture);
}

namespace qm::testing {

void ClearDataChgSteps()
{
    Parts().modules.Clear();
    Parts().windowWalk = nullptr;
    Parts().shared.Clear();
}

void RestoreDataChgSteps()
{
    ClearDataChgSteps();
    InstallDataChgSteps();
}

void ReplaceDataChgSharedStep(std::string_view name, std::function<void()> step)
{
    Parts().shared.Replace(name, std::move(step));
}

} // namespace qm::testing
