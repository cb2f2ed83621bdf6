// The account summary: captions and figures of the current account in two
// columns (buying power, NAV, margin call, margins and margin level, cash,
// limits, securities and option values, period, login state, control
// level, margin class and AE). The rows shown follow the user's rights and,
// for the total fee, credit and trading limit, whether the figure is zero.
// Prices refresh it at most every half second.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

enum TSummaryRow : int32_t {
    srBuyingPower,
    srNAV,
    srMarginCall,
    srPL,
    srIMargin,
    srMMargin,
    srMLevel,
    srPrjOvnMargin,
    srMaxMargin,
    srPeriod,
    srCashBalance,
    srTransAmount,
    srLockup,
    srTotalFee,
    srCredit,
    srTradingLimit,
    srMarginable,
    srMaxLoan,
    srSctyMktValue,
    srLoanMarginable,
    srLoanMktValue,
    srOptValue,
    srPremium,
    srClientStatus,
    srCtrlLevel,
    srMgnClass,
    srAE,
    kSummaryRowCount
};

// What a double click or Enter on a row does.
enum class TSummaryAction {
    None,
    LimitChange,    // the limit change of LimitChangeAt
    AccountControl, // Client Status, Ctrl Level
    CashInOut,      // Cash Balance
    SelectAE,       // AE: the Margin Check windows load the account's AE
};

enum class TSummaryColor {
    Window, // no account
    White,
    Red,  // a margin call above 0.01
    Aqua, // margin equity above a non-zero max margin
};

class TSummaryTbl {
  public:
    // The visibility flags from the rights; once, when the window first shows.
    void SetupGrid();
    // Fills the values (and the rows, which follow three figures).
    void Refresh();
    // Marks the table dirty when a held product's price changed.
    void PriceChanged();
    // Refreshes a dirty table once its half-second timer is due: true then.
    bool Poll();

    // The rows shown, top down.
    const std::vector<TSummaryRow>& Rows() const { return rows_; }
    int32_t RowOf(TSummaryRow kind) const;
    std::string Caption(TSummaryRow kind) const;
    // Column 0 the caption, column 1 the figure.
    std::string Cell(int32_t col, int32_t row) const;
    // Blue for the margin rows, green for the securities rows, 0 otherwise
    // (0x00BBGGRR); -1 for the table's foreground.
    int32_t RowFontColor(int32_t row) const;
    TSummaryColor GridColor() const { return color_; }
    // The letter of the limit change a double click on the row opens ('C'
    // credit, 'G' trading limit, 'M' maximum margin, 'L' maximum loan), or
    // 0 when the row has none or the user may not change it.
    char LimitChangeAt(int32_t row) const;
    // The action of the row for this user; None without the administrator
    // right or where the row has none.
    TSummaryAction ActionAt(int32_t row) const;
    // The current account's AE code as the AE row shows it.
    std::string AECode() const;
    // The formula of the Buying Power, Margin Call (while red) and NAV rows.
    std::string Hint(int32_t row) const;
    void SaveHtml(std::vector<std::string>& lines) const;

    // Whether the account is logged in on the trade server (Client Status).
    std::function<bool()> accountLoggedIn;

  private:
    void LayoutRows();
    bool Shown(TSummaryRow kind) const;
    std::string Term(const char* op, TSummaryRow kind) const;

    bool showDeriv_ = false, showOption_ = false, showSec_ = false, showClientStatus_ = false;
    bool showTotalFee_ = false, creditIfNonZero_ = false, showCredit_ = true;
    bool tradingLimitIfNonZero_ = true, showTradingLimit_ = false;
    bool premiumMode_ = false, showPremium_ = false, currentMargins_ = false;
    std::vector<TSummaryRow> rows_;
    std::vector<std::string> values_ = std::vector<std::string>(kSummaryRowCount);
    TSummaryColor color_ = TSummaryColor::Window;
    bool dirty_ = false;
    int64_t nextPollMs_ = 0;
};
