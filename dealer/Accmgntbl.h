// The account margin grid of the Margin Check window as a model: one row per
// record of the account margin list, in list order, with up to 33 columns of
// margin figures chosen by id, some computed here (buying power, margin
// levels, loan ratios). The rows follow the list's viewer-0 flags, which the
// data-change fan-out clears once every window has read them. The window
// copies the cells into its grid (dealer/ui/Accmgnbox.h); the model sorts
// its rows, keeps the caption rules and writes the text and CSV export.
// GUI thread.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "dealer/Aeorderrows.h"
#include "links/Mccdata.h"

// The font colours of the margin figures.
enum class TMgnFont : uint8_t { Default, Navy, Green };

struct TMgnCell {
    std::string text;
    TMgnFont font = TMgnFont::Default;
    bool operator==(const TMgnCell&) const = default;
};

// The columns a saved list names that a margin grid knows (ids 0 to
// count - 1), each once, in the list's order.
std::vector<int32_t> KnownMgnColumns(const std::vector<int32_t>& ids, int32_t count);
// The columns a margin grid locks: none while it has no rows, never all.
int32_t LockedMgnColumns(bool noRows, int32_t lockColumnCount, size_t columnCount);

// How a header click sorts a column.
enum class TMgnSortFormat : uint8_t { Alphabetic, Financial, Percent, Automatic };

// The percentage compare: empty texts first, then the texts ending in "%"
// by their value, then every other text ("-"), those equal among themselves.
int CompareMgnPercent(const std::string& a, const std::string& b);
// Financial texts ("1,234.50", "-", "???") by their number; a text that is
// no number sorts before every number.
int CompareMgnFinancial(const std::string& a, const std::string& b);

// "1,234.50", or "???" for the no-value mark of money figures.
std::string MgnMoneyText(double value);
// "hh:mm:ss" local time of a time_t.
std::string MgnTimeText(int32_t time);

// The rights the account columns read, fixed when the model is made.
struct TAccMgnRights {
    bool margin = false;      // 102.5 or 111.0: the margin figures
    bool pl = false;          // 102.5: the P/L column
    bool loan = false;        // 101.0: the loan and market value columns
    bool projected = false;   // 125.3: current margins and projected levels
    bool addOnBuying = false; // 120.7: the option add-on counts in the buying power
    bool addOnLevel = false;  // 120.6: the option add-on counts in the margin level
    static TAccMgnRights OfUser();
};

// The figures computed from one record; all 0 when it is not valid
// (a negative initial or maintenance margin).
struct TAccMgnFigures {
    double buyingPower = 0;
    double available = 0;
    double mLevel = 0;
    double prjLevel = 0;
    double loan = 0;
    double loanToMarket = 0;
    double loanToMarginable = 0;
};
TAccMgnFigures ComputeAccMgn(const TAccMgnData& record, const TAccMgnRights& rights);

constexpr int32_t kAccMgnColumnCount = 33;
constexpr int32_t kAccMgnAccountColumn = 0;

class TAccMgnTbl {
  public:
    explicit TAccMgnTbl(const TAccMgnRights& rights = TAccMgnRights::OfUser());

    // --- Columns -----------------------------------------------------------------
    std::string Caption(int32_t id) const;
    std::vector<std::string> Captions() const; // all 33, by id
    std::vector<int32_t> DefaultColumns() const;
    const std::vector<int32_t>& Columns() const { return columns_; }
    int32_t LockColumnCount() const { return lockColumnCount_; }
    // Fixed columns shown: none without rows, else the lock count within
    // the columns.
    int32_t FixedColumns() const;
    // Unknown and repeated ids are dropped, at most 33 kept; an empty set
    // becomes the default set. The rows are built again.
    void SetColumns(const std::vector<int32_t>& ids, int32_t lockColumnCount);
    static TMgnSortFormat SortFormatOf(int32_t id);

    // --- Cells -------------------------------------------------------------------
    TMgnCell CellOf(int32_t id, const TAccMgnData& record) const;
    // The export's text: money without separators.
    std::string ExportText(int32_t id, const TAccMgnData& record) const;

    // --- Rows --------------------------------------------------------------------
    // Every record again, in list order (a sort is forgotten).
    void Rebuild();
    // From the list's flags: only once the server sent the whole list (or it
    // is empty). Rows when single records changed (TakeChangedRows).
    TRowsChange Refresh();
    int32_t DataRowCount() const { return rows_.empty() ? 1 : static_cast<int32_t>(rows_.size()); }
    bool HasRows() const { return !rows_.empty(); }
    // Grid cell by shown column and grid row (0 the captions, 1.. the data).
    const TMgnCell& Cell(int32_t col, int32_t row) const;
    std::string AccountOfRow(int32_t row) const;
    // The row showing the account, else the last row without one, else -1.
    int32_t FindRow(const char* account) const;
    std::vector<int32_t> TakeChangedRows();
    // Sorts the rows by a shown column; the row of `keepAccount` is
    // returned (-1 when it has none).
    int32_t Sort(int32_t col, bool ascending, const std::string& keepAccount);

    // --- Link state --------------------------------------------------------------
    void SetLinkState(bool up) { linkUp_ = up; }
    // The grid turns red while the link is down or not logged in.
    bool ShowsRed() const;

    // --- Export ------------------------------------------------------------------
    // Captions, then one line per record in list order; "," for filter 2
    // (CSV), ";" otherwise.
    std::string ExportBytes(int32_t filterIndex) const;
    // Written whole or not at all; false with errno when it failed.
    bool SaveToFile(const std::string& path, int32_t filterIndex) const;

  private:
    struct Row {
        char account[16] = {};
        std::vector<TMgnCell> cells;
    };
    Row MakeRow(const TAccMgnData& record) const;
    std::string Cell(int32_t id, const TAccMgnData& record, bool forExport, TMgnFont& font) const;
    // The rows by account, so that an update finds its row at once.
    void IndexRows();

    TAccMgnRights rights_;
    std::vector<int32_t> columns_;
    int32_t lockColumnCount_ = 1;
    std::vector<Row> rows_;
    std::unordered_map<std::string, int32_t> rowOfAccount_;
    std::vector<int32_t> changedRows_;
    std::vector<TMgnCell> captions_;
    bool linkUp_ = true;
};
