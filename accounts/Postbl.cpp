/*
 * Turns the account's position records into rows of text cells for the position table and the
 * chart's strip, and handles the table's columns, selection, sorting and export. SetupGrid reads
 * the user's rights, which Refresh then uses, so it comes first. Refresh rebuilds the rows in list
 * order, while UpdateChanged rewrites only those whose position or price changed; both go through
 * FillRow and ComputePosRow and end in ComputeTotals. Sorting moves the rows but not the account's
 * list, so after a sort a row is found by its id cell and not by its list index.
 */
#include "accounts/Postbl.h"

#include "accounts/Tblrows.h"

#include "core/Commondata.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Accvalue.h"
#include "links/Ccyrate.h"
#include "links/Clientacc.h"
#include "links/Pricedata.h"
#include "links/Pricetext.h"
#include "links/Valuetext.h"
#include "services/Businessdate.h"
#include "session/Loginsettings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <strings.h>

namespace {

TPosOpenInfoSource& OpenInfoSource()
{
    // A static inside the function is built on first use, so a source can be set even while other
    // globals are still being initialised.
    static TPosOpenInfoSource source;
    return source;
}

// Indexed by column id, so the order here must follow the poscol numbers; a title inserted in the
// middle would shift those after it.
constexpr TextId kPosTitleIds[kPosColumnCount] = {txt::PositionsId,
                                                  txt::NameLabel,
                                                  txt::Prev,
                                                  txt::InOut,
                                                  txt::DayLong,
                                                  txt::DayShort,
                                                  txt::DayNet,
                                                  txt::Net,
                                                  txt::MktPrc,
                                                  txt::PL,
                                                  txt::DayNetTurn,
                                                  txt::DayGrossTurn,
                                                  txt::MktVal,
                                                  txt::RefFxRate,
                                                  txt::PLBaseCcy,
                                                  txt::MktValBaseCcy,
                                                  txt::Covered,
                                                  txt::AvNetOptVal,
                                                  txt::AvNetOptValBase,
                                                  txt::Contract,
                                                  txt::PositionsPrvClose,
                                                  txt::PriceListMarket,
                                                  txt::State,
                                                  txt::MarginableValue,
                                                  txt::MarginableValueBaseCcy,
                                                  txt::Strike,
                                                  txt::Opt,
                                                  txt::PositionsOpen,
                                                  txt::FloatingPL,
                                                  txt::PositionsMonth,
                                                  txt::Notional};
// Also indexed by column id. txt::NoText means that the column keeps its normal title. The list
// stops at the previous close, and the later entries are value-initialised, so they fall back only
// if that value equals txt::NoText.
constexpr TextId kPosSingleModeTitleIds[kPosColumnCount] = {txt::SingleOrderListId,
                                                            txt::SingleOrderListName,
                                                            txt::SinglePositionsPrev,
                                                            txt::SinglePositionsInOut,
                                                            txt::SinglePositionsDayLong,
                                                            txt::SinglePositionsDayShort,
                                                            txt::NoText,
                                                            txt::SinglePositionsNet,
                                                            txt::SinglePositionsMktPrc,
                                                            txt::SinglePositionsPL,
                                                            txt::NoText,
                                                            txt::NoText,
                                                            txt::NoText,
                                                            txt::NoText,
                                                            txt::NoText,
                                                            txt::NoText,
                                                            txt::NoText,
                                                            txt::NoText,
                                                            txt::NoText,
                                                            txt::SinglePositionsContract,
                                                            txt::SinglePositionsPrvClose};

double PosPow10(int32_t decimals)
{
    return std::pow(10.0, decimals);
}

bool IsOptionTypeProduct(uint8_t type)
{
    // The three type groups overlap: 2 and 5 are options and derivatives, 6 and 7 are options and
    // securities. A test for one group therefore says nothing about the others.
    return type == 2 || type == 5 || type == 6 || type == 7;
}

bool IsDerivativeProduct(uint8_t type)
{
    return type == 1 || type == 2 || type == 3 || type == 5 || type == 11 || type == 13;
}

bool IsSecuritiesProduct(uint8_t type)
{
    return type == 4 || (type >= 6 && type <= 10);
}

std::string StateText(const TProduct& p, bool missing, const TPosRowContext& context)
{
    // Until the product list is complete a missing product may still arrive, so the state stays
    // blank; after that it is marked as unknown.
    if (missing)
        return context.productListComplete ? "???" : "";
    // The comparison is strict, so a product still shows its session state on the expiry day
    // itself. An expiry date of 0 means there is none.
    if (p.ExpiryDate != 0 && context.businessDate > p.ExpiryDate)
        return GetLangText(txt::Exp);
    return SessionStatusText(p.SessionCode);
}

// Average of one part of the position: its quantity 0 takes the amount itself.
double PartAverage(int64_t amount, int64_t qty, int32_t decimals)
{
    // An amount of 4028000 with 2 decimals is 40280, and over a quantity of 2 gives an average of
    // 20140.
    const double price = static_cast<double>(amount) / PosPow10(decimals);
    return qty == 0 ? price : price / static_cast<double>(qty);
}

// The valuation both the Positions window and the chart's position strip
// show: the net position, its market price and P/L, the signed market value
// and the day's turnovers, in the product's currency.
struct TPosFigures {
    char side = 'B';
    int64_t qty = 0;
    int64_t amount = 0;
    int32_t mktPrice = 0;
    double pl = 0;
    double signedMV = 0;
    double dayNetTurn = 0;
    double dayGrossTurn = 0;
};

TPosFigures PosFiguresOf(const TAccPos& s, const TProduct& p)
{
    // The byte is read as signed. Position amounts are scaled by these decimals, but the market
    // price by the product's own, and the two may differ.
    const int32_t d = static_cast<int8_t>(s.DecInPrice);
    const double cs = p.ContractSize;
    TPosFigures f;
    // The side, quantity and amount found here are inputs of the P/L call below, so this order
    // must stay.
    GetNetPosition(s, &f.side, &f.qty, &f.amount);
    int64_t pl = 0;
    GetPosRecordPL(p, s, f.side, f.qty, f.amount, &f.mktPrice, &pl);
    f.pl = static_cast<double>(pl) / PosPow10(d) * cs;
    const double mv = static_cast<double>(f.qty) * f.mktPrice / PosPow10(p.Decimals) * cs;
    // A short position counts as negative market value. The net turnover below is sales less
    // purchases, so a day of pure buying is negative too.
    f.signedMV = f.side == 'B' ? mv : -mv;
    f.dayNetTurn = static_cast<double>(s.DayShortAmt - s.DayLongAmt) / PosPow10(d) * cs;
    f.dayGrossTurn = static_cast<double>(s.DayShortAmt + s.DayLongAmt) / PosPow10(d) * cs;
    return f;
}

// The two numbers a mode-2 sort compares; false for an unmarked text.
bool MarkedText(const std::string& text)
{
    // A blank ends the number of an amount and "@" ends a quantity; a plain "0" is accepted as a
    // quantity without either.
    return text.find(' ') != std::string::npos || text.find('@') != std::string::npos || text == "0";
}

std::string WithoutCommas(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), ','), text.end());
    return text;
}

int Sign(double difference)
{
    // Only the sign is returned, because a cast to int would turn a difference of 0.4 into 0 and
    // make the two values look equal.
    return difference > 0 ? 1 : (difference < 0 ? -1 : 0);
}

} // namespace

void SetPosOpenInfoSource(TPosOpenInfoSource source)
{
    // An empty source switches PosSignedNetQty back to the account's own positions and leaves the
    // open-position cells of ComputePosRow at their defaults.
    OpenInfoSource() = std::move(source);
}

int64_t PosSignedNetQty(const char* code16)
{
    // A source that is set has the last word: its answer is returned even when it is kNoOpenQty,
    // without a look at the account's list.
    if (OpenInfoSource())
        return OpenInfoSource()(code16).openQty;
    const auto* pos = ClientAcc.AccPosList != nullptr
                          ? static_cast<const TAccPos*>(ClientAcc.AccPosList->FindRecord(code16))
                          : nullptr;
    // An unknown position gives kNoOpenQty rather than 0, so callers can tell it from a position
    // that is flat.
    if (pos == nullptr)
        return kNoOpenQty;
    char side = 'B';
    int64_t q = 0;
    GetNetPosition(*pos, &side, &q, nullptr);
    // Shorts come out negative: side S with 4 gives -4.
    return side == 'S' ? -q : q;
}

TPosRights PosRightsOfUser()
{
    TPosRights r;
    r.showSec = HasRight(Right::Securities);
    // This right and the covered-column one work in reverse: holding them hides the column.
    r.showPL = !HasRight(Right::HideProfitLoss);
    r.showOption = HasRight(Right::OptionPositions);
    r.showContract =
        HasRight(Right::OptionPositions) || HasRight(Right::OptionTrading) || HasRight(Right::Derivatives);
    r.showCovered = HasRight(Right::OptionPositions) && !HasRight(Right::HideCoveredColumn);
    return r;
}

std::vector<int32_t> PosDefaultColumns(const TPosRights& r)
{
    // The order of the pushes is the order on screen. Market, state, strike, call/put, open and
    // floating P/L are left out, so they show up only when chosen through SetColumns, although
    // ComputePosRow can fill them.
    std::vector<int32_t> ids{poscol::pcId,      poscol::pcName,     poscol::pcPrev,   poscol::pcInOut,
                             poscol::pcDayLong, poscol::pcDayShort, poscol::pcDayNet, poscol::pcNet};
    if (r.showCovered)
        ids.push_back(poscol::pcCovered);
    ids.push_back(poscol::pcMktPrice);
    if (r.showPL)
        ids.push_back(poscol::pcPL);
    ids.push_back(poscol::pcPrevClose);
    if (r.showSec)
        ids.insert(ids.end(),
                   {poscol::pcDayGrossTurn, poscol::pcDayNetTurn, poscol::pcMktValue, poscol::pcMarginable});
    if (r.showOption)
        ids.push_back(poscol::pcOptValue);
    // The rate explains the base-currency columns, so it is shown as soon as one of the rights
    // that bring such a column is held.
    if (r.showSec || r.showOption || r.showPL)
        ids.push_back(poscol::pcFxRate);
    if (r.showPL)
        ids.push_back(poscol::pcPLBase);
    if (r.showSec)
        ids.insert(ids.end(), {poscol::pcMktValueBase, poscol::pcMarginableBase});
    if (r.showOption)
        ids.push_back(poscol::pcOptValueBase);
    if (r.showContract)
        ids.push_back(poscol::pcContract);
    ids.insert(ids.end(), {poscol::pcNotional, poscol::pcMonth});
    return ids;
}

std::string PosColumnTitle(int32_t id)
{
    // Single mode has its own words for some columns; the month and notional
    // columns keep what they were last called outside it.
    static std::string keptTitles[2];
    if (id < 0 || id >= kPosColumnCount)
        return "";
    const bool kept = id == poscol::pcMonth || id == poscol::pcNotional;
    if (!LoginSettings.singleMode) {
        std::string title = GetLangText(kPosTitleIds[id]);
        // The index needs pcNotional to be pcMonth + 1; with the ids in another order it would
        // leave the two slots.
        if (kept)
            keptTitles[id - poscol::pcMonth] = title;
        return title;
    }
    // The text is whatever the last call outside single mode stored, and is empty if there was
    // none.
    if (kept)
        return keptTitles[id - poscol::pcMonth];
    return GetLangText(kPosSingleModeTitleIds[id] != txt::NoText ? kPosSingleModeTitleIds[id]
                                                                 : kPosTitleIds[id]);
}

std::string PosQtyAvgText(int64_t qty, double multiplier, double average, int32_t decimals, bool hideAverage,
                          bool netForm)
{
    const std::string q = ScaledQtyStr(qty, multiplier);
    if (!netForm) {
        if (qty == 0 && average == 0)
            return "";
        if (average == 0)
            return q;
    }
    if (hideAverage)
        return q;
    char text[160];
    std::snprintf(text, sizeof text, "%.100s@%.*f", q.c_str(), decimals + 2, average);
    return text;
}

int PosCompareText(int mode, const std::string& a, const std::string& b)
{
    if (mode == 1) {
        // A code such as 700.HK sorts as 0700.HK.
        auto padded = [](const std::string& text) {
            const size_t hk = text.find(".HK");
            return hk != std::string::npos && hk <= 4 ? "0" + text : text;
        };
        const std::string x = padded(a), y = padded(b);
        for (size_t i = 0; i < std::max(x.size(), y.size()); ++i) {
            // Past its end a text counts as 0 bytes, so ABC sorts before ABCD. The signed type
            // makes bytes above 127 sort before ASCII whether or not plain char is signed on the
            // platform.
            const auto cx = static_cast<signed char>(i < x.size() ? x[i] : 0);
            const auto cy = static_cast<signed char>(i < y.size() ? y[i] : 0);
            if (cx != cy)
                return cx > cy ? 1 : -1;
        }
        return 0;
    }
    const bool markedA = !a.empty() && MarkedText(a);
    const bool markedB = !b.empty() && MarkedText(b);
    if (markedA && markedB) {
        const size_t blankA = a.find(' '), blankB = b.find(' ');
        if (blankA != std::string::npos && blankB != std::string::npos) {
            int32_t decimals = 0;
            // Only the part before the blank is compared, without its grouping commas: "1,234.50
            // HKD" counts as 1234.5. The currency plays no part.
            const double x = ParseDecimalText(WithoutCommas(a.substr(0, blankA)), &decimals);
            const double y = ParseDecimalText(WithoutCommas(b.substr(0, blankB)), &decimals);
            return Sign(x - y);
        }
        const bool qtyA = a.find('@') != std::string::npos || a == "0";
        const bool qtyB = b.find('@') != std::string::npos || b == "0";
        if (qtyA && qtyB) {
            bool valid = false;
            const int64_t x = a == "0" ? 0 : ParseQtyText(a.substr(0, a.find('@')), &valid);
            const int64_t y = b == "0" ? 0 : ParseQtyText(b.substr(0, b.find('@')), &valid);
            return x > y ? 1 : (x < y ? -1 : 0);
        }
        // An amount against a quantity has no common measure, so the two count as equal.
        return 0;
    }
    if (markedA == markedB)
        return 0;
    const std::string& unmarked = markedA ? b : a;
    // Exactly one text is marked here. An empty cell sorts before it and any other unmarked text
    // after it; the sign is turned when the marked text is a, because the result describes a
    // against b.
    const int unmarkedOrder = unmarked.empty() ? -1 : 1;
    return markedA ? -unmarkedOrder : unmarkedOrder;
}

// Works only from its arguments and the installed open-info source, and changes no table state.
// The figures are computed first and written as text afterwards; a cell that the rights or the
// product type rule out is left empty. With a null product an empty record stands in, so the
// position's own quantities still show.
TPosRow ComputePosRow(const TAccPos& s, const TProduct* product, const TPosRowContext& context)
{
    static const TProduct kNoProduct{};
    const TProduct& p = product != nullptr ? *product : kNoProduct;
    const bool missing = product == nullptr;
    const bool flaggedMissing = missing && context.productListComplete;
    const int32_t d = static_cast<int8_t>(s.DecInPrice);
    const int32_t pd = p.Decimals;
    const double cs = p.ContractSize;
    const double m = GetTradeClassMultiplier(p);
    const uint8_t type = p.ProductType;
    // The flag or type 5 makes a position count as an option and no longer as a derivative. A
    // product of type 2 without the flag stays a derivative and follows the P/L right instead of
    // the option columns.
    const bool optionPosition = (s.PosFlags & 2) != 0 || type == 5;
    const bool derivativePosition = IsDerivativeProduct(type) && !optionPosition;
    const bool securities = IsSecuritiesProduct(type);
    const bool hideAvg = securities && context.hideStockAverage;
    const TPosRights& r = context.rights;
    const std::string ccy = FieldText(p.Currency, 4);
    const char* pCcy = ccy.c_str();
    const char* base = context.baseCcy;
    auto price = [d](int64_t amount) { return static_cast<double>(amount) / PosPow10(d); };

    const TPosFigures f = PosFiguresOf(s, p);
    const char side = f.side;
    const int64_t q = f.qty, amt = f.amount;
    const int32_t mktPrice = f.mktPrice;
    const double PL = f.pl;
    const double sMV = f.signedMV;
    const double dayNetTurn = f.dayNetTurn;
    const double dayGrossTurn = f.dayGrossTurn;
    // The strike is a product price: scaled by the product's decimals.
    const float notional = static_cast<float>(p.StrikePrice / PosPow10(pd) * static_cast<double>(q) * cs);
    // The sign of the P/L takes part in choosing the rate, and that one rate then also converts
    // the market value, the marginable value and the turnover.
    const double rate = ConversionRateToBase(base, p.Currency, PL > 0);
    const double plBase = PL * rate;
    const double sMVBase = sMV * rate;

    const int64_t prevQ = s.PrevQty;
    // The quantity is widened before it is negated, so the smallest 32-bit value cannot overflow.
    const int64_t inOutQ = s.InOutSide == 'S' ? -int64_t{s.InOutQty} : int64_t{s.InOutQty};
    const double avgPrev = PartAverage(s.PrevAmt, s.PrevQty, d);
    const double avgInOut = PartAverage(s.InOutAmt, s.InOutQty, d);
    const double avgLong = PartAverage(s.DayLongAmt, s.DayLong, d);
    const double avgShort = PartAverage(s.DayShortAmt, s.DayShort, d);
    const int64_t netQ = side == 'S' ? -q : q;
    // The divisor is the unsigned quantity, so the sign of a short position stays out of the
    // average. A flat position takes the amount itself, as in PartAverage.
    double avgNet = q == 0 ? price(amt) : price(amt) / static_cast<double>(q);
    // A flat securities position shows an average of 0 instead of the amount left over from its
    // trades.
    if (netQ == 0 && securities)
        avgNet = 0;
    const int64_t dayNetQ = int64_t{s.DayLong} - s.DayShort;
    // The smaller side is taken from the larger one. Buying 5 for 100500 and selling 2 for 40400
    // leaves 3 at 60100 / 3, about 20033.33.
    const int64_t dayNetAmt = dayNetQ >= 0 ? s.DayLongAmt - s.DayShortAmt : s.DayShortAmt - s.DayLongAmt;
    const double avgDayNet = dayNetQ == 0 ? 0 : price(dayNetAmt) / static_cast<double>(std::llabs(dayNetQ));
    // Only a positive market value counts, so short positions give 0 here and in the base
    // currency.
    const double marginable = sMV > 0 ? sMV * s.Value610 : 0;
    const double marginableBase = sMV > 0 ? sMVBase * s.Value610 : 0;

    TPosOpenInfo open{.openQty = kNoOpenQty};
    if (OpenInfoSource())
        open = OpenInfoSource()(s.ProdCode);
    // The marker for "no open position" is swapped for the defaults, so that it is not formatted
    // as if it were a quantity.
    if (open.openQty == kNoOpenQty)
        open = {};

    TPosRow row;
    auto& c = row.cells;
    // The "(*)" belongs to the display only. Lookups by product must cut it off again, as
    // FindRowOfProduct and GetSelectedProduct do.
    c[poscol::pcId] = FieldText(s.ProdCode, sizeof s.ProdCode) + (flaggedMissing ? "(*)" : "");
    c[poscol::pcName] = FieldText(p.ShortName, sizeof p.ShortName);
    c[poscol::pcPrev] = PosQtyAvgText(prevQ, m, avgPrev, d, hideAvg, false);
    c[poscol::pcInOut] = PosQtyAvgText(inOutQ, m, avgInOut, d, hideAvg, false);
    c[poscol::pcDayLong] = PosQtyAvgText(s.DayLong, m, avgLong, d, hideAvg, false);
    c[poscol::pcDayShort] = PosQtyAvgText(-int64_t{s.DayShort}, m, avgShort, d, hideAvg, false);
    c[poscol::pcDayNet] = PosQtyAvgText(dayNetQ, m, avgDayNet, d, hideAvg, false);
    c[poscol::pcNet] = PosQtyAvgText(netQ, m, avgNet, d, hideAvg, true);
    if (!missing && IsTradeClassEnabled(p.InstrumentCode, type))
        c[poscol::pcMktPrice] = FormatPrice(mktPrice, pd, p.TickSize);
    // For derivatives the P/L right decides. For the rest the P/L goes away together with a hidden
    // average, which could be worked out from it, and for type 0.
    const bool plShown = derivativePosition ? r.showPL : !(hideAvg || type == 0);
    if (plShown) {
        c[poscol::pcPL] = AmountCcyStr(PL, pCcy);
        c[poscol::pcPLBase] = AmountCcyStr(plBase, base);
        c[poscol::pcFloatingPL] = AmountCcyStr(open.openPL, pCcy);
    }
    if (!derivativePosition && r.showSec) {
        c[poscol::pcDayNetTurn] = AmountCcyStr(dayNetTurn, pCcy);
        c[poscol::pcDayGrossTurn] = AmountCcyStr(dayGrossTurn, pCcy);
        if (securities) {
            c[poscol::pcMktValue] = AmountCcyStr(sMV, pCcy);
            c[poscol::pcMktValueBase] = AmountCcyStr(sMVBase, base);
        }
    }
    if (r.showSec || r.showOption || r.showPL)
        c[poscol::pcFxRate] = RateText(rate);
    c[poscol::pcCovered] = ScaledQtyStr(s.CoveredQty, m);
    if (!derivativePosition && r.showOption && optionPosition) {
        // The option value is the same signed market value as for securities, only shown in its
        // own columns; a short option is negative.
        c[poscol::pcOptValue] = AmountCcyStr(sMV, pCcy);
        c[poscol::pcOptValueBase] = AmountCcyStr(sMVBase, base);
    }
    if (r.showContract)
        c[poscol::pcContract] = QtyStrDec3(cs);
    c[poscol::pcPrevClose] = FormatPrice(p.PrevClose, pd, p.TickSize);
    c[poscol::pcMarket] = FieldText(p.MarketCode, sizeof p.MarketCode);
    c[poscol::pcState] = StateText(p, missing, context);
    if (r.showSec) {
        c[poscol::pcMarginable] = AmountCcyStr(marginable, pCcy);
        c[poscol::pcMarginableBase] = AmountCcyStr(marginableBase, base);
    }
    if (IsOptionTypeProduct(type)) {
        c[poscol::pcStrike] = PriceStrEx(p.StrikePrice, pd, p.TickSize);
        c[poscol::pcCallPut] = p.CallPut != 0 ? std::string(1, p.CallPut) : "";
        c[poscol::pcNotional] = AmountCcyStr(notional, pCcy);
    }
    c[poscol::pcOpen] = PosQtyAvgText(open.openQty, m, open.openAvg, d, hideAvg, true);
    if (p.ExpiryMonth != 0) {
        char text[16];
        // The field is read as yyyymmdd and the day is dropped: 20261229 gives "202612". The
        // remainders keep the text within 4 + 2 digits.
        std::snprintf(text, sizeof text, "%04d%02d", p.ExpiryMonth / 10000 % 10000,
                      p.ExpiryMonth / 100 % 100);
        c[poscol::pcMonth] = text;
    }
    // These stay numbers and are set even when the cells are hidden by a right, so ComputeTotals
    // can add them without parsing text.
    row.plBase = plBase;
    row.grossTurnBase = dayGrossTurn * rate;
    return row;
}

std::vector<int32_t> PosStripColumns(const TPosRights& r)
{
    std::vector<int32_t> ids{poscol::pcId,      poscol::pcPrev,     poscol::pcInOut,
                             poscol::pcDayLong, poscol::pcDayShort, poscol::pcNet};
    // Only the option right counts here; the right that hides the covered column in the table is
    // not asked.
    if (r.showOption)
        ids.push_back(poscol::pcCovered);
    ids.push_back(poscol::pcMktPrice);
    if (r.showPL)
        ids.push_back(poscol::pcPL);
    if (r.showSec)
        ids.insert(ids.end(), {poscol::pcDayGrossTurn, poscol::pcDayNetTurn, poscol::pcMktValue});
    if (r.showOption)
        ids.push_back(poscol::pcOptValue);
    if (r.showSec || r.showOption || r.showPL)
        ids.push_back(poscol::pcFxRate);
    if (r.showPL)
        ids.push_back(poscol::pcPLBase);
    if (r.showSec)
        ids.push_back(poscol::pcMktValueBase);
    if (r.showOption)
        ids.push_back(poscol::pcOptValueBase);
    return ids;
}

std::string PosStripTitle(int32_t id)
{
    if (id < 0 || id >= kPosColumnCount)
        return "";
    // The normal titles are used in single mode too; only the id column has a title of its own.
    return GetLangText(id == poscol::pcId ? txt::PositionStrip : kPosTitleIds[id]);
}

// Shares its valuation with ComputePosRow through PosFiguresOf but differs in the cells. It does
// not look at the rights, so a caller has to show only the columns from PosStripColumns. Averages
// of securities are hidden whatever the option says, and base-currency amounts are blank without a
// rate.
TPosRow ComputePosStripRow(const TAccPos& s, const TProduct* product, const TPosRowContext& context)
{
    static const TProduct kNoProduct{};
    const TProduct& p = product != nullptr ? *product : kNoProduct;
    const int32_t d = static_cast<int8_t>(s.DecInPrice);
    const double m = GetTradeClassMultiplier(p);
    const uint8_t type = p.ProductType;
    const bool securities = IsSecuritiesProduct(type);
    const bool optionPosition = (s.PosFlags & 2) != 0 || type == 5;
    const bool derivativePosition = IsDerivativeProduct(type) && !optionPosition;
    const std::string ccy = FieldText(p.Currency, 4);
    const std::string base = FieldText(context.baseCcy, 4);
    const TPosFigures f = PosFiguresOf(s, p);
    const double rate = ConversionRateToBase(context.baseCcy, p.Currency, f.pl > 0);
    // A quantity alone when there is no average or the product hides it.
    const auto qtyAt = [&](int64_t qty, double average, bool net) {
        return PosQtyAvgText(qty, m, average, d, securities || average == 0, net);
    };
    const auto amount = [](double value, const std::string& currency) {
        return AmountCcyStr(value, currency.c_str());
    };
    // A rate of 0 would turn every amount into 0, which reads like a real value, so the cell is
    // left blank instead.
    const auto inBase = [&](double value) { return rate != 0 ? amount(value * rate, base) : std::string(); };

    TPosRow row;
    auto& c = row.cells;
    c[poscol::pcId] = FieldText(s.ProdCode, sizeof s.ProdCode) +
                      (product == nullptr && context.productListComplete ? "(*)" : "");
    c[poscol::pcPrev] = qtyAt(s.PrevQty, PartAverage(s.PrevAmt, s.PrevQty, d), false);
    const int64_t inOut = s.InOutSide == 'S' ? -int64_t{s.InOutQty} : int64_t{s.InOutQty};
    c[poscol::pcInOut] = qtyAt(inOut, PartAverage(s.InOutAmt, s.InOutQty, d), false);
    c[poscol::pcDayLong] = qtyAt(s.DayLong, PartAverage(s.DayLongAmt, s.DayLong, d), false);
    c[poscol::pcDayShort] = qtyAt(-int64_t{s.DayShort}, PartAverage(s.DayShortAmt, s.DayShort, d), false);
    c[poscol::pcNet] = qtyAt(f.side == 'S' ? -f.qty : f.qty, PartAverage(f.amount, f.qty, d), true);
    c[poscol::pcCovered] = ScaledQtyStr(s.CoveredQty, m);
    if (IsTradeClassEnabled(p.InstrumentCode, type))
        c[poscol::pcMktPrice] = FormatPrice(f.mktPrice, p.Decimals, 1);
    if (derivativePosition || !securities)
        c[poscol::pcPL] = amount(f.pl, ccy);
    if (!derivativePosition) {
        c[poscol::pcDayGrossTurn] = amount(f.dayGrossTurn, ccy);
        c[poscol::pcDayNetTurn] = amount(f.dayNetTurn, ccy);
        if (securities) {
            c[poscol::pcMktValue] = amount(f.signedMV, ccy);
            c[poscol::pcMktValueBase] = inBase(f.signedMV);
        }
        if (optionPosition) {
            c[poscol::pcOptValue] = amount(f.signedMV, ccy);
            c[poscol::pcOptValueBase] = inBase(f.signedMV);
        }
    }
    c[poscol::pcFxRate] = RateText(rate);
    c[poscol::pcPLBase] = inBase(f.pl);
    // With a rate of 0 the row adds nothing to totals built from these numbers.
    row.plBase = f.pl * rate;
    row.grossTurnBase = f.dayGrossTurn * rate;
    return row;
}

TPosTbl::TPosTbl(int32_t mode) : mode_(mode)
{
    DefaultColumns();
    // An empty table still has one blank row, as Refresh leaves it when there are no positions.
    rows_.resize(1);
}

void TPosTbl::SetupGrid()
{
    // The rights decide the default columns, so they are read first. Columns set earlier through
    // SetColumns are lost here and must be applied again afterwards.
    rights_ = PosRightsOfUser();
    DefaultColumns();
}

void TPosTbl::DefaultColumns()
{
    defaultColumns_ = PosDefaultColumns(rights_);
    columns_ = defaultColumns_;
    lockCount = 1;
}

void TPosTbl::SetColumns(const std::vector<int32_t>& ids)
{
    if (ids.empty()) {
        DefaultColumns();
        return;
    }
    // The list is cut at kPosColumnCount entries, but the ids themselves are not checked here;
    // Cell returns an empty text for one out of range.
    columns_.assign(ids.begin(), ids.begin() + std::min<size_t>(ids.size(), kPosColumnCount));
}

void TPosTbl::ApplyColumns(const std::vector<int32_t>& ids)
{
    SetColumns(ids);
    Refresh();
}

int32_t TPosTbl::PosOfColumn(int32_t id) const
{
    const auto it = std::find(columns_.begin(), columns_.end(), id);
    return it == columns_.end() ? -1 : static_cast<int32_t>(it - columns_.begin());
}

int32_t TPosTbl::FixedColumnCount() const
{
    // The single blank row of an empty table needs no fixed columns.
    if (positionCount_ == 0)
        return 0;
    const auto shown = static_cast<int32_t>(columns_.size());
    // At least one column has to scroll: with 8 columns shown and 8 locked, 7 are fixed.
    return lockCount >= shown ? std::max(0, lockCount - 1) : lockCount;
}

TPosRowContext TPosTbl::Context() const
{
    TPosRowContext context;
    const TAccInfo* info = ClientAcc.Info();
    // This points into the account's record and is not a copy, so a context should serve one pass
    // over the rows and not be kept.
    context.baseCcy = info != nullptr ? info->BaseCcy : "";
    context.rights = rights_;
    context.hideStockAverage = WindowOptions.HideStockAveragePrice;
    context.businessDate = BusinessDate;
    context.productListComplete = ProductDataComplete != 0;
    return context;
}

// The index counts in the account's list from 0 and the row in the table from 1; after a sort they
// no longer belong together, so both are passed. Without account info or a record the row keeps
// what it had.
void TPosTbl::FillRow(int32_t index, int32_t row, const TPosRowContext& context)
{
    if (row < 1 || row > DataRowCount() || ClientAcc.Info() == nullptr)
        return;
    const TAccPos* pos = static_cast<const TAccPos*>(ClientAcc.AccPosList->At(index));
    if (pos == nullptr)
        return;
    rows_[row - 1] = ComputePosRow(*pos, FindProduct(pos->ProdCode), context);
    changedRows_.push_back(row);
}

void TPosTbl::Refresh()
{
    // Without a list the table falls back to one blank row and no totals, and onChange is not
    // called.
    if (ClientAcc.AccPosList == nullptr) {
        positionCount_ = 0;
        rows_.assign(1, TPosRow{});
        totals_.clear();
        return;
    }
    positionCount_ = ClientAcc.AccPosList->Count();
    // Rows come back in list order, so an earlier sort is undone. The selected row number is not
    // adjusted and may then mean another product.
    rows_.assign(std::max(positionCount_, 1), TPosRow{});
    changedRows_.clear();
    const TPosRowContext context = Context();
    for (int32_t i = 0; i < positionCount_; ++i)
        FillRow(i, i + 1, context);
    // The blank row is reported as changed too, so that text drawn there before gets replaced.
    if (positionCount_ == 0)
        changedRows_.push_back(1);
    ComputeTotals();
    if (onChange)
        onChange(0, 0);
}

bool TPosTbl::UpdateChanged()
{
    TAccPosList* list = ClientAcc.AccPosList.get();
    if (PriceList == nullptr || list == nullptr || (!list->IsChanged() && !PriceList->IsChanged()))
        return false;
    // Added or removed positions shift the indexes, so patching single rows would mix up products;
    // the whole table is rebuilt instead.
    if (list->IsStructureChanged() || list->Count() != positionCount_) {
        Refresh();
        return true;
    }
    const TPosRowContext context = Context();
    bool written = false;
    for (int32_t i = 0; i < list->Count(); ++i) {
        const TAccPos* pos = static_cast<const TAccPos*>(list->At(i));
        // A row is due when its position or its product's price changed. A result of 0 or below
        // from the price list counts as no change.
        if (pos == nullptr || (!list->IsUpdated(i) && PriceList->IsUpdatedByKey(pos->ProdCode) <= 0))
            continue;
        // The row is looked up by code because a sort may have moved it away from i + 1.
        const int32_t row = FindRowOfProduct(pos->ProdCode);
        if (row > 0) {
            FillRow(i, row, context);
            written = true;
        }
    }
    // The sums are taken over all positions again, so a single changed row cannot leave the totals
    // behind.
    ComputeTotals();
    return written;
}

std::string TPosTbl::Cell(int32_t col, int32_t row) const
{
    // Row 0 holds the titles and data rows start at 1, hence the row - 1 below. Anything outside
    // gives an empty text.
    if (col < 0 || col >= static_cast<int32_t>(columns_.size()) || row < 0 || row > DataRowCount())
        return "";
    const int32_t id = columns_[col];
    if (row == 0)
        return PosColumnTitle(id);
    return id >= 0 && id < kPosColumnCount ? rows_[row - 1].cells[id] : "";
}

std::vector<int32_t> TPosTbl::TakeChangedRows()
{
    // The swap empties the member, so a change is handed out once. A row can appear more than once
    // when it was filled repeatedly between two calls.
    std::vector<int32_t> rows;
    rows.swap(changedRows_);
    return rows;
}

int32_t TPosTbl::FindRowOfProduct(const char* code) const
{
    // Without the id column on screen the lookup gives up, as GetSelectedProduct does.
    if (PosOfColumn(poscol::pcId) < 0)
        return -1;
    const std::string wanted = FieldText(code, 16);
    int32_t lastEmpty = -1;
    for (int32_t r = 0; r < DataRowCount(); ++r) {
        // The mark of a missing product is cut first, or such a row would not match its own code.
        // Upper and lower case count as equal, but the lengths must agree, so HSI does not find
        // HSIZ6.
        const std::string id = CutMissingMark(rows_[r].cells[poscol::pcId]);
        if (id.empty())
            lastEmpty = r + 1;
        else if (strncasecmp(id.c_str(), wanted.c_str(), 16) == 0 && id.size() == wanted.size())
            return r + 1;
    }
    // With no match the last blank row is returned, or -1 if there is none, so a positive result
    // does not prove that the product was found.
    return lastEmpty;
}

int TPosTbl::GetSelectedProduct(char (&code)[16]) const
{
    if (currentRow < 1 || currentRow > DataRowCount() || PosOfColumn(poscol::pcId) < 0)
        return -1;
    std::string id = CutMissingMark(rows_[currentRow - 1].cells[poscol::pcId]);
    if (id.empty())
        return -1;
    // The character is taken as unsigned because toupper is undefined for negative values.
    std::transform(id.begin(), id.end(), id.begin(), [](unsigned char ch) { return std::toupper(ch); });
    // Short codes are padded with zero bytes, but one of 16 characters fills the array without a
    // terminator, so callers must pass the length along.
    std::memset(code, 0, sizeof code);
    std::memcpy(code, id.data(), std::min<size_t>(id.size(), sizeof code));
    return 0;
}

int TPosTbl::GetProductCaption(std::string& codeText, std::string& nameText) const
{
    char code[16];
    // Both outputs are left untouched when -1 is returned, here or for an unknown product.
    if (ClientAcc.AccPosList == nullptr || GetSelectedProduct(code) != 0)
        return -1;
    const TProduct* p = FindProduct(code);
    if (p == nullptr)
        return -1;
    codeText = " " + FieldText(code, sizeof code);
    nameText = FieldText(p->ProductName, sizeof p->ProductName);
    if (WindowOptions.ShowProductExpDate && p->ExpiryDate != 0) {
        char expiry[160];
        // A date of 20261229 is split by division and remainder and printed as 2026/12/29.
        std::snprintf(expiry, sizeof expiry, " (%s:%04d/%02d/%02d)", GetLangText(txt::Expiry),
                      p->ExpiryDate / 10000, p->ExpiryDate / 100 % 100, p->ExpiryDate % 100);
        nameText += expiry;
    }
    return 0;
}

std::string TPosTbl::CountText() const
{
    char text[160];
    std::snprintf(text, sizeof text, "%s : %d", GetLangText(txt::Position), positionCount_);
    return text;
}

void TPosTbl::ComputeTotals()
{
    totals_.clear();
    const TAccInfo* info = ClientAcc.Info();
    // The totals line depends on the securities right, although it also shows the P/L.
    if (!rights_.showSec || info == nullptr)
        return;
    double plTotal = 0, turnTotal = 0;
    for (int32_t r = 0; r < positionCount_; ++r) {
        // Products may trade in different currencies, so only the base-currency figures can be
        // added up.
        plTotal += rows_[r].plBase;
        turnTotal += rows_[r].grossTurnBase;
    }
    char text[400];
    std::snprintf(text, sizeof text, "    %s (%s) %s:%s    %s:%s", GetLangText(txt::Total),
                  FieldText(info->BaseCcy, 4).c_str(), GetLangText(txt::PL), AmountStrComma(plTotal).c_str(),
                  GetLangText(txt::DayGrossTurn), AmountStrComma(turnTotal).c_str());
    totals_ = text;
}

bool TPosTbl::CanSort(int32_t col) const
{
    const int32_t id = col >= 0 && col < static_cast<int32_t>(columns_.size()) ? columns_[col] : -1;
    // These two columns hold amounts in the product's own currency; their base-currency partners
    // can still be sorted.
    return !(id == poscol::pcPL && rights_.showPL) && !(id == poscol::pcMktValue && rights_.showSec);
}

void TPosTbl::SortByColumn(int32_t col, bool ascending)
{
    if (!CanSort(col) || positionCount_ < 2)
        return;
    char selected[16] = {};
    // The selection is remembered by product code, because the row number means another product
    // after the sort.
    const bool hadSelection = GetSelectedProduct(selected) == 0;
    const int32_t id = columns_[col];
    if (id < 0 || id >= kPosColumnCount)
        return;
    int mode = 0;
    if (id == poscol::pcId)
        mode = 1;
    else if (id == poscol::pcPrev || id == poscol::pcDayLong || id == poscol::pcDayShort ||
             id == poscol::pcDayNet || id == poscol::pcNet || id == poscol::pcDayNetTurn ||
             id == poscol::pcDayGrossTurn || id == poscol::pcPLBase || id == poscol::pcMktValueBase ||
             id == poscol::pcMarginable || id == poscol::pcMarginableBase)
        mode = 2;
    auto compare = [mode, id](const TPosRow& a, const TPosRow& b) {
        const std::string &x = a.cells[id], &y = b.cells[id];
        return mode != 0 ? PosCompareText(mode, x, y) : x.compare(y);
    };
    // Descending order swaps the arguments instead of negating the result. Equal rows are then
    // less than each other in neither direction, as the sort requires, and keep their previous
    // order both ways.
    std::stable_sort(rows_.begin(), rows_.end(), [&](const TPosRow& a, const TPosRow& b) {
        return ascending ? compare(a, b) < 0 : compare(b, a) < 0;
    });
    // Any row may have moved, so all of them are reported for redrawing.
    for (int32_t r = 1; r <= DataRowCount(); ++r)
        changedRows_.push_back(r);
    if (hadSelection) {
        const int32_t row = FindRowOfProduct(selected);
        if (row > 0)
            currentRow = row;
    }
}

void TPosTbl::SaveHtml(std::vector<std::string>& lines) const
{
    AppendHtmlTable(
        lines, GetLangText(txt::PositionTab), ClientAcc.AccPosList == nullptr ? -1 : positionCount_,
        static_cast<int32_t>(columns_.size()), [this](int32_t col, int32_t row) { return Cell(col, row); },
        [](int32_t, int32_t row) { return row == 0; });
}

int TPosTbl::SaveText(const std::string& path, int mode) const
{
    // Mode 1 writes commas and other modes semicolons between the fields.
    const char separator = mode == 1 ? ',' : ';';
    std::string text;
    bool first = true;
    for (int32_t id : columns_) {
        if (id < 0 || id >= kPosColumnCount)
            continue;
        if (!first)
            text += separator;
        text += PosColumnTitle(id);
        first = false;
    }
    text += '\n';
    // Counting positions instead of rows keeps the blank row of an empty table out of the file.
    for (int32_t row = 1; row <= positionCount_; ++row) {
        for (size_t col = 0; col < columns_.size(); ++col) {
            if (col > 0)
                text += separator;
            // Grouping commas would split an amount into two fields, so "1,234.50" is written as
            // 1234.50.
            text += WithoutCommas(Cell(static_cast<int32_t>(col), row));
        }
        text += '\n';
    }
    // Binary mode keeps the line ends as they are built above, and an existing file is replaced. A
    // path that cannot be opened leaves the stream failed, which gives -1.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    return file.good() ? 0 : -1;
}
