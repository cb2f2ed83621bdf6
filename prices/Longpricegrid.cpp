/*
 * Builds the depth grid as text cells and answers clicks on it. LongPriceRows walks both sides row
 * by row, feeds each level to one running total per side, and stores raw prices and accumulated
 * quantities beside the cells. LongPriceClick reads those stored values, so it must be given the
 * same rows that are on display. AverageThrough repeats the running total without building a grid.
 * LongPriceProducts reads the global lists, while ChooseLongPriceProduct works only on the list
 * passed to it.
 */
#include "prices/Longpricegrid.h"

#include "core/Langtext.h"
#include "core/Textids.h"
#include "links/Pricetext.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

namespace {

// The result is cut at 63 characters, and the argument types must match the format, since they go
// straight to snprintf.
std::string LpText(const char* format, auto... values)
{
    char text[64];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

// The running average and accumulation of one side, level after level.
struct TLpRunning {
    double average = 0;
    int64_t accumulated = 0;
    void Add(int32_t price, int64_t quantity, int32_t skippedPrice)
    {
        // Leaving here also keeps the division below from seeing a zero total.
        if (quantity == 0)
            return;
        // A skipped price stays out of the average while its quantity still counts: 4 at auction
        // and then 6 at 101 give an average of 101 and an accumulation of 10.
        if (price != skippedPrice && price != INT32_MAX) {
            // A zero average means no price has been taken yet, so the first one is used as it is.
            // After that the mean is weighted: 10 at 100 and then 30 at 99 give (1000 + 2970) / 40
            // = 99.25.
            average = average == 0 ? price
                                   : (average * double(accumulated) + double(price) * double(quantity)) /
                                         double(accumulated + quantity);
        }
        // This comes last because the average above needs the accumulation without the new level.
        accumulated += quantity;
    }
};

int64_t LpTotal(const int32_t (&values)[kOrderbookBands])
{
    // Widening the first operand makes the whole sum 64-bit, so three large bands cannot overflow.
    return int64_t(values[0]) + values[1] + values[2];
}

int32_t LpClamped(int64_t value)
{
    // Values beyond 32 bits stop at the limit instead of wrapping to another sign.
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

} // namespace

std::array<std::string, kLongPriceCols> LongPriceHeaders(int32_t t1, int32_t t2)
{
    // Limits 5 and 50 give ">50", "6-50" and "1-5". The ask side repeats them in reverse order, so
    // the smallest band lies nearest the prices on both sides.
    const std::string over = LpText(">%d", t2);
    const std::string middle = LpText("%d-%d", t1 + 1, t2);
    const std::string low = LpText("1-%d", t1);
    return {GetLangText(txt::BAccu),
            GetLangText(txt::BAvg),
            over,
            middle,
            low,
            GetLangText(txt::LongPriceBQty),
            GetLangText(txt::LongPriceBid),
            GetLangText(txt::LongPriceAsk),
            GetLangText(txt::LongPriceAQty),
            low,
            middle,
            over,
            GetLangText(txt::AAvg),
            GetLangText(txt::AAccu)};
}

std::optional<std::array<bool, kLongPriceCols>> LongPriceVisibleColumns(int32_t mode)
{
    if (mode < 0 || mode > 3)
        return std::nullopt;
    std::array<bool, kLongPriceCols> shown{};
    for (int32_t col = 0; col < kLongPriceCols; ++col) {
        const bool core = col >= kLongBidQtyCol && col <= kLongAskQtyCol;
        const bool band = (col >= 2 && col <= 4) || (col >= 9 && col <= 11);
        // Modes 0 and 1 show just the four price and quantity columns, mode 2 adds the bands, and
        // mode 3 adds averages and accumulations.
        shown[size_t(col)] = core || (mode >= 2 && band) || mode == 3;
    }
    return shown;
}

int32_t BandRank(int32_t quantity, int32_t other1, int32_t other2)
{
    if (quantity == 0)
        return 0;
    // Ties count as largest, so with 4, 4 and 1 both fours rank 2.
    if (quantity >= other1 && quantity >= other2)
        return 2;
    if (other1 > quantity && other2 > quantity)
        return 0;
    // Besides the middle band, this catches a tie for smallest: 1 against 4 and 1 ranks 1, not 0.
    return 1;
}

std::string FormatBand(int32_t quantity, int32_t orders, int32_t flagged)
{
    if (quantity == 0)
        return {};
    return flagged != 0 ? LpText("%2d(%2d)%2d", quantity, orders, flagged)
                        : LpText("%2d(%2d)", quantity, orders);
}

TLongPriceRows LongPriceRows(const TOrderbookView& view, int32_t mode, int32_t maxDepth)
{
    TLongPriceRows out;
    // The counts are clamped to the array size because the loops below index Bid and Ask by them.
    const int32_t bids = std::clamp(view.BidCount, 0, kOrderbookEntries);
    const int32_t asks = std::clamp(view.AskCount, 0, kOrderbookEntries);
    // The longer side decides, capped by maxDepth. A zero or negative depth still leaves one row.
    out.rows = std::max(std::min(std::max(bids, asks), std::max(maxDepth, 0)), 1);
    // New cells are blank with no side and rank -1, which is what a shorter side keeps in its
    // remaining rows.
    out.cells.resize(size_t(out.rows * kLongPriceCols));
    out.bidPrice.assign(size_t(out.rows), 0);
    out.askPrice.assign(size_t(out.rows), 0);
    out.bidAccu.assign(size_t(out.rows), 0);
    out.askAccu.assign(size_t(out.rows), 0);
    const auto set = [&](int32_t col, int32_t row, std::string text, char side, int32_t rank = -1) {
        out.cells[size_t(row * kLongPriceCols + col)] = {std::move(text), side, rank};
    };
    TLpRunning bidRun, askRun;
    for (int32_t row = 0; row < out.rows; ++row) {
        for (const char side : {'B', 'S'}) {
            const bool bid = side == 'B';
            if (row >= (bid ? bids : asks))
                continue;
            const TOrderbookViewLevel& level = bid ? view.Bid[row] : view.Ask[row];
            (bid ? out.bidPrice : out.askPrice)[size_t(row)] = level.Price;
            const int32_t priceCol = bid ? kLongBidPriceCol : kLongAskPriceCol;
            const int32_t qtyCol = bid ? kLongBidQtyCol : kLongAskQtyCol;
            set(priceCol, row, FormatPriceOrAO(level.Price, view.Decimals), side);
            // Here a row is a single order, so only the first quantity is read. The accumulations
            // stay 0, and a click on the quantity hands over 0.
            if (mode == 0) {
                set(qtyCol, row, std::to_string(level.Quantity[0]), side);
                continue;
            }
            const auto& q = level.Quantity;
            TLpRunning& run = bid ? bidRun : askRun;
            // Add leaves out INT32_MAX by itself, so the argument makes a difference on the ask
            // side, where INT32_MIN marks an at-auction price. The call must precede the reads of
            // run below.
            run.Add(level.Price, LpTotal(q), bid ? INT32_MAX : INT32_MIN);
            (bid ? out.bidAccu : out.askAccu)[size_t(row)] = run.accumulated;
            set(qtyCol, row,
                FormatBand(LpClamped(LpTotal(q)), LpClamped(LpTotal(level.EntryCount)),
                           LpClamped(LpTotal(level.MarkedQuantity))),
                side);
            // Bands from the price outwards: the bid side reads 2, 1, 0 from the left.
            for (int32_t band = 0; band < kOrderbookBands; ++band) {
                // Band 0 lands in column 4 for bids and 9 for asks. The modulo picks the other two
                // bands for the ranking: band 1 is compared with 2 and 0.
                const int32_t col = bid ? 4 - band : 9 + band;
                set(col, row, FormatBand(q[band], level.EntryCount[band], level.MarkedQuantity[band]), side,
                    BandRank(q[band], q[(band + 1) % 3], q[(band + 2) % 3]));
            }
            set(bid ? 1 : 12, row, FormatPrice(int32_t(run.average), view.Decimals, 1), side);
            set(bid ? kLongBidAccuCol : kLongAskAccuCol, row, std::to_string(run.accumulated), side);
        }
    }
    return out;
}

TLongAverage AverageThrough(const TOrderbookView& view, char side, int32_t level)
{
    const bool bid = side == 'B';
    const int32_t count = std::clamp(bid ? view.BidCount : view.AskCount, 0, kOrderbookEntries);
    TLpRunning run;
    // A level beyond the last entry gives the total of the whole side, and a negative one gives
    // zeros.
    for (int32_t i = 0; i <= level && i < count; ++i) {
        const TOrderbookViewLevel& entry = bid ? view.Bid[i] : view.Ask[i];
        run.Add(entry.Price, LpTotal(entry.Quantity), bid ? INT32_MAX : INT32_MIN);
    }
    return {int32_t(run.average), run.accumulated};
}

std::optional<TLongPriceClick> LongPriceClick(const TLongPriceRows& rows, int32_t col, int32_t row)
{
    if (row < 0 || row >= rows.rows)
        return std::nullopt;
    const size_t r = size_t(row);
    switch (col) {
    case kLongBidPriceCol:
        return TLongPriceClick{'B', rows.bidPrice[r], 0};
    case kLongAskPriceCol:
        return TLongPriceClick{'S', rows.askPrice[r], 0};
    case kLongBidQtyCol:
        // The quantity is everything from the best price through this row, not the row's own:
        // levels of 10 and 30 hand over 40 on the second row.
        return TLongPriceClick{'B', rows.bidPrice[r], LpClamped(rows.bidAccu[r])};
    case kLongAskQtyCol:
        return TLongPriceClick{'S', rows.askPrice[r], LpClamped(rows.askAccu[r])};
    default:
        return std::nullopt;
    }
}

std::vector<std::string> LongPriceProducts()
{
    std::vector<std::string> products;
    if (!OrderbookList || !TradeClassList)
        return products;
    // The limit counts books looked at, not books accepted, so a rejected one makes the list
    // shorter.
    for (int32_t k = 0; k < kLongPriceProducts && k < OrderbookList->Count(); ++k) {
        const auto* book = static_cast<const TOrderbookData*>(OrderbookList->At(k));
        if (!book)
            continue;
        // The zero fill terminates the three copied characters, so "HSIZ6" is looked up as "HSI".
        char instrument[kCodeSize] = {};
        std::memcpy(instrument, book->ProductCode, 3);
        if (TradeClassList->FindRecord(instrument))
            products.push_back(qm::CodeText(book->ProductCode));
    }
    return products;
}

TLongPriceChoice ChooseLongPriceProduct(const std::string& code, const std::vector<std::string>& products)
{
    if (code.empty())
        return products.empty() ? TLongPriceChoice{} : TLongPriceChoice{products.front(), 0};
    TLongPriceChoice choice{code, -1};
    size_t best = 0;
    for (size_t i = 0; i < products.size(); ++i) {
        // An exact match wins at once, even over an earlier product with a long shared start.
        if (products[i] == code)
            return {code, int32_t(i)};
        size_t shared = 0;
        while (shared < kCodeSize && shared < code.size() && shared < products[i].size() &&
               code[shared] == products[i][shared])
            ++shared;
        // The strict comparison lets the earliest product win a tie and keeps the fallback when
        // nothing is shared.
        if (shared > best) {
            best = shared;
            choice = {products[i], int32_t(i)};
        }
    }
    return choice;
}
