/*
 * Produces what the trade log table shows for done trades: cell texts, captions, sort order, a
 * hint on split orders, and copies as tabbed text or HTML. TradeLogCellText is the common base,
 * used by both copies and by the sort when a column has no number to compare. Rows are named by
 * their index in the shared TradeLogList, which AppendUndeletedTrades collects and the copy
 * functions check against the list again before reading. Nothing here changes the list.
 */
#include "accounts/Tradelog.h"

#include "accounts/Tblrows.h"
#include "core/Commonio.h"
#include "core/Kvttimer.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "links/Clientacc.h"
#include "links/Clientlog.h"
#include "links/Multireq.h"
#include "links/Pricedata.h"
#include "links/Pricetext.h"
#include "links/Pricetick.h"
#include "links/Valuetext.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

// Text ids of the captions by column id: classic, then simple style.
constexpr TextId kTradeLogCaptions[2][kTradeLogColumnCount] = {
    {txt::LogNo, txt::TradeLogId, txt::NameLabel, txt::TradeLogBQty, txt::SQty, txt::TradePrc, txt::TradeNo,
     txt::TradeLogStatus, txt::TradeLogRef, txt::TradeLogTime, txt::OrderNo, txt::TradeLogExtOrderNo,
     txt::TradeLogInitiator, txt::CParty, txt::TradeLogType, txt::OrderPrc},
    {txt::SingleTradeLogTrades, txt::SingleOrderListId, txt::SingleOrderListName, txt::SingleTradeLogBQty,
     txt::SingleTradeLogSQty, txt::SingleTradeLogTradePrc, txt::SingleTradeLogTradeNo,
     txt::SingleTradeLogStatus, txt::SingleTradeLogRef, txt::SingleTradeLogTime, txt::SingleTradeLogOrderNo,
     txt::TradeLogExtOrderNo, txt::TradeLogInitiator, txt::CParty, txt::TradeLogType,
     txt::SingleTradeLogOrderPrc},
};
constexpr uint8_t kStatusDeleted = 10;
constexpr uint8_t kStatusDeletedR = 21;
// Counted in bytes for one cell, not for the row.
constexpr size_t kCopyCellLimit = 299;
constexpr const char* kAmsPrefix = "AMS-";

// A product that isn't found gets tick size 1, so its price can still be formatted.
int32_t TickOf(const TAccOrder& order)
{
    char key[kCodeSize];
    qm::CopyCode(key, order.ProdCode);
    const TProduct* product = FindProduct(key);
    return product != nullptr ? product->TickSize : 1;
}

std::string QtyText(const TAccOrder& order)
{
    return ScaledQtyStr(order.Qty, GetTradeClassMultiplierByCode(order.ProdCode));
}

// The 40 characters of the trade text, terminated.
std::string TradeText(const TTradeLogData& trade)
{
    return std::string(trade.TradeText, sizeof trade.TradeText);
}

// Both conditions must hold: the view shows these columns and the text starts with the prefix. The
// compare stops after the prefix, so the trade text needs no terminator. Trades that fail it get
// empty counterparty and type cells.
bool IsAmsTrade(const TTradeLogData& trade, const TTradeLogView& view)
{
    return view.amsColumns && std::strncmp(trade.TradeText, kAmsPrefix, std::strlen(kAmsPrefix)) == 0;
}

std::string CounterPartyText(const TTradeLogData& trade, const TTradeLogView& view)
{
    if (!IsAmsTrade(trade, view))
        return "";
    const int32_t party = SubstrToInt(TradeText(trade).c_str(), 16, 4);
    // Party 0 means there is none to show, so the cell stays empty.
    return party != 0 ? std::to_string(party) : "";
}

std::string TypeText(const TTradeLogData& trade, const TTradeLogView& view)
{
    if (!IsAmsTrade(trade, view))
        return "";
    const char first = trade.TradeText[9], second = trade.TradeText[10];
    // Two blanks count as no type. A single blank is kept, so 'A' and ' ' give "A ", while zero
    // bytes are left out below.
    if (first == ' ' && second == ' ')
        return "";
    std::string text;
    for (char c : {first, second})
        if (c != '\0')
            text += c;
    return text;
}

// A number to order by: prices as real values, the others whole.
struct TSortNumber {
    double real = 0;
    // Kept apart from the real value because a double holds whole numbers exactly only up to 2^53.
    int64_t whole = 0;
    // A column fills one of the two members and leaves the other at 0 on both sides, so this
    // compare serves prices and whole numbers alike.
    bool operator<(const TSortNumber& other) const
    {
        return real < other.real || (real == other.real && whole < other.whole);
    }
};

// Gives no value when the column is ordered as text or when this trade has no number in it, such
// as the buy quantity of a sell. TradeLogLess depends on that difference to place such trades.
std::optional<TSortNumber> SortNumber(const TTradeLogData& trade, int32_t id, const TTradeLogView& view)
{
    const TAccOrder& order = trade.Order;
    const bool sequenced = trade.Sequence != 0;
    switch (id) {
    case tlLogNo:
        return sequenced ? std::optional(TSortNumber{0, trade.Sequence}) : std::nullopt;
    case tlBuyQty:
        return order.BuySell == 'B' ? std::optional(TSortNumber{0, order.Qty}) : std::nullopt;
    case tlSellQty:
        return order.BuySell == 'S' ? std::optional(TSortNumber{0, order.Qty}) : std::nullopt;
    case tlTradePrice:
        // Converted with the trade's own decimals, since the stored integers can't be compared
        // directly: 6120 is 61.20 with two decimals but 6.120 with three.
        return order.Price != 0
                   ? std::optional(TSortNumber{IntToPrice(order.Price, order.DecInPrice, true), 0})
                   : std::nullopt;
    case tlTradeNo:
        return sequenced ? std::optional(TSortNumber{0, trade.TradeNo}) : std::nullopt;
    case tlTime:
        return sequenced ? std::optional(TSortNumber{0, trade.Time}) : std::nullopt;
    case tlOrderNo:
        // In a view with accountKind set, neither trade gets a number, so this column is ordered
        // by its text.
        return sequenced && !view.accountKind ? std::optional(TSortNumber{0, order.OrderNo}) : std::nullopt;
    case tlExtOrderNo:
        return sequenced ? std::optional(TSortNumber{0, order.ExtOrderNo}) : std::nullopt;
    case tlOrderPrice:
        return trade.Value551 != 0
                   ? std::optional(TSortNumber{IntToPrice(trade.Value551, order.DecInPrice, true), 0})
                   : std::nullopt;
    default:
        return std::nullopt;
    }
}

// The done trades sharing the order's split reference: quantity and value.
void SumSplitTradeQty(const TAccOrder& order, int64_t& qty, int64_t& value)
{
    // Cleared before the list is checked, so without a list the caller gets zeros and AveragePart
    // leaves the part out.
    qty = 0;
    value = 0;
    if (!TradeLogList)
        return;
    for (int32_t i = 0; i < TradeLogList->Count(); ++i) {
        const TAccOrder& part = TradeLogList->At(i)->Order;
        // Compares the full width of the field, so bytes after a terminator count too.
        if (std::memcmp(part.Ref, order.Ref, sizeof order.Ref) != 0)
            continue;
        qty += part.Qty;
        // Widened before multiplying, because a price of 30000 times a quantity of 100000 is
        // 3,000,000,000, more than an int32_t can hold.
        value += static_cast<int64_t>(part.Price) * part.Qty;
    }
}

std::string AveragePart(const char* label, int64_t qty, int64_t value, int32_t decimals)
{
    // Also keeps the division below from dividing by zero.
    if (qty == 0)
        return "";
    char text[200];
    // The average is a whole number of price units with the rest cut off: 100 at 6120 and 200 at
    // 6125 make 1837000 / 300 = 6123. The limit of 100 characters on the price leaves room for the
    // quantity in the buffer.
    std::snprintf(text, sizeof text, "%s Avg:%.100s Qty:%" PRId64, label,
                  FormatInt64Price(value / qty, decimals).c_str(), qty);
    return text;
}

} // namespace

std::vector<int32_t> TradeLogDefaultColumns()
{
    // This is the display order. The caption table is indexed by column id, so moving an entry
    // here leaves the captions right.
    return {tlId,     tlName,      tlBuyQty, tlSellQty, tlTradePrice, tlTradeNo, tlCounterParty, tlType,
            tlStatus, tlInitiator, tlRef,    tlTime,    tlOrderPrice, tlOrderNo, tlExtOrderNo,   tlLogNo};
}

std::string TradeLogCaption(int32_t id, bool simpleStyle)
{
    // The id indexes the caption table directly, so values outside it must stop here.
    if (id < 0 || id >= kTradeLogColumnCount)
        return "";
    return GetLangText(kTradeLogCaptions[simpleStyle ? 1 : 0][id]);
}

// Reads the trade passed in and never the list, so it also works for a trade that isn't stored
// there. An unknown column id gives "***", as does an order price when Value551 is 0.
std::string TradeLogCellText(const TTradeLogData& trade, int32_t id, const TTradeLogView& view)
{
    const TAccOrder& order = trade.Order;
    switch (id) {
    case tlLogNo:
        return std::to_string(trade.Sequence);
    case tlId:
        return FieldText(order.ProdCode, sizeof order.ProdCode);
    case tlName:
        return FieldText(order.ProdName, sizeof order.ProdName);
    case tlBuyQty:
        return order.BuySell == 'B' ? QtyText(order) : "";
    case tlSellQty:
        return order.BuySell == 'S' ? QtyText(order) : "";
    case tlTradePrice:
        return FormatPrice(order.Price, order.DecInPrice, TickOf(order));
    case tlTradeNo:
        return std::to_string(trade.TradeNo);
    case tlStatus:
        return TradeStatusText(order.Status, order.Flags);
    case tlRef:
        // The two fields are joined without a separator.
        return FieldText(order.Ref, sizeof order.Ref) + FieldText(order.Ref2, sizeof order.Ref2);
    case tlTime: {
        char text[32];
        return FormatDateTime(trade.Time, text, sizeof text);
    }
    case tlOrderNo:
        return order.OrderNo != 0 ? std::to_string(order.OrderNo) : "";
    case tlExtOrderNo:
        return FormatOrderId(order.ExtOrderNo);
    case tlInitiator:
        return FieldText(order.Initiator, sizeof order.Initiator);
    case tlCounterParty:
        return CounterPartyText(trade, view);
    case tlType:
        return TypeText(trade, view);
    case tlOrderPrice:
        return trade.Value551 != 0 ? FormatOrderPriceTick(trade.Value551, order.DecInPrice, TickOf(order))
                                   : "***";
    default:
        return "***";
    }
}

// Compares in three steps: two numbers by value, a number against none by presence, and otherwise
// the cell texts. Trades without a number come first, so in ascending buy quantity the sells stand
// before the buys. Equal trades give false both ways, as a sort needs.
bool TradeLogLess(const TTradeLogData& a, const TTradeLogData& b, int32_t id, const TTradeLogView& view)
{
    const std::optional<TSortNumber> na = SortNumber(a, id, view), nb = SortNumber(b, id, view);
    if (na && nb)
        return *na < *nb;
    if (na.has_value() != nb.has_value())
        return nb.has_value();
    const std::string ta = TradeLogCellText(a, id, view), tb = TradeLogCellText(b, id, view);
    return std::lexicographical_compare(ta.begin(), ta.end(), tb.begin(), tb.end(), [](char x, char y) {
        // Compared as unsigned, so bytes above 127 come after the ASCII characters whether or not
        // plain char is signed.
        return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    });
}

bool IsDeletedTrade(const TTradeLogData& trade)
{
    return trade.Order.Status == kStatusDeleted || trade.Order.Status == kStatusDeletedR;
}

// Adds to what `indexes` holds, in list order, so a caller can pass the old count as `from` and
// pick up just the trades added since. `from` must not be negative; at or past the end it adds
// nothing.
void AppendUndeletedTrades(int32_t from, std::vector<int32_t>& indexes)
{
    if (!TradeLogList)
        return;
    for (int32_t i = from; i < TradeLogList->Count(); ++i)
        if (!IsDeletedTrade(*TradeLogList->At(i)))
            indexes.push_back(i);
}

// Puts the average and total of the orders and of the done trades that belong to the same split
// side by side. It returns an empty text for an order that isn't part of a split or when both
// quantities are 0.
std::string TradeLogGroupHint(const TTradeLogData& trade)
{
    const TAccOrder& order = trade.Order;
    if (!IsSplitOrderRef(order))
        return "";
    int64_t orderQty = 0, orderValue = 0, tradeQty = 0, tradeValue = 0;
    // Needed for the call below; the hint doesn't show the number of parts.
    int32_t parts = 0;
    SumSplitOrderQty(order, &orderQty, &orderValue, &parts);
    SumSplitTradeQty(order, tradeQty, tradeValue);
    const std::string orders = AveragePart("Order", orderQty, orderValue, order.DecInPrice);
    const std::string trades = AveragePart("Trade", tradeQty, tradeValue, order.DecInPrice);
    if (orders.empty() && trades.empty())
        return "";
    // One of the two is empty here, so joining them gives the other one without a comma.
    if (orders.empty() || trades.empty())
        return "Group " + orders + trades;
    return "Group " + orders + ", " + trades;
}

std::string TradeLogCopyText(const std::vector<int32_t>& indexes, const std::vector<int32_t>& columnIds,
                             const TTradeLogView& view)
{
    std::string text;
    for (int32_t index : indexes) {
        // An index that no longer fits the list ends the copy, and the rows before it are still
        // returned.
        if (!TradeLogList || index < 0 || index >= TradeLogList->Count())
            break;
        const TTradeLogData& trade = *TradeLogList->At(index);
        for (size_t i = 0; i < columnIds.size(); ++i) {
            // The tab goes between cells, so a line has none at its end.
            if (i > 0)
                text += '\t';
            std::string cell = TradeLogCellText(trade, columnIds[i], view);
            if (cell.size() > kCopyCellLimit)
                cell.resize(kCopyCellLimit);
            text += cell;
        }
        text += "\r\n";
    }
    return text;
}

void AppendTradeLogHtml(std::vector<std::string>& lines, const std::vector<int32_t>& indexes,
                        const std::vector<int32_t>& columnIds, bool simpleStyle, const TTradeLogView& view)
{
    // The row count passed in covers the trades alone. The callback gets the caption line as row
    // 0, which puts the first trade, indexes[0], at row 1.
    AppendHtmlTable(
        lines, GetLangText(txt::TradesTab), static_cast<int32_t>(indexes.size()),
        static_cast<int32_t>(columnIds.size()),
        [&](int32_t col, int32_t row) {
            const int32_t id = columnIds[size_t(col)];
            if (row == 0)
                return TradeLogCaption(id, simpleStyle);
            const int32_t index = indexes[size_t(row - 1)];
            // Unlike the tabbed copy, a bad index leaves empty cells and the table goes on. The
            // return must be a std::string, since the lambda's return type is deduced and has to
            // be the same in each branch.
            if (!TradeLogList || index < 0 || index >= TradeLogList->Count())
                return std::string();
            return TradeLogCellText(*TradeLogList->At(index), id, view);
        },
        [](int32_t, int32_t row) { return row == 0; });
}
