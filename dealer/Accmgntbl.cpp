/*
 * Turns the margin account records of AccMgnList into a table of finished text cells and keeps it
 * in step with that list. The user's rights choose the default columns, the captions and the
 * figures; Rebuild makes rows in column order, and Refresh later replaces single rows or rebuilds
 * all. Row 0 holds the captions and accounts start at row 1, a numbering that the account index,
 * the changed rows and the lookups share. Sorting works on the shown texts and moves rows, so rows
 * are found by account and not by list position. The export reads the list again and so keeps the
 * list's order.
 */
#include "dealer/Accmgntbl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "base/os/Atomicfile.h"
#include "core/Commondata.h"
#include "core/Langconv.h"
#include "core/Langtext.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "dealer/Accmgndata.h"
#include "links/Accvalue.h"
#include "links/Linktable.h"
#include "links/Loginstate.h"
#include "links/Valuetext.h"

namespace {

// Amounts at or beyond this size in either direction are markers, not money, and are shown as
// unknown.
constexpr double kMgnMoneyLimit = 9999999999.0;
constexpr double kMgnSmall = 0.001;

// True for values strictly between 0 and 0.001. Zero and negative values are not small and keep
// their own display.
bool IsMgnSmall(double value)
{
    return value > 0 && value < kMgnSmall;
}

bool IsMgnMark(double value)
{
    // Written as a negated range so that NaN, which fails both comparisons, also counts as a
    // marker.
    return !(value > -kMgnMoneyLimit && value < kMgnMoneyLimit);
}

// A ratio cell: "-" for 0, "0%" for a small one.
std::string MgnLevelText(double ratio)
{
    // ComputeAccMgn returns exactly 0 when the margin is below 0.005, so "-" also stands for an
    // account without a margin to measure against.
    if (ratio == 0)
        return "-";
    if (IsMgnSmall(ratio))
        return "0%";
    return PercentStr1(ratio);
}

// A loan ratio cell: "???" without a value, empty for 0.
std::string MgnLoanRatioText(double ratio)
{
    // Tested first, since the marker for no value must not reach the percent formatting.
    if (IsNoValue(ratio))
        return GetLangText(txt::Unknown3Marks);
    if (IsMgnSmall(ratio))
        return "0%";
    return ratio == 0 ? std::string() : PercentStr1(ratio);
}

std::string MgnCtrlText(int8_t level)
{
    static constexpr TextId kTexts[] = {txt::MarginCallNormal, txt::DisableTrade, txt::ClientSusp,
                                        txt::AccFrozen, txt::ClientOnly};
    // The level is signed and comes from the record, so both ends are checked before it is used as
    // an index. Anything outside 0 to 4 shows an empty cell.
    return level >= 0 && level < 5 ? std::string(GetLangText(kTexts[level])) : std::string();
}

// Reads a fixed-size field that may be full and then has no terminator; the length is bounded by
// the array size.
template <size_t Size> std::string MgnField(const char (&field)[Size])
{
    return std::string(field, strnlen(field, Size));
}

// The number of a financial text, false for one that is none.
bool ReadMgnNumber(const std::string& text, double& value)
{
    // Drops grouping commas and percent signs, so "1,234.50" reads as 1234.5 and "12%" as 12.
    std::string digits;
    for (char c : text)
        if (c != ',' && c != '%')
            digits += c;
    if (digits.empty())
        return false;
    char* end = nullptr;
    value = std::strtod(digits.c_str(), &end);
    // The whole text must have been consumed: "-" and "09:30:00" are rejected. value may have been
    // written even then, so callers must go by the result.
    return end && *end == '\0';
}

// Reduces a difference to -1, 0 or 1; NaN gives 0.
int Sign(double difference)
{
    return difference > 0 ? 1 : (difference < 0 ? -1 : 0);
}

bool EndsWithPercent(const std::string& text)
{
    return !text.empty() && text.back() == '%';
}

} // namespace

int CompareMgnPercent(const std::string& a, const std::string& b)
{
    // Empty, then percentages by value, then every other text ("-").
    const auto rank = [](const std::string& text) {
        return text.empty() ? 0 : (EndsWithPercent(text) ? 1 : 2);
    };
    const int ra = rank(a);
    const int rb = rank(b);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    // Two empty texts, or two non-percent texts, count as equal, so the stable sort leaves them in
    // their existing order.
    if (ra != 1)
        return 0;
    // Zero is the fallback, because the results of the reads below are ignored.
    double va = 0;
    double vb = 0;
    (void)ReadMgnNumber(a, va);
    (void)ReadMgnNumber(b, vb);
    return Sign(va - vb);
}

// Compares by value when both texts are numbers, so "1,000" follows "200". Texts that are no
// number, such as an empty cell, come before the numbers and are ordered among themselves as plain
// text.
int CompareMgnFinancial(const std::string& a, const std::string& b)
{
    double va = 0;
    double vb = 0;
    const bool na = ReadMgnNumber(a, va);
    const bool nb = ReadMgnNumber(b, vb);
    if (na && nb)
        return Sign(va - vb);
    if (na != nb)
        return na ? 1 : -1;
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

std::string MgnMoneyText(double value)
{
    return IsMgnMark(value) ? std::string(GetLangText(txt::Unknown3Marks)) : AmountStrComma(value);
}

// Formats seconds since the epoch as a time of day in the machine's time zone; a time that cannot
// be converted gives an empty text.
std::string MgnTimeText(int32_t time)
{
    const time_t t = time;
    tm local{};
    if (!localtime_r(&t, &local))
        return {};
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

TAccMgnRights TAccMgnRights::OfUser()
{
    TAccMgnRights rights;
    rights.pl = HasRight(Right::Derivatives);
    // The right to profit and loss figures brings the margin columns with it, so pl never holds
    // without margin.
    rights.margin = rights.pl || HasRight(Right::OptionPositions);
    rights.loan = HasRight(Right::Securities);
    rights.projected = HasRight(Right::ProjectedMargins);
    rights.addOnBuying = HasRight(Right::NegativeOptionValue);
    rights.addOnLevel = HasRight(Right::OptionValueInMarginLevel);
    return rights;
}

TAccMgnFigures ComputeAccMgn(const TAccMgnData& r, const TAccMgnRights& rights)
{
    TAccMgnFigures f;
    // A negative margin means there is nothing to compute from, and the figures keep their initial
    // values. Cell applies the same test as "valid" before it shows most of them.
    if (r.CurIM < 0 || r.CurMM < 0)
        return f;
    const double addOn = r.Fig642;
    f.buyingPower = rights.addOnBuying ? r.TotalEquity + addOn - r.CurIM : r.TotalEquity - r.CurIM;
    f.available = r.TotalEquity - r.TradingLimit;
    // The add-on has two separate rights: one for buying power above, one for the two levels here.
    const double levelBase = rights.addOnLevel ? f.available + addOn : f.available;
    // With an equity of 100000, a trading limit of 20000 and a margin of 40000, available is 80000
    // and the level 80000 / 40000 = 2. Margins below 0.005 give 0 instead of a division by almost
    // nothing.
    f.mLevel = r.CurIM < 0.005 ? 0 : levelBase / r.CurIM;
    f.prjLevel = r.ProjOvnMargin < 0.005 ? 0 : levelBase / r.ProjOvnMargin;
    // Without the loan right the loan and both ratios keep their initial values.
    if (!rights.loan)
        return f;
    // The sum is negated, so a positive loan is money owed. A balance of -50000 with a fee of 100,
    // a margin of 10000 and zeros elsewhere gives -(-50000 - 100 - 10000) = 60100.
    f.loan = NoValueOr({r.CashBalance, r.Fig620, r.Fee, r.CurIM},
                       -(r.CashBalance + r.Fig620 - r.Fee + r.CreditGranted + r.ProfitLoss - r.CurIM));
    // Needs f.loan to be set already. A missing loan or divisor carries through as no value, while
    // a zero divisor or an account without a loan gives 0, which the cell shows as empty.
    const auto ratio = [&f](double divisor) {
        if (IsNoValue(f.loan) || IsNoValue(divisor))
            return kNoValue;
        return divisor != 0 && f.loan > 0 ? f.loan / divisor : 0.0;
    };
    f.loanToMarket = ratio(r.MarketValue);
    f.loanToMarginable = ratio(r.Fig621);
    return f;
}

TAccMgnTbl::TAccMgnTbl(const TAccMgnRights& rights) : rights_(rights)
{
    // Sets the columns but builds no captions or rows. Refresh notices the missing captions and
    // rebuilds at the first change it accepts.
    columns_ = DefaultColumns();
}

std::string TAccMgnTbl::Caption(int32_t id) const
{
    const bool p = rights_.projected;
    // Indexed by column id, so an entry's position is its meaning and the order must not change.
    static constexpr TextId kCaptions[kAccMgnColumnCount] = {
        txt::MarginCallAccount,
        txt::MarginCallName,
        txt::MarginCallAe,
        txt::MLevel,
        txt::MarginCallCcy,
        txt::NoText, // by the rights, below
        txt::MarginCallBuyingPower,
        txt::NoText, // by the rights, below
        txt::NoText, // by the rights, below
        txt::MarginCallPeriod,
        txt::TotalCash,
        txt::CashBalance,
        txt::MarginCallCreditGranted,
        txt::MarginCallMarginableValue,
        txt::MarginCallMktVal,
        txt::NetEq,
        txt::TotEq,
        txt::TransactionAmount,
        txt::MarginCallPL,
        txt::Fee,
        txt::MaxMgn,
        txt::NoText, // by the rights, below
        txt::MarginCallCtrlLevel,
        txt::Updated,
        txt::LoanMktValue,
        txt::Unpresented,
        txt::MarginCallMaxLoanLimit,
        txt::MarginCallTradingLimit,
        txt::LoanMarginable,
        txt::Nav,
        txt::PrjOvnMargin,
        txt::PrjOvnCall,
        txt::NoText, // by the rights, below
    };
    // Guards the array access in the default branch below.
    if (id < 0 || id >= kAccMgnColumnCount)
        return {};
    switch (id) {
    case 5:
        return GetLangText(p ? txt::CurrentCall : txt::MarginCallCall);
    case 7:
        return GetLangText(p ? txt::CurrentIMargin : txt::InitialMargin);
    case 8:
        return GetLangText(p ? txt::CurrentMMargin : txt::MaintenanceMargin);
    case 21:
        return GetLangText(p ? txt::PrjOvnMgnLevel : txt::RawMgnLevel);
    case 32:
        return "System";
    default:
        return GetLangText(kCaptions[id]);
    }
}

// Covers all column ids in id order, whether or not the column is currently shown.
std::vector<std::string> TAccMgnTbl::Captions() const
{
    std::vector<std::string> captions;
    for (int32_t id = 0; id < kAccMgnColumnCount; ++id)
        captions.push_back(Caption(id));
    return captions;
}

std::vector<int32_t> TAccMgnTbl::DefaultColumns() const
{
    // The order of the additions is the order on screen. Without any rights the result is 0, 1, 4,
    // 25, 5, 6, 10, 11, 12, 15, 19, 16, 17, 22, 23.
    std::vector<int32_t> ids{0, 1, 4};
    const auto add = [&ids](bool when, std::initializer_list<int32_t> more) {
        if (when)
            ids.insert(ids.end(), more);
    };
    add(rights_.loan, {24, 28});
    add(true, {25});
    if (rights_.margin) {
        add(true, {3, 21, 5});
        add(rights_.projected, {31});
        add(true, {6, 7, 8});
        add(rights_.projected, {30});
        add(true, {9});
    } else {
        add(true, {5, 6});
    }
    add(true, {10, 11, 12});
    add(rights_.loan, {13});
    add(true, {15});
    add(rights_.pl, {18});
    add(true, {19, 16, 17});
    add(rights_.loan, {14});
    add(rights_.margin, {20});
    add(true, {22, 23});
    return ids;
}

// Drops ids outside the range and repeats, keeping the first occurrence and the order: {3, 40, 3,
// 1} with a count of 33 becomes {3, 1}.
std::vector<int32_t> KnownMgnColumns(const std::vector<int32_t>& ids, int32_t count)
{
    std::vector<int32_t> known;
    for (int32_t id : ids)
        if (id >= 0 && id < count && std::find(known.begin(), known.end(), id) == known.end())
            known.push_back(id);
    return known;
}

int32_t LockedMgnColumns(bool noRows, int32_t lockColumnCount, size_t columnCount)
{
    if (noRows)
        return 0;
    // At least one column stays unlocked: 5 locked columns out of 3 become 2. The outer max covers
    // an empty table, where the count minus one is -1.
    return std::max(0, std::min(lockColumnCount, static_cast<int32_t>(columnCount) - 1));
}

int32_t TAccMgnTbl::FixedColumns() const
{
    return LockedMgnColumns(rows_.empty(), lockColumnCount_, columns_.size());
}

void TAccMgnTbl::SetColumns(const std::vector<int32_t>& ids, int32_t lockColumnCount)
{
    columns_ = KnownMgnColumns(ids, kAccMgnColumnCount);
    // A selection with no usable id falls back to the defaults, so the table is not left without
    // columns.
    if (columns_.empty())
        columns_ = DefaultColumns();
    lockColumnCount_ = std::max(0, lockColumnCount);
    // Cells are stored in column order, so rows made for the old selection cannot be kept.
    Rebuild();
}

// Takes a column id, not a position on screen. Ids 2, 22, 23 and 32 end up as Automatic, and 9 is
// text although it lies within the financial range.
TMgnSortFormat TAccMgnTbl::SortFormatOf(int32_t id)
{
    switch (id) {
    case 0:
    case 1:
    case 4:
    case 9:
        return TMgnSortFormat::Alphabetic;
    case 3:
    case 21:
    case 24:
    case 28:
        return TMgnSortFormat::Percent;
    default:
        return (id >= 5 && id <= 20) || (id >= 25 && id <= 27) || (id >= 29 && id <= 31)
                   ? TMgnSortFormat::Financial
                   : TMgnSortFormat::Automatic;
    }
}

std::string TAccMgnTbl::Cell(int32_t id, const TAccMgnData& r, bool forExport, TMgnFont& font) const
{
    const bool updated = r.UpdateTime != 0;
    // Must match the early return of ComputeAccMgn, or cells would show figures that were never
    // computed.
    const bool valid = r.CurIM >= 0 && r.CurMM >= 0;
    const bool margin = rights_.margin;
    const auto money = [forExport](double value) {
        // Exported amounts go through AmountStr rather than AmountStrComma, since a grouping comma
        // would split a figure in two when the export separates its fields with commas.
        if (forExport)
            return IsMgnMark(value) ? std::string(GetLangText(txt::Unknown3Marks)) : AmountStr(value);
        return MgnMoneyText(value);
    };
    // Money that shows nothing when it is a small positive figure.
    const auto moneyNotSmall = [&money](double value) {
        return IsMgnSmall(value) ? std::string() : money(value);
    };
    // A limit of 0 means that there is none and is shown in words.
    const auto unlimited = [&money](double value) {
        return value == 0 ? std::string(GetLangText(txt::Unlimited)) : money(value);
    };
    // Set on every call because the caller's variable may hold anything. The two helpers below
    // change it when a coloured text is really produced, so cells left empty keep the default
    // font.
    font = TMgnFont::Default;
    const auto navy = [&font](std::string text) {
        font = TMgnFont::Navy;
        return text;
    };
    const auto green = [&font](std::string text) {
        font = TMgnFont::Green;
        return text;
    };
    // The identifying columns come first because they are shown even for an account whose figures
    // have not arrived yet.
    switch (id) {
    case 0:
        return MgnField(r.AccNo);
    case 1:
        return ConvertServerText(MgnField(r.AccName).c_str());
    case 2:
        return MgnField(r.AENo);
    case 32:
        return MgnField(r.SystemId);
    default:
        break;
    }
    // Without an update time the figures are just initial values, so the remaining columns stay
    // empty.
    if (!updated)
        return {};
    const TAccMgnFigures f = ComputeAccMgn(r, rights_);
    switch (id) {
    case 3:
        return margin && valid ? navy(MgnLevelText(f.mLevel)) : std::string();
    case 4:
        return MgnField(r.BaseCcy);
    case 5:
        // Needs no margin right, unlike the columns 7 and 8; DefaultColumns offers it to users
        // without that right too.
        return valid ? moneyNotSmall(r.CurrentCall) : std::string();
    case 6:
        return valid ? moneyNotSmall(f.buyingPower) : std::string();
    case 7:
        return margin && valid ? navy(moneyNotSmall(r.CurIM)) : std::string();
    case 8:
        return margin && valid ? navy(moneyNotSmall(r.CurMM)) : std::string();
    case 9:
        return margin && valid ? MgnPeriodText(r.TradingPeriod) : std::string();
    case 10:
        return money(r.TotalCash);
    case 11:
        return money(r.CashBalance);
    case 12:
        return money(r.CreditGranted);
    case 13:
        return rights_.loan ? green(money(r.MarginableValue)) : std::string();
    case 14:
        return rights_.loan ? green(money(r.MarketValue)) : std::string();
    case 15:
        return green(money(r.NetEquity));
    case 16:
        return money(r.TotalEquity);
    case 17:
        return money(r.TransAmount);
    case 18:
        return rights_.pl ? navy(money(r.ProfitLoss)) : std::string();
    case 19:
        return navy(money(r.Fee));
    case 20:
        return margin ? navy(unlimited(r.MaxMargin)) : std::string();
    case 21:
        return margin && valid ? navy(MgnLevelText(f.prjLevel)) : std::string();
    case 22:
        return MgnCtrlText(r.ControlLevel);
    case 23:
        return MgnTimeText(r.UpdateTime);
    case 24:
        return rights_.loan ? MgnLoanRatioText(f.loanToMarket) : std::string();
    case 25:
        return money(r.Unpresented);
    case 26:
        return rights_.loan ? green(unlimited(r.MaxLoanLimit)) : std::string();
    case 27:
        return money(r.TradingLimit);
    case 28:
        return rights_.loan ? MgnLoanRatioText(f.loanToMarginable) : std::string();
    case 29:
        return money(r.NetAssetValue);
    case 30:
        // Tests its own margin instead of "valid", so it can be shown while the current margins
        // are negative.
        return margin && r.ProjOvnMargin >= 0 ? navy(moneyNotSmall(r.ProjOvnMargin)) : std::string();
    case 31:
        return valid ? moneyNotSmall(r.ProjOvnCall) : std::string();
    default:
        return {};
    }
}

TMgnCell TAccMgnTbl::CellOf(int32_t id, const TAccMgnData& record) const
{
    TMgnCell cell;
    cell.text = Cell(id, record, false, cell.font);
    return cell;
}

std::string TAccMgnTbl::ExportText(int32_t id, const TAccMgnData& record) const
{
    TMgnFont font{};
    return Cell(id, record, true, font);
}

TAccMgnTbl::Row TAccMgnTbl::MakeRow(const TAccMgnData& record) const
{
    Row row;
    // The raw account is kept beside the cells, so a row can be found even when the account column
    // is not shown.
    std::memcpy(row.account, record.AccNo, sizeof row.account);
    row.cells.reserve(columns_.size());
    for (int32_t id : columns_)
        row.cells.push_back(CellOf(id, record));
    return row;
}

void TAccMgnTbl::Rebuild()
{
    rows_.clear();
    rowOfAccount_.clear();
    // Row numbers noted before the rebuild would point at other accounts now.
    changedRows_.clear();
    captions_.clear();
    for (int32_t id : columns_)
        captions_.push_back({Caption(id), TMgnFont::Default});
    // Without a list the table still has its captions.
    if (!AccMgnList)
        return;
    rows_.reserve(static_cast<size_t>(AccMgnList->Count()));
    // Rows come back in list order, so an earlier sort is lost. Null records are skipped, which
    // means that a row number need not be the list index plus one.
    for (int32_t i = 0; i < AccMgnList->Count(); ++i)
        if (const TAccMgnData* record = AccMgnList->At(i))
            rows_.push_back(MakeRow(*record));
    IndexRows();
}

void TAccMgnTbl::IndexRows()
{
    rowOfAccount_.clear();
    // Rows count from 1 because 0 is the caption row. emplace keeps the first row when an account
    // occurs twice.
    for (size_t i = 0; i < rows_.size(); ++i)
        rowOfAccount_.emplace(MgnField(rows_[i].account), static_cast<int32_t>(i) + 1);
}

TRowsChange TAccMgnTbl::Refresh()
{
    // While a list is still arriving nothing is shown, so the table does not grow piece by piece.
    // A changed list that is empty passes, which lets the table empty itself.
    if (!AccMgnList || !AccMgnList->IsChanged() || (!AccMgnListComplete && AccMgnList->Count() != 0))
        return TRowsChange::None;
    // Added or removed records need new rows. A caption count that differs from the columns means
    // that the table has not been built yet.
    if (AccMgnList->IsStructureChanged() || captions_.size() != columns_.size()) {
        Rebuild();
        return TRowsChange::Rebuilt;
    }
    for (int32_t i = 0; i < AccMgnList->Count(); ++i) {
        const TAccMgnData* record = AccMgnList->At(i);
        if (!record || !AccMgnList->IsUpdated(i))
            continue;
        // Looked up by account, since sorting may have moved the row away from the record's list
        // position.
        const int32_t row = FindRow(record->AccNo);
        if (row < 1 || rows_.empty())
            continue;
        rows_[static_cast<size_t>(row - 1)] = MakeRow(*record);
        // Collected until TakeChangedRows is called. The row keeps its place even if its new value
        // would sort elsewhere.
        changedRows_.push_back(row);
    }
    return TRowsChange::Rows;
}

const TMgnCell& TAccMgnTbl::Cell(int32_t col, int32_t row) const
{
    // Static, so that a reference to it stays valid for callers asking outside the table.
    // References to real cells last only until the rows are next changed.
    static const TMgnCell kEmpty;
    if (col < 0 || static_cast<size_t>(col) >= columns_.size())
        return kEmpty;
    // Before the first rebuild there are columns but no captions, hence the second size check.
    if (row == 0)
        return static_cast<size_t>(col) < captions_.size() ? captions_[static_cast<size_t>(col)] : kEmpty;
    if (row < 1 || static_cast<size_t>(row) > rows_.size())
        return kEmpty;
    const Row& data = rows_[static_cast<size_t>(row - 1)];
    return static_cast<size_t>(col) < data.cells.size() ? data.cells[static_cast<size_t>(col)] : kEmpty;
}

std::string TAccMgnTbl::AccountOfRow(int32_t row) const
{
    if (row < 1 || static_cast<size_t>(row) > rows_.size())
        return {};
    return MgnField(rows_[static_cast<size_t>(row - 1)].account);
}

int32_t TAccMgnTbl::FindRow(const char* account) const
{
    // The fast path. An empty account is not answered from the index, because Refresh may have
    // filled that blank row since without indexing again.
    if (const auto found = rowOfAccount_.find(std::string(account, strnlen(account, 16)));
        found != rowOfAccount_.end() && !found->first.empty())
        return found->second;
    // The scan also finds accounts that Refresh has put into a blank row. Without a match the last
    // blank row is returned as a place for the account, and -1 if there is none.
    int32_t lastEmpty = -1;
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (std::strncmp(rows_[i].account, account, 16) == 0)
            return static_cast<int32_t>(i) + 1;
        if (rows_[i].account[0] == '\0')
            lastEmpty = static_cast<int32_t>(i) + 1;
    }
    return lastEmpty;
}

std::vector<int32_t> TAccMgnTbl::TakeChangedRows()
{
    // Hands the row numbers over once and starts a new collection.
    return std::exchange(changedRows_, {});
}

int32_t TAccMgnTbl::Sort(int32_t col, bool ascending, const std::string& keepAccount)
{
    if (col < 0 || static_cast<size_t>(col) >= columns_.size())
        return -1;
    // col is a position on screen, and the format belongs to the column id found there.
    const TMgnSortFormat format = SortFormatOf(columns_[static_cast<size_t>(col)]);
    const size_t c = static_cast<size_t>(col);
    // Compares the displayed texts, so amounts that look the same count as equal and keep their
    // order. The cell index is valid because SetColumns rebuilds all rows whenever the columns
    // change.
    std::stable_sort(rows_.begin(), rows_.end(), [format, c, ascending](const Row& a, const Row& b) {
        const std::string& ta = a.cells[c].text;
        const std::string& tb = b.cells[c].text;
        int order = 0;
        switch (format) {
        case TMgnSortFormat::Percent:
            order = CompareMgnPercent(ta, tb);
            break;
        case TMgnSortFormat::Financial:
        // Works for times as well: "09:30:00" is no number, so two of them are compared as text,
        // which puts them in order of the clock.
        case TMgnSortFormat::Automatic:
            order = CompareMgnFinancial(ta, tb);
            break;
        case TMgnSortFormat::Alphabetic:
            order = ta.compare(tb);
            break;
        }
        // Descending tests for greater instead of negating less. Equal rows must give false both
        // ways, or the ordering would be invalid for the sort.
        return ascending ? order < 0 : order > 0;
    });
    changedRows_.clear();
    // Has to come before FindRow, which would otherwise answer with positions from before the
    // sort.
    IndexRows();
    // Tells the caller where the selected account has gone, so the selection can follow it; -1
    // when no account is to be kept.
    return keepAccount.empty() ? -1 : FindRow(keepAccount.c_str());
}

bool TAccMgnTbl::ShowsRed() const
{
    // Both the link itself and the login of the margin check must be up for the table not to show
    // red.
    return !linkUp_ || LinkLoginStatus[kLinkMarginCheck] != LinkStatus::LoggedIn;
}

std::string TAccMgnTbl::ExportBytes(int32_t filterIndex) const
{
    // Filter 2 separates with commas, any other index with semicolons.
    const char separator = filterIndex == 2 ? ',' : ';';
    std::string bytes;
    const auto line = [&bytes, separator](const std::vector<std::string>& fields) {
        for (size_t i = 0; i < fields.size(); ++i) {
            if (i > 0)
                bytes += separator;
            bytes += fields[i];
        }
        // Ends every line, including the last.
        bytes += '\n';
    };
    std::vector<std::string> fields;
    for (int32_t id : columns_)
        fields.push_back(Caption(id));
    line(fields);
    // Reads the records anew instead of the stored cells, because exported amounts are formatted
    // differently. Without a list just the caption line is written.
    for (int32_t i = 0; AccMgnList && i < AccMgnList->Count(); ++i) {
        fields.clear();
        for (int32_t id : columns_)
            fields.push_back(ExportText(id, *AccMgnList->At(i)));
        line(fields);
    }
    return bytes;
}

bool TAccMgnTbl::SaveToFile(const std::string& path, int32_t filterIndex) const
{
    // The complete text is built in memory before the file is touched. 0644 lets the owner write
    // and everyone else read.
    return qm::os::ReplaceFile(path, ExportBytes(filterIndex), 0644);
}
