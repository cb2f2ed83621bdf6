#include "ctp/ui/Install.h"

#include <QPointer>

#include <utility>

#include "base/seam/Installation.h"
#include "core/Textids.h"
#include "ctp/Ctparbengine.h"
#include "ctp/Ctphosts.h"
#include "ctp/Ctpstore.h"
#include "ctp/ui/Ctparbeditbox.h"
#include "ctp/ui/Ctparborder.h"
#include "ctp/ui/Ctparborder2.h"
#include "ctp/ui/Ctparborderbox.h"
#include "ctp/ui/Ctparbproduct.h"
#include "ctp/ui/Ctpclosepos.h"
#include "ctp/ui/Ctploginbox.h"
#include "ctp/ui/Ctpmain.h"
#include "ctp/ui/Ctpmultimsg.h"
#include "ctp/ui/Ctpprice.h"
#include "ctp/ui/Ctpproxy.h"
#include "ctp/ui/Ctpsettlement.h"
#include "ctp/ui/Ctptratimebox.h"
#include "ctp/ui/Menuitems.h"
#include "links/Pricereq.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Form.h"
#include "platform/gui/Registry.h"
#include "services/Shareddlgs.h"
#include "shell/ui/Mainwin.h"
#include "shell/ui/Menucommands.h"
#include "shell/ui/Windowfactory.h"

namespace {

// The session's login steps, on the GUI thread, reach the box while it
// shows and the settlement window.
class TCtpLoginBoxAnswers final : public TCtpLoginBoxHost {
  public:
    void SetStatusText(const std::string& utf8) override
    {
        if (auto* box = qm::wm::LatestWindow<TfrmCtpLoginBox>())
            box->SetStatusText(qm::gui::FromUtf8(utf8), false);
    }
    void EnableLogin() override
    {
        if (auto* box = qm::wm::LatestWindow<TfrmCtpLoginBox>())
            box->SetStatusText(box->StatusText(), true);
    }
    void ShowSettlement() override
    {
        if (auto* settlement = qm::wm::OpenWindow<TfrmCtpSettlementInfo>())
            settlement->Open();
    }
    void SettlementChanged() override
    {
        if (auto* settlement = qm::wm::LatestWindow<TfrmCtpSettlementInfo>())
            settlement->RefreshIfChanged();
    }
    void CloseSettlement() override
    {
        if (auto* settlement = qm::wm::LatestWindow<TfrmCtpSettlementInfo>())
            settlement->CloseQuietly();
    }
    void LoginCompleted() override
    {
        if (auto* box = qm::wm::LatestWindow<TfrmCtpLoginBox>())
            box->LoginCompleted();
    }
    void LoginRefused() override
    {
        if (auto* settlement = qm::wm::LatestWindow<TfrmCtpSettlementInfo>())
            settlement->CloseQuietly();
        if (auto* box = qm::wm::LatestWindow<TfrmCtpLoginBox>())
            box->LoginRefused();
    }
};

class TCtpLoginBoxOpener final : public qm::wm::TCtpLoginBoxControl {
  public:
    bool Exists() override { return qm::wm::IsWindowClassBuilt("TfrmCtpLoginBox"); }
    void Open() override { (void)qm::wm::OpenWindow<TfrmCtpLoginBox>(); }
};

// The account window: opened when a session's login completes, and the
// session's status line.
class TCtpMainWindowAnswers final : public TCtpMainWindowHost {
  public:
    void Open() override { (void)qm::wm::OpenWindow<TfrmCTPMain>(); }
    void SetStatusText(const std::string& utf8) override
    {
        if (auto* window = qm::gui::FindMdiChild<TfrmCTPMain>())
            window->SetStatusText(qm::gui::FromUtf8(utf8));
    }
    void SetStatusTextOf(TextId id) override
    {
        if (auto* window = qm::gui::FindMdiChild<TfrmCTPMain>())
            window->SetStatusText(id);
    }
};

// The paged message window, made once at start: the futures drains' order
// and trade messages and the price store's failed requests reach it. The
// main form owns the window, and it goes with the main form or with the
// installation, whichever goes first.
class TCtpMultiMsgAnswers final : public TCtpMultiMsgHost, public TPriceRequestErrorSink {
  public:
    TCtpMultiMsgAnswers() : window_(new TfrmMultiMsg(qm::gui::MainForm())) {}
    ~TCtpMultiMsgAnswers() override { delete window_.data(); }
    TCtpMultiMsgAnswers(const TCtpMultiMsgAnswers&) = delete;
    TCtpMultiMsgAnswers& operator=(const TCtpMultiMsgAnswers&) = delete;

    void AddCtpMessage(const std::string& utf8, const std::string& title, int32_t number, char kind) override
    {
        if (window_)
            window_->AddCtpMessage(utf8, title, number, kind);
    }
    void ShowError(const std::string& title, const std::string& text) override
    {
        if (window_)
            window_->AddMessage(text, title);
    }
    TfrmMultiMsg* Window() const { return window_.data(); }

  private:
    QPointer<TfrmMultiMsg> window_;
};

// Every open futures price window, when the instrument list completes.
class TCtpPriceWindows final : public TCtpPriceWindowHost {
  public:
    void InstrumentsLoaded() override
    {
        for (int i = qm::gui::MdiChildCount() - 1; i >= 0; --i) {
            auto* window = qobject_cast<TfrmCtpPrice*>(qm::gui::MdiChildAt(i));
            if (window && !window->Closing())
                window->InstrumentsLoaded();
        }
    }
};

// Tools > CTP > CTP Login: the box, unless a session is logged in.
void CtpLoginCommand()
{
    const TCtpDataLink* data = CtpData();
    if (data && data->SessionState >= 5) {
        qm::gui::MessageBox(qm::gui::LangText(txt::StillLoggedLogoutFirst), qm::gui::LangText(txt::CtpLogin));
        return;
    }
    (void)qm::wm::OpenWindow<TfrmCtpLoginBox>();
}

} // namespace

void InstallCtpUi(qm::Installation& program)
{
    AddCtpMenuItems(program);
    // Again after the window registry was emptied (the tests do).
    if (!qm::wm::IsWindowClassBuilt("TfrmCtpLoginBox")) {
        TfrmCtpLoginBox::Register();
        TfrmCtpSettlementInfo::Register();
        TfrmProxy::Register();
        TfrmCtpPrice::Register();
    }
    if (!qm::wm::IsWindowClassBuilt("TfrmCTPMain")) {
        TfrmCTPMain::Register();
        TfrmCtpClosePositionBox::Register();
    }
    if (!qm::wm::IsWindowClassBuilt("TfrmCtpArbOrderBox")) {
        TfrmCtpArbOrderBox::Register();
        TfrmOrderTrade::Register();
        TfrmCtpArbProductEntry::Register();
        TfrmCtpArbEditBox::Register();
        TfrmCtpTraTime::Register();
    }
    // Reached through a desktop only: its menu item stays hidden.
    if (!qm::wm::IsWindowClassBuilt("TfrmCtpArbOrderEntry"))
        TfrmCtpArbOrderEntry::Register();
    // Orders > Spreader Order: a new window on every call.
    if (!qm::wm::IsWindowClassBuilt("TfrmCtpArbOrderEntry2"))
        TfrmCtpArbOrderEntry2::Register();
    program.Install<TCtpLoginBoxAnswers>(CtpLoginBoxHost);
    program.Install<TCtpLoginBoxOpener>(qm::wm::CtpLoginBoxControl);
    // The main window's close, the logout and the system switches wait
    // while any spread order exists.
    program.Assign(MainWindowHooks().ctpSpreadOrdersWorking, [] { return !CtpArbCanClose(); });
    if (TCtpArbStore* spreads = CtpArbData()) {
        // The store may have gone by then, with its hook.
        auto previous = std::exchange(spreads->ShowOrderList, OpenCtpArbOrderBox);
        program.OnUninstall([spreads, previous = std::move(previous)]() mutable {
            if (CtpArbData() == spreads)
                spreads->ShowOrderList = std::move(previous);
        });
    }
    program.Install<TCtpMainWindowAnswers>(CtpMainWindowHost);
    TCtpMultiMsgAnswers& messages = program.Install<TCtpMultiMsgAnswers>(CtpMultiMsgHost);
    program.Install(PriceRequestErrorSink, messages);
    program.Install<TCtpPriceWindows>(CtpPriceWindowHost);
    program.Connect(qm::wm::MenuCommands(), [](qm::wm::TMenuCommandCall& call) {
        if (call.item != "mnuCTPLogin")
            return;
        call.answered = true;
        if (call.run)
            CtpLoginCommand();
    });
}
