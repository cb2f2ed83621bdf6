/*
 * Encodes the trade server's service messages and answers the approval query and the quote
 * request. An encoder chains tagged fields onto a Body and closes it with Push for a message the
 * server starts or with Frame for a reply. The order of the chain is the order of the bytes on the
 * wire, so moving a call changes the message. The two request handlers either append frames to the
 * output list or set the refusal text, never both. No state is kept here: the book, the user and
 * the current time come in as parameters.
 */
#include "sim/Simservice.h"

#include <strings.h>

#include <algorithm>
#include <cstddef>
#include <ctime>

#include "core/Wiretags.h"
#include "sim/Simdealer.h"

namespace qm::sim {

SimFrame BusinessDatePush(int32_t date)
{
    return Body().Int32(tag::BusinessDate, date).Push(kSimBusinessDate);
}

// The link goes on the wire before its category, the reverse of the parameter order.
SimFrame WebCategoryPush(int32_t category, const std::string& link)
{
    return Body().Text(tag::WebLink, link).Int32(tag::WebCategory, category).Push(kSimWebCategory);
}

SimFrame ChallengePush(int32_t time, int32_t requestNo, const std::string& question, uint8_t flags)
{
    return Body()
        .Int32(tag::Time, time)
        .Int32(tag::RequestNo, requestNo)
        .UInt8(tag::Mode614, 2)
        .Text(tag::Question, question)
        .UInt8(tag::ChallengeMode, 1)
        .UInt8(tag::ChallengeFlags, flags)
        .Push(kSimChallengeState);
}

// Ids and infos are joined in step, so the nth id belongs to the nth info. The count field is one
// byte, which limits the list to 255 devices, and the items themselves must not contain ";".
SimFrame DeviceListPush(const std::vector<SimDevice>& devices)
{
    std::string ids;
    std::string infos;
    for (const SimDevice& device : devices) {
        // The first item is recognised by its address, not by the text still being empty, so an
        // empty first id keeps its place: "" and "B" give ";B".
        const char* separator = &device == &devices.front() ? "" : ";";
        ids += separator + device.id;
        infos += separator + device.info;
    }
    return Body()
        .UInt8(tag::Count, static_cast<uint8_t>(devices.size()))
        .Text(tag::DeviceId, ids)
        .Text(tag::TerminalDescription, infos)
        .Push(kSimDeviceList);
}

SimFrame MarketStatusPush(uint8_t state)
{
    return Body().UInt8(tag::MarketState, state).Push(kSimMarketStatus);
}

SimFrame GeneralMessagePush(int32_t number, int32_t time, uint8_t type, const std::string& text)
{
    return Body()
        .Int32(tag::RequestNo, number)
        .Int32(tag::Time, time)
        .UInt8(tag::Type, type)
        .Text(tag::MessageText, text)
        .Push(kSimGeneralMessage);
}

namespace {

// Returns the body it was given, so a caller can close the message right after the order or go on
// adding fields.
Body& PutOrder(Body& body, const SimOrderFields& order)
{
    return body.UInt8(tag::BuySell, static_cast<uint8_t>(order.side))
        .Text(tag::ProdCode, order.product)
        .Int32(tag::Qty, order.qty)
        .Int32(tag::Price, order.price)
        .Int32(tag::OrderNo, order.orderNo);
}

} // namespace

SimFrame ApprovalPush(const SimApproval& a)
{
    Body body;
    body.UInt8(tag::Action, a.action)
        .UInt8(tag::Begin, a.begin ? 1 : 0)
        .UInt8(tag::End, a.end ? 1 : 0)
        .Text(tag::Account, a.account)
        .Double(tag::Amount, a.amount)
        .UInt8(tag::ApprovalKind, static_cast<uint8_t>(a.kind))
        .Text(tag::Reason, a.reason);
    return PutOrder(body, a.order).Push(kSimApprovalUpdate);
}

// Width and text are checked before the user is compared, so a missing field counts as malformed
// and not as another user. The frames keep the order of the book; an empty book sends nothing, not
// even marks.
void OnApprovalQuery(const TMsgData& body, const std::string& sessionUser,
                     const std::vector<SimApproval>& book, std::string& refusal, std::vector<SimFrame>& out)
{
    std::string user;
    if (!HasWidth(body, tag::UserId, 16) || !GetText(body, tag::UserId, 16, user)) {
        refusal = "malformed approval query";
        return;
    }
    if (strcasecmp(user.c_str(), sessionUser.c_str()) != 0) { // user ids match in any case
        refusal = "approval query for another user";
        return;
    }
    // 'O' is one list and every other kind the second. 'C' and 'U' compare false == false and
    // share a list; 'O' and 'C' compare true == false and do not.
    const auto sameList = [](char a, char b) { return (a == 'O') == (b == 'O'); };
    for (size_t i = 0; i < book.size(); ++i) {
        // Works on a copy, because the action and marks set here belong to this listing and not to
        // the book.
        SimApproval approval = book[i];
        approval.action = 1;
        // Begin is set when no earlier entry is of the same list, end when no later one is. For a
        // book of O, C, O the marks are 1/0, 1/1 and 0/1. At either edge of the book the range is
        // empty and none_of is true.
        approval.begin = std::none_of(book.begin(), book.begin() + static_cast<std::ptrdiff_t>(i),
                                      [&](const SimApproval& a) { return sameList(a.kind, approval.kind); });
        approval.end = std::none_of(book.begin() + static_cast<std::ptrdiff_t>(i) + 1, book.end(),
                                    [&](const SimApproval& a) { return sameList(a.kind, approval.kind); });
        out.push_back(ApprovalPush(approval));
    }
}

SimFrame ApprovalActionReply(uint8_t action, char kind, const std::string& account,
                             const SimOrderFields& order, double amount, int32_t code,
                             const std::string& text)
{
    Body body;
    body.UInt8(tag::Action, action)
        .UInt8(tag::ApprovalKind, static_cast<uint8_t>(kind))
        .Text(tag::Account, account);
    // Here the amount follows the order, while ApprovalPush writes it before, so the two layouts
    // cannot share more than PutOrder.
    return PutOrder(body, order)
        .Double(tag::Amount, amount)
        .Int32(tag::ReturnCode, code)
        .Text(tag::ResultText, text)
        .Frame(kSimApprovalAction);
}

SimFrame ClientAccListPush(const std::vector<std::string>& accounts)
{
    std::string text;
    // "CLI1" and "CLI2" become "CLI1;CLI2" with a count of 2; an empty list gives a count of 0 and
    // an empty text.
    for (const std::string& account : accounts)
        text += (text.empty() ? "" : ";") + account;
    return Body()
        .UInt8(tag::Count, static_cast<uint8_t>(accounts.size()))
        .Text(tag::Account, text)
        .Push(kSimClientAccList);
}

SimFrame CashChangeReply(const SimCashChange& change, int32_t code, const std::string& text)
{
    // The amounts are written whatever the code says, so a refusal carries them too.
    return Body()
        .UInt8(tag::BuySell, static_cast<uint8_t>(change.side))
        .Text(tag::Currency, change.currency)
        .Double(tag::Amount, change.amount)
        .Double(tag::Unpresented, change.unpresented)
        .Double(tag::WithdrawalReq, change.withdrawal)
        .UInt8(tag::CashKind, change.kind)
        .Int32(tag::ReturnCode, code)
        .Text(tag::ResultText, text)
        .Frame(kSimCashChange);
}

SimFrame PosChangeReply(const std::string& product, char side, int64_t amount, int32_t qty, uint8_t decimals,
                        int32_t code, const std::string& text)
{
    return Body()
        .Text(tag::ProdCode, product)
        .UInt8(tag::BuySell, static_cast<uint8_t>(side))
        .Int64(tag::InOutAmount, amount)
        .Int32(tag::Qty, qty)
        .UInt8(tag::Decimals, decimals)
        .Int32(tag::ReturnCode, code)
        .Text(tag::ResultText, text)
        .Frame(kSimPosChange);
}

SimFrame AdminMsgReply(int32_t code, const std::string& text)
{
    return Body().Int32(tag::ReturnCode, code).Text(tag::ResultText, text).Frame(kSimAdminMsg);
}

SimFrame QuoteRequestPush(const std::string& product, int32_t qty, char side)
{
    return Body()
        .Text(tag::ProdCode, product)
        .Int32(tag::Qty, qty)
        .UInt8(tag::BuySell, static_cast<uint8_t>(side))
        .Push(kSimQuoteRequestPush);
}

void OnQuoteRequest(const TMsgData& body, std::string& refusal, std::vector<SimFrame>& out)
{
    std::string product;
    int32_t qty = 0;
    int8_t side = 0;
    // The getters return 0 on success, and the first failure ends the chain. Only the form is
    // checked: quantity and side are passed on as sent.
    if (!HasWidth(body, tag::ProdCode, 16) || !GetText(body, tag::ProdCode, 16, product) ||
        body.GetInt32(tag::Qty, &qty) != 0 || body.GetInt8(tag::BuySell, &side) != 0) {
        refusal = "malformed quote request";
        return;
    }
    out.push_back(QuoteRequestPush(product, qty, static_cast<char>(side)));
}

SimFrame SystemListPush(const std::vector<SimSystem>& systems)
{
    // One joined text per column: item n of each system is appended to texts[n]. The separator
    // depends on the index, so an empty name still holds its place and the five texts stay
    // aligned.
    std::string texts[5];
    for (size_t i = 0; i < systems.size(); ++i) {
        const SimSystem& system = systems[i];
        // This order must match the use of texts[0] to texts[4] below. Pointers avoid copying the
        // strings.
        const std::string* items[5] = {&system.systemId, &system.userId, &system.names[0], &system.names[1],
                                       &system.names[2]};
        for (int n = 0; n < 5; ++n)
            texts[n] += (i == 0 ? "" : ";") + *items[n];
    }
    return Body()
        .UInt8(tag::Count, static_cast<uint8_t>(systems.size()))
        .Text(tag::SystemId, texts[0])
        .Text(tag::UserId, texts[1])
        .Text(tag::SystemText716, texts[2])
        .Text(tag::SystemText717, texts[3])
        .Text(tag::SystemText718, texts[4])
        .Push(kSimSystemList);
}

void SystemListPushes(const SimUser& user, std::vector<SimFrame>& out)
{
    // A user without systems or without the right gets no message at all, not an empty list.
    if (!user.systems.empty() && SimUserHasRight(user, Right::SwitchSystem))
        out.push_back(SystemListPush(user.systems));
}

// Uses the time zone of the process and returns 0 when the time cannot be converted. tm_year
// counts from 1900 and tm_mon from 0, so 5 January 2026 is (126 + 1900) * 10000 + (0 + 1) * 100 +
// 5 = 20260105.
int32_t LocalDate(int64_t time)
{
    const time_t seconds = static_cast<time_t>(time);
    struct tm local {};
    if (!localtime_r(&seconds, &local))
        return 0;
    return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

void LoginServicePushes(const SimData& data, int64_t now, std::vector<SimFrame>& out)
{
    for (const auto& [category, link] : data.webLinks)
        out.push_back(WebCategoryPush(category, link));
    // A businessDate of 0 means the data names none. This push has to stay after the loop, since
    // it ends the run of links.
    out.push_back(BusinessDatePush(data.businessDate != 0 ? data.businessDate : LocalDate(now)));
}

} // namespace qm::sim
