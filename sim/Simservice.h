// The trade server's service pushes: the business date and the broker's web
// links, sent after every accepted login, and the general messages and market
// state sent on command; and the encoders of the administrative replies and
// pushes the terminal decodes (cash and position changes, approval actions,
// admin messages, client account lists).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/Simdata.h"
#include "sim/Simwire.h"

namespace qm::sim {

constexpr uint16_t kSimCashChange = 3123;
constexpr uint16_t kSimMarketStatus = 3131;
constexpr uint16_t kSimAdminMsg = 3140;
constexpr uint16_t kSimApprovalUpdate = 3144;
constexpr uint16_t kSimApprovalAction = 3145;
constexpr uint16_t kSimAEOrder = 3147;
constexpr uint16_t kSimGeneralMessage = 3162;
constexpr uint16_t kSimQuoteRequest = 3163;
constexpr uint16_t kSimBusinessDate = 3165;
constexpr uint16_t kSimQuoteRequestPush = 3168;
constexpr uint16_t kSimWebCategory = 3170;
constexpr uint16_t kSimPosChange = 3179;
constexpr uint16_t kSimUserCtrl = 3195;
constexpr uint16_t kSimChallengeState = 3200;
constexpr uint16_t kSimChallengeResult = 3201;
constexpr uint16_t kSimChallengeRenew = 3202;
constexpr uint16_t kSimRemoveDevice = 3203;
constexpr uint16_t kSimDeviceListQuery = 3204;
constexpr uint16_t kSimDeviceList = 3205;
constexpr uint16_t kSimSystemList = 3206;
constexpr uint16_t kSimClientAccList = 3215;

SimFrame BusinessDatePush(int32_t date);
SimFrame WebCategoryPush(int32_t category, const std::string& link);
SimFrame MarketStatusPush(uint8_t state);
// A participant's quote request as the market makers get it; side 'B', 'S' or 0.
SimFrame QuoteRequestPush(const std::string& product, int32_t qty, char side);
// A quote request (3163: 16 fixed 16, 18 int32, 17 int8) is passed back as
// the market makers get it; a malformed one only says why in `refusal`.
void OnQuoteRequest(const TMsgData& body, std::string& refusal, std::vector<SimFrame>& out);

// The order fields the service messages carry: 17 side, 16 product, 18
// quantity, 19 price and 77 order number. A cash request carries its
// currency as the product and 'B' for money in.
struct SimOrderFields {
    int32_t orderNo = 0;
    std::string product;
    char side = 'B';
    int32_t qty = 0;
    int32_t price = 0;
};

// An order waiting for a dealer's approval (or leaving the list).
struct SimApproval {
    uint8_t action = 1; // 1 insert, 2 update, 3 delete
    bool begin = false; // the first of a full list: the terminal empties the kind's list
    bool end = false;
    char kind = 'O'; // 'O' pending approval, 'C' or 'U'
    std::string account;
    SimOrderFields order;
    double amount = 0;
    std::string reason;
};
SimFrame ApprovalPush(const SimApproval& approval);
// The approval query (3143: 30 fixed 16, the asking user) is answered with
// every approval of the book as an insert; the first of each list ('O', or
// 'C' and 'U') carries the begin mark and its last the end mark. A query
// for another user than the session's, or a malformed one, only says why
// in `refusal`.
constexpr uint16_t kSimApprovalQuery = 3143;
void OnApprovalQuery(const TMsgData& body, const std::string& sessionUser,
                     const std::vector<SimApproval>& book, std::string& refusal, std::vector<SimFrame>& out);
// The answer to an approver's action (3145): 2 action, 586 kind, 3 account,
// the order, 47 amount, then 32 and 42.
SimFrame ApprovalActionReply(uint8_t action, char kind, const std::string& account,
                             const SimOrderFields& order, double amount, int32_t code,
                             const std::string& text);
// The client accounts of a multi-account user (3215): 63 count, then the
// ';'-separated account numbers (3).
SimFrame ClientAccListPush(const std::vector<std::string>& accounts);
// The answer to a cash change (3123): 17 direction, 12 currency, 47, 572
// and 591 amounts, 592 kind, then 32 and 42; it names no account.
struct SimCashChange {
    char side = 'B'; // 'B' in, 'S' out
    std::string currency;
    double amount = 0;
    double unpresented = 0;
    double withdrawal = 0;
    uint8_t kind = 1; // 1 cash, 2 unpresented cheque, 4 client withdrawal
};
SimFrame CashChangeReply(const SimCashChange& change, int32_t code, const std::string& text);
// The answer to a stock or commodity in/out (3179): 16 product, 17 side, 13
// amount, 18 quantity, 40 decimals, then 32 and 42.
SimFrame PosChangeReply(const std::string& product, char side, int64_t amount, int32_t qty, uint8_t decimals,
                        int32_t code, const std::string& text);
// The answer to an admin message (3140): 32 and 42 only.
SimFrame AdminMsgReply(int32_t code, const std::string& text);
// A message the terminal acknowledges (3162, class 3, its number) when the
// user closes it; type 0 is never acknowledged.
SimFrame GeneralMessagePush(int32_t number, int32_t time, uint8_t type, const std::string& text);
// The user's trading systems: 63 count, then ";"-separated texts of the
// system ids (523), user ids (30) and the names in the three languages
// (716, 717, 718).
SimFrame SystemListPush(const std::vector<SimSystem>& systems);
// The system list when the user may switch systems and holds any.
void SystemListPushes(const SimUser& user, std::vector<SimFrame>& out);
// A second-factor challenge of type 2 in mode 1 (3200): the registration
// time it names, its request number, the question and the flags.
SimFrame ChallengePush(int32_t time, int32_t requestNo, const std::string& question, uint8_t flags);
// The devices holding an access right (3205): 63 count, then ";"-separated
// identifiers (637) and information texts (638).
SimFrame DeviceListPush(const std::vector<SimDevice>& devices);
// yyyymmdd of a time in the local time zone.
int32_t LocalDate(int64_t time);
// The web links, then the business date (which also ends the terminal's run
// of web links): the data's date, or the local date of `now` when it has none.
void LoginServicePushes(const SimData& data, int64_t now, std::vector<SimFrame>& out);

} // namespace qm::sim
