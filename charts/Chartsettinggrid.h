// What the chart settings dialog shows and does for an indicator, without
// its widgets: the grid's columns and rows (defaults when adding, the lines
// on the chart when changing), which cells may be edited, the line
// pictures of the width and pen-style cells, the sub-window choice and the
// adding or changing of the lines on Confirm. Cells hold texts as the grid
// shows them: colours as decimal numbers, widths and pen styles as picture
// numbers, the chart number of a row's line in the hidden column.
#pragma once

#include "core/Langtext.h"

#include <cstdint>
#include <string>
#include <vector>

class TNewVQChart;

enum class TSettingColumn : int32_t {
    Name,
    Parameter,
    Color,
    LineWeight,
    LinePattern,
    DXPeriod,
    ADXPeriod,
    Devi,
    Period,
    Period1,
    StomPeriod,
    Materm,
    Step,
    StepMax,
    ExpMaPeriod1,
    Term,
    KSmooth,
    DSmooth,
    Hidden,
};

// Line pictures: 0..4 solid lines of width 1..5, 5..8 the pen styles dash,
// dot, dash-dot and dash-dot-dot.
int32_t WidthPicture(int32_t width);
int32_t PenStylePicture(int32_t penStyle);
int32_t WidthOfPicture(int32_t picture);
int32_t PenStyleOfPicture(int32_t picture);

class TChartSettingGrid {
  public:
    // Builds the grid for indicator `id`; false for an id without settings
    // here (the grid is then empty).
    bool Open(const TNewVQChart& chart, int32_t id, bool isNew);

    int32_t Id() const { return id_; }
    bool IsNew() const { return isNew_; }
    const std::vector<TSettingColumn>& Columns() const { return columns_; }
    // The column's index, or -1 when the indicator has no such column.
    int32_t ColumnOf(TSettingColumn column) const;
    int32_t RowCount() const { return static_cast<int32_t>(rows_.size()); }
    // Cells of data rows 0.. (the grid's title row is not one of them);
    // empty for a cell outside the grid.
    std::string Cell(int32_t row, TSettingColumn column) const;
    void SetCell(int32_t row, TSettingColumn column, const std::string& text);
    bool CanEdit(int32_t row, TSettingColumn column) const;
    // A width may be chosen only for a solid line; a dashed style makes the
    // line one pixel wide.
    bool CanPickWidth(int32_t row) const;
    void SetPenStylePicture(int32_t row, int32_t picture);

    // The texts of the form caption and of a column's title.
    TextId CaptionText() const;
    TextId TitleText(TSettingColumn column) const;
    // The sub-window choice when adding: the main window, then at most four
    // sub-windows; the item chosen first.
    std::vector<std::string> PositionItems(int32_t subwinCount) const;
    int32_t DefaultPosition(int32_t subwinCount) const;

    // Adds the rows' lines at `position` (adding) or changes the lines of
    // the selected sub-window, the moving averages computed from
    // `priceField`. False, with nothing changed, while a step of SAR is not
    // a number.
    bool Apply(TNewVQChart& chart, int32_t position, int32_t priceField) const;

  private:
    void BuildColumns();
    void AddDefaultRows();
    void FillRowsFromCharts(const TNewVQChart& chart);
    int32_t IntCell(int32_t row, TSettingColumn column, int32_t fallback) const;
    double DecimalCell(int32_t row, TSettingColumn column, double fallback) const;
    int32_t ColorCell(int32_t row, int32_t fallback) const;
    int32_t RowWidth(int32_t row) const;
    int32_t RowPenStyle(int32_t row) const;

    int32_t id_ = 0;
    bool isNew_ = true;
    std::vector<TSettingColumn> columns_;
    std::vector<std::vector<std::string>> rows_;
};
