// The order/trade log: the latest 1000 events since login that the user
// should notice, the trade server's replies to the user's order requests that
// carry an error or an unusual result and every done trade of the account,
// each with a ready message text and a copy of the order. The trade link's
// reply and trade handlers write it; its poll hands new entries to the order
// trade message window while that window's feed is on.
#pragma once

#include "base/seam/Seam.h"
#include "links/Clientacc.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int16_t kOrdTradeLogReply = 97;
constexpr int16_t kOrdTradeLogTrade = 96;
constexpr int32_t kOrdTradeLogCapacity = 1000;

struct TOrdTradeLogData {
    int32_t LogNo;   // running number since the last clear, the key
    int32_t LogTime; // time_t of the entry
    int16_t Kind;    // kOrdTradeLogReply or kOrdTradeLogTrade
    char Text[200];  // NUL-terminated when shorter
    char AccNo[16];
    char Reserved[2];
    TAccOrder Order;
};
static_assert(sizeof(TOrdTradeLogData) == 472);
static_assert(offsetof(TOrdTradeLogData, Order) % 8 == 0);

// Where the poll hands each new entry: the order trade message windows.
// None installed: the entries stay in the list only.
class TOrdTradeLogSink {
  public:
    virtual ~TOrdTradeLogSink() = default;
    virtual void Entry(const TOrdTradeLogData& /*entry*/) {}
};
inline qm::Seam<TOrdTradeLogSink> OrdTradeLogSink{"OrdTradeLogSink"};

int OrdTradeLogCreate();
void OrdTradeLogFree();
void OrdTradeLogClear();
void OrdTradeLogAdd(int32_t time, int16_t kind, const char* text, const TAccOrder& order, const char* accNo);
// A reply of the trade server to an order request; nothing for the replies
// that only confirm a working, traded or inactivated order.
void OrdTradeLogOrderReply(uint8_t requestType, const char* accNo, const TAccOrder& order, int32_t returnCode,
                           const char* serverText);
void OrdTradeLogAddNote(const char* accNo, const TAccOrder& order);
std::string OrdTradeLogFormatResult(uint8_t requestType, int32_t returnCode, const char* serverText);
void OrdTradeLogStartFeed();
void OrdTradeLogStopFeed();
void OrdTradeLogPoll();

int32_t OrdTradeLogCount();
const TOrdTradeLogData* OrdTradeLogAt(int32_t index);

// The nine cells of an entry's row: time, type, product, buy and sell
// quantity, price, account, order number and the message.
constexpr int32_t kOrdTradeLogColumns = 9;
std::array<std::string, kOrdTradeLogColumns> OrdTradeLogCells(const TOrdTradeLogData& entry);
std::vector<std::string> OrdTradeLogTitles();
