/*
 * Connects the Trader API and order relay to the main window: menu items, window classes, hooks,
 * the live tick feed and the relay's message boxes. The callbacks look up the module or relay when
 * they run and do nothing, or answer false, while there is none, so they can be installed before
 * it exists. The main window hooks set here are cleared again through OnUninstall.
 */
#include "api/ui/Install.h"

#include <QCoreApplication>
#include <QPointer>

#include "api/Relayterminal.h"
#include "api/Traderapi.h"
#include "api/ui/Menuitems.h"
#include "api/ui/Relayclientctrl.h"
#include "api/ui/Relayserverctrl.h"
#include "api/ui/Traderapimain.h"
#include "base/seam/Installation.h"
#include "core/Desktopprop.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "platform/gui/Dialogs.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Mainwin.h"
#include "shell/ui/Menucommands.h"
#include "shell/ui/Popupmsg.h"
#include "shell/ui/Replypopups.h"
#include "shell/ui/Windowfactory.h"

namespace {

// Every live trade, after the windows saw it, for the ticker port.
class TApiTickerFeedHost : public qm::wm::TTickerFeedHost {
  public:
    void OnTicker(const TTickerData& tick) override
    {
        if (TTraderApiModule* module = TraderApiModule())
            module->PushTicker(tick);
    }
};

// The relay's questions and notices in message windows of its own (the
// notices queued: they come from the main poll, which never waits on a
// box); the main window's title follows its started flags.
class TRelayPromptsHost : public TRelayPrompts {
  public:
    ~TRelayPromptsHost() override
    {
        // After the application is gone its widgets went with it.
        if (QCoreApplication::instance() == nullptr)
            return;
        // A box already deleted elsewhere has set its QPointer to null, and deleting null does
        // nothing.
        delete questions_;
        delete notices_;
    }
    // Side 'B' takes the bid colour, 'S' the ask colour and other values 0. A result that is
    // neither yes nor no is reported as Closed, so the caller can tell a dismissed box from a
    // refusal.
    TRelayAnswer AskYesNo(const std::string& text, const std::string& caption, char side) override
    {
        // Made at the first question and then reused; if the box has been destroyed meanwhile, the
        // QPointer is null and a new one is made.
        if (!questions_)
            questions_ = new TfrmPopupMsg(frmMain);
        const int32_t colour = side == 'B' ? DesktopColors.bid : side == 'S' ? DesktopColors.ask : 0;
        const int32_t result = questions_->ShowYesNo(text, caption, colour);
        return result == qm::gui::mrYes  ? TRelayAnswer::Yes
               : result == qm::gui::mrNo ? TRelayAnswer::No
                                         : TRelayAnswer::Closed;
    }
    void ShowMessage(const std::string& text, const std::string& caption) override
    {
        if (!notices_)
            notices_ = new TfrmPopupMsg(frmMain);
        notices_->QueueMessage(text, caption, 0, -1, 0);
        notices_->ShowNextMessage();
    }
    // A visible notice counts too, not just a question.
    bool QuestionShowing() const override
    {
        return (questions_ && questions_->Visible()) || (notices_ && notices_->Visible());
    }
    void UpdateTitle() override
    {
        if (frmMain)
            frmMain->UpdateTitle();
    }

  private:
    QPointer<TfrmPopupMsg> questions_;
    QPointer<TfrmPopupMsg> notices_;
};

void InstallOrderRelayUi(qm::Installation& program)
{
    // Checked first so that a repeated install does not register a class that is still in the
    // registry.
    if (!qm::wm::IsWindowClassBuilt("TfrmReqApiSvrCtrl"))
        TfrmReqApiSvrCtrl::Register();
    if (!qm::wm::IsWindowClassBuilt("TfrmReqApiCliCtrl"))
        TfrmReqApiCliCtrl::Register();
    TfrmReqApiSvrCtrl::InstallSharedWindow(program);
    TfrmReqApiCliCtrl::InstallSharedWindow(program);
    program.Install<TRelayPromptsHost>(RelayPrompts);
    auto& hooks = MainWindowHooks();
    hooks.relayMasterRunning = [] { return RelayMaster() != nullptr && RelayMaster()->Started(); };
    hooks.relayClientConnected = [] { return RelayFollower() != nullptr && RelayFollower()->Started(); };
    // The capture refers to the object behind hooks, not to the local name, so it can be used
    // after this function has returned.
    program.OnUninstall([&hooks] {
        hooks.relayMasterRunning = nullptr;
        hooks.relayClientConnected = nullptr;
    });
}

} // namespace

void InstallApiUi(qm::Installation& program)
{
    AddApiMenuItems(program);
    // Again after the window registry was emptied (the tests do).
    if (!qm::wm::IsWindowClassBuilt("TfrmTraderAPIMain"))
        TfrmTraderAPIMain::Register();
    auto& autoStart = MainWindowHooks().traderApiAutoStart;
    autoStart = [] {
        if (TTraderApiModule* module = TraderApiModule())
            module->AutoStart();
    };
    program.OnUninstall([&autoStart] { autoStart = nullptr; });
    program.Install<TApiTickerFeedHost>(qm::wm::TraderApiTickerFeed);
    InstallOrderRelayUi(program);
    // The Trader API menu's Start and Stop, as the window's buttons do.
    program.Connect(qm::wm::MenuCommands(), [](qm::wm::TMenuCommandCall& call) {
        const bool start = call.item == "mnuTraderAPIStart";
        // Calls for other menu items leave here with answered untouched.
        if (!start && call.item != "mnuTraderAPIStop")
            return;
        // Set before run is tested: a call with run false is marked as answered but starts and
        // stops nothing.
        call.answered = true;
        TTraderApiModule* module = TraderApiModule();
        if (!call.run || module == nullptr)
            return;
        // Start reports failure by a non-zero result, which becomes a line in the module's log.
        if (!start)
            module->Stop();
        else if (module->Start() != 0)
            module->WriteLine(GetLangText(txt::StartApiFailed));
    });
}
