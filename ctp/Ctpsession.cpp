#include "ctp/Ctpsession.h"

#include <vector>

#include "core/Langtext.h"
#include "core/Textids.h"
#include "ctp/Ctpdrains.h"
#include "ctp/Ctphosts.h"
#include "ctp/Ctppositions.h"
#include "ctp/Ctprequests.h"
#include "ctp/Ctpstore.h"
#include "ctp/Ctpsubscribe.h"

namespace {

constexpr double kStatementDelaySeconds = 0.7;

// The statement's query waits 700 ms after it falls due; the poll waits it
// out, the GUI thread never sleeps. False while waiting.
bool StatementDelayOver(TCtpDataLink& data)
{
    if (data.StatementDelay.interval < 0) {
        data.StatementDelay.Start(kStatementDelaySeconds);
        return false;
    }
    if (!data.StatementDelay.IsDue())
        return false;
    data.StatementDelay.Init();
    return true;
}

int SendQueryStep(TCtpDataLink& data, int step)
{
    switch (step) {
    case 1:
        return CtpReqQrySettlementInfoConfirm();
    case 2:
        return CtpReqQrySettlementInfo();
    case 3:
        // The list is asked for again: the steps that need it wait for it.
        // Cleared before the send, since the answer may come before the send
        // returns.
        data.InstrumentsLastSeen = 0;
        data.InstrumentsLoaded = 0;
        return CtpReqQryInstrument();
    case 4:
        return CtpReqQryTradingAccount();
    default:
        break;
    }
    if (step < 5 || step > 10 || !data.InstrumentsLoaded)
        return -1;
    switch (step) {
    case 5:
        return CtpReqQryInvestorPositionDetail();
    case 6:
        return CtpReqQryOrder();
    case 7:
        return CtpReqQryTrade();
    case 8:
        CtpMainWindowHost->SetStatusTextOf(txt::CtpReady);
        return 0;
    case 9: {
        int result = CtpQueryNextMarginRate();
        if (result == 0)
            result = CtpQueryNextCommissionRate();
        return result == 0 ? -1 : result;
    }
    default: {
        int result = CtpQueryNextCommissionRate();
        if (result == 0)
            result = CtpQueryNextMarginRate();
        return result == 0 ? -1 : result;
    }
    }
}

// The first entry of a rate queue asked for; it leaves the queue only
// when the query went out, so a failed send is tried again.
int QueryNextRate(std::vector<std::string>& queue, int (*const query)(const char*), int sent)
{
    if (queue.empty())
        return 0;
    const int result = query(queue.front().substr(0, kCtpCodeSize - 1).c_str());
    if (result != 0)
        return result;
    queue.erase(queue.begin());
    return sent;
}

void DrainRunningSession()
{
    CtpDrainInstrumentStatus();
    CtpDrainOrders();
    CtpDrainPositionDetails();
    CtpDrainTrades();
    CtpDrainMarketData();
    CtpDrainAccount();
    CtpDrainInstruments();
}

void RunningStep(TCtpDataLink& data)
{
    const int result = CtpQueryStep(data.QueryStepNo);
    if (result == 0)
        ++data.QueryStepNo;
    else if (result == 1)
        data.QueryStepNo = 10;
    else if (result == 2)
        data.QueryStepNo = 9;
    DrainRunningSession();
    CtpRefreshAccountFigures();
    if (data.PriceSubTimer.CheckDue()) {
        CtpFlushSubscriptions();
        CtpFlushUnsubscriptions();
    }
}

// The poll's own moves: the futures thread may have moved the state since
// the poll read it (an answer, or a new login after a reconnection), and
// then its move stands.
bool Move(TCtpDataLink& data, uint8_t from, uint8_t to)
{
    return data.SessionState.compare_exchange_strong(from, to);
}

// The statement is confirmed. The first time in a session the login
// completes: the market-data API starts, the login box closes and the main
// window opens. After a reconnection of the trader front the session only
// runs again: a second market-data API would leak the first.
void Confirmed(TCtpDataLink& data)
{
    CtpLoginBoxHost->CloseSettlement();
    if (!data.LoginCompleted && !data.MdStarted) {
        CtpMdStart();
        CtpLoginBoxHost->LoginCompleted();
        CtpMainWindowHost->Open();
    }
    data.LoginCompleted = true;
    data.QueryStepNo = 3;
    Move(data, 16, 17);
}

void EmptyRings(TCtpDataLink& data)
{
    for (TCyclicList& ring : data.Rings) {
        std::vector<unsigned char> record(static_cast<size_t>(ring.RecordSize() > 0 ? ring.RecordSize() : 1));
        while (ring.Pop(record.data()) == 0) {
        }
    }
}

} // namespace

bool CtpSessionReady()
{
    const TCtpDataLink* data = CtpData();
    return data && data->SessionState == 17;
}

int CtpQueryStep(int step)
{
    TCtpDataLink* data = CtpData();
    if (!data || step > 10 || !data->QueryTimer.IsDue())
        return -4;
    if (step == 2 && !StatementDelayOver(*data))
        return -4;
    data->QueryTimer.Arm();
    return SendQueryStep(*data, step);
}

int CtpQueryNextMarginRate()
{
    TCtpDataLink* data = CtpData();
    return data ? QueryNextRate(data->MarginQueryQueue, CtpReqQryInstrumentMarginRate, 1) : 0;
}

int CtpQueryNextCommissionRate()
{
    TCtpDataLink* data = CtpData();
    return data ? QueryNextRate(data->CommissionQueryQueue, CtpReqQryInstrumentCommissionRate, 2) : 0;
}

void ShowCtpStatus(const std::string& utf8)
{
    CtpMainWindowHost->SetStatusText(utf8);
}

void CtpSessionPoll()
{
    TCtpDataLink* data = CtpData();
    if (data && data->ListsMade) {
        switch (data->SessionState.load()) {
        case 5:
            data->QueryStepNo = 1;
            if (!data->QueryTimer.IsDue())
                break;
            // Waiting for the answer before the query goes: it may come at once.
            if (Move(*data, 5, 12) && CtpQueryStep(1) != 0)
                Move(*data, 12, 5);
            break;
        case 13:
            data->QueryStepNo = 2;
            if (CtpQueryStep(2) == 0 && data->NeedSettlementConfirm && Move(*data, 13, 14))
                CtpLoginBoxHost->ShowSettlement();
            break;
        case 14: {
            const int32_t lines = data->SettlementInfoList->Count();
            CtpDrainSettlementInfo();
            if (data->SettlementInfoList->Count() != lines)
                CtpLoginBoxHost->SettlementChanged();
            break;
        }
        case 15:
            CtpLoginBoxHost->LoginRefused();
            CtpShutdown();
            break;
        case 16:
            Confirmed(*data);
            break;
        case 17:
            RunningStep(*data);
            break;
        default:
            break;
        }
    }
    CtpSpreadHost->EngineStep();
}

void CtpShutdown()
{
    TCtpDataLink* data = CtpData();
    if (!data)
        return;
    // The API objects go first: once they are released no callback runs,
    // so nothing of this session reaches the rings after they are emptied.
    if (const TCtpApiTable* api = CtpApi()) {
        api->Release();
        data->FrontConnected = 0;
        if (data->MdStarted) {
            api->Md_Release();
            data->MdStarted = 0;
        }
    }
    CtpClearData();
    EmptyRings(*data);
    FreeCtpBridge();
}
