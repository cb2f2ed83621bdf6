/*
 * Turns a product, the order list and the trades into cell texts, and cell positions back into
 * colours and order actions. One row layout ties both directions together: level 1 sits next to
 * the middle in rows 5 and 7, level 5 in rows 1 and 11, so a change of rows must be made in the
 * writers, the colours and the clicks alike. The book and the own orders write separate cells and
 * can be refreshed independently. Colours of trade prices are read back from the texts, so the
 * table has to be filled first. A click becomes an action, which OrdersToChange then applies to
 * the order list.
 */
#include "charts/Classicinfobox.h"

#include "charts/Chartquotetables.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "links/Pricetext.h"
#include "links/Valuetext.h"

#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

constexpr int32_t kLevels = 5;
// Grid rows of ask level i (row 6 - i) and bid level i (row 6 + i).
constexpr int32_t AskRow(int32_t level)
{
    return 6 - level;
}
constexpr int32_t BidRow(int32_t level)
{
    return 6 + level;
}

bool IsProductOrder(const TAccOrder& order, const TProduct& product)
{
    // The comparison is bounded by the array's size, so a code that fills it without a terminator
    // is not read past its end.
    return strncmp(order.ProdCode, product.ProductCode, sizeof order.ProdCode) == 0;
}

std::string InfoQty(int64_t quantity)
{
    return std::to_string(quantity);
}

// Above the previous close red, below it green; no colour of its own otherwise.
int32_t AgainstClose(int64_t price, int64_t previousClose, int32_t neutral)
{
    if (price > previousClose)
        return kInfoRed;
    if (price < previousClose)
        return kInfoGreen;
    return neutral;
}

} // namespace

void SetInfoBoxCaptions(TCellTexts& cells)
{
    constexpr TextId kAsks[kLevels] = {txt::Ask1, txt::Ask2, txt::Ask3, txt::Ask4, txt::Ask5};
    constexpr TextId kBids[kLevels] = {txt::Bid1, txt::Bid2, txt::Bid3, txt::Bid4, txt::Bid5};
    for (int32_t level = 1; level <= kLevels; ++level) {
        cells.Set(0, AskRow(level), GetLangText(kAsks[level - 1]));
        cells.Set(0, BidRow(level), GetLangText(kBids[level - 1]));
    }
    struct Caption {
        int32_t col, row;
        TextId text;
    };
    constexpr Caption kFigures[] = {
        {0, 13, txt::Last},         {2, 13, txt::Ep},       {0, 14, txt::LQty},       {2, 14, txt::Open},
        {0, 15, txt::PriceListChg}, {2, 15, txt::High},     {0, 16, txt::ChgPercent}, {2, 16, txt::Low},
        {0, 17, txt::Volume},       {2, 17, txt::PrvClose},
    };
    for (const Caption& caption : kFigures)
        cells.Set(caption.col, caption.row, GetLangText(caption.text));
}

void SetInfoBoxBook(TCellTexts& cells, const TProduct& p)
{
    for (int32_t level = 1; level <= kLevels; ++level) {
        cells.Set(1, AskRow(level), ChartPrice(p, p.AskPrice[level - 1]));
        cells.Set(2, AskRow(level), InfoQty(p.AskQty[level - 1]));
        cells.Set(1, BidRow(level), ChartPrice(p, p.BidPrice[level - 1]));
        cells.Set(2, BidRow(level), InfoQty(p.BidQty[level - 1]));
    }
    const TQuoteChange change = ChartQuoteChange(p);
    const int32_t decimals = ChartPriceDecimals(p);
    cells.Set(1, 13, ChartPrice(p, p.TradePrice[0]));
    cells.Set(1, 14, InfoQty(p.TradeQty[0]));
    cells.Set(1, 15, FormatPrice(change.change, decimals, p.TickSize));
    cells.Set(1, 16, PercentStr1(change.ratio));
    cells.Set(1, 17, InfoQty(p.Volume));
    cells.Set(3, 13, ChartPrice(p, p.EqPrice));
    cells.Set(3, 14, ChartPrice(p, p.OpenPrice));
    cells.Set(3, 15, ChartPrice(p, p.HighPrice));
    cells.Set(3, 16, ChartPrice(p, p.LowPrice));
    cells.Set(3, 17, ChartPrice(p, p.PrevClose));
}

void SetInfoBoxOwnOrders(TCellTexts& cells, const TProduct& p, const std::vector<TAccOrder>& orders)
{
    // Indexed by level from 1 to 5, like the row functions; slot 0 stays unused.
    int64_t atAsk[kLevels + 1] = {};
    int64_t atBid[kLevels + 1] = {};
    // These rows are written only when an order falls into them, so they are blanked first, or the
    // text of an order that has since gone would remain. The level rows need no clearing, as they
    // are rewritten below, with 0 where there is no order.
    for (int32_t row : {kInfoRowAbove, kInfoRowBetween, kInfoRowBelow}) {
        cells.Set(1, row, "");
        cells.Set(3, row, "");
    }
    const int32_t bestBid = p.BidPrice[0];
    const int32_t bestAsk = p.AskPrice[0];
    for (const TAccOrder& order : orders) {
        // An order without a price (at market) sits at no level.
        if (!IsProductOrder(order, p) || order.Price == 0)
            continue;
        const int32_t price = order.Price;
        // An order is matched by price alone; its own side is not looked at.
        for (int32_t level = 1; level <= kLevels; ++level) {
            if (p.AskPrice[level - 1] == price)
                atAsk[level] += order.Qty;
            if (p.BidPrice[level - 1] == price)
                atBid[level] += order.Qty;
        }
        // An empty level (price 0) bounds nothing.
        const auto showOutside = [&](int32_t row, bool where) {
            if (!where)
                return;
            cells.Set(1, row, ChartPrice(p, price));
            cells.Set(3, row, InfoQty(order.Qty));
        };
        const int32_t lastAsk = p.AskPrice[kLevels - 1];
        const int32_t lastBid = p.BidPrice[kLevels - 1];
        showOutside(kInfoRowAbove, lastAsk != 0 && price > lastAsk);
        // Both bounds are strict. With a best bid of 100 and a best ask of 103, orders at 101 and
        // 102 belong here, while 100 and 103 are counted in the level rows.
        showOutside(kInfoRowBetween, bestBid != 0 && bestAsk != 0 && price > bestBid && price < bestAsk);
        showOutside(kInfoRowBelow, lastBid != 0 && price < lastBid);
    }
    for (int32_t level = 1; level <= kLevels; ++level) {
        cells.Set(3, AskRow(level), InfoQty(atAsk[level]));
        cells.Set(3, BidRow(level), InfoQty(atBid[level]));
    }
}

bool TInfoBoxTrades::Add(const TTickerData& trade, double multiplier)
{
    const time_t when = trade.Time;
    std::tm local{};
    localtime_r(&when, &local);
    // Only the local time of day is tested, whatever the date.
    if (local.tm_hour == 0 && local.tm_min == 0 && local.tm_sec == 0)
        return false;
    char time[16];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    // The oldest trade leaves before the new one enters, so there are never more than ten and
    // Write can map index i straight to a grid row.
    if (rows_.size() == static_cast<size_t>(kInfoTradeRows))
        rows_.pop_front();
    // The texts are made once, on arrival, so a later change of multiplier does not alter rows
    // already held. A multiplier of 0 counts as 1.
    rows_.push_back({time, FormatPrice(trade.Price, trade.DecInPrice, 1),
                     FormatTurnover(trade.Qty, multiplier != 0 ? multiplier : 1),
                     TickerTypeText(trade.TickerType)});
    return true;
}

void TInfoBoxTrades::Write(TCellTexts& cells) const
{
    // All ten rows are written, the unused ones as empty strings, so texts from before a Clear
    // disappear.
    for (int32_t i = 0; i < kInfoTradeRows; ++i)
        for (int32_t col = 0; col < kInfoBoxCols; ++col)
            cells.Set(col, kInfoFirstTradeRow + i,
                      i < Count() ? rows_[static_cast<size_t>(i)][static_cast<size_t>(col)] : std::string());
}

// The tests run from the most specific cells down, and whatever none of them claims, captions
// included, gets the plain text colour.
int32_t InfoBoxCellColour(const TCellTexts& cells, const TProduct& p, int32_t col, int32_t row, bool dark)
{
    const int32_t text = dark ? kInfoWhite : kInfoBlack;
    const int32_t quantity = dark ? kInfoYellow : kInfoBlue;
    const bool levelRow = (row >= 1 && row <= 5) || (row >= 7 && row <= 11);
    if (col == 1 && levelRow) {
        // Reverses the row functions: row 5 reads AskPrice[0], row 1 AskPrice[4], and row 7
        // BidPrice[0].
        const int32_t price = row <= 5 ? p.AskPrice[6 - row - 1] : p.BidPrice[row - 6 - 1];
        return AgainstClose(price, p.PrevClose, text);
    }
    if (col == 2 && row >= 1 && row <= 11)
        return quantity;
    // Last price, change and percentage share one colour, taken from the last price against the
    // previous close.
    if (col == 1 && (row == 13 || row == 15 || row == 16))
        return AgainstClose(p.TradePrice[0], p.PrevClose, text);
    if (col == 1 && (row == 14 || row == 17))
        return quantity;
    if (col == 3 && row >= 13 && row <= 16) {
        // Must keep the order in which SetInfoBoxBook fills rows 13 to 16 of column 3. Row 17
        // there is the previous close itself and stays neutral.
        const int32_t figures[] = {p.EqPrice, p.OpenPrice, p.HighPrice, p.LowPrice};
        return AgainstClose(figures[row - 13], p.PrevClose, text);
    }
    if (row >= kInfoFirstTradeRow && row < kInfoFirstTradeRow + kInfoTradeRows) {
        if (col == 2)
            return quantity;
        if (col == 1) {
            // Trades are kept as texts only, so the price is converted back and compared with the
            // previous close shown in the table. Both use the same decimals, which keeps the two
            // integers on one scale. An empty cell counts as 0, so a blank row beside a blank
            // close is neutral.
            const int32_t decimals = ChartPriceDecimals(p);
            const std::string& price = cells.At(1, row);
            const std::string& close = cells.At(3, 17);
            return AgainstClose(price.empty() ? 0 : PriceTextToInt(price, decimals),
                                close.empty() ? 0 : PriceTextToInt(close, decimals), text);
        }
    }
    return text;
}

TInfoBoxAction InfoBoxActionAt(const TProduct& p, int32_t col, int32_t row)
{
    TInfoBoxAction action;
    // A product of type 0 answers no click, whatever the cell.
    if (p.ProductType == 0)
        return action;
    const bool askRow = row >= 1 && row <= 5;
    const bool bidRow = row >= 7 && row <= 11;
    if (askRow || bidRow) {
        const int32_t level = askRow ? 6 - row : row - 6;
        const int32_t price = askRow ? p.AskPrice[level - 1] : p.BidPrice[level - 1];
        switch (col) {
        case 0:
            return {.kind = TInfoBoxAction::ChangeOrders, .price = price, .changeKind = 'N'};
        case 1:
            // The price and quantity columns take the opposite side of the book, so a click on an
            // ask buys. Column 3, the user's own orders, reverses this and sells at an ask row.
            return {.kind = TInfoBoxAction::OrderEntry, .side = askRow ? 'B' : 'S', .price = price};
        case 2:
            return {.kind = TInfoBoxAction::OrderEntry,
                    .side = askRow ? 'B' : 'S',
                    .price = price,
                    .quantity = askRow ? p.AskQty[level - 1] : p.BidQty[level - 1]};
        case 3:
            return {.kind = TInfoBoxAction::OrderEntry, .side = askRow ? 'S' : 'B', .price = price};
        default:
            return action;
        }
    }
    // Outside the level rows only column 0 reacts, and only in the three rows for orders beyond or
    // between the levels.
    if (col != 0)
        return action;
    switch (row) {
    case kInfoRowAbove:
        return {.kind = TInfoBoxAction::ChangeOrders, .price = p.AskPrice[kLevels - 1], .changeKind = 'H'};
    case kInfoRowBetween:
        // The only action that needs two prices; both are exclusive bounds in OrdersToChange.
        return {.kind = TInfoBoxAction::ChangeOrders,
                .price = p.BidPrice[0],
                .secondPrice = p.AskPrice[0],
                .changeKind = 'M'};
    case kInfoRowBelow:
        return {.kind = TInfoBoxAction::ChangeOrders, .price = p.BidPrice[kLevels - 1], .changeKind = 'L'};
    default:
        return action;
    }
}

std::vector<size_t> OrdersToChange(const std::vector<TAccOrder>& orders, const std::string& code,
                                   const TInfoBoxAction& action)
{
    std::vector<size_t> found;
    if (action.kind != TInfoBoxAction::ChangeOrders)
        return found;
    // Testing before decrementing lets the unsigned index stop at 0 without wrapping, and an empty
    // list skips the loop.
    for (size_t i = orders.size(); i-- > 0;) {
        const TAccOrder& order = orders[i];
        if (std::string(order.ProdCode, strnlen(order.ProdCode, sizeof order.ProdCode)) != code)
            continue;
        const int32_t price = order.Price;
        switch (action.changeKind) {
        case 'N':
            // Collects in descending order: matches at indexes 1 and 4 give {4, 1}.
            if (price == action.price)
                found.push_back(i);
            break;
        case 'H':
            if (price > action.price)
                return {i};
            break;
        case 'M':
            if (price > action.price && price < action.secondPrice)
                return {i};
            break;
        case 'L':
            if (price < action.price)
                return {i};
            break;
        default:
            return found;
        }
    }
    return found;
}
