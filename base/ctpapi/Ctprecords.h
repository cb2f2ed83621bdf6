// The futures API's records: plain structs of fixed-width, zero-terminated
// texts, one-character codes, ints and doubles. Each record is described once
// as a field list, from which both the struct and the field visitor that the
// wire codec walks are made, so that a field can never be in one and not in
// the other. A text member holds at most its width in characters plus the
// terminating zero; texts from the front travel in GB2312 bytes.
#pragma once

#include <cstring>
#include <type_traits>

// clang-format off
#define QM_CTP_RECORDS(R) \
    R(ReqUserLogin, \
      F(Text, TradingDay, 8) F(Text, BrokerID, 10) F(Text, UserID, 15) F(Text, Password, 40) \
      F(Text, UserProductInfo, 10) F(Text, InterfaceProductInfo, 10) F(Text, ProtocolInfo, 10) \
      F(Text, MacAddress, 20) F(Text, OneTimePassword, 40) F(Text, ClientIPAddress, 15)) \
    R(RspUserLogin, \
      F(Text, TradingDay, 8) F(Text, LoginTime, 8) F(Text, BrokerID, 10) F(Text, UserID, 15) \
      F(Text, SystemName, 40) F(Int, FrontID, 0) F(Int, SessionID, 0) F(Text, MaxOrderRef, 12) \
      F(Text, SHFETime, 8) F(Text, DCETime, 8) F(Text, CZCETime, 8) F(Text, FFEXTime, 8)) \
    R(UserLogout, F(Text, BrokerID, 10) F(Text, UserID, 15)) \
    R(RspInfo, F(Int, ErrorID, 0) F(Text, ErrorMsg, 80)) \
    R(UserPasswordUpdate, \
      F(Text, BrokerID, 10) F(Text, UserID, 15) F(Text, OldPassword, 40) F(Text, NewPassword, 40)) \
    R(TradingAccountPasswordUpdate, \
      F(Text, BrokerID, 10) F(Text, AccountID, 12) F(Text, OldPassword, 40) F(Text, NewPassword, 40) \
      F(Text, CurrencyID, 3)) \
    R(QryInvestor, F(Text, BrokerID, 10) F(Text, InvestorID, 15)) \
    R(Investor, \
      F(Text, InvestorID, 15) F(Text, BrokerID, 10) F(Text, InvestorGroupID, 15) F(Text, InvestorName, 80) \
      F(Code, IdentifiedCardType, 0) F(Text, IdentifiedCardNo, 50) F(Int, IsActive, 0) F(Text, Telephone, 40) \
      F(Text, Address, 100) F(Text, OpenDate, 8) F(Text, Mobile, 40) F(Text, CommModelID, 12)) \
    R(QrySettlementInfoConfirm, F(Text, BrokerID, 10) F(Text, InvestorID, 15)) \
    R(SettlementInfoConfirm, \
      F(Text, BrokerID, 10) F(Text, InvestorID, 15) F(Text, ConfirmDate, 8) F(Text, ConfirmTime, 8)) \
    R(QrySettlementInfo, F(Text, BrokerID, 10) F(Text, InvestorID, 15) F(Text, TradingDay, 8)) \
    R(SettlementInfo, \
      F(Text, TradingDay, 8) F(Int, SettlementID, 0) F(Text, BrokerID, 10) F(Text, InvestorID, 15) \
      F(Int, SequenceNo, 0) F(Text, Content, 500)) \
    R(QryInstrument, \
      F(Text, InstrumentID, 30) F(Text, ExchangeID, 8) F(Text, ExchangeInstID, 30) F(Text, ProductID, 30)) \
    R(Instrument, \
      F(Text, InstrumentID, 30) F(Text, ExchangeID, 8) F(Text, InstrumentName, 20) F(Text, ExchangeInstID, 30) \
      F(Text, ProductID, 30) F(Code, ProductClass, 0) F(Int, DeliveryYear, 0) F(Int, DeliveryMonth, 0) \
      F(Int, MaxMarketOrderVolume, 0) F(Int, MinMarketOrderVolume, 0) F(Int, MaxLimitOrderVolume, 0) \
      F(Int, MinLimitOrderVolume, 0) F(Int, VolumeMultiple, 0) F(Real, PriceTick, 0) F(Text, CreateDate, 8) \
      F(Text, OpenDate, 8) F(Text, ExpireDate, 8) F(Text, StartDelivDate, 8) F(Text, EndDelivDate, 8) \
      F(Code, InstLifePhase, 0) F(Int, IsTrading, 0) F(Code, PositionType, 0) F(Code, PositionDateType, 0) \
      F(Real, LongMarginRatio, 0) F(Real, ShortMarginRatio, 0)) \
    R(QryTradingAccount, F(Text, BrokerID, 10) F(Text, InvestorID, 15)) \
    R(TradingAccount, \
      F(Text, BrokerID, 10) F(Text, AccountID, 12) F(Real, PreMortgage, 0) F(Real, PreCredit, 0) \
      F(Real, PreDeposit, 0) F(Real, PreBalance, 0) F(Real, PreMargin, 0) F(Real, InterestBase, 0) \
      F(Real, Interest, 0) F(Real, Deposit, 0) F(Real, Withdraw, 0) F(Real, FrozenMargin, 0) \
      F(Real, FrozenCash, 0) F(Real, FrozenCommission, 0) F(Real, CurrMargin, 0) F(Real, CashIn, 0) \
      F(Real, Commission, 0) F(Real, CloseProfit, 0) F(Real, PositionProfit, 0) F(Real, Balance, 0) \
      F(Real, Available, 0) F(Real, WithdrawQuota, 0) F(Real, Reserve, 0) F(Text, TradingDay, 8) \
      F(Int, SettlementID, 0) F(Real, Credit, 0) F(Real, Mortgage, 0) F(Real, ExchangeMargin, 0) \
      F(Real, DeliveryMargin, 0) F(Real, ExchangeDeliveryMargin, 0)) \
    R(QryInvestorPositionDetail, F(Text, BrokerID, 10) F(Text, InvestorID, 15) F(Text, InstrumentID, 30)) \
    R(InvestorPositionDetail, \
      F(Text, InstrumentID, 30) F(Text, BrokerID, 10) F(Text, InvestorID, 15) F(Code, HedgeFlag, 0) \
      F(Code, Direction, 0) F(Text, OpenDate, 8) F(Text, TradeID, 20) F(Int, Volume, 0) F(Real, OpenPrice, 0) \
      F(Text, TradingDay, 8) F(Int, SettlementID, 0) F(Code, TradeType, 0) F(Text, CombInstrumentID, 30) \
      F(Text, ExchangeID, 8) F(Real, CloseProfitByDate, 0) F(Real, CloseProfitByTrade, 0) \
      F(Real, PositionProfitByDate, 0) F(Real, PositionProfitByTrade, 0) F(Real, Margin, 0) \
      F(Real, ExchMargin, 0) F(Real, MarginRateByMoney, 0) F(Real, MarginRateByVolume, 0) \
      F(Real, LastSettlementPrice, 0) F(Real, SettlementPrice, 0) F(Int, CloseVolume, 0) \
      F(Real, CloseAmount, 0)) \
    R(QryInvestorPosition, F(Text, BrokerID, 10) F(Text, InvestorID, 15) F(Text, InstrumentID, 30)) \
    R(InvestorPosition, \
      F(Text, InstrumentID, 30) F(Text, BrokerID, 10) F(Text, InvestorID, 15) F(Code, PosiDirection, 0) \
      F(Code, HedgeFlag, 0) F(Code, PositionDate, 0) F(Int, YdPosition, 0) F(Int, Position, 0) \
      F(Int, TodayPosition, 0) F(Real, PositionCost, 0) F(Real, OpenCost, 0) F(Real, UseMargin, 0) \
      F(Real, PositionProfit, 0) F(Text, TradingDay, 8)) \
    R(QryOrder, \
      F(Text, BrokerID, 10) F(Text, InvestorID, 15) F(Text, InstrumentID, 30) F(Text, ExchangeID, 8) \
      F(Text, OrderSysID, 20) F(Text, InsertTimeStart, 8) F(Text, InsertTimeEnd, 8)) \
    R(QryTrade, \
      F(Text, BrokerID, 10) F(Text, InvestorID, 15) F(Text, InstrumentID, 30) F(Text, ExchangeID, 8) \
      F(Text, TradeID, 20) F(Text, TradeTimeStart, 8) F(Text, TradeTimeEnd, 8)) \
    R(InputOrder, QM_CTP_INPUT_ORDER_FIELDS) \
    R(Order, \
      QM_CTP_INPUT_ORDER_FIELDS F(Text, OrderLocalID, 12) F(Text, ExchangeID, 8) F(Text, ParticipantID, 10) \
      F(Text, ClientID, 10) F(Text, ExchangeInstID, 30) F(Text, TraderID, 20) F(Int, InstallID, 0) \
      F(Code, OrderSubmitStatus, 0) F(Int, NotifySequence, 0) F(Text, TradingDay, 8) F(Int, SettlementID, 0) \
      F(Text, OrderSysID, 20) F(Code, OrderSource, 0) F(Code, OrderStatus, 0) F(Code, OrderType, 0) \
      F(Int, VolumeTraded, 0) F(Int, VolumeTotal, 0) F(Text, InsertDate, 8) F(Text, InsertTime, 8) \
      F(Text, ActiveTime, 8) F(Text, SuspendTime, 8) F(Text, UpdateTime, 8) F(Text, CancelTime, 8) \
      F(Text, ActiveTraderID, 20) F(Text, ClearingPartID, 10) F(Int, SequenceNo, 0) F(Int, FrontID, 0) \
      F(Int, SessionID, 0) F(Text, UserProductInfo, 10) F(Text, StatusMsg, 80) F(Text, ActiveUserID, 15) \
      F(Int, BrokerOrderSeq, 0) F(Text, RelativeOrderSysID, 20)) \
    R(InputOrderAction, QM_CTP_INPUT_ACTION_FIELDS) \
    R(OrderAction, \
      QM_CTP_INPUT_ACTION_FIELDS F(Text, ActionDate, 8) F(Text, ActionTime, 8) F(Text, TraderID, 20) \
      F(Int, InstallID, 0) F(Text, OrderLocalID, 12) F(Text, ActionLocalID, 12) F(Text, ParticipantID, 10) \
      F(Text, ClientID, 10) F(Text, BusinessUnit, 20) F(Code, OrderActionStatus, 0) F(Text, StatusMsg, 80)) \
    R(Trade, \
      F(Text, BrokerID, 10) F(Text, InvestorID, 15) F(Text, InstrumentID, 30) F(Text, OrderRef, 12) \
      F(Text, UserID, 15) F(Text, ExchangeID, 8) F(Text, TradeID, 20) F(Code, Direction, 0) \
      F(Text, OrderSysID, 20) F(Text, ParticipantID, 10) F(Text, ClientID, 10) F(Code, TradingRole, 0) \
      F(Text, ExchangeInstID, 30) F(Code, OffsetFlag, 0) F(Code, HedgeFlag, 0) F(Real, Price, 0) \
      F(Int, Volume, 0) F(Text, TradeDate, 8) F(Text, TradeTime, 8) F(Code, TradeType, 0) \
      F(Code, PriceSource, 0) F(Text, TraderID, 20) F(Text, OrderLocalID, 12) F(Text, ClearingPartID, 10) \
      F(Text, BusinessUnit, 20) F(Int, SequenceNo, 0) F(Text, TradingDay, 8) F(Int, SettlementID, 0) \
      F(Int, BrokerOrderSeq, 0) F(Code, TradeSource, 0)) \
    R(ParkedOrder, \
      QM_CTP_INPUT_ORDER_FIELDS F(Text, ExchangeID, 8) F(Text, ParkedOrderID, 12) F(Code, UserType, 0) \
      F(Code, Status, 0) F(Int, ErrorID, 0) F(Text, ErrorMsg, 80)) \
    R(ParkedOrderAction, \
      QM_CTP_INPUT_ACTION_FIELDS F(Text, ParkedOrderActionID, 12) F(Code, UserType, 0) F(Code, Status, 0) \
      F(Int, ErrorID, 0) F(Text, ErrorMsg, 80)) \
    R(QueryMaxOrderVolume, \
      F(Text, BrokerID, 10) F(Text, InvestorID, 15) F(Text, InstrumentID, 30) F(Code, Direction, 0) \
      F(Code, OffsetFlag, 0) F(Code, HedgeFlag, 0) F(Int, MaxVolume, 0)) \
    R(RemoveParkedOrder, F(Text, BrokerID, 10) F(Text, InvestorID, 15) F(Text, ParkedOrderID, 12)) \
    R(RemoveParkedOrderAction, \
      F(Text, BrokerID, 10) F(Text, InvestorID, 15) F(Text, ParkedOrderActionID, 12)) \
    R(QryTradingCode, \
      F(Text, BrokerID, 10) F(Text, InvestorID, 15) F(Text, ExchangeID, 8) F(Text, ClientID, 10)) \
    R(TradingCode, \
      F(Text, InvestorID, 15) F(Text, BrokerID, 10) F(Text, ExchangeID, 8) F(Text, ClientID, 10) \
      F(Int, IsActive, 0)) \
    R(QryInstrumentMarginRate, \
      F(Text, BrokerID, 10) F(Text, InvestorID, 15) F(Text, InstrumentID, 30) F(Code, HedgeFlag, 0)) \
    R(InstrumentMarginRate, \
      F(Text, InstrumentID, 30) F(Code, InvestorRange, 0) F(Text, BrokerID, 10) F(Text, InvestorID, 15) \
      F(Code, HedgeFlag, 0) F(Real, LongMarginRatioByMoney, 0) F(Real, LongMarginRatioByVolume, 0) \
      F(Real, ShortMarginRatioByMoney, 0) F(Real, ShortMarginRatioByVolume, 0) F(Int, IsRelative, 0)) \
    R(QryInstrumentCommissionRate, F(Text, BrokerID, 10) F(Text, InvestorID, 15) F(Text, InstrumentID, 30)) \
    R(InstrumentCommissionRate, \
      F(Text, InstrumentID, 30) F(Code, InvestorRange, 0) F(Text, BrokerID, 10) F(Text, InvestorID, 15) \
      F(Real, OpenRatioByMoney, 0) F(Real, OpenRatioByVolume, 0) F(Real, CloseRatioByMoney, 0) \
      F(Real, CloseRatioByVolume, 0) F(Real, CloseTodayRatioByMoney, 0) F(Real, CloseTodayRatioByVolume, 0)) \
    R(QryExchange, F(Text, ExchangeID, 8)) \
    R(Exchange, F(Text, ExchangeID, 8) F(Text, ExchangeName, 60) F(Code, ExchangeProperty, 0)) \
    R(QryDepthMarketData, F(Text, InstrumentID, 30)) \
    R(DepthMarketData, \
      F(Text, TradingDay, 8) F(Text, InstrumentID, 30) F(Text, ExchangeID, 8) F(Text, ExchangeInstID, 30) \
      F(Real, LastPrice, 0) F(Real, PreSettlementPrice, 0) F(Real, PreClosePrice, 0) \
      F(Real, PreOpenInterest, 0) F(Real, OpenPrice, 0) F(Real, HighestPrice, 0) F(Real, LowestPrice, 0) \
      F(Int, Volume, 0) F(Real, Turnover, 0) F(Real, OpenInterest, 0) F(Real, ClosePrice, 0) \
      F(Real, SettlementPrice, 0) F(Real, UpperLimitPrice, 0) F(Real, LowerLimitPrice, 0) \
      F(Real, PreDelta, 0) F(Real, CurrDelta, 0) F(Text, UpdateTime, 8) F(Int, UpdateMillisec, 0) \
      F(Real, BidPrice1, 0) F(Int, BidVolume1, 0) F(Real, AskPrice1, 0) F(Int, AskVolume1, 0) \
      F(Real, BidPrice2, 0) F(Int, BidVolume2, 0) F(Real, AskPrice2, 0) F(Int, AskVolume2, 0) \
      F(Real, BidPrice3, 0) F(Int, BidVolume3, 0) F(Real, AskPrice3, 0) F(Int, AskVolume3, 0) \
      F(Real, BidPrice4, 0) F(Int, BidVolume4, 0) F(Real, AskPrice4, 0) F(Int, AskVolume4, 0) \
      F(Real, BidPrice5, 0) F(Int, BidVolume5, 0) F(Real, AskPrice5, 0) F(Int, AskVolume5, 0) \
      F(Real, AveragePrice, 0) F(Text, ActionDay, 8)) \
    R(QryTransferBank, F(Text, BankID, 3) F(Text, BankBrchID, 4)) \
    R(TransferBank, F(Text, BankID, 3) F(Text, BankBrchID, 4) F(Text, BankName, 100) F(Int, IsActive, 0)) \
    R(QryNotice, F(Text, BrokerID, 10)) \
    R(Notice, F(Text, BrokerID, 10) F(Text, Content, 500) F(Text, SequenceLabel, 2)) \
    R(QryInvestorPositionCombineDetail, \
      F(Text, BrokerID, 10) F(Text, InvestorID, 15) F(Text, CombInstrumentID, 30)) \
    R(InvestorPositionCombineDetail, \
      F(Text, TradingDay, 8) F(Text, OpenDate, 8) F(Text, ExchangeID, 8) F(Text, BrokerID, 10) \
      F(Text, InvestorID, 15) F(Text, ComTradeID, 20) F(Text, TradeID, 20) F(Text, InstrumentID, 30) \
      F(Code, Direction, 0) F(Int, TotalAmt, 0) F(Real, Margin, 0) F(Text, CombInstrumentID, 30)) \
    R(QryCFMMCTradingAccountKey, F(Text, BrokerID, 10) F(Text, InvestorID, 15)) \
    R(CFMMCTradingAccountKey, \
      F(Text, BrokerID, 10) F(Text, ParticipantID, 10) F(Text, AccountID, 12) F(Int, KeyID, 0) \
      F(Text, CurrentKey, 20)) \
    R(QryEWarrantOffset, \
      F(Text, BrokerID, 10) F(Text, InvestorID, 15) F(Text, ExchangeID, 8) F(Text, InstrumentID, 30)) \
    R(EWarrantOffset, \
      F(Text, TradingDay, 8) F(Text, BrokerID, 10) F(Text, InvestorID, 15) F(Text, ExchangeID, 8) \
      F(Text, InstrumentID, 30) F(Code, Direction, 0) F(Code, HedgeFlag, 0) F(Int, Volume, 0)) \
    R(QryTransferSerial, \
      F(Text, BrokerID, 10) F(Text, AccountID, 12) F(Text, BankID, 3) F(Text, CurrencyID, 3)) \
    R(TransferSerial, \
      F(Int, PlateSerial, 0) F(Text, TradeDate, 8) F(Text, TradingDay, 8) F(Text, TradeTime, 8) \
      F(Text, TradeCode, 6) F(Int, SessionID, 0) F(Text, BankID, 3) F(Text, BrokerID, 10) \
      F(Text, AccountID, 12) F(Text, InvestorID, 15) F(Real, TradeAmount, 0) F(Int, ErrorID, 0) \
      F(Text, ErrorMsg, 80)) \
    R(QryContractBank, F(Text, BrokerID, 10) F(Text, BankID, 3) F(Text, BankBrchID, 4)) \
    R(ContractBank, \
      F(Text, BrokerID, 10) F(Text, BankID, 3) F(Text, BankBrchID, 4) F(Text, BankName, 100)) \
    R(QryParkedOrder, \
      F(Text, BrokerID, 10) F(Text, InvestorID, 15) F(Text, InstrumentID, 30) F(Text, ExchangeID, 8)) \
    R(QryParkedOrderAction, \
      F(Text, BrokerID, 10) F(Text, InvestorID, 15) F(Text, InstrumentID, 30) F(Text, ExchangeID, 8)) \
    R(QryTradingNotice, F(Text, BrokerID, 10) F(Text, InvestorID, 15)) \
    R(TradingNotice, \
      F(Text, BrokerID, 10) F(Text, InvestorRange, 1) F(Text, InvestorID, 15) F(Int, SequenceSeries, 0) \
      F(Text, UserID, 15) F(Text, SendTime, 8) F(Int, SequenceNo, 0) F(Text, FieldContent, 500)) \
    R(TradingNoticeInfo, \
      F(Text, BrokerID, 10) F(Text, InvestorID, 15) F(Text, SendTime, 8) F(Text, FieldContent, 500) \
      F(Int, SequenceSeries, 0) F(Int, SequenceNo, 0)) \
    R(QryBrokerTradingParams, F(Text, BrokerID, 10) F(Text, InvestorID, 15)) \
    R(BrokerTradingParams, \
      F(Text, BrokerID, 10) F(Text, InvestorID, 15) F(Code, MarginPriceType, 0) F(Code, Algorithm, 0) \
      F(Code, AvailIncludeCloseProfit, 0)) \
    R(QryBrokerTradingAlgos, F(Text, BrokerID, 10) F(Text, ExchangeID, 8) F(Text, InstrumentID, 30)) \
    R(BrokerTradingAlgos, \
      F(Text, BrokerID, 10) F(Text, ExchangeID, 8) F(Text, InstrumentID, 30) \
      F(Code, HandlePositionAlgoID, 0) F(Code, FindMarginRateAlgoID, 0) \
      F(Code, HandleTradingAccountAlgoID, 0)) \
    R(InstrumentStatus, \
      F(Text, ExchangeID, 8) F(Text, ExchangeInstID, 30) F(Text, SettlementGroupID, 8) \
      F(Text, InstrumentID, 30) F(Code, InstrumentStatus, 0) F(Int, TradingSegmentSN, 0) \
      F(Text, EnterTime, 8) F(Code, EnterReason, 0)) \
    R(ErrorConditionalOrder, \
      QM_CTP_INPUT_ORDER_FIELDS F(Text, ExchangeID, 8) F(Text, OrderSysID, 20) F(Code, OrderStatus, 0) \
      F(Int, ErrorID, 0) F(Text, ErrorMsg, 80)) \
    R(ReqTransfer, QM_CTP_TRANSFER_FIELDS) \
    R(RspTransfer, QM_CTP_TRANSFER_FIELDS F(Int, ErrorID, 0) F(Text, ErrorMsg, 80)) \
    R(RspRepeal, \
      QM_CTP_TRANSFER_FIELDS F(Int, RepealTimeInterval, 0) F(Int, RepealedTimes, 0) \
      F(Int, PlateRepealSerial, 0) F(Int, ErrorID, 0) F(Text, ErrorMsg, 80)) \
    R(ReqRepeal, \
      QM_CTP_TRANSFER_FIELDS F(Int, RepealTimeInterval, 0) F(Int, RepealedTimes, 0) \
      F(Int, PlateRepealSerial, 0)) \
    R(ReqQueryAccount, QM_CTP_BANK_ACCOUNT_FIELDS) \
    R(NotifyQueryAccount, \
      QM_CTP_BANK_ACCOUNT_FIELDS F(Real, BankUseAmount, 0) F(Real, BankFetchAmount, 0) F(Int, ErrorID, 0) \
      F(Text, ErrorMsg, 80)) \
    R(BankAccountNotice, \
      F(Text, TradeDate, 8) F(Text, TradeTime, 8) F(Text, BankID, 3) F(Text, BrokerID, 10) \
      F(Text, BankAccount, 40) F(Text, AccountID, 12) F(Text, CustomerName, 50)) \
    R(QryBankAccountRegistration, F(Text, BrokerID, 10) F(Text, AccountID, 12) F(Text, BankID, 3)) \
    R(BankAccountRegistration, \
      F(Text, TradeDay, 8) F(Text, BankID, 3) F(Text, BrokerID, 10) F(Text, AccountID, 12) \
      F(Text, BankAccount, 40) F(Code, OpenOrDestroy, 0)) \
    R(ReqAuthenticate, \
      F(Text, BrokerID, 10) F(Text, UserID, 15) F(Text, UserProductInfo, 10) F(Text, AuthCode, 16)) \
    R(RspAuthenticate, F(Text, BrokerID, 10) F(Text, UserID, 15) F(Text, UserProductInfo, 10)) \
    R(SpecificInstrument, F(Text, InstrumentID, 30))

// The fields an order is entered with, shared by InputOrder, Order, ParkedOrder and
// ErrorConditionalOrder. It may stand below the table that names it because a macro body is
// expanded only where it is used, and the first use is the struct pass further down. A field added
// here enters all four structs and their JSON. Its name must not be one that any of the four lists
// for itself, such as the ExchangeID of Order, or the struct would declare the member twice.
#define QM_CTP_INPUT_ORDER_FIELDS \
    F(Text, BrokerID, 10) F(Text, InvestorID, 15) F(Text, InstrumentID, 30) F(Text, OrderRef, 12) \
    F(Text, UserID, 15) F(Code, OrderPriceType, 0) F(Code, Direction, 0) F(Text, CombOffsetFlag, 4) \
    F(Text, CombHedgeFlag, 4) F(Real, LimitPrice, 0) F(Int, VolumeTotalOriginal, 0) F(Code, TimeCondition, 0) \
    F(Text, GTDDate, 8) F(Code, VolumeCondition, 0) F(Int, MinVolume, 0) F(Code, ContingentCondition, 0) \
    F(Real, StopPrice, 0) F(Code, ForceCloseReason, 0) F(Int, IsAutoSuspend, 0) F(Text, BusinessUnit, 20) \
    F(Int, RequestID, 0) F(Int, UserForceClose, 0)

// The fields of a request that acts on an order, shared by InputOrderAction, OrderAction and
// ParkedOrderAction. Unlike the order block it holds ExchangeID, OrderSysID, FrontID and SessionID
// itself, so the three records must not list them again. As the block is the same in each,
// CopyFields carries all of it from an InputOrderAction into an OrderAction and leaves the
// target's own fields, such as ActionDate and StatusMsg, alone.
#define QM_CTP_INPUT_ACTION_FIELDS \
    F(Text, BrokerID, 10) F(Text, InvestorID, 15) F(Int, OrderActionRef, 0) F(Text, OrderRef, 12) \
    F(Int, RequestID, 0) F(Int, FrontID, 0) F(Int, SessionID, 0) F(Text, ExchangeID, 8) \
    F(Text, OrderSysID, 20) F(Code, ActionFlag, 0) F(Real, LimitPrice, 0) F(Int, VolumeChange, 0) \
    F(Text, UserID, 15) F(Text, InstrumentID, 30)

// Shared by ReqTransfer, RspTransfer, ReqRepeal and RspRepeal, so a reply can take over its
// request's fields through CopyFields. The two replies add ErrorID and ErrorMsg after the block.
// The branch is named BankBranchID here but BankBrchID in TransferBank and ContractBank; fields
// are matched by their exact names, so copying between those records does not carry the branch
// across.
#define QM_CTP_TRANSFER_FIELDS \
    F(Text, TradeCode, 6) F(Text, BankID, 3) F(Text, BankBranchID, 4) F(Text, BrokerID, 10) \
    F(Text, TradeDate, 8) F(Text, TradeTime, 8) F(Text, TradingDay, 8) F(Int, PlateSerial, 0) \
    F(Int, SessionID, 0) F(Text, CustomerName, 50) F(Text, BankAccount, 40) F(Text, AccountID, 12) \
    F(Text, Password, 40) F(Text, CurrencyID, 3) F(Real, TradeAmount, 0) F(Real, CustFee, 0) \
    F(Real, BrokerFee, 0) F(Int, RequestID, 0) F(Int, TID, 0) F(Code, TransferStatus, 0)

// Shared by ReqQueryAccount and NotifyQueryAccount. It resembles the transfer block but has no
// branch, amount, fees or status, so a change to one block does not reach the other. Copying the
// request into the notification leaves BankUseAmount, BankFetchAmount, ErrorID and ErrorMsg as
// they were, and the sender has to fill them itself.
#define QM_CTP_BANK_ACCOUNT_FIELDS \
    F(Text, TradeCode, 6) F(Text, BankID, 3) F(Text, BrokerID, 10) F(Text, TradeDate, 8) \
    F(Text, TradeTime, 8) F(Text, TradingDay, 8) F(Int, PlateSerial, 0) F(Int, SessionID, 0) \
    F(Text, CustomerName, 50) F(Text, BankAccount, 40) F(Text, AccountID, 12) F(Text, Password, 40) \
    F(Text, CurrencyID, 3) F(Int, RequestID, 0) F(Int, TID, 0)

// The width in the lists counts characters, and the extra byte is for the terminating zero:
// F(Text, InstrumentID, 30) becomes char InstrumentID[31]. A date of width 8 such as 20260105 thus
// fills its field and is still terminated. The array length is part of the member's type, which is
// how PutField, TakeField and SetText learn the bound without being passed one.
#define QM_CTP_MEMBER_Text(name, width) char name[(width) + 1];
// A single char with no terminator, so it must not be handed to functions that expect a C string.
// The width is ignored and given as 0 in the lists. A code that is not set is '\0'; it goes out as
// an empty text and comes back as '\0', because TakeField reads the first byte of the text, which
// is then the terminator.
#define QM_CTP_MEMBER_Code(name, width) char name;
// Flags such as IsActive and IsTrading are ints as well, not codes, so on the wire they are JSON
// numbers and a text in their place is reported as the wrong kind. The width is ignored here too.
#define QM_CTP_MEMBER_Int(name, width) int name;
// A double may need alignment, so the compiler can put padding before it, as after an odd-sized
// text. The codec goes field by field and by name, so padding never reaches the wire, and the
// bytes of a struct are not its wire form. A price that is absent need not be 0: the frame test
// sends DBL_MAX as the empty price.
#define QM_CTP_MEMBER_Real(name, width) double name;
// Expands to a call such as visit("LastPrice", record.LastPrice); where record and visit are the
// parameters of the VisitFields function around it. The member's name is also its key in the JSON,
// so renaming a field in the table changes the wire, and a peer with the old name would have the
// field skipped as unknown. Kind and width are dropped, since the member's type already tells
// both.
#define QM_CTP_VISIT(kind, name, width) visit(#name, record.name);

// F has no fixed meaning: each pass over the table defines it anew, and it must be undefined in
// between because a macro cannot be redefined with another body. In this pass the kind is pasted
// onto QM_CTP_MEMBER_, so F(Int, Volume, 0) becomes int Volume; and a misspelt kind fails to
// compile. A new kind needs a member macro here and its own PutField and TakeField in the frame
// codec.
#define F(kind, name, width) QM_CTP_MEMBER_##kind(name, width)
// A field list counts as one macro argument because its commas all stand inside the parentheses of
// the F entries. The prefix and suffix pasted around the name keep record and member names apart:
// the record InstrumentStatus becomes CThostFtdcInstrumentStatusField and can hold a member called
// InstrumentStatus.
#define QM_CTP_STRUCT(record, fields) struct CThostFtdc##record##Field { fields };
// The first expansion of the table, so the shared field blocks and the member macros have to be
// defined above this line. The RspInfo entry, for example, comes out as struct
// CThostFtdcRspInfoField { int ErrorID; char ErrorMsg[81]; }; and so on for each entry. The
// structs land in the global namespace, since qm::ctpapi opens only below. They have no default
// values: a plain local variable holds garbage until it is braced, zeroed or decoded into.
QM_CTP_RECORDS(QM_CTP_STRUCT)
#undef QM_CTP_STRUCT
#undef F
// clang-format on

namespace qm::ctpapi {

// Calls visit(name, member) for every field of a record, in declaration
// order; a text member arrives as a char array reference, so the visitor
// always knows its width.
#define F(kind, name, width) QM_CTP_VISIT(kind, name, width)
// Makes one VisitFields overload for each record. The requires clause admits exactly that struct,
// const or not, so RecordToJson can walk a const record and JsonToRecord can fill a mutable one
// through the same function. A type that is not in the table matches no overload and fails to
// compile. The macro's parameter is called recordName because a parameter called record would also
// replace the function argument of that name. The visitor is called once per field, so it is used
// as it stands and not forwarded.
#define QM_CTP_VISITOR(recordName, fields)                                                                   \
    template <class Record, class Visit>                                                                     \
    requires std::is_same_v<std::remove_const_t<Record>, CThostFtdc##recordName##Field> void VisitFields(    \
        Record& record, Visit&& visit)                                                                       \
    {                                                                                                        \
        fields                                                                                               \
    }
// The second pass over the same table, now with F as a call. For RspInfo the body is
// visit("ErrorID", record.ErrorID); visit("ErrorMsg", record.ErrorMsg);. Members arrive with their
// own types, here int and char[81], so a visitor has to be a generic lambda or a set of overloads.
// A walk cannot be stopped early, as the visitor's result is ignored; JsonToRecord therefore keeps
// a flag to pass over the remaining fields once it has found its name.
QM_CTP_RECORDS(QM_CTP_VISITOR)
#undef QM_CTP_VISITOR
#undef F

#define QM_CTP_PLAIN(recordName, fields)                                                                     \
    static_assert(std::is_trivially_copyable_v<CThostFtdc##recordName##Field> &&                             \
                  std::is_standard_layout_v<CThostFtdc##recordName##Field>);
QM_CTP_RECORDS(QM_CTP_PLAIN)
#undef QM_CTP_PLAIN

// Copies a text into a record's field: cut at the field's width, always
// terminated, the rest zero.
template <size_t N> void SetText(char (&field)[N], const char* text)
{
    // Zeroing all N bytes first does two jobs: it leaves nothing of a longer earlier text behind
    // the new one, and it sets the last byte, which the copy below never writes. For the same
    // reason the text must not point into the field itself, as it would be wiped before it is
    // read.
    std::memset(field, 0, N);
    // A null text leaves the field empty. Otherwise at most N - 1 bytes are copied: BrokerID has N
    // = 11, so 12345678901234567890 is kept as 1234567890 with the zero after it. The limit counts
    // bytes, and a GB2312 character of two bytes uses up two of them.
    if (text)
        std::strncpy(field, text, N - 1);
}

// Copies every field of `from` into the field of the same name and kind in
// `to` (an order from its input order, say); the rest of `to` stays.
template <class From, class To> void CopyFields(const From& from, To& to)
{
    // For each source field the whole target is walked to find its namesake, so copying an
    // InputOrder into an Order makes 22 walks over 55 fields. The result does not depend on the
    // order of the fields in either record. Empty source fields are copied like any others and
    // overwrite what the target held, so values meant to differ from the source have to be set
    // after this call.
    VisitFields(from, [&to](const char* name, const auto& source) {
        // A source field without a namesake in the target is dropped without notice. That allows
        // copying in the other direction too, from an Order back to an InputOrder, where only the
        // shared fields are taken.
        VisitFields(to, [&](const char* target, auto& member) {
            // The types must agree, array length included, so a text of another width is left out
            // rather than cut. InvestorRange shows the case: it is char[2] in TradingNotice and a
            // single char in InstrumentMarginRate, so it is not copied between them. The
            // qualifiers are removed because the source is seen as const and would otherwise never
            // equal the target's type. The test runs at compile time, so no copy is generated for
            // pairs that do not match.
            if constexpr (std::is_same_v<std::remove_cvref_t<decltype(member)>,
                                         std::remove_cvref_t<decltype(source)>>) {
                // The type alone does not decide, since InsertDate and InsertTime are both
                // char[9]; the name settles it at run time. Equal types mean equal sizes, so the
                // copy stays within both members and takes a text together with its terminator and
                // the zeros behind it.
                if (std::strcmp(name, target) == 0)
                    std::memcpy(&member, &source, sizeof member);
            }
        });
    });
}

} // namespace qm::ctpapi
