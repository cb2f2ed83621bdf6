/*
 * Takes the price, long-price and information links from connect to login, and through logout or
 * loss. The link code leaves one event in LinkEvent; CheckLoginPS, called for each of the three in
 * turn, consumes it, moves that link's entry in LinkLoginStatus and marks lost links for a new
 * login in OtherHosts. The login module reaches this code through the hooks set by
 * InstallPriceLogin, so that must run before the links are polled.
 */
#include "session/Pricelogin.h"

#include <openssl/crypto.h>

#include "core/Clock.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Clicall.h"
#include "links/Loginstate.h"
#include "links/Longpricedata.h"
#include "links/Pricedata.h"
#include "links/Qpchooks.h"
#include "links/Qpclink.h"
#include "links/Tcclink.h"
#include "session/Loginhooks.h"
#include "session/Loginreq.h"
#include "session/Loginsettings.h"
#include "session/Proxytunnel.h"
#include "session/Pswcipher.h"

namespace {

bool IsPriceKind(int kind)
{
    return kind >= kLinkPrice && kind <= kLinkInformation;
}

int32_t SendPriceLogin(TQpcLink& link)
{
    TPriceLoginRequest request{};
    request.systemId = LoginSystemId;
    request.userId = LoginSession.userId;
    request.appId = kAppId;
    request.version = kTerminalVersion;
    request.release = kTerminalRelease;
    request.build = kTerminalBuild;
    request.language = static_cast<int8_t>(CurrentLanguage());
    uint32_t rights[8];
    for (int i = 0; i < 8; ++i)
        rights[i] = UserRights.Word(i);
    // The request points at this local array, so it must be used up before SendLogin returns.
    request.rights = rights;
    request.rightsCount = 8;
    request.serverText = LoginSession.serverText;
    request.scramble = HasRight(Right::ScrambledPriceLogin);
    // The key is decrypted only when the link asks for it, into the link's own buffer, so no plain
    // copy is kept here. If decryption fails the buffer is wiped, leaving no partial result
    // behind.
    request.readLoginKey = [](char* key, int size) {
        if (DecryptPassword(key, size, LoginSession.loginKey.c_str()) < 0)
            OPENSSL_cleanse(key, static_cast<size_t>(size));
    };
    // The setting has to reach the link before SendLogin, as it governs whether the key may go
    // over an unencrypted link.
    link.AllowUnencryptedSecrets(LoginSettings.allowUnencryptedLinks);
    return link.SendLogin(request);
}

// The link is logged in: what each slot does first.
void OnPriceSideLoggedIn(int kind, TQpcLink& link)
{
    const int16_t code = kLinkTable[kind].linkCode;
    if (kind == kLinkPrice) {
        if (MachineOptions.NewPriceTree)
            QpcBroadcasts->PriceReady();
        else
            RequestAllTradeClassProducts();
    } else if (kind == kLinkLongPrice) {
        if (link.SendListRequest("", 0, kFeedLongPrice) != 0)
            WriteLog("Lpc List Request Not Sent");
    } else if (link.SendInfoFeedSwitch(1) != 0 || link.SendInfoFeedSwitch2(1) != 0) {
        WriteLog("Voz Feed Switch Not Sent");
    }
    // Listeners hear of the login after the first requests have been tried, and also when one of
    // those could not be sent.
    CallHook(LoginLinkHooks.notifyLinkState, kind, true);
    LoginModuleHooks.traderApiLinkStatus.Emit(code);
}

} // namespace

void CheckLoginPS(int kind)
{
    TQpcLink* link = QpcLinks[kind];
    if (!link || link->LinkEvent == kLinkEventNone)
        return;
    const uint8_t event = link->LinkEvent;
    // Cleared before the event is handled, so an event raised by a call below is kept for the next
    // round and not wiped at the end.
    link->LinkEvent = kLinkEventNone;
    LinkStatus& status = LinkLoginStatus[kind];
    TLinkHosts& hosts = OtherHosts[kind];
    switch (event) {
    case kLinkEventConnected:
        hosts.reloginMark = kReloginNone;
        // A link that connects outside the session goes no further: no login is sent.
        if (CloseLinkOutsideSession(kind, *link))
            break;
        status = LinkStatus::Connected;
        // If the login cannot be sent, the status stays at Connected.
        if (SendPriceLogin(*link) == 0)
            status = LinkStatus::LoginSent;
        break;
    case kLinkEventSocketError:
        // Only an attempt or a logout under way is ended here; in other states, such as LoggedIn,
        // the event changes nothing.
        if (status == LinkStatus::Connecting || status == LinkStatus::LoginSent ||
            status == LinkStatus::LoggingOut) {
            status = LinkStatus::Idle;
            hosts.reloginMark = kReloginBroken;
        }
        break;
    case kLinkEventLoginAccepted:
        status = LinkStatus::LoggedIn;
        OnPriceSideLoggedIn(kind, *link);
        break;
    case kLinkEventLoginRefused:
        status = LinkStatus::Refused;
        link->Disconnect();
        WriteLog("CheckLoginPS:  result = LR_LOGIN_FAILED!");
        // Tells the user why the login was refused when the key was held back, since the refusal
        // alone would look like a wrong password.
        if (link->LoginKeyWithheld()) {
            // The user asked for a plain price link and this server wants the key.
            const char* why = GetLangText(txt::PriceKeyNeedsTls);
            WriteLog("CheckLoginPS: %s", why);
            AddGenMsg(static_cast<int32_t>(qm::NowSeconds()), 0, why, 0, 0);
        }
        CallHook(LoginLinkHooks.logoutForRelogin);
        break;
    case kLinkEventLoggedOut:
        // The status becomes LoggedOut, so a Closed event that follows does not count as a loss
        // and sets no relogin mark.
        if (status == LinkStatus::LoggedIn || status == LinkStatus::LoggingOut)
            link->Disconnect();
        status = LinkStatus::LoggedOut;
        break;
    case kLinkEventClosed:
        // A close that was not asked for marks the link as broken and starts the host round at the
        // current host; after a logout both are left alone.
        if (status != LinkStatus::LoggingOut && status != LinkStatus::LoggedOut) {
            link->Disconnect();
            hosts.roundStart = hosts.hostIndex;
            hosts.reloginMark = kReloginBroken;
        }
        status = LinkStatus::Idle;
        LoginModuleHooks.traderApiLinkStatus.Emit(kLinkTable[kind].linkCode);
        // Runs for wanted and unwanted closes alike, as the tunnel slot has to learn of both.
        TunnelLinkClosed(kLinkTable[kind].tunnelSlot);
        break;
    default:
        break;
    }
}

void CheckLoginNonTS()
{
    CheckLoginPS(kLinkPrice);
    CheckLoginPS(kLinkLongPrice);
    CheckLoginPS(kLinkInformation);
    // These two checks are made for administrators only.
    if (HasRight(Right::Administrator)) {
        CallHook(LoginLinkHooks.checkLoginMCS);
        CallHook(LoginLinkHooks.checkLoginTBS);
    }
}

void InstallPriceLogin()
{
    LoginLinkHooks.checkLoginNonTS = CheckLoginNonTS;
    // The information link has no branch here, so a reset for it does nothing.
    LoginLinkHooks.resetLinkRequests = [](int kind) {
        if (kind == kLinkPrice)
            ResetPriceRequests();
        else if (kind == kLinkLongPrice)
            ResetLongPriceRequests();
    };
}

int32_t SendPriceLinkLogout(int kind)
{
    // The range is tested first, as it protects the index into QpcLinks.
    if (!IsPriceKind(kind) || !QpcLinks[kind])
        return -1;
    return QpcLinks[kind]->SendLogout();
}
