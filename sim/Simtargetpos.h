// The trade server's target-position service: a request to bring an
// account's net position in one product to a target side and quantity
// (3214) is answered, the server works the order that closes the gap, and
// the request is reported done or still working (3217); a close-position
// command (3216) starts the close-position process, which reports as
// general messages of type 9.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sim/Simwire.h"

namespace qm::sim {

constexpr uint16_t kSimTargetPos = 3214;
constexpr uint16_t kSimTargetPosCancel = 3216;
constexpr uint16_t kSimTargetPosUpdate = 3217;

// The general message type of the close-position process.
constexpr uint8_t kSimClosePosMessageType = 9;

struct SimTargetPos {
    int32_t reqNo = 0;
    std::string account;
    std::string product;
    char side = 0;
    int32_t qty = 0;
    double price = 0;
    int8_t orderType = 0;
};

// 3214: 1 int32, 3 fixed 16, 16 fixed 16, 14 int8, 18 int32, 711 double,
// 25 int8. False with the reason when a field is missing or malformed.
bool ParseTargetPos(const TMsgData& body, SimTargetPos& request, std::string& refusal);

// Works a taken request: the pushes of the orders it placed; true when the
// position reached the target.
using SimTargetWorker = std::function<bool(const SimTargetPos& request, std::vector<SimFrame>& pushes)>;

// State 633 of the update: the target reached, or the order still working.
constexpr uint8_t kSimTargetReached = 1;
constexpr uint8_t kSimTargetWorking = 0;

// The reply (1, 3, 16, 32 code, 42 text), then for a request taken what
// `work` pushes and the update with its state (633). A request for another
// account than the session's, or a malformed one, is refused.
void OnTargetPos(const std::string& sessionAccount, const TMsgData& body, std::string& refusal,
                 std::vector<SimFrame>& out, const SimTargetWorker& work);
// 3216 with its kind (tag 52: 1 close all, 2 rescan): the process reports
// its start and its end as type-9 messages stamped `now`.
void OnTargetPosCancel(const TMsgData& body, int64_t now, std::string& refusal, std::vector<SimFrame>& out);

} // namespace qm::sim
