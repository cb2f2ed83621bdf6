#include "accounts/ui/Install.h"

#include "accounts/Otlog.h"
#include "accounts/Tradeblotter.h"
#include "accounts/ui/Accbox.h"
#include "accounts/ui/Autoliqbox.h"
#include "accounts/ui/Mousetrade.h"
#include "accounts/ui/Otlogbox.h"
#include "accounts/ui/Posbookbox.h"
#include "accounts/ui/Posbookplbox.h"
#include "accounts/ui/Posbox.h"
#include "accounts/ui/Quickorder.h"
#include "accounts/ui/Tradeblotterbox.h"
#include "accounts/ui/Tradedlgs.h"
#include "dealer/Accmgndata.h"
#include "links/Tbclink.h"
#include "shell/ui/Accountreset.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Windowfactory.h"

void InstallAccountsUi()
{
    // Again after the window registry was emptied (the tests do).
    if (!qm::wm::IsWindowClassBuilt("TfrmPos")) {
        TfrmPos::Register();
        TfrmAllTradeBlotter::Register();
        TfrmCutMargin::Register();
        TfrmOrderTradeLog::Register();
        TfrmMouseTrade::Register();
        TfrmQuickOrderEntry::Register();
        TfrmPosBookBox::Register();
        TfrmAccBox::Register();
    }
    static const bool chained = [] {
        // Cleared once with the account; the open log windows are told by the shell.
        SessionResetHooks().clearAccountData = [clearBefore = SessionResetHooks().clearAccountData] {
            if (clearBefore)
                clearBefore();
            OrdTradeLogClear();
        };
        return true;
    }();
    (void)chained;
    // The blotter's rows and loads reach the open blotter windows.
    TTradeBlotterHooks blotter;
    blotter.announceRow = [](int32_t index, int newRow) { OnBlotterRecord(index, newRow); };
    SetTradeBlotterHooks(std::move(blotter));
    TTbcHooks& link = TbcHooks();
    link.bulkLoadStarts = OnBlotterPacked;
    link.blotterComplete = OnBlotterReply;
    link.blotterReset = OnBlotterReset;
    SetOrdTradeLogSink([](const TOrdTradeLogData& entry) {
        AddOrderTradeLog(entry.LogNo, entry.LogTime, static_cast<int8_t>(entry.Kind), entry.Text, entry.Order,
                         entry.AccNo);
    });
    AccMgnHooks().cutMarginLog = [](const char* line) {
        if (auto* window = qm::wm::LatestWindow<TfrmCutMargin>())
            window->AddLog(line);
    };
    InstallTradeDialogs();
    InstallBookPLDialogs();
}
