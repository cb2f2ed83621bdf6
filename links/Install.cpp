/*
 * Registers the init, poll and free steps of the links and their data modules, and installs three
 * port implementations that connect these modules to each other. The modules are not initialised
 * here: each step is handed over as a function under a name, and its follows and precedes lists
 * name the steps it must come after or before. Most names are string literals, so renaming a step
 * means changing each list that mentions it. A list may name a step registered further down, as
 * PollClientLogData does with InitCcyRates.
 */
#include "links/Install.h"

#include "core/Commonio.h"
#include "core/Datachgsteps.h"
#include "core/Httport.h"
#include "core/Loopsteps.h"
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
#include "links/Updateacc.h"

using namespace qm::loop;

namespace {

// The information link carries the ticker feed (kind 5, feed 2).
class TInfoTickerLink : public TTickerLinkPort {
  public:
    // The link slot is looked up anew on each call. An empty slot counts as not connected, and the
    // two senders return -1 for it.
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

// The information server's ticks go to the ticker store and its quote
// requests to the quote list, as the trade server's do.
class TClientLogFeedStores final : public TQpcFeedStores {
  public:
    // The leading :: picks the global function; unqualified, the name would resolve to this member
    // itself.
    void AddTicker(const TQpcTick& tick) override { ::AddTicker(TickerFromFeed(tick)); }
    void AddQuoteRequest(const char* product, int32_t quantity, uint8_t side) override
    {
        ::AddQuoteRequest(product, quantity, static_cast<char>(side));
    }
};

void InstallClientLogData(qm::Installation& program)
{
    program.Install<TInfoTickerLink>(TickerLink);
    AddInitStep(program, "InitClientLogData", {}, InitClientLogData);
    AddInitStep(program, "PollClientLogData", {.follows = {"InitCcyRates"}, .precedes = {"LoadBrokerNames"}},
                LoadClientLogData);
    // With the poll steps of InstallLinks this gives the chain kCliPollStep, PriceData, LongPrice,
    // LogData, so the data polls come after the links have been polled.
    AddPollStep(program, "LogData", {.follows = {"LongPrice"}}, PollClientLogData);
    AddFreeStep(program, "FreeClientLogData", {}, FreeClientLogData);
    program.Install<TTradeWatchHost>(UpdateAccHost);
}

} // namespace

void InstallLinks(qm::Installation& program)
{
    InstallClientLogData(program);
    AddInitStep(program, "CliCallInit", {.precedes = {"InitLanguage"}}, [] {
        (void)CliCallInit();
        // Set only after CliCallInit; the CliCallFree step undoes the two in reverse, clearing the
        // order link before the links are freed.
        SetOrderLink(TccLink);
    });
    // Together with the steps below this fixes the order InitMultiReq, InitGenMsg, InitUpdateAcc,
    // InitQuoteReqData, InitBrokerLists, InitDealOrderData, InitApprovalData.
    AddInitStep(program, "InitMultiReq", {.precedes = {"InitGenMsg"}}, InitMultiReq);
    AddInitStep(program, "InitUpdateAcc", {.follows = {"InitGenMsg"}}, InitUpdateAcc);
    AddInitStep(program, "InitQuoteReqData", {.follows = {"InitUpdateAcc"}, .precedes = {"InitBrokerLists"}},
                InitQuoteReqData);
    program.Install<TClientLogFeedStores>(QpcFeedStores);
    AddFreeStep(program, "FreeQuoteReqData", {.follows = {"FreeBrokerLists"}}, FreeQuoteReqData);
    AddInitStep(program, "InitDealOrderData", {.follows = {"InitBrokerLists"}}, InitDealOrderData);
    AddInitStep(program, "InitApprovalData", {.follows = {"InitDealOrderData"}}, InitApprovalData);
    AddFreeStep(program, "FreeApprovalData", {}, FreeApprovalData);
    // The free constraints form one chain, roughly the init order backwards: FreeApprovalData,
    // FreeDealOrderData, FreeBrokerLists, FreeQuoteReqData, FreeUpdateAcc, FreeCcyRates,
    // FreeLongPriceData, FreePriceData, FreeGenMsg, FreeMultiReq.
    AddFreeStep(program, "FreeDealOrderData",
                {.follows = {"FreeApprovalData"}, .precedes = {"FreeBrokerLists"}}, FreeDealOrderData);
    AddRequestPollStep(program, "PollMRList", {}, PollMRList);
    AddPollStep(program, kCliPollStep, {.first = true}, [] {
        HttportPoll(); // tunnelled links move only while the tunnel is polled
        CliPoll();
    });
    AddFreeStep(program, "FreeUpdateAcc", {.follows = {"FreeQuoteReqData"}}, FreeUpdateAcc);
    AddFreeStep(program, "FreeMultiReq", {.follows = {"FreeGenMsg"}}, FreeMultiReq);
    // The links outlive every module that sends on them.
    AddFreeStep(program, "CliCallFree", {.last = true}, [] {
        SetOrderLink(nullptr);
        CliCallFree();
    });
    // The wrapper shows a non-zero result as status text and returns nothing, so the step itself
    // passes no failure code on.
    AddInitStep(program, "InitPriceData", {}, [] {
        if (const int result = InitPriceData(); result != 0)
            ShowStatusText("Price Data Init Failed (%d)!", result);
    });
    AddInitStep(program, "InitLongPriceData", {.follows = {"InitPriceData"}}, InitLongPriceData);
    AddInitStep(program, "InitCcyRates", {.follows = {"InitLongPriceData"}}, InitCcyRates);
    AddFreeStep(program, "FreeCcyRates", {.follows = {"FreeUpdateAcc"}}, FreeCcyRates);
    AddPollStep(program, "PriceData", {.follows = {kCliPollStep}}, PollPriceData);
    AddPollStep(program, "LongPrice", {.follows = {"PriceData"}}, PollLongPriceData);
    // Option underlyings and the names of orders and trades whose products
    // came after them, before the windows repaint.
    AddDataChgModuleStep(program, "PollPriceDataRefresh", {.follows = {"PollServerNavigation"}},
                         PollPriceDataRefresh);
    AddFreeStep(program, "FreeLongPriceData", {.follows = {"FreeCcyRates"}}, FreeLongPriceData);
    AddFreeStep(program, "FreePriceData", {.follows = {"FreeLongPriceData"}, .precedes = {"FreeGenMsg"}},
                FreePriceData);
}
