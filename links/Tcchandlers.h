// The trade link's message handlers, grouped by area; each area lives in its
// own unit and the dispatcher (Tccdispatch.cpp) routes to them by message id.
// A handler reads the body and answers through the link's public interface.
#pragma once

class TMsgData;
class TTccLink;

using TTccHandler = void (*)(TTccLink& link, const TMsgData& body);

// Session replies (Tccsession.cpp): user login 3101, user logout 3102,
// account access 3121, account release 3122, server address 3164.
void TccUserLoginReply(TTccLink& link, const TMsgData& body);
void TccLogoutReply(TTccLink& link, const TMsgData& body);
void TccAccAccessReply(TTccLink& link, const TMsgData& body);
void TccAccReleaseReply(TTccLink& link, const TMsgData& body);
void TccServerAddressReply(TTccLink& link, const TMsgData& body);

struct TAccOrder;

// Account and order messages (Tccaccount.cpp): account info 3105, balance
// 3106, position 3107 and order 3108 lists; margin 3115; the updates 3116 to
// 3119; the order list 3138; the order reply 3103.
void TccAccInfo(TTccLink& link, const TMsgData& body);
void TccAccBal(TTccLink& link, const TMsgData& body);
void TccAccPos(TTccLink& link, const TMsgData& body);
void TccAccOrder(TTccLink& link, const TMsgData& body);
void TccAccMargin(TTccLink& link, const TMsgData& body);
void TccAccInfoUpdate(TTccLink& link, const TMsgData& body);
void TccAccBalUpdate(TTccLink& link, const TMsgData& body);
void TccAccPosUpdate(TTccLink& link, const TMsgData& body);
void TccOrderUpdate(TTccLink& link, const TMsgData& body);
void TccOrderList(TTccLink& link, const TMsgData& body);
void TccOrderReply(TTccLink& link, const TMsgData& body);
// With right bit 97, an order without a reference takes the references of
// the account's order with the same number.
void KeepOrderReferences(TAccOrder& order);

// Trade messages (Tcctrade.cpp): done trades 3109 and 3166, trade updates
// 3171 and reports 3183, company trades 3113, trade reset 3176, trades to
// confirm 3234 and 3233, confirmation notices 3184 and 3185; currency rates
// 3112; trade classes 3173.
void TccTrade(TTccLink& link, const TMsgData& body);
void TccTrade2(TTccLink& link, const TMsgData& body);
void TccTradeUpdate(TTccLink& link, const TMsgData& body);
void TccTradeReport(TTccLink& link, const TMsgData& body);
void TccCompanyTrade(TTccLink& link, const TMsgData& body);
void TccTradeReset(TTccLink& link, const TMsgData& body);
void TccConfNewTrade(TTccLink& link, const TMsgData& body);
void TccConfNewTradeUpdate(TTccLink& link, const TMsgData& body);
void TccTradeConfNotice(TTccLink& link, const TMsgData& body);
void TccTradeConfNotice2(TTccLink& link, const TMsgData& body);
void TccCcyRate(TTccLink& link, const TMsgData& body);
void TccTradeClass(TTccLink& link, const TMsgData& body);
// The trade-class list is complete (the 3173 end record arrived).
extern bool TradeClassesComplete;

// Service pushes (Tccservice.cpp): account control 3129, market status 3131, approvals 3144, general messages
// 3162, the business date 3165, quote requests 3168, the web categories
// 3170, the broker queue
// 3174, data-load ends 3188 and 3190, login notices 3198, idle notices 3209.
void TccAccControl(TTccLink& link, const TMsgData& body);
void TccMarketStatus(TTccLink& link, const TMsgData& body);
void TccApprovalUpdate(TTccLink& link, const TMsgData& body);
void TccGeneralMessage(TTccLink& link, const TMsgData& body);
void TccBusinessDate(TTccLink& link, const TMsgData& body);
void TccWebCategory(TTccLink& link, const TMsgData& body);
void TccQuoteRequest(TTccLink& link, const TMsgData& body);
void TccBrokerQueue(TTccLink& link, const TMsgData& body);
void TccLoadDataEnd(TTccLink& link, const TMsgData& body);
void TccLoadAEDataEnd(TTccLink& link, const TMsgData& body);
void TccLoginNotice(TTccLink& link, const TMsgData& body);
void TccIdleNotice(TTccLink& link, const TMsgData& body);
void TccSystemList(TTccLink& link, const TMsgData& body);
// AE orders 3147 (applied and acknowledged only while the AE order list
// exists) and the client accounts of a multi-account user 3215.
void TccAEOrder(TTccLink& link, const TMsgData& body);
void TccClientAccList(TTccLink& link, const TMsgData& body);
void TccOddLotList(TTccLink& link, const TMsgData& body);
// The second-factor challenge (3200) and the device list (3205).
void TccChallengeState(TTccLink& link, const TMsgData& body);
void TccDeviceList(TTccLink& link, const TMsgData& body);

// Administrative replies (Tccadmin.cpp): account control 3130, deal orders
// 3139, the limit
// changes 3132, 3133, 3136 and 3148, data loads 3187 and 3189, the language
// change 3197, target positions 3214 and their updates 3217 (a push); 3142,
// 3193 and 3195 have no effect.
void TccAccControlReply(TTccLink& link, const TMsgData& body);
// Cash (3123) and position (3179) changes of the current account; the
// approval actions (3145) and the admin message (3140).
void TccCashChangeReply(TTccLink& link, const TMsgData& body);
void TccPosChangeReply(TTccLink& link, const TMsgData& body);
void TccApprovalActionReply(TTccLink& link, const TMsgData& body);
void TccAdminMsgReply(TTccLink& link, const TMsgData& body);
// The trade action (3135) and reallocation (3180) replies, shown with their
// order, trade number and the server's text.
void TccTradeActionReply(TTccLink& link, const TMsgData& body);
void TccReallocTradeReply(TTccLink& link, const TMsgData& body);
void TccDealOrderReply(TTccLink& link, const TMsgData& body);
void TccCreditLimitReply(TTccLink& link, const TMsgData& body);
void TccMaxMarginReply(TTccLink& link, const TMsgData& body);
void TccMaxLoanReply(TTccLink& link, const TMsgData& body);
void TccTradingLimitReply(TTccLink& link, const TMsgData& body);
void TccLoadDataReply(TTccLink& link, const TMsgData& body);
void TccLoadAEDataReply(TTccLink& link, const TMsgData& body);
void TccChangeLangReply(TTccLink& link, const TMsgData& body);
void TccTargetPosReply(TTccLink& link, const TMsgData& body);
void TccTextQueryReply(TTccLink& link, const TMsgData& body);
void TccTargetPosUpdate(TTccLink& link, const TMsgData& body);
void TccNoEffectReply(TTccLink& link, const TMsgData& body);
// The password change (3161) and the second-factor replies: the typed code
// taken (3196) and the challenge's result (3201).
void TccPswChangeReply(TTccLink& link, const TMsgData& body);
void TccChallengeAnswerReply(TTccLink& link, const TMsgData& body);
void TccChallengeResult(TTccLink& link, const TMsgData& body);
