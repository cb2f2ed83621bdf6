// What the login state machine needs of the windows and of modules that are
// built elsewhere or later: the login dialog (through TLoginStatusSink), and
// one set of hooks for each of the link checks and relogin, the main window,
// the account data, and the other modules (system switching, the Trader API,
// ...). The program installs them at start; an unset hook means "that module
// does nothing here".
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "core/Signal.h"

struct TTradeLogData;

// Steps of a login from the dialog, for its progress display.
enum class TLoginStep {
    Connecting, // the trade connection is being made
    Connected,  // connected, the login is being sent
    LoginSent,  // waiting for the server's answer
    LoggedIn,
    Failed, // the login ended without success; the dialog is usable again
};

// The login dialog as the state machine sees it. Every failed start reports
// a text and a negative code (or the server's refusal code), after which the
// dialog takes input again.
class TLoginStatusSink {
  public:
    virtual ~TLoginStatusSink() = default;
    // The status line: the text and its result code (0 progress, negative failure).
    virtual void SetStatus(const char* text, int32_t code) = 0;
    virtual void SetProgress(TLoginStep step) = 0;
    // The login succeeded: close with the OK result.
    virtual void CloseLoggedIn() = 0;
    // Shows the dialog modally; true when it was closed with OK.
    virtual bool ShowLogin(const char* userId, bool autoRelogin, bool defPort80) = 0;
    // A chosen profile is ready: the dialog takes the Login press.
    virtual void OnLoginRequest() = 0;
    // Whether the login being made is the trial (demo) login.
    virtual bool IsDemoLogin() const = 0;
};

// The link checks and relogin (steps 3 to 7 of the poll).
struct TLoginLinkHooks {
    std::function<void()> checkLoginNonTS;
    // The margin-check and trade-blotter links' checks, inside CheckLoginNonTS.
    std::function<void()> checkLoginMCS;
    std::function<void()> checkLoginTBS;
    // A link other than the trade link came up or went down (by TLinkKind):
    // its windows show it.
    std::function<void(int kind, bool up)> notifyLinkState;
    std::function<void()> checkIdleTime;
    std::function<void()> checkRelogin;
    std::function<void()> checkUserStatus;
    std::function<void()> checkCtpAutoShowLoginBox;
    std::function<void()> logoutForRelogin;
    std::function<void()> clearLinkAddresses;
    // The request list of a price-side link is sent again after its login
    // (by TLinkKind).
    std::function<void(int kind)> resetLinkRequests;
    // The server clock of the login reply against the local receive time.
    std::function<void(int64_t receiveTime, int32_t serverClock)> setServerTimeOffset;
};
extern TLoginLinkHooks LoginLinkHooks;

// What the login asks of the main window.
struct TLoginMainHooks {
    std::function<void(const char* userId)> setUserRegistryName;
    std::function<void(const char* systemId)> readProfileSettings;
    std::function<void()> readOrderOptions;
    std::function<void()> loadAcMapping;
    std::function<void()> broadcastUserLogin;
    std::function<void()> refreshTitleAndEntries;
    std::function<void()> showLoginInfo;
    std::function<void()> startUpgradeCheck;
    std::function<bool()> isShuttingDown;
    std::function<void()> saveGeneralStateAndDesktop;
    std::function<void()> clearSessionLists;
    std::function<void()> closeAllWindows;
    std::function<void()> resetSessionData;
    std::function<void()> clearCurrentAccount;
    std::function<void()> broadcastChartWebReady;
    std::function<void()> startServerNavigation;
    std::function<void()> writeManualServers;
    std::function<void(bool on)> setNonWebOptionFlag;
    // A multi-account user's client accounts (";"-separated): kept, and the
    // account lists of the open windows refreshed.
    std::function<void(int32_t count, const char* accounts)> setClientAccountList;
};
extern TLoginMainHooks LoginMainHooks;

// The account data: the current client account and the order queue.
struct TLoginAccountHooks {
    // An account was accessed and its lists made; the listeners, by rank,
    // note its load time and its access flag.
    enum TLoadAccountRank : int { kRankLoadTime = 0, kRankAccessFlag = 1 };
    qm::Signal<void(const char* account, uint16_t balances, uint16_t positions, uint16_t orders, uint8_t flag,
                    int32_t loginTime)>
        loadAccount;
    // The broker refused the access to an account: the account asked for and
    // the refusal as the status line shows it. The window that asked for the
    // account tells its user.
    qm::Signal<void(const std::string& account, const std::string& refusal)> accessRefused;
    // An AE user logged in: the AE order list is asked for.
    qm::Signal<void()> requestAeOrderData;
};
extern TLoginAccountHooks LoginAccountHooks;

// The chart DDE server, the cloud client, system switching and the Trader API.
struct TLoginModuleHooks {
    std::function<void(bool open)> chartDdeServer;
    std::function<bool()> isMultiServerSwitching;
    std::function<void()> updateMultiServerSwitching;
    // A login attempt ended before any login answer (connect, handshake,
    // pinning, send, close or time-out).
    std::function<void()> onConnectFailed;
    std::function<void()> onLoginFailed;
    std::function<void()> onLogoutDone;
    std::function<void(int32_t code)> onAccessResult;
    // The login's results as the Trader API and the order relay hear them.
    qm::Signal<void(int32_t state)> traderApiLinkStatus;
    qm::Signal<void(int32_t result)> traderApiLoginReply;
    qm::Signal<void(int32_t result)> traderApiLogoutReply;
    qm::Signal<void(int32_t result)> traderApiAccountLoginReply;
    qm::Signal<void(int32_t result)> traderApiAccountReleaseReply;
    // A done trade of the current account, once it is in the trade list.
    qm::Signal<void(const TTradeLogData& trade)> traderApiDoneTrade;
    // Every AE trade push of the trade link.
    qm::Signal<void(const TTradeLogData& trade)> traderApiAeDoneTrade;
};
extern TLoginModuleHooks LoginModuleHooks;

// Calls a hook when it is set.
template <typename Hook, typename... Args> void CallHook(const Hook& hook, Args&&... args)
{
    if (hook)
        hook(std::forward<Args>(args)...);
}
// The login dialog; null while there is none (the state machine then only logs).
extern TLoginStatusSink* LoginStatusSink;
