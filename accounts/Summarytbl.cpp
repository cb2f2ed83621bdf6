/*
 * Works out which summary rows the user may see, computes the account's figures and serves them as
 * text, colours, formulas and row actions. SetupGrid comes first, since it reads the rights into
 * flags and builds rows_ from them. PriceChanged only sets dirty_; Poll turns that into a Refresh,
 * which recomputes the figures and the grid colour. rows_ maps a screen row to its kind and
 * values_ is indexed by kind, so hidden rows have values too. A Refresh can add or remove rows, so
 * a row number kept across it may point at another kind.
 */
#include "accounts/Summarytbl.h"

#include "accounts/Tblrows.h"
#include "core/Clock.h"
#include "core/Commondata.h"
#include "core/Langtext.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Accvalue.h"
#include "links/Clientacc.h"
#include "links/Pricedata.h"
#include "links/Valuetext.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int64_t kRefreshMs = 500;
constexpr int32_t kBlue = 0xFF0000;
constexpr int32_t kGreen = 0x004F00;

std::string Amount(double value, const std::string& ccy)
{
    return IsNoValue(value) ? "???" : AmountCcyStr(value, ccy.c_str());
}

// A ratio without a value shows the mark, not a percentage of it.
std::string RatioText(double ratio)
{
    if (IsNoValue(ratio))
        return "???";
    // Ratios from 0 up to but not including 0.001 collapse to a plain "0%": 0.0005 gives "0%",
    // while 0.001 and negative ratios go to PercentStr1.
    return ratio >= 0 && ratio < 0.001 ? "0%" : PercentStr1(ratio);
}

// Zero shows as a dash and the two negative codes have words of their own. A code outside -2 to 3
// leaves the cell empty.
std::string PeriodText(int8_t period)
{
    switch (period) {
    case 1:
        return GetLangText(txt::Overnight);
    case 2:
        return GetLangText(txt::DayTrade);
    case 3:
        return GetLangText(txt::SesBreak);
    case -1:
        return GetLangText(txt::Mixed);
    case -2:
        return GetLangText(txt::Error);
    case 0:
        return "-";
    default:
        return "";
    }
}

std::string CtrlLevelText(uint8_t level)
{
    static constexpr TextId kLevels[] = {txt::SummaryNormal, txt::TradeDisabled, txt::ClientSuspended,
                                         txt::AccountFrozen, txt::ClientTradeOnly};
    // The bound 4 is the last index of kLevels, so the two must change together when a level is
    // added. A higher level gives an empty text instead of a read past the table.
    return level <= 4 ? GetLangText(kLevels[level]) : "";
}

// Tells a real zero securities value from one that lacks prices, for the loan ratio in Refresh.
// Only a non-zero net quantity counts, so a position bought and sold back to zero does not make
// the account a holder.
bool HoldsSecurities()
{
    if (ClientAcc.AccPosList == nullptr)
        return false;
    for (int32_t i = 0; i < ClientAcc.AccPosList->Count(); ++i) {
        const auto* pos = static_cast<const TAccPos*>(ClientAcc.AccPosList->At(i));
        int64_t q = 0;
        if (pos == nullptr || !IsSecuritiesType(GetProductType(pos->ProdCode)))
            continue;
        GetNetPosition(*pos, nullptr, &q, nullptr);
        if (q != 0)
            return true;
    }
    return false;
}

} // namespace

// The flags are a snapshot of the rights: Shown, Caption, Refresh and Hint work from them, so a
// right that changes later has no effect there until this runs again. LimitChangeAt and ActionAt
// ask HasRight anew on each call.
void TSummaryTbl::SetupGrid()
{
    showDeriv_ = HasRight(Right::Derivatives);
    showOption_ = HasRight(Right::OptionPositions);
    showSec_ = HasRight(Right::Securities);
    showClientStatus_ = HasRight(Right::Administrator);
    creditIfNonZero_ = HasRight(Right::CreditIfNonZero);
    // With the CreditIfNonZero right the credit row starts hidden and Refresh shows it once credit
    // is granted; without it the row is always there. The trading limit works the other way round:
    // its right fixes the row in place, and without the right it appears only for a non-zero
    // limit.
    showCredit_ = !creditIfNonZero_;
    tradingLimitIfNonZero_ = !HasRight(Right::TradingLimitColumn);
    showTradingLimit_ = HasRight(Right::TradingLimitColumn);
    premiumMode_ = HasRight(Right::PremiumMode);
    showPremium_ = HasRight(Right::PremiumColumn);
    currentMargins_ = HasRight(Right::ProjectedMargins);
    showTotalFee_ = false;
    // Must stay last, because LayoutRows reads the flags set above.
    LayoutRows();
}

// Decides from the flags alone, so it can run before any figure is known. The P/L row needs the
// derivatives right, while the margin rows are also shown to a user who has only the option right.
// A new kind without a case here falls to the default and is shown to everyone.
bool TSummaryTbl::Shown(TSummaryRow kind) const
{
    const bool margins = showDeriv_ || showOption_;
    switch (kind) {
    case srPL:
        return showDeriv_;
    case srIMargin:
    case srMMargin:
    case srMLevel:
    case srMaxMargin:
        return margins;
    case srPrjOvnMargin:
        return margins && currentMargins_;
    case srTransAmount:
    case srLockup:
        return showSec_ || showOption_;
    case srTotalFee:
        return showTotalFee_;
    case srCredit:
        return showCredit_;
    case srTradingLimit:
        return showTradingLimit_;
    case srMarginable:
    case srMaxLoan:
    case srSctyMktValue:
    case srLoanMarginable:
    case srLoanMktValue:
        return showSec_;
    case srOptValue:
        return showOption_ || premiumMode_;
    case srPremium:
        return showPremium_ || premiumMode_;
    case srClientStatus:
        return showClientStatus_;
    default:
        return true;
    }
}

// The order of TSummaryRow is the order on screen. Hidden kinds leave no gap, so the rows below
// one move up.
void TSummaryTbl::LayoutRows()
{
    rows_.clear();
    for (int32_t k = 0; k < kSummaryRowCount; ++k)
        if (Shown(static_cast<TSummaryRow>(k)))
            rows_.push_back(static_cast<TSummaryRow>(k));
}

// The reverse of rows_: -1 means the kind is hidden at the moment, which callers must test before
// using the result as a row.
int32_t TSummaryTbl::RowOf(TSummaryRow kind) const
{
    const auto it = std::find(rows_.begin(), rows_.end(), kind);
    return it == rows_.end() ? -1 : static_cast<int32_t>(it - rows_.begin());
}

char TSummaryTbl::LimitChangeAt(int32_t row) const
{
    if (row < 0 || row >= static_cast<int32_t>(rows_.size()) || !HasRight(Right::Administrator))
        return 0;
    // Each limit needs its own right on top of the administrator right checked above. The match is
    // by kind and not by row number, so it holds whichever rows are hidden.
    static constexpr struct {
        TSummaryRow row;
        Right right;
        char letter;
    } kLimitRows[] = {{srCredit, Right::CreditChange, 'C'},
                      {srTradingLimit, Right::TradingLimitChange, 'G'},
                      {srMaxMargin, Right::MaxMarginChange, 'M'},
                      {srMaxLoan, Right::MaxLoanLimitChange, 'L'}};
    for (const auto& limit : kLimitRows)
        if (rows_[static_cast<size_t>(row)] == limit.row)
            return HasRight(limit.right) ? limit.letter : 0;
    return 0;
}

TSummaryAction TSummaryTbl::ActionAt(int32_t row) const
{
    if (row < 0 || row >= static_cast<int32_t>(rows_.size()) || !HasRight(Right::Administrator))
        return TSummaryAction::None;
    switch (rows_[static_cast<size_t>(row)]) {
    case srClientStatus:
    case srCtrlLevel:
        return TSummaryAction::AccountControl;
    case srCashBalance:
        return HasRight(Right::CashInOut) ? TSummaryAction::CashInOut : TSummaryAction::None;
    case srAE:
        return TSummaryAction::SelectAE;
    default:
        // The limit rows have no case of their own: LimitChangeAt decides, so the action and the
        // letter cannot disagree. A limit the user may not change gives None.
        return LimitChangeAt(row) != 0 ? TSummaryAction::LimitChange : TSummaryAction::None;
    }
}

std::string TSummaryTbl::AECode() const
{
    const TAccInfo* info = ClientAcc.Info();
    return info == nullptr ? std::string() : FieldText(info->AEId, sizeof info->AEId);
}

std::string TSummaryTbl::Caption(TSummaryRow kind) const
{
    // Indexed by TSummaryRow, so the entries must keep the order of the enum. Too few entries
    // would still compile, and a missing one would shift the captions after it.
    static constexpr TextId kCaptionIds[kSummaryRowCount] = {txt::BuyingPower,
                                                             txt::Nav,
                                                             txt::MarginCall,
                                                             txt::CommodityPL,
                                                             txt::IMargin,
                                                             txt::MMargin,
                                                             txt::MLevel,
                                                             txt::PrjOvnMargin,
                                                             txt::MaxMargin,
                                                             txt::Period,
                                                             txt::CashBalance,
                                                             txt::TransactionAmount,
                                                             txt::LockupAmt,
                                                             txt::TotalFee,
                                                             txt::CreditGranted,
                                                             txt::TradingLimit,
                                                             txt::SummaryMarginableValue,
                                                             txt::MaxLoanLimit,
                                                             txt::SctyMktValue,
                                                             txt::LoanMarginable,
                                                             txt::LoanMktValue,
                                                             txt::AvNetOptValue,
                                                             txt::TotalPremium,
                                                             txt::ClientStatus,
                                                             txt::CtrlLevel,
                                                             txt::MgnClass,
                                                             txt::SummaryAe};
    // These exceptions come before the table because the same row then shows another figure or
    // meaning: premium mode renames the P/L row, and the projected margins right marks both
    // margins as current.
    if (kind == srPL && premiumMode_)
        return GetLangText(txt::SummaryPL);
    if (kind == srIMargin && currentMargins_)
        return GetLangText(txt::CurrentIMargin);
    if (kind == srMMargin && currentMargins_)
        return GetLangText(txt::CurrentMMargin);
    return kind >= 0 && kind < kSummaryRowCount ? GetLangText(kCaptionIds[kind]) : "";
}

// Works in three steps: compute the summary and settle the rows, derive the ratios and premium
// figures, then write the texts and the colour. Without account info it returns at once and leaves
// the rows, texts and colour as they were.
void TSummaryTbl::Refresh()
{
    TAccInfo* info = ClientAcc.Info();
    if (info == nullptr)
        return;
    TAccSummary s{};
    ClientAcc.CalcAccSummary(s);
    const bool fee = s.TotalFee != 0;
    const bool credit = creditIfNonZero_ ? s.CreditGranted != 0 : showCredit_;
    const bool limit = tradingLimitIfNonZero_ ? info->TradingLimit != 0 : showTradingLimit_;
    // The layout is rebuilt only when one of the three rows comes or goes, so row numbers stay
    // stable through ordinary price refreshes.
    if (fee != showTotalFee_ || credit != showCredit_ || limit != showTradingLimit_) {
        showTotalFee_ = fee;
        showCredit_ = credit;
        showTradingLimit_ = limit;
        LayoutRows();
    }

    double level = 0;
    if (s.InitialMargin >= 0) {
        // The trading limit is taken out of equity before dividing. Equity 12000, limit 2000 and
        // initial margin 5000 give 10000 / 5000 = 2. A margin under 0.005 counts as zero, which
        // avoids a huge ratio from a rounding remainder.
        const double numerator =
            s.Equity - info->TradingLimit + (HasRight(Right::OptionValueInMarginLevel) ? s.OptionValue : 0);
        level = s.InitialMargin < 0.005 ? 0 : numerator / s.InitialMargin;
    }
    double loanToValue = 0, loanToMarginable = 0;
    if (showSec_) {
        // The loan is the shortfall after credit, P/L and margin, never below zero. Cash -50000,
        // credit 10000, P/L 5000 and margin 15000 with no other amounts give a loan of 50000;
        // against securities worth 200000 the ratio is 0.25.
        const double loan =
            NoValueOr({s.Cash, s.TransactionAmount, s.TotalFee, s.InitialMargin, s.DerivativesPL},
                      std::max(0.0, -(s.Cash + s.TransactionAmount - s.TotalFee + s.CreditGranted +
                                      s.DerivativesPL - s.InitialMargin)));
        const bool cashNegative = s.Cash + s.TransactionAmount - s.TotalFee < 0;
        if (IsNoValue(loan) || IsNoValue(s.SecuritiesValue))
            loanToValue = kNoValue;
        else if (s.SecuritiesValue == 0)
            loanToValue = HoldsSecurities() && cashNegative ? kNoValue : 0;
        else
            loanToValue = loan / s.SecuritiesValue;
        if (IsNoValue(loan) || IsNoValue(s.MarginableValue))
            loanToMarginable = kNoValue;
        else
            loanToMarginable = s.MarginableValue == 0 ? 0 : loan / s.MarginableValue;
    }
    double iMargin = s.InitialMargin, mMargin = s.MaintenanceMargin, cash = s.Cash;
    double buyingPower = s.BuyingPower, nav = s.NAV;
    // The order matters: buying power and NAV use the cash and margin already adjusted here. Cash
    // 10000, premium 1000, initial margin 4000, option value 500 and no credit give cash 9000,
    // margin 3500 and buying power 5500. NAV adds the premium back, so it does not fall by it. The
    // margin level and loan ratios above keep the unadjusted figures.
    if (premiumMode_) {
        iMargin = NoValueOr({s.InitialMargin, s.OptionValue}, s.InitialMargin - s.OptionValue);
        mMargin = NoValueOr({s.MaintenanceMargin, s.OptionValue}, s.MaintenanceMargin - s.OptionValue);
        cash = NoValueOr({s.Cash, s.Premium}, s.Cash - s.Premium);
        buyingPower = NoValueOr({cash, s.CreditGranted, iMargin}, cash + s.CreditGranted - iMargin);
        nav = NoValueOr({cash, s.Premium, s.DerivativesPL}, cash + s.Premium + s.DerivativesPL);
    }

    // Cleared before the test for an account, so that no figures of the previous account stay on
    // screen when none is selected.
    std::fill(values_.begin(), values_.end(), std::string());
    if (ClientAcc.AccNo[0] == '\0') {
        color_ = TSummaryColor::Window;
        return;
    }
    const std::string ccy = FieldText(info->BaseCcy, 4);
    // The mark is appended to the securities and option values when the summary reports a missing
    // value, telling the user that the sum is not complete.
    const std::string incomplete = s.ValueMissing != 0 ? "(*)" : "";
    auto& v = values_;
    v[srBuyingPower] = Amount(buyingPower, ccy);
    v[srNAV] = Amount(nav, ccy);
    v[srMarginCall] = Amount(s.MarginCall, ccy);
    v[srPL] = Amount(s.DerivativesPL, ccy);
    v[srIMargin] = Amount(iMargin, ccy);
    v[srMMargin] = Amount(mMargin, ccy);
    // The dash depends on the margin and not on the level, because a level of 0 can also be a real
    // result.
    v[srMLevel] = s.InitialMargin > 0 ? PercentStr1(level) : "-";
    v[srPrjOvnMargin] = Amount(s.ProjectedOvnMargin, ccy);
    // A zero maximum means no limit, so it gets a word; an amount of 0 would read as no margin
    // allowed. The maximum loan below follows the same rule.
    v[srMaxMargin] = s.MaxMargin == 0 ? GetLangText(txt::Unlimited) : Amount(s.MaxMargin, ccy);
    v[srPeriod] = PeriodText(s.MarginPeriod);
    v[srCashBalance] = Amount(cash, ccy);
    v[srTransAmount] = Amount(s.TransactionAmount, ccy);
    v[srLockup] = Amount(s.LockupAmount, ccy);
    v[srTotalFee] = Amount(s.TotalFee, ccy);
    v[srCredit] = Amount(s.CreditGranted, ccy);
    v[srTradingLimit] = Amount(info->TradingLimit, ccy);
    v[srMarginable] = Amount(s.MarginableValue, ccy);
    v[srMaxLoan] = info->MaxLoanLimit == 0 ? GetLangText(txt::Unlimited) : Amount(info->MaxLoanLimit, ccy);
    v[srSctyMktValue] = Amount(s.SecuritiesValue, ccy) + incomplete;
    v[srLoanMarginable] = RatioText(loanToMarginable);
    v[srLoanMktValue] = RatioText(loanToValue);
    v[srOptValue] = s.OptionValue == 0 ? "" : Amount(s.OptionValue, ccy) + incomplete;
    v[srPremium] = Amount(s.Premium, ccy);
    // The callback is tested first, since calling an empty std::function throws. With none set the
    // account shows as logged out.
    v[srClientStatus] = GetLangText(accountLoggedIn && accountLoggedIn() ? txt::LoggedIn : txt::LoggedOut);
    v[srCtrlLevel] = CtrlLevelText(info->CtrlLevel);
    v[srMgnClass] = FieldText(info->MarginClass, sizeof info->MarginClass);
    v[srAE] = FieldText(info->AEId, sizeof info->AEId);

    // The margin call comes first, so an account that also exceeds its maximum margin is still
    // red. Hint relies on this colour to decide whether to explain the call.
    if (!IsNoValue(s.MarginCall) && s.MarginCall > 0.01)
        color_ = TSummaryColor::Red;
    else if (s.MaxMargin != 0 && s.Equity > s.MaxMargin)
        color_ = TSummaryColor::Aqua;
    else
        color_ = TSummaryColor::White;
}

void TSummaryTbl::PriceChanged()
{
    if (PriceList == nullptr || !PriceList->IsChanged() || ClientAcc.AccPosList == nullptr)
        return;
    // The test of dirty_ ends the loop at the first changed product and also protects the flag:
    // without it the assignment would overwrite true with the result for the next position.
    for (int32_t i = 0; i < ClientAcc.AccPosList->Count() && !dirty_; ++i) {
        const auto* pos = static_cast<const TAccPos*>(ClientAcc.AccPosList->At(i));
        dirty_ = pos != nullptr && PriceList->IsUpdatedByKey(pos->ProdCode) > 0;
    }
}

bool TSummaryTbl::Poll()
{
    const int64_t now = qm::NowMilliseconds();
    if (now < nextPollMs_)
        return false;
    // The timer moves on even when nothing is dirty. After a poll at 1000 ms, a price change at
    // 1100 waits for the first poll at 1500 or later, however many changes come in between.
    nextPollMs_ = now + kRefreshMs;
    if (!dirty_)
        return false;
    dirty_ = false;
    Refresh();
    return true;
}

std::string TSummaryTbl::Cell(int32_t col, int32_t row) const
{
    if (row < 0 || row >= static_cast<int32_t>(rows_.size()) || col < 0 || col > 1)
        return "";
    return col == 0 ? Caption(rows_[row]) : values_[rows_[row]];
}

int32_t TSummaryTbl::RowFontColor(int32_t row) const
{
    if (row < 0 || row >= static_cast<int32_t>(rows_.size()))
        return -1;
    const TSummaryRow kind = rows_[row];
    // Both tests are ranges over TSummaryRow, so a kind inserted between their ends takes that
    // colour without any change here.
    if (kind >= srPL && kind <= srMaxMargin)
        return kBlue;
    if (kind >= srMarginable && kind <= srPremium)
        return kGreen;
    return -1;
}

std::string TSummaryTbl::Term(const char* op, TSummaryRow kind) const
{
    // The caption is cut to 100 bytes, which leaves room in the buffer for the operator and the
    // terminator.
    char text[140];
    std::snprintf(text, sizeof text, "%s%.100s", op, Caption(kind).c_str());
    return text;
}

// Builds the formula from captions only and computes nothing. Its terms follow the same flags as
// the rows, so a formula must be kept in step with Refresh by hand.
std::string TSummaryTbl::Hint(int32_t row) const
{
    if (row < 0 || row >= static_cast<int32_t>(rows_.size()))
        return "";
    const bool margins = showDeriv_ || showOption_;
    const bool trans = showSec_ || showOption_;
    std::string hint;
    switch (rows_[row]) {
    case srBuyingPower:
        hint = Caption(srBuyingPower) + Term(" = ", srCashBalance);
        if (showCredit_)
            hint += Term(" + ", srCredit);
        if (trans)
            hint += Term(" + ", srTransAmount) + Term(" + ", srLockup);
        if (showTotalFee_)
            hint += Term(" - ", srTotalFee);
        if (margins) {
            // In premium mode Refresh leaves P/L out of buying power, so the formula leaves it out
            // too.
            if (showDeriv_ && !premiumMode_)
                hint += Term(" + ", srPL);
            hint += Term(" - ", srIMargin);
        }
        // With both rows shown, the trading limit and the marginable value stand in one bracket,
        // as the loan limit applies to their sum. Three texts of at most 100 bytes plus the signs
        // fit the buffer.
        if (showTradingLimit_ && showSec_) {
            char text[400];
            std::snprintf(text, sizeof text, " + ((%.100s + %.100s) %.100s)", Caption(srTradingLimit).c_str(),
                          Caption(srMarginable).c_str(), GetLangText(txt::LimitedMaxLoanLimit));
            hint += text;
        } else {
            if (showTradingLimit_)
                hint += Term(" + ", srTradingLimit);
            if (showSec_)
                hint += Term(" + ", srMarginable);
        }
        return hint;
    case srMarginCall:
        if (!margins || color_ != TSummaryColor::Red)
            return "";
        hint = Caption(srMarginCall) + Term(" = ", srIMargin) + Term(" - (", srCashBalance);
        if (trans)
            hint += Term(" + ", srTransAmount) + Term(" + ", srLockup);
        hint += Term(" - ", srTotalFee);
        if (showCredit_)
            hint += Term(" + ", srCredit);
        if (showSec_)
            hint += Term(" + ", srMarginable);
        if (showDeriv_ && !premiumMode_)
            hint += Term(" + ", srPL);
        return hint + ")";
    case srNAV:
        hint = Caption(srNAV) + Term(" = ", srCashBalance);
        // The cash row already has the premium taken off in this mode, so the formula adds it back
        // as Refresh does.
        if (premiumMode_)
            hint += Term(" + ", srPremium);
        if (trans)
            hint += Term(" + ", srTransAmount);
        hint += Term(" - ", srTotalFee);
        if (showDeriv_)
            hint += Term(" + ", srPL);
        if (showSec_)
            hint += Term(" + ", srSctyMktValue);
        if (showOption_)
            hint += Term(" + ", srOptValue);
        return hint;
    default:
        return "";
    }
}

void TSummaryTbl::SaveHtml(std::vector<std::string>& lines) const
{
    // Reads through Cell, so the report has the rows and texts of the last Refresh. The second
    // callback is true for the caption column only.
    AppendHtmlTable(
        lines, GetLangText(txt::AccountInfoReportTitle), static_cast<int32_t>(rows_.size()) - 1, 2,
        [this](int32_t col, int32_t row) { return Cell(col, row); },
        [](int32_t col, int32_t) { return col == 0; });
}
