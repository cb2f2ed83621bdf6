// The Switch System window's grid apart from the widget: one fixed row of
// column titles (system name, user id, status), then one row per trading
// system of the user in list order, or one empty row when there is none.
// The row in use is drawn in red with its status in bold; the others in
// black. A double click on a row not in use starts the switch to it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "session/Switchsystem.h"

struct TSwitchSystemLook {
    bool red = false;  // the row in use; the other rows are black
    bool bold = false; // the status cell of the row in use
};

class TSwitchSystemTbl {
  public:
    static constexpr int32_t kColumns = 3;

    // Takes the rows afresh from the system list, in the current language.
    void Refresh();
    // "Switch System", followed by " #" when the profiles came from the cloud.
    std::string Caption() const;
    // Grid rows, the title row included: at least 2.
    int32_t RowCount() const { return 1 + std::max<int32_t>(1, static_cast<int32_t>(rows_.size())); }
    // Grid lines and a selection only when there is a system to pick.
    bool HasSystems() const { return !rows_.empty(); }
    // Texts of grid cells; "" outside the grid and in the empty row.
    std::string Cell(int32_t col, int32_t row) const;
    TSwitchSystemLook Look(int32_t col, int32_t row) const;
    // The double click on a grid row; false when no switch started.
    bool DblClickCell(int32_t row) const;

  private:
    // The system of a grid row; null for the title row and outside the list.
    const TSwitchSystemRow* RowAt(int32_t row) const;

    std::vector<TSwitchSystemRow> rows_;
};
