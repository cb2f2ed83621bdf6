// The leg orders of a spread and the events that report their progress.
// An own-system leg is an order of the current account carrying the
// reference "@CTP_<spread number>"; a futures Y leg is a futures limit order
// whose RequestID is the spread number. The events write the per-leg
// progress of the spread order that the engine step reads. GUI thread.
#pragma once

#include <cstdint>

#include "base/ctpapi/Ctprecords.h"
#include "ctp/Ctparb.h"
#include "links/Clientacc.h"

struct TTradeLogData;

// The newest order of the current account for the leg code with this
// spread's reference, only one that may still be deleted or changed when
// workingOnly: 0 and the order, or -1.
int32_t FindOwnLegOrder(const TCTPArbOrder& order, const char* code, bool workingOnly, TAccOrder* found);
void DeleteOwnLegOrder(TCTPArbOrder& order, const char* code);
void RepriceOwnLegOrder(TCTPArbOrder& order, const char* code);
int32_t SendOwnLegOrder(int32_t orderNo, const char* code, int32_t base, double offset, int32_t qty,
                        char side, bool tPlus1, const char* account);
// The newest working (part traded or queueing) futures order of the spread.
int32_t FindCtpLegOrder(const TCTPArbOrder& order, CThostFtdcOrderField* found);
int32_t DeleteCtpLegOrder(TCTPArbOrder& order, bool onlyWhenMoved);
int32_t SendCtpLegOrder(int32_t orderNo, const char* code, double base, double offset, int32_t volume,
                        char direction, char openClose);

// The results of an own order reply that are no fault of the leg: the
// pop-up is suppressed and the spread goes on.
bool IsHarmlessArbResult(int32_t result);
void CtpArbOnOwnOrderReply(const TAccOrder& order, int32_t result, bool* suppress, int32_t remaining);
void CtpArbOnOwnTrade(const TTradeLogData& trade);
void CtpArbOnOwnOrderUpdate(const TAccOrder& order, uint8_t action);
void CtpArbOnCtpOrder(const CThostFtdcOrderField& record);

// A leg's open position for the entry windows: its profit or loss, with the
// currency ("CNY" for a futures leg), the long quantity (futures legs only)
// and the net quantity. Source 0 decides by the code, 1 own, 2 futures.
double ArbLegPosition(const char* code, char (&currency)[4], int32_t* longQty, int32_t* net, int32_t source);
double OwnLegPosition(const char* code, char (&currency)[4], int32_t* net);

// Sum of price x volume, and of volume, over the futures trades of every
// futures order the spread sent.
double CtpArbTradedValue(int32_t orderNo);
int32_t CtpArbTradedVolume(int32_t orderNo);
