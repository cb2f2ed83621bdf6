// The AE margin grid of the Margin Check window as a model: one row per
// record of the AE margin list with up to 19 columns of the AE's summed
// margin figures. Choosing an AE loads its accounts into the one account
// margin list (LoadAE), so every Margin Check window then shows that AE's
// accounts. The process-wide selected AE code is kept here; a desktop's
// saved code is selected as soon as the AE list brings it. GUI thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/seam/Seam.h"
#include "dealer/Accmgntbl.h"

constexpr int32_t kAEMgnColumnCount = 19;

// The AE code chosen last in any Margin Check window (at most 16
// characters), saved with the desktop: the program's installation owns it.
class TAEMgnSelection {
  public:
    virtual ~TAEMgnSelection() = default;
    std::string savedAECode;
};
inline qm::Seam<TAEMgnSelection> AEMgnSelection{"AEMgnSelection", qm::SeamNeed::Optional};

// Asks for the AE's margin (5007, flag 1) and its accounts (5008), empties
// the account margin list and remembers the code; nothing without the
// margin-check link.
void LoadAE(const std::string& aeCode);

class TAEMgnTbl {
  public:
    explicit TAEMgnTbl(bool projectedRights);

    std::string Caption(int32_t id) const;
    std::vector<std::string> Captions() const;
    // Ids 0 to 16: the projected-overnight column (17) and the always empty
    // one (18) are offered by the column editor only.
    static std::vector<int32_t> DefaultColumns();
    const std::vector<int32_t>& Columns() const { return columns_; }
    int32_t LockColumnCount() const { return lockColumnCount_; }
    int32_t FixedColumns() const;
    void SetColumns(const std::vector<int32_t>& ids, int32_t lockColumnCount);
    // The AE column alphabetic, the last shown one automatic, the others financial.
    TMgnSortFormat SortFormatOfColumn(int32_t col) const;

    TMgnCell CellOf(int32_t id, const TAEMgnData& record) const;

    void Rebuild();
    // Only once the server sent the whole AE list and it holds a record.
    TRowsChange Refresh();
    int32_t DataRowCount() const { return rows_.empty() ? 1 : static_cast<int32_t>(rows_.size()); }
    bool HasRows() const { return !rows_.empty(); }
    const TMgnCell& Cell(int32_t col, int32_t row) const;
    std::string AECodeOfRow(int32_t row) const;
    int32_t FindRow(const char* aeCode) const;
    std::vector<int32_t> TakeChangedRows();
    int32_t Sort(int32_t col, bool ascending, const std::string& keepAE);

    // Set when the desktop held a saved AE code: each poll looks for its
    // row; the row to select is returned once the AE has come (its accounts
    // are then loaded), -1 until then.
    bool reselectSaved = false;
    int32_t ReselectSavedAE();

    void SetLinkState(bool up) { linkUp_ = up; }
    bool ShowsRed() const;

  private:
    struct Row {
        char aeCode[16] = {};
        std::vector<TMgnCell> cells;
    };
    Row MakeRow(const TAEMgnData& record) const;

    bool projected_;
    std::vector<int32_t> columns_;
    int32_t lockColumnCount_ = 1;
    std::vector<Row> rows_;
    std::vector<int32_t> changedRows_;
    std::vector<TMgnCell> captions_;
    bool linkUp_ = true;
};
