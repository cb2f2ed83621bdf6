/*
 * Serves the texts of a market depth panel from the stored record of one product and turns picked
 * cells into prices for the owner or a quote request. SetProduct moves the price subscription;
 * Display, PickCell and HandPrice each look the product up again by its code, so no record pointer
 * is kept between calls. All three read the book through one copy of its levels. Grid rows count
 * from 1 below a header, while array levels count from 0.
 */
#include "orders/Entrydepth.h"

#include "core/Options.h"
#include "links/Multireq.h"
#include "links/Pricedata.h"
#include "links/Pricereq.h"
#include "links/Pricetext.h"
#include "links/Pricewatch.h"
#include "links/Valuetext.h"

#include <algorithm>
#include <climits>

namespace {

// Null for an empty code, without a lookup. Callers must also expect null for a code the store
// lacks.
const TProduct* ProductOf(const std::string& code)
{
    if (code.empty())
        return nullptr;
    char key[kCodeSize];
    qm::CopyCode(key, code.c_str());
    return FindProduct(key);
}

// Row 0 is the header. Callers index the level arrays with row - 1, so a row of 0 or 6 let through
// would read outside them.
bool IsLevelRow(int32_t row)
{
    return row >= 1 && row <= kEntryDepthLevels;
}

struct TLevels {
    int32_t bidPrice[kEntryDepthLevels] = {};
    int32_t askPrice[kEntryDepthLevels] = {};
    int32_t bidQty[kEntryDepthLevels] = {};
    int32_t askQty[kEntryDepthLevels] = {};
};

TLevels LevelsOf(const TProduct& p)
{
    TLevels levels;
    CopyDepth(p, levels.bidPrice, levels.askPrice, levels.bidQty, levels.askQty, kEntryDepthLevels);
    return levels;
}

// A spread's bid or ask may be zero or negative: it shows whenever the level has a quantity.
std::string SidePrice(const TProduct& p, int32_t price, int32_t qty)
{
    const int32_t tick = GetProductTick(p);
    if (IsSpreadType(p.ProductType) && qty != 0)
        return FormatPriceOrAOTick(price, p.Decimals, tick);
    return PriceStrFrac(price, p.Decimals, tick);
}

// Empty without a last trade or a previous close; a zero close would also be a zero divisor. With
// 3 decimals, 10500 against 10000 gives "0.500(5.00%)".
std::string ChangeText(const TProduct& p)
{
    const int32_t last = p.TradePrice[0];
    const int32_t close = p.PrevClose;
    if (last == 0 || close == 0)
        return {};
    return FormatPrice(last - close, p.Decimals, GetProductTick(p)) + "(" +
           PercentStr2(static_cast<double>(last) / close - 1) + ")";
}

} // namespace

TEntryDepthModel::~TEntryDepthModel()
{
    if (!product_.empty())
        ReleasePrice(product_.c_str(), kPriceKindFull);
}

void TEntryDepthModel::SetProduct(const std::string& code)
{
    // There is no test for an unchanged code: setting the same product releases it and subscribes
    // again.
    if (!product_.empty())
        ReleasePrice(product_.c_str(), kPriceKindFull);
    product_ = code.substr(0, kCodeSize);
    if (!product_.empty())
        SubscribePrice(product_.c_str(), kPriceKindFull);
}

TEntryDepthDisplay TEntryDepthModel::Display() const
{
    TEntryDepthDisplay shown;
    const TProduct* p = ProductOf(product_);
    if (p == nullptr || !IsTradeClassEnabled(p->InstrumentCode, p->ProductType))
        return shown;
    const int32_t tick = GetProductTick(*p);
    // Scales the quantities and the volume only; prices and turnover stay as stored.
    const double scale = GetTradeClassMultiplier(*p);
    // The initialisers must keep the order of the kFig constants, since readers index the figures
    // by them.
    shown.figures = {PriceStrEx(p->OpenPrice, p->Decimals, tick),
                     PriceStrEx(p->PrevClose, p->Decimals, tick),
                     PriceStrEx(p->HighPrice, p->Decimals, tick),
                     PriceStrEx(p->LowPrice, p->Decimals, tick),
                     ScaledInt64Str(p->Volume, scale),
                     Int64ShortStr(p->Turnover),
                     ChangeText(*p)};
    const TLevels levels = LevelsOf(*p);
    for (size_t n = 0; n < kEntryDepthLevels; ++n)
        shown.cells[n] = {ScaledValueStr(levels.bidQty[n], scale),
                          SidePrice(*p, levels.bidPrice[n], levels.bidQty[n]),
                          SidePrice(*p, levels.askPrice[n], levels.askQty[n]),
                          ScaledValueStr(levels.askQty[n], scale),
                          PriceStrFrac(p->TradePrice[n], p->Decimals, tick),
                          ScaledValueStr(p->TradeQty[n], scale)};
    return shown;
}

bool TEntryDepthModel::DataChanged() const
{
    return ProductUpdated(product_);
}

void TEntryDepthModel::PickCell(int32_t col, int32_t row) const
{
    // Relies on the four book columns being numbered 0 to 3; the two trade columns hand nothing
    // back.
    if (col < kDepthColBidQty || col > kDepthColAskQty || !IsLevelRow(row))
        return;
    const TProduct* p = ProductOf(product_);
    if (p == nullptr)
        return;
    const bool bid = col <= kDepthColBid;
    const char side = bid ? 'B' : 'S';
    const TLevels levels = LevelsOf(*p);
    const int32_t* prices = bid ? levels.bidPrice : levels.askPrice;
    const int32_t* qtys = bid ? levels.bidQty : levels.askQty;
    const size_t level = static_cast<size_t>(row - 1);
    const bool spread = IsSpreadType(p->ProductType);
    // Zero is a valid spread price, so a spread is judged by the picked level's quantity. Other
    // products are judged by their best price, so a gap further down sends no request.
    if (spread ? qtys[level] == 0 : prices[0] == 0) {
        SendQuoteReq(product_.c_str(), 1, static_cast<int8_t>(side));
        return;
    }
    if (!spread && prices[level] == 0)
        return;
    int64_t qty = 0;
    // Sums from the best level to the picked one: 10, 20 and 30 lots give 60 at row 3. The sum is
    // 64-bit because five 32-bit quantities could overflow before the clamp.
    if ((col == kDepthColBidQty || col == kDepthColAskQty) && OrderRequest.SnapQtyByMax)
        for (size_t i = 0; i <= level; ++i)
            qty += qtys[i];
    if (OnPickPrice)
        OnPickPrice(product_, prices[level], static_cast<int32_t>(std::clamp<int64_t>(qty, 0, INT32_MAX)),
                    side);
}

void TEntryDepthModel::HandPrice(int32_t col, int32_t row) const
{
    if (!autoPrice_ || (col != kDepthColBid && col != kDepthColAsk) || !IsLevelRow(row))
        return;
    const TProduct* p = ProductOf(product_);
    if (p == nullptr)
        return;
    const TLevels levels = LevelsOf(*p);
    const bool bid = col == kDepthColBid;
    const int32_t price = (bid ? levels.bidPrice : levels.askPrice)[row - 1];
    // An empty level or an auction mark is no price an order form could take over.
    if (price == 0 || IsAuctionPrice(price))
        return;
    if (OnPickPrice)
        OnPickPrice(product_, price, 0, bid ? 'B' : 'S');
}

// Looks at the position only, so an empty level shows its selection too, though HandPrice hands
// nothing over for it.
bool TEntryDepthModel::ShowsSelection(int32_t col, int32_t row) const
{
    return autoPrice_ && (col == kDepthColBid || col == kDepthColAsk) && IsLevelRow(row);
}
