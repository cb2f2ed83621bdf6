/*
 * Turns sent orders into what an order list displays: cell texts, captions, colours, the hint of a
 * split order and the target of a quick price change. OrderCellText picks the text by column id
 * after a check for pending orders, while OrderCellLess works from finished texts alone and parses
 * them back into numbers. OrderListState is shared by the functions: its access flag decides how
 * the order number reads, and its colour switch turns all cell styling off. The functions keep no
 * results between calls, so a changed flag shows as soon as a cell is asked for again.
 */
#include "orders/Ordercells.h"

#include "core/Kvttimer.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "links/Clientacc.h"
#include "links/Clientlog.h"
#include "links/Multireq.h"
#include "links/Pricedata.h"
#include "links/Valuetext.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

TOrderListState OrderListState;

namespace {

constexpr char kCellNotShown[] = "***";

// Caption ids by column: the normal set and the single-window set.
constexpr TextId kCellCaptionIds[kOrderColumnCount][2] = {
    {txt::OrderListOrders, txt::SingleOrderListOrders},
    {txt::OrderListId, txt::SingleOrderListId},
    {txt::NameLabel, txt::SingleOrderListName},
    {txt::OsBQty, txt::SingleOrderListOsBQty},
    {txt::OsSQty, txt::SingleOrderListOsSQty},
    {txt::OrderListPrice, txt::SingleOrderListPrice},
    {txt::Valid, txt::SingleOrderListValid},
    {txt::OrderListCond, txt::SingleOrderListCond},
    {txt::OrderListStatus, txt::SingleOrderListStatus},
    {txt::OrderListTraded, txt::SingleOrderListTraded},
    {txt::OrderListRef, txt::OrderListRef},
    {txt::TStamp, txt::SingleOrderListTStamp},
    {txt::ExtOrderNo, txt::ExtOrderNo},
    {txt::Initiator, txt::Initiator},
    {txt::OrderListChange, txt::OrderListChange},
    {txt::OrderListTPlus1, txt::SingleOrderListTPlus1},
};

// Status colours of the Status cell (0x00BBGGRR).
constexpr TColor kCellGrey = 0x808080;
constexpr TColor kCellFuchsia = 0xFF00FF;
constexpr TColor kCellGreen = 0x008000;
constexpr uint8_t kCellStatusPending = 3;
constexpr uint8_t kCellStatusWorking = 1;
constexpr uint8_t kCellStatusInactive = 2;
constexpr uint8_t kCellStatusAdding = 4;

// The order's text fields have a fixed width and may be filled to the last byte, so the length is
// bounded by the width instead of relying on a terminating zero.
std::string CellField(const char* field, size_t width)
{
    return std::string(field, strnlen(field, width));
}

std::string CellQty(const TAccOrder& order)
{
    return ScaledQtyStr(order.Qty, GetTradeClassMultiplierByCode(order.ProdCode));
}

std::string CellOrderNoText(const TAccOrder& order)
{
    if (order.OrderNo == 0)
        return GetLangText(txt::New);
    const int32_t flag = OrderListState.accountAccessFlag;
    if (flag == 0)
        return std::to_string(order.OrderNo);
    if (flag != 1)
        return {};
    char text[40];
    // The precision stops reading Ref2 after 16 characters at the latest. Ref2 "AE7" with order
    // number 42 gives "AE7:42".
    std::snprintf(text, sizeof text, "%.*s:%d", 16, order.Ref2, order.OrderNo);
    return text;
}

std::string CellRefText(const TAccOrder& order)
{
    return CellField(order.Ref, sizeof order.Ref) + CellField(order.Ref2, sizeof order.Ref2);
}

std::string CellTimeStampText(double stamp)
{
    // The fraction is cut off before the test, so a stamp of 0.7 counts as unset just like 0 and
    // gives an empty cell.
    const auto seconds = static_cast<time_t>(stamp);
    if (seconds == 0)
        return {};
    char text[40];
    return FormatDateTime(seconds, text, sizeof text);
}

// Cells that read "***" while the order has no number yet.
bool HiddenWhilePending(int32_t id)
{
    switch (id) {
    case kColValid:
    case kColCond:
    case kColTraded:
    case kColRef:
    case kColTimeStamp:
    case kColExtOrderNo:
    case kColInitiator:
        return true;
    default:
        return false;
    }
}

std::string CellAveragePart(const char* label, int64_t value, int64_t qty, int32_t decimals)
{
    // Guards the division below. SplitOrderHint takes the empty text as the sign that this part
    // has nothing to show.
    if (qty == 0)
        return {};
    char text[200];
    // The average is an integer division in price units, so a remainder is dropped: a value of
    // 510000 over 500 is 1020, which reads 10.20 with two decimals.
    std::snprintf(text, sizeof text, "%s Avg:%.100s Qty:%" PRId64, label,
                  FormatOrderInt64Price(value / qty, decimals).c_str(), qty);
    return text;
}

} // namespace

TOrderColumns DefaultOrderColumns()
{
    TOrderColumns columns;
    // Fourteen of the sixteen columns; kColChange and kColTPlus1 are left out. The initiator (13)
    // stands before the reference (10), so display order is not id order.
    constexpr int32_t kDefaults[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 10, 11, 12};
    for (int32_t id : kDefaults)
        columns.ids[columns.count++] = id;
    columns.lockCount = 1;
    return columns;
}

std::string OrderColumnCaption(int32_t id, bool singleWindow)
{
    // Also keeps the index inside kCellCaptionIds, whose rows must stay in the order of the column
    // ids.
    if (id < 0 || id >= kOrderColumnCount)
        return {};
    return GetLangText(kCellCaptionIds[id][singleWindow ? 1 : 0]);
}

std::string OrderCellText(int32_t id, const TAccOrder& order)
{
    // Must come before the switch, since a pending record can already carry values in these
    // fields, which would otherwise be shown.
    if (order.OrderNo == 0 && HiddenWhilePending(id))
        return kCellNotShown;
    switch (id) {
    case kColOrderNo:
        return CellOrderNoText(order);
    case kColProduct:
        return CellField(order.ProdCode, sizeof order.ProdCode);
    case kColName:
        return CellField(order.ProdName, sizeof order.ProdName);
    case kColBuyQty:
        // A quantity appears in just one of the two side columns; the other stays empty, which
        // OrderCellLess sorts as text after the numbers.
        return order.BuySell == 'B' ? CellQty(order) : std::string();
    case kColSellQty:
        return order.BuySell == 'S' ? CellQty(order) : std::string();
    case kColPrice:
        return FormatOrderPriceByTypeTick(order.Price, order.DecInPrice, GetProductTickByCode(order.ProdCode),
                                          order.OrderType);
    case kColValid:
        return ValidityText(order.ValidType, order.SpecTime, order.Flags);
    case kColCond:
        return ConditionText(order);
    case kColStatus:
        return OrderStatusText(order.Status, order.Flags);
    case kColTraded:
        return ScaledQtyStr(order.TradedQty, GetTradeClassMultiplierByCode(order.ProdCode));
    case kColRef:
        return CellRefText(order);
    case kColTimeStamp:
        return CellTimeStampText(order.TimeStamp);
    case kColExtOrderNo:
        return FormatOrderId(order.ExtOrderNo);
    case kColInitiator:
        return CellField(order.Initiator, sizeof order.Initiator);
    case kColChange:
        return {};
    case kColTPlus1:
        return (order.Flags & kOrderFlagTPlus1) != 0 ? GetLangText(txt::TPlus1) : std::string();
    default:
        return kCellNotShown;
    }
}

int32_t OrderNoOfCell(const std::string& text)
{
    int64_t value = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            break;
        value = value * 10 + (c - '0');
        // Checked after each digit, so value is at most INT32_MAX before the next multiplication
        // and the 64-bit arithmetic cannot overflow however long the text is.
        if (value > INT32_MAX)
            return 0;
    }
    return static_cast<int32_t>(value);
}

namespace {

// The number a cell reads, without its thousands separators; an amount may
// also be negative in brackets. Nothing for a text that is not wholly a number.
std::optional<double> CellNumber(const std::string& text, bool amount)
{
    std::string digits;
    digits.reserve(text.size());
    bool bracketed = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ',')
            continue;
        // Only a bracket in first place with its partner in last place makes a negative: "(1,200)"
        // becomes "-1200". The size test leaves "()" as text.
        if (amount && c == '(' && i == 0 && text.size() > 2 && text.back() == ')') {
            bracketed = true;
            digits += '-';
            continue;
        }
        if (bracketed && c == ')' && i + 1 == text.size())
            continue;
        digits += c;
    }
    // strtod would skip leading white space and accept the rest, so such a text is turned away
    // here, as is one with no characters left.
    if (digits.empty() || std::isspace(static_cast<unsigned char>(digits.front())))
        return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(digits.c_str(), &end);
    // strtod must have used up the whole text: in "09:30:00" it stops at the first colon, so a
    // time stays text. The finite test rejects words such as "inf" and "nan", which strtod also
    // accepts; a NaN would break the sort order.
    if (end != digits.c_str() + digits.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

bool OrderCellLess(int32_t id, const std::string& a, const std::string& b)
{
    const bool amount = id == kColBuyQty || id == kColSellQty;
    const std::optional<double> na = CellNumber(a, amount), nb = CellNumber(b, amount);
    if (na && nb)
        return *na < *nb;
    // Exactly one of the two is a number, and it goes first: a is less only when a is that number.
    // This keeps the order consistent for a sort.
    if (na || nb)
        return na.has_value();
    return a < b;
}

TOrderCellStyle OrderCellStyle(int32_t id, const TAccOrder& order)
{
    TOrderCellStyle style;
    if (!OrderListState.colorMark)
        return style;
    // The status cell returns from this branch, so it never takes on the side colour of the rest
    // of the row.
    if (id == kColStatus) {
        switch (order.Status) {
        case kCellStatusWorking:
            style.bold = true;
            break;
        case kCellStatusInactive:
            style = {true, kCellGrey, true};
            break;
        case kCellStatusPending:
            style = {true, kCellFuchsia, true};
            break;
        case kCellStatusAdding:
            style = {true, kCellGreen, true};
            break;
        default:
            break;
        }
        return style;
    }
    if (order.BuySell == 'B' || order.BuySell == 'S') {
        style.colored = true;
        style.fontColor = order.BuySell == 'B' ? DesktopColors.bid : DesktopColors.ask;
        // The whole row gets the side colour, but only the quantity cell of the order's own side
        // is bold.
        style.bold = id == (order.BuySell == 'B' ? kColBuyQty : kColSellQty);
    }
    return style;
}

std::string SplitOrderHint(const TAccOrder& order)
{
    if (!IsSplitOrderRef(order))
        return {};
    int64_t orderQty = 0, orderValue = 0;
    int32_t count = 0;
    SumSplitOrderQty(order, &orderQty, &orderValue, &count);
    int64_t tradeQty = 0, tradeValue = 0;
    if (TradeLogList) {
        for (int32_t i = 0; i < TradeLogList->Count(); ++i) {
            const TAccOrder& trade = TradeLogList->At(i)->Order;
            // The whole fixed-width field is compared, including the bytes behind a terminating
            // zero, so both records must be filled the same way to match.
            if (std::memcmp(trade.Ref, order.Ref, sizeof order.Ref) != 0)
                continue;
            tradeQty += trade.Qty;
            // Widened before multiplying, because price times quantity can exceed 32 bits.
            tradeValue += static_cast<int64_t>(trade.Price) * trade.Qty;
        }
    }
    const std::string orders = CellAveragePart("Order", orderValue, orderQty, order.DecInPrice);
    const std::string trades = CellAveragePart("Trade", tradeValue, tradeQty, order.DecInPrice);
    if (orders.empty() && trades.empty())
        return {};
    char hint[512];
    if (!orders.empty() && !trades.empty())
        std::snprintf(hint, sizeof hint, "Group %.100s, %.100s", orders.c_str(), trades.c_str());
    else
        std::snprintf(hint, sizeof hint, "Group %.100s", (orders.empty() ? trades : orders).c_str());
    return hint;
}

int32_t QuickChangedPrice(int32_t price, int32_t step, bool up, bool spread)
{
    if (step <= 0)
        return price;
    // 64 bits leave room for a step beyond either end of the int32_t range; the clamp at the end
    // brings the result back.
    int64_t moved = static_cast<int64_t>(price) + (up ? step : -step);
    // C++'s remainder takes the sign of the price; a negative price rounds
    // the same way (towards the next multiple in the direction of the move).
    int64_t rest = moved % step;
    if (rest < 0)
        rest += step;
    // The full step is taken first and the overshoot then given back. Price 105 with step 10 goes
    // up to 115, rest 5, giving 110; down to 95, rest 5, giving 100. A price already on a multiple
    // has rest 0 and moves one full step.
    if (rest != 0)
        moved = up ? moved - rest : moved + step - rest;
    // Price 10 down by 10 would be 0 and so stays at 10; a spread may reach 0 or go below it.
    if (moved <= 0 && !spread)
        moved = step;
    return static_cast<int32_t>(std::clamp<int64_t>(moved, INT32_MIN, INT32_MAX));
}
