#include "shell/Mainloop.h"

#include <algorithm>
#include <exception>
#include <string>

#include "core/Clock.h"
#include "core/Commonio.h"
#include "core/Ddeservice.h"
#include "core/Httport.h"
#include "core/Install.h"
#include "core/Kvtsockcli.h"
#include "core/Modalcheck.h"
#include "core/Steppoll.h"
#include "core/Vqexception.h"
#include "links/Clicall.h"
#include "links/Install.h"
#include "links/Tcclink.h"
#include "shell/Install.h"

using qm::loop::TLoopTable;

namespace {

// Where the main poll step is: which step runs, and whether the keep-alive
// is polling the links.
struct PollProgress {
    const qm::TStep* runningStep = nullptr;
    bool keepAliveRunning = false;
    bool fullStepWanted = true;
    int64_t lastFullStepMs = 0;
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

// The main step polls the connected links and the DDE listener once for all
// and hands each what it found (core/Steppoll.h).
void HandOutStepPoll()
{
    std::vector<KvtSockCli*> links;
    std::vector<int> sockets;
    for (KvtSockCli* link : OpenLinks()) {
        if (link->IsConnected()) {
            links.push_back(link);
            sockets.push_back(link->Socket());
        }
    }
    qm::dde::Server* dde = DdeService();
    if (dde && dde->Listening())
        sockets.push_back(dde->ListenerSocket());
    const std::vector<short> found = qm::loop::PollOnce(sockets);
    if (found.empty())
        return;
    for (size_t i = 0; i < links.size(); ++i)
        links[i]->GiveStepPollEvents(found[i]);
    if (dde && dde->Listening())
        dde->NoteListenerPoll((found.back() & (POLLIN | POLLERR | POLLHUP)) != 0);
}

// What a step's poll found and nobody took is old once the step ends or is
// suspended.
void TakeBackStepPoll()
{
    for (KvtSockCli* link : OpenLinks())
        link->ForgetStepPollEvents();
    if (qm::dde::Server* dde = DdeService())
        dde->ForgetListenerPoll();
}

struct StepPollHandOut {
    StepPollHandOut() { HandOutStepPoll(); }
    ~StepPollHandOut() { TakeBackStepPoll(); }
    StepPollHandOut(const StepPollHandOut&) = delete;
    StepPollHandOut& operator=(const StepPollHandOut&) = delete;
};

// The tunnel waits on a listening socket per mapping and two per connection.
constexpr int32_t kMaxTunnelWaits = 64;

class RunningStepScope {
  public:
    explicit RunningStepScope(const qm::TStep* step) : previous_(Progress().runningStep)
    {
        Progress().runningStep = step;
    }
    ~RunningStepScope() { Progress().runningStep = previous_; }

  private:
    const qm::TStep* previous_;
};

bool LinksMayBePolledAgain()
{
    const PollProgress& progress = Progress();
    if (progress.keepAliveRunning)
        return false;
    // Outside a step the poll timer polls them, unless it is held under a question.
    if (!progress.runningStep)
        return qm::ArePollsHeld();
    return progress.runningStep->name != kCliPollStep || IsCliPollPastLinks();
}

// A copy of the table's order: a step may not change the list it runs in.
std::vector<const qm::TStep*> Steps(TLoopTable table)
{
    return qm::loop::Table(table).Ordered();
}

using StepIt = std::vector<const qm::TStep*>::const_iterator;

// False when a step failed: the steps after it wait for the next step,
// which never runs.
bool RunPollSteps(StepIt from, StepIt to)
{
    for (StepIt it = from; it != to; ++it) {
        RunningStepScope running(*it);
        qm::PollStepScope scope;
        try {
            (*it)->run();
        } catch (...) {
            FatalError("%s Exception: %.100s", (*it)->name.c_str(), CurrentExceptionText().c_str());
            return false;
        }
    }
    return true;
}

// Runs the steps as the end of a full step: the timer check counts from
// its end, as the loop's timer does, so a long step is not followed at once.
void RunFullStep(StepIt from, StepIt to)
{
    PollProgress& progress = Progress();
    progress.fullStepWanted = false;
    RunPollSteps(from, to);
    progress.lastFullStepMs = qm::NowMilliseconds();
}

// What the links that carry no market data have received so far.
std::vector<int32_t> OtherLinksReceived()
{
    std::vector<int32_t> received;
    for (const KvtSockCli* link : OpenLinks()) {
        if (!StreamsMarketData(link))
            received.push_back(link->BytesReceived());
    }
    return received;
}

} // namespace

int MainLoopInit()
{
    for (const qm::TStep* step : Steps(TLoopTable::Init))
        step->run();
    return 0;
}

void MainLoopPoll()
{
    if (IsFatalErrorSet())
        return;
    const StepPollHandOut stepPoll;
    const std::vector<const qm::TStep*> steps = Steps(TLoopTable::Poll);
    RunFullStep(steps.begin(), steps.end());
}

void MainLoopFramePoll()
{
    if (IsFatalErrorSet())
        return;
    const std::vector<const qm::TStep*> steps = Steps(TLoopTable::Poll);
    const StepIt dataChg = std::find_if(steps.begin(), steps.end(),
                                        [](const qm::TStep* step) { return step->name == kDataChgStep; });
    if (dataChg == steps.end() || Progress().fullStepWanted || MainLoopMsToFullStep() == 0) {
        MainLoopPoll();
        return;
    }
    const StepPollHandOut stepPoll;
    const StepIt shown = dataChg + 1;
    const std::vector<int32_t> received = OtherLinksReceived();
    if (!RunPollSteps(steps.begin(), shown))
        return;
    // Work that came with the stream (an order's reply, a wake meanwhile)
    // does not wait for the timer check.
    if (!Progress().fullStepWanted && OtherLinksReceived() == received)
        return;
    RunFullStep(shown, steps.end());
}

void MainLoopNoteWake()
{
    Progress().fullStepWanted = true;
}

int MainLoopMsToFullStep()
{
    const int64_t since = qm::NowMilliseconds() - Progress().lastFullStepMs;
    // A clock set back makes it due at once rather than never.
    if (since < 0 || since >= qm::kLoopTimerCheckMs)
        return 0;
    return int(qm::kLoopTimerCheckMs - since);
}

void MainLoopReqPoll()
{
    for (const qm::TStep* step : Steps(TLoopTable::RequestPoll)) {
        try {
            step->run();
        } catch (...) {
            WriteLog("%s Exception: %.100s", step->name.c_str(), CurrentExceptionText().c_str());
            return;
        }
    }
}

void MainLoopFree()
{
    for (const qm::TStep* step : Steps(TLoopTable::Free)) {
        try {
            step->run();
        } catch (...) {
            WriteLog("%s Exception: %.100s", step->name.c_str(), CurrentExceptionText().c_str());
        }
    }
}

void MainLoopKeepAlive()
{
    if (!LinksMayBePolledAgain() || IsFatalErrorSet())
        return;
    PollProgress& progress = Progress();
    progress.keepAliveRunning = true;
    // What the suspended step's poll found is old by now: each socket asks itself.
    TakeBackStepPoll();
    try {
        HttportPoll();
        for (KvtSockCli* link : OpenLinks())
            link->Poll();
    } catch (...) {
        // As in the main step: a tunnel or link that fails ends the program cleanly.
        FatalError("%s Exception: %.100s", kCliPollStep, CurrentExceptionText().c_str());
    }
    for (const qm::TStep* step : Steps(TLoopTable::KeepAlive)) {
        if (IsFatalErrorSet())
            break;
        try {
            step->run();
        } catch (...) {
            FatalError("%s Exception: %.100s", step->name.c_str(), CurrentExceptionText().c_str());
        }
    }
    progress.keepAliveRunning = false;
}

bool IsMainLoopPollRunning()
{
    return Progress().runningStep != nullptr;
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

void ClearMainLoopSteps()
{
    qm::loop::testing::ClearLoopSteps();
}

void RestoreMainLoopSteps(Installation& program)
{
    qm::loop::testing::ClearLoopSteps();
    InstallCore(program);
    InstallLinks(program);
    InstallShell(program);
}

} // namespace qm::testing
