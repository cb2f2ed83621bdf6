#include "shell/Mainloop.h"

#include <algorithm>
#include <exception>
#include <string>

#include "core/Commonio.h"
#include "core/Httport.h"
#include "core/Install.h"
#include "core/Kvtsockcli.h"
#include "core/Modalcheck.h"
#include "core/Vqexception.h"
#include "links/Clicall.h"
#include "links/Install.h"
#include "links/Tcclink.h"
#include "shell/Install.h"

namespace {

// Where the main poll step is: which slot runs, and whether the keep-alive
// is polling the links.
struct PollProgress {
    int runningSlot = -1;
    bool keepAliveRunning = false;
};

PollProgress& Progress()
{
    static PollProgress progress;
    return progress;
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

// The links that carry market data, whose updates come in streams.
bool StreamsMarketData(const KvtSockCli* link)
{
    for (const TLinkKind kind : {kLinkPrice, kLinkLongPrice, kLinkInformation}) {
        if (LinkSlots[kind] == link)
            return true;
    }
    return false;
}

// The tunnel waits on a listening socket per mapping and two per connection.
constexpr int32_t kMaxTunnelWaits = 64;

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
    if (progress.keepAliveRunning)
        return false;
    // Outside a step the poll timer polls them, unless it is held under a question.
    if (progress.runningSlot < 0)
        return qm::ArePollsHeld();
    return progress.runningSlot != psCliPoll || IsCliPollPastLinks();
}

} // namespace

int MainLoopInit()
{
    qm::LoopSlots& slots = qm::TheLoopSlots();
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
    qm::LoopSlots& slots = qm::TheLoopSlots();
    for (int slot = 0; slot < kPollSlotCount; ++slot) {
        if (!slots.poll[slot])
            continue;
        RunningSlotScope running(slot);
        qm::PollStepScope step;
        try {
            slots.poll[slot]();
        } catch (...) {
            FatalError("%s Exception: %.100s", PollSlotName(TPollSlot(slot)), CurrentExceptionText().c_str());
            return;
        }
    }
}

void MainLoopReqPoll()
{
    qm::LoopSlots& slots = qm::TheLoopSlots();
    for (int slot = 0; slot < kReqPollSlotCount; ++slot) {
        if (!slots.reqPoll[slot])
            continue;
        try {
            slots.reqPoll[slot]();
        } catch (...) {
            WriteLog("%s Exception: %.100s", ReqPollSlotName(TReqPollSlot(slot)),
                     CurrentExceptionText().c_str());
            return;
        }
    }
}

void MainLoopFree()
{
    qm::LoopSlots& slots = qm::TheLoopSlots();
    for (int slot = 0; slot < kFreeSlotCount; ++slot) {
        if (!slots.free[slot])
            continue;
        try {
            slots.free[slot]();
        } catch (...) {
            WriteLog("%s Exception: %.100s", FreeSlotName(TFreeSlot(slot)), CurrentExceptionText().c_str());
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
        FatalError("%s Exception: %.100s", PollSlotName(psCliPoll), CurrentExceptionText().c_str());
    }
    progress.keepAliveRunning = false;
}

bool IsMainLoopPollRunning()
{
    return Progress().runningSlot >= 0;
}

std::vector<TLoopSocket> MainLoopSockets()
{
    std::vector<TLoopSocket> sockets;
    for (KvtSockCli* link : OpenLinks()) {
        if (!link->IsClosed() && link->Socket() >= 0)
            sockets.push_back({link->Socket(), true, link->WaitsToWrite(), StreamsMarketData(link)});
    }
    THttportWait waits[kMaxTunnelWaits];
    const int32_t count = HttportGetWaits(waits, kMaxTunnelWaits);
    for (int32_t i = 0; i < count; ++i) {
        if (waits[i].socket >= 0)
            sockets.push_back({waits[i].socket, waits[i].read != 0, waits[i].write != 0, false});
    }
    return sockets;
}

bool MainLoopHasBufferedInput()
{
    const std::vector<KvtSockCli*> links = OpenLinks();
    return std::any_of(links.begin(), links.end(),
                       [](const KvtSockCli* link) { return link->HasBufferedInput(); });
}

namespace qm::testing {

void ClearMainLoopSlots()
{
    ClearLoopSlots();
}

void RestoreMainLoopSlots()
{
    ClearLoopSlots();
    InstallCore();
    InstallLinks();
    InstallShell();
}

} // namespace qm::testing
