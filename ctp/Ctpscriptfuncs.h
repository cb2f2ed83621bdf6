// The futures session as plain functions for the scripts, the click-trade
// window and the futures price window: live prices and quantities by field
// name, orders and their cancels, position and account figures; the
// re-entry of a re-priced order once its cancel is confirmed; and the store's
// notices to the click-trade windows. kCtpNoValue (-999999999) means not
// available throughout. GUI thread.
#pragma once

#include <cstdint>
#include <string>

#include "base/ctpapi/Ctprecords.h"

// Order inserts and cancels through the session's senders (the trader
// API's requests).
int CtpSendOrderInsert(const CThostFtdcInputOrderField& order, char openClose);
int CtpSendOrderAction(const CThostFtdcInputOrderActionField& action);
// The cancel of a stored order: its broker, investor, instrument, exchange
// and exchange order id with the delete flag.
CThostFtdcInputOrderActionField CtpDeleteActionOf(const CThostFtdcOrderField& order);
// Statuses the cancels and moves act on: '1', '3', '4' and 'a'.
bool IsCtpOrderCancellable(char status);

// Fields "B1".."B5", "A1".."A5", "L1", "PS", "Op", "Hi", "Lo", "Cl" by
// their first two characters, then "BQ1".."BQ5", "AQ1".."AQ5", "LQ1" by
// three; case-sensitive.
double GetCtpPrice(const char* code, const char* field);
// "B1".."B5", "A1".."A5" level volumes and "L1" the last traded quantity.
int32_t GetCtpQty(const char* code, const char* field);
// Side '0' buy, '1' sell; openClose 0 open, 1 close, 3 close today. 0 after
// sending.
int32_t AddCtpOrder(const char* code, double price, int32_t quantity, char side, const char* reference,
                    int32_t openClose);
int32_t DeleteCtpOrderByNo(int32_t brokerOrderSeq);
int32_t DeleteAllCtpOrder();
int32_t DeleteCtpOrderByRef(const char* reference);
// Fields "QTY", "AVG", "GPL", "OPL", "CPL"; side '0' net, '1' long, '2'
// short ('3' the carried-volume difference for "QTY").
double GetCtpPosInfo(const char* code, char side, const char* field);
// Fields "PBL", "BAL", "AVL", "MGN", "CPL", "OPL", "CSN", "FCH"; 0 for any
// other field, kCtpNoValue without the account record.
double GetCtpAccInfo(const char* field);

// A cancel confirmed for an order waiting in the re-price list places it
// again at its new price for what was still open.
void CtpReinsertAfterCancel(const CThostFtdcOrderField& order);

// The store's notices to the open click-trade windows; nothing for a user
// whose rights keep the futures windows away.
void OnCtpInstrumentsLoaded();
void OnCtpNewPrice(const char* code);
// Spread-leg windows: kind 1 follows the first leg, kind 2 the second.
// True when a new window was opened.
bool OpenClickTradeFor(int32_t kind, const char* code);
void SetClickTradeProductAll(const char* code);
void SetClickTradeProducts(const char* codeX, const char* codeY);
