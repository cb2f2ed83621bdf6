// The main window: the MDI frame that every other window lives in. Its first
// showing starts the program (the start-up list, captions, title, timers),
// its three main-loop timers drive every module, and its close query and
// close stop the program again.
//
// The main loop sleeps until there is work: data on a link or tunnel socket
// (qm::wm::LoopWaker), user input or a request queued for sending
// (qm::WakeMainLoop) run a step at once; otherwise the poll timer runs one
// every qm::kLoopTimerCheckMs for the modules' own timers. A request step
// follows every main step, and runs on its own timer only while a main step
// waits in a box. Each handler disables its own timer while it runs and
// enables it again afterwards.
#pragma once

#include "Programversion.h"
#include "core/Desktopprop.h"
#include "core/Langtext.h"
#include "platform/gui/Form.h"
#include "platform/gui/Timer.h"
#include "session/Publicip.h"
#include "shell/Mainloop.h"
#include "shell/Mainmenu.h"
#include "shell/Singlemode.h"
#include "shell/ui/Loopwaker.h"

#include <QPointer>

#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>

class QAction;
class QMenu;
class QToolButton;
class QMenuBar;
class QMdiArea;

namespace qm::gui {
class StatusBar;
}

// What the main window needs of modules built elsewhere. Unset hooks mean
// "nothing of that kind": no switch pending, no web boxes, nothing running.
struct TMainWindowHooks {
    // The login flow (session/): returns and clears its flag.
    std::function<bool()> takeChallengeClosed{};
    // Multi-server switch: advance "ready" to "switching"; true when it did.
    std::function<bool()> startMultiServerSwitch{};
    // The switch logins of the login tick; true when it handled the tick.
    std::function<void()> switchSystemLogin{};
    std::function<bool()> multiServerSwitchLogin{};
    std::function<bool()> isSingleWindow{};
    std::function<bool()> isDemoLogin{};
    std::function<std::string()> userId{};
    std::function<time_t()> businessDate{};
    std::function<bool()> relayMasterRunning{};
    std::function<bool()> relayClientConnected{};
    // Close query: each returns true when the close must be refused (and
    // has told the user why).
    std::function<bool()> ctpSpreadOrdersWorking{};
    std::function<bool()> strategiesRunning{};
    std::function<bool()> priceAlertsActive{};
    std::function<bool()> webPriceBoxOpen{};
    std::function<void()> closeWebBoxes{};
    std::function<void()> saveAllDesktop{};
    std::function<void()> eraseDemoUserSettings{};
    std::function<void()> traderApiAutoStart{};
    // The menu rules' profile flags (tool kit, eLearning and customer
    // opinion pages, preset desktop files, the internal DDE price option).
    std::function<void(TMenuState&)> completeMenuState{};
    // The price windows' DDE side: the "DDE Program Price" list.
    std::function<void()> openDdePriceInfo{};
};

// Change Password, which the demo login is refused with a box.
void ChangePasswordUnlessDemo();

// The menu's "logged": a user is logged in and the trade link is open.
bool IsLoggedWithLink();
// The one hook set of the main window; each folder fills its own members.
TMainWindowHooks& MainWindowHooks();

// Set when the main window starts to close; order tickets read it.
extern uint8_t MainFormClosing;
// The main window's client size, kept at start and on every resize.
extern int32_t MainClientWidth;
extern int32_t MainClientHeight;

class TfrmMain : public qm::gui::Form {
    Q_OBJECT

  public:
    static constexpr double kRelease = kProgramRelease;
    static constexpr double kBuild = kProgramBuild;
    static constexpr const char* kVersionSuffix = "";
    // The login and upgrade-check timers: one tick as soon as they are enabled.
    static constexpr int kPollIntervalMs = 1;
    // A request step runs on its own only where no main step follows (a main
    // step waits in a box): a little longer than the main step's timer check,
    // so that it never runs twice for one main step.
    static constexpr int kRequestCheckMs = qm::kLoopTimerCheckMs + 10;
    static constexpr int kKeepAliveIntervalMs = 50;
    static constexpr int kCloseWebIntervalMs = 500;

    explicit TfrmMain(QWidget* owner = nullptr);
    ~TfrmMain() override;

    void UpdateTitle();
    void UpdateLanguage();
    void ApplyMenuCaptions();
    // The menu's items: the shell's frame and what the folders added.
    const TMainMenuTable& MenuTable() const { return menuTable_; }
    // A folder's items, made at their place in the menus already made;
    // false when the table was added before.
    bool AddMenuItems(const char* group, std::span<const TMenuItem> items);
    void RemoveMenuItems(std::span<const TMenuItem> items);
    // The top-level menus; then every item by the user's rights.
    void ApplyMenuRights();
    void ApplyUserRights();
    // The login reply held the top menus back until the first business date.
    void ReleaseDeferredMenus();
    void EnableAccountCommands();
    // The single-window layout has no menu bar.
    void HideMainMenu();
    void ShowMainMenu();
    // Single-window mode's view and trading-panel flag.
    TSingleModeState singleMode;
    void LogoutIfLinkClosed();
    void CheckOrderButtonSize();
    // The menu item or submenu item of the menu table by its name, or null.
    QAction* MenuItem(const std::string& name) const;
    // Desktop files and display preferences of the menu.
    void SaveDesktopToFile();
    void LoadDesktopFromFile();
    // kind 1 today's log, 2 today's weekly log.
    void DecodeLog(int kind);
    void PickFont(TDesktopFont& font);
    void PickColour(TColor& colour);
    // The preset desktops "f", "o" and "s" (0, 1, 2) of the caption buttons.
    void SavePresetDesktop(int preset);
    void LoadPresetDesktop(int preset);
    // Runs the automatic upgrade check 10 s after a login; report asks for
    // the outcome in message boxes.
    void ScheduleUpgradeCheck(bool report);
    void ShowStatusText(const QString& text);
    // The table text `id`, shown anew when the language changes.
    void ShowStatusText(TextId id);
    // Puts the window on top of the others or back, and checks the menu item.
    void ApplyTopmost(bool topmost);
    bool IsTopmost() const;
    // The session is ending (the system asked the program to stop): close
    // as after a confirmed exit, without asking.
    void CloseOnRequest();
    // The login dialog is wanted (the server ended the session while it was
    // hidden): the next poll tick starts the login timer, which shows it.
    void RequestShowLogin() { showLoginRequested_ = true; }
    // The close that waits for the web price boxes runs: it saved the desktop
    // before closing them, so the logout at the close need not save it again.
    bool DelayedCloseRunning() const { return closeWebCounter_ != 0; }

    // "R8.80.6" (the build left out when it is 0).
    static std::string VersionText();
    // The program file's date as the about box shows it.
    const std::string& VersionDate() const { return versionDate_; }
    // The user-started update check: the upgrade window when a newer
    // version is offered, else a box saying the program is the latest.
    static void CheckUpgradeNow();

    // Published components.
    QMenuBar* MainMenu1;
    QMenu* mnuFile;
    QAction* mnuLogin;
    QAction* mnuLogout;
    QAction* mnuEnglish;
    QAction* mnuTChinese;
    QAction* mnuSChinese;
    QAction* mnuExit;
    QMenu* mnuTools;
    QAction* mnuClock;
    QMenu* mnuDesktop;
    QAction* mnuTopmost;
    QMenu* mnuTest;
    QAction* mnuDebugBox;
    QAction* mnuShowStatusBar;
    QAction* mnuEnableAutoSize;
    // The caption buttons beside the menus: help, connection status and the
    // three preset desktops.
    QToolButton* btnHelp;
    QToolButton* btnStatus;
    QToolButton* btnDesktopFuture;
    QToolButton* btnDesktopOption;
    QToolButton* btnDesktopStock;
    QMdiArea* mdiClient;
    qm::gui::StatusBar* sbrMain;
    qm::gui::Timer* tmrPoll;
    qm::gui::Timer* tmrPollReq;
    qm::gui::Timer* tmrLogin;
    qm::gui::Timer* tmrCloseWeb;
    // The one-shot upgrade check after a login.
    qm::gui::Timer* tmrCheckUpdate;
    // Polls the links while a poll step waits in a modal box.
    qm::gui::Timer* tmrKeepAlive;

    // The role names of the title, in the current language.
    QString AdminRoleText;
    QString ClientRoleText;
    QString MarketMakerRoleText;

  protected:
    void FormShow() override;
    bool FormCloseQuery() override;
    void FormClose(qm::gui::CloseAction& action) override;
    void FormResize() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Marks a main-loop step (poll, request, login) in progress.
    class MainLoopStep {
      public:
        explicit MainLoopStep(TfrmMain& main);
        ~MainLoopStep();

      private:
        TfrmMain& main_;
    };

    void CreateMenus();
    QAction* MadeSiblingAfter(const std::vector<TMenuItem>& items, size_t index) const;
    QAction* MakeMenuEntry(const TMenuItem& item,
                           const std::map<std::string, std::function<void()>>& commands);
    void MakeNewMenuItems();
    void CreateCaptionButtons();
    std::map<std::string, std::function<void()>> MenuCommands();
    TMenuState MenuState() const;
    void ShowMenuVisibility();
    void SetOrderButtonSize(int32_t size);
    void DisplaySettingsChanged();
    void CloseIfDeferred();
    void CloseActiveModal();
    bool UserConfirmsExit();
    void tmrPollTimer();
    void tmrPollReqTimer();
    void tmrLoginTimer();
    void tmrCloseWebTimer();
    void tmrCheckUpdateTimer();
    void mnuLogoutClick();
    void mnuShowStatusBarClick();
    void mnuTopmostClick();
    // The public address, fetched off the GUI thread and shown when it comes.
    void ShowExternalIp();
    // Loads the single-window desktop file of the current folder.
    void LoadSingleDesktopFile();
    void FillWindowList();
    // Runs the next main step as soon as the event loop is free.
    void WakePoll();
    // At once, unless a step runs (or waits in a box) or the window closes.
    void RunPollStepNow();
    void ArmPollTimer();
    void ArmRequestTimer(int intervalMs);

    qm::wm::LoopWaker* waker_;
    bool wakeAfterStep_ = false;
    bool frameStep_ = false; // the step runs for a frame that takes a stream
    std::unique_ptr<qm::PublicIpLookup> publicIp_;
    bool requestStepRunning_ = false;
    QAction* windowListSeparator_ = nullptr;
    std::map<std::string, QMenu*> menus_;
    std::map<std::string, QAction*> menuItems_;
    TMenuVisibility menuVisibility_;
    TMainMenuTable menuTable_;
    bool menusReleased_ = false;
    bool upgradeMessages_ = false;
    std::string versionDate_;
    int closeWebCounter_ = 0;
    bool started_ = false;
    bool exitRequested_ = false;
    // The table text the status bar shows, or NoText for a text of its own.
    TextId statusTextId_ = txt::NoText;
    bool closeAfterStep_ = false;
    bool showLoginRequested_ = false;
    int stepsRunning_ = 0;
    // The colour of the chart shapes' texts; kept only for the session.
    TColor chartShapeTextColor_ = qm::gui::clBlack;
};

extern QPointer<TfrmMain> frmMain;
