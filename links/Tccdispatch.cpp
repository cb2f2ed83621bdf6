// The trade link's message dispatcher: every message the trade server pushes
// (class 0) or answers (class 3) is routed by its id to one handler. Ids and
// classes without a route are ignored. A new message needs its handler in its
// area's unit (declared in Tcchandlers.h) and one line in a table here.
#include <algorithm>
#include <array>
#include <span>

#include "core/Msgdata.h"
#include "links/Tcchandlers.h"
#include "links/Tcclink.h"

namespace {

struct TTccDispatch {
    using Handler = TTccHandler;
    struct Route {
        uint16_t id;
        Handler handler;
    };

    // Pushes and requests of the server, in id order.
    static constexpr std::array kPushes{
        Route{kMsgAccInfo, TccAccInfo},
        Route{kMsgAccBal, TccAccBal},
        Route{kMsgAccPos, TccAccPos},
        Route{kMsgAccOrder, TccAccOrder},
        Route{kMsgTrade, TccTrade},
        Route{kMsgCcyRate, TccCcyRate},
        Route{kMsgCompanyTrade, TccCompanyTrade},
        Route{kMsgAccMargin, TccAccMargin},
        Route{kMsgAccInfoUpdate, TccAccInfoUpdate},
        Route{kMsgAccBalUpdate, TccAccBalUpdate},
        Route{kMsgAccPosUpdate, TccAccPosUpdate},
        Route{kMsgOrderUpdate, TccOrderUpdate},
        Route{kMsgAccControlPush, TccAccControl},
        Route{kMsgMarketStatus, TccMarketStatus},
        Route{kMsgOrderList, TccOrderList},
        Route{kMsgApprovalUpdate, TccApprovalUpdate},
        Route{kMsgAEOrder, TccAEOrder},
        Route{kMsgGeneralMessage, TccGeneralMessage},
        Route{kMsgBusinessDate, TccBusinessDate},
        Route{kMsgTrade2, TccTrade2},
        Route{kMsgQuoteRequestPush, TccQuoteRequest},
        Route{kMsgWebCategory, TccWebCategory},
        Route{kMsgTradeUpdate, TccTradeUpdate},
        Route{kMsgTradeClass, TccTradeClass},
        Route{kMsgBrokerQueue, TccBrokerQueue},
        Route{kMsgTradeReset, TccTradeReset},
        Route{kMsgOddLotList, TccOddLotList},
        Route{kMsgTradeReport, TccTradeReport},
        Route{kMsgTradeConfNotice, TccTradeConfNotice},
        Route{kMsgTradeConfNotice2, TccTradeConfNotice2},
        Route{kMsgLoadDataEnd, TccLoadDataEnd},
        Route{kMsgLoadAEDataEnd, TccLoadAEDataEnd},
        Route{kMsgChallenge, TccNoEffectReply}, // answered only in mode 1, which this push lacks
        Route{kMsgLoginNotice, TccLoginNotice},
        Route{kMsgChallengeState, TccChallengeState},
        Route{kMsgDeviceList, TccDeviceList},
        Route{kMsgSystemList, TccSystemList},
        Route{kMsgIdleNotice, TccIdleNotice},
        Route{kMsgClientAccList, TccClientAccList},
        Route{kMsgTargetPosUpdate, TccTargetPosUpdate},
        Route{kMsgConfNewTradeUpdate, TccConfNewTradeUpdate},
        Route{kMsgConfNewTrade, TccConfNewTrade},
    };

    // Replies, in id order.
    static constexpr std::array kReplies{
        Route{kMsgUserLogin, TccUserLoginReply},
        Route{kMsgUserLogout, TccLogoutReply},
        Route{kMsgOrder, TccOrderReply},
        Route{kMsgAccAccess, TccAccAccessReply},
        Route{kMsgAccRelease, TccAccReleaseReply},
        Route{kMsgCashChange, TccCashChangeReply},
        Route{kMsgAccControl, TccAccControlReply},
        Route{kMsgCreditLimit, TccCreditLimitReply},
        Route{kMsgMaxMargin, TccMaxMarginReply},
        Route{kMsgTradeAction, TccTradeActionReply},
        Route{kMsgMaxLoan, TccMaxLoanReply},
        Route{kMsgDealOrderReply, TccDealOrderReply},
        Route{kMsgAdminMsg, TccAdminMsgReply},
        Route{kMsgTradeConfMark, TccNoEffectReply},
        Route{kMsgApprovalAction, TccApprovalActionReply},
        Route{kMsgTradingLimit, TccTradingLimitReply},
        Route{kMsgPasswordChange, TccPswChangeReply},
        Route{kMsgServerAddress, TccServerAddressReply},
        Route{kMsgTextQuery, TccTextQueryReply},
        Route{kMsgPosChange, TccPosChangeReply},
        Route{kMsgReallocTrade, TccReallocTradeReply},
        Route{kMsgLoadDataReply, TccLoadDataReply},
        Route{kMsgLoadData, TccLoadAEDataReply},
        Route{kMsgLoadAEOrder, TccNoEffectReply},
        Route{kMsgUserCtrl, TccNoEffectReply},
        Route{kMsgChallenge, TccChallengeAnswerReply},
        Route{kMsgChangeLanguage, TccChangeLangReply},
        Route{kMsgChallengeResult, TccChallengeResult},
        Route{kMsgTargetPos, TccTargetPosReply},
    };

    static Handler Find(std::span<const Route> routes, uint16_t id)
    {
        auto route = std::lower_bound(routes.begin(), routes.end(), id,
                                      [](const Route& r, uint16_t key) { return r.id < key; });
        return route != routes.end() && route->id == id ? route->handler : nullptr;
    }

    static Handler Select(uint8_t msgClass, uint16_t id)
    {
        if (msgClass == kMsgClassRequest)
            return Find(kPushes, id);
        if (msgClass == kMsgClassReply)
            return Find(kReplies, id);
        return nullptr;
    }
};

constexpr bool IsSorted(std::span<const TTccDispatch::Route> routes)
{
    for (size_t i = 1; i < routes.size(); ++i) {
        if (routes[i - 1].id >= routes[i].id)
            return false;
    }
    return true;
}
static_assert(IsSorted(TTccDispatch::kPushes) && IsSorted(TTccDispatch::kReplies),
              "routes are looked up by binary search");

} // namespace

void TTccLink::OnMessage(int /*sock*/, uint16_t id, uint8_t msgClass, const uint8_t* body, uint16_t length)
{
    const TMsgData message(static_cast<const void*>(body), length);
    if (TTccDispatch::Handler handler = TTccDispatch::Select(msgClass, id))
        handler(*this, message);
    // A run of web-link messages ends with the first message of another id.
    if (id == kMsgWebCategory) {
        webLinkPending_ = true;
        WebLinksComplete = false;
    } else if (webLinkPending_) {
        webLinkPending_ = false;
        WebLinksComplete = true;
        if (data_.webLinksChanged)
            data_.webLinksChanged();
    }
}
