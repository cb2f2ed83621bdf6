#include "accounts/Install.h"

#include "accounts/Postbl.h"
#include "accounts/Tradeblotter.h"
#include "core/Loopslots.h"
#include "links/Tbclink.h"
#include "shell/Datachg.h"
#include "strategy/Strategypos.h"

void InstallAccounts()
{
    SetInitStep(isTradeBlotterCreate, TradeBlotterCreate);
    SetFreeStep(fsTradeBlotterFree, TradeBlotterFree);
    SetDataChgModuleStep(TDataChgModuleSlot::TradeBlotterPoll, TradeBlotterPoll);
    SetDataChgSharedStep(TDataChgSharedSlot::ClearTradeBlotter, TradeBlotterClearChanges);
    TTbcHooks& link = TbcHooks();
    link.addOrUpdate = [](const TBlotterRecord& r, bool notify) {
        TradeBlotterAddOrUpdate(r.blotterId, r.version, r.updateTime, r.accNo, r.aeNo, r.order, notify);
    };
    link.resetStore = TradeBlotterReset;
    SetPosOpenInfoSource([](const char* code16) {
        TPosOpenInfo info;
        int32_t netQty = 0;
        GetPosProfitInfo(code16, &info.grossPL, &info.openPL, &netQty, &info.openAvg);
        info.openQty = netQty;
        return info;
    });
}
