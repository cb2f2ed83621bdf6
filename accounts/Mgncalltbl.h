// The grid model of a margin-call or loan-call list of the margin watch: one
// row per listed account with up to 27 columns of margin or loan figures,
// each row coloured by the band of six user levels its list figure falls
// into. Kinds 1 and 2 show margin-call list 0 (by margin level, by raw or
// projected-overnight level), kinds 3 and 4 the loan-call lists 2 and 3.
//
// The model holds the cell texts; a window copies them into its grid. It
// reads the viewer-0 change flags of the list and never clears them.
#pragma once

#include "core/Desktopprop.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct TMgnCallAcc;
class TBaseUpdatedList;

enum TMgnCallColumn : int32_t {
    mcNo,
    mcAccount,
    mcName,
    mcAE,
    mcCcy,
    mcCall,
    mcBuyingPower,
    mcPeriod,
    mcTotalCash,
    mcCashBalance,
    mcCredit,
    mcNAV,
    mcTransAmount,
    mcFee,
    mcCtrlLevel,
    mcUpdated,
    mcMgnClass,
    mcUnpresented,
    mcTradingLimit,
    mcLevel,    // Margin Level / Loan/Market%
    mcRawLevel, // Raw (Prj Ovn.) Mgn Level / Loan/Marginable%
    mcPL,       // P/L / Mkt.Val
    mcIMargin,  // I.M. / Marginable Value
    mcMMargin,  // M.M. / Max Loan Limit
    mcMaxMargin,
    mcPrjOvnMargin,
    mcPrjOvnCall,
    kMgnCallColumnCount
};

// How a column sorts: as the grid pack's automatic, alphabetic, financial
// (amounts with separators) or custom ("%" texts) styles.
enum class TMgnSortStyle { Automatic, Alphabetic, Financial, Custom };
TMgnSortStyle MgnCallSortStyle(int32_t id);
// Both texts ending in "%" compare by their leading numbers; empty cells go
// below every percentage and other texts above; 0 when neither is one.
int MgnCallCompare(const std::string& a, const std::string& b);

// The list slot of a kind: 0 for 1 and 2, 2 for 3, 3 for 4, -1 otherwise.
int32_t MgnCallListIndex(int32_t kind);

class TMgnCallAccTbl {
  public:
    TMgnCallAccTbl();

    // Binds the table to a kind; with `follow` the kind follows the type of
    // the margin-call list the server sent last. Default columns, full refresh.
    void SetList(int32_t kind, bool follow);
    int32_t Kind() const;
    bool LoanKind() const { return Kind() > 2; }

    // --- Columns ---------------------------------------------------------------
    void DefaultColumns();
    const std::vector<int32_t>& Columns() const { return shownIds_; }
    const std::vector<int32_t>& DefaultColumnIds() const { return defaultIds_; }
    // At most 27 ids; none gives the default columns.
    void SetColumns(const std::vector<int32_t>& ids);
    void ApplyColumns(const std::vector<int32_t>& ids);
    // The ids the column dialog offers: 27 (margin) or 26 (loan), two fewer
    // without the projected-overnight right.
    int32_t OfferedColumnCount() const;
    std::string Title(int32_t id) const;
    int32_t PosOfColumn(int32_t id) const;
    int32_t lockCount = 0;
    int32_t nameWidth = 100;

    // --- Rows --------------------------------------------------------------------
    void Refresh();
    // Rewrites the rows of updated records, or everything on a structure
    // change; nothing unless the list carries its changed flag. True when a
    // row was written.
    bool UpdateChanged();
    // Data rows shown: the records, or one empty row.
    int32_t DataRowCount() const { return static_cast<int32_t>(rows_.size()); }
    int32_t RecordCount() const { return recordCount_; }
    // Grid cell: row 0 the titles, rows 1.. the data.
    std::string Cell(int32_t col, int32_t row) const;
    // The first row whose Account cell equals the account (16 characters),
    // else the last row with an empty Account cell, else -1; -1 too while
    // the Account column is hidden.
    int32_t FindRowOfAccount(const std::string& account) const;
    // Grid rows rewritten since the last call.
    std::vector<int32_t> TakeChangedRows();

    // --- Colours -------------------------------------------------------------------
    void SetLevelColours(const std::array<TColor, 6>& colours, const std::array<int32_t, 6>& levels);
    void ClearLevelColours();
    bool NoColour() const { return noColour_; }
    // The band (0..5) of a data row's list figure; -1 for no colour.
    int32_t RowBand(int32_t row) const;
    // The background of a data row; clNone-like -1 when it keeps the grid's.
    TColor RowColour(int32_t row) const;
    // The font colour the band colour asks for (black on white and light
    // system colours, else the window colour).
    static TColor BandFontColour(TColor background);
    // Blue or green for the figure columns on the title row or with no
    // colour; -1 for the grid's font.
    TColor FigureFontColour(int32_t col, int32_t row) const;

    // --- Sorting and actions -------------------------------------------------------
    // Sorts the data rows by the column and keeps the account that was on
    // `selectedRow`; returns the row it is on now (or `selectedRow`).
    int32_t SortByColumn(int32_t col, bool ascending, int32_t selectedRow);
    // The account of a data row (first 16 characters); empty on the title
    // row or while the Account column is hidden.
    std::string AccountOfRow(int32_t row) const;

  private:
    using Row = std::array<std::string, kMgnCallColumnCount>;
    TBaseUpdatedList* List() const;
    const TMgnCallAcc* Record(int32_t index) const;
    Row FillRow(int32_t index) const;
    void SetRowCount(int32_t records);

    int32_t kind_ = -1;
    bool follow_ = false;
    std::vector<int32_t> shownIds_;
    std::vector<int32_t> defaultIds_;
    std::vector<Row> rows_;
    int32_t recordCount_ = 0;
    std::vector<int32_t> changedRows_;
    std::array<TColor, 6> levelColours_{};
    std::array<int32_t, 6> levels_{};
    bool noColour_ = true;
};
