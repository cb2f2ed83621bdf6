// TMccLink: the connection to the margin-check server, for dealers and
// account executives who watch the margin of many client accounts. The link
// set makes one; the login state machine (session/) connects it and logs it
// in (5009) for users with right bit 2. The server sends the user's accounts
// (5003) and AEs (5006), which the link subscribes to at once, their margin
// figures (replies 5004 and 5007, pushes 5011), the margin-call lists (5014,
// 5015) and an account's identity (5016). The margin lists and their checks
// belong to the dealer modules and are reached through TMccHooks.
//
// Every body is binary, whatever the link's frame encoding. The login key of
// the trade login (507) goes out only on a TLS connection, or where the user
// allowed unencrypted links.
#pragma once

#include <cstdint>
#include <functional>

#include "links/Mccdata.h"
#include "links/Serverlink.h"

class TMsgData;

enum : uint16_t {
    kMsgMgnUserQuery = 5002,
    kMsgMgnAccountEntry = 5003,
    kMsgMgnAccMargin = 5004,
    kMsgMgnUserQuery3 = 5005,
    kMsgMgnAEEntry = 5006,
    kMsgMgnAEMargin = 5007,
    kMsgMgnUserQuery2 = 5008,
    kMsgMgnLogin = 5009,
    kMsgMgnLogout = 5010,
    kMsgMgnAccUpdate = 5011,
    kMsgMgnCallList = 5014,
    kMsgMgnCallList2 = 5015,
    kMsgMgnAccountQuery = 5016,
};

// The margin login (5009); the values of the trade login.
struct TMarginLoginRequest {
    const char* userId;
    int16_t appId;
    double version;
    double release;
    double build;
    int8_t language;
    const uint32_t* rights;
    int rightsCount;
    const char* serverText; // tag 556 of the trade login reply
    const char* systemId;
    // Fills the trade login's key (clear, NUL-terminated); the link wipes
    // the buffer once the body is written.
    std::function<void(char* key, int size)> readLoginKey;
};

// What the link needs of the margin lists and the system switch. Unset
// entries are skipped; an unset finder finds nothing.
struct TMccHooks {
    // The account margin list (TAccMgnList) and its list-complete flag.
    std::function<void()> clearAccounts;
    std::function<void(const TAccMgnData& record)> addAccount;
    std::function<bool(const char* account, TAccMgnData& record)> findAccount;
    std::function<void(const TAccMgnData& record)> replaceAccount;
    std::function<void(bool complete)> setAccountsComplete;
    // The AE margin list (TAEMgnList) and its list-complete flag.
    std::function<void()> clearAEs;
    std::function<void(const TAEMgnData& record)> addAE;
    std::function<bool(const char* aeId, TAEMgnData& record)> findAE;
    std::function<void(const TAEMgnData& record)> replaceAE;
    std::function<void(bool complete)> setAEsComplete;
    // The margin-call lists, the NAV alerts and the checks.
    std::function<bool(const char* account)> mgnCallHasAcc;
    std::function<void(const TAccMgnData& record)> mgnCallUpdateAcc;
    std::function<void(uint8_t kind, const char* accounts, const float* fig577, const float* levels,
                       int count)>
        mgnCallListLoad;
    std::function<bool(const char* account)> fiAlertFindAcc;
    std::function<void(const TAccMgnData& record)> fiAlertCheckAcc;
    std::function<void(const TAccMgnData& record)> cutMarginCheck;
    std::function<void(const TAccMgnData& record)> marginAlertCheck;
    // The system switch.
    std::function<void(int mode)> setHostRequestMode;
    std::function<void(const TAccMgnData& record, int32_t code)> onHostReply;
};

// The one hook set of the margin link; each folder fills its own entries.
TMccHooks& MccHooks();

class TMccLink : public TServerLink {
  public:
    static constexpr int kMaxMarginCallCount = 500;

    [[nodiscard]] int32_t SendLogin(const TMarginLoginRequest& request);
    [[nodiscard]] int32_t SendLogout();
    [[nodiscard]] int32_t SendUserQuery(const char* userId);
    [[nodiscard]] int32_t SendUserQuery3(const char* userId);
    [[nodiscard]] int32_t SendUserQuery2(const char* aeId);
    [[nodiscard]] int32_t SendAccountQuery(const char* account);
    [[nodiscard]] int32_t SendAccMarginSubscribe(const char* account, int8_t flag);
    [[nodiscard]] int32_t SendAEMarginSubscribe(const char* aeId, int8_t flag);

    void OnMessage(uint16_t id, uint8_t msgClass, const uint8_t* body, uint16_t length) override;

    // The account margin fields a reply or update carries, over the record;
    // absent fields keep their value (620 and 621 take 557 and 558).
    static void ApplyAccMarginFields(const TMsgData& body, TAccMgnData& record, bool with642);
    static void ApplyAEMarginFields(const TMsgData& body, TAEMgnData& record);

  private:
    [[nodiscard]] int32_t SendBody(uint16_t id, const TMsgData& body);
    [[nodiscard]] int32_t SendText16(uint16_t id, uint16_t tag, const char* text);
    [[nodiscard]] int32_t SendSubscribe(uint16_t id, uint16_t tag, const char* key, int8_t flag);
    void OnLoginReply(const TMsgData& body);
    void OnAccountEntry(const TMsgData& body);
    void OnAEEntry(const TMsgData& body);
    void OnAccMarginReply(const TMsgData& body);
    void OnAccMarginUpdate(const TMsgData& body);
    void OnAEMarginReply(const TMsgData& body);
    void OnMarginCallList(const TMsgData& body);
    void OnAccountReply(const TMsgData& body);
};
