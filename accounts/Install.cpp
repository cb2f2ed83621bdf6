/*
 * Registers the account modules' create, free and poll functions as named main-loop steps, and
 * connects the trade and blotter links to the stores behind them. The follows and precedes lists
 * place each step relative to steps of other modules by name. Listeners on a trade link are added
 * when that link is attached and are held by the installation, while the blotter link's hooks and
 * the position source are set directly.
 */
#include "accounts/Install.h"

#include <utility>

#include "accounts/Cleartradedownload.h"
#include "accounts/Otlog.h"

#include "accounts/Postbl.h"
#include "accounts/Tradeblotter.h"
#include "core/Datachgsteps.h"
#include "core/Loopsteps.h"
#include "core/Rights.h"
#include "links/Clicall.h"
#include "links/Replymsg.h"
#include "links/Tbclink.h"
#include "links/Tccdata.h"
#include "links/Tcclink.h"
#include "strategy/Strategypos.h"

namespace {

// The trade link asks for the trades after the downloaded ones.
class TTradeLinkClearTradeHost final : public TClearTradeHost {
  public:
    // Gives -1 when there is no trade link to ask.
    int32_t SendLoadTrades(int32_t since) override { return TccLink ? TccLink->SendLoadTrades(since) : -1; }
};

} // namespace

void InstallAccounts(qm::Installation& program)
{
    using namespace qm::loop;
    AddInitStep(program, "TradeBlotterCreate",
                {.follows = {"InitLanguage"}, .precedes = {"InitClientLogData"}}, TradeBlotterCreate);
    AddFreeStep(program, "TradeBlotterFree", {.follows = {"FreeClientLogData"}}, TradeBlotterFree);
    // One step keeps the three calls in a fixed order: both download polls run before the
    // blotter's own poll.
    AddDataChgModuleStep(program, "TradeBlotterPoll", {.follows = {"PollPriceDataRefresh"}}, [] {
        TradeBlotterHost->PollDownload();
        PollClearTradeDownloads();
        TradeBlotterPoll();
    });
    program.Install<TTradeLinkClearTradeHost>(ClearTradeHost);
    AddInitStep(program, "OrdTradeLogCreate",
                {.follows = {"InitServerNavigation"}, .precedes = {"InitPriceData"}}, OrdTradeLogCreate);
    AddFreeStep(program, "OrdTradeLogFree",
                {.follows = {"ScripterCommonDataFree"}, .precedes = {"FreeServerNavigation"}},
                OrdTradeLogFree);
    AddDataChgSharedStep(program, "OrdTradeLogPoll",
                         {.follows = {"ScripterCommonDataPoll"}, .precedes = {"ClearPriceList"}},
                         OrdTradeLogPoll);
    // The trade link's replies and done trades also go to the order/trade log,
    // after the listeners of the lower ranks.
    auto& linked = program.Make<qm::Connections>();
    // Runs once for each link announced through attachTradeLink, so a link attached later gets its
    // own pair of listeners. The program makes the connections object, so the captured reference
    // stays usable after this function returns.
    program.Connect(
        LinkSetHooks.attachTradeLink,
        [&linked](TTccLink& link) {
            TTccDataHooks& data = link.Data();
            // Tied to the link's lifetime: a link freed before the installation is not touched
            // when the connections are dropped. The handler drops the first argument and passes
            // the action ahead of the account.
            linked.Connect(
                link.Lifetime(), data.logOrderReply,
                [](int32_t, uint8_t action, const char* account, const TAccOrder& order, int32_t code,
                   const char* text) { OrdTradeLogOrderReply(action, account, order, code, text); },
                TLinkSetHooks::kRankOrderTradeLog);
            linked.Connect(
                link.Lifetime(), data.addClearTrade,
                [](const TTradeLogData& trade) { OrdTradeLogAddNote(trade.AccNo, trade.Order); },
                TLinkSetHooks::kRankOrderTradeLog);
        },
        TLinkSetHooks::kRankOrderTradeLog);
    AddDataChgSharedStep(program, "ClearTradeBlotter", {}, TradeBlotterClearChanges);
    // A reference to the shared hooks, so each assignment below replaces the handler that was set
    // before.
    TTbcHooks& link = TbcHooks();
    // Unpacks the link's record into the store's separate arguments, so the store needs no
    // knowledge of the link's record type.
    link.addOrUpdate = [](const TBlotterRecord& r, bool notify) {
        TradeBlotterAddOrUpdate(r.blotterId, r.version, r.updateTime, r.accNo, r.aeNo, r.order, notify);
    };
    link.resetStore = TradeBlotterReset;
    // The blotter's general messages pop up as the trade link's do, never
    // acknowledged, and not for the trader API's users.
    link.queueGeneralMessage = [](const char* text) { QueueGeneralMsgPopup(text, 0); };
    link.isQuietUser = [] { return HasRight(Right::TraderApiOrders) || HasRight(Right::TraderApiPrices); };
    SetPosOpenInfoSource([](const char* code16) {
        TPosOpenInfo info;
        // The net quantity is received in a local int32_t because GetPosProfitInfo writes through
        // a pointer, and is then copied to openQty.
        int32_t netQty = 0;
        GetPosProfitInfo(code16, &info.grossPL, &info.openPL, &netQty, &info.openAvg);
        info.openQty = netQty;
        return info;
    });
}
