/*
 * Carries the session through the trade server's answers and sends the logouts and account
 * requests that lead to some of them. A login reply is checked in OnUserLoginResult and ends in
 * LoginRefused or LoginAccepted. The user's and the account's progress are kept apart, in
 * UserLoginStatus and AccLoginStatus; a request moves them only when the link took it, and the
 * login, logout and release handlers drop a reply that does not fit the current status. Windows
 * and other modules are reached through hooks, so the order of the calls decides what state they
 * find.
 */
#include "session/Loginreply.h"

#include <openssl/crypto.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "core/Clock.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Modalcheck.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Approvaldata.h"
#include "links/Clicall.h"
#include "links/Clientacc.h"
#include "links/Clientlog.h"
#include "links/Loginstate.h"
#include "links/Multireq.h"
#include "links/Tcclink.h"
#include "links/Updateacc.h"
#include "session/Cloudprofile.h"
#include "session/Dealerlogin.h"
#include "session/Loginhooks.h"
#include "session/Loginkey.h"
#include "session/Loginreq.h"
#include "session/Pricelogin.h"
#include "session/Servernav.h"
#include "session/Sessionnotice.h"
#include "session/Speedtest.h"

// Set when an account access is granted; cleared when a release or logout reply is handled,
// whatever its code.
bool AccountLoaded = false;

namespace {

// Largest difference, in seconds either way, between the server's login time and the local clock:
// one day.
constexpr int64_t kServerTimeWindow = 86400;
// With this code a redirect address is still stored, but no automatic reconnect is asked for.
constexpr int32_t kNoRedirectReconnect = -11460008;
// A refusal with this code shows no box during a system switch, leaves the switch state alone and
// does not call onLoginFailed.
constexpr int32_t kSwitchRefusedQuietly = -11460009;

bool MultiServerSwitching()
{
    // An unset hook counts as "not switching"; calling an empty std::function would throw.
    return LoginModuleHooks.isMultiServerSwitching && LoginModuleHooks.isMultiServerSwitching();
}

// "hh:mm:ss" of a server time in local time.
void FormatTime(int32_t seconds, char (&text)[16])
{
    const time_t value = seconds;
    // localtime_r returns null for a time it cannot convert; dashes are then shown in place of
    // unset fields.
    struct tm local {};
    if (localtime_r(&value, &local))
        std::snprintf(text, sizeof(text), "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    else
        std::snprintf(text, sizeof(text), "--:--:--");
}

// Takes refusals by the server and by the terminal alike: `code` is the final verdict, while
// result.returnCode stays what the server sent, so the two differ when the terminal refused. The
// redirect is settled first because the later steps depend on redirectReconnect.
void LoginRefused(const TUserLoginResult& result, int32_t code, const char* text)
{
    LoginSession.redirectReconnect = false;
    // The index is checked against the list before the entry is used, and the count stops servers
    // that keep redirecting to each other.
    if (result.redirectPort != 0 && LoginSession.redirectCount < kRedirectLimit && TradeHosts.list &&
        TradeHosts.hostIndex >= 0 && TradeHosts.hostIndex < static_cast<int32_t>(TradeHosts.list->size())) {
        // A reference, so the redirect overwrites the address in the host list itself. A reply
        // with a port but no host keeps the old host and changes just the port.
        TServerHost& entry = (*TradeHosts.list)[static_cast<size_t>(TradeHosts.hostIndex)];
        if (result.redirectHost[0])
            std::snprintf(entry.host, sizeof(entry.host), "%.255s", result.redirectHost);
        entry.port = result.redirectPort;
        LoginSession.redirectReconnect = code != kNoRedirectReconnect;
        ++LoginSession.redirectCount;
    }
    // The reply handler kept what a reply accepted by the server carried;
    // a server the terminal refuses gets nothing of it used.
    if (result.returnCode == 0)
        WipeSessionSecrets();
    UserLoginStatus = UserStatus::Refused;
    AccLoginStatus = AccStatus::Released;
    // While a redirect is to be followed the attempt is not over, so neither the Trader API nor
    // the dialog is told of a failure.
    if (!LoginSession.redirectReconnect)
        LoginModuleHooks.traderApiLoginReply.Emit(-1);
    char status[300];
    // Both texts are cut to 100 bytes, which with the number and the punctuation stays well inside
    // the 300.
    std::snprintf(status, sizeof(status), "%.100s %d:%.100s!", GetLangText(txt::LoginError), code, text);
    if (LoginStatusSink) {
        LoginStatusSink->SetStatus(status, code);
        if (!LoginSession.redirectReconnect)
            LoginStatusSink->SetProgress(TLoginStep::Failed);
    }
    if (TccLink)
        TccLink->Disconnect();
    LoginSession.reloginMode = 0;
    if (SwitchSystemState == SwitchState::LoggingIn && code != kSwitchRefusedQuietly) {
        // Moved on before the box opens, so code that runs while it is up already finds the
        // refusal.
        SwitchSystemState = SwitchState::Refused;
        qm::ModalInPollScope listed(qm::TModalInPoll::SystemSwitchRefused);
        AppMessageBox(status, GetLangText(txt::LoginSwitch), kMbOk);
    }
    if (code != kSwitchRefusedQuietly)
        CallHook(LoginModuleHooks.onLoginFailed);
    PushLogUserTag();
    // A refusal often names no user: the log names the one that was tried.
    const char* userId = result.userId[0] ? result.userId : LoginSession.userId;
    WriteLog("User Login: User %.*s Return %d %s", 16, userId, code, text);
}

// The order matters here: the user and system ids are stored before the hooks that receive them,
// and the rights are set before the steps that ask HasRight.
void LoginAccepted(const TUserLoginResult& result, const char* text)
{
    if (SwitchSystemState == SwitchState::LoggingIn)
        SwitchSystemState = SwitchState::None;
    UserLoginStatus = UserStatus::LoggedIn;
    LoginSession.serverVersion = result.version;
    LoginSession.serverRelease = result.release;
    std::snprintf(LoginSession.userId, sizeof(LoginSession.userId), "%.16s", result.userId);
    std::memcpy(LoginSession.serverText, result.serverText, sizeof(LoginSession.serverText));
    LoginSession.value596 = result.value596;
    SetServerLanguage(LoginSession.loginLanguage);
    if (LoginStatusSink) {
        LoginStatusSink->SetStatus(GetLangText(txt::LoginOk), 0);
        LoginStatusSink->SetProgress(TLoginStep::LoggedIn);
        LoginStatusSink->CloseLoggedIn();
    }
    std::snprintf(LoginSystemId, sizeof(LoginSystemId), "%.100s", result.systemId);
    CallHook(LoginMainHooks.setUserRegistryName, LoginSession.userId);
    if (!MultiServerSwitching())
        WriteInitProfileGroups();
    CallHook(LoginMainHooks.readProfileSettings, LoginSystemId);
    LoginRequest = kLoginRequestDone;

    // Words the reply does not carry must not keep the previous user's rights.
    UserRights.Clear();
    UserRights.SetWords(result.rights, result.rightsCount);
    // A reply that grants none of these four gets Derivatives, so at least one of them holds from
    // here on.
    if (!HasRight(Right::OptionTrading) && !HasRight(Right::Securities) && !HasRight(Right::Derivatives) &&
        !HasRight(Right::OptionPositions))
        SetRight(Right::Derivatives, true);
    // Done after the reply's words are set, so it overrides them: a 1.0 server of release 8.06
    // loses the right even if it granted it, while a 2.0 server is not affected.
    if (result.version == 1.0 && result.release < 8.07)
        SetRight(Right::BullBear, false);

    ServerNav.showManualNavBox = HasRight(Right::ServerNavigation);
    if (HasRight(Right::ServerNavigation))
        CallHook(LoginMainHooks.startServerNavigation);
    else
        CallHook(LoginMainHooks.writeManualServers);
    // Listeners find the rights in place, but UserOptionBits and serverLoginTime are not yet those
    // of this reply.
    LoginModuleHooks.traderApiLoginReply.Emit(0);
    UserOptionBits = result.optionBits;
    LoginSession.serverLoginTime = result.serverLoginTime;
    CallHook(LoginMainHooks.readOrderOptions);
    CallHook(LoginMainHooks.loadAcMapping);
    CallHook(LoginMainHooks.setNonWebOptionFlag, HasRight(Right::NonWebOptions));
    DebugPrint("Non Web Opt: %s", HasRight(Right::NonWebOptions) ? "Yes" : "No");
    CallHook(LoginMainHooks.broadcastUserLogin);
    if (!MultiServerSwitching())
        RequestServerAddress();
    if (HasRight(Right::Administrator)) {
        if (HasRight(Right::AeTrade)) {
            // A request that cannot be sent is logged and the login goes on; the same holds for
            // the approval list.
            if (RequestTradeReload() != 0)
                WriteLog("Trade reload request not sent");
            LoginAccountHooks.requestAeOrderData.Emit();
        }
        // One of the four rights is enough, and the list is asked for once however many are held.
        if (HasRight(Right::ApprovalRequeue) || HasRight(Right::OrderApproval) ||
            HasRight(Right::CashApprovalOther) || HasRight(Right::CashApproval))
            if (RequestApprovalList() != 0)
                WriteLog("Approval list request not sent");
    }
    CallHook(LoginMainHooks.showLoginInfo);
    // Cleared on success, so a later login has its full number of redirects again.
    LoginSession.redirectCount = 0;
    CallHook(LoginModuleHooks.chartDdeServer, true);
    // This right works the other way round: holding it suppresses the check.
    if (!HasRight(Right::NoUpgradeCheck))
        CallHook(LoginMainHooks.startUpgradeCheck);
    char time[16];
    FormatTime(result.serverLoginTime, time);
    WriteLog("User Login: User %.*s Server Time %s Return %d %s", 16, result.userId, time, 0, text);
}

// The first steps of both logouts: the desktop is saved, and a logged-in
// user's logout is sent.
int32_t SaveAndSendLogout()
{
    WriteLog("Logout...");
    // An unset isShuttingDown hook counts as "no", so the desktop is saved.
    if (!(LoginMainHooks.isShuttingDown && LoginMainHooks.isShuttingDown()))
        CallHook(LoginMainHooks.saveGeneralStateAndDesktop);
    // Also 0 when there was nothing to send; UserLoginStatus tells the cases apart, as it becomes
    // LoggingOut only after a logout was sent.
    if (UserLoginStatus != UserStatus::LoggedIn || !TccLink)
        return 0;
    const int32_t result = TccLink->SendUserLogout();
    if (result == 0) {
        UserLoginStatus = UserStatus::LoggingOut;
        AccLoginStatus = AccStatus::Releasing;
        PushLogUserTag();
        ShowStatusTextOf(txt::LoggingOut);
    }
    return result;
}

bool HasLinkKind(int kind)
{
    // Kinds from kLinkMarginCheck upwards are for administrators; those below it are for every
    // user.
    return kind < kLinkMarginCheck || HasRight(Right::Administrator);
}

// Sends the logout of a logged-in link other than the trade link (by
// TLinkKind); 0 when it was sent.
int32_t SendLinkLogout(int kind)
{
    return kind == kLinkMarginCheck || kind == kLinkTradeBlotter ? SendDealerLinkLogout(kind)
                                                                 : SendPriceLinkLogout(kind);
}

} // namespace

void OnUserLoginResult(TUserLoginResult& result)
{
    // Both outcomes below move the status off LoginSent, so a second reply to the same login is
    // dropped here.
    if (UserLoginStatus != UserStatus::LoginSent)
        return;
    int32_t code = result.returnCode;
    char text[1001];
    std::snprintf(text, sizeof(text), "%s", result.resultText);
    if (code == 0 && result.proofPresent) {
        // Widened to 64 bits before subtracting, so that distant times cannot overflow. A server
        // 90000 seconds ahead is refused, one exactly 86400 ahead is not.
        const int64_t skew = static_cast<int64_t>(result.serverLoginTime) - qm::NowSeconds();
        if (skew > kServerTimeWindow || skew < -kServerTimeWindow) {
            code = -1;
            std::snprintf(text, sizeof(text), "%s", GetLangText(txt::InvalidServerTime));
        }
        // The proof covers the system id, the user id and the server time, so a change to one of
        // them in the reply fails here. If the time was refused as well, this text replaces the
        // earlier one.
        if (!CheckReplyProof(result.systemId, result.userId, result.serverLoginTime, result.proof)) {
            code = -1;
            std::snprintf(text, sizeof(text), "%s", GetLangText(txt::InvalidServer));
        }
    }
    // Wiped before the result is passed on, as neither handler reads the proof; this is why
    // `result` is not const.
    OPENSSL_cleanse(result.proof, sizeof(result.proof));
    if (code != 0)
        LoginRefused(result, code, text);
    else
        LoginAccepted(result, text);
    CallHook(LoginMainHooks.refreshTitleAndEntries);
}

// The full logout: the trade link first, then the other links, the session lists and the windows.
// The return value is that of the trade link alone; trouble with another link does not show in it.
int32_t UserLogout()
{
    const int32_t result = SaveAndSendLogout();
    for (int kind = 0; kind < kLinkKindCount; ++kind) {
        if (!HasLinkKind(kind) || !LinkSlots[kind])
            continue;
        // A logged-in link is sent a logout and its status changes only if that went out. A link
        // still on its way to a login is simply closed, and an idle one needs nothing.
        if (LinkLoginStatus[kind] == LinkStatus::LoggedIn) {
            if (SendLinkLogout(kind) == 0)
                LinkLoginStatus[kind] = LinkStatus::LoggingOut;
        } else if (LinkLoginStatus[kind] != LinkStatus::Idle) {
            LinkSlots[kind]->Close();
        }
    }
    ClearMRList();
    EndCloudSession();
    SessionNoticeHost->CloseAll();
    CallHook(LoginMainHooks.clearSessionLists);
    CallHook(LoginMainHooks.closeAllWindows);
    CallHook(LoginMainHooks.refreshTitleAndEntries);
    IdleTime.Stop();
    CallHook(LoginModuleHooks.chartDdeServer, false);
    CallHook(LoginLinkHooks.clearLinkAddresses);
    return result;
}

// Leaves the other links, the windows and the title as they are, and has the session data reset
// where UserLogout clears the session lists.
int32_t UserLogoutQuiet()
{
    const int32_t result = SaveAndSendLogout();
    ClearMRList();
    EndCloudSession();
    SessionNoticeHost->CloseAll();
    CallHook(LoginMainHooks.resetSessionData);
    IdleTime.Stop();
    return result;
}

void OnUserLogoutResult(int32_t code, const char* text)
{
    // LoggedIn is let through too, so a logout reply is handled even when no logout was sent from
    // here.
    if (UserLoginStatus != UserStatus::LoggedIn && UserLoginStatus != UserStatus::LoggingOut)
        return;
    if (code == 0) {
        UserLoginStatus = UserStatus::LoggedOut;
        ShowStatusTextOf(txt::LogoutOk);
        LoginModuleHooks.traderApiLogoutReply.Emit(0);
    } else {
        // A refused logout leaves UserLoginStatus as it was, but the account lists below are
        // cleared in both cases.
        ShowStatusText("%s %d:%s!", GetLangText(txt::LogoutError), code, text);
        LoginModuleHooks.traderApiLogoutReply.Emit(-1);
    }
    ClearAccountLists();
    AccountLoaded = false;
    CallHook(LoginModuleHooks.chartDdeServer, false);
    WriteLog("User Logout: User %.*s Return %d %s", 16, LoginSession.userId, code, text);
}

// Upper-cases the account in the caller's own buffer, so that must be writable: "ab12" comes back
// as "AB12", even when there is no link and -1 is returned. At most 16 characters are touched.
int32_t SendAccAccessReq(char* account, int8_t flag, int32_t value)
{
    // toupper is undefined for negative values, hence the cast to unsigned char.
    for (int i = 0; i < 16 && account[i]; ++i)
        account[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(account[i])));
    if (!TccLink)
        return -1;
    const int32_t result = TccLink->SendAccAccess(account, flag, value);
    if (result == 0) {
        AccLoginStatus = AccStatus::Requested;
        PushLogUserTag();
        ShowStatusTextOf(txt::AccountLoggingIn);
    }
    return result;
}

void OnAccAccessResult(const TAccAccessResult& result)
{
    if (result.returnCode == 0) {
        AccLoginStatus = AccStatus::Accessed;
        AccessedAsAE = result.flag != 0;
        CallHook(LoginMainHooks.clearCurrentAccount);
        // The account's info, balances, positions and orders are pushed right
        // after this reply: their lists are made now, at the reply's sizes.
        if (ClientAcc.CreateLists(result.balanceCount, result.positionCount, result.orderCount) != 0)
            WriteLog("Account lists not made for %.16s", result.account);
        // Zeroed first so that a shorter number keeps no tail of the last one: "9001" over
        // "12345678" would otherwise read "90015678".
        std::memset(ClientAcc.AccNo, 0, sizeof ClientAcc.AccNo);
        std::memcpy(ClientAcc.AccNo, result.account, strnlen(result.account, sizeof ClientAcc.AccNo));
        ClientAcc.MarkAllChanged();
        PushLogUserTag();
        // Sent once the lists and the account number are in place, so the listeners can use both;
        // AccountLoaded is set after they have run.
        LoginAccountHooks.loadAccount.Emit(result.account, result.balanceCount, result.positionCount,
                                           result.orderCount, result.flag, result.serverTime);
        AccountLoaded = true;
        LoginModuleHooks.traderApiAccountLoginReply.Emit(0);
        ShowStatusTextOf(txt::AccountLoginOk);
        char time[16];
        FormatTime(result.serverTime, time);
        WriteLog("Acc Access: Acc %.*s Server Time %s Return %d %s", 16, result.account, time, 0,
                 result.resultText);
    } else {
        AccLoginStatus = AccStatus::Error;
        AccessedAsAE = false;
        LoginModuleHooks.traderApiAccountLoginReply.Emit(-1);
        // Built once for the status line and for the window that asked: code 12 with the reason
        // "closed" ends in " 12:closed!". strnlen guards against a reply text that fills its field
        // without a terminator.
        const std::string refusal =
            std::string(GetLangText(txt::AccountLoginError)) + " " + std::to_string(result.returnCode) + ":" +
            std::string(result.resultText, strnlen(result.resultText, sizeof result.resultText)) + "!";
        ShowStatusText("%s", refusal.c_str());
        CallHook(LoginMainHooks.clearCurrentAccount);
        std::memset(ClientAcc.AccNo, 0, sizeof ClientAcc.AccNo);
        PushLogUserTag();
        WriteLog("Acc Access: Acc %.*s Return %d %s", 16, result.account, result.returnCode,
                 result.resultText);
        // The account is passed along because ClientAcc.AccNo has already been emptied.
        LoginAccountHooks.accessRefused.Emit(std::string(result.account, strnlen(result.account, 16)),
                                             refusal);
    }
    // Called for granted and refused accesses alike, with the server's own code.
    CallHook(LoginModuleHooks.onAccessResult, result.returnCode);
    CallHook(LoginMainHooks.refreshTitleAndEntries);
}

int32_t SendAccReleaseReq()
{
    if (!TccLink)
        return -1;
    const int32_t result = TccLink->SendAccRelease();
    if (result == 0) {
        AccLoginStatus = AccStatus::Releasing;
        PushLogUserTag();
        ShowStatusTextOf(txt::AccountLoggingOut);
    }
    return result;
}

void OnAccReleaseResult(int32_t code, const char* text)
{
    // A release is also accepted while the account is still Accessed, that is, without a request
    // from here; in other states the reply is dropped.
    if (AccLoginStatus != AccStatus::Accessed && AccLoginStatus != AccStatus::Releasing)
        return;
    if (code == 0) {
        AccLoginStatus = AccStatus::Released;
        ShowStatusTextOf(txt::AccountLogoutOk);
    } else {
        AccLoginStatus = AccStatus::Error;
        ShowStatusText("%s %d:%s!", GetLangText(txt::AccountLogoutError), code, text);
    }
    // Runs after a failed release too, so in both cases no account stays current.
    CallHook(LoginMainHooks.clearCurrentAccount);
    std::memset(ClientAcc.AccNo, 0, sizeof ClientAcc.AccNo);
    PushLogUserTag();
    AccountLoaded = false;
    // Listeners hear just 0 or -1; the server's own code goes to the log.
    LoginModuleHooks.traderApiAccountReleaseReply.Emit(code == 0 ? 0 : -1);
    WriteLog("Acc Release: Return %d %s", code, text);
}

namespace {

// The approval lists ask for the logged-in user's lists.
class TSessionApprovalHost : public TApprovalHost {
  public:
    std::string CurrentUserId() override
    {
        // Read at each call, so the answer follows a change of user. The length is limited to 16,
        // the longest id that LoginAccepted stores.
        return std::string(LoginSession.userId, strnlen(LoginSession.userId, 16));
    }
};

} // namespace

void InstallApprovalListRequest(qm::Installation& program)
{
    // Needs no renewal after another login, as the host keeps no user of its own.
    program.Install<TSessionApprovalHost>(ApprovalHost);
}
