#include "session/Loginreq.h"

#include <cjson/cJSON.h>
#include <openssl/crypto.h>
#include <openssl/ssl.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "core/Clock.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Httport.h"
#include "core/Kvtsslsock.h"
#include "core/Langtext.h"
#include "core/Loopsteps.h"
#include "core/Modalcheck.h"
#include "core/Newestlistener.h"
#include "core/Options.h"
#include "core/Regini.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Clicall.h"
#include "links/Clientacc.h"
#include "links/Loginstate.h"
#include "links/Tcclink.h"
#include "session/Certcheck.h"
#include "session/Challenge.h"
#include "session/Cloudhosts.h"
#include "session/Cloudprofile.h"
#include "session/Cloudstate.h"
#include "session/Cryptoutils.h"
#include "session/Deviceid.h"
#include "session/Devicelist.h"
#include "session/Linkcheck.h"
#include "session/Loginhooks.h"
#include "session/Loginkey.h"
#include "session/Loginreply.h"
#include "session/Loginsettings.h"
#include "session/Proxytunnel.h"
#include "session/Pswchange.h"
#include "session/Pswcipher.h"
#include "session/Servernav.h"
#include "session/Sessionnotice.h"
#include "session/Speedtest.h"

TLoginSession LoginSession;
TLinkHosts TradeHosts;
TLinkHosts OtherHosts[kLinkKindCount];
TLoginLinkHooks LoginLinkHooks;
TLoginMainHooks LoginMainHooks;
TLoginAccountHooks LoginAccountHooks;
TLoginModuleHooks LoginModuleHooks;
TLoginStatusSink* LoginStatusSink = nullptr;

namespace {

// The login's handlers on a newly attached trade link.
qm::Seam<qm::NewestListener<TTccLink&>> LoginHandlersAttach{"LoginHandlersAttach"};

// What server navigation decided for a price-side address reply (else the
// result of LoadNavigationGroupHosts).
constexpr int32_t kNavHostsLater = 1;   // the navigation page connects the link
constexpr int32_t kNavHostsNotUsed = 2; // no navigation: the reply's hosts

// Texts of the text table.

// Host tracking of the other links, by TLinkKind.
char DeviceId[201];

void Progress(TLoginStep step)
{
    if (LoginStatusSink)
        LoginStatusSink->SetProgress(step);
}

// A switch to another trading system whose login could not go on. The
// user, already logged out of the old system, has no dialog open to show
// the status line: the reason pops up, and state 6 hands the next login
// tick to the ordinary login, as a refused switch does. An account switch
// ends as failed. Left as it was, the switch stayed under way for good and
// every later switch waited for a logout that could not come.
void EndSwitchOnFailure(const char* text)
{
    if (SwitchSystemState == SwitchState::LoggingIn) {
        SwitchSystemState = SwitchState::Refused;
        QueuePopupMsg(text, GetLangText(txt::LoginSwitch));
    }
    CallHook(LoginModuleHooks.onConnectFailed);
}

// A login that could not go on: the dialog shows why and takes input again
// (a negative code re-enables it).
void ReportLoginFailure(const char* text, int32_t code)
{
    if (LoginStatusSink) {
        LoginStatusSink->SetStatus(text, code < 0 ? code : -1);
        LoginStatusSink->SetProgress(TLoginStep::Failed);
    }
    WriteLog("%s", text);
    EndSwitchOnFailure(text);
}

void ReportWithCode(TextId textId, int32_t code)
{
    char status[300];
    std::snprintf(status, sizeof(status), "%.100s %d!", GetLangText(textId), code);
    ReportLoginFailure(status, code);
}

void Report(TextId textId)
{
    char status[300];
    std::snprintf(status, sizeof(status), "%.200s!", GetLangText(textId));
    ReportLoginFailure(status, -1);
}

// The pinning checks before the user login: 0 when they pass or no token
// is stored, else the text id of the failure.
TextId CheckPinning()
{
    const std::string token = ReadLoginToken(KeptPinningValue(LoginSettings.profileSystemId));
    if (token.empty())
        return txt::NoText;
    X509* certificate = TccLink->PeerCertificate();
    char fingerprint[96];
    if (!certificate || !CertFingerprintText(certificate, fingerprint, sizeof(fingerprint)) ||
        token != fingerprint)
        return txt::CertFingerprintMismatch;
    return CheckCertChainWithBrokerCa(certificate) == 1 ? txt::NoText : txt::CertRootNotTrusted;
}

std::string PublicAddress()
{
    TRegIniPtr root = OpenRootIni();
    return root ? root->ReadString("Login", "ExternalLocalIP", "") : std::string();
}

// Maps the host through the proxy tunnel and connects the link to the
// mapping on 127.0.0.1; the TLS peer name stays the host's.
int32_t ConnectThroughTunnel(KvtSockCli& link, const char* host, uint16_t port, int32_t& mapping)
{
    int32_t result = StartTunnel();
    if (result == 0)
        result = CreateLinkMapping(&mapping, host, port);
    if (result != 0)
        return result;
    const uint16_t localPort = LinkMappingPort(mapping);
    return localPort != 0 ? link.ConnectIp(TextToIp("127.0.0.1"), localPort, 0) : -1;
}

void ConnectTrade(int which)
{
    LoginRequest = kLoginRequestNone;
    if (LoginStatusSink)
        LoginStatusSink->SetStatus(GetLangText(txt::LoggingIn), 0);
    if (which == 2)
        CallHook(LoginModuleHooks.updateMultiServerSwitching);
    if (UserLoginStatus == UserStatus::LoggedOut || UserLoginStatus == UserStatus::Refused) {
        // The last connection is still closing: its close brings the state
        // back to idle, and the connect is taken up at a later poll.
        LoginRequest = kLoginRequestConnect;
        return;
    }
    if (UserLoginStatus != UserStatus::Idle || !TccLink)
        return;
    const int32_t index = TradeHosts.hostIndex;
    if (!TradeHosts.list || index < 0 || index >= static_cast<int32_t>(TradeHosts.list->size())) {
        WriteLog("Tcc Connect%d: no host #%d", which, index);
        ReportWithCode(txt::UnableToConnectError, -1);
        return;
    }
    const TServerHost& entry = (*TradeHosts.list)[static_cast<size_t>(index)];
    TTccLink& link = *TccLink;
    link.EnableSsl(LoginSettings.traderLink.sslEnabled);
    link.SetSslOptions(SSL_OP_NO_SSLv3); // SSLv2 no longer exists to switch off
    link.SetSocketBuffers(LoginSettings.traderLink.recvBufferSize, LoginSettings.traderLink.sendBufferSize);
    link.AllowUnencryptedPassword(LoginSettings.allowUnencryptedLinks);
    // The certificate must name the host the user chose.
    link.SetPeerName(entry.host);
    const int now = static_cast<int>(qm::NowSeconds());
    int32_t result = 0;
    if (ProxyTunnelInUse()) {
        result = ConnectThroughTunnel(link, entry.host, entry.port, TunnelMappingHandles[kTunnelTradeLink]);
    } else {
        if (which == 1)
            DebugPrint("Connect1:%d", now);
        else
            DebugPrint("[Connect2:%d] #%d, %s", now, index, entry.host);
        result = link.ConnectHost(entry.host, entry.port, 0);
    }
    if (result == 0) {
        UserLoginStatus = UserStatus::Connecting;
        Progress(TLoginStep::Connecting);
    }
    WriteLog("Tcc Connect%d[%d]:  #%d, %s", which, now, index, entry.host);
    if (result != 0) {
        TunnelLinkClosed(kTunnelTradeLink); // no close event will come for it
        ReportWithCode(txt::UnableToConnectError, result);
    }
}

// A login the terminal itself gives up: the connection goes, and its close
// brings the state back to idle without a second report.
void EndLoginAttempt()
{
    UserLoginStatus = UserStatus::Refused;
    AccLoginStatus = AccStatus::Released;
    TccLink->Disconnect();
}

void OnTradeSocketError()
{
    if (UserLoginStatus != UserStatus::Connecting && UserLoginStatus != UserStatus::Connected &&
        UserLoginStatus != UserStatus::LoginSent && UserLoginStatus != UserStatus::LoggingOut)
        return;
    UserLoginStatus = UserStatus::Idle;
    // The login is usable again at once; a new connect must find no
    // mapping of this one left.
    TunnelLinkClosed(kTunnelTradeLink);
    ReportWithCode(txt::UnableToConnectError, TccLink->LastSocketError);
    TradeHosts.reloginMark = kReloginBroken;
    if (LoginSession.reloginMode == 4)
        LoginSession.reloginMode = 3;
}

void OnTradeClosed()
{
    const UserStatus was = UserLoginStatus;
    if (was == UserStatus::LoggedIn) {
        WriteLog("CheckLoginTS:  result == CLOSED, UserLoginStatus = LOGGED_IN!");
        CallHook(LoginLinkHooks.logoutForRelogin);
        LoginSession.reloginWanted = true;
    } else if (was == UserStatus::Connecting || was == UserStatus::Connected ||
               was == UserStatus::LoginSent) {
        // A close before the answer: the server hung up, or the link's
        // login time-out gave up on a server that never answered.
        const bool timedOut = was == UserStatus::LoginSent &&
                              qm::NowSeconds() - TccLink->ConnectedTime() >= TTccLink::kLoginTimeoutSeconds;
        Report(timedOut ? txt::NoAnswerFromServerLogin : txt::ConnectionClosedDuringLogin);
    }
    UserLoginStatus = UserStatus::Idle;
    AccLoginStatus = AccStatus::Released;
    LoginSession.chartLinkReceived = false;
    CloudState.profileLinksSettled = false;
    LoginModuleHooks.traderApiLinkStatus.Emit(80);
    TunnelLinkClosed(kTunnelTradeLink);
    if (LoginSession.redirectReconnect) {
        Connect2();
        LoginSession.redirectReconnect = false;
    }
    if (SwitchSystemState == SwitchState::Requested)
        SwitchSystemState = SwitchState::LinkClosed;
    CallHook(LoginModuleHooks.onLogoutDone);
}

// Runs one step of the poll; an exception of the program's type is logged
// and shown, and the next step still runs.
template <typename Step> void RunStep(const char* name, Step step)
{
    try {
        step();
    } catch (const VQException& exception) {
        WriteLog("LoginReqPoll %s Exception: %s", name, exception.what());
        char text[200];
        std::snprintf(text, sizeof(text), "LoginReqPoll Exception:  %s Exception!", name);
        qm::ModalInPollScope listed(qm::TModalInPoll::LoginPollException);
        AppMessageBox(text, "LoginReqPollExc", kMbOk);
    }
}

int SlotOfCode(int16_t code)
{
    const TLinkDescriptor* link = LinkOfCode(code);
    return link ? link->kind : -1;
}

bool IsClosedLink(int slot)
{
    return LinkSlots[slot] && LinkSlots[slot]->IsClosed();
}

void AddHostText(const char* text)
{
    TServerHost entry;
    ParseLoginHost(text, entry);
    TradeHosts.list->push_back(entry);
}

// Adds the items of a JSON array of host texts when `index` is within it.
void AddHostListJson(const char* json, int32_t index)
{
    std::unique_ptr<cJSON, void (*)(cJSON*)> root(cJSON_Parse(json), cJSON_Delete);
    if (!root || !cJSON_IsArray(root.get()) || index >= cJSON_GetArraySize(root.get()))
        return;
    const cJSON* item = nullptr;
    cJSON_ArrayForEach(item, root.get())
    {
        if (cJSON_IsString(item) && item->valuestring)
            AddHostText(item->valuestring);
    }
}

void StoreSessionSecrets(const char* sessionPassword, const char* loginKey)
{
    char sealed[512];
    EncryptPassword(sessionPassword, sealed, sizeof(sealed));
    LoginSession.sessionPassword = sealed;
    EncryptPassword(loginKey, sealed, sizeof(sealed));
    LoginSession.loginKey = sealed;
}

void AttachTradeLink(TTccLink& link)
{
    link.SetReplyHostList(LoginHostLists ? &LoginHostLists->work : nullptr);
    TTccSessionHooks& hooks = link.Session();
    hooks.wipeSessionPassword = [] { WipeSessionSecrets(); };
    hooks.storeSessionSecrets = StoreSessionSecrets;
    hooks.onUserLoginResult = OnUserLoginResult;
    hooks.onAccAccessResult = OnAccAccessResult;
    hooks.onUserLogoutResult = OnUserLogoutResult;
    hooks.onAccReleaseResult = OnAccReleaseResult;
    hooks.onLinkAddresses = OnLinkAddresses;
    hooks.readLoginProfileList = ReadLoginProfileList;
    hooks.setServerTimeOffset = [](int64_t receiveTime, int32_t serverClock) {
        CallHook(LoginLinkHooks.setServerTimeOffset, receiveTime, serverClock);
    };
    hooks.isProfileLogin = [] { return HasRight(Right::ProfileLogin); };
    link.Data().loginNotice = OnLoginNotice;
    link.Data().systemList = OnSystemList;
    link.Data().clientAccounts = [](int32_t count, const char* accounts) {
        CallHook(LoginMainHooks.setClientAccountList, count, accounts);
    };
    AttachPswChange(link);
    AttachChallenge(link);
    AttachDeviceList(link);
    link.SetPasswordReader(
        [](char(&field)[16]) { DecryptPassword(field, sizeof(field), LoginSession.password.c_str()); });
}

int InitLogin()
{
    const int result = InitLoginReq();
    TradeHosts = TLinkHosts{&LoginHostLists->trade};
    TServerHostList* lists[kLinkKindCount] = {&LoginHostLists->price, &LoginHostLists->longPrice,
                                              &LoginHostLists->information, &LoginHostLists->marginCheck,
                                              &LoginHostLists->tradeBlotter};
    for (int kind = 0; kind < kLinkKindCount; ++kind)
        OtherHosts[kind] = TLinkHosts{lists[kind]};
    HttportLoad(); // without the library the tunnel is never used
    GetDeviceSerial(DeviceId, sizeof(DeviceId));
    return result;
}

void FreeLogin()
{
    FreeCloudClient();
    TradeHosts = TLinkHosts();
    for (TLinkHosts& hosts : OtherHosts)
        hosts = TLinkHosts();
    FreeProxyTunnel();
    FreeLoginReq();
}

} // namespace

const char* LoginDeviceId()
{
    return DeviceId;
}

void WipeSessionSecrets()
{
    OPENSSL_cleanse(LoginSession.sessionPassword.data(), LoginSession.sessionPassword.size());
    LoginSession.sessionPassword.clear();
    OPENSSL_cleanse(LoginSession.loginKey.data(), LoginSession.loginKey.size());
    LoginSession.loginKey.clear();
}

void WipeStoredPassword()
{
    OPENSSL_cleanse(LoginSession.password.data(), LoginSession.password.size());
    LoginSession.password.clear();
    WipeSessionSecrets();
}

void InstallLoginReq(qm::Installation& program)
{
    LinkSetHooks.initLoginReq = InitLogin;
    LinkSetHooks.freeLoginReq = FreeLogin;
    ConnectNewest(program, LinkSetHooks.attachTradeLink, LoginHandlersAttach, AttachTradeLink,
                  TLinkSetHooks::kRankLoginHandlers);
    // A box opened by a step runs a nested loop that polls again; the outer
    // poll finishes first.
    program.Assign(LinkSetHooks.loginReqPoll, qm::loop::OutermostOnly(program, LoginReqPoll));
    LinkSetHooks.showLoginBox = ShowLoginBox;
    LinkSetHooks.userLogout = UserLogout;
    LinkSetHooks.pollCloudClient = PollCloudClient;
    LinkSetHooks.getConnectionText = [](char* text, int size) {
        GetConnectionText(LoginSession.userId, HasRight(Right::HideServerDetails), text, size);
    };
    TradeCertReader.commonName = [](char* buffer, int size) {
        return TccLink && TccLink->TlsOn() ? TccLink->GetPeerCommonName(buffer, size) : -1;
    };
    TradeCertReader.unitName = [](char* buffer, int size) {
        return TccLink && TccLink->TlsOn() ? TccLink->GetPeerOrganizationalUnitName(buffer, size) : -1;
    };
}

void LoginReqPoll()
{
    RunStep("UserLoginReq", [] {
        if (LoginRequest == kLoginRequestProfileReady)
            UserLoginReq();
        if (LoginRequest == kLoginRequestConnect)
            Connect1();
    });
    RunStep("CheckLoginTS", CheckLoginTS);
    RunStep("CheckLoginNonTS", [] { CallHook(LoginLinkHooks.checkLoginNonTS); });
    RunStep("CheckIdleTime", [] { CallHook(LoginLinkHooks.checkIdleTime); });
    RunStep("CheckRelogin", [] { CallHook(LoginLinkHooks.checkRelogin); });
    RunStep("CheckUserStatus", [] { CallHook(LoginLinkHooks.checkUserStatus); });
    RunStep("CheckCtpAutoShowLoginBox", [] { CallHook(LoginLinkHooks.checkCtpAutoShowLoginBox); });
    PushLogUserTag();
}

void PushLogUserTag()
{
    char serverName[256] = "";
    if (!TccLink || !TccLink->TlsOn() || TccLink->GetPeerCommonName(serverName, sizeof serverName) != 0)
        serverName[0] = '\0';
    const std::string account =
        CliIsAccLoggedIn() ? std::string(ClientAcc.AccNo, strnlen(ClientAcc.AccNo, sizeof ClientAcc.AccNo))
                           : std::string();
    qm::SetLogUserTag(account, serverName);
}

void ShowLoginBox()
{
    if (UserLoginStatus != UserStatus::Idle && UserLoginStatus != UserStatus::LoggedOut &&
        UserLoginStatus != UserStatus::Refused) {
        SessionNoticeHost->Queue(GetLangText(txt::StillLoggedLogoutFirst), GetLangText(txt::Login));
        return;
    }
    if (TRegIniPtr root = OpenRootIni())
        ReadLoginSettings(*root);
    if (!LoginStatusSink || !LoginStatusSink->ShowLogin(LoginSettings.userId.c_str(),
                                                        MachineOptions.AutoRelogin, LoginSettings.defPort80))
        return;
    if (TRegIniPtr root = OpenRootIni()) {
        WriteLoginSettings(*root, LoginStatusSink->IsDemoLogin(), LoginSystemId);
        (void)CloseIni(std::move(root)); // a failed save is in the program log
    }
    IdleTime.Start();
    LoginSession.reloginMode = 0;
}

void SetLoginHosts(const char* host, const char* host2, const char* host3, const char* userId, char* password,
                   bool autoRelogin, bool port80, const char* hostListJson, int32_t hostIndex,
                   bool passwordIsEncrypted)
{
    if (!TradeHosts.list)
        return;
    LoginSettings.defPort80 = port80;
    TradeHosts.list->clear();
    LoginSession.lastNotice[0] = '\0';
    LoginSession.noticePending = false;
    const char* hosts[3] = {host, host2, host3};
    for (int i = 0; i < 3; ++i)
        LoginSettings.traderHost[i] = std::string(hosts[i] ? hosts[i] : "").substr(0, 255);
    if (hostListJson && hostListJson[0] && hostIndex >= 0) {
        TradeHosts.hostIndex = TradeHosts.roundStart = hostIndex;
        AddHostListJson(hostListJson, hostIndex);
    } else {
        for (const char* text : hosts) {
            if (text && text[0])
                AddHostText(text);
        }
        TradeHosts.hostIndex = TradeHosts.roundStart = 0;
    }
    std::snprintf(LoginSession.userId, sizeof(LoginSession.userId), "%.16s", userId ? userId : "");
    if (!passwordIsEncrypted) {
        char sealed[512];
        EncryptPassword(password ? password : "", sealed, sizeof(sealed));
        LoginSession.password = sealed;
        if (password)
            OPENSSL_cleanse(password, std::strlen(password));
    } else {
        LoginSession.password = password ? password : "";
    }
    MachineOptions.AutoRelogin = autoRelogin;
    SaveAutoRelogin();
}

void UserLoginReq()
{
    if (LoginStatusSink)
        LoginStatusSink->OnLoginRequest();
}

void Connect1()
{
    ConnectTrade(1);
}

void Connect2()
{
    ConnectTrade(2);
}

void CheckLoginTS()
{
    if (!TccLink || TccLink->LinkEvent == kLinkEventNone)
        return;
    const uint8_t event = TccLink->LinkEvent;
    TccLink->LinkEvent = kLinkEventNone;
    switch (event) {
    case kLinkEventConnected:
        UserLoginStatus = UserStatus::Connected;
        TradeHosts.reloginMark = kReloginNone;
        Progress(TLoginStep::Connected);
        SendLogin();
        break;
    case kLinkEventSocketError:
        OnTradeSocketError();
        break;
    case kLinkEventLoggedOut:
        // The logout reply has usually moved the state on to 7 already; the
        // connection must still go, or no later login could connect.
        if (UserLoginStatus == UserStatus::LoggedIn || UserLoginStatus == UserStatus::LoggingOut ||
            UserLoginStatus == UserStatus::LoggedOut)
            TccLink->Disconnect();
        UserLoginStatus = UserStatus::LoggedOut;
        AccLoginStatus = AccStatus::Released;
        break;
    case kLinkEventClosed:
        OnTradeClosed();
        break;
    default:
        break; // accepted and refused were judged by the reply handler
    }
}

void SendLogin()
{
    if (!TccLink)
        return;
    if (const TextId failure = CheckPinning(); failure != txt::NoText) {
        // Pinning guards the password: a failed check refuses the login.
        Report(failure);
        EndLoginAttempt();
        return;
    }
    const int32_t now = static_cast<int32_t>(qm::NowSeconds());
    char loginKey[101] = {};
    LoginKey(LoginSession.userId, now, loginKey, sizeof(loginKey));
    char mac[kDeviceTextSize];
    char localIp[kDeviceTextSize];
    char terminal[kDeviceTextSize];
    GetMacAddress(mac);
    GetLocalIp(localIp);
    GetTerminalInfo(terminal);
    const std::string publicIp = PublicAddress();

    TUserLoginRequest request{};
    std::memcpy(request.userId, LoginSession.userId, sizeof(request.userId));
    request.appId = kAppId;
    request.version = kTerminalVersion;
    request.release = kTerminalRelease;
    request.build = kTerminalBuild;
    request.language = static_cast<int8_t>(CurrentLanguage());
    LoginSession.loginLanguage = request.language;
    request.readPassword = [](char(&field)[16]) {
        DecryptPassword(field, sizeof(field), LoginSession.password.c_str());
    };
    request.terminalInfo = terminal;
    request.macAddress = mac;
    request.publicIp = publicIp.c_str();
    request.localIp = localIp;
    request.time = now;
    request.loginKey = loginKey;
    request.deviceId = DeviceId;
    const int32_t result = TccLink->SendUserLogin(request);
    OPENSSL_cleanse(loginKey, sizeof(loginKey));
    if (result != 0) {
        WriteLog("SendLogin! %d", result);
        if (result == kTccPasswordNeedsTls)
            Report(txt::PasswordNeedsTls);
        else
            ReportWithCode(txt::UnableSendLoginError, result);
        // Nothing would ever answer: end this attempt so that Login works again.
        EndLoginAttempt();
        return;
    }
    WriteLog("Tcc SendLogin[%d]", now);
    UserLoginStatus = UserStatus::LoginSent;
    Progress(TLoginStep::LoginSent);
    if (SpeedTest* client = CloudClient())
        client->CheckCloudLinksAgain();
}

void RequestServerAddress()
{
    if (!TccLink || UserLoginStatus != UserStatus::LoggedIn)
        return;
    auto request = [](int16_t code) {
        const int slot = SlotOfCode(code);
        if (IsClosedLink(slot) && TccLink->SendServerAddressReq(code) == 0)
            LinkLoginStatus[slot] = LinkStatus::AddressRequested;
    };
    request(kLinkCodePrice);
    request(kLinkCodeLongPrice);
    request(kLinkCodeInformation);
    // The chart and further links keep no request state: a request that cannot
    // go out means the trade link is failing, and its close ends the login.
    (void)TccLink->SendServerAddressReq(kLinkCodeChart);
    (void)TccLink->SendServerAddressReq(kLinkCodeFurther);
    if (HasRight(Right::Administrator)) {
        request(kLinkCodeMarginCheck);
        request(kLinkCodeTradeBlotter);
    }
}

void OnLinkAddresses(int16_t code, const char* host, uint16_t port, int32_t returnCode, const char* text)
{
    const int slot = SlotOfCode(code);
    if (returnCode != 0) {
        // A refused reply carries no addresses: the work list still holds
        // another kind's, which must not be connected to.
        WriteLog("Server Address %d Refused: %d %s", code, returnCode, text);
        if (slot >= 0 && LinkLoginStatus[slot] == LinkStatus::AddressRequested)
            LinkLoginStatus[slot] = LinkStatus::Idle;
        return;
    }
    if (!LoginHostLists)
        return;
    switch (code) {
    case kLinkCodePrice:
    case kLinkCodeLongPrice:
    case kLinkCodeInformation:
        if (IsClosedLink(slot)) {
            // With server navigation the chosen group gives the hosts, or the
            // navigation page does and connects the link later.
            int32_t loaded = kNavHostsNotUsed;
            if (HasRight(Right::ServerNavigation)) {
                NavAddressReceived(code);
                loaded = ServerNav.useManualServer ? LoadNavigationGroupHosts(code) : kNavHostsLater;
            }
            if (loaded != 0)
                CopyHostList(*OtherHosts[slot].list, LoginHostLists->work, false);
            if (std::strcmp(text, "ProServerLinkGroup") != 0)
                OtherHosts[slot].hostIndex = 0;
            // A chosen group that cannot be loaded leaves the trade server's
            // addresses: connect to them rather than leave the link down.
            if (loaded != kNavHostsLater)
                RequestLinkAddress(code);
        }
        break;
    case kLinkCodeMarginCheck:
    case kLinkCodeTradeBlotter:
        if (IsClosedLink(slot) && HasRight(Right::Administrator)) {
            CopyHostList(*OtherHosts[slot].list, LoginHostLists->work, true);
            OtherHosts[slot].hostIndex = 0;
            RequestLinkAddress(code);
        }
        break;
    case kLinkCodeChart:
        std::snprintf(LoginSession.chartHost, sizeof(LoginSession.chartHost), "%.255s", host);
        LoginSession.chartLinkReceived = true;
        DebugPrint("Tcc Chart Link:%s", LoginSession.chartHost);
        if (HasRight(Right::ProfileChartLink))
            CallHook(LoginMainHooks.broadcastChartWebReady);
        break;
    default:
        break; // 101: accepted, not used
    }
}

void SetLinkHostIndex(int16_t code, int32_t index)
{
    const int slot = SlotOfCode(code);
    if (slot >= 0)
        OtherHosts[slot].hostIndex = index;
}

void RequestLinkAddress(int16_t code)
{
    const int slot = SlotOfCode(code);
    if (slot < 0 || !IsClosedLink(slot))
        return;
    const TLinkSettings* settings[kLinkKindCount] = {
        &LoginSettings.priceLink, &LoginSettings.longPriceLink, &LoginSettings.informationLink,
        &LoginSettings.marginCheckLink, &LoginSettings.tradeBlotterLink};
    KvtSockCli& link = *LinkSlots[slot];
    if (slot == kLinkMarginCheck || slot == kLinkTradeBlotter) {
        if (!HasRight(Right::Administrator) || (slot == kLinkTradeBlotter && !HasRight(Right::TradeBlotter)))
            return;
    } else {
        link.SetFrameEncoding(settings[slot]->ascMode ? kFrameText : kFrameBinary);
    }
    // Every link checks its server's certificate as the trade link does.
    link.EnableSsl(settings[slot]->sslEnabled);
    link.SetSslOptions(SSL_OP_NO_SSLv3);
    link.SetSockRecvBuf(static_cast<uint32_t>(settings[slot]->recvBufferSize));
    link.SetSockSendBuf(static_cast<uint32_t>(settings[slot]->sendBufferSize));
    if (ConnectLinkHost(&link, *OtherHosts[slot].list, kLinkTable[slot].defaultPort,
                        OtherHosts[slot].hostIndex, TunnelMappingHandles[kLinkTable[slot].tunnelSlot]) == 0)
        LinkLoginStatus[slot] = LinkStatus::Connecting;
    CallHook(LoginLinkHooks.resetLinkRequests, slot);
}

bool CloseLinkOutsideSession(int kind, KvtSockCli& link)
{
    if (UserLoginStatus == UserStatus::LoggedIn)
        return false;
    LinkLoginStatus[kind] = LinkStatus::LoggedOut;
    (void)link.Disconnect(); // a link already closing needs nothing more
    WriteLog("%s connected outside a session: closed without login", kLinkTable[kind].logName);
    return true;
}

int32_t ConnectLinkHost(KvtSockCli* link, const TServerHostList& list, uint16_t defaultPort, int32_t index,
                        int32_t& mapping)
{
    if (!link || index < 0 || index >= static_cast<int32_t>(list.size()))
        return -1;
    const TServerHost& entry = list[static_cast<size_t>(index)];
    char host[256];
    if (entry.host[0])
        std::snprintf(host, sizeof(host), "%s", entry.host);
    else
        GetCurrentTradeHost(host, sizeof(host));
    const uint16_t port = entry.port != 0 ? entry.port : defaultPort;
    link->SetPeerName(host);
    if (ProxyTunnelInUse())
        return ConnectThroughTunnel(*link, host, port, mapping);
    return link->ConnectHost(host, port, 0);
}

void CopyHostList(TServerHostList& target, const TServerHostList& source, bool isMarginOrBlotter)
{
    target = source;
    if (LoginSettings.defPort80 && !isMarginOrBlotter) {
        for (TServerHost& entry : target)
            entry.port = 80;
    }
}

void GetCurrentTradeHost(char* text, int size)
{
    if (size <= 0)
        return;
    const int32_t index = TradeHosts.hostIndex;
    if (TradeHosts.list && index >= 0 && index < static_cast<int32_t>(TradeHosts.list->size()))
        std::snprintf(text, static_cast<size_t>(size), "%s",
                      (*TradeHosts.list)[static_cast<size_t>(index)].host);
    else
        text[0] = '\0';
}
