// TTccLink: the connection to the trade server. The link set creates one,
// polls it, and the login state machine (session/) connects, logs in and
// reconnects it. This unit holds the class, its socket events and the session
// requests: user login 3101, user logout 3102, account access 3121, account
// release 3122 and server address 3164. Every received message is routed by
// its class and id to a handler in its area's unit (Tccroutes.h).
//
// The replies reach the login state machine, which sits above the links,
// through TTccSessionHooks.
#pragma once

#include <openssl/x509.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/Kvtsockcli.h"
#include "core/Signal.h"
#include "links/Linktable.h"
#include "links/Serverhost.h"
#include "links/Tccdata.h"

class TMsgData;
struct TAccOrder;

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

// Message ids of the trade link.
enum : uint16_t {
    kMsgUserLogin = 3101,
    kMsgUserLogout = 3102,
    kMsgOrder = 3103,
    kMsgAccInfo = 3105,
    kMsgAccBal = 3106,
    kMsgAccPos = 3107,
    kMsgAccOrder = 3108,
    kMsgTrade = 3109,
    kMsgCcyRate = 3112,
    kMsgCompanyTrade = 3113,
    kMsgAccMargin = 3115,
    kMsgAccInfoUpdate = 3116,
    kMsgAccBalUpdate = 3117,
    kMsgAccPosUpdate = 3118,
    kMsgOrderUpdate = 3119,
    kMsgAccAccess = 3121,
    kMsgAccRelease = 3122,
    kMsgCashChange = 3123,
    kMsgMarketControl = 3125,
    kMsgAccControlQuery = 3128,
    kMsgAccControlPush = 3129,
    kMsgAccControl = 3130,
    kMsgMarketStatus = 3131,
    kMsgCreditLimit = 3132,
    kMsgMaxMargin = 3133,
    kMsgTradeAction = 3135,
    kMsgMaxLoan = 3136,
    kMsgDealOrderQuery = 3137,
    kMsgOrderList = 3138,
    kMsgDealOrderReply = 3139,
    kMsgAdminMsg = 3140,
    kMsgTradeConfMark = 3142,
    kMsgApprovalQuery = 3143,
    kMsgApprovalUpdate = 3144,
    kMsgApprovalAction = 3145,
    kMsgAEInfoQuery = 3146,
    kMsgAEOrder = 3147,
    kMsgTradingLimit = 3148,
    kMsgPasswordChange = 3161,
    kMsgGeneralMessage = 3162,
    kMsgTradeQuoteRequest = 3163,
    kMsgServerAddress = 3164,
    kMsgBusinessDate = 3165,
    kMsgTrade2 = 3166,
    kMsgAccQuery = 3167,
    kMsgQuoteRequestPush = 3168,
    kMsgWebCategory = 3170,
    kMsgTradeUpdate = 3171,
    kMsgTradeClass = 3173,
    kMsgBrokerQueue = 3174,
    kMsgTradeReset = 3176,
    kMsgTextQuery = 3177,
    kMsgOddLotList = 3178,
    kMsgPosChange = 3179,
    kMsgReallocTrade = 3180,
    kMsgLoadTrades = 3181,
    kMsgReloadTrades = 3182,
    kMsgTradeReport = 3183,
    kMsgTradeConfNotice = 3184,
    kMsgTradeConfNotice2 = 3185,
    kMsgLoadDataReply = 3187,
    kMsgLoadDataEnd = 3188,
    kMsgLoadData = 3189,
    kMsgLoadAEDataEnd = 3190,
    kMsgLoadAEOrder = 3193,
    kMsgUserCtrl = 3195,
    kMsgChallenge = 3196,
    kMsgChangeLanguage = 3197,
    kMsgLoginNotice = 3198,
    kMsgChallengeState = 3200,
    kMsgChallengeResult = 3201,
    kMsgChallengeRenew = 3202,
    kMsgRemoveDevice = 3203,
    kMsgDeviceListQuery = 3204,
    kMsgDeviceList = 3205,
    kMsgSystemList = 3206,
    kMsgIdleTime = 3208,
    kMsgIdleNotice = 3209,
    kMsgTargetPos = 3214,
    kMsgClientAccList = 3215,
    kMsgTargetPosCancel = 3216,
    kMsgTargetPosUpdate = 3217,
    kMsgConfNewTradeUpdate = 3233,
    kMsgConfNewTrade = 3234,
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
    using OrderReplySignal = qm::Signal<void(uint8_t action, const char* account, const TAccOrder& order,
                                             int32_t code, const char* text, bool& handled)>;
    using OrderUpdateSignal = qm::Signal<void(uint8_t action, const char* account, const TAccOrder& order)>;
    // Who hears the order messages first: the change-order forms, waiting
    // for the answer to their own request, before the program-order window.
    enum TOrderListenerRank : int { kRankChangeOrderForms = 0, kRankProgramOrders = 1 };

    TTccLink();
    virtual ~TTccLink();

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

    // The order record on the wire: read by tag (any order), written in the
    // senders' fixed order with every text as fixed 16 bytes.
    static void GetOrderFields(const TMsgData& body, TAccOrder& order);
    [[nodiscard]] static int PutOrderFields(TMsgData& body, const TAccOrder& order);

    // Request senders (Tccsenders.cpp). Each answers 0 when the message was
    // queued; a negative value when the link cannot send, when a field does
    // not fit (nothing is sent then) or, for a body carrying the password,
    // when the link may not carry it (kTccPasswordNeedsTls).
    [[nodiscard]] int32_t SendOrderRequest(int32_t requestNo, const char* account, uint8_t requestType,
                                           const TAccOrder& order, int64_t tradeNo, int32_t priceDiff,
                                           int32_t qtyDiff, const char* text);
    [[nodiscard]] int32_t SendQuoteRequest(const char* product, int32_t qty, int8_t side);
    [[nodiscard]] int32_t SendTextQuery(const char* code, const char* query, int8_t kind);
    [[nodiscard]] int32_t SendPosChange(const char* account, const char* product, int8_t side, int32_t qty,
                                        int64_t amount, int8_t decimals, const char* remark);
    [[nodiscard]] int32_t SendCashChange(const char* account, int8_t direction, const char* currency,
                                         double amount, double value572, double value591, int8_t value592,
                                         const char* remark);
    [[nodiscard]] int32_t SendCreditLimit(const char* account, double limit);
    [[nodiscard]] int32_t SendMaxMargin(const char* account, double limit);
    [[nodiscard]] int32_t SendMaxLoan(const char* account, double limit);
    [[nodiscard]] int32_t SendTradingLimit(const char* account, double limit);
    [[nodiscard]] int32_t SendMarketControl(int8_t suspend);
    [[nodiscard]] int32_t SendAccControlQuery(const char* account);
    [[nodiscard]] int32_t SendAccControl(const char* account, int8_t accessLevel, int8_t kickOut);
    [[nodiscard]] int32_t SendAccQuery(const char* account);
    [[nodiscard]] int32_t SendPasswordChange(const char* userId, const char (&oldPassword)[16],
                                             const char (&newPassword)[16], int8_t value93);
    [[nodiscard]] int32_t SendTradeAction(const char* account, int8_t action, int8_t side,
                                          const char* product, int32_t qty, int32_t price, int64_t orderId,
                                          int8_t orderType, const char* ref2, int8_t decimals,
                                          int64_t tradeNo, const char* text);
    [[nodiscard]] int32_t SendReallocTrade(const char* account, const char* target, int8_t side,
                                           const char* product, int32_t qty, int32_t price, int64_t orderId,
                                           int32_t orderNo, const char* ref, const char* code548,
                                           int8_t decimals, int64_t tradeNo);
    [[nodiscard]] int32_t SendDealOrderQuery(const char* userId);
    [[nodiscard]] int32_t SendApprovalQuery(const char* userId);
    [[nodiscard]] int32_t SendApprovalAction(const char* userId, int8_t action, int8_t kind,
                                             const char* account, const TAccOrder& order, double amount,
                                             const char* reason);
    [[nodiscard]] int32_t SendTradeConfMark(int64_t tradeNo, const char* product, int8_t side,
                                            const char* code548, int8_t status);
    [[nodiscard]] int32_t SendAdminMsg(const char* userId, int8_t type, const char* message);
    [[nodiscard]] int32_t SendLoadTrades(int32_t value44);
    [[nodiscard]] int32_t SendReloadTrades(int32_t value44);
    [[nodiscard]] int32_t SendAEInfoQuery();
    [[nodiscard]] int32_t SendLoadData(const char* account, const char* aeId, int32_t mask, int32_t value67,
                                       int32_t value609, int8_t value586);
    [[nodiscard]] int32_t SendLoadAEOrder(const char* account, int32_t orderNo, int8_t status);
    [[nodiscard]] int32_t SendTargetPos(int32_t requestNo, const char* account, const char* product,
                                        int8_t side, int32_t qty, double targetPrice, int8_t orderType);
    [[nodiscard]] int32_t SendTargetPosCancel(int8_t kind);
    [[nodiscard]] int32_t SendUserCtrl(const char* userId, uint8_t value90);
    [[nodiscard]] int32_t SendChallengeAnswer(int32_t challengeTime, const char* answer);
    [[nodiscard]] int32_t AckChallenge(int32_t requestNo, int8_t type, const char* response, int8_t mode);
    [[nodiscard]] int32_t SendChallengeRenew(int8_t type);
    [[nodiscard]] int32_t SendRemoveDevice(int8_t scope, const char* deviceId);
    [[nodiscard]] int32_t SendDeviceListQuery();
    [[nodiscard]] int32_t SendIdleTime(int32_t idleSeconds);
    [[nodiscard]] int32_t SendChangeLanguage(int8_t language);
    // Acknowledgements of sequenced pushes (class 3, the push's id).
    [[nodiscard]] int32_t AckTrade(int32_t sequence) { return AckSequence(kMsgTrade, sequence); }
    [[nodiscard]] int32_t AckTrade2(int32_t sequence) { return AckSequence(kMsgTrade2, sequence); }
    [[nodiscard]] int32_t AckTradeUpdate(int32_t sequence) { return AckSequence(kMsgTradeUpdate, sequence); }
    [[nodiscard]] int32_t AckTradeReport(int32_t sequence) { return AckSequence(kMsgTradeReport, sequence); }
    [[nodiscard]] int32_t AckCompanyTrade(int32_t sequence)
    {
        return AckSequence(kMsgCompanyTrade, sequence);
    }
    [[nodiscard]] int32_t AckCcyRate(uint16_t sequence);
    [[nodiscard]] int32_t AckAEOrder(const char* account, int32_t orderNo);
    [[nodiscard]] int32_t AckGeneralMessage(int32_t messageNo);

    // Where the password of a request body (tag 31) comes from: it fills the
    // 16-byte field, which the sender wipes right after writing it.
    void SetPasswordReader(std::function<void(char (&password)[16])> reader)
    {
        readPassword_ = std::move(reader);
    }
    // What the trade link's data messages need of the modules above it.
    TTccDataHooks& Data() { return data_; }
    // Expires when the link goes: listeners kept in a qm::Connections are
    // then not disconnected from its signals a second time.
    std::weak_ptr<const void> Lifetime() const { return lifetime_; }

    // Routes a received message to its handler (Tccdispatch.cpp).
    void OnMessage(int sock, uint16_t id, uint8_t msgClass, const uint8_t* body, uint16_t length);
    // Every message id and class that OnMessage routes to a handler.
    struct TRouteKey {
        uint16_t id;
        uint8_t msgClass;
    };
    static std::vector<TRouteKey> Routes();

    // The web links are complete (their run ended); the logout clean-up
    // clears it with ClearWebLinkRun.
    bool WebLinksComplete = false;
    void ClearWebLinkRun()
    {
        webLinkPending_ = false;
        WebLinksComplete = false;
    }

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
    [[nodiscard]] int32_t AckSequence(uint16_t id, int32_t sequence);
    friend class TTccRequest;

  protected:
    // Every sender's bytes leave through here; a test link overrides it to
    // keep the bodies.
    [[nodiscard]] virtual int32_t Transmit(uint16_t id, uint8_t msgClass, const void* payload,
                                           int32_t length);

  private:
    struct X509Free {
        void operator()(X509* certificate) const { X509_free(certificate); }
    };

    TTccSessionHooks session_;
    TTccDataHooks data_;
    std::function<void(char (&password)[16])> readPassword_;
    // The web-link run: a run of 3170 messages ends at the first other id.
    bool webLinkPending_ = false;
    TServerHostList* replyHostList_ = nullptr;
    bool allowUnencryptedPassword_ = false;
    std::unique_ptr<X509, X509Free> peerCert_;
    std::shared_ptr<const bool> lifetime_ = std::make_shared<const bool>(true);
};
