// The futures account's positions and figures: the position details (one
// per opening trade, and every live trade) folded into one record per code
// and side with its average cost, realised profit, margin and commission;
// the margin and commission held by working orders; and the account's
// derived figures recomputed from them between account queries.
//
// Amounts are doubles in price units unless said otherwise; VM is the
// instrument's volume multiple (0 for an unknown instrument, which leaves
// every amount divided by it 0). GUI thread.
#pragma once

#include <cstdint>

#include "base/ctpapi/Ctprecords.h"

struct TCTPAccPos;
struct TCTPAccPosDetail;

// Applies one detail (from the query, or built from a live trade) to the
// positions, before the detail itself is stored.
void CtpRebuildPositions(const TCTPAccPosDetail& detail);

// Drops every position, releasing the price each held, and every detail:
// the details of a new answer of the detail query follow.
void CtpForgetPositions();

// Matches a closing quantity against the stored open details of the code on
// the other side, oldest trade id first, and returns the cost basis of what
// it closed (quantity x cost price). Offset '3' closes today's details,
// '1' and '4' the carried ones; any other offset closes nothing. The
// details are changed in place.
double CtpCloseCost(const char* code, char tradeDirection, char offsetFlag, int32_t quantity, double price,
                    int32_t volumeMultiple);

// The day's commission of the position, also stored in it: -1 when the
// instrument is unknown, 0 until its commission rates arrived.
double CtpPositionCommission(TCTPAccPos& position);

// Margin and commission held by the queueing orders whose instrument's
// margin and commission rates are known.
double CtpFrozenAmount();

// Recomputes the account's profit, margin, commission, frozen cash,
// available funds and balance in place from the positions and prices.
void CtpRecalcAccount(CThostFtdcTradingAccountField& account);

// Keeps the account figures current whatever window is open: when the
// positions, prices, instruments or orders changed in this pass, the
// account record is recomputed in place and marked updated. Only while the
// session runs and an account record exists.
void CtpRefreshAccountFigures();

// Sums over the code's long and short records: 0, -1 without the position
// list, kCtpNoValue while the session does not run.
int32_t GetCtpPosQty(const char* code, int32_t& longQty, int32_t& shortQty, int32_t& net, int32_t& ydNet);
int32_t GetCtpTodayVolumes(const char* code, int32_t& buyVolume, int32_t& sellVolume);
// Side '1' long, '2' short, '0' the net position's average.
double CtpPosAvgPrice(const char* code, char side);
// Side '0' both, '1' long, '2' short; kind '0' gross, '1' open (floating),
// '2' closed profit. 0 without the code's live price record.
double CalcCtpPosPL(const char* code, char side, char kind);
