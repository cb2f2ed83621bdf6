// The option boards' grid as the price table writes it.
#pragma once

#include <string>

#include "options/data/Optpricetbl.h"
#include "platform/gui/Grid.h"

// Lets the price tables write to a real grid widget through their plain port, converting between
// std::string and QString as UTF-8 on the way. It holds a reference, so the grid must outlive it;
// derived classes may reach the widget directly.
class TOptGridCells : public TOptPriceGridPort {
  public:
    explicit TOptGridCells(qm::gui::Grid& grid) : grid_(grid) {}
    int ColCount() const override { return grid_.ColCount(); }
    void SetColCount(int count) override { grid_.SetColCount(count); }
    int RowCount() const override { return grid_.RowCount(); }
    void SetRowCount(int count) override { grid_.SetRowCount(count); }
    std::string Cell(int col, int row) const override { return grid_.Cell(col, row).toStdString(); }
    void SetCell(int col, int row, const std::string& text) override
    {
        grid_.SetCell(col, row, QString::fromStdString(text));
    }

  protected:
    qm::gui::Grid& grid_;
};
