#include "shell/Datachg.h"

#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Rights.h"
#include "core/Updatedlist.h"
#include "core/Vqexception.h"
#include "links/Clientacc.h"
#include "links/Pricedata.h"

#include <array>
#include <exception>
#include <string>

bool FxWindowsEnabled = false;
bool MarketOrderAllowed = false;
bool AccountControlChanged = false;

namespace {

constexpr auto kModuleCount = static_cast<size_t>(TDataChgModuleSlot::kCount);
constexpr auto kSharedCount = static_cast<size_t>(TDataChgSharedSlot::kCount);

constexpr std::array<const char*, kModuleCount> kModuleNames = {
    "PollServerNavigation", "PollPriceDataRefresh", "ChartApiSendSnapshot",
    "TraderApiPushPrices",  "TradeBlotterPoll",     "CtpSessionPoll",
};

constexpr std::array<const char*, kSharedCount> kSharedNames = {
    "HotKeyOrderTicket",
    "MarketOrderEntry",
    "TargetPositionEntry",
    "PriceAlertSetting",
    "FXFutHint",
    "MarginCallLists",
    "FinanInspector",
    "DdePrcSvrPoll",
    "ScripterCommonDataPoll",
    "OrdTradeLogPoll",
    "ClearCcyRates",
    "ClearPriceList",
    "ClearOptionList",
    "ClearOrderbookList",
    "ClearTradeLog",
    "ClearCompanyTrades",
    "ClearAETradeLog",
    "ClearTradeReports",
    "ClearAEOrders",
    "ClearGeneralMessages",
    "ClearQuoteRequests",
    "ClearSentOrders",
    "ClearAccountLists",
    "ClearAccountControlChanged",
    "ClearAccMgn",
    "ClearAEMgn",
    "ClearMarginCallLists",
    "ClearDealOrders",
    "ClearApprovals",
    "ClearWebOrders",
    "ClearTradeBlotter",
    "CtpClearUpdateFlags",
    "ClearFIAlerts",
};

struct Slots {
    std::array<std::function<void()>, kModuleCount> modules;
    std::function<void()> windowWalk;
    std::array<std::function<void()>, kSharedCount> shared;
};

Slots& TheSlots()
{
    static Slots slots;
    return slots;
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

// The steps of modules that exist; the others fill their slots as they land.
void InstallExistingSteps()
{
    Slots& slots = TheSlots();
    slots.shared[static_cast<size_t>(TDataChgSharedSlot::ClearAccountLists)] = ClearAccountLists;
    // The product store's flags, read by every price window, are cleared
    // once all of them have polled.
    slots.shared[static_cast<size_t>(TDataChgSharedSlot::ClearPriceList)] = [] {
        if (PriceList)
            PriceList->ClearAllFlags();
    };
    slots.shared[static_cast<size_t>(TDataChgSharedSlot::ClearOptionList)] = [] {
        if (OptionList)
            OptionList->ClearAllFlags();
    };
    slots.shared[static_cast<size_t>(TDataChgSharedSlot::ClearAccountControlChanged)] = [] {
        AccountControlChanged = false;
    };
}

Slots& InstalledSlots()
{
    static const bool installed = [] {
        InstallExistingSteps();
        return true;
    }();
    (void)installed;
    return TheSlots();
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

} // namespace

const char* DataChgModuleSlotName(TDataChgModuleSlot slot)
{
    return kModuleNames[static_cast<size_t>(slot)];
}

const char* DataChgSharedSlotName(TDataChgSharedSlot slot)
{
    return kSharedNames[static_cast<size_t>(slot)];
}

void SetDataChgModuleStep(TDataChgModuleSlot slot, std::function<void()> step)
{
    InstalledSlots().modules[static_cast<size_t>(slot)] = std::move(step);
}

void SetDataChgSharedStep(TDataChgSharedSlot slot, std::function<void()> step)
{
    InstalledSlots().shared[static_cast<size_t>(slot)] = std::move(step);
}

void SetDataChgWindowWalk(std::function<void()> walk)
{
    InstalledSlots().windowWalk = std::move(walk);
}

void PollDataChg()
{
    const Slots& slots = InstalledSlots();
    RunPart(1, [&] {
        for (const auto& step : slots.modules)
            if (step)
                step();
    });
    RunPart(2, [&] {
        if (slots.windowWalk)
            slots.windowWalk();
    });
    RunPart(3, [&] {
        for (const auto& step : slots.shared)
            if (step)
                step();
    });
}

void TakeLoginRightFlags()
{
    MarketOrderAllowed = HasRight(Right::MarketOrder) || HasRight(Right::StopMarket);
    FxWindowsEnabled = HasRight(Right::FxFuture);
}

namespace qm::testing {

void ClearDataChgSlots()
{
    InstalledSlots() = Slots{};
}

void RestoreDataChgSlots()
{
    ClearDataChgSlots();
    InstallExistingSteps();
}

} // namespace qm::testing
