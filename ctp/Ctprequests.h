// Every request the terminal sends to the futures trader and market-data
// APIs: the two start functions with the broker's fronts (direct or through
// the SOCKS proxy), the request records filled from the session's broker,
// user and password, one running request counter for all of them, and the
// popup of a failed send.
//
// GUI thread, except CtpReqUserLogin, CtpNextRequestId and
// ShowCtpReturnError, which the front-connected handlers also call on the
// futures threads.
#pragma once

#include <string>

#include "base/ctpapi/Ctprecords.h"

struct TCtpProxySettings;

// The next value of the running request counter; the first is 1.
int CtpNextRequestId();

// For -1, -2 and -3 a popup with the result's text under `caption` (the
// request's name); for 1 `caption` under "Arb Order Error"; nothing for any
// other result. Any thread: the popup is raised by the GUI thread's poll.
void ShowCtpReturnError(int result, const char* caption);
// The popup itself (GUI thread).
void RaiseCtpReturnError(int result, const char* caption);

// A front as it is registered: unchanged without the proxy; with it, the
// proxy's user, password and address appended as "/user:password@ip:port"
// and the first "tcp" replaced by the proxy type. The result holds the
// proxy's password: it is handed to the API and to nothing else.
std::string CtpFrontAddress(const std::string& front, bool useProxy, const TCtpProxySettings& proxy);

// Create the API object (trader flow files in the data folder's "flow",
// market-data ones in the data folder), register every front of
// CtpTradeFronts / CtpPriceFronts and start it. Nothing happens without the
// bridge or when the create fails.
void CtpTraderStart();
void CtpMdStart();

// 0 sent; a non-zero result raises the request's popup. On success the
// session is in state 4.
int CtpReqUserLogin();
int CtpReqQryInvestor();
// The queries: -1 without the trader (nothing sent), else the send's
// result, which the query cycle handles without a popup.
int CtpReqQrySettlementInfoConfirm();
int CtpReqQrySettlementInfo();
int CtpReqQryInstrument();
int CtpReqQryTradingAccount();
int CtpReqQryInvestorPositionDetail();
int CtpReqQryOrder();
int CtpReqQryTrade();
int CtpReqQryInstrumentMarginRate(const char* instrumentId);
int CtpReqQryInstrumentCommissionRate(const char* instrumentId);
// With a popup on failure.
int CtpReqSettlementInfoConfirm();

// The caller's instrument, reference, direction, limit price, volume and
// request id, sent as a day limit order for speculation; `openClose` 0
// opens, 1 closes, 3 closes today, any other code sends offset '5'.
int CtpReqOrderInsert(const CThostFtdcInputOrderField& order, char openClose);
// The record CtpReqOrderInsert sends.
CThostFtdcInputOrderField CtpOrderInsertRecord(const CThostFtdcInputOrderField& order, char openClose);
// The caller's action record, sent unchanged.
int CtpReqOrderAction(const CThostFtdcInputOrderActionField& action);

// -1 and nothing sent before the market-data API exists; else the send's
// result, with the "Market" popup when it failed.
int CtpMdSubscribe(char* instrumentIds[], int count);
int CtpMdUnsubscribe(char* instrumentIds[], int count);
