// The login state machine: connects the trade link to the chosen trade host,
// sends the user login and, once the user is logged in, asks the trade server
// for the addresses of the other servers. It owns the session values that the
// rest of the program reads (the state bytes are in links/Loginstate.h). It
// never blocks: `LoginReqPoll` runs once per main poll step, after every link
// was polled, and reacts to the trade link's last event.
#pragma once

#include <cstdint>
#include <string>

#include "Programversion.h"
#include "links/Linktable.h"
#include "links/Serverhost.h"

class KvtSockCli;
namespace qm {
class Installation;
}

// Values of LoginRequest (links/Loginstate.h).
enum : uint8_t {
    kLoginRequestNone = 0,
    kLoginRequestProfileLoad = 1,  // the dialog asks the cloud for profiles
    kLoginRequestProfileWork = 2,  // cloud client: refresh without a pending login
    kLoginRequestProfileReady = 4, // a chosen profile: the dialog takes Login
    kLoginRequestPending = 5,      // Login pressed: the cloud client prepares the hosts
    kLoginRequestCloudStarted = 7,
    kLoginRequestCloudRefresh = 8,
    kLoginRequestCloudSent = 9,
    kLoginRequestDone = 10,    // the login was accepted
    kLoginRequestConnect = 11, // the hosts are ready: connect
};

// ReloginMark of a link's host tracking.
enum : int32_t {
    kReloginNone = 0,
    kReloginBroken = 1,
    kReloginIssued = 2,
    kReloginRoundEnded = 3,
};

// Host tracking of one link.
struct TLinkHosts {
    TServerHostList* list = nullptr;
    int32_t hostIndex = 0;
    int32_t roundStart = 0;
    int32_t reloginMark = kReloginNone;
};

// Session values of the logged-in user.
struct TLoginSession {
    char userId[17] = {};
    // Kept only encrypted (EncryptPassword): the login password, the
    // single-sign-on token (tag 655) and the other links' login key (tag 507).
    std::string password;
    std::string sessionPassword;
    std::string loginKey;
    double serverVersion = 0;
    double serverRelease = 0;
    char serverText[257] = {}; // tag 556
    int32_t value596 = 1;
    // The language the login asked for: the server's texts come in it.
    int32_t loginLanguage = 0;
    int32_t serverLoginTime = 0; // the session time of web queries and the other logins
    char lastNotice[1001] = {};
    bool noticePending = false; // the dialog shows the last notice when it is open
    int32_t reloginMode = 0;    // 0 none, 3 relogin due, 4 relogin running
    bool reloginWanted = false;
    int32_t redirectCount = 0;
    bool redirectReconnect = false;
    char chartHost[256] = {};
    bool chartLinkReceived = false;
};

constexpr int32_t kRedirectLimit = 5;
constexpr int16_t kAppId = 3;
constexpr double kTerminalVersion = 1.0;
constexpr double kTerminalRelease = kProgramRelease;
constexpr double kTerminalBuild = kProgramBuild;

extern TLoginSession LoginSession;
// Host tracking of the trade link (the other links' sets join with them).
extern TLinkHosts TradeHosts;
// Host tracking of the other links, by TLinkKind.
extern TLinkHosts OtherHosts[kLinkKindCount];

// Installs the login's hooks on the link set and the trade link; its
// handlers go on every trade link attached while `program` stands (the
// newest installation's, when several do).
void InstallLoginReq(qm::Installation& program);

// One step: a pending connect, the trade link's event, then the link checks.
void LoginReqPoll();
// Pushes the log's user tag (the accessed account at the trade server's
// certificate name) after a change of either.
void PushLogUserTag();
// The Login menu entry: the dialog, unless a user is still logged in.
void ShowLoginBox();
// The dialog's Login press: the hosts, the user and the password. The
// password text is wiped once kept (encrypted) unless it was given encrypted.
void SetLoginHosts(const char* host, const char* host2, const char* host3, const char* userId, char* password,
                   bool autoRelogin, bool port80, const char* hostListJson, int32_t hostIndex,
                   bool passwordIsEncrypted);
void UserLoginReq();
void Connect1();
void Connect2();
void CheckLoginTS();
void SendLogin();

void RequestServerAddress();
void OnLinkAddresses(int16_t code, const char* host, uint16_t port, int32_t returnCode, const char* text);
void RequestLinkAddress(int16_t code);
// Closes, without its login, a link other than the trade link that
// connected while no user is logged in: such a link logs in with the
// logged-in session's user id and login key, and between two sessions the id
// may be the next user's while the key is still the last one's (a refused
// login would end the next session). Its close marks nothing, and the next
// session's login brings it up again. True when the link was closed.
bool CloseLinkOutsideSession(int kind, KvtSockCli& link);
// The host index of a price-side link (83, 87, 88) for its next connect.
void SetLinkHostIndex(int16_t code, int32_t index);
// Connects a link to the host at `index` of its list (an empty host: the
// trade host; port 0: `defaultPort`), through the proxy tunnel when it is in
// use (`mapping` keeps the link's mapping). The connect result; -1 when the
// index is beyond the list.
[[nodiscard]] int32_t ConnectLinkHost(KvtSockCli* link, const TServerHostList& list, uint16_t defaultPort,
                                      int32_t index, int32_t& mapping);
void CopyHostList(TServerHostList& target, const TServerHostList& source, bool isMarginOrBlotter);
void GetCurrentTradeHost(char* text, int size);
// Wipes the stored session password and login key.
void WipeSessionSecrets();
// This device's identifier, as the user login sends it.
const char* LoginDeviceId();
// Wipes every stored secret of the session, the login password included;
// the first step of the program's shut-down.
void WipeStoredPassword();
