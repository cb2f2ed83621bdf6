/*
 * Turns one product record into the texts, colours and sizes of the price detail grids.
 * ShownProduct copies the record out of the price list, and the table builders then format it cell
 * by cell into a TCellTexts. Prices and quantities are written only when the product's trade class
 * is enabled; titles and some static rows are filled regardless. Row numbers are the link between
 * builders: DetailTitles and DetailValues must keep the same order, and data rows of the other
 * grids start below a header in row 0. BrokerQueueCellStyle, BrokerQueueHint and LinkedCodesOf
 * work back from finished cell texts, so they depend on the format written there.
 */
#include "prices/Detailgrids.h"

#include "core/Brokerlist.h"
#include "core/Kvttimer.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "links/Pricetext.h"
#include "links/Valuetext.h"
#include "prices/Pricecells.h"
#include "prices/Quotegrids.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// At() returns a reference, so a cell outside the table needs an empty string that outlives the
// call.
const std::string kDtEmpty;

// Everything a product's cells need besides the record.
struct TDtBasis {
    // True when the trade class is enabled, that is, when price cells may be filled; false leaves
    // them blank.
    bool gated = false;
    int32_t decimals = 0;
    double multiplier = 0;
};

TDtBasis DtBasisOf(const TProduct& p)
{
    // An underlying takes its decimals from Flag147, other products from Decimals. Formatting code
    // should use this result rather than read Decimals itself.
    return {IsTradeClassEnabled(p.InstrumentCode, p.ProductType),
            p.ProductType == kProdUnderlying ? p.Flag147 : p.Decimals, GetTradeClassMultiplier(p)};
}

std::string DtField(const char* field, size_t size)
{
    // strnlen stops at the array's end, so a field that fills its array without a terminating zero
    // is still read within bounds.
    return std::string(field, strnlen(field, size));
}

std::string DtJoined(std::string text, const std::string& extra)
{
    // The slash appears only with a second value: 21040 and 21045 give "21040/21045", while 3 and
    // an empty text give "3".
    return extra.empty() ? text : text + "/" + extra;
}

} // namespace

// Negative sizes become 0, giving an empty table. cells_ is sized from cols_ and rows_, so both
// must stay declared before it in the class.
TCellTexts::TCellTexts(int32_t cols, int32_t rows)
    : cols_(std::max(cols, 0)), rows_(std::max(rows, 0)), cells_(size_t(cols_) * size_t(rows_))
{
}

const std::string& TCellTexts::At(int32_t col, int32_t row) const
{
    // The column needs its own check: a column equal to cols_ would otherwise land on the first
    // cell of the next row.
    if (col < 0 || row < 0 || col >= cols_ || row >= rows_)
        return kDtEmpty;
    return cells_[size_t(row) * size_t(cols_) + size_t(col)];
}

void TCellTexts::Set(int32_t col, int32_t row, std::string text)
{
    if (col >= 0 && row >= 0 && col < cols_ && row < rows_)
        cells_[size_t(row) * size_t(cols_) + size_t(col)] = std::move(text);
}

TShownProduct ShownProduct(const std::string& code)
{
    TShownProduct shown;
    shown.named = !code.empty();
    if (!PriceList || code.empty())
        return shown;
    char key[kCodeSize];
    qm::CopyCode(key, code.c_str());
    if (const TProduct* found = PriceList->FindRecord(key)) {
        // Takes a copy, so the caller's texts stay consistent with each other even if the list's
        // record changes later.
        shown.record = *found;
        shown.known = true;
    }
    return shown;
}

// --- Statistics ---------------------------------------------------------------

TCellTexts DetailTitles(uint8_t productType)
{
    // These fill rows 0 to 13. DetailValues writes the same rows by literal number, so inserting
    // or moving a title here means renumbering there.
    static constexpr TextId kFixedTitles[] = {
        txt::State,    txt::Nominal,      txt::Last,       txt::LQty,   txt::High,   txt::Low, txt::Open,
        txt::PrvClose, txt::PriceListChg, txt::ChgPercent, txt::Volume, txt::Trnovr, txt::Lot, txt::Tick};
    TCellTexts titles(1, kDetailRows);
    int32_t row = 0;
    for (TextId id : kFixedTitles)
        titles.Set(0, row++, GetLangText(id));
    std::vector<TextId> typeTitles;
    // These titles continue at row 14. Expiry, Strike, Opt and Ratio must keep the order in which
    // DtWriteTypeRows writes the values.
    switch (productType) {
    case kProdFuture:
    case kProdSpread:
        typeTitles = {txt::Expiry};
        break;
    case kProdOption:
    case kProdOption5:
    case kProdOptCombo:
        typeTitles = {txt::Expiry, txt::Strike, txt::Opt};
        break;
    case kProdWarrant:
    case kProdBullBearWarrant:
        typeTitles = {txt::Expiry, txt::Strike, txt::Opt, txt::Ratio};
        break;
    default:
        break;
    }
    for (TextId id : typeTitles)
        titles.Set(0, row++, GetLangText(id));
    return titles;
}

namespace {

std::string DtStateText(const TShownProduct& shown, bool listComplete, int32_t businessDate)
{
    const TProduct& p = shown.record;
    // While the list is still loading a missing code may yet arrive, so the state stays blank
    // until it is complete.
    if (!shown.known)
        return listComplete && shown.named ? "???" : "";
    // Dates are yyyymmdd numbers and compare directly: 20261211 is before 20261214. A date of 0
    // means no expiry, and a product expiring on the business date itself is not expired yet. The
    // test comes first, so expiry wins over a suspension or an open session.
    if (p.ExpiryDate != 0 && p.ExpiryDate < businessDate)
        return GetLangText(txt::Exp);
    if (IsSuspended(p))
        return GetLangText(txt::DetailSusp);
    return SessionStatusText(p.SessionCode);
}

std::string DtPrevCloseText(const TProduct& p, int32_t decimals)
{
    std::string text = PriceStr(p.PrevClose, decimals);
    // Without a close date only the price is shown; otherwise month and day follow it, such as
    // "(12/11)".
    if (CloseDateOf(p) != 0) {
        uint16_t year = 0, month = 0, day = 0;
        SplitDate(CloseDateOf(p), &year, &month, &day);
        char date[16];
        std::snprintf(date, sizeof date, "(%02d/%02d)", int{month}, int{day});
        text += date;
    }
    return text;
}

// Rows 14 to 17 by product type.
void DtWriteTypeRows(const TProduct& p, int32_t decimals, TCellTexts& values)
{
    std::vector<std::string> rows;
    switch (p.ProductType) {
    case kProdFuture:
    case kProdSpread:
        rows = {IntDateStr(p.ExpiryDate)};
        break;
    case kProdOption:
    case kProdOption5:
        rows = {IntDateStr(p.ExpiryDate), PriceStr(p.StrikePrice, decimals), CallPutText(p.CallPut)};
        break;
    case kProdStock:
        rows = {DateStr(p.StockNumber223), QtyStrComma3(p.StockFigure221), QtyStrComma3(p.StockFigure222),
                QtyStrComma3(p.StockPrice224)};
        break;
    case kProdWarrant:
    case kProdBullBearWarrant:
        // The ratio is cut to a whole number, 10.7 to 10. The range check must precede the cast,
        // because converting a floating value outside uint32_t is undefined; such values, zero and
        // NaN all give 0.
        rows = {IntDateStr(p.ExpiryDate), PriceStr(p.StrikePrice, decimals), CallPutText(p.CallPut),
                ValueShortStr(p.Ratio > 0 && p.Ratio < 4294967296.0 ? uint32_t(p.Ratio) : 0)};
        break;
    case kProdBond:
        rows = {IntDateStr(p.ExpiryDate), QtyStrComma3(p.Coupon), QtyStrComma3(p.FaceValue),
                QtyStrComma3(p.Yield)};
        break;
    case kProdTrust:
        rows = {QtyStrComma3(p.Nav), DateStr(p.NavDate)};
        break;
    default:
        break;
    }
    // The longest list has four entries and ends at row 17, inside the table's 20 rows.
    for (size_t i = 0; i < rows.size(); ++i)
        values.Set(0, 14 + int32_t(i), rows[i]);
}

} // namespace

TCellTexts DetailValues(const TShownProduct& shown, bool productListComplete, int32_t businessDate)
{
    TCellTexts values(1, kDetailRows);
    // The state is written before the early return, as it is the one cell an unknown product can
    // have.
    values.Set(0, 0, DtStateText(shown, productListComplete, businessDate));
    if (!shown.known)
        return values;
    const TProduct& p = shown.record;
    const TDtBasis basis = DtBasisOf(p);
    const int32_t d = basis.decimals;
    // For a disabled trade class rows 1 to 11 stay blank, while the state, lot, tick and type rows
    // are still written.
    if (basis.gated) {
        // The change is measured from the nominal price, or from the last trade when there is
        // none. Row 1 shows the nominal price itself, without this fallback.
        const int32_t nominal = p.NominalPrice != 0 ? p.NominalPrice : p.TradePrice[0];
        int32_t change = 0;
        double ratio = 0;
        // The guard avoids a division by zero and a meaningless change against a missing price.
        // With 21050 and a previous close of 21000 the change is 50 and the ratio 50 / 21000,
        // shown as 0.24%.
        if (nominal != 0 && p.PrevClose != 0) {
            change = nominal - p.PrevClose;
            ratio = double(change) / double(p.PrevClose);
        }
        values.Set(0, 1, PriceStr(p.NominalPrice, d));
        // The last trade is joined with EqPrice, and the row below joins the matching quantities
        // in the same way.
        values.Set(0, 2, DtJoined(PriceStr(p.TradePrice[0], d), PriceStr(p.EqPrice, d)));
        values.Set(0, 3,
                   DtJoined(ScaledValueStr(p.TradeQty[0], basis.multiplier),
                            ScaledValueStr(p.EqVolume, basis.multiplier)));
        values.Set(0, 4, PriceStr(p.HighPrice, d));
        values.Set(0, 5, PriceStr(p.LowPrice, d));
        values.Set(0, 6, PriceStr(p.OpenPrice, d));
        values.Set(0, 7, DtPrevCloseText(p, d));
        values.Set(0, 8, PriceStr(change, d));
        values.Set(0, 9, PercentStr2(ratio));
        values.Set(0, 10, ScaledInt64Str(p.Volume, basis.multiplier));
        values.Set(0, 11, Int64ShortStr(p.Turnover));
    }
    values.Set(0, 12, ScaledQtyStr(p.LotSize, basis.multiplier));
    values.Set(0, 13, PriceStr(GetProductTick(p), d));
    DtWriteTypeRows(p, d, values);
    return values;
}

// --- Bid/ask and last trades ---------------------------------------------------

int32_t QuoteGridRows(bool newPriceMode)
{
    // One header row plus ten levels in the new price mode, or five otherwise.
    return newPriceMode ? 11 : 6;
}

TCellTexts BidAskTexts(const TProduct& p, bool newPriceMode)
{
    TCellTexts texts(kBidAskCols, QuoteGridRows(newPriceMode));
    const TDtBasis basis = DtBasisOf(p);
    if (!basis.gated)
        return texts;
    // A price of 0 means no price and stays blank. INT32_MAX comes out as "AO", so callers must
    // pass the raw value on rather than filter it.
    const auto price = [&](int32_t value) {
        return value != 0 ? FormatPriceOrAO(value, basis.decimals) : std::string();
    };
    const auto quantity = [&](int32_t value) {
        return value != 0 ? FormatTurnover(value, basis.multiplier) : std::string();
    };
    // The header shows a best price only when there is quantity behind it. The level rows below
    // print the price even when the quantity is 0.
    if (p.BidQty[0] != 0)
        texts.Set(2, 0, price(p.BidPrice[0]));
    if (p.AskQty[0] != 0)
        texts.Set(3, 0, price(p.AskPrice[0]));
    // The level count is capped by the table: 14 reported levels fill ten rows in the new mode.
    // Three reported levels still show five, so the arrays are read past BidLevels.
    const int32_t levels = std::min(QuoteGridLevels(newPriceMode, p.BidLevels), texts.Rows() - 1);
    for (int32_t i = 0; i < levels; ++i) {
        texts.Set(0, 1 + i, OrderCountText(p.BidOrders[i]));
        texts.Set(1, 1 + i, quantity(p.BidQty[i]));
        texts.Set(2, 1 + i, price(p.BidPrice[i]));
        texts.Set(3, 1 + i, price(p.AskPrice[i]));
        texts.Set(4, 1 + i, quantity(p.AskQty[i]));
        texts.Set(5, 1 + i, OrderCountText(p.AskOrders[i]));
    }
    return texts;
}

int32_t LastTradeCount(const TProduct& p)
{
    int32_t count = 0;
    // The bound is tested before the price, so a full array is not read past its end. Counting
    // stops at the first zero price; trades behind a gap are not counted.
    while (count < kDepthLevels && p.TradePrice[count] != 0)
        ++count;
    return count;
}

TCellTexts LastTradeTexts(const TProduct& p, bool newPriceMode)
{
    TCellTexts texts(kLastTradeCols, QuoteGridRows(newPriceMode));
    texts.Set(0, 0, GetLangText(txt::Last));
    const TDtBasis basis = DtBasisOf(p);
    if (!basis.gated)
        return texts;
    const int32_t levels = std::min(QuoteGridLevels(newPriceMode, LastTradeCount(p)), texts.Rows() - 1);
    for (int32_t i = 0; i < levels; ++i) {
        // The level count can exceed the number of trades, and without this skip the spare rows
        // would get a time text.
        if (p.TradePrice[i] == 0)
            continue;
        texts.Set(0, 1 + i, TradeTimeText(p.TradeTime[i]));
        texts.Set(1, 1 + i, p.TradeQty[i] != 0 ? FormatTurnover(p.TradeQty[i], basis.multiplier) : "");
        texts.Set(2, 1 + i, PriceStr(p.TradePrice[i], basis.decimals));
    }
    return texts;
}

// --- Broker queue ---------------------------------------------------------------

TCellTexts BrokerQueueTexts(const TProduct& p)
{
    TCellTexts texts(kQueueCols, kQueueRows);
    texts.Set(0, 0, GetLangText(txt::BidOrders));
    texts.Set(4, 0, GetLangText(txt::AskOrders));
    // Both titles are already set, so a disabled trade class shows an empty queue under its
    // headings.
    if (!IsTradeClassEnabled(p.InstrumentCode, p.ProductType))
        return texts;
    // BrokerQueueCell gives an entry's place within one side's four columns, and the ask side adds
    // 4. The fortieth entry lands in column 3 of row 10 for bids and column 7 for asks.
    for (int32_t i = 0; i < kBrokerQueueSize; ++i) {
        const TQueueCell cell = BrokerQueueCell(i);
        texts.Set(cell.colOffset, cell.row, BrokerQueueText('B', p.BidBrokerQueue[i]));
        texts.Set(4 + cell.colOffset, cell.row, BrokerQueueText('S', p.AskBrokerQueue[i]));
    }
    return texts;
}

TQueueCellStyle BrokerQueueCellStyle(int32_t col, const std::string& text)
{
    TQueueCellStyle style;
    style.side = col < 4 ? 'B' : 'S';
    // Markers must be recognised before the number is parsed: atoi would read "-2s" as -2 and look
    // up a broker colour for it.
    if (IsQueueMarker(text)) {
        style.bold = true;
        style.background = style.side == 'B' ? kBidMarkerColor : kAskMarkerColor;
    } else if (!text.empty()) {
        // atoi reads base ten, so the leading zero of "0139" is harmless and gives broker 139. A
        // broker without a colour gives -1, the grid's own background.
        style.background = GetBrokerColor(std::atoi(text.c_str()));
    }
    return style;
}

std::string BrokerQueueHint(const std::string& text)
{
    if (text.empty() || IsQueueMarker(text))
        return {};
    const int16_t number = static_cast<int16_t>(std::atoi(text.c_str()));
    // Text that does not parse to a positive broker number gets no hint, which differs from "n/a"
    // for a number whose name is not known.
    if (number <= 0)
        return {};
    const std::string name = GetBrokerName(number);
    return name.empty() ? "n/a" : name;
}

// --- Linked securities ------------------------------------------------------------

TCellTexts LinkedCodeTexts(const TProduct& p)
{
    // A negative count is treated as 0, which leaves only the header row.
    const int32_t count = std::max<int32_t>(p.LinkedCount, 0);
    // Rounds up to whole rows: 7 codes need (7 + 2) / 3 = 3 rows, and 130 would need 44 but stop
    // at 40.
    const int32_t rows = std::min((count + kLinkedCols - 1) / kLinkedCols, kLinkedMaxRows);
    TCellTexts texts(kLinkedCols, rows + 1);
    texts.Set(0, 0, GetLangText(txt::LinkedSecurites));
    // Both limits matter: the count ends a partly filled last row, and the row limit stops at 120
    // codes.
    for (int32_t i = 0; i < rows * kLinkedCols && i < count; ++i) {
        const TLinkedCodeData* entry =
            LinkedCodeList
                ? static_cast<const TLinkedCodeData*>(LinkedCodeList->At(int32_t(p.LinkedFirst) + i))
                : nullptr;
        // An index the list cannot serve leaves its cell blank, and LinkedCodesOf later skips it.
        if (entry)
            texts.Set(i % kLinkedCols, 1 + i / kLinkedCols, qm::CodeText(entry->LinkedCode));
    }
    return texts;
}

std::vector<std::string> LinkedCodesOf(const TCellTexts& texts)
{
    std::vector<std::string> codes;
    // Starts at row 1 because row 0 holds the title, which would otherwise be returned as a code.
    for (int32_t row = 1; row < texts.Rows(); ++row)
        for (int32_t col = 0; col < texts.Cols(); ++col)
            if (!texts.At(col, row).empty())
                codes.push_back(texts.At(col, row));
    return codes;
}

// --- Price source line --------------------------------------------------------------

TPriceSourceLine PriceSourceLine(const TShownProduct& shown, int32_t remainingSnapshots)
{
    TPriceSourceLine line;
    if (!shown.known)
        return line;
    const TProduct& p = shown.record;
    char text[512];
    // Each inserted text is cut to 100 characters, so the pieces fit the buffer. The spaces and
    // dashes are part of the line: with a remark and a count it reads "  Delayed -- Note,
    // [Remaining:0]".
    std::snprintf(text, sizeof text, "  %.100s ", DtField(p.StatusText, sizeof p.StatusText).c_str());
    line.source = text;
    const std::string remark = DtField(p.NoteText, sizeof p.NoteText);
    if (p.ShowNote != 0 && !remark.empty()) {
        std::snprintf(text, sizeof text, "-- %.100s,  ", remark.c_str());
        line.source += text;
    }
    // The count and the snapshot control belong to this mode only. At 0 remaining the control is
    // still shown but disabled.
    if (p.Mode614 == kModeRemaining) {
        std::snprintf(text, sizeof text, "[%.100s:%d]", GetLangText(txt::Remaining), remainingSnapshots);
        line.source += text;
        line.snapshotShown = true;
        line.snapshotEnabled = remainingSnapshots > 0;
    }
    if (p.UpdateSeq >= 1) { // the time the last price update carried
        char time[32];
        std::snprintf(text, sizeof text, "%s:%s   ", GetLangText(txt::LastUpdated),
                      FormatTime(p.UpdateSeq, time, sizeof time));
        line.updated = text;
    }
    return line;
}

// --- Sizes ----------------------------------------------------------------------------

TGridNatural NaturalGridSize(TDetailGrid grid, int32_t fontSize, int32_t cols, int32_t rows)
{
    const int32_t s = fontSize;
    // A row is 9 taller than the font size, so 20 rows at size 10 ask for 380.
    const int32_t height = (s + 9) * rows;
    switch (grid) {
    case TDetailGrid::Detail:
        // The minimum of 180 takes effect for two columns at size 10, which would give only 160.
        return {std::max(cols * s * 8, 180), height};
    case TDetailGrid::BidAsk:
        return {cols * s * 5, height};
    case TDetailGrid::Last:
        // lround rounds halves away from zero: three columns at size 9 give 175.5 and so 176.
        return {int32_t(std::lround(cols * s * 6.5)), height};
    case TDetailGrid::OrderQ:
        // The width ignores the column count here, and the Related grid's height ignores its row
        // count. A longer list of linked codes therefore does not ask for more room.
        return {s * 30, height};
    case TDetailGrid::Related:
        return {cols * s * 7, s * 11 + 99};
    }
    return {};
}

int32_t ClampGridFont(int32_t size)
{
    return std::clamp(size, kMinGridFont, kMaxGridFont);
}

int32_t ZoomGridFont(int32_t size, int32_t step)
{
    // A step that would cross a limit is dropped whole instead of being cut: 21 plus 2 stays 21,
    // where ClampGridFont would give 22.
    const int32_t next = size + step;
    return next < kMinGridFont || next > kMaxGridFont ? size : next;
}

std::vector<int32_t> BidAskColumnWidths(int32_t gridWidth)
{
    const int32_t w = gridWidth / 6;
    // The offsets cancel out, so the six columns add up to 6 * w; up to 5 units of the grid width
    // remain over from the division.
    std::vector<int32_t> widths{w - 15, w, w + 15, w + 15, w, w - 15};
    // Below a grid width of 90 the outer columns would turn negative: 60 gives w = 10 and -5,
    // which becomes 0.
    for (int32_t& width : widths)
        width = std::max(width, 0);
    return widths;
}
