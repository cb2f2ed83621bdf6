#include "shell/ui/Install.h"

#include <cstring>
#include <string>

#include "core/Brokerlist.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Desktopprop.h"
#include "core/Langtext.h"
#include "core/Loopsteps.h"
#include "core/Options.h"
#include "links/Clicall.h"
#include "links/Clientacc.h"
#include "links/Clientlog.h"
#include "links/Systemtime.h"
#include "links/Tccdata.h"
#include "links/Tcclink.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Form.h"
#include "services/Businessdate.h"
#include "services/Shareddlgs.h"
#include "services/Weblinks.h"
#include "session/Challenge.h"
#include "session/Cloudstate.h"
#include "session/Linkcheck.h"
#include "session/Loginhooks.h"
#include "session/Loginreply.h"
#include "session/Loginreq.h"
#include "session/Servernav.h"
#include "session/Sessionnotice.h"
#include "session/ui/Checkcnip.h"
#include "session/ui/Devicelistbox.h"
#include "session/ui/Switchsystembox.h"
#include "shell/Datachg.h"
#include "shell/Desktopfile.h"
#include "shell/ui/Accountreset.h"
#include "shell/ui/Autoforms.h"
#include "shell/ui/Clockwin.h"
#include "shell/ui/Conninfo.h"
#include "shell/ui/Desktop.h"
#include "shell/ui/Editcol.h"
#include "shell/ui/Entrypoints.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Mainwin.h"
#include "shell/ui/Popupmsg.h"
#include "shell/ui/Prefer.h"
#include "shell/ui/Pricehooks.h"
#include "shell/ui/Replypopups.h"
#include "shell/ui/Sessionhooks.h"
#include "shell/ui/Shareddlghost.h"
#include "shell/ui/Singletoolbar.h"
#include "shell/ui/Webhelpbox.h"
#include "shell/ui/Webinstall.h"
#include "shell/ui/Windowfactory.h"

namespace {

// The preferences' help button opens their page in the web help window.
class TPreferHelpPages final : public TPreferWebHelp {
  public:
    void Open(const char* page) override { OpenWebHelp(page); }
};

// The data-change poll's walk over the open windows.
class TWindowsDataChg final : public TDataChgWindows {
  public:
    void Poll() override { PollWindowsDataChg(); }
};

// A user key without desktop settings takes the preset desktop of the
// user's role, sized for this screen.
void ImportRoleDesktop(char role)
{
    if (HasDesktopSettings())
        return;
    const std::string file = PresetDesktopFileForScreen(std::string(1, role), true);
    if (ImportDesktopSettings(file.c_str()) != 0)
        WriteLog("Role desktop %.500s not imported", file.c_str());
}

std::string TradeServerCommonName()
{
    char name[256] = "";
    if (!TccLink || !TccLink->TlsOn() || TccLink->GetPeerCommonName(name, sizeof name) != 0)
        return "";
    return name;
}

// Closing a server message acknowledges it on the trade link; its buttons
// count as user actions.
class TShellPopupMsgHost : public TPopupMsgHost {
  public:
    void AckGeneralMessage(int32_t number) override
    {
        if (const int32_t result = TccLink ? TccLink->AckGeneralMessage(number) : -1; result != 0)
            WriteLog("General message %d not acknowledged: %d", number, result);
    }
    void NoteUserAction() override { ::NoteUserAction(); }
};

// The done trades learn the session's times and ask it to reload the account;
// every new tick reaches the open windows.
class TSessionClientLogHost : public TClientLogHost {
  public:
    void NotifyNewTicker(const TTickerData& tick) override { OnNewTicker(tick); }
    void NotifyTradeTablesChanged() override { OnTradeReset(); }
    // A user with the reallocation right places each new AMS trade at once.
    void ShowReallocTrade(const char* account, const TAccOrder& order, int64_t tradeNo) override
    {
        qm::wm::ShowReallocTrade(account, order, tradeNo, 1);
    }
    void TraderApiDoneTrade(const TTradeLogData& trade) override
    {
        LoginModuleHooks.traderApiDoneTrade.Emit(trade);
    }
    void TraderApiAeDoneTrade(const TTradeLogData& trade) override
    {
        LoginModuleHooks.traderApiAeDoneTrade.Emit(trade);
    }
    int32_t UserLoginTime() override { return LoginSession.serverLoginTime; }
    void ReloadCurrentAccount() override
    {
        char account[17] = {};
        std::memcpy(account, ClientAcc.AccNo, 16);
        if (SendAccAccessReq(account, 0, 0) != 0)
            WriteLog("Account access not sent for the trade reload: %.16s", account);
        ClearCurrentAccount();
    }
};

void InstallClientLogHooks(qm::Installation& program)
{
    program.Install<TSessionClientLogHost>(ClientLogHost);
    program.Connect(
        LoginAccountHooks.loadAccount,
        [](const char*, uint16_t, uint16_t, uint16_t, uint8_t, int32_t loginTime) {
            AccountLoadTime = loginTime;
        },
        TLoginAccountHooks::kRankLoadTime);
}

// The clock warning asks on the main pop-up after the login's business date.
class TPopupServerTimeHost : public TServerTimeHost {
  public:
    bool BusinessDateHandled() override { return BusinessDate != 0; }
    int32_t Ask(const std::string& text, const std::string& caption, const std::string& first,
                const std::string& second) override
    {
        return frmPopupMsg ? frmPopupMsg->ShowYesNoCaptions(text, caption, first.c_str(), second.c_str())
                           : kIdNo;
    }
    void Inform(const std::string& text, const std::string& caption) override
    {
        if (frmPopupMsg)
            frmPopupMsg->QueueMessage(text, caption, 0, -1, 0);
    }
};

// The trade logins' server clock: each login reply sets its offset and the
// request poll asks about a raised warning through the main pop-up.
void InstallServerTime(qm::Installation& program)
{
    TServerClock& clock = program.Make<TServerClock>();
    program.Assign(LoginLinkHooks.setServerTimeOffset, [&clock](int64_t receiveTime, int32_t serverClock) {
        clock.SetOffset(receiveTime, serverClock);
    });
    qm::loop::AddRequestPollStep(program, "CheckServerTime", {.follows = {"PollMRList"}},
                                 [&clock] { clock.Check(); });
    program.Install<TPopupServerTimeHost>(ServerTimeHost);
}

// The log's and the message shortcuts' windows: the main window's status
// bar, the main pop-up and the message box.
class TShellCommonioHost final : public qm::TCommonioHost {
  public:
    std::string TradeServerName() override { return TradeServerCommonName(); }
    void StatusText(const std::string& text) override
    {
        if (frmMain)
            frmMain->ShowStatusText(QString::fromStdString(text));
    }
    void StatusTextOf(TextId id, const std::string&) override
    {
        if (frmMain)
            frmMain->ShowStatusText(id);
    }
    void QueuePopup(const std::string& text, const std::string& caption) override
    {
        if (frmPopupMsg)
            frmPopupMsg->QueueMessage(text, caption, 0, -1, 0);
    }
    void ClosePopup() override
    {
        if (frmPopupMsg)
            frmPopupMsg->CloseAndClearQueue();
    }
    int MessageBox(const std::string& text, const std::string& caption, int flags) override
    {
        return qm::gui::MessageBox(QString::fromStdString(text), QString::fromStdString(caption),
                                   static_cast<uint32_t>(flags));
    }
    int AskYesNoPopup(const std::string& text, const std::string& caption) override
    {
        return frmPopupMsg ? frmPopupMsg->ShowYesNo(text, caption, 0) : kIdNo;
    }
    void BusyPopup(const std::string& text) override
    {
        if (frmPopupMsg)
            frmPopupMsg->ShowPlain(text);
    }
};

// A language change re-captions every open window.
class TWindowLanguageHost final : public qm::TLanguageHost {
  public:
    void RecaptionAll() override { BroadcastLanguage(); }
};

// The session's notices on the main pop-up, marked to go with the session.
class TPopupSessionNoticeHost final : public TSessionNoticeHost {
  public:
    void Queue(const std::string& text, const std::string& caption) override
    {
        if (frmPopupMsg)
            frmPopupMsg->QueueSessionNotice(text, caption);
    }
    void CloseAll() override
    {
        if (frmPopupMsg)
            frmPopupMsg->CloseSessionNotices();
    }
};

// The manual groups that came in show in the connection status window.
class TConStatusRefresh final : public TServerNavStatus {
  public:
    void RefreshConnectionStatus() override { RefreshConStatus(); }
};

// An answer given by itself shows in the challenge's reply pop-up.
class TChallengePopupNote final : public TChallengeNote {
  public:
    void Authenticating() override
    {
        if (TfrmPopupMsg* popup = ReplyPopupOf(TReplyPopup::Challenge))
            popup->ShowAuthenticating();
    }
};

} // namespace

void InstallShellUi(qm::Installation& program)
{
    program.Install<TShellCommonioHost>(qm::CommonioHost);
    InstallClientLogHooks(program);
    InstallSessionHooks(program);
    InstallPriceLinkHooks(program);
    program.Install<TWindowLanguageHost>(qm::LanguageHost);
    program.Install<TShellPopupMsgHost>(PopupMsgHost);
    program.Install<TPopupSessionNoticeHost>(SessionNoticeHost);
    InstallServerTime(program);
    // Key and mouse input in any window keeps the user active: the idle
    // limit logs out only a user who did nothing.
    program.Connect(qm::gui::UserActions(), [] { NoteUserAction(); });
    // The broker's word that trades need the AE's confirmation reaches the
    // confirmation window; the end of the trade-class list reaches the price
    // windows; each part of an account's data that has loaded reaches the
    // windows that show the account (1: its information, the whole load
    // starting).
    program.Connect(
        LinkSetHooks.attachTradeLink,
        [](TTccLink& link) {
            // The flag is the current account's: a notice that names another
            // account leaves it as it is.
            link.Data().tradeConfNotice = [](const char* account, uint8_t needed, int8_t, int32_t, int32_t) {
                if (std::strncmp(account, ClientAcc.AccNo, sizeof ClientAcc.AccNo) == 0)
                    OnTradeConfNotice(needed != 0);
            };
            link.Data().tradeConfNotice2 = [](uint8_t needed) { OnTradeConfNotice2(needed != 0); };
            // The end of the trade-class list (the instruments), also one
            // the broker sends again for classes added after the start,
            // refills the price and option windows' instrument lists.
            link.Data().tradeClassesLoaded = BroadcastInstrumentInfo;
            // The account's lists arrived: its windows show them.
            link.Data().broadcastAccountLoaded = [](int32_t whole) { BroadcastAccountLoaded(whole != 0); };
            link.Data().positionChanged = BroadcastPositionChange;
        },
        TLinkSetHooks::kRankTradeServices);

    TOptionHooks& options = OptionHooks();
    options.mainTopmost = [] { return frmMain && frmMain->IsTopmost(); };
    options.applyMainTopmost = [](bool topmost) {
        if (frmMain)
            frmMain->ApplyTopmost(topmost);
    };
    // Once the account data of the next login has loaded, the cloud client
    // probes its servers again for the fresh profiles.
    options.requestProfileProbe = [] { CloudState.probeRerun = true; };
    options.importRoleDesktop = ImportRoleDesktop;
    options.resetDesktopProperties = ResetDesktopProperties;
    options.loadBrokerColors = [] {
        if (LoadBrokerColors() != 0)
            WriteLog("Broker colours not read");
    };
    CloudHooks.broadcastChartWebReady = BroadcastChartWebReady;

    InstallReplyMsg(program);

    // The window manager: its walk in the data-change poll, then the shell's
    // window classes (registered once).
    program.Install<TWindowsDataChg>(DataChgWindows);
    InstallSharedDialogHost(program);
    WebLinkHooks().webLinkChanged = BroadcastWebLinkChanged;
    WebLinkHooks().refreshWebPanes = RefreshWebPanes;
    InstallEditColumnsDialog();
    InstallWebWindows(program);
    InstallPreferences(program);
    program.Install<TPreferHelpPages>(PreferWebHelp);
    TfrmConStatus::WebHelpOpener() = OpenWebHelp;
    program.Install<TConStatusRefresh>(ServerNavStatus);
    static const bool classesRegistered = [] {
        TfrmClock::Register();
        TfrmConStatus::Register();
        TfrmSingleWinToolbarBox::Register();
        using namespace qm::wm;
        RegisterWindowClass<TfrmCheckCNIP>();
        Answer<LanguageEvent, TfrmCheckCNIP>(
            [](TfrmCheckCNIP& window, LanguageEvent&) { window.UpdateLanguage(); });
        RegisterWindowClass<TfrmSwitchSystem>({.instances = Instances::Restore});
        // Every opening asks the server for the list afresh.
        const auto requestDevices = [](qm::gui::Form& window) {
            static_cast<TfrmDeviceList&>(window).RequestDeviceList();
        };
        RegisterWindowClass<TfrmDeviceList>({.instances = Instances::KeepOne, .onFound = requestDevices});
        Answer<LanguageEvent, TfrmDeviceList>(
            [](TfrmDeviceList& window, LanguageEvent&) { window.UpdateLanguage(); });
        Answer<LanguageEvent, TfrmSwitchSystem>(
            [](TfrmSwitchSystem& window, LanguageEvent&) { window.Refresh(); });
        LinkCheckHooks.refreshSystemSwitching = [] {
            if (auto* window = LatestWindow<TfrmSwitchSystem>())
                window->Refresh();
        };
        return true;
    }();
    (void)classesRegistered;
    program.Install<TChallengePopupNote>(ChallengeNote);
}
