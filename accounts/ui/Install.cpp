#include "accounts/ui/Install.h"
#include "accounts/ui/Newsinglewin.h"

#include "accounts/Blotterdownload.h"
#include "accounts/Cleartradedownload.h"
#include "accounts/Otlog.h"
#include "accounts/Tradeblotter.h"
#include "accounts/ui/Accbox.h"
#include "accounts/ui/Accctrlbox.h"
#include "accounts/ui/Accprefbox.h"
#include "accounts/ui/Autoliqbox.h"
#include "accounts/ui/Blotterevents.h"
#include "accounts/ui/Cashiobox.h"
#include "accounts/ui/Menuitems.h"
#include "accounts/ui/Mgncallbox.h"
#include "accounts/ui/Mousetrade.h"
#include "accounts/ui/Otlogbox.h"
#include "accounts/ui/Posbookbox.h"
#include "accounts/ui/Posbookplbox.h"
#include "accounts/ui/Posbox.h"
#include "accounts/ui/Poschangebox.h"
#include "accounts/ui/Preferpages.h"
#include "accounts/ui/Quickorder.h"
#include "accounts/ui/Quickorderentry1.h"
#include "accounts/ui/Tradeblotterbox.h"
#include "accounts/ui/Tradedlgs.h"
#include "accounts/ui/Tradelogtbl.h"
#include "ctp/Ctphosts.h"
#include "dealer/Accmgndata.h"
#include "links/Clicall.h"
#include "links/Pricedata.h"
#include "links/Tbclink.h"
#include "links/Tcclink.h"
#include "platform/gui/Keptdialog.h"
#include "platform/gui/Registry.h"
#include "services/Sessionlists.h"
#include "services/Shareddlgs.h"
#include "shell/ui/Accountreset.h"
#include "shell/ui/Entrypoints.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Mainwin.h"
#include "shell/ui/Shareddlghost.h"
#include "shell/ui/Webhelpbox.h"
#include "shell/ui/Windowfactory.h"

namespace {

// The account dialogs: one of each under the main window, made when first asked for.
template <class Dialog> Dialog& AccountDialog()
{
    return qm::gui::KeptDialog<Dialog>(frmMain);
}

// The log of the Auto Liquidation window opened last.
class TCutMarginWindowLog final : public TCutMarginLog {
  public:
    void AddLine(const char* line) override
    {
        if (auto* window = qm::wm::LatestWindow<TfrmCutMargin>())
            window->AddLog(line);
    }
};

// One of each dialog for the program, made under the main window when first shown.
class TAccountDialogWindows final : public TAccountDialogs {
  public:
    int32_t ShowCashBox(int32_t kind, const char* currency) override
    {
        TfrmCashBox& box = AccountDialog<TfrmCashBox>();
        return kind == cmUnpresented  ? box.ShowUnpresented(currency)
               : kind == cmWithdrawal ? box.ShowWithdrawal(currency)
                                      : box.ShowCashIn(currency);
    }
    void ShowAccControl() override { AccountDialog<TfrmAccCtrl>().ShowModal(); }
    void UpdateAccControlStatus() override { AccountDialog<TfrmAccCtrl>().UpdateStatus(); }
    void ShowAccList() override { AccountDialog<TfrmAccList>().ShowModalPrepared(); }
    void ShowPosChange(const char* product) override
    {
        (void)AccountDialog<TfrmPosChange>().ShowModalFor(product);
    }
};

// The blotter's rows reach the open blotter windows; its loads go through
// the day's download and the blotter link.
class TBlotterWindowsHost final : public TTradeBlotterHost {
  public:
    void AnnounceRow(int32_t index, int newRow) override { OnBlotterRecord(index, newRow); }
    bool StartDownload() override { return download_.Start(); }
    void AbortDownload() override { download_.Abort(); }
    void PollDownload() override { download_.Poll(); }
    bool SendFollowUp(int32_t since) override { return SendTradeBlotterFollowUp(since); }

  private:
    TTradeBlotterDownload download_;
};

// The order/trade log's new entries reach the open order trade message windows.
class TOrderTradeLogWindows final : public TOrdTradeLogSink {
  public:
    void Entry(const TOrdTradeLogData& entry) override
    {
        AddOrderTradeLog(entry.LogNo, entry.LogTime, static_cast<int8_t>(entry.Kind), entry.Text, entry.Order,
                         entry.AccNo);
    }
};

// The account box's logo is a web pane.
class TWebLogoPane final : public TAccBoxLogoPane {
  public:
    QWidget* Create(QWidget* parent, TWebPaneEvents events) override
    {
        return NewWebPane(parent, std::move(events));
    }
    void Navigate(QWidget* pane, const std::string& address) override { NavigateWebPane(pane, address); }
};

// Emptied with the account and at logout; the open windows are told by the shell.
class TAccountListsReset final : public TAccountSessionLists {
  public:
    void ClearOrderTradeLog() override { OrdTradeLogClear(); }
    void ResetTradeBlotter() override
    {
        TradeBlotterReset();
        ResetClearTradeDownloads();
    }
};

} // namespace

// The open Click To Trade windows, from the last to the first, for the
// futures gateway's notices and its spread screens.
class TClickTradeWindows final : public TCtpClickTradeHost {
  public:
    void InstrumentsReady() override
    {
        ForEach([](TfrmMouseTrade& w) { w.OnCtpInstrumentsReady(); });
    }
    void PriceAdded(const char* code) override
    {
        const std::string product = code;
        ForEach([&product](TfrmMouseTrade& w) { w.OnCtpPriceAdded(product); });
    }
    bool OpenFor(int32_t kind, const char* code) override
    {
        TfrmMouseTrade* found = nullptr;
        ForEach([&found, kind](TfrmMouseTrade& w) {
            if (!found && w.IsLegKind(kind))
                found = &w;
        });
        if (found) {
            found->SetProductLocked(code);
            return false;
        }
        TfrmMouseTrade* opened = OpenMouseTradeFor(code);
        if (opened)
            opened->SetLegKind(kind);
        return opened != nullptr;
    }
    void SetProductAll(const char* code) override
    {
        const std::string product = code;
        ForEach([&product](TfrmMouseTrade& w) { w.SetProductIfUnlocked(product); });
    }
    void SetProducts(const char* codeX, const char* codeY) override
    {
        const std::string x = codeX, y = codeY;
        ForEach([&x, &y](TfrmMouseTrade& w) {
            if (w.IsLegKind(1))
                w.SetProductLocked(x);
            else if (w.IsLegKind(2))
                w.SetProductLocked(y);
        });
    }

  private:
    template <class Visit> static void ForEach(Visit&& visit)
    {
        for (int i = qm::gui::MdiChildCount() - 1; i >= 0; --i) {
            auto* window = qobject_cast<TfrmMouseTrade*>(qm::gui::MdiChildAt(i));
            if (window && !window->Closing())
                visit(*window);
        }
    }
};

void InstallAccountsUi(qm::Installation& program)
{
    AddAccountsMenuItems(program);
    // Again after the window registry was emptied (the tests do).
    if (!qm::wm::IsWindowClassBuilt("TfrmPos")) {
        TfrmPos::Register();
        TfrmAllTradeBlotter::Register();
        TfrmCutMargin::Register();
        TfrmOrderTradeLog::Register();
        TfrmMouseTrade::Register();
        TfrmNewSingleWin::Register();
        TfrmQuickOrderEntry::Register();
        TfrmQuickOrderEntry1::Register();
        TfrmPosBookBox::Register();
        TfrmAccBox::Register();
    }
    program.Install<TWebLogoPane>(AccBoxLogoPane);
    program.Install<TAccountDialogWindows>(AccountDialogs);
    InstallMgnCallWindows(program);
    InstallPreferPages(program);
    // Emptied with the account and at logout; the open windows are told by the shell.
    program.Install<TAccountListsReset>(AccountSessionLists);
    program.Install<TBlotterWindowsHost>(TradeBlotterHost);
    program.Install<TClickTradeWindows>(CtpClickTradeHost);
    // The trade server's account-control push refreshes the account-control dialog.
    program.Connect(LinkSetHooks.attachTradeLink, [](TTccLink& link) {
        link.Data().accControlChanged = [](const char*) { qm::wm::UpdateAccControlStatus(); };
    });
    // An order's product that loads late shows its name in the account windows.
    program.Connect(PriceDataHooks().broadcastProductLoaded,
                    [](const std::string& code) { qm::wm::Walk(AccBoxProductLoadedEvent{code}); });
    TTbcHooks& link = TbcHooks();
    link.bulkLoadStarts = OnBlotterPacked;
    link.blotterComplete = OnBlotterReply;
    link.blotterReset = OnBlotterReset;
    program.Install<TOrderTradeLogWindows>(OrdTradeLogSink);
    program.Install<TCutMarginWindowLog>(CutMarginLog);
    InstallMgnCallListWindows(program);
    InstallTradeDialogs(program);
    InstallTradeLogTab(program);
    InstallBookPLDialogs(program);
}
