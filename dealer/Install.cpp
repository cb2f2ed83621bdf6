#include "dealer/Install.h"

#include <cstring>

#include "core/Commonio.h"
#include "core/Datachgsteps.h"
#include "core/Loopsteps.h"
#include "core/Options.h"
#include "dealer/Accmgndata.h"
#include "dealer/Aeinfo.h"
#include "dealer/Aemgntbl.h"
#include "dealer/Cutmargin.h"
#include "dealer/Fialert.h"
#include "dealer/Marginoptions.h"
#include "links/Approvaldata.h"
#include "links/Clicall.h"
#include "links/Clientlog.h"
#include "links/Mcclink.h"
#include "links/Replymsg.h"
#include "links/Tcclink.h"
#include "services/Sessionlists.h"
#include "session/Dealerlogin.h"
#include "session/Loginhooks.h"

namespace {

template <class List, class Record> bool FindIn(List* list, const char* key, Record& record)
{
    char field[16] = {};
    std::memcpy(field, key, strnlen(key, sizeof field));
    const Record* found = list ? list->FindRecord(field) : nullptr;
    if (found)
        record = *found;
    return found != nullptr;
}

// Adds the record, or replaces the one of the same key.
template <class List, class Record> void Store(List* list, const Record& record)
{
    if (!list)
        return;
    if (list->ReplaceByKey(reinterpret_cast<const char*>(&record), record) != 0)
        (void)list->AddRecord(record); // a full list that cannot grow drops the record
}

// The margin link's login asks the margin lists for the user's accounts.
class MarginListLogin : public TDealerLoginHost {
  public:
    void AccMgnQueryUser(const char* userId) override { ::AccMgnQueryUser(userId); }
};

template <class List> void ClearViewer0(List* list)
{
    if (!list)
        return;
    list->ClearUpdated();
    list->ClearStructureChanged();
    list->ClearChanged();
}

// The margin link's pushes go into the margin lists; a margin-call list
// loaded shows its window at `rounds`' next refresh.
void ConnectMarginLink(qm::Installation& program, TMarginRounds& rounds)
{
    TMccHooks& link = MccHooks();
    link.clearAccounts = [] {
        if (AccMgnList)
            (void)AccMgnList->ClearList();
    };
    link.addAccount = [](const TAccMgnData& r) { Store(AccMgnList.get(), r); };
    link.findAccount = [](const char* account, TAccMgnData& r) {
        return FindIn(AccMgnList.get(), account, r);
    };
    link.replaceAccount = [](const TAccMgnData& r) { Store(AccMgnList.get(), r); };
    link.setAccountsComplete = [](bool complete) { AccMgnListComplete = complete; };
    link.clearAEs = [] {
        if (AEMgnList)
            (void)AEMgnList->ClearList();
    };
    link.addAE = [](const TAEMgnData& r) { Store(AEMgnList.get(), r); };
    link.findAE = [](const char* ae, TAEMgnData& r) { return FindIn(AEMgnList.get(), ae, r); };
    link.replaceAE = [](const TAEMgnData& r) { Store(AEMgnList.get(), r); };
    link.setAEsComplete = [](bool complete) { AEMgnListComplete = complete; };
    link.mgnCallHasAcc = [](const char* account) { return MgnCallHasAcc(account) == 0; };
    link.mgnCallUpdateAcc = MgnCallUpdateAcc;
    program.Assign(link.mgnCallListLoad, [&rounds](uint8_t kind, const char* accounts, const float* figures1,
                                                   const float* figures2, int count) {
        rounds.ListLoaded(MgnCallListLoad(kind, accounts, figures1, figures2, count));
    });
    link.cutMarginCheck = CutMarginCheck;
    link.marginAlertCheck = MarginAlertCheck;
}

// The AE orders: kept from the trade link's pushes, asked for at a dealer's
// login, emptied with the other per-user lists; the AE order and trade lists'
// flags are cleared once every window has read them.
void InstallAEOrders(qm::Installation& program)
{
    using namespace qm::loop;
    AddInitStep(program, "AEOrderListInit", {.follows = {"InitApprovalData"}, .precedes = {"DdePrcSvrInit"}},
                AEOrderListInit);
    AddFreeStep(program, "AEOrderListFree", {.follows = {"DdePrcSvrFree"}, .precedes = {"FreeApprovalData"}},
                AEOrderListFree);
    // The list-wide changed flag goes too: the AE windows test it first.
    AddDataChgSharedStep(program, "ClearAEOrders", {.follows = {"ClearAEMgn"}}, [] {
        if (AEOrderList)
            AEOrderList->ClearAllFlags();
    });
    AddDataChgSharedStep(program, "ClearAETradeLog", {.follows = {"ClearAEOrders"}}, [] {
        if (AeTradeList)
            AeTradeList->ClearAllFlags();
    });
    program.Connect(
        LinkSetHooks.attachTradeLink, [](TTccLink& link) { link.Data().updateAEOrder = OnAEOrderUpdate; },
        TLinkSetHooks::kRankTradeServices);
    program.Connect(LoginAccountHooks.requestAeOrderData, [] {
        if (RequestAEOrders() != 0)
            WriteLog("AE order query not sent");
    });
    program.Connect(SessionListHooks().clearAEOrders, ClearAEOrders);
}

// The account value alerts: kept from start-up to shutdown, read at login and
// written at logout, asking once a second for the watched accounts and
// checking every margin reply of one.
void InstallFIAlerts(qm::Installation& program)
{
    using namespace qm::loop;
    program.Install<TFIAlertStore>(FIAlertStore);
    program.Install<TAEMgnSelection>(AEMgnSelection);
    AddInitStep(program, "FIAlertCreate", {.follows = {"AEOrderListInit"}, .precedes = {"DdeServiceInit"}},
                [] {
                    if (FIAlertCreate() != 0)
                        WriteLog("Account value alerts not created");
                });
    AddPollStep(program, "FIAlertPoll", {.follows = {"PollDataChg"}, .precedes = {"AccMgn"}}, FIAlertPoll);
    AddFreeStep(program, "FIAlertFree", {.follows = {"AEOrderListFree"}, .precedes = {"FreeApprovalData"}},
                FIAlertFree);
    // The alert window has read the changes.
    AddDataChgSharedStep(program, "ClearFIAlerts",
                         {.follows = {"ClearApprovalLists"}, .precedes = {"ClearMarginCallLists"}}, [] {
                             if (TFIAlertList* list = FIAlertList())
                                 list->ClearAllFlags();
                         });
    MccHooks().fiAlertFindAcc = [](const char* account) { return FIAlertFindAcc(account) == 0; };
    MccHooks().fiAlertCheckAcc = FIAlertCheckAcc;
    OptionHooks().fiAlertLoad = FIAlertLoad;
    OptionHooks().fiAlertSave = FIAlertSave;
}

class TMarginListsReset final : public TMarginSessionLists {
  public:
    void ClearMarginLists() override { ClearMarginSessionLists(); }
};

} // namespace

void InstallDealer(qm::Installation& program)
{
    using namespace qm::loop;
    AddInitStep(program, "AccMgnInit", {.follows = {"InitClientLogData"}}, AccMgnInit);
    TMarginRounds& rounds = program.Make<TMarginRounds>();
    AddPollStep(program, "AccMgn", {.follows = {"PollDataChg"}}, [&rounds] { rounds.Poll(); });
    AddFreeStep(program, "AccMgnFree", {.precedes = {"FreeClientLogData"}}, AccMgnFree);
    AddDataChgSharedStep(program, "ClearAccMgn", {.follows = {"ClearAccountControlChanged"}},
                         [] { ClearViewer0(AccMgnList.get()); });
    AddDataChgSharedStep(program, "ClearAEMgn", {.follows = {"ClearAccMgn"}},
                         [] { ClearViewer0(AEMgnList.get()); });
    // The approval windows have read their lists' changes.
    AddDataChgSharedStep(program, "ClearApprovalLists", {.follows = {"ClearAETradeLog"}}, [] {
        for (int index : {1, 2})
            if (TApprovalList* list = ApprovalList(index))
                list->ClearAllFlags();
    });
    AddDataChgSharedStep(program, "ClearMarginCallLists", {.follows = {"ClearApprovalLists"}}, [] {
        for (auto& list : MgnCallAccList)
            ClearViewer0(list.get());
    });
    InstallAEOrders(program);
    InstallFIAlerts(program);
    RegisterOptionRows(program, MarginAlertRows());
    ConnectMarginLink(program, rounds);
    program.Install<MarginListLogin>(DealerLoginHost);
    program.Install<TMarginListsReset>(MarginSessionLists);
}
