// The session replies of the trade link: they hand what the server answered
// to the login state machine through the link's session hooks.
#include <algorithm>
#include <array>
#include <cstring>

#include "core/Clock.h"
#include "core/Msgdata.h"
#include "core/Wiretags.h"
#include "links/Linklog.h"
#include "links/Tccfields.h"
#include "links/Tcclink.h"
#include "links/Tccroutes.h"

using qm::tcc::GetText;
using qm::tcc::Wipe;

namespace {

// The reply is decoded in full before any hook runs. The hooks then go in a fixed order: wipe the
// old session password, store the new secrets on success, report the login, report the account
// access, and set the clock offset last. A hook that isn't set is skipped.
void TccUserLoginReply(TTccLink& link, const TMsgData& body)
{
    const TTccSessionHooks& session = link.Session();
    // Taken before decoding and before the hooks run, so the time they need doesn't shift the
    // offset computed from it at the end.
    const int64_t receiveTime = qm::NowSeconds();
    // Any answer ends the wait for the login.
    link.SetLoggedIn(true);

    TUserLoginResult result;
    std::memset(&result, 0, sizeof(result));
    GetText(body, tag::UserId, result.userId);
    GetText(body, tag::TradeHost, result.redirectHost);
    body.GetUInt16(tag::TradePort, &result.redirectPort);
    char loginKey[101];
    GetText(body, tag::LinkLoginKey, loginKey);
    body.GetDouble(tag::Version, &result.version);
    body.GetDouble(tag::Release, &result.release);
    GetText(body, tag::SystemId, result.systemId);
    // Starts at 1, so a reply without a count still has one rights word read. The count is signed:
    // a byte of 0xFF reads as -1 and is clamped to 0 words, while 12 is clamped to 8.
    int8_t wordCount = 1;
    body.GetInt8(tag::Count, &wordCount);
    // The store holds 8 words; a reply that announces more is cut.
    result.rightsCount = std::clamp<int32_t>(wordCount, 0, 8);
    for (int32_t i = 0; i < result.rightsCount; ++i)
        body.GetNthUInt32(tag::RightsWord, i, &result.rights[i]);
    body.GetUInt32(tag::OptionBits, &result.optionBits);
    GetText(body, tag::ServerText, result.serverText);
    int32_t serverClock = 0;
    body.GetInt32(tag::ServerClock, &serverClock);
    body.GetInt32(tag::LoginTime, &result.serverLoginTime);
    char account[17];
    GetText(body, tag::Account, account);
    uint16_t listSizes[3] = {};
    body.GetUInt16(tag::BalanceCount, &listSizes[0]);
    body.GetUInt16(tag::PositionCount, &listSizes[1]);
    body.GetUInt16(tag::OrderCount, &listSizes[2]);
    // Preset to 1 rather than left at 0, so a 0 sent by the server can be told from a field that
    // is absent.
    result.value596 = 1;
    body.GetInt32(tag::Value596, &result.value596);
    body.GetInt32(tag::ReturnCode, &result.returnCode);
    GetText(body, tag::ResultText, result.resultText);
    uint32_t proofLength = 0;
    // Presence is recorded apart from the text, because an empty proof and a missing one would
    // both leave an empty string.
    result.proofPresent = body.FindField(tag::LoginProof, &proofLength) != nullptr;
    GetText(body, tag::LoginProof, result.proof);

    // Runs for refused logins too, and ahead of storeSessionSecrets, so it can't clear what that
    // hook is about to store.
    if (session.wipeSessionPassword)
        session.wipeSessionPassword();
    if (result.returnCode != 0) {
        link.LinkEvent = kLinkEventLoginRefused;
    } else {
        // The token is read only for an accepted login. Both secrets are wiped from these buffers
        // right after the hook, so storeSessionSecrets must take what it needs during the call.
        char sessionPassword[101];
        GetText(body, tag::SessionToken, sessionPassword);
        LinkLog("Encrypt, UserLoginReply.");
        link.LinkEvent = kLinkEventLoginAccepted;
        LinkLog("Encrypt, login_key.");
        if (session.storeSessionSecrets)
            session.storeSessionSecrets(sessionPassword, loginKey);
        Wipe(sessionPassword);
    }
    Wipe(loginKey);

    if (session.onUserLoginResult)
        session.onUserLoginResult(result);
    // An accepted login that names an account also counts as an account access, so the hook
    // TccAccAccessReply uses is called here too. The access return code and flag stay 0 from the
    // memset.
    if (result.returnCode == 0 && account[0] != '\0' && session.onAccAccessResult) {
        TAccAccessResult access;
        std::memset(&access, 0, sizeof(access));
        // The copy length is the destination's size, so the local buffer must be at least as large
        // as access.account; the same holds for the two resultText fields below.
        std::memcpy(access.account, account, sizeof(access.account));
        access.balanceCount = listSizes[0];
        access.positionCount = listSizes[1];
        access.orderCount = listSizes[2];
        access.serverTime = result.serverLoginTime;
        std::memcpy(access.resultText, result.resultText, sizeof(access.resultText));
        session.onAccAccessResult(access);
    }
    // A server clock of 0 stands for "not sent" and leaves the offset alone.
    if (result.returnCode == 0 && serverClock != 0 && session.setServerTimeOffset)
        session.setServerTimeOffset(receiveTime, serverClock);
}

// The link event becomes logged out whatever the return code is; the code and text only reach the
// hook.
void TccLogoutReply(TTccLink& link, const TMsgData& body)
{
    const TTccSessionHooks& session = link.Session();
    int32_t code = 0;
    body.GetInt32(tag::ReturnCode, &code);
    char text[1001];
    GetText(body, tag::ResultText, text);
    link.LinkEvent = kLinkEventLoggedOut;
    if (session.onUserLogoutResult)
        session.onUserLogoutResult(code, text);
}

// Unlike the access derived from a login, this one carries the server's own return code, and
// failures go through the same hook as successes.
void TccAccAccessReply(TTccLink& link, const TMsgData& body)
{
    const TTccSessionHooks& session = link.Session();
    TAccAccessResult access;
    std::memset(&access, 0, sizeof(access));
    GetText(body, tag::Account, access.account);
    body.GetUInt16(tag::BalanceCount, &access.balanceCount);
    body.GetUInt16(tag::PositionCount, &access.positionCount);
    body.GetUInt16(tag::OrderCount, &access.orderCount);
    body.GetUInt8(tag::AccessFlag, &access.flag);
    body.GetInt32(tag::LoginTime, &access.serverTime);
    body.GetInt32(tag::ReturnCode, &access.returnCode);
    GetText(body, tag::ResultText, access.resultText);
    if (session.onAccAccessResult)
        session.onAccAccessResult(access);
}

void TccAccReleaseReply(TTccLink& link, const TMsgData& body)
{
    const TTccSessionHooks& session = link.Session();
    int32_t code = 0;
    body.GetInt32(tag::ReturnCode, &code);
    char text[1001];
    GetText(body, tag::ResultText, text);
    if (session.onAccReleaseResult)
        session.onAccReleaseResult(code, text);
}

// Fills the list the requester left on the link; with no list set, the reply is dropped and no
// hook is called. A refused request leaves the list as it was and reports an empty host with port
// 0, while a successful one reports the last entry added.
void TccServerAddressReply(TTccLink& link, const TMsgData& body)
{
    TServerHostList* hostList = link.ReplyHostList();
    if (!hostList)
        return;
    int16_t code = 0;
    int32_t returnCode = 0;
    body.GetInt16(tag::LinkCode, &code);
    body.GetInt32(tag::ReturnCode, &returnCode);
    char text[1001] = {};
    TServerHost last = MakeServerHost("", 0);
    if (returnCode != 0) {
        GetText(body, tag::ResultText, text);
    } else {
        hostList->clear();
        uint16_t count = 1;
        body.GetUInt16(tag::Count, &count);
        // A count beyond the addresses carried adds nothing but empty
        // entries; one empty entry still means "the trade server's host".
        int present = 0;
        uint32_t unused = 0;
        while (body.FindNthField(tag::TradeHost, present, &unused))
            ++present;
        // A count of 5 with 2 addresses gives 2 entries, and a count of 1 with none gives the
        // single empty entry. A count of 0 leaves the list empty.
        const int entries = std::min<int>(count, std::max(present, 1));
        for (int i = 0; i < entries; ++i) {
            char host[256] = {};
            body.GetNthBytes(tag::TradeHost, i, host, sizeof(host) - 1);
            // The port is read as signed and cast back, which restores ports above 32767: 40000
            // reads as -25536 and becomes 40000 again.
            int16_t port = 0;
            body.GetNthInt16(tag::TradePort, i, &port);
            last = MakeServerHost(host, static_cast<uint16_t>(port));
            hostList->push_back(last);
            LinkDebug("T Server> %d: %s:%d", code, last.host, last.port);
        }
    }
    const TTccSessionHooks& session = link.Session();
    // Exactly one of the two handlers gets the result; if isProfileLogin isn't set, the login
    // counts as a normal one.
    const bool profileLogin = session.isProfileLogin && session.isProfileLogin();
    const auto& handler = profileLogin ? session.readLoginProfileList : session.onLinkAddresses;
    if (handler)
        handler(code, last.host, last.port, returnCode, text);
}

// Pushes, then replies, in id order.
constexpr std::array kSessionRoutes{
    TTccRoute{kMsgClassReply, kMsgUserLogin, TccUserLoginReply},
    TTccRoute{kMsgClassReply, kMsgUserLogout, TccLogoutReply},
    TTccRoute{kMsgClassReply, kMsgAccAccess, TccAccAccessReply},
    TTccRoute{kMsgClassReply, kMsgAccRelease, TccAccReleaseReply},
    TTccRoute{kMsgClassReply, kMsgServerAddress, TccServerAddressReply},
};
// A route added out of order stops the build here, so new entries must go in at their sorted
// place.
static_assert(qm::IsSortedRoutes<TTccRoute>(kSessionRoutes));

} // namespace

std::span<const TTccRoute> TccSessionRoutes()
{
    return kSessionRoutes;
}
