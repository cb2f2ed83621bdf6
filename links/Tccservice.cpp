// The trade server's service pushes: the business date, the web-category
// links, general messages, the market state, the broker queue, data-load
// ends, login and idle notices, AE orders and the client account list.
#include "links/Tccservice.h"

#include <array>
#include <cstdio>
#include <string>

#include "core/Brokerlist.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Kvttimer.h"
#include "core/Langconv.h"
#include "core/Langtext.h"
#include "core/Msgdata.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "core/Wiretags.h"
#include "links/Approvaldata.h"
#include "links/Clientacc.h"
#include "links/Multireq.h"
#include "links/Quotereqdata.h"
#include "links/Replymsg.h"
#include "links/Tccfields.h"
#include "links/Tcclink.h"
#include "links/Tccroutes.h"

// Turns trade-server messages into hook calls, shared state or log lines. TccServiceRoutes() hands
// out the table that binds a message class and id to a handler, and the handler copies the body's
// fields into locals whose numbers start at 0, so an absent field passes as 0 or as empty text.
// Results then go to a hook in link.Data(), to the three variables here, to MachineOptions, to the
// client lists or to the log. Hooks are optional, so a handler tests one before calling it. A few
// handlers return early when a right, a list or a hook is not there.
uint8_t MarketState = 0;
uint8_t AccessControlLevel = 0;
bool AccessControlKnown = false;

namespace {

void TccBusinessDate(TTccLink& link, const TMsgData& body)
{
    // Without a date there is nothing to compare with the stored one: a 0
    // would count as a new business day and restore the desktop again.
    int32_t date = 0;
    // The getter fails for an absent field and for one of another width, and the range test stops
    // a 0 that did arrive. 20260105 passes both.
    if (body.GetInt32(tag::BusinessDate, &date) != 0 || date <= 0)
        return;
    if (link.Data().businessDate)
        link.Data().businessDate(date);
}

void TccWebCategory(TTccLink& link, const TMsgData& body)
{
    char text[256];
    // The buffer starts uninitialised and relies on GetText to write an empty string when the
    // field is absent or does not fit. With 256 bytes, a link of 255 characters passes and one of
    // 256 arrives empty, while its category is still delivered.
    qm::tcc::GetText(body, tag::WebLink, text);
    int32_t category = 0;
    body.GetInt32(tag::WebCategory, &category);
    if (link.Data().webCategory)
        link.Data().webCategory(text, category);
}

// The type picks one of three paths. Type 9 goes only to the close-position hook, any other
// non-zero type is stored and pops up under its number, and type 0 pops up without being stored.
// The two trader API rights silence pop-ups only: a quiet user still gets the stored message and
// the close-position line.
void TccGeneralMessage(TTccLink& link, const TMsgData& body)
{
    int32_t number = 0;
    int32_t time = 0;
    uint8_t type = 0;
    char text[1001];
    body.GetInt32(tag::RequestNo, &number);
    body.GetInt32(tag::Time, &time);
    body.GetUInt8(tag::Type, &type);
    qm::tcc::GetText(body, tag::MessageText, text);
    const bool quiet = HasRight(Right::TraderApiOrders) || HasRight(Right::TraderApiPrices);

    if (type == 9) {
        char account[17];
        qm::tcc::GetText(body, tag::Account, account);
        char when[32];
        char line[1200];
        // The precisions bound the line: 100 for the time, one space, 1000 for the text and the
        // terminator make 1102 bytes, which fits in 1200.
        std::snprintf(line, sizeof line, "%.100s %.1000s", FormatTime(time, when, sizeof when), text);
        if (link.Data().closePositionMessage)
            link.Data().closePositionMessage(account, line);
        return;
    }
    if (type != 0) {
        // Closing the pop-up acknowledges the message number.
        if (!quiet)
            QueueGeneralMsgPopup(text, number);
        // Runs for quiet users as well, so the message list stays complete when no pop-up was
        // queued. The message number is left out because it belongs to the pop-up.
        AddGenMsg(time, type, text, 0, 0);
        return;
    }
    // The number 0 marks a pop-up that has nothing to acknowledge, even when the body carried a
    // request number.
    if (!quiet)
        QueueGeneralMsgPopup(qm::ServerTextToUtf8(text, CurrentLanguage()), 0);
}

// Splits one push over two places: CtrlLevel goes into the first record of the account list, Level
// into the global. Without a list it returns before touching either, so AccessControlKnown stays
// as it was. With a list whose first record cannot be read, the globals are still set.
void TccAccControl(TTccLink& link, const TMsgData& body)
{
    char account[17];
    uint8_t level = 0;
    uint8_t ctrlLevel = 0;
    qm::tcc::GetText(body, tag::Account, account);
    body.GetUInt8(tag::Level, &level);
    body.GetUInt8(tag::CtrlLevel, &ctrlLevel);
    if (!ClientAcc.AccInfoList)
        return;
    // Get fills a local copy, so the changed level reaches the list only through Replace.
    TAccInfo info{};
    if (ClientAcc.AccInfoList->Get(0, &info) == 0) {
        info.CtrlLevel = ctrlLevel;
        ClientAcc.AccInfoList->Replace(0, &info);
    }
    // Both globals are set before the hook runs, so a reader called from it sees the new level.
    AccessControlLevel = level;
    AccessControlKnown = true;
    if (link.Data().accControlChanged)
        link.Data().accControlChanged(account);
}

void TccApprovalUpdate(TTccLink& /*link*/, const TMsgData& body)
{
    uint8_t action = 0;
    uint8_t begin = 0;
    uint8_t end = 0;
    uint8_t kind = 0;
    double amount = 0;
    char account[17];
    char reason[1001];
    // Zeroed first, so order fields that the body lacks reach UpdateApproval as 0 or empty.
    TAccOrder order{};
    body.GetUInt8(tag::Action, &action);
    body.GetUInt8(tag::Begin, &begin);
    body.GetUInt8(tag::End, &end);
    qm::tcc::GetText(body, tag::Account, account);
    body.GetDouble(tag::Amount, &amount);
    body.GetUInt8(tag::ApprovalKind, &kind);
    qm::tcc::GetText(body, tag::Reason, reason);
    TTccLink::GetOrderFields(body, order);
    UpdateApproval(action, begin != 0, end != 0, static_cast<char>(kind), account, order, amount, reason);
}

void TccMarketStatus(TTccLink& /*link*/, const TMsgData& body)
{
    uint8_t state = 0;
    // A push without the field sets the state back to 0; it does not keep the last one.
    body.GetUInt8(tag::MarketState, &state);
    MarketState = state;
}

void TccQuoteRequest(TTccLink& /*link*/, const TMsgData& body)
{
    char product[17];
    int32_t qty = 0;
    uint8_t side = 0;
    qm::tcc::GetText(body, tag::ProdCode, product);
    body.GetInt32(tag::Qty, &qty);
    body.GetUInt8(tag::BuySell, &side);
    AddQuoteRequest(product, qty, static_cast<char>(side)); // without the list there is no one to show it
}

void TccBrokerQueue(TTccLink& /*link*/, const TMsgData& body)
{
    int16_t broker = 0;
    int32_t maxLots = 0;
    uint8_t gatewayType = 0;
    body.GetInt16(tag::Broker, &broker);
    body.GetInt32(tag::MaxLots, &maxLots);
    body.GetUInt8(tag::GatewayType, &gatewayType);
    MachineOptions.SplitOrderMaxLots = maxLots;
    MachineOptions.SplitOrderGatewayType = gatewayType;
    SetHighlightBrokerNo(broker);
}

void TccLoadDataEnd(TTccLink& /*link*/, const TMsgData& body)
{
    char account[17];
    int32_t mask = 0;
    qm::tcc::GetText(body, tag::Account, account);
    body.GetInt32(tag::LoadMask, &mask);
    WriteLog("Load Data End: acc:%.16s, mask:%d", account, mask);
}

void TccLoadAEDataEnd(TTccLink& /*link*/, const TMsgData& body)
{
    char account[17];
    char aeId[17];
    int32_t mask = 0;
    qm::tcc::GetText(body, tag::Account, account);
    qm::tcc::GetText(body, tag::AeId, aeId);
    body.GetInt32(tag::LoadMask, &mask);
    WriteLog("Load AE Data End: acc:%.16s, ae:%.16s, mask:%d", account, aeId, mask);
}

void TccLoginNotice(TTccLink& link, const TMsgData& body)
{
    int32_t number = 0;
    char text[1001];
    body.GetInt32(tag::ReplyProduct, &number);
    qm::tcc::GetText(body, tag::MessageText, text);
    if (link.Data().loginNotice)
        link.Data().loginNotice(number, text);
}

void TccIdleNotice(TTccLink& /*link*/, const TMsgData& body)
{
    char text[1001];
    qm::tcc::GetText(body, tag::MessageText, text);
    uint32_t length = 0;
    // GetText gives an empty string for an absent field and for an empty one alike, so the
    // presence of the field is asked for separately. A notice with an empty text therefore still
    // counts as present. The length is only there because FindField wants it.
    IdleTime.ShowIdle(body.FindField(tag::MessageText, &length) != nullptr, text);
}

void TccSystemList(TTccLink& link, const TMsgData& body)
{
    // Only a user who may switch systems takes the list.
    if (!HasRight(Right::SwitchSystem) || !link.Data().systemList)
        return;
    uint8_t count = 0;
    body.GetUInt8(tag::Count, &count);
    // Each list holds up to 10000 characters and its terminator. The five buffers take about 50 KB
    // of stack, which is why the right and the hook are tested before this point.
    char systemIds[10001], userIds[10001], names[3][10001];
    qm::tcc::GetText(body, tag::SystemId, systemIds);
    qm::tcc::GetText(body, tag::UserId, userIds);
    const uint16_t nameTags[3] = {716, 717, 718};
    for (int n = 0; n < 3; ++n)
        qm::tcc::GetText(body, nameTags[n], names[n]);
    link.Data().systemList(count, systemIds, userIds, names[0], names[1], names[2]);
}

void TccAEOrder(TTccLink& link, const TMsgData& body)
{
    // Returning here also skips the acknowledgement, so the server is not told that an order
    // arrived which no list took.
    if (!link.Data().updateAEOrder)
        return;
    uint8_t action = 0;
    char account[17];
    TAccOrder order{};
    body.GetUInt8(tag::Action, &action);
    qm::tcc::GetText(body, tag::Account, account);
    TTccLink::GetOrderFields(body, order);
    const int32_t result = link.Data().updateAEOrder(action, account, order);
    if (result != 0)
        WriteLog("Update AE Order: Return:%d, Action:%d, AccOrderNo:%d.", result, action, order.OrderNo);
    // Sent whatever the list answered: a result such as -4 is logged above and the order is
    // acknowledged all the same.
    if (link.AckAEOrder(account, order.OrderNo) != 0)
        WriteLog("Update AE Order: acknowledgement of order %d not sent", order.OrderNo);
}

void TccClientAccList(TTccLink& link, const TMsgData& body)
{
    // Only a multi-account user takes the list.
    if (!HasRight(Right::AccountList) || !link.Data().clientAccounts)
        return;
    uint8_t count = 0;
    char accounts[2001];
    body.GetUInt8(tag::Count, &count);
    // 2000 characters fit. A longer list arrives empty while the count still passes, so the hook
    // can meet a count of 126 with no accounts.
    qm::tcc::GetText(body, tag::Account, accounts);
    link.Data().clientAccounts(count, accounts);
}

void TccTextQueryReply(TTccLink& link, const TMsgData& body)
{
    uint8_t kind = 0;
    int32_t code = 0;
    char text[1001];
    body.GetUInt8(tag::QueryKind, &kind);
    body.GetInt32(tag::ReturnCode, &code);
    qm::tcc::GetText(body, tag::ResultText, text);
    // Only the odd-lot window asks; the answers of other kinds have no reader.
    if (kind == 'O' && link.Data().oddLotQueryReply)
        link.Data().oddLotQueryReply(code, text);
}

void TccOddLotList(TTccLink& link, const TMsgData& body)
{
    uint8_t more = 0;
    uint8_t decimals = 0;
    int32_t count = 0;
    body.GetUInt8(tag::More, &more);
    body.GetUInt8(tag::Decimals, &decimals);
    // The count is four bytes wide here, while the system, device and account lists read the same
    // tag as one byte. The width must match the sender's, since a getter refuses a field of
    // another width.
    body.GetInt32(tag::Count, &count);
    const TTccDataHooks& data = link.Data();
    // The count comes from the server: entries stop at the first one whose
    // fields are not all there, so a count larger than the body reads nothing more.
    for (int32_t i = 0; i < count; ++i) {
        int32_t qty = 0;
        int32_t price = 0;
        int32_t broker = 0;
        int8_t side = 0;
        int64_t orderNo = 0;
        // Entry i is made of the i-th occurrence of each of these five tags. All five are read
        // before the hook is called, so a partial entry is never delivered.
        if (body.GetNthInt32(tag::Qty, i, &qty) != 0 || body.GetNthInt8(tag::BuySell, i, &side) != 0 ||
            body.GetNthInt32(tag::Price, i, &price) != 0 ||
            body.GetNthInt64(tag::ExtOrderNo, i, &orderNo) != 0 ||
            body.GetNthInt32(tag::Broker, i, &broker) != 0)
            break;
        if (data.oddLotOrder)
            data.oddLotOrder(orderNo, broker, price, qty, static_cast<char>(side), decimals);
    }
    // An absent flag reads as 0 and ends the list. Stopping early in the loop does not prevent
    // this call.
    if (more == 0 && data.oddLotListDone)
        data.oddLotListDone();
}

// A text field of at most 10000 bytes; empty when absent or longer.
std::string LongText(const TMsgData& body, uint16_t tag)
{
    uint32_t length = 0;
    const uint8_t* field = body.FindField(tag, &length);
    if (field == nullptr || length > 10000)
        return {};
    // Built from pointer and length because a field in the body carries its length and no
    // terminator.
    return std::string(reinterpret_cast<const char*>(field), length);
}

void TccChallengeState(TTccLink& link, const TMsgData& body)
{
    int32_t time = 0;
    int32_t requestNo = 0;
    uint8_t type = 0;
    uint8_t mode = 0;
    uint8_t flags = 0;
    char question[1001];
    body.GetInt32(tag::Time, &time);
    body.GetInt32(tag::RequestNo, &requestNo);
    body.GetUInt8(tag::Mode614, &type);
    qm::tcc::GetText(body, tag::Question, question);
    body.GetUInt8(tag::ChallengeMode, &mode);
    body.GetUInt8(tag::ChallengeFlags, &flags);
    if (link.Data().userChallenge)
        link.Data().userChallenge(time, requestNo, type, question, mode, flags);
}

void TccDeviceList(TTccLink& link, const TMsgData& body)
{
    uint8_t count = 0;
    body.GetUInt8(tag::Count, &count);
    // The two strings are temporaries that live until the hook returns, so the hook must copy what
    // it wants to keep. A list that came out empty does not change the count.
    if (link.Data().deviceList)
        link.Data().deviceList(count, LongText(body, 637).c_str(), LongText(body, 638).c_str());
}

// Pushes, then replies, in id order.
constexpr std::array kServiceRoutes{
    TTccRoute{kMsgClassRequest, kMsgAccControlPush, TccAccControl},
    TTccRoute{kMsgClassRequest, kMsgMarketStatus, TccMarketStatus},
    TTccRoute{kMsgClassRequest, kMsgApprovalUpdate, TccApprovalUpdate},
    TTccRoute{kMsgClassRequest, kMsgAEOrder, TccAEOrder},
    TTccRoute{kMsgClassRequest, kMsgGeneralMessage, TccGeneralMessage},
    TTccRoute{kMsgClassRequest, kMsgBusinessDate, TccBusinessDate},
    TTccRoute{kMsgClassRequest, kMsgQuoteRequestPush, TccQuoteRequest},
    TTccRoute{kMsgClassRequest, kMsgWebCategory, TccWebCategory},
    TTccRoute{kMsgClassRequest, kMsgBrokerQueue, TccBrokerQueue},
    TTccRoute{kMsgClassRequest, kMsgOddLotList, TccOddLotList},
    TTccRoute{kMsgClassRequest, kMsgLoadDataEnd, TccLoadDataEnd},
    TTccRoute{kMsgClassRequest, kMsgLoadAEDataEnd, TccLoadAEDataEnd},
    TTccRoute{kMsgClassRequest, kMsgLoginNotice, TccLoginNotice},
    TTccRoute{kMsgClassRequest, kMsgChallengeState, TccChallengeState},
    TTccRoute{kMsgClassRequest, kMsgDeviceList, TccDeviceList},
    TTccRoute{kMsgClassRequest, kMsgSystemList, TccSystemList},
    TTccRoute{kMsgClassRequest, kMsgIdleNotice, TccIdleNotice},
    TTccRoute{kMsgClassRequest, kMsgClientAccList, TccClientAccList},
    TTccRoute{kMsgClassReply, kMsgTextQuery, TccTextQueryReply},
};
// A route added out of order stops the build here, so a new handler's row must go in at its sorted
// place.
static_assert(qm::IsSortedRoutes<TTccRoute>(kServiceRoutes));

} // namespace

// The table has static storage, so the span stays valid for the whole run of the program.
std::span<const TTccRoute> TccServiceRoutes()
{
    return kServiceRoutes;
}
