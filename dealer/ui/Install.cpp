#include "dealer/ui/Install.h"

#include <algorithm>
#include <utility>

#include "accounts/ui/Aetradeconf.h"
#include "core/Commonio.h"
#include "core/Datachgsteps.h"
#include "dealer/Accmgndata.h"
#include "dealer/ui/Accmgnbox.h"
#include "dealer/ui/Adminmsg.h"
#include "dealer/ui/Aetradebox.h"
#include "dealer/ui/Aetradeevents.h"
#include "dealer/ui/Aetradereport.h"
#include "dealer/ui/Bulkorderbox.h"
#include "dealer/ui/Finaninspectorbox.h"
#include "dealer/ui/Limitchange.h"
#include "dealer/ui/Menuitems.h"
#include "dealer/ui/Orderapprove.h"
#include "dealer/ui/Orderdeal.h"
#include "dealer/ui/Tradeconfbox.h"
#include "links/Approvaldata.h"
#include "links/Clicall.h"
#include "links/Pricedata.h"
#include "links/Tcclink.h"
#include "platform/gui/Keptdialog.h"
#include "services/Sessionlists.h"
#include "session/Cloudstate.h"
#include "shell/ui/Entrypoints.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Menucommands.h"
#include "shell/ui/Shareddlghost.h"
#include "shell/ui/Sharedwindows.h"
#include "shell/ui/Windowfactory.h"

namespace {

// New requests bring the approval window of their kind forward.
class ApprovalWindowOpener final : public TApprovalWindows {
  public:
    void PopupApprovalWindow(char kind) override { ::PopupApprovalWindow(kind); }
};

// The admin message window and the limit change dialog: one of each for the
// program's life, made when first asked for, owned by the main window.
template <class Dialog> Dialog* DealerDialog(bool make)
{
    QWidget* owner = qm::gui::MainForm();
    if (owner == nullptr)
        return nullptr;
    return make ? &qm::gui::KeptDialog<Dialog>(owner) : qm::gui::FindKeptDialog<Dialog>(owner);
}

void ShowAdminMsg()
{
    if (TfrmAdminMsg* window = DealerDialog<TfrmAdminMsg>(true)) {
        window->Show();
        window->BringToFront();
    }
}

// The main menu's items without a window class of their own.
void AnswerDealerMenuCommands(qm::wm::TMenuCommandCall& call)
{
    void (*command)() = call.item == "mnuCashApproval"     ? OpenCashApproval
                        : call.item == "mnuAdminMsg"       ? ShowAdminMsg
                        : call.item == "mnuFinanInspector" ? ShowFinanInspector
                                                           : nullptr;
    if (command == nullptr)
        return;
    call.answered = true;
    if (call.run)
        command();
}

// The trade grids open the trade confirmation dialog; it hears of trade
// resets and confirmation notices, and the data-change poll refreshes it
// while it shows.
void InstallTradeConfirmation(qm::Installation& program)
{
    using namespace qm::wm;
    TfrmAETradeConf::Register();
    AddSharedWindow(program, "AETradeConf", {.place = {.follows = {"PriceAlertSetting"}}});
    ReachSharedWindow<TradeResetEvent>(program, "AETradeConf");
    ReachSharedWindow<TradeConfNoticeEvent>(program, "AETradeConf");
    AddDataChgSharedStep(program, "AETradeConf",
                         {.follows = {"FinanInspector"}, .precedes = {"DdePrcSvrPoll"}},
                         [] { DeliverToSharedWindow("AETradeConf", PollDataChgEvent{}); });
    AETradeConfOpener previous = std::exchange(AETradeConfHook(), ShowTradeConfirmation);
    program.OnUninstall(
        [previous = std::move(previous)]() mutable { AETradeConfHook() = std::move(previous); });
}

// The done-trade report's records for the AE trade report: filled by the
// cloud client's downloads, emptied with the user's other lists.
class TradeReportKeeper final : public TTradeReportHost {
  public:
    TTradeReports* Reports() override { return &reports_; }

  private:
    TTradeReports reports_;
};

void InstallTradeReports(qm::Installation& program)
{
    using namespace qm::wm;
    program.Install<TradeReportKeeper>(TradeReportHost);
    if (!IsWindowClassBuilt("TfrmAETradeReport"))
        TfrmAETradeReport::Register();
    AddSharedWindow(program, "AETradeRepConf", {.place = {.follows = {"AETradeConf"}}});
    CloudHooks.doneTrades = [](const std::vector<TDoneTradeRecord>& done) {
        TTradeReports* reports = TradeReportHost->Reports();
        if (!reports)
            return;
        std::vector<TTradeRepLogData> records = TradeReportsOf(done);
        // The service was asked for at most the limit: what lies beyond it is
        // not taken.
        if (records.size() > static_cast<size_t>(std::max(reports->limit, 0))) {
            WriteLog("Web API Done Trade data beyond the limit: %zu > %d", records.size(), reports->limit);
            records.resize(static_cast<size_t>(std::max(reports->limit, 0)));
        }
        ReplaceTradeReports(reports->list, records);
    };
    CloudHooks.doneTradeLimit = [] {
        const TTradeReports* reports = TradeReportHost->Reports();
        return reports ? reports->limit : kDefaultDoneTradeLimit;
    };
    // After the windows have read the list's changes.
    AddDataChgSharedStep(program, "ClearTradeReports",
                         {.follows = {"ClearMarginCallLists"}, .precedes = {"ClearWebOrders"}}, [] {
                             if (TTradeReports* reports = TradeReportHost->Reports())
                                 reports->list.ClearAllFlags();
                         });
    program.Connect(SessionListHooks().clearAEOrders, [] {
        if (TTradeReports* reports = TradeReportHost->Reports())
            (void)reports->list.ClearList();
    });
}

class TMarginCheckAlertLists final : public TMarginAlertLists {
  public:
    void AddAlert(int64_t time, const char* text) override { ShowMarginAlert(time, text); }
};

// The Admin menu's limit items and the account summary's limit rows.
class TLimitChangeDialogWindow final : public TLimitChangeDialog {
  public:
    void ShowFor(char kind) override
    {
        if (TfrmLimitChange* dialog = DealerDialog<TfrmLimitChange>(true))
            (void)dialog->ShowModalFor(kind);
    }
};

} // namespace

void InstallDealerUi(qm::Installation& program)
{
    AddDealerMenuItems(program);
    // Again after the window registry was emptied (the tests do).
    if (!qm::wm::IsWindowClassBuilt("TfrmAETrade"))
        TfrmAETrade::Register();
    if (!qm::wm::IsWindowClassBuilt("TfrmOrderApprove"))
        TfrmOrderApprove::Register();
    if (!qm::wm::IsWindowClassBuilt("TfrmOrderDeal"))
        TfrmOrderDeal::Register();
    if (!qm::wm::IsWindowClassBuilt("TfrmAccMgn"))
        TfrmAccMgn::Register();
    if (!qm::wm::IsWindowClassBuilt("TfrmFinanInspectorBox"))
        TfrmFinanInspectorBox::Register();
    if (!qm::wm::IsWindowClassBuilt("TfrmBulkOrderBox"))
        TfrmBulkOrderBox::Register();
    InstallFinanInspectorWindow(program);
    // Every margin alert is a line in each open Margin Check window.
    program.Install<TMarginCheckAlertLists>(MarginAlertLists);
    // A product an AE trade window showed before its price data came is
    // filled in once the product loads.
    program.Connect(PriceDataHooks().broadcastAETradeProductLoaded, [](const std::string& code) {
        qm::wm::Walk(qm::wm::ProductLoadedInAETradeEvent{qm::wm::ProductCode(code.c_str())});
    });
    program.Install<ApprovalWindowOpener>(ApprovalWindows);
    InstallTradeConfirmation(program);
    InstallTradeReports(program);
    program.Connect(qm::wm::MenuCommands(), AnswerDealerMenuCommands);
    // The server's answer to an admin message reaches its window, shown or not.
    program.Connect(
        LinkSetHooks.attachTradeLink,
        [](TTccLink& link) {
            link.Data().adminMsgReply = [](int32_t code, const char* text) {
                if (TfrmAdminMsg* window = DealerDialog<TfrmAdminMsg>(false))
                    window->ShowResult(code, text);
            };
        },
        TLinkSetHooks::kRankTradeServices);
    program.Install<TLimitChangeDialogWindow>(LimitChangeDialog);
}
