/*
 * Builds and paints the option board's rows from the global price, option and position lists.
 * Choosing an instrument runs a rebuild, which drops the old price subscriptions, collects one row
 * per call strike, pairs the puts, subscribes to the products and paints the grid. Afterwards the
 * two update steps repaint just the halves whose records the lists report as changed. Clicks go
 * the other way, from a column and row back to a product code, whose prices are read from the
 * store rather than from the cell text.
 */
#include "options/data/Rttbl.h"

#include "core/Langtext.h"
#include "core/Textids.h"
#include "links/Clientacc.h"
#include "links/Pricedata.h"
#include "links/Pricereq.h"
#include "links/Pricetext.h"
#include "links/Valuetext.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// Subscribing and releasing must pass the same kind, so both take it from here.
constexpr int32_t kRTPriceKind = 5;

// Gives null for an empty code, before the price list exists and for a product the list lacks, so
// callers have one case to test.
const TProduct* RTProduct(const std::string& code)
{
    if (code.empty() || PriceList == nullptr)
        return nullptr;
    char key[kCodeSize];
    qm::CopyCode(key, code.c_str());
    return PriceList->FindRecord(key);
}

// A half of a strike row is painted with quotes when its product has a record here as well as in
// the price list.
bool RTHasOptionRecord(const std::string& code)
{
    if (OptionList == nullptr)
        return false;
    char key[kCodeSize];
    qm::CopyCode(key, code.c_str());
    return OptionList->FindRecord(key) != nullptr;
}

// The net position, empty for 0 or without an account.
std::string RTPosition(const std::string& code)
{
    if (code.empty() || ClientAcc.AccPosList == nullptr)
        return "";
    char key[kCodeSize];
    qm::CopyCode(key, code.c_str());
    const TAccPos* pos = ClientAcc.AccPosList->FindRecord(key);
    if (pos == nullptr)
        return "";
    // The side comes back apart from the quantity, so a net short of 3 is shown as "-3".
    char side = 'B';
    int64_t qty = 0;
    GetNetPosition(*pos, &side, &qty, nullptr);
    return qty == 0 ? "" : std::to_string(side == 'S' ? -qty : qty);
}

// Position updates look at the account's list alone; price updates count a change in either the
// price list or the option list, since a painted half depends on both.
bool RTUpdated(const std::string& code, bool positions)
{
    if (code.empty())
        return false;
    char key[kCodeSize];
    qm::CopyCode(key, code.c_str());
    if (positions)
        return ClientAcc.AccPosList != nullptr && ClientAcc.AccPosList->IsUpdatedByKey(key) > 0;
    return (PriceList != nullptr && PriceList->IsUpdatedByKey(key) > 0) ||
           (OptionList != nullptr && OptionList->IsUpdatedByKey(key) > 0);
}

// Gives yyyymm. The contract month is preferred, with its day part cut off (20261200 gives
// 202612); when it is 0 the expiry date serves (20261230 gives 202612 too).
int32_t RTYearMonth(const TProduct& p)
{
    return p.ExpiryMonth > 0 ? p.ExpiryMonth / 100 : p.ExpiryDate / 100;
}

// The quote fields of one half: volume, low, high, last, bid qty, bid, ask, ask qty.
struct RTQuote {
    std::string volume, low, high, last, bidQty, bid, ask, askQty;
};

// Volume and quantities are scaled by the trade class's multiplier, while prices follow the
// product's own decimals. A volume of 0 becomes an empty cell.
RTQuote RTQuoteOf(const TProduct& p)
{
    const double multiplier = GetTradeClassMultiplier(p);
    const auto price = [&](int32_t value) { return PriceStr(value, p.Decimals); };
    return {p.Volume != 0 ? ScaledInt64Str(p.Volume, multiplier) : "",
            price(p.LowPrice),
            price(p.HighPrice),
            price(p.TradePrice[0]),
            ScaledValueStr(p.BidQty[0], multiplier),
            price(p.BidPrice[0]),
            price(p.AskPrice[0]),
            ScaledValueStr(p.AskQty[0], multiplier)};
}

} // namespace

// The grid gets its size before the captions are written, with one row below the fixed ones so
// that an empty board still has a body.
TRTTbl::TRTTbl(TOptPriceGridPort& grid) : grid_(grid)
{
    grid_.SetColCount(kRTColumns);
    grid_.SetRowCount(kRTFixedRows + 1);
    SetCaptions();
}

TRTTbl::~TRTTbl()
{
    ReleaseAll();
}

// The put half mirrors the outer columns, but its quote block keeps the order bid quantity, bid,
// ask, ask quantity. The cell arrays in PaintHalf and the column numbers in CellAction rely on
// this same order, so a moved column must be changed in all three places.
void TRTTbl::SetCaptions()
{
    const TextId captions[kRTColumns] = {txt::OptionPos,  txt::Volume,     txt::Low,        txt::High,
                                         txt::Last,       txt::OptionBQty, txt::Bid,        txt::Ask,
                                         txt::OptionAQty, txt::Strike,     txt::OptionBQty, txt::Bid,
                                         txt::Ask,        txt::OptionAQty, txt::Last,       txt::High,
                                         txt::Low,        txt::Volume,     txt::OptionPos};
    for (int col = 0; col < kRTColumns; ++col)
        grid_.SetCell(col, 1, GetLangText(captions[col]));
    grid_.SetCell(0, 0, GetLangText(txt::CallOption));
    grid_.SetCell(kRTStrikeColumn + 1, 0, GetLangText(txt::PutOption));
}

void TRTTbl::SetInstrument(const std::string& instrument, int year, int month)
{
    instrument_ = instrument;
    year_ = year;
    month_ = month;
    Rebuild();
}

// Releases once per recorded entry, so a code that was subscribed twice is also released twice and
// the counts balance.
void TRTTbl::ReleaseAll()
{
    for (const std::string& code : subscribed_)
        ReleasePrice(code.c_str(), kRTPriceKind);
    subscribed_.clear();
}

// Rows without a put pass an empty code, which is dropped here so that it is neither subscribed
// nor released later.
void TRTTbl::Subscribe(const std::string& code)
{
    if (code.empty())
        return;
    SubscribePrice(code.c_str(), kRTPriceKind);
    subscribed_.push_back(code);
}

// Runs in three stages: collect the rows from the price list, sort them, then subscribe and paint.
// Releasing first keeps the count at one per product when the same instrument is rebuilt. With no
// price list or no instrument the scan is skipped and the board ends up empty.
void TRTTbl::Rebuild()
{
    ReleaseAll();
    underlying_.clear();
    rows_.clear();
    // The same yyyymm form as RTYearMonth returns: 2026 and 12 give 202612.
    const int32_t wanted = year_ * 100 + month_;
    std::string optionsUnderlying;
    for (int32_t i = 0; PriceList != nullptr && !instrument_.empty() && i < PriceList->Count(); ++i) {
        const TProduct& p = *PriceList->At(i);
        if (qm::CodeText(p.InstrumentCode) != instrument_ || RTYearMonth(p) != wanted)
            continue;
        // A future of the month makes no row. The scan goes on after it, so with several matches
        // the last one in the list is kept.
        if (p.ProductType == 1) {
            underlying_ = qm::CodeText(p.ProductCode);
            continue;
        }
        // Calls alone open rows; a put whose strike has no call is not shown. At the capacity
        // further calls are passed over, but the loop still runs on to find the future.
        if (!IsOptionType(p.ProductType) || p.CallPut != 'C' || rows_.size() >= kRTCapacity)
            continue;
        if (optionsUnderlying.empty())
            optionsUnderlying = qm::CodeText(p.UnderlyingCode);
        char key[24];
        std::snprintf(key, sizeof key, "%08d", p.StrikePrice);
        // The first call in list order keeps a strike; a later call at the same strike is left out
        // and gets no subscription.
        if (std::any_of(rows_.begin(), rows_.end(),
                        [&](const TRTCode& r) { return strncmp(r.key, key, 16) == 0; }))
            continue;
        TRTCode row{};
        // Copies the eight or more digits without the terminator; the row was zeroed, so the rest
        // of the key stays zero.
        std::memcpy(row.key, key, std::min<size_t>(strlen(key), sizeof row.key));
        std::memcpy(row.call, p.ProductCode, kCodeSize);
        row.strike = p.StrikePrice;
        // Searches the whole list for the put, as it may stand before or after its call. Strike,
        // expiry date, contract month and instrument must all agree, so a put of another expiry
        // within the month is not paired. Without a match the put code stays empty.
        for (int32_t j = 0; j < PriceList->Count(); ++j) {
            const TProduct& put = *PriceList->At(j);
            if (IsOptionType(put.ProductType) && put.CallPut == 'P' && put.StrikePrice == p.StrikePrice &&
                put.ExpiryDate == p.ExpiryDate && put.ExpiryMonth == p.ExpiryMonth &&
                strncmp(put.InstrumentCode, p.InstrumentCode, kCodeSize) == 0) {
                std::memcpy(row.put, put.ProductCode, kCodeSize);
                break;
            }
        }
        rows_.push_back(row);
    }
    // A future without an expiry of its own is found as the options' underlying.
    if (underlying_.empty())
        underlying_ = optionsUnderlying;
    // The zero padding makes text order equal to strike order: "00009800" comes before "00020000",
    // whereas a bare "9800" would come after "20000".
    std::sort(rows_.begin(), rows_.end(),
              [](const TRTCode& a, const TRTCode& b) { return strncasecmp(a.key, b.key, 16) < 0; });
    Subscribe(underlying_);
    for (const TRTCode& row : rows_) {
        Subscribe(qm::CodeText(row.call));
        Subscribe(qm::CodeText(row.put));
    }
    RefreshAll();
}

// Leaves a cell alone while the user edits it, and skips text that is already there, which saves
// needless grid writes on the frequent repaints. Cells outside the grid are ignored.
void TRTTbl::WriteCell(int col, int row, const std::string& text)
{
    if (col < 0 || row < 0 || col >= grid_.ColCount() || row >= grid_.RowCount())
        return;
    if (grid_.IsEditing(col, row) || grid_.Cell(col, row) == text)
        return;
    grid_.SetCell(col, row, text);
}

void TRTTbl::RefreshAll()
{
    grid_.SetRowCount(kRTFixedRows + std::max<int>(1, static_cast<int>(rows_.size())));
    // With no strikes no half is painted, so the one remaining body row has to be blanked here.
    if (rows_.empty())
        for (int col = 0; col < kRTColumns; ++col)
            WriteCell(col, kRTFixedRows, "");
    PaintUnderlying();
    for (size_t i = 0; i < rows_.size(); ++i) {
        PaintHalf(i, true);
        PaintHalf(i, false);
    }
    ClearPutHalfOfUnderlyingRow();
}

// An underlying the store does not know is painted from a zeroed product, so the quote cells of an
// earlier one are overwritten instead of being left standing.
void TRTTbl::PaintUnderlying()
{
    const TProduct* found = RTProduct(underlying_);
    const TProduct p = found != nullptr ? *found : TProduct{};
    const RTQuote q = RTQuoteOf(p);
    const std::string cells[kRTStrikeColumn + 1] = {RTPosition(underlying_),
                                                    q.volume,
                                                    q.low,
                                                    q.high,
                                                    q.last,
                                                    q.bidQty,
                                                    q.bid,
                                                    q.ask,
                                                    q.askQty,
                                                    underlying_};
    for (int col = 0; col <= kRTStrikeColumn; ++col)
        WriteCell(col, kRTUnderlyingRow, cells[col]);
}

// The underlying has a single quote, on the left; the columns right of the strike have no meaning
// in its row.
void TRTTbl::ClearPutHalfOfUnderlyingRow()
{
    for (int col = kRTStrikeColumn + 1; col < kRTColumns; ++col)
        WriteCell(col, kRTUnderlyingRow, "");
}

void TRTTbl::PaintHalf(size_t index, bool call)
{
    const TRTCode& r = rows_[index];
    const int row = kRTFixedRows + static_cast<int>(index);
    const std::string code = qm::CodeText(call ? r.call : r.put);
    const TProduct* p = RTProduct(code);
    // The call half owns the strike cell, so the strike is written even when the call has no
    // quotes to show. Without a product the scaled strike is formatted with 0 decimals.
    if (p == nullptr || !RTHasOptionRecord(code)) {
        if (call)
            WriteCell(kRTStrikeColumn, row, PriceStr(r.strike, p != nullptr ? p->Decimals : 0));
        return;
    }
    const RTQuote q = RTQuoteOf(*p);
    if (call) {
        const std::string cells[kRTStrikeColumn + 1] = {
            RTPosition(code), q.volume, q.low, q.high,   q.last,
            q.bidQty,         q.bid,    q.ask, q.askQty, PriceStr(r.strike, p->Decimals)};
        for (int col = 0; col <= kRTStrikeColumn; ++col)
            WriteCell(col, row, cells[col]);
    } else {
        const std::string cells[kRTColumns - kRTStrikeColumn - 1] = {
            q.bidQty, q.bid, q.ask, q.askQty, q.last, q.high, q.low, q.volume, RTPosition(code)};
        for (int i = 0; i < kRTColumns - kRTStrikeColumn - 1; ++i)
            WriteCell(kRTStrikeColumn + 1 + i, row, cells[i]);
    }
}

// Leaves early when the list reports no change, then repaints by product: a changed put touches
// the right half of its row alone.
void TRTTbl::UpdatePositions()
{
    if (ClientAcc.AccPosList == nullptr || ClientAcc.AccPosList->IsChanged() <= 0 || rows_.empty())
        return;
    if (RTUpdated(underlying_, true))
        PaintUnderlying();
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (RTUpdated(qm::CodeText(rows_[i].call), true))
            PaintHalf(i, true);
        if (RTUpdated(qm::CodeText(rows_[i].put), true))
            PaintHalf(i, false);
    }
    ClearPutHalfOfUnderlyingRow();
}

void TRTTbl::UpdatePrices()
{
    const bool changed = (PriceList != nullptr && PriceList->IsChanged() > 0) ||
                         (OptionList != nullptr && OptionList->IsChanged() > 0);
    if (!changed || rows_.empty())
        return;
    if (RTUpdated(underlying_, false))
        PaintUnderlying();
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (RTUpdated(qm::CodeText(rows_[i].call), false))
            PaintHalf(i, true);
        if (RTUpdated(qm::CodeText(rows_[i].put), false))
            PaintHalf(i, false);
    }
    ClearPutHalfOfUnderlyingRow();
}

// Turns a grid position back into a product code. The code is cleared first, so it is empty
// whenever -1 is returned. The underlying row answers left of the strike column only.
int TRTTbl::CellProduct(int col, int row, std::string& code) const
{
    code.clear();
    if (row < kRTUnderlyingRow || col == kRTStrikeColumn || col < 0 || col >= kRTColumns)
        return -1;
    if (row == kRTUnderlyingRow) {
        if (col < kRTStrikeColumn)
            code = underlying_;
        return code.empty() ? -1 : 0;
    }
    // Rows above the first strike row were dealt with before, so the subtraction cannot go below
    // 0: grid row 3 is index 0.
    const size_t index = static_cast<size_t>(row - kRTFixedRows);
    if (index >= rows_.size())
        return -1;
    code = qm::CodeText(col < kRTStrikeColumn ? rows_[index].call : rows_[index].put);
    return code.empty() ? -1 : 0;
}

int TRTTbl::CellDetail(int col, int row, std::string& text) const
{
    std::string code;
    if (CellProduct(col, row, code) != 0)
        return -1;
    const TProduct* p = RTProduct(code);
    if (p == nullptr)
        return -1;
    char detail[96];
    // The precision limits cap the code at 16 and the name at 40 characters, which with the
    // brackets fits the buffer.
    std::snprintf(detail, sizeof detail, "%.*s (%.*s)", 16, code.c_str(), 40,
                  qm::CodeText(p->ProductName, sizeof p->ProductName).c_str());
    text = detail;
    return 0;
}

void TRTTbl::CellAction(int col, int row)
{
    std::string code;
    if (row < kRTUnderlyingRow || CellProduct(col, row, code) != 0)
        return;
    const TProduct* p = RTProduct(code);
    if (p == nullptr)
        return;
    // Columns 5 to 8 are the call's and 10 to 13 the put's bid quantity, bid, ask and ask
    // quantity. Column 12 sends the put's ask price with quantity 0 and side 'S'; column 8 sends
    // the ask quantity as well. Other product columns, such as the last price, pass the product
    // with price, quantity and side 0.
    const bool bidQty = col == 5 || col == 10, askQty = col == 8 || col == 13;
    const bool bid = bidQty || col == 6 || col == 11, ask = askQty || col == 7 || col == 12;
    const char side = bid ? 'B' : ask ? 'S' : 0;
    const int32_t price = bid ? p->BidPrice[0] : ask ? p->AskPrice[0] : 0;
    const int32_t qty = bidQty ? p->BidQty[0] : askQty ? p->AskQty[0] : 0;
    if (fillOrderEntries)
        fillOrderEntries(code.c_str(), price, qty, side);
    if (showInLinkedWindows)
        showInLinkedWindows(code.c_str());
}
