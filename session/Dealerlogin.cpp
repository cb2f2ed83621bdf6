/*
 * Takes the margin-check and trade-blotter links through login, refusal, logout and loss of
 * connection. Once per poll each check describes its link in a TDealerLinkCheck, and
 * CheckDealerLink consumes the link's last event and moves the link's entry in LinkLoginStatus. A
 * connected link is sent its login at once; the later events settle the outcome. The relogin marks
 * in OtherHosts record which losses count as broken. InstallDealerLogin puts both checks on the
 * login hooks.
 */
#include "session/Dealerlogin.h"

#include <openssl/crypto.h>

#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Langtext.h"
#include "links/Clicall.h"
#include "links/Loginstate.h"
#include "links/Mcclink.h"
#include "links/Tbclink.h"
#include "links/Tcclink.h"
#include "session/Loginhooks.h"
#include "session/Loginreq.h"
#include "session/Loginsettings.h"
#include "session/Proxytunnel.h"
#include "session/Pswcipher.h"

namespace {

// A copy of the eight rights words. The request takes the array with a count, so each sender keeps
// this object as a local until SendLogin has returned.
struct TRightsWords {
    TRightsWords()
    {
        for (int i = 0; i < 8; ++i)
            words[i] = UserRights.Word(i);
    }
    uint32_t words[8];
};

// Decrypts one of the session's stored secrets into `out`; empty when none.
bool ReadStoredSecret(const std::string& stored, char* out, int size)
{
    if (stored.empty() || DecryptPassword(out, size, stored.c_str()) < 0) {
        // Wipes the whole buffer, so a decryption that failed halfway leaves no part of the secret
        // behind.
        OPENSSL_cleanse(out, static_cast<size_t>(size));
        return false;
    }
    return true;
}

// The fields both dealer links' logins carry: the user, the terminal, the
// language, the rights and the trade login's server text and system.
template <class Request> Request DealerLoginRequest(const TRightsWords& rights)
{
    // Value-initialised, so a field that neither this function nor the sender fills in is zero or
    // empty.
    Request request{};
    request.userId = LoginSession.userId;
    request.appId = kAppId;
    request.version = kTerminalVersion;
    request.release = kTerminalRelease;
    request.build = kTerminalBuild;
    request.language = static_cast<int8_t>(CurrentLanguage());
    request.rights = rights.words;
    request.rightsCount = 8;
    request.serverText = LoginSession.serverText;
    request.systemId = LoginSystemId;
    return request;
}

int32_t SendMarginLogin(TMccLink& link)
{
    const TRightsWords rights;
    auto request = DealerLoginRequest<TMarginLoginRequest>(rights);
    // The key is decrypted only when the link calls this, straight into the link's buffer, so the
    // request never holds it in plain form. The result is dropped here: a missing key shows as a
    // zeroed buffer.
    request.readLoginKey = [](char* key, int size) { ReadStoredSecret(LoginSession.loginKey, key, size); };
    // The setting is handed over before each login, so a change made since the last one takes
    // effect.
    link.AllowUnencryptedSecrets(LoginSettings.allowUnencryptedLinks);
    return link.SendLogin(request);
}

int32_t SendBlotterLogin(TTbcLink& link)
{
    const TRightsWords rights;
    auto request = DealerLoginRequest<TBlotterLoginRequest>(rights);
    request.loginTime = LoginSession.serverLoginTime;
    request.readSsoToken = [](char* token, int size) {
        // The blotter's token is the stored session password, and here the link is told whether
        // there was one.
        return ReadStoredSecret(LoginSession.sessionPassword, token, size);
    };
    link.AllowUnencryptedSecrets(LoginSettings.allowUnencryptedLinks);
    return link.SendLogin(request);
}

// How the two checks differ.
struct TDealerLinkCheck {
    int kind;
    KvtSockCli* link;
    // Points at the link's own event field, and is null when there is no link.
    uint8_t* event;
    const char* refusedText;
    bool reportsTraderApi;   // the margin link reports its state to the Trader API
    bool refusalEndsSession; // a refused margin login ends the user session
    // Returns 0 when the login went out.
    std::function<int32_t()> sendLogin;
    // May be empty, when nothing is to be asked after the login.
    std::function<void()> onLoggedIn;
};

void CheckDealerLink(const TDealerLinkCheck& check)
{
    // The link is tested first, because the event pointer is null without it.
    if (!check.link || *check.event == kLinkEventNone)
        return;
    // Taken and cleared before it is handled: the same event can't run twice, and one raised
    // during the handling stays for the next poll.
    const uint8_t event = *check.event;
    *check.event = kLinkEventNone;
    LinkStatus& status = LinkLoginStatus[check.kind];
    TLinkHosts& hosts = OtherHosts[check.kind];
    const int16_t code = kLinkTable[check.kind].linkCode;
    switch (event) {
    case kLinkEventConnected:
        hosts.reloginMark = kReloginNone;
        // When this closes the link, no login is sent and the status stays as it was.
        if (CloseLinkOutsideSession(check.kind, *check.link))
            break;
        // If the login can't be sent, the status remains Connected; only a result of 0 moves it on
        // to LoginSent.
        status = LinkStatus::Connected;
        if (check.sendLogin() == 0)
            status = LinkStatus::LoginSent;
        break;
    case kLinkEventSocketError:
        // LoggedIn is left out, so a socket error alone doesn't change a logged-in link; its loss
        // is handled by the closed event below.
        if (status == LinkStatus::Connecting || status == LinkStatus::LoginSent ||
            status == LinkStatus::LoggingOut) {
            status = LinkStatus::Idle;
            hosts.reloginMark = kReloginBroken;
        }
        break;
    case kLinkEventLoginAccepted:
        // Runs before the status changes and before the hooks hear of the login, so they are told
        // after the accounts were asked for.
        if (check.onLoggedIn)
            check.onLoggedIn();
        status = LinkStatus::LoggedIn;
        CallHook(LoginLinkHooks.notifyLinkState, check.kind, true);
        if (check.reportsTraderApi)
            LoginModuleHooks.traderApiLinkStatus.Emit(code);
        break;
    // No relogin mark is set here, unlike after a broken connection.
    case kLinkEventLoginRefused:
        status = LinkStatus::Refused;
        check.link->Disconnect();
        WriteLog("%s", check.refusedText);
        if (check.refusalEndsSession)
            CallHook(LoginLinkHooks.logoutForRelogin);
        break;
    case kLinkEventLoggedOut:
        // In any other state the link is not disconnected, only marked as logged out.
        if (status == LinkStatus::LoggedIn || status == LinkStatus::LoggingOut)
            check.link->Disconnect();
        status = LinkStatus::LoggedOut;
        break;
    case kLinkEventClosed:
        // Only the loss of a logged-in link is marked as broken, with the index of the host in use
        // kept as the round's start. In any other state the link just goes back to idle.
        if (status == LinkStatus::LoggedIn) {
            check.link->Disconnect();
            hosts.roundStart = hosts.hostIndex;
            hosts.reloginMark = kReloginBroken;
        }
        status = LinkStatus::Idle;
        if (check.reportsTraderApi)
            LoginModuleHooks.traderApiLinkStatus.Emit(code);
        // Told on every close, whatever the state was, so the tunnel slot doesn't outlive its
        // link.
        TunnelLinkClosed(kLinkTable[check.kind].tunnelSlot);
        break;
    default:
        break;
    }
}

} // namespace

void CheckLoginMCS()
{
    // The pointer is read once, so the null test, the event and the login all concern the same
    // link.
    TMccLink* link = MccLink;
    CheckDealerLink({kLinkMarginCheck, link, link ? &link->LinkEvent : nullptr,
                     "CheckLoginMCS:  result = LR_LOGIN_FAILED!", true, true,
                     [link] { return SendMarginLogin(*link); },
                     [] { DealerLoginHost->AccMgnQueryUser(LoginSession.userId); }});
}

void CheckLoginTBS()
{
    // Both flags are off and there is no follow-up: a refused blotter login closes this link, and
    // the user session goes on.
    TTbcLink* link = TbcLink;
    CheckDealerLink({kLinkTradeBlotter, link, link ? &link->LinkEvent : nullptr,
                     "CheckLoginTBS:  result = LR_LOGIN_FAILED!", false, false,
                     [link] { return SendBlotterLogin(*link); }, nullptr});
}

void InstallDealerLogin()
{
    LoginLinkHooks.checkLoginMCS = CheckLoginMCS;
    LoginLinkHooks.checkLoginTBS = CheckLoginTBS;
}

int32_t SendDealerLinkLogout(int kind)
{
    // With a link present, its own SendLogout result is passed on.
    if (kind == kLinkMarginCheck)
        return MccLink ? MccLink->SendLogout() : -1;
    if (kind == kLinkTradeBlotter)
        return TbcLink ? TbcLink->SendLogout() : -1;
    return -1;
}
