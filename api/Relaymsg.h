// The order relay's messages between a master terminal and its followers:
// framed link messages whose bodies are binary tagged fields, written in a
// fixed field order and read by tag. A reader starts from zeroed records,
// so a missing field reads as zero or empty.
#pragma once

#include <cstdint>
#include <string>

#include "links/Clientacc.h"

class TMsgData;

enum : uint16_t {
    kRelayMsgLogin = 6001,
    kRelayMsgLogout = 6002,
    kRelayMsgOrder = 6003,
    kRelayMsgTrade = 6004,
    kRelayMsgAccount = 6005,
};
constexpr uint8_t kRelayRequest = 0; // a request or a push
constexpr uint8_t kRelayReply = 3;

constexpr int32_t kRelayAccepted = 0;
constexpr int32_t kRelayRefused = -1001;         // the master's user said No
constexpr int32_t kRelayAccountMismatch = -1002; // not the master's current account

// The program-wide application id and version pair, sent and never checked.
constexpr int16_t kRelayAppId = 3;
constexpr double kRelayVersion = 1.0;
constexpr double kRelayRelease = 8.8;

// The trade-server name travels with at most this many characters.
constexpr size_t kRelayServerNameMax = 100;

// Request types of a relayed order event.
constexpr uint8_t kRelayAdd = 1;
constexpr uint8_t kRelayChange = 2;
constexpr uint8_t kRelayDelete = 3;
constexpr uint8_t kRelayActivate = 8;
constexpr uint8_t kRelayInactivate = 9;

struct TRelayLogin {
    std::string userId{};     // at most 16 characters
    std::string account{};    // at most 16 characters
    std::string serverName{}; // at most 100 characters
};

struct TRelayLoginReply {
    std::string userId{};
    int32_t result = 0;
};

// A relayed order event (6003) or done trade (6004).
struct TRelayedOrder {
    std::string serverName{};
    std::string account{};
    std::string instrument{};
    uint8_t requestType = 0; // 0 for a trade
    TAccOrder order{};
};

// Each writer fills `body` (binary, empty) and returns 0, or -1 when a field
// did not fit.
int WriteRelayLogin(TMsgData& body, const TRelayLogin& login);
int WriteRelayLoginReply(TMsgData& body, const std::string& userId, int32_t result);
int WriteRelayLogoutReply(TMsgData& body, const std::string& userId, int32_t result);
int WriteRelayAccount(TMsgData& body, const std::string& account);
int WriteRelayAccountReply(TMsgData& body, const std::string& account, int32_t result);
int WriteRelayOrder(TMsgData& body, const TRelayedOrder& event);
int WriteRelayTrade(TMsgData& body, const TRelayedOrder& trade);

TRelayLogin ReadRelayLogin(const TMsgData& body);
TRelayLoginReply ReadRelayResult(const TMsgData& body);
// Tag 3 of a set-account request or its reply.
std::string ReadRelayAccount(const TMsgData& body);
// Either push; the request type is read only from a 6003.
TRelayedOrder ReadRelayedOrder(const TMsgData& body, bool withRequestType);

// A fixed text field as a string: up to its first NUL, at most `size` bytes.
std::string FixedText(const char* field, size_t size);
