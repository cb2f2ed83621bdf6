// The records the trade link's data messages decode, and what those messages
// hand to the modules above the link (done trades, margin figures, reply
// pop-ups, the windows). A hook left empty does nothing, so each module is
// wired in when it exists.
#pragma once

#include <cstdint>
#include <functional>

#include "core/Signal.h"
#include "links/Clientacc.h"

// One done trade of an account.
struct TTradeLogData {
    int32_t Sequence;   // 45, the list key
    int32_t Time;       // 46
    int64_t TradeNo;    // 43
    int32_t RunningPos; // net quantity after this trade, kept by the trade lists
    int32_t Value94;    // 94
    int32_t Value551;   // 551
    int32_t Value583;   // 583
    char Code582[16];   // 582
    char AccNo[16];     // 3
    char TradeText[40]; // 532
    char Reserved[16];  // keeps the order copy on an 8-byte boundary at 120
    TAccOrder Order;    // the traded order: Qty traded, Price the trade price
};
static_assert(sizeof(TTradeLogData) == 360 && offsetof(TTradeLogData, Order) == 120);

// One trade of the company list.
struct TCompanyTradeData {
    int32_t Sequence; // 45
    int32_t Time;     // 46
    int64_t TradeNo;
    int32_t Value94; // 94
    char AccNo[16];  // 3
    char Reserved1[4];
    TAccOrder Order;
    int32_t MatchedByPushes;
    int32_t MatchedByOwnTrades;
    char Source; // 'O' a pushed company trade, 'L' made from an own trade
    char Reserved2[7];
};
static_assert(sizeof(TCompanyTradeData) == 296);

// A new trade to confirm (3234), or the status change of one (3233); the
// same record holds a trade of the broker's done-trade report, named in the
// second column by the report's keys (the gateway code is the order code).
struct TTradeRepLogData {
    int32_t Sequence;  // 45; recNo
    int32_t TradeTime; // 44, truncated to whole seconds; doneTradeTime
    char AccNo[16];    // 3
    char AccNo2[16];
    int32_t AccOrderNo; // 77
    int32_t Qty;        // 709
    int64_t TradeNo;    // 43
    int64_t OrderId;    // 15
    char OrderIdText[24];
    char ProdCode[16];  // 16
    char Initiator[16]; // 26
    char Code548[16];   // 548
    int32_t Price;      // 708, scaled by DecInPrice
    char BuySell;       // 17
    uint8_t Status;     // 29
    uint8_t DecInPrice; // 40
    uint8_t Remarked;   // 1 after a status update to 20
    double TimeStamp;   // timeStamp
    char TradeRef[40];  // tradeRef
    char Ref[16];       // ref
    char Ref2[16];      // shown after Ref
    int32_t TradeDate;  // doneTradeDate, seconds
    int32_t OrderPrice; // scaled by DecInPrice; the report leaves it 0
    uint32_t Flags;     // for TradeStatusText; the report leaves them 0
    char Reserved[28];
};
static_assert(sizeof(TTradeRepLogData) == 264);

// The margin figures of the current account (3115).
struct TAccMarginData {
    uint8_t Period;        // 85
    double Values[9];      // 575, 72, 73, 557, 622, 623, 558, 618, 522 in this order
    bool BuyingPowerGiven; // 618 was present
};

// The five account list-complete flags the account windows read.
struct TAccLoadFlags {
    bool info = false;
    bool balances = false;
    bool positions = false;
    bool orders = false;
    bool margin = false;
};
extern TAccLoadFlags AccLoadFlags;

// The trade server's trade-confirmation notices: the first is set while both
// flags of the last 3184 are, and makes the trade counts read "Trade(Last)";
// the second holds the last 3185's flag.
extern bool TradeConfirmationFlag;
extern bool TradeConfirmationFlag2;

struct TTccDataHooks {
    // The windows: an account was (re)loaded, with 1 for a new load and 0
    // for a finished list.
    std::function<void(int32_t value)> broadcastAccountLoaded;
    // A position of the current account changed after its load.
    std::function<void()> positionChanged;
    std::function<void(const TAccMarginData& margin)> setMargin;
    // The order reply pop-up (shown when no listener handled the reply).
    std::function<void(uint8_t action, const char* account, const TAccOrder& order, int32_t code,
                       const char* text)>
        showOrderReply;
    // The spread engine sees every reply before the pop-up and may take it
    // (set handled), by its TLinkSetHooks rank.
    qm::Signal<void(uint8_t action, const char* account, const TAccOrder& order, int32_t code,
                    const char* text, bool& handled)>
        offerOrderReply;
    // The order/trade log, the Trader API and the order relay after every
    // reply, by their TLinkSetHooks rank.
    qm::Signal<void(int32_t requestNo, uint8_t action, const char* account, const TAccOrder& order,
                    int32_t code, const char* text)>
        logOrderReply;
    // Every order update after it was applied (Trader API, spread engine).
    qm::Signal<void(int32_t requestNo, uint8_t action, const char* account, const TAccOrder& order)>
        orderUpdateApplied;
    // Done trades: the account's trade list, then the order/trade log, by
    // their TLinkSetHooks rank.
    qm::Signal<void(const TTradeLogData& trade)> addClearTrade;
    std::function<void(const TTradeLogData& trade)> addTradeRepLog;
    std::function<void(const TTradeLogData& trade, const char* secondAccount)> updateTrade;
    std::function<void(const TTradeLogData& trade, const char* secondAccount)> updateTradeRepLog;
    std::function<void(const TCompanyTradeData& trade)> addCompanyTrade;
    std::function<void(const char* account)> clearTradeLists;
    std::function<void(const TTradeRepLogData& trade)> addConfNewTrade;
    std::function<void(int32_t sequence, int64_t tradeNo, char side, const char* code548, uint8_t status)>
        updateTradeLogStatus;
    // 3184: the account, 585, 617, 727, 728; 3185: 585.
    std::function<void(const char* account, uint8_t needed, int8_t value617, int32_t value727,
                       int32_t value728)>
        tradeConfNotice;
    std::function<void(uint8_t needed)> tradeConfNotice2;
    // The spread engine sees the account's own trades.
    qm::Signal<void(const TTradeLogData& trade)> ownTradeDone;
    std::function<void()> tradeClassesLoaded;
    // The server's business date (yyyymmdd); a push without one is dropped.
    std::function<void(int32_t date)> businessDate;
    // One web-category link: its text (at most 255 bytes) and category.
    std::function<void(const char* text, int32_t category)> webCategory;
    // The run of web-link messages (3170) ended.
    std::function<void()> webLinksChanged;
    // A general message of type 9 for the close-position monitor: the
    // account and the line "<message time> <text>".
    std::function<void(const char* account, const char* line)> closePositionMessage;
    // The account control window refreshes its status (3129 for the account).
    std::function<void(const char* account)> accControlChanged;
    // A login notice (3198): its number and text.
    std::function<void(int32_t number, const char* text)> loginNotice;
    // The user's trading systems (3206): ids, user ids and the names in the
    // three languages, each a ';'-separated list of `count` items.
    std::function<void(int32_t count, const char* systemIds, const char* userIds, const char* englishNames,
                       const char* traditionalNames, const char* simplifiedNames)>
        systemList;
    // The answer to an odd-lot query (3177 of kind 'O'): its return code and
    // text (at most 1000 bytes, in the server's code page).
    std::function<void(int32_t code, const char* text)> oddLotQueryReply;
    // One order of a pushed odd-lot list (3178), with the decimals of its message.
    std::function<void(int64_t orderNo, int32_t brokerNo, int32_t price, int32_t qty, char side,
                       uint8_t decimals)>
        oddLotOrder;
    // The last message of an odd-lot list (more-follows 0) arrived.
    std::function<void()> oddLotListDone;
    // The password change reply (3161): the user id, the return code and
    // the server's text.
    std::function<void(const char* userId, int32_t code, const char* text)> pswChangeReply;
    // A second-factor challenge the server pushes (3200): the challenge time,
    // request number, type, question, mode and flags.
    std::function<void(int32_t time, int32_t requestNo, uint8_t type, const char* question, uint8_t mode,
                       uint8_t flags)>
        userChallenge;
    // The server took a typed code (3196 reply).
    std::function<void()> challengeAnswerReply;
    // The result of a challenge (3201): the request number, code and text.
    std::function<void(int32_t requestNo, int32_t code, const char* text)> challengeResult;
    // The devices holding an access right to the account (3205): the count
    // and the ';'-separated identifiers and information texts.
    std::function<void(int32_t count, const char* ids, const char* infos)> deviceList;
    // The AE order list (3147): inserts (action 1), replaces (2) or deletes
    // (3) the account's order by its number and answers the list's result.
    // Unset while there is no AE order list: the push is then neither
    // applied nor acknowledged.
    std::function<int32_t(uint8_t action, const char* account, const TAccOrder& order)> updateAEOrder;
    // The client accounts of a multi-account user (3215): the count and the
    // ';'-separated account numbers.
    std::function<void(int32_t count, const char* accounts)> clientAccounts;
    // The admin message window shows the result of its message (3140).
    std::function<void(int32_t code, const char* text)> adminMsgReply;
};
