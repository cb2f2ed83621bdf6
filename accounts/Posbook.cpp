/*
 * Turns the current account's positions into two grids of cell texts, one totalled by underlying
 * and one listing a single underlying's positions. BookLineOf joins a position with its product
 * and market figures, and ForEachBookPosition hands such lines to both tables. A table must be
 * laid out first, by the summary's Refresh or the detail's SelectUnderlying, because UpdateChanged
 * rewrites rows in place and adds none. Grid row 0 holds the captions, so entry i of underlyings_
 * or codes_ belongs to grid row i + 1.
 */
#include "accounts/Posbook.h"

#include "core/Langtext.h"
#include "core/Textids.h"
#include "links/Accvalue.h"
#include "links/Clientacc.h"
#include "links/Optioncache.h"
#include "links/Pricetext.h"
#include "links/Pricetick.h"
#include "links/Valuetext.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>
#include <strings.h>

namespace {

// Marks a figure that does not exist. It is compared exactly, so test for it before doing
// arithmetic: once multiplied or added to, it is no longer recognised.
constexpr double kBookNoFigure = 99999999.99;
// A column title: the text table's text where it has one, else the English.
struct TBookTitle {
    const char* english;
    TextId id = txt::NoText;
};
// The order must match the row that TBookSummaryTbl::FillRow builds.
constexpr TBookTitle kBookSummaryTitles[kBookSummaryColumns] = {
    {"UL", txt::Ul}, {"Mon"}, {"Mkt P/L"}, {"Delta"}, {"Gamma"}, {"Vega"}, {"Theta"}, {"Theo.P/L"}};
// TBookDetailTbl::FillRow addresses these columns by number, so moving a title means moving its
// index there too.
constexpr TBookTitle kBookDetailTitles[kBookDetailColumns] = {{"Id", txt::PositionsId},
                                                              {"Mon"},
                                                              {"Opt", txt::Opt},
                                                              {"Net Qty"},
                                                              {"Avg Price"},
                                                              {"Mkt Price"},
                                                              {"Mkt P/L"},
                                                              {"Vol%"},
                                                              {"Delta"},
                                                              {"Gamma"},
                                                              {"Vega"},
                                                              {"Theta"},
                                                              {"Theo.", txt::Theo},
                                                              {"Theo.P/L"}};

// Ignores case. The comparison stops at kCodeSize, so a code that fills the whole field needs no
// terminator.
bool BookCodeIs(const char* code16, const std::string& code)
{
    return strncasecmp(code16, code.c_str(), kCodeSize) == 0 &&
           (code.size() >= kCodeSize || code16[code.size()] == '\0');
}

// One position with its net figures and market valuation.
struct TBookLine {
    // Both pointers lead into the stores and are not owned; a line is meant to live for one step
    // of a walk.
    const TAccPos* pos = nullptr;
    const TProduct* product = nullptr;
    char side = 'B';
    // The direction of qty is in side; signedQty folds the two together, so 3 sold becomes -3.
    int64_t qty = 0, amount = 0, signedQty = 0;
    int32_t marketPrice = 0;
    double marketPL = 0;
    bool option = false;
};

// Converts a P/L in units of the position's DecInPrice to money. With pl 1250, DecInPrice 2 and
// ContractSize 50 it gives 12.5 * 50 = 625.
double BookMoneyOf(const TBookLine& line, int64_t pl)
{
    return static_cast<double>(pl) / static_cast<double>(Pow10(line.pos->DecInPrice)) *
           line.product->ContractSize;
}

// False when the product is unknown; product is then null and the figures keep their defaults, so
// callers must test the result before using the line.
bool BookLineOf(const TAccPos& pos, TBookLine* line)
{
    line->pos = &pos;
    line->product = FindProduct(pos.ProdCode);
    if (line->product == nullptr)
        return false;
    GetNetPosition(pos, &line->side, &line->qty, &line->amount);
    line->signedQty = line->side == 'S' ? -line->qty : line->qty;
    int64_t pl = 0;
    GetPositionPL(*line->product, pos.DecInPrice, line->side, line->qty, line->amount, &line->marketPrice,
                  &pl);
    line->marketPL = BookMoneyOf(*line, pl);
    line->option = IsOptionType(line->product->ProductType);
    return true;
}

const TAccPos* BookPositionOf(const std::string& code)
{
    char key[kCodeSize];
    qm::CopyCode(key, code.c_str());
    return ClientAcc.AccPosList != nullptr ? ClientAcc.AccPosList->FindRecord(key) : nullptr;
}

// The option record of a product, or an all-zero one when it is missing.
TOptionData BookOptionOf(const char* code)
{
    char key[kCodeSize];
    qm::CopyCode(key, code);
    const TOptionData* found = OptionList != nullptr ? OptionList->FindRecord(key) : nullptr;
    TOptionData none{};
    return found != nullptr ? *found : none;
}

// Figures for a quantity of one, before the signed quantity is applied. theoInt is the theoretical
// price as the integer that CalcPL and FormatPrice take.
struct TBookGreeks {
    double delta, gamma, vega, theta, theoPrice, volatility;
    int32_t theoInt;
};

TBookGreeks BookGreeksOf(const char* code)
{
    char key[kCodeSize];
    qm::CopyCode(key, code);
    TOptionData* record = OptionList != nullptr ? OptionList->FindRecord(key) : nullptr;
    TOptionData zero = BookOptionOf(code);
    // The calculations work on the stored record itself where there is one, otherwise on the local
    // zero record, which must stay alive until the results are returned.
    TOptionData& option = record != nullptr ? *record : zero;
    const TOptionGreeks g = GetOptionGreeks(option, false, 0, 0);
    // The values are matched to the fields of TBookGreeks by position, so both orders must change
    // together.
    return {g.delta,
            g.gamma,
            g.vega,
            g.theta,
            g.theoPrice,
            GetOptionMidVolatility(option, false, 0, 0),
            GetOptionTheoPriceInt(option, false, 0, 0)};
}

// Same side, quantity and amount as the market P/L, with only the price exchanged, so the two
// results are directly comparable.
double BookTheoPL(const TBookLine& line, int32_t theoPrice)
{
    int64_t pl = 0;
    CalcPL(line.product->Decimals, line.pos->DecInPrice, line.side, line.qty, line.amount, theoPrice, &pl);
    return BookMoneyOf(line, pl);
}

std::string BookMoneyText(double value)
{
    return FormatFloat("#,##0.00", value);
}

// A missing figure becomes an empty cell rather than a huge number.
std::string BookFigureText(double value, int decimals)
{
    if (value == kBookNoFigure)
        return "";
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string BookMonthText(const TProduct& product)
{
    // ExpiryDate is written as year, month and day: 20250620 / 100 is 202506, and % 100 leaves 6.
    // It takes precedence over ExpiryMonth; with neither set the month is 0.
    const int32_t month = product.ExpiryDate > 0    ? product.ExpiryDate / 100 % 100
                          : product.ExpiryMonth > 0 ? product.ExpiryMonth / 100 % 100
                                                    : 0;
    return GetMonthText(month);
}

// Whether a product, its position or its option record carries a change mark.
bool BookCodeUpdated(const char* code16)
{
    char key[kCodeSize];
    qm::CopyCode(key, code16);
    // One mark is enough, since a row mixes data from all three lists. A list that does not exist
    // counts as unchanged.
    return (ClientAcc.AccPosList != nullptr && ClientAcc.AccPosList->IsUpdatedByKey(key) > 0) ||
           (PriceList != nullptr && PriceList->IsUpdatedByKey(key) > 0) ||
           (OptionList != nullptr && OptionList->IsUpdatedByKey(key) > 0);
}

// Asks each list as a whole, so that UpdateChanged can return before it looks at single rows.
bool BookAnythingChanged()
{
    return (ClientAcc.AccPosList != nullptr && ClientAcc.AccPosList->IsChanged() > 0) ||
           (PriceList != nullptr && PriceList->IsChanged() > 0) ||
           (OptionList != nullptr && OptionList->IsChanged() > 0);
}

// Calls `visit` for every position of the group of `underlying` whose
// product is known, the underlying's own position first.
template <class Visit> void ForEachBookPosition(const std::string& underlying, Visit visit)
{
    if (ClientAcc.AccPosList == nullptr)
        return;
    // The underlying's product may have an empty UnderlyingCode, which the loop below would not
    // match, so its position is looked up by its own code. The true passed to visit tells it apart
    // from the others.
    if (const TAccPos* own = BookPositionOf(underlying)) {
        TBookLine line;
        if (BookLineOf(*own, &line))
            visit(line, true);
    }
    for (int32_t i = 0; i < ClientAcc.AccPosList->Count(); ++i) {
        const TAccPos& pos = *ClientAcc.AccPosList->At(i);
        TBookLine line;
        // BookLineOf must come first: it sets the product that the comparison reads.
        if (BookLineOf(pos, &line) && BookCodeIs(line.product->UnderlyingCode, underlying))
            visit(line, false);
    }
}

// The texts are fetched anew on each call, so a table's Refresh shows what GetLangText returns at
// that moment. count must not exceed the length of titles.
std::vector<std::string> BookCaptionRow(const TBookTitle* titles, int32_t count)
{
    std::vector<std::string> row;
    for (const TBookTitle& title : std::span(titles, static_cast<size_t>(count)))
        row.emplace_back(title.id == txt::NoText ? title.english : GetLangText(title.id));
    return row;
}

} // namespace

std::string BookUnderlyingOf(const TAccPos& pos, const TProduct& product)
{
    const char* code = product.UnderlyingCode[0] != '\0' ? product.UnderlyingCode : pos.ProdCode;
    // Copies at most kCodeSize characters, since a full code field may have no terminator.
    return std::string(code, strnlen(code, kCodeSize));
}

// --- Summary ------------------------------------------------------------------------

TBookSummaryTbl::TBookSummaryTbl()
{
    cells_ = {BookCaptionRow(kBookSummaryTitles, kBookSummaryColumns),
              std::vector<std::string>(kBookSummaryColumns)};
}

// Takes the column first although the cells are stored by row. Outside the grid it returns a
// static empty string, so the reference stays valid; a reference to a real cell lasts until the
// table is next changed.
const std::string& TBookSummaryTbl::Cell(int32_t col, int32_t row) const
{
    static const std::string empty;
    if (row < 0 || row >= RowCount() || col < 0 || col >= kBookSummaryColumns)
        return empty;
    return cells_[static_cast<size_t>(row)][static_cast<size_t>(col)];
}

// Grid row 1 is underlyings_[0]. The blank row shown when there are no underlyings also gives an
// empty string.
std::string TBookSummaryTbl::SelectedUnderlying(int32_t row) const
{
    return row >= 1 && row <= UnderlyingCount() ? underlyings_[static_cast<size_t>(row - 1)] : std::string();
}

void TBookSummaryTbl::Refresh()
{
    underlyings_.clear();
    if (ClientAcc.AccPosList != nullptr) {
        for (int32_t i = 0; i < ClientAcc.AccPosList->Count(); ++i) {
            const TAccPos& pos = *ClientAcc.AccPosList->At(i);
            const TProduct* product = FindProduct(pos.ProdCode);
            // Without a product the underlying cannot be told, so the position joins no group.
            if (product == nullptr)
                continue;
            const std::string underlying = BookUnderlyingOf(pos, *product);
            // Keeps the order in which the underlyings first appear among the positions.
            if (std::find(underlyings_.begin(), underlyings_.end(), underlying) == underlyings_.end())
                underlyings_.push_back(underlying);
        }
    }
    // Must precede FillRow, which writes into existing rows. Three underlyings give 4 rows, none
    // gives 2: the captions and a blank row.
    cells_.assign(1 + std::max<size_t>(underlyings_.size(), 1),
                  std::vector<std::string>(kBookSummaryColumns));
    cells_[0] = BookCaptionRow(kBookSummaryTitles, kBookSummaryColumns);
    for (int32_t i = 0; i < UnderlyingCount(); ++i)
        FillRow(i);
}

void TBookSummaryTbl::FillRow(int32_t index)
{
    const std::string& underlying = underlyings_[static_cast<size_t>(index)];
    double market = 0, delta = 0, gamma = 0, vega = 0, theta = 0, theo = 0;
    // Without both stores the totals stay 0, but the row is still written.
    if (PriceList != nullptr && OptionList != nullptr) {
        ForEachBookPosition(underlying, [&](const TBookLine& line, bool own) {
            market += line.marketPL;
            // The underlying's own position counts one delta per unit held, and its market P/L
            // serves as its theoretical P/L.
            if (own) {
                theo += line.marketPL;
                delta += static_cast<double>(line.signedQty);
                return;
            }
            if (!line.option)
                return;
            const TBookGreeks g = BookGreeksOf(line.pos->ProdCode);
            const double q = static_cast<double>(line.signedQty);
            // Each Greek is weighted by the signed quantity: a delta of 0.5 on 3 sold adds -1.5. A
            // missing Greek is left out so that the marker value cannot swamp the total.
            for (auto [value, total] : {std::pair{g.delta, &delta}, std::pair{g.gamma, &gamma},
                                        std::pair{g.vega, &vega}, std::pair{g.theta, &theta}})
                if (value != kBookNoFigure)
                    *total += value * q;
            theo += BookTheoPL(line, g.theoInt);
        });
    }
    // The month is that of the underlying's product and stays blank when that product is unknown.
    const TProduct* own = FindProduct(underlying.c_str());
    std::vector<std::string>& row = cells_[static_cast<size_t>(index + 1)];
    row = {underlying,
           own != nullptr ? BookMonthText(*own) : "",
           BookMoneyText(market),
           BookFigureText(delta, 2),
           BookFigureText(gamma, 6),
           BookFigureText(vega, 2),
           BookFigureText(theta, 2),
           BookMoneyText(theo)};
}

bool TBookSummaryTbl::RowChanged(const std::string& underlying) const
{
    bool changed = false;
    ForEachBookPosition(underlying, [&](const TBookLine& line, bool) {
        // Once a change is found the lookups are skipped, though the walk itself runs to the end.
        changed = changed || BookCodeUpdated(line.pos->ProdCode);
    });
    return changed;
}

// Goes through the underlyings found by the last Refresh. A new position in one of those groups is
// included when its row is refilled, but a new underlying needs another Refresh.
bool TBookSummaryTbl::UpdateChanged()
{
    if (!BookAnythingChanged())
        return false;
    bool refilled = false;
    for (int32_t i = 0; i < UnderlyingCount(); ++i) {
        if (RowChanged(underlyings_[static_cast<size_t>(i)])) {
            FillRow(i);
            refilled = true;
        }
    }
    return refilled;
}

// --- Detail -------------------------------------------------------------------------

TBookDetailTbl::TBookDetailTbl()
{
    cells_ = {BookCaptionRow(kBookDetailTitles, kBookDetailColumns),
              std::vector<std::string>(kBookDetailColumns)};
}

const std::string& TBookDetailTbl::Cell(int32_t col, int32_t row) const
{
    static const std::string empty;
    if (row < 0 || row >= RowCount() || col < 0 || col >= kBookDetailColumns)
        return empty;
    return cells_[static_cast<size_t>(row)][static_cast<size_t>(col)];
}

void TBookDetailTbl::SelectUnderlying(const std::string& underlying)
{
    underlying_ = underlying.substr(0, kCodeSize);
    codes_.clear();
    ForEachBookPosition(underlying_, [&](const TBookLine& line, bool) {
        // Keeps copies of the codes rather than pointers, so a row can outlive its position.
        codes_.emplace_back(line.pos->ProdCode, strnlen(line.pos->ProdCode, kCodeSize));
    });
    cells_.assign(1 + std::max<size_t>(codes_.size(), 1), std::vector<std::string>(kBookDetailColumns));
    cells_[0] = BookCaptionRow(kBookDetailTitles, kBookDetailColumns);
    // Needs the rows laid out above, one for each code.
    Refresh();
}

void TBookDetailTbl::Refresh()
{
    cells_[0] = BookCaptionRow(kBookDetailTitles, kBookDetailColumns);
    for (int32_t i = 0; i < static_cast<int32_t>(codes_.size()); ++i)
        FillRow(i);
}

// Looks the position up again by code on every call, so it works with current data.
void TBookDetailTbl::FillRow(int32_t index)
{
    const std::string& code = codes_[static_cast<size_t>(index)];
    const TAccPos* pos = BookPositionOf(code);
    if (pos == nullptr)
        return; // a position gone keeps its last texts
    std::vector<std::string>& row = cells_[static_cast<size_t>(index + 1)];
    // Blanks the row first, so that the early returns below leave empty cells instead of old
    // figures.
    row.assign(kBookDetailColumns, std::string());
    TBookLine line;
    if (!BookLineOf(*pos, &line)) {
        row[0] = code + (ProductDataComplete != 0 ? "(?"
                                                    "?"
                                                    "?)"
                                                  : "");
        return;
    }
    const TProduct& p = *line.product;
    char text[64];
    row[0] = code;
    row[1] = BookMonthText(p);
    if (line.option) {
        std::snprintf(text, sizeof text, "%c", p.CallPut);
        row[2] = text;
    }
    row[3] = std::to_string(line.signedQty);
    // The average price is an integer division that drops the remainder: 1005 / 2 gives 502. A
    // flat position shows 0 instead of dividing by zero.
    row[4] = FormatPrice(line.qty != 0 ? static_cast<int32_t>(line.amount / line.qty) : 0, p.Decimals, 1);
    row[5] = FormatPrice(line.marketPrice, p.Decimals, 1);
    row[6] = BookMoneyText(line.marketPL);
    // For a non-option, delta is the signed quantity and the theoretical columns repeat the market
    // ones; volatility and the other Greeks stay blank.
    if (!line.option) {
        row[8] = BookFigureText(static_cast<double>(line.signedQty), 2);
        row[12] = row[5];
        row[13] = row[6];
        return;
    }
    // The market columns are already filled, so without the option store only the columns from
    // volatility on stay blank.
    if (OptionList == nullptr)
        return;
    const TBookGreeks g = BookGreeksOf(code.c_str());
    const double q = static_cast<double>(line.signedQty);
    // Passes the marker through unmultiplied, so that BookFigureText still recognises it and
    // leaves the cell empty.
    const auto times = [q](double value) { return value == kBookNoFigure ? value : value * q; };
    row[7] = FormatPercent(g.volatility);
    row[8] = BookFigureText(times(g.delta), 2);
    row[9] = BookFigureText(times(g.gamma), 6);
    row[10] = BookFigureText(times(g.vega), 2);
    row[11] = BookFigureText(times(g.theta), 2);
    row[12] = FormatPrice(g.theoInt, p.Decimals, 1);
    row[13] = BookMoneyText(BookTheoPL(line, g.theoInt));
}

// True means that a row was due, even if FillRow kept its old texts because the position is gone.
bool TBookDetailTbl::UpdateChanged()
{
    if (!BookAnythingChanged())
        return false;
    bool refilled = false;
    for (int32_t i = 0; i < static_cast<int32_t>(codes_.size()); ++i) {
        if (BookCodeUpdated(codes_[static_cast<size_t>(i)].c_str())) {
            FillRow(i);
            refilled = true;
        }
    }
    return refilled;
}
