#include "shell/ui/Mainwin.h"
#include "shell/ui/Singleview.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "core/Clock.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Kvttimer.h"
#include "core/Langtext.h"
#include "core/Loopwake.h"
#include "core/Modalcheck.h"
#include "core/Options.h"
#include "core/Regini.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "core/ui/Debugwin.h"
#include "links/Clicall.h"
#include "links/Loginstate.h"
#include "links/Tcclink.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Convert.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Registry.h"
#include "platform/gui/Statusbar.h"
#include "shell/Userkey.h"
#include "shell/ui/Autoforms.h"
#include "shell/ui/Clockwin.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Popupmsg.h"
#include "shell/ui/Shareddlghost.h"

using namespace qm::gui;

uint8_t MainFormClosing = 0;
int32_t MainClientWidth = 0;
int32_t MainClientHeight = 0;
QPointer<TfrmMain> frmMain;

namespace {

bool HookTrue(const std::function<bool()>& hook)
{
    return hook && hook();
}

// Re-enables a timer whatever happens in its handler.
class ReEnable {
  public:
    explicit ReEnable(std::function<void()> enable) : enable_(std::move(enable)) {}
    ~ReEnable() { enable_(); }

  private:
    std::function<void()> enable_;
};

} // namespace

bool IsLoggedWithLink()
{
    return CliIsUserLoggedIn() && TccLink && !TccLink->IsClosed();
}

TMainWindowHooks& MainWindowHooks()
{
    static TMainWindowHooks hooks;
    return hooks;
}

TfrmMain::TfrmMain(QWidget* owner) : Form({.style = FormStyle::TopLevel}, owner)
{
    SetCaption(QStringLiteral("VQSystem"));
    setMinimumSize(600, 300);
    SetMainForm(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    MainMenu1 = new QMenuBar(this);
    layout->setMenuBar(MainMenu1);
    mdiClient = new QMdiArea(this);
    mdiClient->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiClient->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    layout->addWidget(mdiClient, 1);
    SetMdiArea(mdiClient);
    sbrMain = new StatusBar(this);
    sbrMain->AddPanel(0);
    sbrMain->hide();
    sbrMain->installEventFilter(this);
    layout->addWidget(sbrMain);
    CreateMenus();

    tmrPoll = new Timer(this, qm::kLoopTimerCheckMs);
    tmrPoll->OnTimer = [this] { tmrPollTimer(); };
    tmrPollReq = new Timer(this, kRequestCheckMs);
    tmrPollReq->OnTimer = [this] { tmrPollReqTimer(); };
    tmrLogin = new Timer(this, kPollIntervalMs);
    tmrLogin->OnTimer = [this] { tmrLoginTimer(); };
    tmrCloseWeb = new Timer(this, kCloseWebIntervalMs);
    tmrCloseWeb->OnTimer = [this] { tmrCloseWebTimer(); };
    tmrCheckUpdate = new Timer(this, kPollIntervalMs);
    tmrCheckUpdate->OnTimer = [this] { tmrCheckUpdateTimer(); };
    tmrKeepAlive = new Timer(this, kKeepAliveIntervalMs);
    tmrKeepAlive->OnTimer = MainLoopKeepAlive;
    waker_ = new qm::wm::LoopWaker([this] { WakePoll(); }, [this] { RunPollStepNow(); }, this);
    qm::SetMainLoopWaker([this] { WakePoll(); });

    // User input means the user waits for an answer: a step follows it.
    qApp->installEventFilter(this);
}

TfrmMain::~TfrmMain()
{
    qApp->removeEventFilter(this);
    qm::SetMainLoopWaker(nullptr);
    if (MdiArea() == mdiClient)
        SetMdiArea(nullptr);
    if (MainForm() == this)
        SetMainForm(nullptr);
}

void TfrmMain::FillWindowList()
{
    const QList<QAction*> actions = mnuDesktop->actions();
    const int first = actions.indexOf(windowListSeparator_) + 1;
    for (int index = actions.size() - 1; index >= first; --index) {
        mnuDesktop->removeAction(actions[index]);
        actions[index]->deleteLater();
    }
    windowListSeparator_->setVisible(MdiChildCount() > 0);
    int number = 1;
    for (const QPointer<Form>& child : MdiChildren()) {
        if (!child || child->Closing())
            continue;
        QPointer<Form> window = child;
        QAction* item =
            AddMenuItem(mnuDesktop, QStringLiteral("&%1 %2").arg(number++).arg(child->Caption()), [window] {
                if (window)
                    window->SetFocus();
            });
        item->setCheckable(true);
        SetMenuItemChecked(item,
                           mdiClient->activeSubWindow() && mdiClient->activeSubWindow()->widget() == child);
    }
}

std::string TfrmMain::VersionText()
{
    char text[64];
    if (kBuild == 0)
        snprintf(text, sizeof text, "R%.2f%.100s", kRelease, kVersionSuffix);
    else
        snprintf(text, sizeof text, "R%.2f.%g%.100s", kRelease, kBuild, kVersionSuffix);
    return text;
}

void TfrmMain::FormShow()
{
    if (started_)
        return;
    started_ = true;
    InitExePath();
    InitDataFolder();
    if (MainLoopInit() != 0)
        return;
    // The embedded browser's emulation mode is a Windows registry setting;
    // the browser here has none.
    ApplyMenuCaptions();
    // The version date is the program file's date (the upgrade component's
    // own date on Windows).
    versionDate_ = QFileInfo(QCoreApplication::applicationFilePath())
                       .lastModified()
                       .toString("yyyy/MM/dd")
                       .toStdString();
    UpdateTitle();
    for (qm::gui::Timer* timer : {tmrPoll, tmrPollReq, tmrLogin})
        timer->SetEnabled(true);
    menuVisibility_["mnuTest"] = MachineOptions.EnableTestMenu;
    mnuEnableAutoSize->setCheckable(true);
    SetMenuItemChecked(mnuEnableAutoSize, MachineOptions.AutoSize);
    ApplyMenuRights();
    if (const auto& start = MainWindowHooks().traderApiAutoStart)
        start();
    MainClientWidth = Width();
    MainClientHeight = Height();
    WriteLog("Startup:[%s %.100s]", VersionText().c_str(), versionDate_.c_str());
}

void TfrmMain::UpdateTitle()
{
    char title[2400];
    snprintf(title, sizeof title, "%.100s %s", "VQSystem", VersionText().c_str());
    const auto append = [&title](const char* format, auto... args) {
        const size_t used = strlen(title);
        snprintf(title + used, sizeof title - used, format, args...);
    };
    if (CliIsUserLoggedIn()) {
        const QString& role = HasRight(Right::Administrator) ? AdminRoleText
                              : HasRight(Right::MarketMaker) ? MarketMakerRoleText
                                                             : ClientRoleText;
        const std::string roleText = role.toStdString();
        char connection[1001] = "";
        GetConnectionInfo(connection, sizeof connection);
        const std::string user = MainWindowHooks().userId ? MainWindowHooks().userId() : std::string();
        if (user.rfind("DEMO", 0) == 0)
            append(" - %.100s/%.100s [%.100s]", GetLangText(txt::Demo), roleText.c_str(), connection);
        else
            append(" - %.100s [%.100s]", roleText.c_str(), connection);
        if (const time_t date = MainWindowHooks().businessDate ? MainWindowHooks().businessDate() : 0;
            date != 0) {
            char dateText[64];
            append(" (%.100s:%.100s)", GetLangText(txt::BusinessDate),
                   FormatDate(date, dateText, sizeof dateText));
        }
    } else {
        append(" [%.100s]", GetLangText(txt::NotLoggedIn));
    }
    if (HookTrue(MainWindowHooks().relayMasterRunning))
        append("%s", GetLangText(txt::MasterStarted));
    if (HookTrue(MainWindowHooks().relayClientConnected))
        append("%s", GetLangText(txt::ClientConnected));
    const QString caption = QString::fromUtf8(title);
    SetCaption(caption);
    QCoreApplication::setApplicationName(caption);
}

void TfrmMain::UpdateLanguage()
{
    ApplyMenuCaptions();
    UpdateTitle();
    if (statusTextId_ != txt::NoText)
        sbrMain->SetPanelText(0, LangText(statusTextId_));
}

void TfrmMain::CloseOnRequest()
{
    exitRequested_ = true;
    Close();
}

void TfrmMain::ShowStatusText(const QString& text)
{
    statusTextId_ = txt::NoText;
    sbrMain->SetPanelText(0, text);
}

void TfrmMain::ShowStatusText(TextId id)
{
    statusTextId_ = id;
    sbrMain->SetPanelText(0, LangText(id));
}

void TfrmMain::WakePoll()
{
    MainLoopNoteWake();
    if (tmrPoll->Enabled())
        tmrPoll->SetInterval(0);
    else
        wakeAfterStep_ = true; // a step runs now (or waits in a box): the next follows it
}

void TfrmMain::RunPollStepNow()
{
    if (!tmrPoll->Enabled() || MainFormClosing)
        return;
    frameStep_ = true;
    ReEnable done([this] { frameStep_ = false; });
    tmrPollTimer();
}

void TfrmMain::ArmPollTimer()
{
    // While a stream's frames run the steps, they run the full one when it is
    // due; the timer brings it once the frames stop.
    tmrPoll->SetInterval(std::exchange(wakeAfterStep_, false) ? 0 : qm::kLoopTimerCheckMs);
    tmrPoll->SetEnabled(true);
}

void TfrmMain::ArmRequestTimer(int intervalMs)
{
    tmrPollReq->SetInterval(intervalMs);
    tmrPollReq->SetEnabled(true);
}

void TfrmMain::tmrPollTimer()
{
    if (!tmrPoll->Enabled())
        return;
    if (qm::ArePollsHeld()) {
        tmrPoll->SetInterval(qm::kLoopTimerCheckMs); // a wake waits for the question
        MainLoopKeepAlive();                         // a question is open: only the links go on
        return;
    }
    tmrPoll->SetEnabled(false);
    // Whatever the hooks below throw, the polls go on; a closed window stays stopped.
    ReEnable rearm([this] {
        if (!MainFormClosing)
            ArmPollTimer();
    });
    {
        MainLoopStep step(*this);
        // Only a modal box inside the step lets these timers tick.
        tmrKeepAlive->SetEnabled(true);
        ReEnable stopKeepAlive([this] { tmrKeepAlive->SetEnabled(false); });
        if (!requestStepRunning_)
            ArmRequestTimer(kRequestCheckMs);
        if (frameStep_)
            MainLoopFramePoll();
        else
            MainLoopPoll();
    }
    if (IsFatalErrorSet() || std::exchange(closeAfterStep_, false)) {
        Close();
        if (MainFormClosing)
            return;
    }
    if (UserLoginStatus == UserStatus::Idle && HookTrue(MainWindowHooks().takeChallengeClosed))
        tmrLogin->SetEnabled(true);
    if (UserLoginStatus == UserStatus::Idle && SwitchSystemState == SwitchState::LinkClosed) {
        SwitchSystemState = SwitchState::ReadyToLogin;
        tmrLogin->SetEnabled(true);
    }
    if (UserLoginStatus == UserStatus::Idle && SwitchSystemState == SwitchState::Refused) {
        SwitchSystemState = SwitchState::None;
        tmrLogin->SetEnabled(true);
    }
    if (std::exchange(showLoginRequested_, false))
        tmrLogin->SetEnabled(true);
    if (HookTrue(MainWindowHooks().startMultiServerSwitch))
        tmrLogin->SetEnabled(true);
    waker_->Watch(MainLoopSockets());
    if (MainLoopHasBufferedInput())
        wakeAfterStep_ = true;
    // What the step queued is sent at once.
    if (!requestStepRunning_)
        ArmRequestTimer(0);
}

void TfrmMain::tmrPollReqTimer()
{
    if (!tmrPollReq->Enabled())
        return;
    if (qm::ArePollsHeld()) {
        tmrPollReq->SetInterval(kRequestCheckMs);
        return;
    }
    tmrPollReq->SetEnabled(false);
    {
        MainLoopStep step(*this);
        requestStepRunning_ = true;
        // Between main steps the next main step brings the next request step.
        ReEnable enable([this] {
            requestStepRunning_ = false;
            if (!MainFormClosing && IsMainLoopPollRunning())
                ArmRequestTimer(kRequestCheckMs);
        });
        MainLoopReqPoll();
    }
    CloseIfDeferred();
}

void TfrmMain::tmrLoginTimer()
{
    tmrLogin->SetEnabled(false);
    {
        MainLoopStep step(*this);
        if (SwitchSystemState == SwitchState::ReadyToLogin) {
            if (const auto& login = MainWindowHooks().switchSystemLogin)
                login();
        } else if (!HookTrue(MainWindowHooks().multiServerSwitchLogin)) {
            CliLogin();
        }
    }
    CloseIfDeferred();
}

TfrmMain::MainLoopStep::MainLoopStep(TfrmMain& main) : main_(main)
{
    ++main_.stepsRunning_;
}

TfrmMain::MainLoopStep::~MainLoopStep()
{
    --main_.stepsRunning_;
    // A stop that cannot wait for the user closes the box an outer step waits in.
    if (main_.stepsRunning_ > 0 && main_.closeAfterStep_ && (main_.exitRequested_ || IsFatalErrorSet()))
        main_.CloseActiveModal();
}

void TfrmMain::CloseIfDeferred()
{
    if (stepsRunning_ == 0 && std::exchange(closeAfterStep_, false))
        Close();
}

void TfrmMain::CloseActiveModal()
{
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != this)
        modal->close();
}

void TfrmMain::tmrCloseWebTimer()
{
    if (closeWebCounter_ == 2)
        Close();
    ++closeWebCounter_;
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::Wheel:
        WakePoll();
        break;
    case QEvent::MouseButtonDblClick:
        // A double click on the status bar hides it.
        if (watched == sbrMain) {
            sbrMain->hide();
            SetMenuItemChecked(mnuShowStatusBar, false);
        }
        break;
    default:
        break;
    }
    return Form::eventFilter(watched, event);
}

void TfrmMain::mnuLogoutClick()
{
    if (HookTrue(MainWindowHooks().ctpSpreadOrdersWorking) || HookTrue(MainWindowHooks().strategiesRunning) ||
        HookTrue(MainWindowHooks().priceAlertsActive))
        return;
    CliLogout();
    DebugPrint("Logout");
    ApplyMenuRights();
}

void TfrmMain::mnuShowStatusBarClick()
{
    sbrMain->setVisible(!sbrMain->isVisible());
    mnuShowStatusBar->setCheckable(true);
    SetMenuItemChecked(mnuShowStatusBar, sbrMain->isVisible());
}

// The state is kept for the next start; the tool windows follow it once the
// window manager has them.
void TfrmMain::mnuTopmostClick()
{
    MachineOptions.MainTopmost = !IsTopmost();
    ApplyTopmost(MachineOptions.MainTopmost);
    ApplyTopmostToToolWindows();
    if (TRegIniPtr root = OpenRootIni()) {
        root->WriteBool("General", "MainTopmost", MachineOptions.MainTopmost);
        (void)CloseIni(std::move(root)); // a failed save is in the program log
    }
}

bool TfrmMain::IsTopmost() const
{
    return windowFlags() & Qt::WindowStaysOnTopHint;
}

void TfrmMain::ApplyTopmost(bool topmost)
{
    if (topmost != IsTopmost()) {
        const Qt::WindowFlags flags =
            topmost ? windowFlags() | Qt::WindowStaysOnTopHint : windowFlags() & ~Qt::WindowStaysOnTopHint;
        // Changing the flags of a widget's window makes the window anew; the
        // windows this one owns would stay transient for the old one and
        // could end up beneath it. The window system takes the flag in place.
        if (QWindow* native = windowHandle()) {
            overrideWindowFlags(flags);
            native->setFlags(flags);
        } else {
            setWindowFlags(flags);
        }
    }
    mnuTopmost->setCheckable(true);
    SetMenuItemChecked(mnuTopmost, topmost);
}

bool TfrmMain::FormCloseQuery()
{
    // A close asked for from a box inside a main-loop step (a question of a
    // poll, the login dialog) waits for the step to end: the modules must not
    // be freed under it. While the box is open this window takes no input, so
    // the close comes from the box itself (the login dialog's Cancel) or is a
    // stop request. The user is asked over the box, as when the box was opened
    // from the menu, and only a yes ends it so that the step can end.
    if (stepsRunning_ > 0) {
        if (!exitRequested_ && !IsFatalErrorSet() && !UserConfirmsExit())
            return false;
        exitRequested_ = true;
        closeAfterStep_ = true;
        CloseActiveModal();
        return false;
    }
    WriteLog("Ready to shut down!");
    if (IsFatalErrorSet()) {
        MessageBox(qm::gui::LangText(txt::ExceptionRestart), QStringLiteral("Exception"), MB_OK);
        return true;
    }
    if (closeWebCounter_ == 2)
        return true;
    const TMainWindowHooks& hooks = MainWindowHooks();
    const bool yes = exitRequested_ || UserConfirmsExit();
    if (!HookTrue(hooks.webPriceBoxOpen))
        return yes;
    if (yes) {
        ShowBusyPopup(GetLangText(txt::ReleasingJava));
        if (hooks.saveAllDesktop)
            hooks.saveAllDesktop();
        setEnabled(false);
        if (hooks.closeWebBoxes)
            hooks.closeWebBoxes();
        tmrCloseWeb->SetEnabled(true);
    }
    return false;
}

bool TfrmMain::UserConfirmsExit()
{
    // Work that would be cut off keeps the program open without a question.
    const TMainWindowHooks& hooks = MainWindowHooks();
    if (HookTrue(hooks.ctpSpreadOrdersWorking) || HookTrue(hooks.strategiesRunning) ||
        HookTrue(hooks.priceAlertsActive))
        return false;
    return frmPopupMsg && frmPopupMsg->ShowLogoutConfirm(GetLangText(txt::ConfirmToExit),
                                                         GetLangText(txt::ExitButton)) == mrYes;
}

void TfrmMain::FormClose(CloseAction& action)
{
    WriteLog("Shutdown!");
    MainFormClosing = 1;
    if (CliIsUserLoggedIn())
        CliLogout();
    if (HookTrue(MainWindowHooks().isDemoLogin) && MainWindowHooks().eraseDemoUserSettings)
        MainWindowHooks().eraseDemoUserSettings();
    for (qm::gui::Timer* timer : {tmrLogin, tmrPollReq, tmrPoll, tmrKeepAlive, tmrCloseWeb})
        timer->SetEnabled(false);
    waker_->Clear();
    MainLoopFree();
    action = CloseAction::Free;
}

void TfrmMain::FormResize()
{
    MainClientWidth = Width();
    MainClientHeight = Height();
    if (HookTrue(MainWindowHooks().isSingleWindow))
        SetSingleWinSize(MainClientWidth, MainClientHeight);
}
