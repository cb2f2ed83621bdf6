#include "accounts/ui/Install.h"

#include "accounts/Tradeblotter.h"
#include "accounts/ui/Posbox.h"
#include "accounts/ui/Tradeblotterbox.h"
#include "links/Tbclink.h"
#include "shell/ui/Fanout.h"

void InstallAccountsUi()
{
    static const bool registered = [] {
        TfrmPos::Register();
        TfrmAllTradeBlotter::Register();
        return true;
    }();
    (void)registered;
    // The blotter's rows and loads reach the open blotter windows.
    TTradeBlotterHooks blotter;
    blotter.announceRow = [](int32_t index, int newRow) { OnBlotterRecord(index, newRow); };
    SetTradeBlotterHooks(std::move(blotter));
    TTbcHooks& link = TbcHooks();
    link.bulkLoadStarts = OnBlotterPacked;
    link.blotterComplete = OnBlotterReply;
    link.blotterReset = OnBlotterReset;
}
