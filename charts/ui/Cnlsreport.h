// The report grid and pattern list the candlestick search windows share:
// the grid's look, its rows of found bars with their times, the bar of a
// row, and the pattern list in the current language.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
struct fmBars;

namespace qm::gui {
class Grid;
}

// Two columns ("Bar NO.", "Time") under a light green header, font size 10.
void SetupCnlsReport(qm::gui::Grid& grid);
// Header only and one empty row.
void ClearCnlsReport(qm::gui::Grid& grid);
void FillCnlsReport(qm::gui::Grid& grid, const fmBars& bars, const std::vector<int32_t>& found);
// The bar of a report row; -1 for the header or an empty row.
int32_t CnlsReportBar(const qm::gui::Grid& grid, int row);
// "None" and the patterns, keeping the chosen item.
void FillCnlsPatternBox(QComboBox& box);
// The pattern list at the report's font size, filled.
void SetupCnlsPatternBox(QComboBox& box);
// The search row: choosing an item enables the search; each button runs its
// handler guarded against exceptions.
struct TCnlsSearchRow {
    QComboBox* patterns;
    QPushButton* search;
    QPushButton* markAll;
    QPushButton* removeMark;
};
void ConnectCnlsSearchRow(const TCnlsSearchRow& row, std::function<void()> onSearch,
                          std::function<void()> onMarkAll, std::function<void()> onRemoveMark);
// The search row's, its label's and the report header's texts in the current
// language, the pattern list filled again.
void SetCnlsSearchTexts(const TCnlsSearchRow& row, QLabel& patternLabel, qm::gui::Grid& report);
