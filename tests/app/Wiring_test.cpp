// The program's wiring, checked from the program itself: the composition
// root that main runs installs every folder, the user logs in to the demo
// broker (quelmont-sim), and then every seam the program must install has its
// one consumer, and every member of the hooks structs and every signal the
// modules read is set. What is not installed yet is listed in kWaiting with
// its reason; that list is meant to shrink to nothing, and the test fails
// when an entry is installed after all.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "base/seam/Seam.h"
#include "core/Commondata.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Regini.h"
#include "core/Textids.h"
#include "dealer/Accmgndata.h"
#include "links/Clicall.h"
#include "links/Clientacc.h"
#include "links/Clientlog.h"
#include "links/Loginstate.h"
#include "links/Mcclink.h"
#include "links/Multireq.h"
#include "links/Pricedata.h"
#include "links/Tbclink.h"
#include "links/Tccdata.h"
#include "links/Tcclink.h"
#include "platform/gui/Dialogs.h"
#include "services/Sessionlists.h"
#include "services/Weblinks.h"
#include "session/Challenge.h"
#include "session/Cloudstate.h"
#include "session/Linkcheck.h"
#include "session/Loginhooks.h"
#include "session/Loginreq.h"
#include "session/Multiswitch.h"
#include "session/Servernav.h"
#include "session/Switchsystem.h"
#include "shell/Mainloop.h"
#include "shell/ui/Desktop.h"
#include "shell/ui/Mainwin.h"
#include "tests/app/Programfixture.h"
#include "tests/support/Pollwait.h"
#include "tests/support/Simprocess.h"
#include "tests/support/Testpki.h"

namespace {

// What the program does not install yet, each with its reason: a window or
// module not built yet.
struct Waiting {
    // Spelled exactly as the test reports a gap: "Type.member" for a hook, as QM_HOOK builds it,
    // or the seam's own Name(). The match is by whole string, so a misspelled entry fails twice,
    // once as an entry that is not missing and once as a gap that is not listed.
    const char* name;
    // Printed beside the name at the end of the test; no check reads it.
    const char* reason;
};
// The list is held to the program in both directions: a gap without an entry fails the test, and
// so does an entry without a gap. Installing something named here therefore means removing its
// entry in the same change.
const Waiting kWaiting[] = {
    {"TLoginAccountHooks.accessRefused",
     "each open Enter Order, small-style entry and easy order box listens while it is open"},
};

// One member of a hooks struct and whether the program set it.
struct HookMember {
    std::string name;
    // The struct's name as the table spells it. It is the key under which the test adds up member
    // sizes, so the rows of one struct must all use the same spelling.
    const char* type;
    // Size of the whole struct, against which the sizes of its listed members are summed.
    size_t typeSize;
    size_t memberSize;
    // Looks at the hook when called, not when the row is built, so a row reports the state at the
    // moment of the check.
    std::function<bool()> set;
};

// The two overloads let QM_HOOK treat a plain callback and a signal alike; the member's own type
// picks one. A hook of some third type does not compile in the table until it gets an overload
// here.
template <typename Signature> bool IsSet(const std::function<Signature>& hook)
{
    // The cast is needed because the conversion of std::function to bool is explicit and a plain
    // return would not apply it.
    return static_cast<bool>(hook);
}
template <typename Signature> bool IsSet(const qm::Signal<Signature>& signal)
{
    // A signal has no single callback to look at, so it counts as set as soon as it is not empty.
    return !signal.Empty();
}

// The trade link's hooks exist once the login made the link.
const TTccDataHooks* LinkData()
{
    // Null while there is no link. The test in QM_HOOK then answers "not set" instead of reading
    // through the pointer, so without a link each trade link row shows up as missing rather than
    // crashing the test.
    return TccLink ? &TccLink->Data() : nullptr;
}
const TTccSessionHooks* LinkSession()
{
    // The same null rule as LinkData, for the session half of the link's hooks.
    return TccLink ? &TccLink->Session() : nullptr;
}

// Builds one table row from a pointer expression, a struct type and a member. The pointer
// expression sits inside a lambda that captures nothing, so it is evaluated anew at each call of
// set(); it may name globals and functions but no local variables. Both sizes are taken at compile
// time, without needing an object.
#define QM_HOOK(hooks, Type, member)                                                                         \
    HookMember                                                                                               \
    {                                                                                                        \
#Type "." #member, #Type, sizeof(Type), sizeof(Type::member), [] {                                  \
            const Type* owner = hooks;                                                                      \
            return owner != nullptr && IsSet(owner->member);                                                \
        }        \
    }

// The table has to be written by hand, since C++ gives no list of a struct's members here. The
// size comparison in the test is what notices a member that was added to a struct but not to this
// table.
std::vector<HookMember> HookMembers()
{
    // List each member exactly once. A repeated row adds its bytes a second time and upsets the
    // size sum. A hooks struct with no row at all is never summed, so a new struct needs its first
    // rows added by hand.
    return {
        QM_HOOK(&OptionHooks(), TOptionHooks, isSingleWindow),
        QM_HOOK(&OptionHooks(), TOptionHooks, hasProfile),
        QM_HOOK(&OptionHooks(), TOptionHooks, profileSystemId),
        QM_HOOK(&OptionHooks(), TOptionHooks, chartWebDomain),
        QM_HOOK(&OptionHooks(), TOptionHooks, mainTopmost),
        QM_HOOK(&OptionHooks(), TOptionHooks, applyMainTopmost),
        QM_HOOK(&OptionHooks(), TOptionHooks, requestProfileProbe),
        QM_HOOK(&OptionHooks(), TOptionHooks, setCloudProfileServers),
        QM_HOOK(&OptionHooks(), TOptionHooks, importRoleDesktop),
        QM_HOOK(&OptionHooks(), TOptionHooks, resetDesktopProperties),
        QM_HOOK(&OptionHooks(), TOptionHooks, loadBrokerColors),
        QM_HOOK(&OptionHooks(), TOptionHooks, prodDevLoad),
        QM_HOOK(&OptionHooks(), TOptionHooks, fiAlertLoad),
        QM_HOOK(&OptionHooks(), TOptionHooks, fiAlertSave),
        QM_HOOK(&LinkSetHooks, TLinkSetHooks, initLoginReq),
        QM_HOOK(&LinkSetHooks, TLinkSetHooks, freeLoginReq),
        QM_HOOK(&LinkSetHooks, TLinkSetHooks, loginReqPoll),
        QM_HOOK(&LinkSetHooks, TLinkSetHooks, attachTradeLink),
        QM_HOOK(&LinkSetHooks, TLinkSetHooks, pollCloudClient),
        QM_HOOK(&LinkSetHooks, TLinkSetHooks, showLoginBox),
        QM_HOOK(&LinkSetHooks, TLinkSetHooks, userLogout),
        QM_HOOK(&LinkSetHooks, TLinkSetHooks, getConnectionText),
        QM_HOOK(&LinkSetHooks, TLinkSetHooks, changeLanguage),
        QM_HOOK(&MccHooks(), TMccHooks, clearAccounts),
        QM_HOOK(&MccHooks(), TMccHooks, addAccount),
        QM_HOOK(&MccHooks(), TMccHooks, findAccount),
        QM_HOOK(&MccHooks(), TMccHooks, replaceAccount),
        QM_HOOK(&MccHooks(), TMccHooks, setAccountsComplete),
        QM_HOOK(&MccHooks(), TMccHooks, clearAEs),
        QM_HOOK(&MccHooks(), TMccHooks, addAE),
        QM_HOOK(&MccHooks(), TMccHooks, findAE),
        QM_HOOK(&MccHooks(), TMccHooks, replaceAE),
        QM_HOOK(&MccHooks(), TMccHooks, setAEsComplete),
        QM_HOOK(&MccHooks(), TMccHooks, mgnCallHasAcc),
        QM_HOOK(&MccHooks(), TMccHooks, mgnCallUpdateAcc),
        QM_HOOK(&MccHooks(), TMccHooks, mgnCallListLoad),
        QM_HOOK(&MccHooks(), TMccHooks, fiAlertFindAcc),
        QM_HOOK(&MccHooks(), TMccHooks, fiAlertCheckAcc),
        QM_HOOK(&MccHooks(), TMccHooks, cutMarginCheck),
        QM_HOOK(&MccHooks(), TMccHooks, marginAlertCheck),
        QM_HOOK(&MccHooks(), TMccHooks, setHostRequestMode),
        QM_HOOK(&MccHooks(), TMccHooks, onHostReply),
        QM_HOOK(&PriceDataHooks(), TPriceDataHooks, broadcastProductLoaded),
        QM_HOOK(&PriceDataHooks(), TPriceDataHooks, broadcastAETradeProductLoaded),
        QM_HOOK(&PriceDataHooks(), TPriceDataHooks, broadcastTradeClassLoaded),
        QM_HOOK(&TbcHooks(), TTbcHooks, addOrUpdate),
        QM_HOOK(&TbcHooks(), TTbcHooks, resetStore),
        QM_HOOK(&TbcHooks(), TTbcHooks, bulkLoadStarts),
        QM_HOOK(&TbcHooks(), TTbcHooks, blotterComplete),
        QM_HOOK(&TbcHooks(), TTbcHooks, blotterReset),
        QM_HOOK(&TbcHooks(), TTbcHooks, queueGeneralMessage),
        QM_HOOK(&TbcHooks(), TTbcHooks, isQuietUser),
        QM_HOOK(LinkData(), TTccDataHooks, broadcastAccountLoaded),
        QM_HOOK(LinkData(), TTccDataHooks, positionChanged),
        QM_HOOK(LinkData(), TTccDataHooks, setMargin),
        QM_HOOK(LinkData(), TTccDataHooks, showOrderReply),
        QM_HOOK(LinkData(), TTccDataHooks, offerOrderReply),
        QM_HOOK(LinkData(), TTccDataHooks, logOrderReply),
        QM_HOOK(LinkData(), TTccDataHooks, orderUpdateApplied),
        QM_HOOK(LinkData(), TTccDataHooks, addClearTrade),
        QM_HOOK(LinkData(), TTccDataHooks, addTradeRepLog),
        QM_HOOK(LinkData(), TTccDataHooks, updateTrade),
        QM_HOOK(LinkData(), TTccDataHooks, updateTradeRepLog),
        QM_HOOK(LinkData(), TTccDataHooks, addCompanyTrade),
        QM_HOOK(LinkData(), TTccDataHooks, clearTradeLists),
        QM_HOOK(LinkData(), TTccDataHooks, addConfNewTrade),
        QM_HOOK(LinkData(), TTccDataHooks, updateTradeLogStatus),
        QM_HOOK(LinkData(), TTccDataHooks, tradeConfNotice),
        QM_HOOK(LinkData(), TTccDataHooks, tradeConfNotice2),
        QM_HOOK(LinkData(), TTccDataHooks, ownTradeDone),
        QM_HOOK(LinkData(), TTccDataHooks, tradeClassesLoaded),
        QM_HOOK(LinkData(), TTccDataHooks, businessDate),
        QM_HOOK(LinkData(), TTccDataHooks, webCategory),
        QM_HOOK(LinkData(), TTccDataHooks, webLinksChanged),
        QM_HOOK(LinkData(), TTccDataHooks, closePositionMessage),
        QM_HOOK(LinkData(), TTccDataHooks, accControlChanged),
        QM_HOOK(LinkData(), TTccDataHooks, loginNotice),
        QM_HOOK(LinkData(), TTccDataHooks, systemList),
        QM_HOOK(LinkData(), TTccDataHooks, oddLotQueryReply),
        QM_HOOK(LinkData(), TTccDataHooks, oddLotOrder),
        QM_HOOK(LinkData(), TTccDataHooks, oddLotListDone),
        QM_HOOK(LinkData(), TTccDataHooks, pswChangeReply),
        QM_HOOK(LinkData(), TTccDataHooks, userChallenge),
        QM_HOOK(LinkData(), TTccDataHooks, challengeAnswerReply),
        QM_HOOK(LinkData(), TTccDataHooks, challengeResult),
        QM_HOOK(LinkData(), TTccDataHooks, deviceList),
        QM_HOOK(LinkData(), TTccDataHooks, updateAEOrder),
        QM_HOOK(LinkData(), TTccDataHooks, clientAccounts),
        QM_HOOK(LinkData(), TTccDataHooks, adminMsgReply),
        QM_HOOK(LinkSession(), TTccSessionHooks, wipeSessionPassword),
        QM_HOOK(LinkSession(), TTccSessionHooks, storeSessionSecrets),
        QM_HOOK(LinkSession(), TTccSessionHooks, onUserLoginResult),
        QM_HOOK(LinkSession(), TTccSessionHooks, onAccAccessResult),
        QM_HOOK(LinkSession(), TTccSessionHooks, onUserLogoutResult),
        QM_HOOK(LinkSession(), TTccSessionHooks, onAccReleaseResult),
        QM_HOOK(LinkSession(), TTccSessionHooks, onLinkAddresses),
        QM_HOOK(LinkSession(), TTccSessionHooks, readLoginProfileList),
        QM_HOOK(LinkSession(), TTccSessionHooks, setServerTimeOffset),
        QM_HOOK(LinkSession(), TTccSessionHooks, isProfileLogin),
        QM_HOOK(&CloudHooks, TCloudHooks, tradeChartLink),
        QM_HOOK(&CloudHooks, TCloudHooks, tradeWebApiLink),
        QM_HOOK(&CloudHooks, TCloudHooks, tradeWebLink),
        QM_HOOK(&CloudHooks, TCloudHooks, tradeRestLink),
        QM_HOOK(&CloudHooks, TCloudHooks, businessDate),
        QM_HOOK(&CloudHooks, TCloudHooks, singleWindow),
        QM_HOOK(&CloudHooks, TCloudHooks, demoLogin),
        QM_HOOK(&CloudHooks, TCloudHooks, readProfileSettings),
        QM_HOOK(&CloudHooks, TCloudHooks, accountAeId),
        QM_HOOK(&CloudHooks, TCloudHooks, doneTradeLimit),
        QM_HOOK(&CloudHooks, TCloudHooks, broadcastTradeWebLink),
        QM_HOOK(&CloudHooks, TCloudHooks, broadcastChartWebReady),
        QM_HOOK(&CloudHooks, TCloudHooks, broadcastCatalogueReady),
        QM_HOOK(&CloudHooks, TCloudHooks, broadcastBrokerPortalLink),
        QM_HOOK(&CloudHooks, TCloudHooks, broadcastUserLogin),
        QM_HOOK(&CloudHooks, TCloudHooks, refreshMainMenu),
        QM_HOOK(&CloudHooks, TCloudHooks, refreshMenuAndSystems),
        QM_HOOK(&CloudHooks, TCloudHooks, doneTrades),
        QM_HOOK(&LinkCheckHooks, TLinkCheckHooks, isLoginDialogVisible),
        QM_HOOK(&LinkCheckHooks, TLinkCheckHooks, loginDialogExists),
        QM_HOOK(&LinkCheckHooks, TLinkCheckHooks, isPasswordChangeVisible),
        QM_HOOK(&LinkCheckHooks, TLinkCheckHooks, askRelogin),
        QM_HOOK(&LinkCheckHooks, TLinkCheckHooks, showPasswordChange),
        QM_HOOK(&LinkCheckHooks, TLinkCheckHooks, businessDatePending),
        QM_HOOK(&LinkCheckHooks, TLinkCheckHooks, showCtpLoginBoxWhenDue),
        QM_HOOK(&LinkCheckHooks, TLinkCheckHooks, restoreMainWindow),
        QM_HOOK(&LinkCheckHooks, TLinkCheckHooks, requestShowLogin),
        QM_HOOK(&LinkCheckHooks, TLinkCheckHooks, refreshSystemSwitching),
        QM_HOOK(&LoginLinkHooks, TLoginLinkHooks, checkLoginNonTS),
        QM_HOOK(&LoginLinkHooks, TLoginLinkHooks, checkLoginMCS),
        QM_HOOK(&LoginLinkHooks, TLoginLinkHooks, checkLoginTBS),
        QM_HOOK(&LoginLinkHooks, TLoginLinkHooks, notifyLinkState),
        QM_HOOK(&LoginLinkHooks, TLoginLinkHooks, checkIdleTime),
        QM_HOOK(&LoginLinkHooks, TLoginLinkHooks, checkRelogin),
        QM_HOOK(&LoginLinkHooks, TLoginLinkHooks, checkUserStatus),
        QM_HOOK(&LoginLinkHooks, TLoginLinkHooks, checkCtpAutoShowLoginBox),
        QM_HOOK(&LoginLinkHooks, TLoginLinkHooks, logoutForRelogin),
        QM_HOOK(&LoginLinkHooks, TLoginLinkHooks, clearLinkAddresses),
        QM_HOOK(&LoginLinkHooks, TLoginLinkHooks, resetLinkRequests),
        QM_HOOK(&LoginLinkHooks, TLoginLinkHooks, setServerTimeOffset),
        QM_HOOK(&LoginMainHooks, TLoginMainHooks, setUserRegistryName),
        QM_HOOK(&LoginMainHooks, TLoginMainHooks, readProfileSettings),
        QM_HOOK(&LoginMainHooks, TLoginMainHooks, readOrderOptions),
        QM_HOOK(&LoginMainHooks, TLoginMainHooks, loadAcMapping),
        QM_HOOK(&LoginMainHooks, TLoginMainHooks, broadcastUserLogin),
        QM_HOOK(&LoginMainHooks, TLoginMainHooks, refreshTitleAndEntries),
        QM_HOOK(&LoginMainHooks, TLoginMainHooks, showLoginInfo),
        QM_HOOK(&LoginMainHooks, TLoginMainHooks, startUpgradeCheck),
        QM_HOOK(&LoginMainHooks, TLoginMainHooks, isShuttingDown),
        QM_HOOK(&LoginMainHooks, TLoginMainHooks, saveGeneralStateAndDesktop),
        QM_HOOK(&LoginMainHooks, TLoginMainHooks, clearSessionLists),
        QM_HOOK(&LoginMainHooks, TLoginMainHooks, closeAllWindows),
        QM_HOOK(&LoginMainHooks, TLoginMainHooks, resetSessionData),
        QM_HOOK(&LoginMainHooks, TLoginMainHooks, clearCurrentAccount),
        QM_HOOK(&LoginMainHooks, TLoginMainHooks, broadcastChartWebReady),
        QM_HOOK(&LoginMainHooks, TLoginMainHooks, startServerNavigation),
        QM_HOOK(&LoginMainHooks, TLoginMainHooks, writeManualServers),
        QM_HOOK(&LoginMainHooks, TLoginMainHooks, setNonWebOptionFlag),
        QM_HOOK(&LoginMainHooks, TLoginMainHooks, setClientAccountList),
        QM_HOOK(&LoginAccountHooks, TLoginAccountHooks, loadAccount),
        QM_HOOK(&LoginAccountHooks, TLoginAccountHooks, accessRefused),
        QM_HOOK(&LoginAccountHooks, TLoginAccountHooks, requestAeOrderData),
        QM_HOOK(&LoginModuleHooks, TLoginModuleHooks, chartDdeServer),
        QM_HOOK(&LoginModuleHooks, TLoginModuleHooks, isMultiServerSwitching),
        QM_HOOK(&LoginModuleHooks, TLoginModuleHooks, updateMultiServerSwitching),
        QM_HOOK(&LoginModuleHooks, TLoginModuleHooks, onConnectFailed),
        QM_HOOK(&LoginModuleHooks, TLoginModuleHooks, onLoginFailed),
        QM_HOOK(&LoginModuleHooks, TLoginModuleHooks, onLogoutDone),
        QM_HOOK(&LoginModuleHooks, TLoginModuleHooks, onAccessResult),
        QM_HOOK(&LoginModuleHooks, TLoginModuleHooks, traderApiLinkStatus),
        QM_HOOK(&LoginModuleHooks, TLoginModuleHooks, traderApiLoginReply),
        QM_HOOK(&LoginModuleHooks, TLoginModuleHooks, traderApiLogoutReply),
        QM_HOOK(&LoginModuleHooks, TLoginModuleHooks, traderApiAccountLoginReply),
        QM_HOOK(&LoginModuleHooks, TLoginModuleHooks, traderApiAccountReleaseReply),
        QM_HOOK(&LoginModuleHooks, TLoginModuleHooks, traderApiDoneTrade),
        QM_HOOK(&LoginModuleHooks, TLoginModuleHooks, traderApiAeDoneTrade),
        QM_HOOK(&MultiSwitchHooks, TMultiSwitchHooks, hasAccountList),
        QM_HOOK(&MultiSwitchHooks, TMultiSwitchHooks, findAccount),
        QM_HOOK(&MultiSwitchHooks, TMultiSwitchHooks, sendAccountQuery),
        QM_HOOK(&MultiSwitchHooks, TMultiSwitchHooks, askYesNo),
        QM_HOOK(&MultiSwitchHooks, TMultiSwitchHooks, accessAccount),
        QM_HOOK(&MultiSwitchHooks, TMultiSwitchHooks, userLogoutQuiet),
        QM_HOOK(&MultiSwitchHooks, TMultiSwitchHooks, connectTo),
        QM_HOOK(&MultiSwitchHooks, TMultiSwitchHooks, closePopup),
        QM_HOOK(&SessionListHooks(), TSessionListHooks, clearAEOrders),
        QM_HOOK(&WebLinkHooks(), TWebLinkHooks, linkLocked),
        QM_HOOK(&WebLinkHooks(), TWebLinkHooks, profileLinks),
        QM_HOOK(&WebLinkHooks(), TWebLinkHooks, refreshWebPanes),
        QM_HOOK(&WebLinkHooks(), TWebLinkHooks, webLinkChanged),
        QM_HOOK(&WebLinkHooks(), TWebLinkHooks, speedProbeLink),
        QM_HOOK(&WebLinkHooks(), TWebLinkHooks, navigationPageReceived),
        QM_HOOK(&WebLinkHooks(), TWebLinkHooks, setNavigationState),
        QM_HOOK(&WebLinkHooks(), TWebLinkHooks, refreshWebHelpGeneralWindows),
        QM_HOOK(&MainWindowHooks(), TMainWindowHooks, takeChallengeClosed),
        QM_HOOK(&MainWindowHooks(), TMainWindowHooks, startMultiServerSwitch),
        QM_HOOK(&MainWindowHooks(), TMainWindowHooks, switchSystemLogin),
        QM_HOOK(&MainWindowHooks(), TMainWindowHooks, multiServerSwitchLogin),
        QM_HOOK(&MainWindowHooks(), TMainWindowHooks, isSingleWindow),
        QM_HOOK(&MainWindowHooks(), TMainWindowHooks, isDemoLogin),
        QM_HOOK(&MainWindowHooks(), TMainWindowHooks, userId),
        QM_HOOK(&MainWindowHooks(), TMainWindowHooks, businessDate),
        QM_HOOK(&MainWindowHooks(), TMainWindowHooks, relayMasterRunning),
        QM_HOOK(&MainWindowHooks(), TMainWindowHooks, relayClientConnected),
        QM_HOOK(&MainWindowHooks(), TMainWindowHooks, ctpSpreadOrdersWorking),
        QM_HOOK(&MainWindowHooks(), TMainWindowHooks, strategiesRunning),
        QM_HOOK(&MainWindowHooks(), TMainWindowHooks, priceAlertsActive),
        QM_HOOK(&MainWindowHooks(), TMainWindowHooks, webPriceBoxOpen),
        QM_HOOK(&MainWindowHooks(), TMainWindowHooks, closeWebBoxes),
        QM_HOOK(&MainWindowHooks(), TMainWindowHooks, saveAllDesktop),
        QM_HOOK(&MainWindowHooks(), TMainWindowHooks, eraseDemoUserSettings),
        QM_HOOK(&MainWindowHooks(), TMainWindowHooks, traderApiAutoStart),
        QM_HOOK(&MainWindowHooks(), TMainWindowHooks, completeMenuState),
        QM_HOOK(&MainWindowHooks(), TMainWindowHooks, openDdePriceInfo),
    };
}

#undef QM_HOOK

// Gives the test a simulated broker and settings folders of its own. SetUp starts the broker and
// learns its port, LogIn runs the program against it up to an opened account, and TearDown ends
// the broker and deletes the folder.
class ProgramWiring : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // The process id keeps test programs that run at the same time out of each other's folder.
        // Since ids are reused, a folder left by an earlier run may have the same name, which is
        // why it is removed first; removing a folder that does not exist is no error.
        folder_ = std::filesystem::temp_directory_path() / ("qm-wiring-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder_);
        // The 1 replaces a value that is already set, so the user's own folders are not used in
        // place of these. Both variables have to be set before LogIn writes or reads settings.
        setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (folder_ / "data").c_str(), 1);
        // The certificate comes from the same pki_ whose CA file LogIn later hands to the program.
        // A certificate from another authority would not match that CA file.
        cert_ = pki_.IssueLoopbackServer();
        // Trade port 0 leaves the choice of port to the system, so no fixed port has to be free on
        // the machine. The port really in use is read from the simulator's first line of output
        // below.
        sim_ = std::make_unique<qm::testsupport::SimProcess>(
            QM_SIM_PROGRAM, std::vector<std::string>{"--data", QM_SIM_DEMO_DATA, "--cert", cert_.certFile,
                                                     "--key", cert_.keyFile, "--trade-port", "0"});
        const std::string line = sim_->ReadLine();
        ASSERT_EQ(std::sscanf(line.c_str(), "quelmont-sim listening trade=127.0.0.1:%u", &port_), 1) << line;
    }
    void TearDown() override
    {
        // The simulator goes before the folder is deleted. The pointer may still be null if SetUp
        // stopped early, and reset accepts that.
        sim_.reset();
        std::filesystem::remove_all(folder_);
    }

    // The program starts and shows the login dialog, where the user DEMO1 of
    // the demo broker presses Login; the program's own loop steps carry the
    // login out while the dialog is open, and open the user's account after it.
    void LogIn(std::vector<std::string>& boxes)
    {
        // Written before the program is installed and started, so that startup already finds these
        // values instead of the defaults.
        WriteMachineSettings();
        // The answers stand in for the user and must exist before the first box can open. They are
        // local to LogIn and hold references to boxes and this, which both outlive them because
        // boxes belongs to the test body.
        qm::gui::ScopedDialogAnswers answers({
            .messageBox =
                [&boxes](const qm::gui::MessageBoxRequest& request) {
                    // The text is kept and the box is closed with OK, so the login can go on; the
                    // test fails at its end if anything was collected.
                    boxes.push_back(request.text.toStdString());
                    return int(qm::gui::mrOk);
                },
            .modalForm =
                [this, &boxes](qm::gui::Form& form) {
                    // Comparing with a std::string compares the characters; two const char
                    // pointers would compare addresses. Any form other than the login dialog is
                    // noted by its class name and cancelled, so an unexpected form shows up as a
                    // failure instead of waiting for input.
                    if (form.metaObject()->className() != std::string("TfrmLoginBox")) {
                        boxes.push_back(form.metaObject()->className());
                        return int(qm::gui::mrCancel);
                    }
                    // The check box is found by its label in the current language. If no box
                    // carries that label, shownAutoReconnect_ stays empty, and the later
                    // comparison fails just as it would for a ticked box. The state is read before
                    // Login is pressed, so it is what the dialog opened with.
                    for (const QCheckBox* box : form.findChildren<QCheckBox*>())
                        if (box->text().toStdString() == GetLangText(txt::AutoReconnect))
                            shownAutoReconnect_ = box->isChecked();
                    // Returns only once the user is logged in or the wait has run out, so the
                    // dialog counts as open during the whole login. The answer below then depends
                    // on the status reached, not on the button having been pressed.
                    PressLogin();
                    return int(UserLoginStatus == UserStatus::LoggedIn ? qm::gui::mrOk : qm::gui::mrCancel);
                },
        });
        // Installing comes before MainLoopInit and the login because the test later reports every
        // seam that had to answer with its default on the way.
        InstallProgramOnce();
        ASSERT_EQ(MainLoopInit(), 0);
        // Has to be set before the polling below, during which the program connects to the
        // simulator and meets the certificate issued in SetUp.
        SetBrokerCaFile(pki_.CaFile().c_str());
        // CliLogin runs at the start of each round, ahead of the loop steps. The wait ends on the
        // account status and not on the user status, because the account is opened only after the
        // user has been accepted. If it times out, the two numbers in the message tell which of
        // the two stages was not reached.
        ASSERT_TRUE(PollUntil([] { return AccLoginStatus == AccStatus::Accessed; }, CliLogin))
            << "the login to the demo broker did not end with the account open: user status "
            << int(UserLoginStatus) << ", account status " << int(AccLoginStatus);
    }

    // What this machine's user chose in the "General" settings, unlike
    // their defaults: no automatic reconnect, no open/close decision by the
    // position, orders split above 7 lots.
    static void WriteMachineSettings()
    {
        // The root name is set before the root is opened, and it has to be the one the program
        // uses, or the values would be written where the program does not look.
        SetRegRoot("quelmont");
        TRegIniPtr root = OpenRootIni();
        ASSERT_TRUE(root);
        // Values that differ from the defaults are what give the later checks their force: with a
        // default here, those checks would pass even if the program never read the settings.
        root->WriteBool("General", "AutoRelogin", false);
        root->WriteBool("General", "ClientAutoOpenClose", false);
        root->WriteInteger("General", "SplitOrderMaxLots", 7);
        // The move gives the settings object up to CloseIni, so root must not be used after this
        // line. A false result means the settings were not closed properly and fails the test
        // here, not later at an option that seems to have been ignored.
        ASSERT_TRUE(CloseIni(std::move(root)));
    }

    // Does what the dialog's button would lead to: it stores the login data, raises the request
    // and waits. It runs inside the answer to the login dialog, and so inside a round of LogIn's
    // own polling.
    void PressLogin()
    {
        const std::string host = "127.0.0.1:" + std::to_string(port_);
        char password[16] = "demo1";
        SetLoginHosts(host.c_str(), "", "", "DEMO1", password, false, false, "", -1, false);
        // Raised after SetLoginHosts, so that the loop step which picks the request up finds host,
        // user and password in place.
        LoginRequest = kLoginRequestConnect;
        // This wait passes no extra step, so its rounds do not call CliLogin again while the outer
        // wait is still inside it. A timeout is recorded without ending the test at this point;
        // the dialog's answer then becomes mrCancel.
        EXPECT_TRUE(PollUntil([] { return UserLoginStatus == UserStatus::LoggedIn; }))
            << "the login was not accepted: login request " << int(LoginRequest);
    }

    // The main loop's timers as they run while a dialog is open, and `more`.
    static bool PollUntil(const std::function<bool()>& done, const std::function<void()>& more = {})
    {
        // One round runs the extra step, the two loop timers and then Qt's events, and is repeated
        // until done returns true or the limit is reached. The program's state moves only within
        // these rounds, so a check that depends on progress must wait through this helper.
        return qm::testsupport::PollUntil(
            done,
            [&more] {
                // Calling an empty std::function throws, and the default argument is an empty one.
                if (more)
                    more();
                MainLoopPoll();
                MainLoopReqPoll();
                // No Qt event loop is running in the test, so queued signals, timers and socket
                // events would not be delivered without this call.
                QCoreApplication::processEvents();
            },
            60);
    }

    std::filesystem::path folder_;
    qm::testsupport::TestPki pki_;
    qm::testsupport::TestCert cert_;
    // Held by pointer because the simulator can start only after SetUp has its certificate, and
    // has to end in TearDown before the members are destroyed.
    std::unique_ptr<qm::testsupport::SimProcess> sim_;
    // Unsigned to match the %u that fills it in SetUp.
    unsigned port_ = 0;
    // Three states: empty when the check box was never seen, otherwise what it showed. A plain
    // bool starting as false would pass the test even if the dialog had never opened.
    std::optional<bool> shownAutoReconnect_;
};

// Collects every gap in one set, hooks and seams together, and compares it with kWaiting
// afterwards. The checks after the login are EXPECTs, so a single run reports all the gaps instead
// of stopping at the first.
TEST_F(ProgramWiring, AfterALoginEverySeamHookAndSignalIsInstalledOrWaitsForItsWindow)
{
    std::vector<std::string> boxes;
    // Created before LogIn and kept to the end of the test body, so it spans the installation, the
    // login and all the checks.
    qm::SeamsWired wired;
    LogIn(boxes);
    // A failed ASSERT inside LogIn returns from LogIn only. Without this line the test would go on
    // with no open account, and perhaps no trade link, and bury the real cause under a long list
    // of missing hooks.
    if (HasFatalFailure())
        return;

    std::set<std::string> missing;
    std::map<std::string, std::pair<size_t, size_t>> covered; // type: listed bytes, size
    for (const HookMember& hook : HookMembers()) {
        // The first row of a type creates its entry with both numbers at zero. Binding by
        // reference makes the two lines below change the entry in the map, not a copy.
        auto& [listed, size] = covered[hook.type];
        listed += hook.memberSize;
        size = hook.typeSize;
        if (!hook.set())
            missing.insert(hook.name);
    }
    // Compares the bytes listed with the size of the struct. If each member took 32 bytes, a
    // struct of three would have 96, and listing two of them gives 64 and fails. This works only
    // while the structs have nothing but hooks and no padding, so a small plain field added to one
    // would also fail here.
    for (const auto& [type, bytes] : covered)
        EXPECT_EQ(bytes.first, bytes.second) << type << " has members the wiring table does not list";
    for (const qm::SeamBase* seam : qm::Seams()) {
        // Seams with any other need are not the program's to install, so an empty one among them
        // is no gap.
        if (seam->Need() != qm::SeamNeed::Program)
            continue;
        if (!seam->Installed())
            missing.insert(seam->Name());
        // Only the upper limit is checked here; a seam that nobody installed is already in
        // missing, and is accepted if it is on the waiting list.
        EXPECT_LE(seam->ConsumerCount(), 1u) << seam->Name() << " has more than the program's consumer";
    }

    // With the one entry of kWaiting and only accessRefused unset, both loops pass. Once the
    // program sets that hook, missing is empty and the first loop fails; if a second hook is
    // unset, the second loop names it.
    std::set<std::string> waiting;
    for (const Waiting& entry : kWaiting) {
        waiting.insert(entry.name);
        EXPECT_TRUE(missing.count(entry.name))
            << entry.name << " is installed now: take it off the waiting list";
    }
    for (const std::string& name : missing)
        EXPECT_TRUE(waiting.count(name)) << name << " is not installed by the program";
    // Catches a seam that was asked before its consumer was installed. It may well be installed by
    // now, so the checks above would not show it.
    for (const std::string& name : qm::SeamDefaultsReached())
        EXPECT_TRUE(waiting.count(name)) << name << " answered with its default during the login";

    // The account's orders and trades came before their products' names:
    // the data-change poll names them once the products' data is in.
    const auto everyOrderAndTradeNamed = [] {
        const auto named = [](const TAccOrder& order) { return order.ProdName[0] != 0; };
        // Both lists must have entries first, since the loops would otherwise call two empty lists
        // fully named. The loops also stop at the first order or trade without a name, and the
        // whole check is repeated in the next round.
        bool all = ClientAcc.AccOrderList->Count() > 0 && TradeLogList->Count() > 0;
        for (int32_t i = 0; all && i < ClientAcc.AccOrderList->Count(); ++i)
            all = named(*ClientAcc.AccOrderList->At(i));
        for (int32_t i = 0; all && i < TradeLogList->Count(); ++i)
            all = named(TradeLogList->At(i)->Order);
        return all;
    };
    // The names arrive through later loop steps, so this has to wait and not look once. CliLogin
    // is no longer passed, as the account is open by now.
    EXPECT_TRUE(PollUntil(everyOrderAndTradeNamed))
        << "the seeded order and trade of DEMO1 have no product name";

    // The machine's settings reach the login dialog and the order queue.
    EXPECT_EQ(shownAutoReconnect_, std::optional<bool>(false)) << "the login dialog's Auto Reconnect";
    // Together with the next line this shows that the written values reached the options in
    // memory: each differs from its default, so an unread setting would be noticed.
    EXPECT_FALSE(MachineOptions.ClientAutoOpenClose);
    EXPECT_EQ(MachineOptions.SplitOrderMaxLots, 7);

    // The table is built again only to count its rows; no hook is looked at. The summary is
    // printed even when checks above have failed, because those do not end the test.
    std::printf("wiring: %zu hook members, %zu seams; waiting for their windows: %zu\n", HookMembers().size(),
                qm::Seams().size(), std::size(kWaiting));
    for (const Waiting& entry : kWaiting)
        std::printf("  %-45s %s\n", entry.name, entry.reason);
    // The message after << is evaluated only when the check fails, and then boxes has at least one
    // entry for front() to return. Just the first box is shown, which is the one that came up
    // earliest.
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

} // namespace
