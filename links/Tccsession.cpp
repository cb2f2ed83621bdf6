// The session replies of the trade link: they hand what the server answered
// to the login state machine through the link's session hooks.
#include <algorithm>
#include <cstring>

#include "core/Clock.h"
#include "core/Msgdata.h"
#include "links/Linklog.h"
#include "links/Tccfields.h"
#include "links/Tcchandlers.h"
#include "links/Tcclink.h"

using qm::tcc::GetText;
using qm::tcc::Wipe;

void TccUserLoginReply(TTccLink& link, const TMsgData& body)
{
    const TTccSessionHooks& session = link.Session();
    const int64_t receiveTime = qm::NowSeconds();
    // Any answer ends the wait for the login.
    link.SetLoggedIn(true);

    TUserLoginResult result;
    std::memset(&result, 0, sizeof(result));
    GetText(body, 30, result.userId);
    GetText(body, 505, result.redirectHost);
    body.GetUInt16(506, &result.redirectPort);
    char loginKey[101];
    GetText(body, 507, loginKey);
    body.GetDouble(502, &result.version);
    body.GetDouble(503, &result.release);
    GetText(body, 523, result.systemId);
    int8_t wordCount = 1;
    body.GetInt8(63, &wordCount);
    // The store holds 8 words; a reply that announces more is cut.
    result.rightsCount = std::clamp<int32_t>(wordCount, 0, 8);
    for (int32_t i = 0; i < result.rightsCount; ++i)
        body.GetNthUInt32(524, i, &result.rights[i]);
    body.GetUInt32(537, &result.optionBits);
    GetText(body, 556, result.serverText);
    int32_t serverClock = 0;
    body.GetInt32(578, &serverClock);
    body.GetInt32(529, &result.serverLoginTime);
    char account[17];
    GetText(body, 3, account);
    uint16_t listSizes[3] = {};
    body.GetUInt16(33, &listSizes[0]);
    body.GetUInt16(34, &listSizes[1]);
    body.GetUInt16(35, &listSizes[2]);
    result.value596 = 1;
    body.GetInt32(596, &result.value596);
    body.GetInt32(32, &result.returnCode);
    GetText(body, 42, result.resultText);
    uint32_t proofLength = 0;
    result.proofPresent = body.FindField(628, &proofLength) != nullptr;
    GetText(body, 628, result.proof);

    if (session.wipeSessionPassword)
        session.wipeSessionPassword();
    if (result.returnCode != 0) {
        link.LinkEvent = kLinkEventLoginRefused;
    } else {
        char sessionPassword[101];
        GetText(body, 655, sessionPassword);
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
    if (result.returnCode == 0 && account[0] != '\0' && session.onAccAccessResult) {
        TAccAccessResult access;
        std::memset(&access, 0, sizeof(access));
        std::memcpy(access.account, account, sizeof(access.account));
        access.balanceCount = listSizes[0];
        access.positionCount = listSizes[1];
        access.orderCount = listSizes[2];
        access.serverTime = result.serverLoginTime;
        std::memcpy(access.resultText, result.resultText, sizeof(access.resultText));
        session.onAccAccessResult(access);
    }
    if (result.returnCode == 0 && serverClock != 0 && session.setServerTimeOffset)
        session.setServerTimeOffset(receiveTime, serverClock);
}

void TccLogoutReply(TTccLink& link, const TMsgData& body)
{
    const TTccSessionHooks& session = link.Session();
    int32_t code = 0;
    body.GetInt32(32, &code);
    char text[1001];
    GetText(body, 42, text);
    link.LinkEvent = kLinkEventLoggedOut;
    if (session.onUserLogoutResult)
        session.onUserLogoutResult(code, text);
}

void TccAccAccessReply(TTccLink& link, const TMsgData& body)
{
    const TTccSessionHooks& session = link.Session();
    TAccAccessResult access;
    std::memset(&access, 0, sizeof(access));
    GetText(body, 3, access.account);
    body.GetUInt16(33, &access.balanceCount);
    body.GetUInt16(34, &access.positionCount);
    body.GetUInt16(35, &access.orderCount);
    body.GetUInt8(527, &access.flag);
    body.GetInt32(529, &access.serverTime);
    body.GetInt32(32, &access.returnCode);
    GetText(body, 42, access.resultText);
    if (session.onAccAccessResult)
        session.onAccAccessResult(access);
}

void TccAccReleaseReply(TTccLink& link, const TMsgData& body)
{
    const TTccSessionHooks& session = link.Session();
    int32_t code = 0;
    body.GetInt32(32, &code);
    char text[1001];
    GetText(body, 42, text);
    if (session.onAccReleaseResult)
        session.onAccReleaseResult(code, text);
}

void TccServerAddressReply(TTccLink& link, const TMsgData& body)
{
    TServerHostList* hostList = link.ReplyHostList();
    if (!hostList)
        return;
    int16_t code = 0;
    int32_t returnCode = 0;
    body.GetInt16(520, &code);
    body.GetInt32(32, &returnCode);
    char text[1001] = {};
    TServerHost last = MakeServerHost("", 0);
    if (returnCode != 0) {
        GetText(body, 42, text);
    } else {
        hostList->clear();
        uint16_t count = 1;
        body.GetUInt16(63, &count);
        // A count beyond the addresses carried adds nothing but empty
        // entries; one empty entry still means "the trade server's host".
        int present = 0;
        uint32_t unused = 0;
        while (body.FindNthField(505, present, &unused))
            ++present;
        const int entries = std::min<int>(count, std::max(present, 1));
        for (int i = 0; i < entries; ++i) {
            char host[256] = {};
            body.GetNthBytes(505, i, host, sizeof(host) - 1);
            int16_t port = 0;
            body.GetNthInt16(506, i, &port);
            last = MakeServerHost(host, static_cast<uint16_t>(port));
            hostList->push_back(last);
            LinkDebug("T Server> %d: %s:%d", code, last.host, last.port);
        }
    }
    const TTccSessionHooks& session = link.Session();
    const bool profileLogin = session.isProfileLogin && session.isProfileLogin();
    const auto& handler = profileLogin ? session.readLoginProfileList : session.onLinkAddresses;
    if (handler)
        handler(code, last.host, last.port, returnCode, text);
}
