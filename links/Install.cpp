#include "links/Install.h"

#include "core/Httport.h"
#include "core/Loopslots.h"
#include "core/Regini.h"
#include "links/Approvaldata.h"
#include "links/Ccyrate.h"
#include "links/Clicall.h"
#include "links/Clientlog.h"
#include "links/Dealorderdata.h"
#include "links/Longpricedata.h"
#include "links/Multireq.h"
#include "links/Pricedata.h"
#include "links/Qpchooks.h"
#include "links/Qpclink.h"
#include "links/Quotereqdata.h"
#include "links/Systemtime.h"
#include "links/Updateacc.h"

namespace {

// The information link carries the ticker feed (kind 5, feed 2).
class TInfoTickerLink : public TTickerLinkPort {
  public:
    bool IsConnected() const override { return Link() != nullptr && Link()->IsConnected(); }
    int SendTickerSubscribe(const char* code) override
    {
        return Link() ? Link()->SendSubscribe(code, 5, 2) : -1;
    }
    int SendTickerRelease(const char* code) override { return Link() ? Link()->SendRelease(code, 5, 2) : -1; }

  private:
    static TQpcLink* Link() { return QpcLinks[kLinkInformation]; }
};

// The done-trade watchdog waits for the trades of the account's traded orders.
class TTradeWatchHost : public TUpdateAccHost {
  public:
    void OrderTraded(const char* account, const TAccOrder& order) override
    {
        AddCheckTradeComeBack(account, order);
    }
};

void InstallClientLogData()
{
    static TInfoTickerLink tickerLink;
    SetTickerLink(&tickerLink);
    SetInitStep(isInitClientLogData, InitClientLogData);
    SetInitStep(isPollClientLogData, [] {
        if (TRegIniPtr root = OpenRootIni())
            EnableFileTicker = root->ReadBool("General", "EnableFileTicker", false);
        LoadClientLogData();
        return 0;
    });
    SetPollStep(psPollTickerRequests, PollClientLogData);
    SetFreeStep(fsFreeClientLogData, FreeClientLogData);
    QpcHooks().addTicker = [](const TQpcTick& tick) { AddTicker(TickerFromFeed(tick)); };
    static TTradeWatchHost accountHost;
    SetUpdateAccHost(&accountHost);
}

} // namespace

void InstallLinks()
{
    InstallClientLogData();
    SetInitStep(isCliCallInit, [] {
        const int result = CliCallInit();
        SetOrderLink(TccLink);
        return result;
    });
    SetInitStep(isInitMultiReq, InitMultiReq);
    SetInitStep(isInitUpdateAcc, InitUpdateAcc);
    SetInitStep(isInitQuoteReqData, InitQuoteReqData);
    // The information server passes quote requests on as the trade server does.
    QpcHooks().addQuoteRequest = [](const char* product, int32_t qty, uint8_t side) {
        AddQuoteRequest(product, qty, static_cast<char>(side));
    };
    SetFreeStep(fsFreeQuoteReqData, FreeQuoteReqData);
    SetInitStep(isInitDealOrderData, InitDealOrderData);
    SetInitStep(isInitApprovalData, InitApprovalData);
    SetFreeStep(fsFreeApprovalData, FreeApprovalData);
    SetFreeStep(fsFreeDealOrderData, FreeDealOrderData);
    SetReqPollStep(rsCheckServerTime, CheckServerTime);
    SetPollStep(psCliPoll, [] {
        HttportPoll(); // tunnelled links move only while the tunnel is polled
        CliPoll();
    });
    SetReqPollStep(rsPollMRList, PollMRList);
    SetFreeStep(fsFreeUpdateAcc, FreeUpdateAcc);
    SetFreeStep(fsFreeMultiReq, FreeMultiReq);
    SetFreeStep(fsCliCallFree, [] {
        SetOrderLink(nullptr);
        CliCallFree();
    });
    SetInitStep(isInitPriceData, InitPriceData);
    SetInitStep(isInitLongPriceData, InitLongPriceData);
    SetInitStep(isInitCcyRates, InitCcyRates);
    SetFreeStep(fsFreeCcyRates, FreeCcyRates);
    SetPollStep(psPollPriceData, PollPriceData);
    SetPollStep(psPollLongPriceData, PollLongPriceData);
    SetFreeStep(fsFreeLongPriceData, FreeLongPriceData);
    SetFreeStep(fsFreePriceData, FreePriceData);
}
