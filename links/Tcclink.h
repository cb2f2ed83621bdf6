// TTccLink: the connection to the trade server. The link set creates one,
// polls it, and the login state machine (session/) connects, logs in and
// reconnects it. This unit holds the class, its socket events and the session
// requests: user login 3101, user logout 3102, account access 3121, account
// release 3122 and server address 3164. Every received message is routed by
// the dispatcher (Tccdispatch.cpp) to a handler in its area's unit
// (Tcchandlers.h).
//
// The replies reach the login state machine, which sits above the links,
// through TTccSessionHooks.
#pragma once

#include <openssl/x509.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "core/Kvtsockcli.h"
#include "core/Signal.h"
#include "links/Linktable.h"
#include "links/Serverhost.h"

class TMsgData;

// Last event of a link, read and reset by the login checks.
enum : uint8_t {
    kLinkEventNone = 0,
    kLinkEventClosed = 1,
    kLinkEventConnected = 2,
    kLinkEventSocketError = 3,
    kLinkEventLoginAccepted = 4,
    kLinkEventLoginRefused = 5,
    kLinkEventLoggedOut = 6,
};

// Message ids of the session messages.
enum : uint16_t {
    kMsgUserLogin = 3101,
    kMsgUserLogout = 3102,
    kMsgAccAccess = 3121,
    kMsgAccRelease = 3122,
    kMsgServerAddress = 3164,
};

// Message classes on the trade link.
enum : uint8_t {
    kMsgClassRequest = 0, // request or push
    kMsgClassReply = 3,   // reply or acknowledgement
};

// SendUserLogin refuses to put the password on a link without TLS unless
// unencrypted links were explicitly allowed.
constexpr int32_t kTccPasswordNeedsTls = -2;

// The user login request (3101). `readPassword` fills the 16-byte password
// field (decrypted from its store); the link wipes the buffer after writing.
struct TUserLoginRequest {
    char userId[17];
    int16_t appId;
    double version;
    double release;
    double build;
    int8_t language;
    std::function<void(char (&password)[16])> readPassword;
    const char* terminalInfo;
    const char* macAddress;
    const char* publicIp;
    const char* localIp;
    int32_t time;
    const char* loginKey;
    const char* deviceId;
};

// Everything the user login reply (3101) hands to the login state machine.
struct TUserLoginResult {
    char userId[17];
    char redirectHost[101];
    uint16_t redirectPort;
    char systemId[101];
    uint32_t rights[8];
    int32_t rightsCount; // words carried by the reply, 0-8
    uint32_t optionBits;
    int32_t serverLoginTime;
    double version;
    double release;
    char serverText[257]; // tag 556, sent back in the other links' logins
    int32_t value596;
    char proof[101];
    bool proofPresent;
    int32_t returnCode;
    char resultText[1001];
};

struct TAccAccessResult {
    char account[17];
    uint16_t balanceCount;
    uint16_t positionCount;
    uint16_t orderCount;
    uint8_t flag;
    int32_t serverTime;
    int32_t returnCode;
    char resultText[1001];
};

// How the session replies reach the login state machine. Unset entries are
// skipped.
struct TTccSessionHooks {
    // Wipes the stored session password (the reply's first step).
    std::function<void()> wipeSessionPassword;
    // Keeps the session password (tag 655) and the other links' login key
    // (tag 507) encrypted; the link wipes its clear copies afterwards.
    std::function<void(const char* sessionPassword, const char* loginKey)> storeSessionSecrets;
    std::function<void(TUserLoginResult& result)> onUserLoginResult;
    std::function<void(const TAccAccessResult& result)> onAccAccessResult;
    std::function<void(int32_t code, const char* text)> onUserLogoutResult;
    std::function<void(int32_t code, const char* text)> onAccReleaseResult;
    // A server-address reply: the link code, the last address read (empty
    // when none), its port, the return code and the text.
    std::function<void(int16_t code, const char* host, uint16_t port, int32_t returnCode, const char* text)>
        onLinkAddresses;
    // The same, in profile login mode (right bit 199).
    std::function<void(int16_t code, const char* host, uint16_t port, int32_t returnCode, const char* text)>
        readLoginProfileList;
    // The server clock of an accepted login (tag 578) and the local receive time.
    std::function<void(int64_t receiveTime, int32_t serverClock)> setServerTimeOffset;
    // Right bit 199 of the logged-in user.
    std::function<bool()> isProfileLogin;
};

class TTccLink : public KvtSockCli {
  public:
    // Seconds a connected trade link may wait for the login reply.
    static constexpr int32_t kLoginTimeoutSeconds = 30;

    // Every order reply (3103) is heard before the reply pop-up; a listener
    // may set the handled flag, which the later ones see and which
    // suppresses the pop-up. Every order update push (3119) is heard too.
    using OrderReplySignal = qm::Signal<void(uint8_t action, const char* account, const void* order,
                                             int32_t code, const char* text, bool& handled)>;
    using OrderUpdateSignal = qm::Signal<void(uint8_t action, const char* account, const void* order)>;
    // Who hears the order messages first: the change-order forms, waiting
    // for the answer to their own request, before the program-order window.
    enum TOrderListenerRank : int { kRankChangeOrderForms = 0, kRankProgramOrders = 1 };

    TTccLink();
    ~TTccLink();

    // Disconnects the order listeners and installs the socket events.
    void Init();
    void SetSocketBuffers(int32_t recvSize, int32_t sendSize);

    TTccSessionHooks& Session() { return session_; }
    // The reply host list that server-address replies fill; null: ignored.
    void SetReplyHostList(TServerHostList* list) { replyHostList_ = list; }
    TServerHostList* ReplyHostList() const { return replyHostList_; }
    // Whether a password may travel on this link without TLS.
    void AllowUnencryptedPassword(bool allow) { allowUnencryptedPassword_ = allow; }
    // True when a request may carry the user's password on this connection.
    bool MayCarryPassword() const { return TlsOn() || allowUnencryptedPassword_; }
    // The server certificate of the current TLS connection (null without).
    X509* PeerCertificate() const { return peerCert_.get(); }

    [[nodiscard]] int32_t SendUserLogin(const TUserLoginRequest& request);
    [[nodiscard]] int32_t SendUserLogout();
    [[nodiscard]] int32_t SendAccAccess(const char* account, int8_t flag, int32_t value);
    [[nodiscard]] int32_t SendAccRelease();
    [[nodiscard]] int32_t SendServerAddressReq(int16_t linkCode);

    // Routes a received message to its handler (Tccdispatch.cpp).
    void OnMessage(int sock, uint16_t id, uint8_t msgClass, const uint8_t* body, uint16_t length);

    OrderReplySignal orderReplied;
    OrderUpdateSignal orderUpdated;
    uint8_t LinkEvent = kLinkEventNone;
    int32_t LastSocketError = 0;
    int32_t SockRecvBufSize = 0;
    int32_t SockSendBufSize = 0;

  private:
    void ConnectedEvent(int sock);
    void OnDisconnected(int sock);
    void OnSocketError(int sock, int32_t code);
    void OnDebug(int sock, const char* text);
    bool KeepPeerCertificate(X509* certificate);
    [[nodiscard]] int32_t SendBody(uint16_t id, const TMsgData& body);

    struct X509Free {
        void operator()(X509* certificate) const { X509_free(certificate); }
    };

    TTccSessionHooks session_;
    TServerHostList* replyHostList_ = nullptr;
    bool allowUnencryptedPassword_ = false;
    std::unique_ptr<X509, X509Free> peerCert_;
};
