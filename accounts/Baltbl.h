// The cash balances of the current account: one row per currency with the
// cash figures, the rate to the base currency and the cash converted to it;
// columns chosen by the user, sorting that keeps the selected currency, and
// the HTML export.
//
// The model holds the cell texts; a window copies them into its grid. It
// reads the viewer-0 change flags and never clears them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

enum TBalColumn : int32_t {
    bcCcy,
    bcCash,
    bcUnsettled,
    bcCashBf,
    bcTodayInOut,
    bcUnpresented,
    bcWithdrawalReq,
    bcFxRate,
    bcCashBase,
    bcTrans,
    kBalColumnCount
};

std::string BalColumnTitle(int32_t id);

// What a double click or Enter on a balance cell opens for its currency.
enum class TBalAction {
    None,
    CashInOut,       // Today In/Out: the cash in/out dialog or the web cash page
    Unpresented,     // Unpresented: the unpresented cash dialog
    Withdrawal,      // Withdrawal Req: the withdrawal dialog or page
    OpenTradeReport, // Unsettle: the open trade report of the currency
};

class TBalTbl {
  public:
    TBalTbl();

    // The withdrawal right and the default columns; once, when the window first shows.
    void SetupGrid();
    void DefaultColumns();
    const std::vector<int32_t>& Columns() const { return columns_; }
    const std::vector<int32_t>& DefaultColumnIds() const { return defaultColumns_; }
    // At most 10 ids; the Withdrawal Req column is dropped from a stored
    // layout (`dropWithdrawal`) for a user without its right; none gives the
    // default set.
    void SetColumns(const std::vector<int32_t>& ids, bool dropWithdrawal);
    int32_t PosOfColumn(int32_t id) const;
    int32_t lockCount = 1;

    void Refresh();
    // Rewrites the rows of changed balances and rates, or everything on a
    // structure change of the balance, position or rate list.
    bool UpdateChanged();

    int32_t DataRowCount() const { return static_cast<int32_t>(rows_.size()); }
    int32_t BalanceCount() const { return balanceCount_; }
    std::string Cell(int32_t col, int32_t row) const;
    // Every row written becomes the selected one.
    int32_t currentRow = 1;
    // The first row of the currency (case counts), else the last empty row,
    // else -1; -1 too while the Ccy column is hidden.
    int32_t FindRowOfCcy(const char* ccy4) const;

    // The action of a data cell for this user, with its row's currency (4
    // characters at most) in `currency`; None without a shown Ccy column or
    // a currency in the row.
    TBalAction CellAction(int32_t col, int32_t row, std::string& currency) const;

    // Sorts by the column; Cash(Base Ccy) by its amount, an empty cell first.
    void SortByColumn(int32_t col, bool ascending);
    void SaveHtml(std::vector<std::string>& lines) const;

  private:
    using Row = std::array<std::string, kBalColumnCount>;
    void FillRow(int32_t index, int32_t row);

    bool showWithdrawal_ = false;
    std::vector<int32_t> columns_;
    std::vector<int32_t> defaultColumns_;
    std::vector<Row> rows_;
    int32_t balanceCount_ = 0;
};
