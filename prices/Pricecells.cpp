/*
 * Turns one product record and a column id into the text of a grid cell. ProductCellText checks
 * the id and cuts overlong text; CellText between them first gathers the row's shared values
 * (mask, trade class, decimals, change, option record) and then picks the column's rule. Ids
 * without a case of their own go by range to the option, bond and trust, or depth helpers. Two
 * separate conditions govern a cell: a refused subscription replaces the market cells with the
 * refusal text, while a disabled trade class leaves most value cells empty.
 */
#include "prices/Pricecells.h"

#include "core/Codemask.h"
#include "core/Kvttimer.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "links/Optioncache.h"
#include "links/Pricedata.h"
#include "links/Pricereq.h"
#include "links/Pricetext.h"
#include "links/Valuetext.h"
#include "prices/Pricecols.h"

#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kCellTextMax = 999;

// What several columns need from one product, worked out afresh for each cell. The option member
// is a copy and keeps its initial value when the product is no option or has no option record.
struct TRowValues {
    bool masked = false;
    std::string maskText;
    bool enabled = false;
    int32_t decimals = 0;
    int32_t tick = 1;
    double multiplier = 0;
    bool hasChange = false;
    int32_t change = 0;
    double changeRatio = 0;
    bool optionLike = false;
    TOptionData option{};
};

// The length is bounded by the array size, so a field filled to its last byte without a
// terminating zero is read no further than its end.
std::string Field(const char* field, size_t size)
{
    return std::string(field, strnlen(field, size));
}

// Text beyond 127 characters is cut. The arguments go through snprintf unchecked, so their types
// must match the format; a 64-bit value needs PRId64.
std::string Printf(const char* format, auto... values)
{
    char text[128];
    snprintf(text, sizeof text, format, values...);
    return text;
}

// Warrants and bull/bear warrants count as options here, which opens the option columns as well as
// ratio, style and the warrant figures to them.
bool IsOptionLike(uint8_t type)
{
    return IsOptionType(type) || type == kProdWarrant || type == kProdBullBearWarrant;
}

TRowValues RowValues(const TProduct& product)
{
    TRowValues values;
    values.masked = IsProductMasked(product);
    if (values.masked) {
        // The refusal text may be empty when no refusal has been reported; the question marks then
        // keep a masked cell from looking like one without data.
        values.maskText = PriceRefusalText();
        if (values.maskText.empty())
            values.maskText = "???";
    }
    values.enabled = IsTradeClassEnabled(product.InstrumentCode, product.ProductType);
    values.decimals = product.Decimals;
    values.tick = product.TickSize;
    values.multiplier = GetTradeClassMultiplier(product);
    // The nominal price goes before the last trade as the base of the change. With a previous
    // close of 21000, a trade at 21100 and a nominal price of 20900 the change is -100, not 100.
    const int32_t reference = product.NominalPrice != 0 ? product.NominalPrice : product.TradePrice[0];
    // Both prices must be set: a zero previous close would be a division by zero below, and a zero
    // reference would show as a fall of the whole price.
    values.hasChange = product.PrevClose != 0 && reference != 0;
    if (values.hasChange) {
        values.change = reference - product.PrevClose;
        // Dividing by the absolute value gives the ratio the sign of the change even if the
        // previous close is negative. From 20000 to 20100 it is 100 / 20000 = 0.005, shown as
        // "0.50%".
        values.changeRatio = double(values.change) / std::abs(double(product.PrevClose));
    }
    values.optionLike = IsOptionLike(product.ProductType);
    if (values.optionLike && OptionList)
        if (const TOptionData* option = OptionList->FindRecord(product.ProductCode))
            values.option = *option;
    return values;
}

// The auction test comes first because such a price is a marker, INT32_MAX for one, and would
// otherwise be printed as a huge number. A price of 0 is printed as a number; callers that want it
// empty use PriceOrEmpty.
std::string PriceText(int32_t price, const TRowValues& v)
{
    if (IsAuctionPrice(price))
        return GetLangText(txt::Auction);
    return FormatPrice(price, v.decimals, v.tick);
}

std::string PriceOrEmpty(int32_t price, const TRowValues& v)
{
    return price == 0 ? std::string() : PriceText(price, v);
}

// Zero is an empty cell in both modes. Otherwise 12345 gives "12345" in DDE mode and, with the
// multiplier of a plain contract, "12.345K" in the grid.
std::string QuantityText(int32_t quantity, const TRowValues& v, bool ddeMode)
{
    if (quantity == 0)
        return "";
    if (ddeMode)
        return Printf("%d", quantity);
    return FormatTurnover(quantity, v.multiplier);
}

// The 64-bit counterpart of QuantityText for the day's totals, which can exceed the 32-bit range.
std::string Int64Text(int64_t value, bool ddeMode, double multiplier)
{
    if (value == 0)
        return "";
    if (ddeMode)
        return Printf("%" PRId64, value);
    return FormatTurnover64(value, multiplier);
}

// The marker for a missing figure is compared exactly, so it must arrive here as stored, without
// any arithmetic done on it.
std::string OptionPercent(double value)
{
    return value == kNoOptionValue ? std::string() : FormatPercent(value);
}

std::string OptionDouble(double value, int32_t decimals)
{
    return value == kNoOptionValue ? std::string() : FormatDouble(value, decimals);
}

// Takes the month out of the date: 20261230 / 100 is 202612, and the remainder by 100 is 12.
std::string MonthText(int32_t yyyymmdd)
{
    return yyyymmdd == 0 ? std::string() : GetMonthText(yyyymmdd / 100 % 100);
}

// Levels 2 to 5 of a depth or trade column group starting at `first`.
int32_t LevelOf(int32_t id, int32_t first)
{
    // The result is an index into the price and quantity arrays, where 0 is the best level. The
    // first id of a group gives 1, which is level 2, and its fourth gives 4, which is level 5.
    return id - first + 1;
}

// The cells that show the refusal text while masked.
std::string Masked(const TRowValues& v, bool shown, const std::string& text)
{
    // The mask goes before the show condition, so a masked cell has the refusal text even where it
    // would otherwise be empty. The caller has already built the normal text by then.
    if (v.masked)
        return v.maskText;
    return shown ? text : std::string();
}

std::string LastText(const TProduct& p, const TRowValues& v)
{
    // A zero price with a quantity is a real trade and shows as "0"; only when both are zero is
    // the cell empty.
    const bool shown = v.enabled && (p.TradePrice[0] != 0 || p.TradeQty[0] != 0);
    return shown ? PriceText(p.TradePrice[0], v) : std::string();
}

std::string StateText(const TProduct& p)
{
    // The order decides what a product with several states shows: expired goes before suspended,
    // and the session text appears only when neither holds.
    if (IsExpired(p))
        return GetLangText(txt::Exp);
    if (IsSuspended(p))
        return GetLangText(txt::DetailSusp);
    return SessionStatusText(p.SessionCode);
}

// The ids run in six groups of four: bid, bid quantity, ask, ask quantity, last, last quantity.
// Each test checks against the start of the next group, so the tests work only in this order and
// with the groups in this sequence.
std::string DepthText(int32_t id, const TProduct& p, const TRowValues& v, bool dde)
{
    if (id < pcBidQty2) {
        const int32_t level = LevelOf(id, pcBid2);
        // A deeper level needs a quantity before its price shows. The best bid and ask in CellText
        // are looser and also show a price that has none.
        return Masked(v, v.enabled && p.BidQty[level] != 0, PriceText(p.BidPrice[level], v));
    }
    if (id < pcAsk2)
        return Masked(v, v.enabled, QuantityText(p.BidQty[LevelOf(id, pcBidQty2)], v, dde));
    if (id < pcAskQty2) {
        const int32_t level = LevelOf(id, pcAsk2);
        return Masked(v, v.enabled && p.AskQty[level] != 0, PriceText(p.AskPrice[level], v));
    }
    if (id < pcLast2)
        return Masked(v, v.enabled, QuantityText(p.AskQty[LevelOf(id, pcAskQty2)], v, dde));
    if (id < pcLastQty2) {
        const int32_t level = LevelOf(id, pcLast2);
        return Masked(v, v.enabled && p.TradeQty[level] != 0, PriceText(p.TradePrice[level], v));
    }
    return Masked(v, v.enabled, QuantityText(p.TradeQty[LevelOf(id, pcLastQty2)], v, dde));
}

// The figures come from the option analytics cache, which computes a dirty
// one and keeps it in the option record; the price windows use no rates.
std::string OptionText(int32_t id, const TProduct& p, TRowValues& v)
{
    if (!v.optionLike)
        return "";
    // This is the row's own copy of the option record; whatever is written to it directly ends
    // with the cell.
    TOptionData& o = v.option;
    // Strike and call/put come from the product record and are answered before the trade class is
    // checked, so they show for a disabled class too.
    switch (id) {
    case 25:
        return PriceOrEmpty(p.StrikePrice, v);
    case 26:
        return p.CallPut == 0 ? std::string() : std::string(1, p.CallPut);
    default:
        break;
    }
    if (!v.enabled)
        return "";
    switch (id) {
    case 27:
        return OptionPercent(GetOptionBidVolatility(o, false, 0, 0));
    case 28:
        return OptionPercent(GetOptionAskVolatility(o, false, 0, 0));
    case 29:
    case 30:
    case 31:
    case 32:
    case 33:
        // Ids 29 to 33 map to the entries 0 to 4 of the array.
        return OptionPercent(o.Figure163[id - 29]);
    case 34:
        return OptionPercent(GetOptionMidVolatility(o, false, 0, 0));
    case 35:
        return OptionDouble(GetOptionBreakEven(o, false), 2);
    case 36:
        return OptionDouble(GetOptionGearing(o, false), 2);
    case 37:
        return OptionDouble(GetOptionDelta(o, false, 0, 0), 2);
    case 38:
        return OptionDouble(GetOptionGamma(o, false, 0, 0), 6);
    case 39:
        return OptionDouble(GetOptionVega(o, false, 0, 0), 2);
    case 40:
        return OptionDouble(GetOptionTheta(o, false, 0, 0), 2);
    // Only id 41 arrives here: the caller passes 25 to 41, and the others are handled above.
    default:
        return OptionDouble(GetOptionTheoPrice(o, false, 0, 0), 2);
    }
}

std::string BondTrustText(int32_t id, const TProduct& p)
{
    // Ids 64 to 68 belong to bonds, 69 and 70 to trusts; any other product type leaves them empty.
    // Neither the mask nor the trade class plays a part.
    if (id <= 68) {
        if (p.ProductType != kProdBond)
            return "";
        switch (id) {
        case 64:
            return QtyStrComma3(p.Coupon);
        case 65:
            return QtyStrComma3(p.FaceValue);
        case 66:
            return QtyStrComma3(p.AccruedInterest);
        case 67:
            return QtyStrComma3(p.Yield);
        default:
            return QtyStrComma3(p.YieldToMaturity);
        }
    }
    if (p.ProductType != kProdTrust)
        return "";
    if (id == 69)
        return QtyStrComma3(p.Nav);
    return p.NavDate == 0 ? std::string() : DateStr(p.NavDate);
}

// A case that goes through Masked shows the refusal text when masked; one that tests only `en`
// never does. A new column has to choose between the two.
std::string CellText(int32_t id, const TProduct& p, bool dde)
{
    TRowValues v = RowValues(p);
    const bool en = v.enabled;
    switch (id) {
    case pcId:
        return Field(p.ProductCode, kCodeSize);
    case pcName:
        return Field(p.ProductName, sizeof p.ProductName);
    case pcType:
        // Without an instrument code the type stays empty even for a masked product, so this test
        // must come before the mask.
        if (p.InstrumentCode[0] == 0)
            return "";
        return v.masked ? v.maskText : ProductTypeText(p.ProductType);
    case pcMonth:
        return MonthText(p.ExpiryDate);
    case pcExState:
        return Masked(v, true, MarketStatusText(MarketStatusOf(p)));
    case pcState:
        return Masked(v, true, StateText(p));
    case pcBidQty:
        return Masked(v, en, QuantityText(p.BidQty[0], v, dde));
    case pcBid:
        // Either a price or a quantity is enough. A bid of 0 with quantity 5 shows "0", and a
        // price alone shows even for a disabled class.
        return Masked(v, (en && p.BidQty[0] != 0) || p.BidPrice[0] != 0, PriceText(p.BidPrice[0], v));
    case pcAsk:
        return Masked(v, (en && p.AskQty[0] != 0) || p.AskPrice[0] != 0, PriceText(p.AskPrice[0], v));
    case pcAskQty:
        return Masked(v, en, QuantityText(p.AskQty[0], v, dde));
    case pcLast:
        return Masked(v, true, LastText(p, v));
    case pcEp:
        return Masked(v, en, PriceText(p.EqPrice, v));
    case pcLastEp:
        // Without an equilibrium price the cell is the plain last price. With one, the left part
        // is always printed: no trade and an equilibrium price of 21005 give "0/21005".
        if (p.EqPrice == 0)
            return Masked(v, true, LastText(p, v));
        return Masked(v, en, PriceText(p.TradePrice[0], v) + "/" + PriceOrEmpty(p.EqPrice, v));
    case pcLastQty:
        return Masked(v, en, QuantityText(p.TradeQty[0], v, dde));
    case pcHigh:
        return en ? PriceOrEmpty(p.HighPrice, v) : "";
    case pcLow:
        return en ? PriceOrEmpty(p.LowPrice, v) : "";
    case pcOpen:
        return en ? PriceOrEmpty(p.OpenPrice, v) : "";
    case pcPrevClose:
        return en ? PriceOrEmpty(p.PrevClose, v) : "";
    case pcCloseDate: {
        if (!en || CloseDateOf(p) == 0)
            return "";
        uint16_t year = 0, month = 0, day = 0;
        SplitDate(CloseDateOf(p), &year, &month, &day);
        return Printf("%02d/%02d", month, day);
    }
    case pcVolume:
        return en ? Int64Text(p.Volume, dde, v.multiplier) : "";
    case pcTurnover:
        // Turnover is formatted with a multiplier of 0, not with the trade class multiplier that
        // volume uses.
        return en ? Int64Text(p.Turnover, dde, 0) : "";
    case pcOpenInt:
        return en ? QtyStrDec3(p.OpenInterest) : "";
    case pcChange:
        return en && v.hasChange ? FormatPrice(v.change, v.decimals, v.tick) : "";
    case pcChangePct:
        return en && v.hasChange ? PercentStr2(v.changeRatio) : "";
    case 42: // the store keeps a lot of at least 1: 0 is the blank record of an unknown code
        return p.LotSize == 0 ? std::string() : ScaledQtyStr(p.LotSize, v.multiplier);
    case pcContract:
        return QtyStrDec3(p.ContractSize);
    case 44:
        return Field(p.InstrumentCode, kCodeSize);
    case 45:
        return Field(p.UnderlyingCode, kCodeSize);
    case 46:
        return Field(p.MarketCode, kCodeSize);
    case 47:
        return Field(p.Currency, sizeof p.Currency);
    case 48:
        return en ? PriceOrEmpty(p.NominalPrice, v) : "";
    case 49:
        return en ? QuantityText(p.EqVolume, v, dde) : "";
    case 50:
        return en ? PriceOrEmpty(p.DayClose, v) : "";
    case 51:
        return v.optionLike ? QtyStrComma3(p.Ratio) : "";
    case 52:
        return v.optionLike ? OptionStyleText(p.OptionStyle) : "";
    case 53:
        return IsSuspended(p) ? GetLangText(txt::DetailSusp) : "";
    case 58:
        return v.optionLike ? PriceOrEmpty(p.WarrantPremium, v) : "";
    case 59:
        return v.optionLike ? QtyStrComma3(p.WarrantGearing) : "";
    case 60:
        return v.optionLike ? QtyStrComma3(p.ImpliedVol) : "";
    case 61:
        return v.optionLike ? PriceOrEmpty(p.UnderlyingIndex, v) : "";
    case 62:
        return v.optionLike ? PriceOrEmpty(p.UnderlyingValue, v) : "";
    case 63:
        return p.Flag147 == 0 ? std::string() : std::string(1, char(p.Flag147));
    case 71:
        if (p.ExpiryDate == 0)
            return "";
        // The precision bounds the month text so that year, slash and month fit the buffer of
        // Printf. The year is the date without its last four digits: 20261230 / 10000 = 2026.
        return Printf("%04d/%.100s", p.ExpiryDate / 10000, MonthText(p.ExpiryDate).c_str());
    case pcExpiry:
        return p.ExpiryDate == 0 ? std::string() : IntDateStr(p.ExpiryDate);
    default:
        break;
    }
    // Ids in none of these ranges and without a case above, such as 24 or 55, end as an empty
    // cell.
    if (id >= 25 && id <= 41)
        return OptionText(id, p, v);
    if (id >= 64 && id <= 70)
        return BondTrustText(id, p);
    if (id >= pcBid2 && id < kPriceColumnCount)
        return DepthText(id, p, v, dde);
    return "";
}

} // namespace

// The store's generic fields that carry these values.
int32_t MarketStatusOf(const TProduct& product)
{
    return product.Value627;
}

bool IsSuspended(const TProduct& product)
{
    return product.Flag244 != 0;
}

int32_t CloseDateOf(const TProduct& product)
{
    return product.Stat135;
}

bool IsExpired(const TProduct& product)
{
    // Dates are yyyymmdd integers, so they compare in calendar order. A product is not yet expired
    // on its expiry date itself.
    return product.ExpiryDate != 0 && product.ExpiryDate < BusinessDateInt();
}

bool IsProductMasked(const TProduct& product)
{
    return product.SubscribeResult < 0 && ProductDataComplete != 0;
}

const TProduct* ProductForCode(const std::string& code, TProduct& blank)
{
    if (code.empty())
        return nullptr;
    if (const TProduct* product = FindProduct(code.c_str()))
        return product;
    // The caller's record is cleared first because it may still hold an earlier row. The returned
    // pointer then refers to it, so it must outlive the use of the result; when the store has the
    // product, it is left untouched.
    blank = TProduct{};
    qm::CopyCode(blank.ProductCode, code.c_str());
    return &blank;
}

std::string ProductCellText(int32_t id, const TProduct& product, bool ddeMode)
{
    if (id < 0 || id >= kPriceColumnCount)
        return "";
    std::string text = CellText(id, product, ddeMode);
    if (text.size() > kCellTextMax)
        text.resize(kCellTextMax);
    return text;
}
