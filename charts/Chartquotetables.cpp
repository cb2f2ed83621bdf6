/*
 * Turns one product record into the cell texts and colours of the quote panel, and turns clicked
 * cell texts back into order values. ChartQuoteOf prepares the record and its level count, which
 * the combined price table and the depth tables then read. The click functions parse the texts the
 * row builders wrote, so the layout of a cell and its parser have to change together. The ticker
 * is the one part that keeps state: trades collect in a list, and Refresh trims it and reports
 * what the grid has to do. The other functions work from their arguments alone.
 */
#include "charts/Chartquotetables.h"

#include "core/Langtext.h"
#include "core/Textids.h"
#include "links/Pricetext.h"
#include "links/Pricetick.h"
#include "links/Valuetext.h"
#include "prices/Pricecells.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>

namespace {

// The three overloads differ in the order of their arguments, which has to match the placeholders
// in `format`. Text beyond 159 characters is cut.
std::string Formatted(const char* format, const std::string& text)
{
    char out[160];
    std::snprintf(out, sizeof out, format, text.c_str());
    return out;
}

std::string Formatted(const char* format, const std::string& text, int32_t number)
{
    char out[160];
    std::snprintf(out, sizeof out, format, text.c_str(), number);
    return out;
}

// The number comes first here, for bid cells that put the order count before the quantity.
std::string Formatted(const char* format, int32_t number, const std::string& text)
{
    char out[160];
    std::snprintf(out, sizeof out, format, number, text.c_str());
    return out;
}

// `level` counts from 0, so 10 asks for the eleventh level.
bool BothSidesPriced(const TProduct& p, int32_t level)
{
    return p.BidPrice[level] != 0 && p.AskPrice[level] != 0;
}

// One side's arrays, borrowed from the product record: they are usable only as long as that record
// lives.
struct TSideLevels {
    const int32_t* price;
    const int32_t* qty;
    const int32_t* orders;
};

TSideLevels LevelsOf(const TProduct& p, TDepthSide side)
{
    if (side == TDepthSide::Ask)
        return {p.AskPrice, p.AskQty, p.AskOrders};
    return {p.BidPrice, p.BidQty, p.BidOrders};
}

// Caps a total added up in 64 bits, so that 2,000,000,000 + 2,000,000,000 gives 2,147,483,647 and
// does not wrap to a negative quantity.
int32_t ClampedSum(int64_t sum)
{
    return static_cast<int32_t>(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max()));
}

// Marks add up in the order high, low, open, close: a price that is both the high and the open
// gets both texts. A zero on either side means no price and never matches.
std::string Marks(const TProduct& p, int32_t price)
{
    std::string marks;
    const auto mark = [&](int32_t value, TextId text) {
        if (price != 0 && value != 0 && price == value)
            marks += GetLangText(text);
    };
    mark(p.HighPrice, txt::MarkHigh);
    mark(p.LowPrice, txt::MarkLow);
    mark(p.OpenPrice, txt::MarkOpen);
    mark(p.PrevClose, txt::MarkClose);
    return marks;
}

} // namespace

// Whether there is any depth is decided by BidLevels alone; the prices only choose between 5, 10
// and 20.
int32_t ChartDepthLevels(const TProduct& product)
{
    if (std::min<int32_t>(product.BidLevels, kDepthLevels) <= 0)
        return 0;
    if (BothSidesPriced(product, 10))
        return 20;
    if (BothSidesPriced(product, 5))
        return 10;
    return 5;
}

// Underlyings keep their decimals in a different field from the other product types.
int32_t ChartPriceDecimals(const TProduct& product)
{
    return product.ProductType == kProdUnderlying ? product.Flag147 : product.Decimals;
}

std::string ChartPrice(const TProduct& product, int32_t price)
{
    return PriceStrEx(price, ChartPriceDecimals(product), product.TickSize);
}

std::string ChartLevelQty(const TProduct& product, int32_t price, int32_t quantity)
{
    if (price == 0)
        return {};
    return ScaledValueStr(quantity, GetTradeClassMultiplier(product));
}

// An unknown product or a refused subscription keeps the empty record, from which ChartDepthLevels
// then gets 0 levels. `show` is read from the incoming record instead, so a refused product still
// counts as enabled by its own trade class.
TChartQuote ChartQuoteOf(const TShownProduct& shown)
{
    TChartQuote quote;
    quote.known = shown.known;
    quote.show = IsTradeClassEnabled(shown.record.InstrumentCode, shown.record.ProductType);
    // A refused subscription shows empty levels.
    if (shown.known && shown.record.SubscribeResult >= 0)
        quote.record = shown.record;
    quote.levels = ChartDepthLevels(quote.record);
    return quote;
}

// --- The combined table ------------------------------------------------------------

TCellTexts ChartPriceRows(const TChartQuote& quote)
{
    const TProduct& p = quote.record;
    // The extra row is the header, which stays empty here; level i therefore lands in row i + 1.
    TCellTexts rows(kChartPriceCols, quote.levels + 1);
    for (int32_t i = 0; i < quote.levels; ++i) {
        const int32_t row = i + 1;
        // A zero quantity leaves its cell blank, while the prices of the level are written either
        // way.
        if (p.BidQty[i] != 0) {
            const std::string q = ChartLevelQty(p, p.BidPrice[i], p.BidQty[i]);
            // The order count sits on the outer side: a quantity of 500 in 3 orders reads "
            // (3)500" for the bid and "500(3) " for the ask. ChartPriceClick depends on both
            // forms.
            rows.Set(0, row, p.BidOrders[i] != 0 ? Formatted(" (%d)%s", p.BidOrders[i], q) : " " + q);
        }
        rows.Set(1, row, ChartPrice(p, p.BidPrice[i]));
        rows.Set(2, row, ChartPrice(p, p.AskPrice[i]));
        if (p.AskQty[i] != 0) {
            const std::string q = ChartLevelQty(p, p.AskPrice[i], p.AskQty[i]);
            rows.Set(3, row, p.AskOrders[i] != 0 ? Formatted("%s(%d) ", q, p.AskOrders[i]) : q + " ");
        }
    }
    return rows;
}

// --- The depth tables ----------------------------------------------------------------

int32_t ChartDepthRowsShown(const TChartQuote& quote, int32_t viewDepthLevel, bool allLevels)
{
    // A fixed choice of 5 or 10 holds even for a product with fewer levels; another value falls
    // through to the product's own count, which may be 0.
    if (!allLevels && (viewDepthLevel == 5 || viewDepthLevel == 10))
        return viewDepthLevel;
    return quote.levels;
}

// Column 0 is left empty, as the level names come from ChartDepthNames.
TCellTexts ChartDepthRows(const TChartQuote& quote, TDepthSide side, int32_t rows)
{
    const TProduct& p = quote.record;
    const TSideLevels levels = LevelsOf(p, side);
    TCellTexts cells(kChartDepthCols, rows);
    for (int32_t r = 0; r < rows && r < kDepthLevels; ++r) {
        // Asks run from the deepest level down to the best, so that the best ask is the bottom
        // row: with 5 rows, row 0 shows level 4 and row 4 shows level 0. Bids keep the record's
        // order.
        const int32_t k = side == TDepthSide::Ask ? rows - 1 - r : r;
        const int32_t price = levels.price[k];
        cells.Set(1, r, ChartPrice(p, price) + " ");
        cells.Set(2, r, Marks(p, price));
        cells.Set(3, r, ChartLevelQty(p, price, levels.qty[k]) + " ");
        if (levels.orders[k] != 0)
            cells.Set(4, r, "(" + std::to_string(levels.orders[k]) + ")");
        // The running total always starts at the best level, whichever way the rows run:
        // quantities 100, 200 and 300 give 600 at the third level. A level without a price gets no
        // total.
        if (price != 0) {
            int64_t sum = 0;
            for (int32_t level = 0; level <= k; ++level)
                sum += levels.qty[level];
            cells.Set(5, r, ScaledValueStr(ClampedSum(sum), GetTradeClassMultiplier(p)) + " ");
        }
    }
    return cells;
}

// The ask names are reversed in the same way as the rows of ChartDepthRows: with five names, row 0
// is Ask5 and row 4 is Ask1. The two have to stay in step, or names would stand beside the wrong
// prices.
TCellTexts ChartDepthNames(TDepthSide side, int32_t kind)
{
    static constexpr TextId kAsk[] = {txt::Ask1, txt::Ask2, txt::Ask3, txt::Ask4, txt::Ask5,
                                      txt::Ask6, txt::Ask7, txt::Ask8, txt::Ask9, txt::Ask10};
    static constexpr TextId kBid[] = {txt::Bid1, txt::Bid2, txt::Bid3, txt::Bid4, txt::Bid5,
                                      txt::Bid6, txt::Bid7, txt::Bid8, txt::Bid9, txt::Bid10};
    const int32_t count = kind == 0 || kind == 5 ? 5 : 10;
    TCellTexts names(1, count);
    for (int32_t r = 0; r < count; ++r)
        names.Set(0, r, GetLangText(side == TDepthSide::Ask ? kAsk[count - 1 - r] : kBid[r]));
    return names;
}

// --- Colours -----------------------------------------------------------------------------

TQuoteCellColour ChartPriceCellColour(int32_t col, int32_t row, bool dark)
{
    const int32_t font = dark ? kQuoteWhite : kQuoteBlack;
    // The header takes the font colour; below it, the two bid columns are green and the two ask
    // columns red.
    if (row == 0)
        return {.text = font};
    if (col <= 1)
        return {.text = dark ? kQuoteLime : kQuoteGreen};
    return {.text = kQuoteRed};
}

TQuoteCellColour ChartDepthCellColour(TDepthSide side, int32_t col, bool dark)
{
    const int32_t font = dark ? kQuoteWhite : kQuoteBlack;
    // Only the bid colour depends on the scheme: the brighter lime stands out on a black grid,
    // while red serves both.
    const int32_t sideColour = side == TDepthSide::Ask ? kQuoteRed : (dark ? kQuoteLime : kQuoteGreen);
    switch (col) {
    case 1:
    case 3:
    case 5:
        return {.text = sideColour};
    case 2:
    case 4:
        // The marks and the orders: bold in the font colour.
        return {.text = font, .bold = true};
    default:
        return {.text = font};
    }
}

// --- Clicks -------------------------------------------------------------------------------

int32_t LeadingQuantity(const std::string& text)
{
    // strtol skips the leading blanks and stops at the first character that is no digit, so
    // "500(3) " gives 500 and "1.5M" gives 1. A text without a leading number gives 0.
    return static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10));
}

namespace {

// The price is recovered from the displayed text, so `decimals` has to be the count that text was
// written with. Trailing blanks do not matter to strtod, and an empty text reads as 0.0.
TQuoteHandOver HandOver(const std::string& priceText, int32_t decimals, int32_t quantity, char side)
{
    return {.valid = true,
            .price = PriceToInt(std::strtod(priceText.c_str(), nullptr), decimals),
            .quantity = quantity,
            .side = side};
}

} // namespace

// Bid columns hand over a buy at the bid and ask columns a sell at the ask. Only the quantity
// columns pass a quantity; a click on a price gives 0.
TQuoteHandOver ChartPriceClick(const TCellTexts& rows, int32_t col, int32_t row, int32_t decimals)
{
    // Row 0 is the header and hands over nothing.
    if (row <= 0 || row >= rows.Rows())
        return {};
    switch (col) {
    case 0: {
        const std::string& text = rows.At(0, row);
        // The quantity follows the bracketed order count, so " (3)500" is read from behind the
        // ")". Without a count, " 500" is parsed whole. The ask cell needs no such search because
        // its quantity comes first.
        const size_t close = text.find(')');
        return HandOver(rows.At(1, row), decimals,
                        LeadingQuantity(close == std::string::npos ? text : text.substr(close + 1)), 'B');
    }
    case 1:
        return HandOver(rows.At(1, row), decimals, 0, 'B');
    case 2:
        return HandOver(rows.At(2, row), decimals, 0, 'S');
    case 3:
        return HandOver(rows.At(2, row), decimals, LeadingQuantity(rows.At(3, row)), 'S');
    default:
        return {};
    }
}

TQuoteHandOver ChartDepthClick(const TCellTexts& rows, TDepthSide side, int32_t col, int32_t row,
                               int32_t decimals)
{
    // Unlike the combined table, row 0 holds a level here. Only the price and quantity columns
    // react; names, marks, orders and totals do not.
    if (row < 0 || row >= rows.Rows() || (col != 1 && col != 3))
        return {};
    const int32_t quantity = col == 3 ? LeadingQuantity(rows.At(3, row)) : 0;
    return HandOver(rows.At(1, row), decimals, quantity, side == TDepthSide::Ask ? 'S' : 'B');
}

// --- The trade ticker ---------------------------------------------------------------------

void TChartTickerModel::Clear()
{
    // Both counts go to 0 together, so a Refresh before the next trade reports no change; emptying
    // the grid is left to the caller.
    trades_.clear();
    shown_ = 0;
}

// The pointer leads into the list itself and must not be kept across a Clear, or across a Refresh
// that may drop its row. A row out of range gives null.
const TTickerData* TChartTickerModel::At(int32_t row) const
{
    return row >= 0 && row < Count() ? &trades_[static_cast<size_t>(row)] : nullptr;
}

// Call this after adding trades: it compares the list's length with the length last reported,
// trims the list to its newest 100 and tells the grid how to follow.
TChartTickerModel::TRefresh TChartTickerModel::Refresh(int32_t visibleRows)
{
    TRefresh done;
    const int32_t count = Count();
    // Length is enough to notice new trades because trimming happens only here and resets shown_
    // to the trimmed length.
    if (count == shown_)
        return done;
    done.changed = true;
    done.rows = count;
    done.currentRow = count - 1;
    shown_ = count;
    if (shown_ > kChartTickerRows) {
        // Only the rows the list holds can go: never more than it has.
        const int32_t drop = std::min(shown_ - kChartTickerRows, count);
        // The oldest trades are at the front. With 103 in the list, 3 go, and the grid has to
        // remove the same 3 rows at its top to stay aligned with At.
        trades_.erase(trades_.begin(), trades_.begin() + drop);
        done.droppedOnTop = drop;
        shown_ = Count();
        done.rows = shown_;
        done.currentRow = shown_ - 1;
        // After a trim, the current row is the first of the last page: 20 visible rows give row
        // 80. From 50 visible rows upwards it is row 0.
        if (visibleRows > 0)
            done.currentRow =
                visibleRows < kChartTickerRows - visibleRows ? kChartTickerRows - visibleRows : 0;
    }
    return done;
}

std::string FormatBigQty(int64_t value)
{
    if (value == 0)
        return {};
    // Smaller counts are written in full, and so are negative ones, which also pass this test.
    if (value < 1000000)
        return QtyStrComma3(static_cast<double>(value));
    struct Unit {
        int64_t below;
        double scale;
        TextId text;
    };
    // Each band ends where the next begins: 2,500,000 becomes 2.5 millions and 25,000,000 becomes
    // 2.5 ten millions.
    static constexpr Unit kUnits[] = {
        {10000000, 0.000001, txt::UnitMillion},
        {100000000, 0.0000001, txt::UnitTenMillion},
        {std::numeric_limits<int64_t>::max(), 0.00000001, txt::UnitHundredMillion}};
    for (const Unit& unit : kUnits)
        if (value < unit.below || unit.below == std::numeric_limits<int64_t>::max())
            return QtyStrComma3(static_cast<double>(value) * unit.scale) + GetLangText(unit.text);
    return {};
}

std::string ChartTickerCell(const TTickerData& trade, int32_t col)
{
    switch (col) {
    case 0: {
        std::string time;
        const time_t when = trade.Time;
        std::tm local{};
        localtime_r(&when, &local);
        // A local time of exactly 00:00:00 counts as no time and leaves only the prefix.
        if (local.tm_hour != 0 || local.tm_min != 0 || local.tm_sec != 0) {
            char text[16];
            std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
            time = text;
        }
        return Formatted(trade.OwnTrade ? " * %.90s" : "    %.90s", time);
    }
    case 1: {
        // strnlen bounds the copy to the field, so a code that fills it without a terminating zero
        // is still read correctly.
        const std::string code(trade.ProdCode, strnlen(trade.ProdCode, sizeof trade.ProdCode));
        // The trade record carries no aggressor side: every trade shows the blank side.
        return Formatted("%.100s  ", FormatPriceForProduct(trade.Price, code.c_str())) +
               GetLangText(txt::TickerSideNone);
    }
    case 2:
        return FormatBigQty(trade.Qty);
    case 3:
        return TickerTypeText(trade.TickerType);
    default:
        return {};
    }
}

// Buys are red and sells green, the reverse of the price tables, where the bid side is green.
int32_t ChartTickerTextColour(char side, bool dark)
{
    if (side == 'B')
        return kQuoteRed;
    if (side == 'S')
        return dark ? kQuoteLime : kQuoteGreen;
    return dark ? kQuoteWhite : kQuoteBlack;
}

// --- The broker queue ---------------------------------------------------------------------

int32_t OrderQGridRows(int32_t queueRows)
{
    // At least 2 + 20 = 22 rows: 10 queue rows still give 22, while 30 give 31.
    return std::max(queueRows + 1, kOrderQFirstRow + kOrderQPerColumn);
}

namespace {

// Has the same form on both sides, such as "500(3)", unlike the combined table's bid cells.
std::string BestQty(const TProduct& p, int32_t price, int32_t quantity, int32_t orders)
{
    if (quantity == 0)
        return {};
    const std::string q = ChartLevelQty(p, price, quantity);
    return orders != 0 ? Formatted("%s(%d)", q, orders) : q;
}

// Expects a non-zero entry, as OrderQRows filters out the empty slots: positive is a broker
// number, negative a spread marker.
std::string QueueEntry(const TProduct& p, int32_t entry, TDepthSide side, const TBrokerNames& names)
{
    if (entry > 0) {
        // `names` may be an empty function, and calling one would throw. Without a name the number
        // itself is shown, padded to four digits: 57 becomes "0057".
        const std::string name = names ? names(entry) : std::string();
        if (name.empty()) {
            char number[16];
            std::snprintf(number, sizeof number, "%04d", entry);
            return number;
        }
        return name.substr(0, side == TDepthSide::Bid ? 8 : 10);
    }
    // A spread marker -n: the brokers after it queue n levels away from the
    // best price, so it shows the price of the depth level n below the best
    // (the best price itself is level 0), else the best price n ticks away.
    const int32_t away = -entry;
    const TSideLevels levels = LevelsOf(p, side);
    std::string price = away < kDepthLevels ? ChartPrice(p, levels.price[away]) : std::string();
    if (price.empty()) {
        // A tick size of 0 counts as 1, or every marker would repeat the best price. For marker -3
        // with a tick of 5 and a best price of 1000, the bid gives 985 and the ask 1015.
        const int32_t tick = p.TickSize == 0 ? 1 : p.TickSize;
        price = ChartPrice(p, levels.price[0] + (side == TDepthSide::Bid ? -away : away) * tick);
    }
    return price;
}

} // namespace

TCellTexts OrderQRows(const TShownProduct& shown, const TBrokerNames& names)
{
    const TProduct& p = shown.record;
    // A trade class that is not enabled blanks the queue cells only; the best prices and
    // quantities in row 1 are still written.
    const bool enabled = IsTradeClassEnabled(p.InstrumentCode, p.ProductType);
    TCellTexts rows(kOrderQCols, kOrderQFirstRow + kOrderQPerColumn);
    rows.Set(0, 1, ChartPrice(p, p.BidPrice[0]));
    rows.Set(1, 1, BestQty(p, p.BidPrice[0], p.BidQty[0], p.BidOrders[0]));
    rows.Set(2, 1, ChartPrice(p, p.AskPrice[0]));
    rows.Set(3, 1, BestQty(p, p.AskPrice[0], p.AskQty[0], p.AskOrders[0]));
    for (int32_t j = 0; j < kBrokerQueueSize; ++j) {
        // Each side fills its first column downwards and then its second: entry 25 lands in row 2
        // + 5 = 7 of column 1 for bids, and of column 3 for asks.
        const int32_t row = kOrderQFirstRow + j % kOrderQPerColumn;
        const int32_t col = j / kOrderQPerColumn;
        const int16_t bid = p.BidBrokerQueue[j];
        const int16_t ask = p.AskBrokerQueue[j];
        rows.Set(col, row, enabled && bid != 0 ? QueueEntry(p, bid, TDepthSide::Bid, names) : std::string());
        rows.Set(col + 2, row,
                 enabled && ask != 0 ? QueueEntry(p, ask, TDepthSide::Ask, names) : std::string());
    }
    return rows;
}

bool IsOrderQMarker(const std::string& text)
{
    // The dot is what separates a price such as "9.85" from an unnamed broker's number such as
    // "0057".
    if (text.empty() || text.find('.') == std::string::npos)
        return false;
    // The cast matters for broker names with non-ASCII bytes: isdigit is undefined for a negative
    // char.
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return c == '.' || std::isdigit(static_cast<unsigned char>(c)); });
}

// Rows 0 and 1 are settled before the marker test, because the best prices in row 1 would pass it
// as well.
TQuoteCellColour OrderQCellColour(int32_t col, int32_t row, const std::string& text, bool dark)
{
    const bool bid = col <= 1;
    if (row == 0)
        return {.text = kQuoteWhite, .bold = true, .background = bid ? kQuoteGreen : kQuoteRed};
    if (row == 1)
        return {.text = kQuoteYellow,
                .bold = true,
                .background = bid ? QuoteRgb(0, 148, 0) : QuoteRgb(255, 65, 65)};
    if (IsOrderQMarker(text))
        return {.text = kQuoteYellow,
                .bold = true,
                .background = bid ? QuoteRgb(0, 183, 0) : QuoteRgb(255, 47, 47)};
    if (bid)
        return {.text = dark ? kQuoteLime : kQuoteGreen};
    return {.text = dark ? QuoteRgb(219, 0, 0) : QuoteRgb(128, 0, 0)};
}

// Works from the cell text alone; the side is a buy for markers in the ask columns too, and no
// quantity is passed.
TQuoteHandOver OrderQDoubleClick(const std::string& text, int32_t row, int32_t decimals)
{
    if (row <= 1 || !IsOrderQMarker(text))
        return {};
    return HandOver(text, decimals, 0, 'B');
}

// --- The quote panel's labels and price box ----------------------------------------

TAppointTexts ChartAppointTexts(const TProduct& p, int32_t levels)
{
    // Summed in 64 bits, since several large int32_t quantities could overflow together.
    int64_t bids = 0, asks = 0;
    for (int32_t i = 0; i < levels && i < kDepthLevels; ++i) {
        bids += p.BidQty[i];
        asks += p.AskQty[i];
    }
    const double multiplier = GetTradeClassMultiplier(p);
    TAppointTexts texts;
    // The ratio is the surplus over the total: bids of 300 against asks of 100 give 200 / 400 =
    // 0.5, and more asks than bids give a negative value. An empty book gives 0 instead of a
    // division by zero.
    texts.ratio = PercentStr2(
        bids + asks == 0 ? 0.0 : static_cast<double>(bids - asks) / static_cast<double>(bids + asks));
    // The positive difference is formatted and the minus put in front, so both directions go
    // through the formatter the same way.
    if (bids < asks)
        texts.surplus = "-" + ScaledInt64Str(asks - bids, multiplier).substr(0, 100) + " ";
    else if (bids == asks)
        texts.surplus = "0 ";
    else
        texts.surplus = ScaledInt64Str(bids - asks, multiplier).substr(0, 100) + " ";
    return texts;
}

TQuoteChange ChartQuoteChange(const TProduct& p)
{
    TQuoteChange change;
    const int32_t nominal = p.NominalPrice != 0 ? p.NominalPrice : p.TradePrice[0];
    // Without both prices the change and the ratio stay 0, so a missing price does not look like a
    // fall of 100 percent.
    if (nominal != 0 && p.PrevClose != 0) {
        change.change = nominal - p.PrevClose;
        // Dividing by the absolute close keeps the sign of the ratio equal to that of the change
        // when prices are negative: from -10 to -5 is +5 and +0.5.
        change.ratio = static_cast<double>(change.change) / std::abs(static_cast<double>(p.PrevClose));
    }
    const std::string value = FormatPrice(change.change, ChartPriceDecimals(p), p.TickSize);
    change.text = (change.change > 0 ? "+" : "") + value + " " + (change.ratio > 0 ? "+" : "") +
                  PercentStr2(change.ratio);
    return change;
}

bool ChartNominalText(const TProduct& p, bool securityFigures, std::string& text)
{
    // This test comes first because ChartNominalPrice would otherwise fall back to the last price
    // for a security that has no nominal price.
    if (securityFigures && IsSecuritiesType(p.ProductType) && p.NominalPrice == 0)
        return false;
    text = " " + ChartPrice(p, ChartNominalPrice(p, securityFigures)) + " ";
    return true;
}

int32_t ChartNominalPrice(const TProduct& p, bool securityFigures)
{
    if (securityFigures && IsSecuritiesType(p.ProductType) && p.NominalPrice != 0)
        return p.NominalPrice;
    return p.TradePrice[0] != 0 ? p.TradePrice[0] : p.PrevClose;
}

std::string NominalClickProduct(bool categoryShown, const std::string& categoryProduct,
                                const std::string& chartProduct, const std::string& boxText)
{
    // Only the panel that is showing is asked: if its product is empty, the box text is used and
    // not the other panel's product.
    if (categoryShown && !categoryProduct.empty())
        return categoryProduct;
    if (!categoryShown && !chartProduct.empty())
        return chartProduct;
    return boxText.substr(0, 16);
}

std::string ChartMarketState(const TProduct& p, int32_t businessDate)
{
    // The expiry day itself still counts as live, and an expiry date of 0 means none. Expiry is
    // tested before suspension, so an expired product that is also suspended shows as expired.
    if (p.ExpiryDate != 0 && businessDate > p.ExpiryDate)
        return GetLangText(txt::Exp);
    if (IsSuspended(p))
        return GetLangText(txt::DetailSusp);
    return SessionStatusText(p.SessionCode);
}

int32_t PriceBoxRows(const TProduct& p)
{
    switch (p.ProductType) {
    case kProdFuture:
    case kProdSpread:
        return 6;
    case kProdOption:
    case kProdOption5:
    case kProdWarrant:
    case kProdBullBearWarrant:
        return 7;
    case kProdStock:
    case kProdBond:
    case kProdTrust:
        return 5;
    default:
        return 0;
    }
}

int32_t PriceBoxHeight(int32_t rows)
{
    // 20 more for each row above five; any other count, 0 included, gets the height of five rows.
    return rows == 7 ? 147 : rows == 6 ? 127 : 107;
}

// Labels go into the even columns and values into the odd ones. All 7 rows are built for every
// type, and PriceBoxRows tells how many of them count.
TCellTexts PriceBoxTexts(const TProduct& p, bool securityFigures)
{
    const uint8_t type = p.ProductType;
    const bool option = IsOptionType(type);
    const bool warrant = type == kProdWarrant || type == kProdBullBearWarrant;
    const bool turnover = securityFigures && IsSecuritiesType(type);
    const double multiplier = GetTradeClassMultiplier(p);
    const auto price = [&p](int32_t value) { return ChartPrice(p, value); };
    const auto spaced = [](const std::string& text) { return " " + text + " "; };
    TCellTexts box(kPriceBoxCols, 7);
    const auto label = [&box](int32_t col, int32_t row, TextId text) {
        box.Set(col, row, GetLangText(text));
    };
    // Each label that can vary uses the same condition as its value further down; changing only
    // one of the two would put a figure under the wrong name.
    label(0, 0, p.TradePrice[0] != 0 ? txt::Last : txt::Ep);
    label(2, 0, txt::LQty);
    label(0, 1, p.DayClose != 0 ? txt::DayClose : txt::PrvClose);
    label(2, 1, txt::Open);
    label(0, 2, txt::High);
    label(2, 2, txt::Low);
    label(0, 3, txt::Volume);
    label(2, 3, turnover ? txt::Trnovr : txt::OpenInt);
    label(0, 4, txt::Lot);
    label(2, 4, txt::Tick);
    label(0, 5, txt::Expiry);
    if (option || warrant) {
        label(2, 5, txt::Strike);
        label(0, 6, txt::Opt);
    }
    if (warrant)
        label(2, 6, txt::Ratio);

    box.Set(1, 0, price(p.TradePrice[0] != 0 ? p.TradePrice[0] : p.EqPrice));
    box.Set(1, 1, price(p.DayClose != 0 ? p.DayClose : p.PrevClose));
    box.Set(1, 2, spaced(price(p.HighPrice)));
    box.Set(1, 3, ScaledInt64Str(p.Volume, multiplier));
    box.Set(1, 4, ScaledQtyStr(p.LotSize, multiplier));
    box.Set(3, 0, ScaledValueStr(p.TradeQty[0], multiplier));
    box.Set(3, 1, spaced(price(p.OpenPrice)));
    box.Set(3, 2, spaced(price(p.LowPrice)));
    box.Set(3, 3, spaced(turnover ? FormatBigQty(p.Turnover) : FormatBigQty(p.OpenInterest)));
    box.Set(3, 4, spaced(price(p.TickSize)));
    if (type == kProdFuture || type == kProdSpread || option || warrant) {
        const std::string date = IntDateStr(p.ExpiryDate);
        // Drops the first two characters of the date. The length test keeps substr from throwing
        // on a shorter text.
        box.Set(1, 5, date.size() > 2 ? date.substr(2) : std::string());
    }
    if (option || warrant) {
        box.Set(3, 5, spaced(PriceStr(p.StrikePrice, ChartPriceDecimals(p))));
        box.Set(1, 6, CallPutText(p.CallPut));
    }
    if (warrant)
        box.Set(3, 6, spaced(FormatBigQty(static_cast<int64_t>(p.Ratio))));
    return box;
}

TQuoteScheme ChartQuoteScheme(bool dark)
{
    if (dark)
        return {.neutral = kQuoteWhite, .up = kQuoteRed, .down = kQuoteLime, .highlight = kQuoteYellow};
    return {.neutral = kQuoteBlack, .up = kQuoteRed, .down = kQuoteGreen, .highlight = kQuoteOrange};
}

int32_t ChangeColour(int64_t change, const TQuoteScheme& scheme)
{
    return change > 0 ? scheme.up : change < 0 ? scheme.down : scheme.neutral;
}

int32_t PriceBoxCellColour(const TProduct& p, int32_t col, int32_t row, const TQuoteScheme& scheme)
{
    if (col % 2 == 0)
        return -1;
    const auto against = [&p, &scheme](int32_t price) {
        // A missing price or close is neutral; a zero open would otherwise be coloured as a fall.
        return price == 0 || p.PrevClose == 0
                   ? scheme.neutral
                   : ChangeColour(static_cast<int64_t>(price) - p.PrevClose, scheme);
    };
    if (col == 3 && row == 1)
        return against(p.OpenPrice);
    if (col == 1 && row == 2)
        return against(p.HighPrice);
    if (col == 3 && row == 2)
        return against(p.LowPrice);
    // The last-price cell takes the colour of the quote change, which prefers the nominal price,
    // so it can differ from what the shown price alone would give.
    if (col == 1 && row == 0)
        return ChangeColour(ChartQuoteChange(p).change, scheme);
    // Volume, turnover or open interest, lot, tick and last quantity are highlighted whatever the
    // price did.
    if ((row == 3 || row == 4) || (col == 3 && row == 0))
        return scheme.highlight;
    return scheme.neutral;
}
