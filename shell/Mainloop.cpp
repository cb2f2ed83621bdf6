#include "shell/Mainloop.h"

#include <curl/curl.h>

#include <array>
#include <exception>
#include <string>

#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Httport.h"
#include "core/Kvtsockcli.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "links/Clicall.h"
#include "links/Tcclink.h"
#include "platform/tunnel/Httunnel.h"
#include "session/Loginreq.h"

namespace {

constexpr std::array<const char*, kInitSlotCount> kInitNames = {
    "ReadGeneralSettings",
    "CliCallInit",
    "InitLanguage",
    "CreateDesktopFonts",
    "TradeBlotterCreate",
    "InitClientLogData",
    "AccMgnInit",
    "InitReplyMsg",
    "InitMultiReq",
    "InitGenMsg",
    "InitUpdateAcc",
    "InitQuoteReqData",
    "InitBrokerLists",
    "InitDealOrderData",
    "InitApprovalData",
    "AEOrderListInit",
    "PriceAlertInit",
    "FIAlertCreate",
    "ChartApiInit",
    "DdePrcSvrInit",
    "ProgramOrderDdeServerInit",
    "StoreOrderInit",
    "ChartDdeServerInit",
    "TraderApiInit",
    "InitServerNavigation",
    "OrdTradeLogCreate",
    "InitPriceData",
    "InitLongPriceData",
    "InitCcyRates",
    "PollClientLogData",
    "LoadBrokerNames",
    "ReqApiSvrInit",
    "ReqApiCliInit",
    "InitAcMapping",
    "InitPayout",
    "ProdDevCreate",
    "ScripterCommonDataInit",
    "CtpDataInit",
    "HttpGlobalInit",
};

// The name of each poll is the prefix of its log line on an exception.
constexpr std::array<const char*, kPollSlotCount> kPollNames = {
    "CliCall",  "PriceData", "LongPrice", "LogData",    "PollDataChg",    "AccMgn",   "ReplyMsg",
    "QuoteReq", "ReqApiSvr", "ReqApiCli", "PriceAlert", "FinanInspector", "ChartApi", "TraderApi",
};

constexpr std::array<const char*, kReqPollSlotCount> kReqPollNames = {"PollMRList", "CheckServerTime"};

constexpr std::array<const char*, kFreeSlotCount> kFreeNames = {
    "ClearStoredPassword",
    "HttpGlobalCleanup",
    "CtpDataFree",
    "ScripterCommonDataFree",
    "ChartDdeServerFree",
    "OrdTradeLogFree",
    "FreeServerNavigation",
    "ProdDevFree",
    "FreeAcMapping",
    "FreePayout",
    "ReqApiCliFree",
    "ReqApiSvrFree",
    "TraderApiFree",
    "StoreOrderFree",
    "DdePrcSvrClose",
    "DdePrcSvrFree",
    "ProgramOrderDdeServerFree",
    "ChartApiFree",
    "PriceAlertFree",
    "FIAlertFree",
    "AEOrderListFree",
    "FreeApprovalData",
    "FreeDealOrderData",
    "FreeBrokerLists",
    "FreeQuoteReqData",
    "FreeUpdateAcc",
    "FreeCcyRates",
    "FreeLongPriceData",
    "FreePriceData",
    "FreeGenMsg",
    "FreeMultiReq",
    "FreeReplyMsg",
    "AccMgnFree",
    "FreeClientLogData",
    "TradeBlotterFree",
    "FreeDesktopFonts",
    "CliCallFree",
};

struct Slots {
    std::array<std::function<int()>, kInitSlotCount> init;
    std::array<std::function<void()>, kPollSlotCount> poll;
    std::array<std::function<void()>, kReqPollSlotCount> reqPoll;
    std::array<std::function<void()>, kFreeSlotCount> free;
};

Slots& TheSlots()
{
    static Slots slots;
    return slots;
}

// Where the main poll step is: which slot runs, and whether the link set has
// finished its link polls (its login step and cloud client follow them).
struct PollProgress {
    int runningSlot = -1;
    int afterLinkPollsDepth = 0;
    bool keepAliveRunning = false;
};

PollProgress& Progress()
{
    static PollProgress progress;
    return progress;
}

class AfterLinkPollsScope {
  public:
    AfterLinkPollsScope() { ++Progress().afterLinkPollsDepth; }
    ~AfterLinkPollsScope() { --Progress().afterLinkPollsDepth; }
};

// The login step and the cloud client run after every link was polled; a box
// they open may keep the links alive. The hooks are set by the program before
// the start-up list, so they are wrapped as the link set starts.
void MarkStepsAfterLinkPolls(std::function<void()>& hook)
{
    if (!hook)
        return;
    hook = [inner = std::move(hook)] {
        AfterLinkPollsScope scope;
        inner();
    };
}

int StartLinkSet()
{
    // The program carries its own tunnelling library; the login binds it when a
    // proxy tunnel is asked for.
    HttportProvide(qm::tunnel::Exports());
    MarkStepsAfterLinkPolls(LinkSetHooks.loginReqPoll);
    MarkStepsAfterLinkPolls(LinkSetHooks.pollCloudClient);
    return CliCallInit();
}

// The link sockets in the order CliPoll polls them.
std::vector<KvtSockCli*> OpenLinks()
{
    std::vector<KvtSockCli*> links;
    if (!IsCliCallEnabled())
        return links;
    if (TccLink)
        links.push_back(TccLink);
    for (KvtSockCli* link : LinkSlots) {
        if (link)
            links.push_back(link);
    }
    return links;
}

void InstallExistingModules()
{
    Slots& slots = TheSlots();
    slots.init[isReadGeneralSettings] = [] {
        ReadGeneralSettings();
        return 0;
    };
    slots.init[isCliCallInit] = StartLinkSet;
    slots.init[isInitLanguage] = [] {
        InitLanguage();
        return 0;
    };
    slots.init[isInitGenMsg] = InitGenMsg;
    slots.init[isHttpGlobalInit] = [] { return static_cast<int>(curl_global_init(CURL_GLOBAL_ALL)); };

    slots.poll[psCliPoll] = [] {
        HttportPoll(); // tunnelled links move only while the tunnel is polled
        CliPoll();
    };

    slots.free[fsClearStoredPassword] = WipeStoredPassword;
    slots.free[fsHttpGlobalCleanup] = curl_global_cleanup;
    slots.free[fsFreeGenMsg] = FreeGenMsg;
    slots.free[fsCliCallFree] = CliCallFree;
}

Slots& InstalledSlots()
{
    static const bool installed = [] {
        InstallExistingModules();
        return true;
    }();
    (void)installed;
    return TheSlots();
}

// The text of the exception in flight; "" for one without a message.
std::string CurrentExceptionText()
{
    try {
        throw;
    } catch (const std::exception& exception) {
        return exception.what() ? exception.what() : "";
    } catch (...) {
        return "";
    }
}

class RunningSlotScope {
  public:
    explicit RunningSlotScope(int slot) : previous_(Progress().runningSlot) { Progress().runningSlot = slot; }
    ~RunningSlotScope() { Progress().runningSlot = previous_; }

  private:
    int previous_;
};

bool LinksMayBePolledAgain()
{
    const PollProgress& progress = Progress();
    if (progress.runningSlot < 0 || progress.keepAliveRunning)
        return false;
    return progress.runningSlot != psCliPoll || progress.afterLinkPollsDepth > 0;
}

} // namespace

const char* InitSlotName(TInitSlot slot)
{
    return kInitNames.at(slot);
}
const char* PollSlotName(TPollSlot slot)
{
    return kPollNames.at(slot);
}
const char* ReqPollSlotName(TReqPollSlot slot)
{
    return kReqPollNames.at(slot);
}
const char* FreeSlotName(TFreeSlot slot)
{
    return kFreeNames.at(slot);
}

void SetInitStep(TInitSlot slot, std::function<int()> step)
{
    InstalledSlots().init.at(slot) = std::move(step);
}
void SetPollStep(TPollSlot slot, std::function<void()> step)
{
    InstalledSlots().poll.at(slot) = std::move(step);
}
void SetReqPollStep(TReqPollSlot slot, std::function<void()> step)
{
    InstalledSlots().reqPoll.at(slot) = std::move(step);
}
void SetFreeStep(TFreeSlot slot, std::function<void()> step)
{
    InstalledSlots().free.at(slot) = std::move(step);
}

int MainLoopInit()
{
    Slots& slots = InstalledSlots();
    for (int slot = 0; slot < kInitSlotCount; ++slot) {
        if (!slots.init[slot])
            continue;
        const int result = slots.init[slot]();
        if (slot == isInitPriceData && result != 0)
            ShowStatusText("Price Data Init Failed (%d)!", result);
    }
    return 0;
}

void MainLoopPoll()
{
    if (IsFatalErrorSet())
        return;
    Slots& slots = InstalledSlots();
    for (int slot = 0; slot < kPollSlotCount; ++slot) {
        if (!slots.poll[slot])
            continue;
        RunningSlotScope running(slot);
        try {
            slots.poll[slot]();
        } catch (...) {
            FatalError("%s Exception: %.100s", kPollNames[slot], CurrentExceptionText().c_str());
            return;
        }
    }
}

void MainLoopReqPoll()
{
    Slots& slots = InstalledSlots();
    for (int slot = 0; slot < kReqPollSlotCount; ++slot) {
        if (!slots.reqPoll[slot])
            continue;
        try {
            slots.reqPoll[slot]();
        } catch (...) {
            WriteLog("%s Exception: %.100s", kReqPollNames[slot], CurrentExceptionText().c_str());
            return;
        }
    }
}

void MainLoopFree()
{
    Slots& slots = InstalledSlots();
    for (int slot = 0; slot < kFreeSlotCount; ++slot) {
        if (!slots.free[slot])
            continue;
        try {
            slots.free[slot]();
        } catch (...) {
            WriteLog("%s Exception: %.100s", kFreeNames[slot], CurrentExceptionText().c_str());
        }
    }
}

void MainLoopKeepAlive()
{
    if (!LinksMayBePolledAgain() || IsFatalErrorSet())
        return;
    PollProgress& progress = Progress();
    progress.keepAliveRunning = true;
    try {
        HttportPoll();
        for (KvtSockCli* link : OpenLinks())
            link->Poll();
    } catch (...) {
        // As in the main step: a tunnel or link that fails ends the program cleanly.
        FatalError("%s Exception: %.100s", kPollNames[psCliPoll], CurrentExceptionText().c_str());
    }
    progress.keepAliveRunning = false;
}

bool IsMainLoopPollRunning()
{
    return Progress().runningSlot >= 0;
}

std::vector<int> MainLoopLinkSockets()
{
    std::vector<int> sockets;
    for (KvtSockCli* link : OpenLinks()) {
        if (!link->IsClosed() && link->Socket() >= 0)
            sockets.push_back(link->Socket());
    }
    return sockets;
}

namespace qm::testing {

void ClearMainLoopSlots()
{
    InstalledSlots() = Slots{};
}

void RestoreMainLoopSlots()
{
    ClearMainLoopSlots();
    InstallExistingModules();
}

} // namespace qm::testing
