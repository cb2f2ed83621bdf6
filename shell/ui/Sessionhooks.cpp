#include "shell/ui/Sessionhooks.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

#include "core/Acmapping.h"
#include "core/Brokerlist.h"
#include "core/Codemask.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Kvttimer.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "links/Clientacc.h"
#include "links/Loginstate.h"
#include "platform/gui/Dialogs.h"
#include "services/Businessdate.h"
#include "services/Profile.h"
#include "services/Shareddlgs.h"
#include "services/Weblinks.h"
#include "services/Webopeners.h"
#include "session/Challenge.h"
#include "session/Cloudstate.h"
#include "session/Linkcheck.h"
#include "session/Loginhooks.h"
#include "session/Loginreq.h"
#include "session/Multiswitch.h"
#include "session/Switchguard.h"
#include "session/Switchsystem.h"
#include "session/ui/Loginbox.h"
#include "shell/Screenlock.h"
#include "shell/Singlemode.h"
#include "shell/Userkey.h"
#include "shell/ui/Accountreset.h"
#include "shell/ui/Autoforms.h"
#include "shell/ui/Clockwin.h"
#include "shell/ui/Desktop.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Mainwin.h"
#include "shell/ui/Singleview.h"
#include "shell/ui/Smalldlgs.h"
#include "shell/ui/Windowclose.h"
#include "shell/ui/Windowfactory.h"

namespace {

void RefreshTitleAndEntries()
{
    if (!frmMain)
        return;
    frmMain->UpdateTitle();
    frmMain->ApplyMenuRights();
    RefreshOrderEntryControls();
}

// The business date as the start of that day, for the title and the cloud.
time_t BusinessDateTime()
{
    return IntToDate(BusinessDate);
}

bool SessionhooksSingleWindowMode()
{
    const auto& single = MainWindowHooks().isSingleWindow;
    return single && single();
}

// Single-window mode is the login dialog's "Simple Style"; its main view is
// the session's.
class TShellDesktopModes final : public TDesktopModes {
  public:
    bool SingleWindowMode() override { return SessionhooksSingleWindowMode(); }
    std::optional<int32_t> SingleViewKind() override
    {
        const TSingleModeState* state = SingleModeState();
        return state ? state->singleKey : int32_t(kSingleViewChart);
    }
    bool TestMenuEnabled() override { return MachineOptions.EnableTestMenu; }
};

// The main window and the desktop at the business date of a login.
class TShellBusinessDateHost : public TBusinessDateHost {
  public:
    bool ReleaseDeferredMenus() override
    {
        if (!frmMain || !HasRight(Right::BusinessDate))
            return false;
        frmMain->ReleaseDeferredMenus();
        return true;
    }
    bool SingleWindowMode() override { return SessionhooksSingleWindowMode(); }
    void LoadDesktop() override { LoadAllDesktop(false); }
    void LoadSingleDesktop() override { ::LoadSingleDesktop(); }
    // The single-window user's desk fills the main window, which drops its menu.
    void OpenSingleWindowMaximised() override
    {
        qm::gui::Form* single = qm::wm::OpenWindow("TfrmNewSingleWin");
        if (!single || !frmMain)
            return;
        frmMain->HideMainMenu();
        single->SetWindowState(qm::gui::wsMaximized);
    }
    void UpdateTitle() override
    {
        if (frmMain)
            frmMain->UpdateTitle();
    }
    void ContinueAccountAccess() override { MultiTserverSwitching.OnLoggedIn(); }
    // A switch to another trading system keeps the desktop it has.
    bool MultiServerSwitching() override { return MultiTserverSwitching.IsSwitching(); }
    // The broker list's update date as yyyymmdd (0 without a list).
    int32_t BrokerListDate() override
    {
        if (BrokerListUpdateDate == 0)
            return 0;
        const time_t midnight = static_cast<time_t>(BrokerListUpdateDate);
        struct tm local {};
        if (localtime_r(&midnight, &local) == nullptr)
            return 0;
        return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
    }
    int32_t BrokerListState() override { return BrokerListNeeded; }
    void ReloadBrokerList() override { BrokerListNeeded = 1; }
};

// The web panes' answer to a new logo page of the profile.
class TShellProfileSettingsHost : public TProfileSettingsHost {
  public:
    void RefreshWebPanes() override { ::RefreshWebPanes(); }
};

// The login dialog's disclaimer: the profile's address and the shared window.
class LoginBoxDisclaimer : public TLoginBoxHost {
  public:
    std::string DisclaimerBaseAddress() override { return ProfileLinks.disclaimerLink; }
    void ShowDisclaimer() override { qm::wm::ShowDisclaimer(); }
    void OpenHelp(const char* helpId) override { OpenWebHelp(helpId); }
};

// The menu rules' flags that come from the profile and the preset files.
void CompleteMenuState(TMenuState& state)
{
    state.toolKitPage = !ProfileLinks.toolKitBase.empty();
    state.eLearningPage = !ProfileLinks.eLearningPage.empty();
    state.customerOpinionPage = !ProfileLinks.opinionPage.empty();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int height = screen ? screen->availableGeometry().height() : 0;
    const char* letters[3] = {"f", "o", "s"};
    for (int preset = 0; preset < 3; ++preset)
        state.presetFile[preset] =
            std::filesystem::exists(DefaultDesktopFileName(letters[preset], true, height));
}

// What the cloud profile client reads of the session and the shell (the
// trade server's links it falls back on are the web links', installed with
// the services).
void InstallCloudHooks()
{
    CloudHooks.businessDate = BusinessDateTime;
    CloudHooks.singleWindow = SessionhooksSingleWindowMode;
    CloudHooks.demoLogin = [] { return LoginStatusSink && LoginStatusSink->IsDemoLogin(); };
    CloudHooks.readProfileSettings = [] { return ReadProfileSettings(LoginSystemId, true) == 0; };
    // The trade server's option web-API link is its web category 4.
    CloudHooks.tradeWebApiLink = [] { return WebLink(4); };
    CloudHooks.broadcastUserLogin = BroadcastUserLogin;
    CloudHooks.broadcastCatalogueReady = BroadcastCatalogLoaded;
    CloudHooks.broadcastBrokerPortalLink = BroadcastBrokerPortalLink;
    // The trade web link (service 2025) is the account window's logo page.
    CloudHooks.broadcastTradeWebLink = [] {
        if (!CloudState.link2025.empty())
            ProfileLinks.logoPage = CloudState.link2025;
        RefreshWebPanes();
    };
    const auto refreshMenu = [] {
        if (frmMain)
            frmMain->ApplyMenuRights();
    };
    CloudHooks.refreshMainMenu = refreshMenu;
    CloudHooks.refreshMenuAndSystems = refreshMenu;
}

// The lock's windows: the cover form over the main window and the password prompt.
// The code helpers' session values: the business date and the currency of
// the current account.
class TSessionCodemaskHost : public qm::TCodemaskHost {
  public:
    time_t BusinessDate() override { return ::BusinessDate == 0 ? 0 : BusinessDateTime(); }
    int AccountCurrency(char currency_out[4]) override
    {
        TBaseUpdatedList* list = ClientAcc.AccInfoList.get();
        if (!list)
            return -1;
        if (list->Count() < 1)
            return list->LastError() != kListOk ? list->LastError() : -1;
        std::memcpy(currency_out, static_cast<const TAccInfo*>(list->At(0))->BaseCcy, 4);
        return 0;
    }
};

class TShellScreenLockHost : public TScreenLockHost {
  public:
    void SaveDesktopWithoutTickers() override { SaveAllDesktop(true, false); }
    void CloseWindowsKeepingTickers() override { CloseAllWindows(true); }
    void ShowLockForm() override
    {
        cover_ = new TfrmLockDesktop(frmMain);
        cover_->SetWindowState(qm::gui::wsMaximized);
        cover_->Show();
    }
    bool AskPassword(const std::string& title, const std::string& prompt, char* password) override
    {
        return frmInput &&
               frmInput->Execute(title.c_str(), prompt.c_str(), password, kLockPasswordLength + 1, '*');
    }
    void ShowMessage(const std::string& text) override
    {
        qm::gui::MessageBox(QString::fromStdString(text), {});
    }
    void CloseLockForm() override
    {
        if (cover_) {
            cover_->SetWindowState(qm::gui::wsNormal);
            cover_->Close();
        }
    }
    void ReopenDesktopKeepingTickers() override { LoadAllDesktop(true); }
    void Terminate() override { std::_Exit(0); }

  private:
    QPointer<TfrmLockDesktop> cover_;
};

class TMainMenuRights final : public TSwitchMenuRights {
  public:
    void Reapply() override
    {
        if (frmMain)
            frmMain->ApplyMenuRights();
    }
};

} // namespace

void InstallSessionHooks(qm::Installation& program)
{
    LoginMainHooks.refreshTitleAndEntries = RefreshTitleAndEntries;
    LoginMainHooks.setUserRegistryName = SetUserKey;
    // An ordinary exit logs out with the windows still open, and that logout
    // keeps them as the desktop of the next run.
    LoginMainHooks.isShuttingDown = [] { return frmMain && frmMain->DelayedCloseRunning(); };
    // The download stamps, the last chart domain and the account value
    // alerts outlive the session, then the desktop.
    LoginMainHooks.saveGeneralStateAndDesktop = [] {
        SaveLogoutSettings();
        // Simple Style keeps a desktop of its own, which its next login loads.
        SaveAllDesktop(false, SingleWindowModeOn());
    };
    LoginMainHooks.closeAllWindows = [] { CloseAllWindows(false); };
    LoginMainHooks.clearCurrentAccount = ClearCurrentAccount;
    LoginMainHooks.clearSessionLists = ResetSessionOnLogout;
    LoginMainHooks.resetSessionData = ResetSessionForLogin;
    LoginMainHooks.readProfileSettings = [](const char* systemId) {
        ReadProfileSettings(systemId ? systemId : "", false);
    };
    LoginMainHooks.readOrderOptions = ReadUserOptions;
    // The user's rights reach the menus and the open windows at every login,
    // not only when the broker's profile names its 2008 link.
    LoginMainHooks.broadcastUserLogin = BroadcastUserLogin;
    // Most installations ship no mapping file: the list then stays empty.
    LoginMainHooks.loadAcMapping = [] { (void)LoadAcMapping(); };
    LoginMainHooks.setClientAccountList = SetClientAccountList;
    LoginMainHooks.startUpgradeCheck = [] {
        if (frmMain)
            frmMain->ScheduleUpgradeCheck(false);
    };
    program.Install<TShellProfileSettingsHost>(ProfileSettingsHost);
    program.Install<LoginBoxDisclaimer>(LoginBoxHost);
    LinkCheckHooks.requestShowLogin = [] {
        if (frmMain)
            frmMain->RequestShowLogin();
    };
    // A notice that ends the session brings a minimized main window back.
    LinkCheckHooks.restoreMainWindow = [] {
        if (frmMain && frmMain->WindowState() == qm::gui::wsMinimized)
            frmMain->SetWindowState(qm::gui::wsNormal);
    };

    TMainWindowHooks& main = MainWindowHooks();
    main.userId = [] { return std::string(LoginSession.userId, strnlen(LoginSession.userId, 16)); };
    main.businessDate = BusinessDateTime;
    main.takeChallengeClosed = TakeChallengeClosed;
    main.isDemoLogin = [] { return LoginStatusSink && LoginStatusSink->IsDemoLogin(); };
    main.saveAllDesktop = [] { SaveAllDesktop(false, false); };
    // Single-window mode is the login dialog's "Simple Style".
    main.isSingleWindow = SingleWindowModeOn;
    OptionHooks().isSingleWindow = SingleWindowModeOn;
    TfrmClock::SetSingleWindowModeQuery(SingleWindowModeOn);
    // An open web price page holds the close back until the web boxes are closed.
    main.webPriceBoxOpen = [] { return CloseWebBoxes(true); };
    main.closeWebBoxes = [] { (void)CloseWebBoxes(false); };
    main.eraseDemoUserSettings = [] { EraseDemoUserSettings(LoginSession.userId); };
    main.completeMenuState = CompleteMenuState;
    main.switchSystemLogin = SwitchSystemLogin;
    main.startMultiServerSwitch = [] {
        if (MultiTserverSwitching.State() != kSwitchLoggedOut)
            return false;
        MultiTserverSwitching.OnPollTick();
        return true;
    };
    main.multiServerSwitchLogin = [] {
        if (MultiTserverSwitching.State() == kSwitchReady)
            MultiTserverSwitching.Connect();
        // Any switch under way owns the login tick.
        return MultiTserverSwitching.State() > kSwitchIdle;
    };
    MultiSwitchHooks.accessAccount = qm::wm::AccessAccount;
    program.Install<TMainMenuRights>(SwitchMenuRights);

    program.Install<TShellBusinessDateHost>(BusinessDateHost);
    program.Install<TSessionCodemaskHost>(qm::CodemaskHost);

    program.Install<TShellDesktopModes>(DesktopModes);
    program.Install<TShellScreenLockHost>(ScreenLockHost);
    InstallCloudHooks();
}
