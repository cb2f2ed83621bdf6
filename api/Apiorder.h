// The order records of the order port's lines: the order request a client
// sends and the order reply, order and done-trade lines the port sends.
#pragma once

#include <cstdint>

#include "api/Textapimsg.h"
#include "links/Clientacc.h"
#include "links/Tccdata.h"

// A parsed order request: the order (zeroed, then filled from the fields),
// its action and, for a change in AE-admin mode, the former price and quantity.
struct TApiOrderRequest {
    uint8_t action = 0;
    char account[16] = {};
    TAccOrder order{};
    int32_t formerPrice = 0;
    int32_t formerQty = 0;
};

// Reads an order request's fields (after id and kind). `decimalsOf` gives a
// product's decimals from the price store, -1 when it is not there; then the
// price texts decide. -1 when a field runs into the end of the received
// bytes: the order waits for the rest of its line.
int ParseOrderRequest(TTextAPIMsg& line, int32_t (*decimalsOf)(const char* code, void* context),
                      void* context, TApiOrderRequest& request);

// Order reply 3103: result, text, then the order's fields.
void WriteOrderReply(TTextAPIMsg& msg, int32_t result, const char* text, uint8_t action, const char* account,
                     const TAccOrder& order);
// Order push 3119.
void WriteOrderPush(TTextAPIMsg& msg, const char* account, const TAccOrder& order);

// One done trade as the 3109 push carries it.
struct TApiDoneTrade {
    int32_t tradeSeq = 0;
    char account[16] = {};
    TAccOrder order{}; // price and quantity: the trade's
    int32_t tradeType = 0;
    int64_t tradeNo = 0;
    int32_t netPosition = 0;
    int32_t tradeTime = 0;
    int32_t extra[3] = {};
};
// The 3109 record of a done trade of the terminal's trade list.
TApiDoneTrade DoneTradeOf(const TTradeLogData& trade);
void WriteDoneTradePush(TTextAPIMsg& msg, const TApiDoneTrade& trade);

// The first `n` characters of two fixed-size fields are the same text.
bool SameField(const char* a, const char* b, int n);
