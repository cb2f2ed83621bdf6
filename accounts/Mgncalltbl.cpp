/*
 * Turns the records of a margin call account list into rows of cell texts, and serves the grid's
 * titles, colours and sorting from them. The list kind picks the list and the default columns;
 * Refresh then fills one row per record, with a text for each column id, shown or not.
 * UpdateChanged rewrites single rows, or refreshes when the list's structure changed. Sorting
 * moves the rows but not the list, so rows and records are matched by account and not by index.
 * Row numbers to redraw gather in changedRows_ until TakeChangedRows hands them out.
 */
#include "accounts/Mgncalltbl.h"

#include "accounts/Fixstr.h"
#include "core/Commondata.h"
#include "core/Kvttimer.h"
#include "core/Langconv.h"
#include "core/Langtext.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "dealer/Accmgndata.h"
#include "links/Accvalue.h"
#include "links/Mccdata.h"
#include "links/Valuetext.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <tuple>

namespace {

constexpr TColor kMgnWindowColour = static_cast<TColor>(0x80000005u);
constexpr TColor kMgnBlack = 0x000000;
// TColor keeps blue in the high byte and red in the low one, so 0xFF0000 is blue.
constexpr TColor kMgnBlue = 0xFF0000;
constexpr TColor kMgnGreen = 0x008000;
// System colours whose band takes black text: window, menu, highlight
// text, caption text and button highlight.
constexpr TColor kMgnLightSystemColours[] = {
    static_cast<TColor>(0x80000005u), static_cast<TColor>(0x80000004u), static_cast<TColor>(0x8000000Eu),
    static_cast<TColor>(0x80000009u), static_cast<TColor>(0x80000014u)};

// The rights are asked anew on each call, so a changed right shows at the next fill without any
// reset here.
bool ShowDeriv()
{
    return HasRight(Right::Derivatives);
}
bool ShowOption()
{
    return HasRight(Right::OptionPositions);
}
bool ShowSec()
{
    return HasRight(Right::Securities);
}
bool ProjectedOvernight()
{
    return HasRight(Right::ProjectedMargins);
}

std::string MgnAmount(double value)
{
    return IsNoValue(value) ? "???" : AmountStrComma(value);
}
// Zero and negative values are not tiny: 0.0005 is, 0 is not.
bool Tiny(double value)
{
    return value > 0 && value < 0.001;
}
// An amount left empty when it is tiny.
std::string MgnAmountOrEmpty(double value)
{
    return Tiny(value) ? "" : MgnAmount(value);
}
// Tells a level that is nearly zero from one that could not be worked out: 0.0005 gives "0%",
// while exactly 0, which FillRow sets for a missing margin, gives "-".
std::string MgnLevelText(double level)
{
    if (Tiny(level))
        return "0%";
    return level == 0 ? "-" : PercentStr1(level);
}
// Unlike a margin level, a ratio of exactly 0 (no loan, or nothing to divide by) leaves the cell
// empty.
std::string MgnLoanRatioText(double ratio)
{
    if (Tiny(ratio))
        return "0%";
    if (ratio == 0)
        return "";
    return IsNoValue(ratio) ? "???" : PercentStr1(ratio);
}
// A limit of 0 stands for no limit.
std::string MgnLimitText(double value)
{
    return value == 0 ? GetLangText(txt::Unlimited) : MgnAmount(value);
}

// The range check guards the five-entry table; any other level gives an empty text.
std::string MgnCtrlLevelText(int8_t level)
{
    static constexpr TextId kLevels[] = {txt::MarginCallNormal, txt::DisableTrade, txt::ClientSusp,
                                         txt::AccFrozen, txt::ClientOnly};
    return level >= 0 && level <= 4 ? GetLangText(kLevels[level]) : "";
}

// The leading number of a "%" text.
double LeadingNumber(const std::string& text)
{
    return std::strtod(text.c_str(), nullptr);
}
bool EndsInPercent(const std::string& text)
{
    return !text.empty() && text.back() == '%';
}

double FinancialValue(const std::string& text)
{
    std::string digits;
    for (char c : text)
        if (c != ',')
            digits += c;
    return std::strtod(digits.c_str(), nullptr);
}

// A sort key never NaN, which no order could place.
double SortNumber(double value)
{
    return std::isnan(value) ? 0 : value;
}

// The whole text must be used up by the number: "12" passes, "12A" and an empty text do not.
bool MgnIsNumber(const std::string& text)
{
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    return !text.empty() && end != nullptr && *end == '\0';
}

// Ratios are fractions, so 0.25 stands for 25%.
struct TLoanFigures {
    double marketRatio = 0;
    double marginableRatio = 0;
};

// The loan is the negated sum of the account's cash side. A cash balance of -500 with the other
// figures 0 gives a loan of 500, and against a market value of 2000 a ratio of 0.25. Without the
// securities right both ratios stay 0.
TLoanFigures LoanFigures(const TAccMgnData& m)
{
    TLoanFigures f;
    if (!ShowSec())
        return f;
    double loan = 0;
    if (IsNoValue(m.CashBalance) || IsNoValue(m.Fig620) || IsNoValue(m.Fee) || IsNoValue(m.CurIM))
        loan = kNoValue;
    else
        loan = -(m.CashBalance + m.Fig620 - m.Fee + m.CreditGranted + m.ProfitLoss - m.CurIM);
    // The no-value test comes before the division, so the marker is passed on and never used as a
    // number. An account without a loan, or a divisor of 0, gives 0.
    const auto ratio = [loan](double divisor) {
        if (IsNoValue(loan) || IsNoValue(divisor))
            return kNoValue;
        return divisor == 0 || loan <= 0 ? 0.0 : loan / divisor;
    };
    f.marketRatio = ratio(m.MarketValue);
    f.marginableRatio = ratio(m.Fig621);
    return f;
}

} // namespace

// Ids not named here, the amounts among them, fall to Financial, which reads the text as a number
// with commas.
TMgnSortStyle MgnCallSortStyle(int32_t id)
{
    switch (id) {
    case mcAccount:
    case mcName:
    case mcCcy:
    case mcPeriod:
        return TMgnSortStyle::Alphabetic;
    case mcNo:
    case mcAE:
    case mcNAV:
    case mcCtrlLevel:
    case mcUpdated:
    case mcMgnClass:
        return TMgnSortStyle::Automatic;
    case mcLevel:
    case mcRawLevel:
        return TMgnSortStyle::Custom;
    default:
        return TMgnSortStyle::Financial;
    }
}

// Percentages compare by number, so "9.5%" comes before "12%". An empty text goes before a
// percentage and any other text after it; two texts without a percent sign count as equal.
int MgnCallCompare(const std::string& a, const std::string& b)
{
    const bool pa = EndsInPercent(a), pb = EndsInPercent(b);
    if (pa && pb) {
        const double x = LeadingNumber(a), y = LeadingNumber(b);
        return x > y ? 1 : x < y ? -1 : 0;
    }
    if (pb)
        return a.empty() ? -1 : 1;
    if (pa)
        return b.empty() ? 1 : -1;
    return 0;
}

// Kinds 1 and 2 share one list and differ in the order of the level columns and in the figure that
// the record supplies. A kind without a list gives -1, which List turns into null.
int32_t MgnCallListIndex(int32_t kind)
{
    switch (kind) {
    case 1:
    case 2:
        return 0;
    case 3:
        return 2;
    case 4:
        return 3;
    default:
        return -1;
    }
}

// Even with no records the table starts with one blank row.
TMgnCallAccTbl::TMgnCallAccTbl()
{
    DefaultColumns();
    SetRowCount(0);
}

// Kind and follow must be stored first, because both calls below go through Kind(). A column
// choice made earlier is replaced by the defaults of the new kind.
void TMgnCallAccTbl::SetList(int32_t kind, bool follow)
{
    kind_ = kind;
    follow_ = follow;
    DefaultColumns();
    Refresh();
}

// While following, the global kind is read on each call, so the list can change between two calls;
// the shown columns stay as they are until DefaultColumns or SetColumns runs.
int32_t TMgnCallAccTbl::Kind() const
{
    return follow_ ? MgnCallListKind : kind_;
}

TBaseUpdatedList* TMgnCallAccTbl::List() const
{
    const int32_t index = MgnCallListIndex(Kind());
    return index < 0 ? nullptr : MgnCallAccList[index].get();
}

// The cast relies on the margin call lists holding TMgnCallAcc records. Callers must expect null,
// both without a list and for a missing record.
const TMgnCallAcc* TMgnCallAccTbl::Record(int32_t index) const
{
    TBaseUpdatedList* list = List();
    return list == nullptr ? nullptr : static_cast<const TMgnCallAcc*>(list->At(index));
}

void TMgnCallAccTbl::DefaultColumns()
{
    lockCount = 0;
    const int32_t kind = Kind();
    const bool ovn = ProjectedOvernight();
    std::vector<int32_t> ids = {mcNo, mcAccount, mcName};
    // The figure the list itself supplies comes first: the level for kinds 1 and 3, the raw level
    // for kinds 2 and 4.
    if (kind == 1 || kind == 3 || kind == 0 || kind == -1)
        ids.insert(ids.end(), {mcLevel, mcRawLevel});
    else if (kind == 2 || kind == 4)
        ids.insert(ids.end(), {mcRawLevel, mcLevel});
    ids.insert(ids.end(), {mcCcy, mcBuyingPower, mcNAV, mcCall});
    if (ovn)
        ids.push_back(mcPrjOvnCall);
    ids.insert(ids.end(), {mcUnpresented, mcPL, mcIMargin, mcMMargin});
    if (ovn)
        ids.push_back(mcPrjOvnMargin);
    ids.insert(ids.end(), {mcPeriod, mcTotalCash, mcCashBalance, mcTransAmount, mcCredit, mcTradingLimit,
                           mcFee, mcMgnClass});
    // Also true for kinds 0 and -1; the loan lists, 3 and 4, do not get this column.
    if ((ShowDeriv() || ShowOption()) && kind <= 2)
        ids.push_back(mcMaxMargin);
    ids.insert(ids.end(), {mcCtrlLevel, mcAE, mcUpdated});
    shownIds_ = ids;
    defaultIds_ = ids;
}

// An empty choice means the defaults, and a longer one than there are columns is cut. The ids are
// not checked here; Cell gives an empty text for one out of range.
void TMgnCallAccTbl::SetColumns(const std::vector<int32_t>& ids)
{
    if (ids.empty()) {
        DefaultColumns();
        return;
    }
    shownIds_.assign(ids.begin(), ids.begin() + std::min<size_t>(ids.size(), kMgnCallColumnCount));
}

// The rows already hold the texts of hidden columns too; Refresh fills them again in list order
// and marks them for redrawing.
void TMgnCallAccTbl::ApplyColumns(const std::vector<int32_t>& ids)
{
    SetColumns(ids);
    Refresh();
}

// Without the projected margin right the two overnight columns are not offered: 27 becomes 25, and
// 26 becomes 24 for a loan list.
int32_t TMgnCallAccTbl::OfferedColumnCount() const
{
    const int32_t all = LoanKind() ? 26 : 27;
    return ProjectedOvernight() ? all : all - 2;
}

// Some ids change their meaning with the list, and the captions must match what FillRow puts
// there: on a loan list mcPL is the market value, mcIMargin the marginable value and mcMMargin the
// loan limit. Where both apply, the loan caption wins over the overnight one.
std::string TMgnCallAccTbl::Title(int32_t id) const
{
    const bool loan = LoanKind();
    const bool ovn = ProjectedOvernight();
    switch (id) {
    case mcNo:
        return GetLangText(txt::MarginCallNo);
    case mcAccount:
        return GetLangText(txt::MarginCallAccount);
    case mcName:
        return GetLangText(txt::MarginCallName);
    case mcAE:
        return GetLangText(txt::MarginCallAe);
    case mcCcy:
        return GetLangText(txt::MarginCallCcy);
    case mcCall:
        return GetLangText(ovn ? txt::CurrentCall : txt::MarginCallCall);
    case mcBuyingPower:
        return GetLangText(txt::MarginCallBuyingPower);
    case mcPeriod:
        return GetLangText(txt::MarginCallPeriod);
    case mcTotalCash:
        return GetLangText(txt::TotalCash);
    case mcCashBalance:
        return GetLangText(txt::CashBalance);
    case mcCredit:
        return GetLangText(txt::MarginCallCreditGranted);
    case mcNAV:
        return GetLangText(txt::Nav);
    case mcTransAmount:
        return GetLangText(txt::TransactionAmount);
    case mcFee:
        return GetLangText(txt::Fee);
    case mcCtrlLevel:
        return GetLangText(txt::MarginCallCtrlLevel);
    case mcUpdated:
        return GetLangText(txt::Updated);
    case mcMgnClass:
        return GetLangText(txt::MgnClass);
    case mcUnpresented:
        return GetLangText(txt::Unpresented);
    case mcTradingLimit:
        return GetLangText(txt::MarginCallTradingLimit);
    case mcLevel:
        return GetLangText(loan ? txt::LoanMarketPercent : txt::MarginLevel);
    case mcRawLevel:
        return GetLangText(loan ? txt::LoanMarginablePercent : ovn ? txt::PrjOvnMgnLevel : txt::RawMgnLevel);
    case mcPL:
        return GetLangText(loan ? txt::MarginCallMktVal : txt::MarginCallPL);
    case mcIMargin:
        return GetLangText(loan  ? txt::MarginCallMarginableValue
                           : ovn ? txt::CurrentIMargin
                                 : txt::InitialMargin);
    case mcMMargin:
        return GetLangText(loan  ? txt::MarginCallMaxLoanLimit
                           : ovn ? txt::CurrentMMargin
                                 : txt::MaintenanceMargin);
    case mcMaxMargin:
        return GetLangText(txt::MaxMgn);
    case mcPrjOvnMargin:
        return ovn ? GetLangText(txt::PrjOvnMargin) : "";
    case mcPrjOvnCall:
        return ovn ? GetLangText(txt::PrjOvnCall) : "";
    default:
        return "";
    }
}

int32_t TMgnCallAccTbl::PosOfColumn(int32_t id) const
{
    const auto found = std::find(shownIds_.begin(), shownIds_.end(), id);
    return found == shownIds_.end() ? -1 : static_cast<int32_t>(found - shownIds_.begin());
}

// rows_ never becomes empty: 0 records give recordCount_ 0 and one blank row. Code that must skip
// this blank row has to use recordCount_.
void TMgnCallAccTbl::SetRowCount(int32_t records)
{
    recordCount_ = records;
    rows_.assign(std::max(records, 1), Row{});
}

// Rebuilds in list order, so an earlier sort is lost, and restarts the changed rows.
void TMgnCallAccTbl::Refresh()
{
    TBaseUpdatedList* list = List();
    if (list == nullptr) {
        SetRowCount(0);
        changedRows_.clear();
        // Row 1 is the blank row left by SetRowCount, which must still be redrawn over the old
        // texts.
        changedRows_.push_back(1);
        return;
    }
    SetRowCount(list->Count());
    changedRows_.clear();
    for (int32_t i = 0; i < list->Count(); ++i) {
        // Filling ends at the first missing record; the rows after it stay blank.
        if (Record(i) == nullptr)
            break;
        rows_[i] = FillRow(i);
        changedRows_.push_back(i + 1);
    }
}

// Returns whether any row was written, so the caller knows if there is something to redraw.
bool TMgnCallAccTbl::UpdateChanged()
{
    TBaseUpdatedList* list = List();
    if (list == nullptr || !list->IsChanged())
        return false;
    if (list->IsStructureChanged()) {
        Refresh();
        return true;
    }
    bool written = false;
    for (int32_t i = 0; i < list->Count(); ++i) {
        const TMgnCallAcc* record = Record(i);
        if (record == nullptr || list->IsUpdated(i) <= 0)
            continue;
        // The record's index is no guide to its row after a sort. An account not found can take a
        // blank row; with no such row either, the record is passed over.
        const int32_t row = FindRowOfAccount(FixStr16(record->AccNo));
        if (row < 1)
            continue;
        rows_[row - 1] = FillRow(i);
        changedRows_.push_back(row);
        written = true;
    }
    return written;
}

// Works out the figures first, then writes texts for those that the rights, the list kind and the
// state of the data allow. Cells not written stay empty.
TMgnCallAccTbl::Row TMgnCallAccTbl::FillRow(int32_t index) const
{
    Row row{};
    const TMgnCallAcc* record = Record(index);
    if (record == nullptr)
        return row;
    const TAccMgnData& m = record->Margin;
    const int32_t kind = Kind();
    const bool loan = kind > 2;
    // Before the first update only the number, account, name, AE and level cells are filled.
    const bool loaded = m.UpdateTime != 0;
    const bool valid = m.CurIM >= 0 && m.CurMM >= 0;
    const bool derivOrOption = ShowDeriv() || ShowOption();

    // With an equity of 1200, a trading limit of 200 and an initial margin of 500, the numerator
    // is 1000, the level 2 (200%) and the buying power 700.
    double numerator = m.TotalEquity - m.TradingLimit;
    if (HasRight(Right::OptionValueInMarginLevel))
        numerator += m.Fig642;
    double buyingPower = m.TotalEquity - m.CurIM;
    // A margin under 0.005 gives level 0 instead of a division by nearly nothing.
    double level = m.CurIM < 0.005 ? 0 : numerator / m.CurIM;
    double rawLevel = m.ProjOvnMargin < 0.005 ? 0 : numerator / m.ProjOvnMargin;
    double call = m.CurrentCall;
    double prjOvnCall = m.ProjOvnCall;
    if (!valid)
        buyingPower = level = rawLevel = call = prjOvnCall = 0;
    TLoanFigures loanFigures = LoanFigures(m);
    // The record's own figure replaces the computed one, so the cell shows the number that RowBand
    // colours by. This has to follow the reset above, which would otherwise wipe it.
    switch (kind) {
    case 1:
        level = record->Figure1;
        break;
    case 2:
        rawLevel = record->Figure1;
        break;
    case 3:
        loanFigures.marketRatio = record->Figure1;
        break;
    case 4:
        loanFigures.marginableRatio = record->Figure1;
        break;
    default:
        break;
    }

    // The position in the list, not in the grid; it travels with the row when the table is sorted.
    row[mcNo] = std::to_string(index + 1);
    row[mcAccount] = FixStr16(record->AccNo);
    row[mcName] = ConvertServerText(FixStr40(m.AccName));
    row[mcAE] = FixStr16(m.AENo);
    if (loaded) {
        // The length is bounded by the field, which need not hold a terminator.
        row[mcCcy] = std::string(m.BaseCcy, strnlen(m.BaseCcy, sizeof m.BaseCcy));
        if (valid) {
            row[mcCall] = MgnAmountOrEmpty(call);
            row[mcBuyingPower] = MgnAmountOrEmpty(buyingPower);
            row[mcPrjOvnCall] = MgnAmountOrEmpty(prjOvnCall);
            if (derivOrOption) {
                row[mcPeriod] = MgnPeriodText(m.TradingPeriod);
                if (!loan) {
                    row[mcIMargin] = MgnAmountOrEmpty(m.CurIM);
                    row[mcMMargin] = MgnAmountOrEmpty(m.CurMM);
                }
            }
        }
        row[mcTotalCash] = MgnAmount(m.TotalCash);
        row[mcCashBalance] = MgnAmount(m.CashBalance);
        row[mcCredit] = MgnAmount(m.CreditGranted);
        row[mcNAV] = MgnAmount(m.NetAssetValue);
        row[mcTransAmount] = MgnAmount(m.TransAmount);
        row[mcFee] = MgnAmount(m.Fee);
        row[mcUnpresented] = MgnAmount(m.Unpresented);
        row[mcTradingLimit] = MgnAmount(m.TradingLimit);
        row[mcCtrlLevel] = MgnCtrlLevelText(m.ControlLevel);
        char time[16] = {};
        FormatTime(m.UpdateTime, time, sizeof time);
        row[mcUpdated] = time;
        row[mcMgnClass] = FixStr16(m.MarginClass);
        if (derivOrOption) {
            row[mcMaxMargin] = MgnLimitText(m.MaxMargin);
            // A negative projected margin leaves the cell empty.
            if (m.ProjOvnMargin >= 0)
                row[mcPrjOvnMargin] = MgnAmountOrEmpty(m.ProjOvnMargin);
        }
        // The same three cells carry securities figures on a loan list. On the other lists the two
        // margins were written above, and just the profit or loss is left to add.
        if (loan && ShowSec()) {
            row[mcPL] = MgnAmount(m.MarketValue);
            row[mcIMargin] = MgnAmount(m.MarginableValue);
            row[mcMMargin] = MgnLimitText(m.MaxLoanLimit);
        } else if (!loan && ShowDeriv()) {
            row[mcPL] = MgnAmount(m.ProfitLoss);
        }
    }
    // Outside the loaded check, because the list's own figure is there even when the margin data
    // is not.
    if (!loan) {
        row[mcLevel] = MgnLevelText(level);
        row[mcRawLevel] = MgnLevelText(rawLevel);
    } else if (!ShowSec()) {
        row[mcLevel] = row[mcRawLevel] = "-";
    } else {
        row[mcLevel] = MgnLoanRatioText(loanFigures.marketRatio);
        row[mcRawLevel] = MgnLoanRatioText(loanFigures.marginableRatio);
    }
    return row;
}

// Row 0 is the header and data rows count from 1, hence row - 1. Positions outside the table give
// an empty text.
std::string TMgnCallAccTbl::Cell(int32_t col, int32_t row) const
{
    if (col < 0 || col >= static_cast<int32_t>(shownIds_.size()) || row < 0 || row > DataRowCount())
        return "";
    const int32_t id = shownIds_[col];
    if (id < 0 || id >= kMgnCallColumnCount)
        return "";
    return row == 0 ? Title(id) : rows_[row - 1][id];
}

// Returns the account's row, else the last blank row, else -1. With the rows "A1", "" and "",
// looking for "B2" gives 3. The search goes on past blank rows, so a match further down still
// wins. Gives -1 while the account column is not shown.
int32_t TMgnCallAccTbl::FindRowOfAccount(const std::string& account) const
{
    if (PosOfColumn(mcAccount) < 0)
        return -1;
    const std::string key = account.substr(0, 16);
    int32_t empty = -1;
    for (int32_t i = 0; i < DataRowCount(); ++i) {
        const std::string& cell = rows_[i][mcAccount];
        if (cell.substr(0, 16) == key)
            return i + 1;
        if (cell.empty())
            empty = i + 1;
    }
    return empty;
}

// The swap empties the pending rows, so each entry is handed out once. A row can appear twice when
// several changes came before the call.
std::vector<int32_t> TMgnCallAccTbl::TakeChangedRows()
{
    std::vector<int32_t> rows;
    rows.swap(changedRows_);
    return rows;
}

// The levels must fall from first to last, since RowBand tests each value between one level and
// the next.
void TMgnCallAccTbl::SetLevelColours(const std::array<TColor, 6>& colours,
                                     const std::array<int32_t, 6>& levels)
{
    levelColours_ = colours;
    levels_ = levels;
    noColour_ = false;
}

// Turning the bands off also lets FigureFontColour colour the data rows.
void TMgnCallAccTbl::ClearLevelColours()
{
    noColour_ = true;
    levelColours_.fill(kMgnWindowColour);
    levels_.fill(0);
}

// Finds the row's record by account and places its figure among the levels. With levels 100, 80,
// 60, 40, 20 and 0, a figure of 0.755 becomes 75, which lies in band 1 (80 >= 75 > 60). A value
// above the first level has no band and gives -1.
int32_t TMgnCallAccTbl::RowBand(int32_t row) const
{
    TBaseUpdatedList* list = List();
    if (noColour_ || list == nullptr || list->Count() == 0 || row < 1 || row > DataRowCount())
        return -1;
    const std::string account = AccountOfRow(row);
    if (account.empty())
        return -1;
    for (int32_t i = 0; i < list->Count(); ++i) {
        const TMgnCallAcc* record = Record(i);
        if (record == nullptr || account != FixStr16(record->AccNo))
            continue;
        // Truncated toward zero; a figure beyond any level (or none) is kept in range.
        const double percent = std::isnan(record->Figure1) ? 0 : record->Figure1 * 100;
        // The clamp must come before the cast, since converting a double outside the range of
        // int64_t is undefined.
        const int64_t v = static_cast<int64_t>(std::clamp(percent, -1e15, 1e15));
        int32_t band = -1;
        for (int32_t b = 0; b < 5; ++b)
            if (levels_[b] >= v && v > levels_[b + 1])
                band = b;
        // The last band has no lower end: the lowest level itself and anything below it belong
        // here.
        if (v <= levels_[5])
            band = 5;
        return band;
    }
    return -1;
}

// Returns -1 when the row has no band colour.
TColor TMgnCallAccTbl::RowColour(int32_t row) const
{
    const int32_t band = RowBand(row);
    return band < 0 ? -1 : levelColours_[band];
}

// White and the light system colours take black text; any other background takes the window colour
// as its text colour.
TColor TMgnCallAccTbl::BandFontColour(TColor background)
{
    if (background == 0xFFFFFF)
        return kMgnBlack;
    for (TColor light : kMgnLightSystemColours)
        if (background == light)
            return kMgnBlack;
    return kMgnWindowColour;
}

// Applies to the header at all times, but to data rows only while the bands are off, so figure
// colours do not meet a band's background. -1 means no colour of its own.
TColor TMgnCallAccTbl::FigureFontColour(int32_t col, int32_t row) const
{
    if (row != 0 && !noColour_)
        return -1;
    if (col < 0 || col >= static_cast<int32_t>(shownIds_.size()))
        return -1;
    switch (shownIds_[col]) {
    case mcLevel:
    case mcRawLevel:
    case mcPL:
    case mcIMargin:
    case mcMMargin:
    case mcPrjOvnMargin:
        return LoanKind() ? kMgnGreen : kMgnBlue;
    case mcMaxMargin:
        return kMgnBlue;
    default:
        return -1;
    }
}

// Empty for the header, for rows outside the table and while the account column is hidden; RowBand
// and SortByColumn take that as no account.
std::string TMgnCallAccTbl::AccountOfRow(int32_t row) const
{
    if (PosOfColumn(mcAccount) < 0 || row < 1 || row > DataRowCount())
        return "";
    return rows_[row - 1][mcAccount].substr(0, 16);
}

// Sorts the filled rows by the column's texts and returns the row where the selected account now
// stands, or the given row when it cannot be followed.
int32_t TMgnCallAccTbl::SortByColumn(int32_t col, bool ascending, int32_t selectedRow)
{
    if (col < 0 || col >= static_cast<int32_t>(shownIds_.size()) || recordCount_ < 2)
        return selectedRow;
    // Read before the sort, as the row number means another account afterwards.
    const std::string kept = AccountOfRow(selectedRow);
    const int32_t id = shownIds_[col];
    const TMgnSortStyle style = MgnCallSortStyle(id);
    // Each style orders by a key, so that the order is a strict weak one as a
    // sort needs: percentages between empty cells and other texts, numbers
    // before texts.
    using Key = std::tuple<int, double, std::string>;
    const auto key = [id, style](const Row& row) -> Key {
        const std::string& text = row[id];
        switch (style) {
        case TMgnSortStyle::Custom:
            if (text.empty())
                return {0, 0, ""};
            return EndsInPercent(text) ? Key{1, SortNumber(LeadingNumber(text)), ""} : Key{2, 0, ""};
        case TMgnSortStyle::Financial:
            return {0, SortNumber(FinancialValue(text)), ""};
        case TMgnSortStyle::Automatic:
            return MgnIsNumber(text) ? Key{0, SortNumber(std::strtod(text.c_str(), nullptr)), ""}
                                     : Key{1, 0, text};
        case TMgnSortStyle::Alphabetic:
            break;
        }
        return {0, 0, text};
    };
    // Descending order swaps the arguments instead of negating the result, which would make equal
    // rows each come before the other. Rows with equal keys thus keep their order in both
    // directions.
    const auto less = [&key](const Row& x, const Row& y) { return key(x) < key(y); };
    std::stable_sort(rows_.begin(), rows_.begin() + recordCount_,
                     [&](const Row& x, const Row& y) { return ascending ? less(x, y) : less(y, x); });
    // Any row may have moved, so the sort marks them all for redrawing.
    for (int32_t r = 1; r <= recordCount_; ++r)
        changedRows_.push_back(r);
    if (kept.empty())
        return selectedRow;
    const int32_t found = FindRowOfAccount(kept);
    return found >= 1 ? found : selectedRow;
}
