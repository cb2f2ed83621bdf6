// The functions the bridge calls on the futures API's threads. They copy the
// callback's record into a ring, set the session's single-byte flags and
// login records, hand status texts over to the GUI thread, and send the next
// login request; they touch no list and no window.
#pragma once

#include "base/ctpapi/Ctprecords.h"

void OnCtpFrontConnected();
void OnCtpFrontDisconnected(int reason);
void OnCtpRspUserLogin(CThostFtdcRspUserLoginField* record, CThostFtdcRspInfoField* info, int requestId,
                       bool isLast);
void OnCtpRspUserLogout(CThostFtdcUserLogoutField* record, CThostFtdcRspInfoField* info, int requestId,
                        bool isLast);
void OnCtpRspOrderInsert(CThostFtdcInputOrderField* record, CThostFtdcRspInfoField* info, int requestId,
                         bool isLast);
void OnCtpRspSettlementInfoConfirm(CThostFtdcSettlementInfoConfirmField* record, CThostFtdcRspInfoField* info,
                                   int requestId, bool isLast);
void OnCtpRspQryOrder(CThostFtdcOrderField* record, CThostFtdcRspInfoField* info, int requestId, bool isLast);
void OnCtpRspQryTrade(CThostFtdcTradeField* record, CThostFtdcRspInfoField* info, int requestId, bool isLast);
void OnCtpRspQryTradingAccount(CThostFtdcTradingAccountField* record, CThostFtdcRspInfoField* info,
                               int requestId, bool isLast);
void OnCtpRspQryInvestor(CThostFtdcInvestorField* record, CThostFtdcRspInfoField* info, int requestId,
                         bool isLast);
void OnCtpRspQryInstrumentMarginRate(CThostFtdcInstrumentMarginRateField* record,
                                     CThostFtdcRspInfoField* info, int requestId, bool isLast);
void OnCtpRspQryInstrumentCommissionRate(CThostFtdcInstrumentCommissionRateField* record,
                                         CThostFtdcRspInfoField* info, int requestId, bool isLast);
void OnCtpRspQryInstrument(CThostFtdcInstrumentField* record, CThostFtdcRspInfoField* info, int requestId,
                           bool isLast);
void OnCtpRspQrySettlementInfo(CThostFtdcSettlementInfoField* record, CThostFtdcRspInfoField* info,
                               int requestId, bool isLast);
void OnCtpRspQryInvestorPositionDetail(CThostFtdcInvestorPositionDetailField* record,
                                       CThostFtdcRspInfoField* info, int requestId, bool isLast);
void OnCtpRspQrySettlementInfoConfirm(CThostFtdcSettlementInfoConfirmField* record,
                                      CThostFtdcRspInfoField* info, int requestId, bool isLast);
void OnCtpRtnOrder(CThostFtdcOrderField* record);
void OnCtpRtnTrade(CThostFtdcTradeField* record);
void OnCtpErrRtnOrderAction(CThostFtdcOrderActionField* record, CThostFtdcRspInfoField* info);
void OnCtpRtnInstrumentStatus(CThostFtdcInstrumentStatusField* record);
void OnCtpRspQryBrokerTradingAlgos(CThostFtdcBrokerTradingAlgosField* record, CThostFtdcRspInfoField* info,
                                   int requestId, bool isLast);
void OnCtpMdFrontConnected();
void OnCtpMdFrontDisconnected(int reason);
void OnCtpMdRtnDepthMarketData(CThostFtdcDepthMarketDataField* record);

struct TCTPAccPosDetail;
// A live trade as a position detail, built by the position-detail drain on
// the GUI thread in ring order (the handler only queues the trade): key and
// detail fields from the trade, the margin rate and multiplier from the
// instrument, the last settlement price from the instrument's first detail.
void CtpTradeToPositionDetail(const CThostFtdcTradeField& trade, TCTPAccPosDetail& detail);
