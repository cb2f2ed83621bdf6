/*
 * Holds the account's lists and turns raw order, position and balance records into display texts
 * and figures. Texts are built in layers: prices pass through the FormatOrderPrice functions,
 * ConditionText joins the trigger, close and follow-up parts made by the helpers, and status and
 * request codes are looked up in tables. The text functions keep nothing between calls, but their
 * result depends on the language texts and, for some codes, on the simple style. The list pointers
 * are null until CreateLists succeeds and again after FreeLists, so the list methods test each
 * one.
 */
#include "links/Clientacc.h"

#include "core/Commonio.h"
#include "core/Kvttimer.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "links/Pricedata.h"
#include "links/Pricetext.h"

#include <cinttypes>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

// Texts are cut where the grids and the order forms expect them cut: status
// texts at 99 characters, close-order texts at 199, parts at 50 or 100.
#pragma GCC diagnostic ignored "-Wformat-truncation"

TClientAcc ClientAcc;

namespace {

std::string PriceText(int32_t price, int32_t decimals, int32_t tick)
{
    return FormatPrice(price, decimals, tick);
}

int32_t ProductTick(const char* prodCode)
{
    return GetProductTickByCode(prodCode);
}

bool SimpleStyle()
{
    return qm::ClientAccHost->SimpleStyle();
}

// Appends a formatted part to a bounded, terminated text.
__attribute__((format(printf, 3, 4))) void AppendTo(char* buffer, size_t size, const char* format, ...)
{
    // strnlen stops at the buffer's end, so a text without terminator counts as full. With a size
    // of 10 and 9 characters used, only the terminator fits and nothing is added.
    const size_t used = strnlen(buffer, size);
    if (used + 1 >= size)
        return;
    va_list args;
    va_start(args, format);
    // Starts on the old terminator and cuts the new part to the space left, so the text stays
    // terminated.
    std::vsnprintf(buffer + used, size - used, format, args);
    va_end(args);
}
// Takes the array by reference so that its size is deduced and cannot disagree with the buffer.
template <size_t N, class... Args> void Append(char (&buffer)[N], const char* format, Args... args)
{
    AppendTo(buffer, N, format, args...);
}

struct AccStatusText {
    uint8_t status;
    TextId textId;
};
// Searched by code and not indexed, since the codes jump from 30 to 99.
constexpr AccStatusText kStatusTexts[] = {
    {0, txt::Sending},
    {1, txt::Working},
    {2, txt::InactiveShort},
    {3, txt::Pending},
    {4, txt::Adding},
    {5, txt::Changing},
    {6, txt::Deleting},
    {7, txt::Canceling},
    {8, txt::PartialTraded},
    {9, txt::FullyTraded},
    {10, txt::Deleted},
    {11, txt::AddWaitM},
    {12, txt::ChangeWaitM},
    {13, txt::DeleteWaitM},
    {14, txt::AddingM},
    {15, txt::ChangingM},
    {16, txt::DeletingM},
    {17, txt::WorkingM},
    {18, txt::WaitApproval},
    {19, txt::NeedApproval},
    {20, txt::Reported},
    {21, txt::DeletedR},
    {22, txt::WorkingResync},
    {23, txt::AddResync},
    {24, txt::ChgResync},
    {25, txt::DelResync},
    {26, txt::CancelResync},
    {27, txt::StatusTraded},
    {28, txt::PartlyTradedDeleted},
    {29, txt::PartlyTradedDeletedR},
    {30, txt::ExchangeInactive},
    {99, txt::Unknown},
};
constexpr uint8_t kStatusInactive = 2;
constexpr uint8_t kStatusWaitApproval = 18;

struct RequestText {
    uint8_t type;
    TextId textId;
    // NoText means that both styles use textId.
    TextId simpleTextId = txt::NoText; // the same text in simple style
};
// The type codes have gaps, such as 14 and 24, so an entry's position means nothing and the table
// is searched.
constexpr RequestText kRequestTexts[] = {
    {1, txt::AddOrder},
    {2, txt::ChangeOrder},
    {3, txt::DeleteOrder, txt::SimpleDeleteOrder},
    {4, txt::CashInOut},
    {5, txt::ChangeCreditGranted},
    {6, txt::ChangeMaxMargin},
    {7, txt::TradeAction},
    {8, txt::ActivateOrder, txt::SimpleActivateOrder},
    {9, txt::InactivateOrder, txt::SimpleInactivateOrder},
    {10, txt::AddInactiveOrder, txt::SimpleAddInactiveOrder},
    {11, txt::DeleteAll, txt::SimpleDeleteAll},
    {12, txt::ActivateAll, txt::SimpleActivateAll},
    {13, txt::InactivateAll, txt::SimpleInactivateAll},
    {15, txt::ChangePassword},
    {16, txt::ApproveAction},
    {17, txt::LockAction},
    {18, txt::DoneAction},
    {19, txt::RejectAction},
    {20, txt::AbortAction},
    {21, txt::AddTrade},
    {22, txt::ChangeTrade},
    {23, txt::DeleteTrade},
    {26, txt::ReallocateTrade},
    {27, txt::ChangeMaxLoanLimit},
    {28, txt::ChangeTradingLimit},
    {31, txt::AccountControl},
    {53, txt::BulkDeleteRequest},
    {54, txt::BulkActivateRequest},
    {55, txt::BulkInactivateRequest},
};

// P(x) of the condition text: an order price of the order's decimals and its
// product's base tick. Differences of two prices are formed in 64 bits and
// pinned to the 32-bit price range, so that extreme levels cannot overflow.
class ConditionPrices {
  public:
    // Looks the tick up once and copies what it needs, so the prices of one text share it and the
    // order is not referred to later.
    explicit ConditionPrices(const TAccOrder& order)
        : decimals_(order.DecInPrice), tick_(ProductTick(order.ProdCode))
    {
    }
    // Callers must widen before they subtract, as in int64_t{a} - b; a 32-bit difference would
    // have overflowed before it could be pinned here.
    std::string operator()(int64_t value) const
    {
        const int32_t price = static_cast<int32_t>(value > INT32_MAX   ? INT32_MAX
                                                   : value < INT32_MIN ? INT32_MIN
                                                                       : value);
        return FormatOrderPriceTick(price, decimals_, tick_);
    }

  private:
    int32_t decimals_;
    int32_t tick_;
};

// 'U' and 'D' carry their own direction, while 'L' and 'P' take it from the side. A buy stop loss
// fires on a rise, so 'L' with 'B' gives ">=" and with 'S' gives "<="; take profit is the reverse.
std::string TriggerText(const TAccOrder& order, const ConditionPrices& p)
{
    const bool buy = order.BuySell == 'B';
    TextId label = txt::NoText;
    const char* relation = "";
    switch (order.StopType) {
    case 'U':
        label = txt::UpShort, relation = ">=";
        break;
    case 'D':
        label = txt::DownShort, relation = "<=";
        break;
    case 'L':
        label = txt::StopLossShort, relation = buy ? ">=" : "<=";
        break;
    case 'P':
        label = txt::TakeProfitShort, relation = buy ? "<=" : ">=";
        break;
    default:
        // An unknown stop type gives an empty text, which callers can insert without a check.
        return "";
    }
    char text[256];
    // Two parts of at most 100 bytes and a relation of two fit the 256 bytes with room to spare.
    std::snprintf(text, sizeof text, "%.100s%s%.100s", GetLangText(label), relation,
                  p(order.StopPrice).c_str());
    return text;
}

// The close order of an open-and-close condition, by its follow-up kind.
std::string CloseText(const TAccOrder& order, const ConditionPrices& p)
{
    // Only the low byte holds the kind, so an UpLevel of 0x10B is kind 11; the higher bits are
    // ignored here.
    const int kind = order.UpLevel & 0xFF;
    // Kinds 11, 14 and 16 read like 1, 4 and 6, with "@" set before the level.
    const char* at = (kind == 11 || kind == 16 || kind == 14) ? "@" : "";
    const char* sl = GetLangText(txt::StopLossShort);
    char text[200] = "";
    switch (kind) {
    case 1:
    case 11:
        std::snprintf(text, sizeof text, "%.50s%.50s%.50s+%.50s", sl, at, p(order.DownLevel).c_str(),
                      p(order.DownPrice).c_str());
        break;
    case 6:
    case 16:
        // Like kinds 1 and 11, with UpPrice added as the step.
        std::snprintf(text, sizeof text, "%.50s%.50s%.50s+%.50s %.50s%.50s", sl, at,
                      p(order.DownLevel).c_str(), p(order.DownPrice).c_str(), GetLangText(txt::Step),
                      p(order.UpPrice).c_str());
        break;
    case 4:
    case 14:
        // The loss part is left out only when both its level and its price are zero; if either is
        // set, both are printed.
        if (order.DownLevel == 0 && order.DownPrice == 0)
            std::snprintf(text, sizeof text, "%.50s%.50s%.50s", GetLangText(txt::ProfitShort), at,
                          p(order.UpPrice).c_str());
        else
            std::snprintf(text, sizeof text, "%.50s%.50s%.50s %.50s%.50s%.50s+%.50s",
                          GetLangText(txt::ProfitShort), at, p(order.UpPrice).c_str(),
                          GetLangText(txt::LossShort), at, p(order.DownLevel).c_str(),
                          p(order.DownPrice).c_str());
        break;
    case 3:
        std::snprintf(text, sizeof text, "%s", GetLangText(txt::MarketShort));
        break;
    default:
        break;
    }
    return text;
}

// The follow-up order of a trigger condition, by its kind.
std::string FollowUpText(const TAccOrder& order, const ConditionPrices& p)
{
    const bool buy = order.BuySell == 'B';
    char text[256] = "";
    // The kinds are numbered as in CloseText, but the fields play other parts: kind 6 shows
    // DownPrice as the level where trailing begins and UpPrice as the step.
    switch (order.UpLevel & 0xFF) {
    case 6:
        // The last figure is the distance between DownLevel and the stop price. A buy with stop
        // price 20000 and DownLevel 20050 shows 50 after the minus sign; a sell with DownLevel
        // 19950 shows 50 after the plus sign.
        if (buy)
            std::snprintf(text, sizeof text, "(%.50s<=%.50s %.50s%.50s,-%.50s)", GetLangText(txt::Trail),
                          p(order.DownPrice).c_str(), GetLangText(txt::Step), p(order.UpPrice).c_str(),
                          p(int64_t{order.DownLevel} - order.StopPrice).c_str());
        else
            std::snprintf(text, sizeof text, "(%.50s>=%.50s %.50s%.50s,+%.50s)", GetLangText(txt::Trail),
                          p(order.DownPrice).c_str(), GetLangText(txt::Step), p(order.UpPrice).c_str(),
                          p(int64_t{order.StopPrice} - order.DownLevel).c_str());
        break;
    case 4:
        // Both formats take the same three arguments; the side changes only the relation and the
        // sign.
        std::snprintf(text, sizeof text, buy ? "%.50s>=%.50s+%.50s" : "%.50s<=%.50s-%.50s",
                      GetLangText(txt::Oco), p(order.DownLevel).c_str(), p(order.DownPrice).c_str());
        break;
    case 3:
        std::snprintf(text, sizeof text, "%s", GetLangText(txt::MarketShort));
        break;
    default:
        break;
    }
    return text;
}

template <size_t N> void AppendScheduledTime(char (&buffer)[N], int32_t schedTime)
{
    // Zero means no scheduled time, so nothing is appended.
    if (schedTime == 0)
        return;
    uint16_t year, month, day, hour, minute, second;
    SplitDateTime(schedTime, &year, &month, &day, &hour, &minute, &second);
    Append(buffer, " %02d:%02d", hour, minute);
}

} // namespace

namespace qm {

} // namespace qm

// ------------------------------------------------------------- TClientAcc

int TClientAcc::CreateLists(int32_t balances, int32_t positions, int32_t orders)
{
    // Lists from an earlier call are dropped first, which also clears the account number.
    FreeLists();
    try {
        AccInfoList =
            std::make_unique<TBaseUpdatedList>(nullptr, 1, static_cast<int32_t>(sizeof(TAccInfo)), 1);
        AccBalList = std::make_unique<TAccBalList>(balances, 0);
        AccPosList = std::make_unique<TAccPosList>(positions, 0);
        AccOrderList = std::make_unique<TAccOrderList>(orders, 0);
    } catch (const std::bad_alloc&) {
        // Either all four lists exist afterwards or none does: those already made are released
        // with the rest.
        FreeLists();
        return -1;
    }
    // A list can fail without throwing and reports it through LastError, so each is asked. FillAll
    // gives the info list its single record, the one that Info() returns.
    if (AccInfoList->LastError() != kListOk || AccInfoList->FillAll() != kListOk ||
        AccBalList->LastError() != kListOk || AccPosList->LastError() != kListOk ||
        AccOrderList->LastError() != kListOk) {
        FreeLists();
        return -1;
    }
    return 0;
}

void TClientAcc::FreeLists()
{
    AccInfoList.reset();
    AccBalList.reset();
    AccPosList.reset();
    AccOrderList.reset();
    // The account number does not outlive the lists that held its data.
    std::memset(AccNo, 0, sizeof AccNo);
}

void TClientAcc::ClearLists()
{
    // The info record is zeroed in place and not removed, because Info() reads index 0 whenever
    // the list exists. Unlike FreeLists, this keeps AccNo.
    if (AccInfoList)
        AccInfoList->ZeroAllMarked();
    if (AccBalList)
        AccBalList->ClearList();
    if (AccPosList)
        AccPosList->ClearList();
    if (AccOrderList)
        AccOrderList->ClearList();
}

void TClientAcc::MarkAllChanged()
{
    if (AccInfoList)
        AccInfoList->MarkUpdated(0);
    if (AccBalList)
        AccBalList->MarkChanged();
    if (AccPosList)
        AccPosList->MarkChanged();
    if (AccOrderList)
        AccOrderList->MarkChanged();
}

TAccInfo* TClientAcc::Info()
{
    // Null until CreateLists has succeeded, so callers must check before they use it.
    return AccInfoList ? static_cast<TAccInfo*>(AccInfoList->At(0)) : nullptr;
}

// ------------------------------------------------------------ code texts

char OppositeSide(char side)
{
    // A code other than 'B' and 'S' comes back unchanged.
    return side == 'B' ? 'S' : side == 'S' ? 'B' : side;
}

const char* SideText(char side)
{
    return side == 'B' ? GetLangText(txt::Buy) : side == 'S' ? GetLangText(txt::Sell) : "";
}

const char* SideTextUpper(char side)
{
    return side == 'B' ? GetLangText(txt::BuyUpper) : side == 'S' ? GetLangText(txt::SellUpper) : "";
}

std::string FormatOrderId(int64_t id)
{
    char text[32] = {};
    // As an unsigned value a negative id is very large and takes the two-part form; -1 gives
    // FFFFFFFF:FFFFFFFF.
    const uint64_t value = static_cast<uint64_t>(id);
    if (value == 0)
        return {};
    // Ids below 2^48 are printed in decimal. From there on the two 32-bit halves are printed in
    // hexadecimal, so 2^48 itself gives 00010000:00000000.
    if (value < (uint64_t{1} << 48))
        std::snprintf(text, sizeof text, "%" PRIu64, value);
    else
        std::snprintf(text, sizeof text, "%08X:%08X", static_cast<unsigned>(value >> 32),
                      static_cast<unsigned>(value & 0xFFFFFFFFu));
    return text;
}

std::string FormatOrderPrice(int32_t price, int32_t decimals)
{
    // INT32_MAX is not a number to print but the mark of an auction price.
    return price == INT32_MAX ? GetLangText(txt::Auction) : PriceText(price, decimals, 1);
}

std::string FormatOrderPriceTick(int32_t price, int32_t decimals, int32_t tick)
{
    return price == INT32_MAX ? GetLangText(txt::Auction) : PriceText(price, decimals, tick);
}

std::string FormatOrderPriceByType(int32_t price, int32_t decimals, char orderType)
{
    return FormatOrderPriceByTypeTick(price, decimals, 1, orderType);
}

std::string FormatOrderPriceByTypeTick(int32_t price, int32_t decimals, int32_t tick, char orderType)
{
    // The market type is tested first, so such an order reads as market even when its price is
    // INT32_MAX.
    if (orderType == kOrderTypeMarket)
        return GetLangText(txt::MarketOrder);
    if (orderType == kOrderTypeAuction || price == INT32_MAX)
        return GetLangText(txt::Auction);
    return PriceText(price, decimals, tick);
}

std::string FormatOrderInt64Price(int64_t value, int32_t decimals)
{
    return FormatInt64Price(value, decimals);
}

TextId ValidityTypeText(int32_t validity)
{
    // The validity code is the index, so the order of the entries must follow the codes 0 to 4.
    static constexpr TextId kTexts[] = {txt::Today, txt::FaK, txt::FoK, txt::Gtc, txt::Date};
    return validity >= 0 && validity < static_cast<int32_t>(std::size(kTexts)) ? kTexts[validity]
                                                                               : txt::NoText;
}

// The validity is a small number held in a char, not a digit character. Code 4 prints the given
// date, or the word for a date when validDate is zero, which would otherwise come out as the start
// of the epoch. Other codes add no text of their own, and the T+1 mark is appended whatever the
// code.
std::string ValidityText(char validity, int64_t validDate, uint32_t flags)
{
    char text[160] = {};
    if (validity >= 0 && validity <= 3) {
        std::snprintf(text, sizeof text, "%.100s", GetLangText(ValidityTypeText(validity)));
    } else if (validity == 4) {
        if (validDate != 0)
            FormatDate(static_cast<time_t>(validDate), text, sizeof text);
        else
            std::snprintf(text, sizeof text, "%.100s", GetLangText(txt::Date));
    }
    if (flags & kOrderFlagTPlus1)
        Append(text, "%s", ",T+1");
    return text;
}

// The level fields have other meanings once a condition type is set, so they count as an extended
// condition only without one. One non-zero field of the four is enough.
bool HasExtendedCondition(const TAccOrder& order)
{
    return order.CondType == kCondNone &&
           (order.UpLevel != 0 || order.UpPrice != 0 || order.DownLevel != 0 || order.DownPrice != 0);
}

char GetConditionType(const TAccOrder& order)
{
    // An explicit type wins. Without one, a non-zero stop price makes the order a plain stop
    // order.
    if (order.CondType != kCondNone)
        return order.CondType;
    return order.StopPrice != 0 ? kCondStop : kCondNone;
}

std::string ConditionText(const TAccOrder& order)
{
    char text[1024] = {};
    const ConditionPrices p(order);
    const bool buy = order.BuySell == 'B';
    const char c = GetConditionType(order);

    if (c == kCondStop || c == kCondTrailingStop) {
        std::snprintf(text, sizeof text, "%s", TriggerText(order, p).c_str());
        if (c == kCondTrailingStop && order.StopType == 'L') {
            // The side decides which level is the base and which the offset. A sell with DownLevel
            // 20000 and UpLevel 30 shows ">=" with 20030, and then the distance from DownPrice up
            // to the stop price.
            if (buy)
                Append(text, "(%.100s<=%.100s,-%.100s)", GetLangText(txt::TrailShort),
                       p(int64_t{order.UpLevel} - order.DownLevel).c_str(),
                       p(int64_t{order.UpPrice} - order.StopPrice).c_str());
            else
                Append(text, "(%.100s>=%.100s,+%.100s)", GetLangText(txt::TrailShort),
                       p(int64_t{order.DownLevel} + order.UpLevel).c_str(),
                       p(int64_t{order.StopPrice} - order.DownPrice).c_str());
        }
    }
    if (HasExtendedCondition(order)) {
        // The levels are shown as distances from the order price. A buy at 20000 with UpLevel
        // 20100, DownLevel 19950 and DownPrice 19940 shows profit 100, loss 50 and (+10). For a
        // sell the two levels change places, so that a fall is the profit.
        if (buy)
            std::snprintf(text, sizeof text, "%.100s=%.100s%.100s %.100s%.100s(+%.100s)",
                          GetLangText(txt::Bull), GetLangText(txt::ProfitShort),
                          p(int64_t{order.UpLevel} - order.Price).c_str(), GetLangText(txt::LossShort),
                          p(int64_t{order.Price} - order.DownLevel).c_str(),
                          p(int64_t{order.DownLevel} - order.DownPrice).c_str());
        else
            std::snprintf(text, sizeof text, "%.100s=%.100s%.100s %.100s%.100s(+%.100s)",
                          GetLangText(txt::Bear), GetLangText(txt::ProfitShort),
                          p(int64_t{order.Price} - order.DownLevel).c_str(), GetLangText(txt::LossShort),
                          p(int64_t{order.UpLevel} - order.Price).c_str(),
                          p(int64_t{order.UpPrice} - order.UpLevel).c_str());
    }
    if (c == kCondTime) {
        uint16_t year, month, day, hour, minute, second;
        SplitDateTime(order.SchedTime, &year, &month, &day, &hour, &minute, &second);
        // Month, day, hour and minute only; the year and the seconds are not shown.
        std::snprintf(text, sizeof text, ">=%02d/%02d %02d:%02d", month, day, hour, minute);
    }
    if (c == kCondOco) {
        // A buy takes its stop loss from the Up pair and a sell from the Down pair: the price
        // first, then the level that triggers it in brackets.
        if (buy)
            std::snprintf(text, sizeof text, "%.100s %.100s:%.100s(>=%.100s)", GetLangText(txt::Oco),
                          GetLangText(txt::StopLossShort), p(order.UpPrice).c_str(),
                          p(order.UpLevel).c_str());
        else
            std::snprintf(text, sizeof text, "%.100s %.100s:%.100s(<=%.100s)", GetLangText(txt::Oco),
                          GetLangText(txt::StopLossShort), p(order.DownPrice).c_str(),
                          p(order.DownLevel).c_str());
    }
    if (c == kCondOpenClose) {
        std::snprintf(text, sizeof text, "%.100s:%.100s", GetLangText(txt::OpenShort),
                      TriggerText(order, p).c_str());
        // CloseText can return up to 199 characters, of which at most 100 bytes are kept here.
        Append(text, "(%.100s:%.100s)", GetLangText(txt::CloseShort), CloseText(order, p).c_str());
        AppendScheduledTime(text, order.SchedTime);
    }
    if (c == kCondTriggerFollowUp) {
        std::snprintf(text, sizeof text, "%s", TriggerText(order, p).c_str());
        // The follow-up part is empty for an unknown kind, which leaves the trigger text alone.
        Append(text, "%s", FollowUpText(order, p).c_str());
        AppendScheduledTime(text, order.SchedTime);
    }
    return text;
}

std::string OrderStatusText(uint8_t status, uint32_t flags)
{
    // Declared at function level because statusText may point into it until the return.
    char number[16] = {};
    const char* statusText = nullptr;
    if (status == kStatusInactive && SimpleStyle()) {
        statusText = GetLangText(txt::SimpleInactv);
    } else {
        for (const AccStatusText& s : kStatusTexts)
            if (s.status == status)
                statusText = GetLangText(s.textId);
    }
    if (statusText == nullptr) {
        // A code that is not in the table stays visible as its number, for example "(77)".
        std::snprintf(number, sizeof number, "(%d)", status);
        statusText = number;
    }
    // Status 18 already reads as waiting for approval, so the flag does not add the same words
    // again.
    if ((flags & kOrderFlagWaitingApproval) && status != kStatusWaitApproval) {
        char withApproval[100] = {};
        std::snprintf(withApproval, sizeof withApproval, "%.100s(%.100s)", statusText,
                      GetLangText(txt::WaitApproval));
        return withApproval;
    }
    return statusText;
}

// Trades read some order codes differently: 0 and 9 both mean traded, and 10 means rejected where
// an order would show deleted. Other codes use the order texts.
std::string TradeStatusText(uint8_t status, uint32_t flags)
{
    if (status == 0 || status == 9)
        return GetLangText(txt::Traded);
    if (status == 10)
        return GetLangText(txt::Rejected);
    return OrderStatusText(status, flags);
}

// The style is asked for only when the entry has a simple text. An unknown type gives an empty
// text, where OrderStatusText would show the number.
const char* RequestTypeText(uint8_t requestType)
{
    for (const RequestText& r : kRequestTexts)
        if (r.type == requestType)
            return GetLangText(r.simpleTextId != txt::NoText && SimpleStyle() ? r.simpleTextId : r.textId);
    return "";
}

// ------------------------------------------------------- account figures

int64_t GetNetPosition(const TAccPos& pos, char* side, int64_t* qty, int64_t* amount)
{
    // The sums are formed apart for long and short: the day's trades, then the moved quantity on
    // its own side, then the previous position. Only the totals are netted, so 3 long against 5
    // short gives side 'S' and quantity 2.
    int64_t longQty = pos.DayLong, longAmt = pos.DayLongAmt;
    int64_t shortQty = pos.DayShort, shortAmt = pos.DayShortAmt;
    if (pos.InOutSide == 'B') {
        longQty += pos.InOutQty;
        longAmt += pos.InOutAmt;
    } else if (pos.InOutSide == 'S') {
        shortQty += pos.InOutQty;
        shortAmt += pos.InOutAmt;
    }
    if (pos.PrevQty >= 0) {
        longQty += pos.PrevQty;
        longAmt += pos.PrevAmt;
    } else {
        // A previous short position is stored with a negative quantity, so subtracting it adds to
        // the short side: -5 raises shortQty by 5. Widening first lets even the lowest 32-bit
        // value be negated.
        shortQty -= int64_t{pos.PrevQty};
        shortAmt -= pos.PrevAmt;
    }
    // Quantities alone decide the side, and equal ones count as 'B'. The amount follows that side
    // and can be negative, or non-zero while the net quantity is zero.
    const bool isShort = longQty < shortQty;
    const int64_t netAmt = isShort ? shortAmt - longAmt : longAmt - shortAmt;
    // Each output pointer may be null when the caller does not need that figure; the net amount is
    // also the return value.
    if (side != nullptr)
        *side = isShort ? 'S' : 'B';
    if (qty != nullptr)
        *qty = isShort ? shortQty - longQty : longQty - shortQty;
    if (amount != nullptr)
        *amount = netAmt;
    return netAmt;
}

double GetBalanceValue(const TAccBal& bal)
{
    // A withdrawal request counts only while it is negative. With 1000 brought forward, 200 today
    // and -50 unsettled the value is 1150; a request of -100 makes it 1050 and one of 100 leaves
    // it at 1150.
    return bal.CashBf + bal.TodayInOut + bal.Unsettled + (bal.WithdrawalReq < 0 ? bal.WithdrawalReq : 0);
}

// Returns 0 only when a name was written to the order. A product that is unknown or has no name
// yet is handed to DeferProduct and ProdName stays as it was; without a price list nothing is
// deferred.
int FillOrderProductName(TAccOrder& order)
{
    if (!PriceList)
        return -1;
    const TProduct* product = FindProduct(order.ProdCode);
    if (product != nullptr && product->ProductName[0] != 0) {
        GetProductShortName(order.ProdName, *product);
        return 0;
    }
    DeferProduct(order.ProdCode);
    return -1;
}

// Prints how many records each list can hold, not how many it has, and skips lists that do not
// exist.
void DumpSystemInfo()
{
    DebugPrint("System Info:");
    if (ClientAcc.AccBalList)
        DebugPrint("  Max. Bal: %d", ClientAcc.AccBalList->Capacity());
    if (ClientAcc.AccPosList)
        DebugPrint("  Max. Pos: %d", ClientAcc.AccPosList->Capacity());
    if (ClientAcc.AccOrderList)
        DebugPrint("  Max. Order: %d", ClientAcc.AccOrderList->Capacity());
}
