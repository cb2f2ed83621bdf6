// The trade server's service pushes: the business date and the broker's web
// links, sent after every accepted login, and the general messages and market
// state sent on command.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/Simdata.h"
#include "sim/Simwire.h"

namespace qm::sim {

constexpr uint16_t kSimMarketStatus = 3131;
constexpr uint16_t kSimApprovalUpdate = 3144;
constexpr uint16_t kSimGeneralMessage = 3162;
constexpr uint16_t kSimQuoteRequest = 3163;
constexpr uint16_t kSimBusinessDate = 3165;
constexpr uint16_t kSimQuoteRequestPush = 3168;
constexpr uint16_t kSimWebCategory = 3170;
constexpr uint16_t kSimUserCtrl = 3195;
constexpr uint16_t kSimChallengeState = 3200;
constexpr uint16_t kSimChallengeResult = 3201;
constexpr uint16_t kSimChallengeRenew = 3202;
constexpr uint16_t kSimRemoveDevice = 3203;
constexpr uint16_t kSimDeviceListQuery = 3204;
constexpr uint16_t kSimDeviceList = 3205;
constexpr uint16_t kSimSystemList = 3206;
// The right bit that lets a user switch between trading systems.
constexpr int kSimSwitchRight = 162;

SimFrame BusinessDatePush(int32_t date);
SimFrame WebCategoryPush(int32_t category, const std::string& link);
SimFrame MarketStatusPush(uint8_t state);
// A participant's quote request as the market makers get it; side 'B', 'S' or 0.
SimFrame QuoteRequestPush(const std::string& product, int32_t qty, char side);
// A quote request (3163: 16 fixed 16, 18 int32, 17 int8) is passed back as
// the market makers get it; a malformed one only says why in `refusal`.
void OnQuoteRequest(const TMsgData& body, std::string& refusal, std::vector<SimFrame>& out);

// An order waiting for a dealer's approval (or leaving the list).
struct SimApproval {
    uint8_t action = 1; // 1 insert, 2 update, 3 delete
    bool begin = false; // the first of a full list: the terminal empties the kind's list
    bool end = false;
    char kind = 'O'; // 'O' pending approval, 'C' or 'U'
    std::string account;
    int32_t orderNo = 0;
    std::string product;
    char side = 'B';
    int32_t qty = 0;
    int32_t price = 0;
    double amount = 0;
    std::string reason;
};
SimFrame ApprovalPush(const SimApproval& approval);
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
