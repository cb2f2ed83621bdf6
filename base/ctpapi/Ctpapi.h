// The futures trading and market-data API: a trader object and a
// market-data object, each talking to one front at a time, with callback
// interfaces the caller derives from.
//
// Threading: every API object has one delivery thread of its own, on which
// all of its callbacks run, one after the other, never on a caller's thread.
// Requests may come from any thread, a callback of the same object included;
// no lock is held while a callback runs. A record passed to a callback is
// valid only during that call. RegisterSpi(nullptr) stops delivery, and once
// Release returns no callback runs (Release is never called from a callback).
// After a lost connection the object reports OnFrontDisconnected(reason),
// waits a second, connects to the next registered front and reports OnFrontConnected
// again. A front that stays silent past its heartbeats is reported through
// OnHeartBeatWarning (the seconds since it last spoke), and a while later
// given up like a lost connection (reason 0x2001).
//
// Fronts are "tcp://host:port", or "socks4://host:port/user:password@proxy:port"
// (and "socks5://...") to reach the front through a SOCKS proxy.
//
// Request results: 0 sent, -1 not connected, -2 too many requests waiting
// to be sent, -3 too many requests per second.
#pragma once

#include "base/ctpapi/Ctprecords.h"

// The trader callbacks in the interface's order. Fwd marks the ones the
// bridge forwards (in this order, its slots); Own the ones it leaves alone.
// Shapes: Conn (), Int (int), Rsp (record, rsp info, request id, is last),
// Err (rsp info, request id, is last), Rtn (record), ErrRtn (record, rsp info).
// clang-format off
#define QM_CTP_TRADER_CALLBACKS(X) \
    X(Fwd, FrontConnected, Conn, RspInfo) \
    X(Fwd, FrontDisconnected, Int, RspInfo) \
    X(Fwd, HeartBeatWarning, Int, RspInfo) \
    X(Own, RspAuthenticate, Rsp, RspAuthenticate) \
    X(Fwd, RspUserLogin, Rsp, RspUserLogin) \
    X(Fwd, RspUserLogout, Rsp, UserLogout) \
    X(Fwd, RspUserPasswordUpdate, Rsp, UserPasswordUpdate) \
    X(Fwd, RspTradingAccountPasswordUpdate, Rsp, TradingAccountPasswordUpdate) \
    X(Fwd, RspOrderInsert, Rsp, InputOrder) \
    X(Fwd, RspParkedOrderInsert, Rsp, ParkedOrder) \
    X(Fwd, RspParkedOrderAction, Rsp, ParkedOrderAction) \
    X(Fwd, RspOrderAction, Rsp, InputOrderAction) \
    X(Fwd, RspQueryMaxOrderVolume, Rsp, QueryMaxOrderVolume) \
    X(Fwd, RspSettlementInfoConfirm, Rsp, SettlementInfoConfirm) \
    X(Fwd, RspRemoveParkedOrder, Rsp, RemoveParkedOrder) \
    X(Fwd, RspRemoveParkedOrderAction, Rsp, RemoveParkedOrderAction) \
    X(Fwd, RspQryOrder, Rsp, Order) \
    X(Fwd, RspQryTrade, Rsp, Trade) \
    X(Fwd, RspQryInvestorPosition, Rsp, InvestorPosition) \
    X(Fwd, RspQryTradingAccount, Rsp, TradingAccount) \
    X(Fwd, RspQryInvestor, Rsp, Investor) \
    X(Fwd, RspQryTradingCode, Rsp, TradingCode) \
    X(Fwd, RspQryInstrumentMarginRate, Rsp, InstrumentMarginRate) \
    X(Fwd, RspQryInstrumentCommissionRate, Rsp, InstrumentCommissionRate) \
    X(Fwd, RspQryExchange, Rsp, Exchange) \
    X(Fwd, RspQryInstrument, Rsp, Instrument) \
    X(Fwd, RspQryDepthMarketData, Rsp, DepthMarketData) \
    X(Fwd, RspQrySettlementInfo, Rsp, SettlementInfo) \
    X(Fwd, RspQryTransferBank, Rsp, TransferBank) \
    X(Fwd, RspQryInvestorPositionDetail, Rsp, InvestorPositionDetail) \
    X(Fwd, RspQryNotice, Rsp, Notice) \
    X(Fwd, RspQrySettlementInfoConfirm, Rsp, SettlementInfoConfirm) \
    X(Fwd, RspQryInvestorPositionCombineDetail, Rsp, InvestorPositionCombineDetail) \
    X(Fwd, RspQryCFMMCTradingAccountKey, Rsp, CFMMCTradingAccountKey) \
    X(Fwd, RspQryEWarrantOffset, Rsp, EWarrantOffset) \
    X(Fwd, RspQryTransferSerial, Rsp, TransferSerial) \
    X(Own, RspQryBankAccountRegistration, Rsp, BankAccountRegistration) \
    X(Fwd, RspError, Err, RspInfo) \
    X(Fwd, RtnOrder, Rtn, Order) \
    X(Fwd, RtnTrade, Rtn, Trade) \
    X(Fwd, ErrRtnOrderInsert, ErrRtn, InputOrder) \
    X(Fwd, ErrRtnOrderAction, ErrRtn, OrderAction) \
    X(Fwd, RtnInstrumentStatus, Rtn, InstrumentStatus) \
    X(Fwd, RtnTradingNotice, Rtn, TradingNoticeInfo) \
    X(Fwd, RtnErrorConditionalOrder, Rtn, ErrorConditionalOrder) \
    X(Fwd, RspQryContractBank, Rsp, ContractBank) \
    X(Fwd, RspQryParkedOrder, Rsp, ParkedOrder) \
    X(Fwd, RspQryParkedOrderAction, Rsp, ParkedOrderAction) \
    X(Fwd, RspQryTradingNotice, Rsp, TradingNotice) \
    X(Fwd, RspQryBrokerTradingParams, Rsp, BrokerTradingParams) \
    X(Fwd, RspQryBrokerTradingAlgos, Rsp, BrokerTradingAlgos) \
    X(Fwd, RtnFromBankToFutureByBank, Rtn, RspTransfer) \
    X(Fwd, RtnFromFutureToBankByBank, Rtn, RspTransfer) \
    X(Fwd, RtnRepealFromBankToFutureByBank, Rtn, RspRepeal) \
    X(Fwd, RtnRepealFromFutureToBankByBank, Rtn, RspRepeal) \
    X(Fwd, RtnFromBankToFutureByFuture, Rtn, RspTransfer) \
    X(Fwd, RtnFromFutureToBankByFuture, Rtn, RspTransfer) \
    X(Fwd, RtnRepealFromBankToFutureByFutureManual, Rtn, RspRepeal) \
    X(Fwd, RtnRepealFromFutureToBankByFutureManual, Rtn, RspRepeal) \
    X(Fwd, RtnQueryBankBalanceByFuture, Rtn, NotifyQueryAccount) \
    X(Fwd, ErrRtnBankToFutureByFuture, ErrRtn, ReqTransfer) \
    X(Fwd, ErrRtnFutureToBankByFuture, ErrRtn, ReqTransfer) \
    X(Fwd, ErrRtnRepealBankToFutureByFutureManual, ErrRtn, ReqRepeal) \
    X(Fwd, ErrRtnRepealFutureToBankByFutureManual, ErrRtn, ReqRepeal) \
    X(Fwd, ErrRtnQueryBankBalanceByFuture, ErrRtn, ReqQueryAccount) \
    X(Fwd, RtnRepealFromBankToFutureByFuture, Rtn, RspRepeal) \
    X(Fwd, RtnRepealFromFutureToBankByFuture, Rtn, RspRepeal) \
    X(Fwd, RspFromBankToFutureByFuture, Rsp, ReqTransfer) \
    X(Fwd, RspFromFutureToBankByFuture, Rsp, ReqTransfer) \
    X(Fwd, RspQueryBankAccountMoneyByFuture, Rsp, ReqQueryAccount) \
    X(Own, RtnBankOpenAccount, Rtn, BankAccountNotice) \
    X(Own, RtnBankCancelAccount, Rtn, BankAccountNotice) \
    X(Own, RtnBankChangeAccount, Rtn, BankAccountNotice)

// The market-data callbacks, in the interface's order (all forwarded).
#define QM_CTP_MD_CALLBACKS(X) \
    X(Fwd, FrontConnected, Conn, RspInfo) \
    X(Fwd, FrontDisconnected, Int, RspInfo) \
    X(Fwd, HeartBeatWarning, Int, RspInfo) \
    X(Fwd, RspUserLogin, Rsp, RspUserLogin) \
    X(Fwd, RspUserLogout, Rsp, UserLogout) \
    X(Fwd, RspError, Err, RspInfo) \
    X(Fwd, RspSubMarketData, Rsp, SpecificInstrument) \
    X(Fwd, RspUnSubMarketData, Rsp, SpecificInstrument) \
    X(Fwd, RtnDepthMarketData, Rtn, DepthMarketData)

// The trader requests, in the bridge's order: name, record, and whether the
// front serves it (Sent) or the call answers -1 (Idle).
#define QM_CTP_TRADER_REQUESTS(X) \
    X(ReqUserLogin, ReqUserLogin, Sent) \
    X(ReqUserLogout, UserLogout, Sent) \
    X(ReqUserPasswordUpdate, UserPasswordUpdate, Idle) \
    X(ReqTradingAccountPasswordUpdate, TradingAccountPasswordUpdate, Idle) \
    X(ReqOrderInsert, InputOrder, Sent) \
    X(ReqParkedOrderInsert, ParkedOrder, Idle) \
    X(ReqParkedOrderAction, ParkedOrderAction, Idle) \
    X(ReqOrderAction, InputOrderAction, Sent) \
    X(ReqQueryMaxOrderVolume, QueryMaxOrderVolume, Idle) \
    X(ReqSettlementInfoConfirm, SettlementInfoConfirm, Sent) \
    X(ReqRemoveParkedOrder, RemoveParkedOrder, Idle) \
    X(ReqRemoveParkedOrderAction, RemoveParkedOrderAction, Idle) \
    X(ReqQryOrder, QryOrder, Sent) \
    X(ReqQryTrade, QryTrade, Sent) \
    X(ReqQryInvestorPosition, QryInvestorPosition, Idle) \
    X(ReqQryTradingAccount, QryTradingAccount, Sent) \
    X(ReqQryInvestor, QryInvestor, Sent) \
    X(ReqQryTradingCode, QryTradingCode, Idle) \
    X(ReqQryInstrumentMarginRate, QryInstrumentMarginRate, Sent) \
    X(ReqQryInstrumentCommissionRate, QryInstrumentCommissionRate, Sent) \
    X(ReqQryExchange, QryExchange, Idle) \
    X(ReqQryInstrument, QryInstrument, Sent) \
    X(ReqQryDepthMarketData, QryDepthMarketData, Idle) \
    X(ReqQrySettlementInfo, QrySettlementInfo, Sent) \
    X(ReqQryTransferBank, QryTransferBank, Idle) \
    X(ReqQryInvestorPositionDetail, QryInvestorPositionDetail, Sent) \
    X(ReqQryNotice, QryNotice, Idle) \
    X(ReqQrySettlementInfoConfirm, QrySettlementInfoConfirm, Sent) \
    X(ReqQryInvestorPositionCombineDetail, QryInvestorPositionCombineDetail, Idle) \
    X(ReqQryCFMMCTradingAccountKey, QryCFMMCTradingAccountKey, Idle) \
    X(ReqQryEWarrantOffset, QryEWarrantOffset, Idle) \
    X(ReqQryTransferSerial, QryTransferSerial, Idle) \
    X(ReqQryContractBank, QryContractBank, Idle) \
    X(ReqQryParkedOrder, QryParkedOrder, Idle) \
    X(ReqQryParkedOrderAction, QryParkedOrderAction, Idle) \
    X(ReqQryTradingNotice, QryTradingNotice, Idle) \
    X(ReqQryBrokerTradingParams, QryBrokerTradingParams, Idle) \
    X(ReqQryBrokerTradingAlgos, QryBrokerTradingAlgos, Idle) \
    X(ReqFromBankToFutureByFuture, ReqTransfer, Idle) \
    X(ReqFromFutureToBankByFuture, ReqTransfer, Idle) \
    X(ReqQueryBankAccountMoneyByFuture, ReqQueryAccount, Idle)

#define QM_CTP_PARAMS_Conn(record)
#define QM_CTP_PARAMS_Int(record) int value
#define QM_CTP_PARAMS_Rsp(record) \
    CThostFtdc##record##Field* data, CThostFtdcRspInfoField* info, int requestId, bool isLast
#define QM_CTP_PARAMS_Err(record) CThostFtdcRspInfoField* info, int requestId, bool isLast
#define QM_CTP_PARAMS_Rtn(record) CThostFtdc##record##Field* data
#define QM_CTP_PARAMS_ErrRtn(record) CThostFtdc##record##Field* data, CThostFtdcRspInfoField* info
// clang-format on

#define QM_CTP_SPI_METHOD(fwd, name, shape, record)                                                          \
    virtual void On##name(QM_CTP_PARAMS_##shape(record)) {}

// Resume types of the topics.
enum THOST_TE_RESUME_TYPE { THOST_TERT_RESTART = 0, THOST_TERT_RESUME = 1, THOST_TERT_QUICK = 2 };

class CThostFtdcTraderSpi {
  public:
    QM_CTP_TRADER_CALLBACKS(QM_CTP_SPI_METHOD)

  protected:
    virtual ~CThostFtdcTraderSpi() = default;
};

class CThostFtdcMdSpi {
  public:
    QM_CTP_MD_CALLBACKS(QM_CTP_SPI_METHOD)

  protected:
    virtual ~CThostFtdcMdSpi() = default;
};

class CThostFtdcTraderApi {
  public:
    // A new trader object keeping its flow files under `flowPath` (created
    // when missing; an empty path keeps none); null when the folder cannot
    // be made.
    static CThostFtdcTraderApi* CreateFtdcTraderApi(const char* flowPath = "", bool usingUdp = false);

    // Stops the connection and the delivery thread, waits for both and
    // frees the object.
    virtual void Release() = 0;
    // Starts connecting to the first registered front.
    virtual void Init() = 0;
    // Waits until the object is released; 0.
    virtual int Join() = 0;
    // "yyyymmdd" once logged in, else "".
    virtual const char* GetTradingDay() = 0;
    virtual void RegisterFront(char* frontAddress) = 0;
    virtual void RegisterSpi(CThostFtdcTraderSpi* spi) = 0;
    virtual void SubscribePrivateTopic(THOST_TE_RESUME_TYPE resumeType) = 0;
    virtual void SubscribePublicTopic(THOST_TE_RESUME_TYPE resumeType) = 0;
#define QM_CTP_REQUEST_METHOD(name, record, served)                                                          \
    virtual int name(CThostFtdc##record##Field* request, int requestId) = 0;
    QM_CTP_TRADER_REQUESTS(QM_CTP_REQUEST_METHOD)
#undef QM_CTP_REQUEST_METHOD

  protected:
    virtual ~CThostFtdcTraderApi() = default;
};

class CThostFtdcMdApi {
  public:
    static CThostFtdcMdApi* CreateFtdcMdApi(const char* flowPath = "", bool usingUdp = false,
                                            bool multicast = false);

    virtual void Release() = 0;
    virtual void Init() = 0;
    virtual int Join() = 0;
    virtual const char* GetTradingDay() = 0;
    virtual void RegisterFront(char* frontAddress) = 0;
    virtual void RegisterSpi(CThostFtdcMdSpi* spi) = 0;
    virtual int SubscribeMarketData(char* instrumentIds[], int count) = 0;
    virtual int UnSubscribeMarketData(char* instrumentIds[], int count) = 0;
    virtual int ReqUserLogin(CThostFtdcReqUserLoginField* request, int requestId) = 0;
    virtual int ReqUserLogout(CThostFtdcUserLogoutField* request, int requestId) = 0;

  protected:
    virtual ~CThostFtdcMdApi() = default;
};
