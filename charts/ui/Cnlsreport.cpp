/*
 * Fills and reads the two-column grid of found bars and keeps the pattern list and search buttons
 * in step. A search result goes in through ClearCnlsReport and FillCnlsReport, and CnlsReportBar
 * turns a row back into its bar. Refilling the pattern list is kept silent, because a change of
 * its item enables the search button.
 */
#include "charts/ui/Cnlsreport.h"

#include "charts/Chartcnls.h"
#include "core/Textids.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Grid.h"
#include "platform/gui/Guard.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>

namespace {

constexpr TColor kReportHeaderColor = 0x00D0FFD0; // light green
constexpr int kReportFontSize = 10;

} // namespace

void SetupCnlsReport(qm::gui::Grid& grid)
{
    grid.SetFixedCols(0);
    grid.SetColCount(2);
    grid.SetRowCount(2);
    grid.SetFixedRows(1);
    grid.SetColWidth(0, 64);
    grid.SetColWidth(1, 150);
    grid.SetFixedColor(kReportHeaderColor);
    grid.SetRowHeight(0, 30);
    grid.SetDefaultRowHeight(22);
    qm::gui::VclFont font;
    font.size = kReportFontSize;
    grid.SetGridFont(font);
    grid.SetFixedFont(font);
}

void ClearCnlsReport(qm::gui::Grid& grid)
{
    // Row 0 is cleared as well, so the header texts are written again below.
    grid.ClearRows(0, grid.RowCount());
    grid.SetRowCount(2);
    grid.SetCell(0, 0, qm::gui::LangText(txt::BarNo));
    grid.SetCell(1, 0, qm::gui::LangText(txt::ChartTime));
}

// Writes from row 1 and adds rows only as needed: three bars in a two-row grid end with four rows.
// Rows left from a longer list are not removed, so clear the report first. Every entry must be a
// valid index into the bars' dates.
void FillCnlsReport(qm::gui::Grid& grid, const fmBars& bars, const std::vector<int32_t>& found)
{
    int row = 1;
    for (const int32_t bar : found) {
        if (row >= grid.RowCount())
            grid.SetRowCount(row + 1);
        grid.SetCell(0, row, QString::number(bar));
        grid.SetCell(1, row, QString::fromStdString(CnlsBarTime(bars.date.data[bar])));
        ++row;
    }
}

int32_t CnlsReportBar(const qm::gui::Grid& grid, int row)
{
    if (row <= 0)
        return -1;
    bool ok = false;
    // An empty cell does not convert, which leaves ok false and gives -1.
    const int32_t bar = grid.Cell(0, row).toInt(&ok);
    return ok ? bar : -1;
}

void FillCnlsPatternBox(QComboBox& box)
{
    // Without the blocker, clearing and reselecting would emit currentIndexChanged and enable the
    // search though the user chose nothing.
    const QSignalBlocker quiet(&box);
    // An empty box reports -1, which becomes item 0.
    const int selected = std::max(0, box.currentIndex());
    box.clear();
    // Runs to the count itself, because item 0 stands before the patterns.
    for (int32_t item = 0; item <= kCnlsPatternCount; ++item)
        box.addItem(qm::gui::LangText(CnlsPatternTextId(item)));
    box.setCurrentIndex(selected);
}

void SetupCnlsPatternBox(QComboBox& box)
{
    QFont font = box.font();
    font.setPointSize(kReportFontSize);
    box.setFont(font);
    FillCnlsPatternBox(box);
}

void SetCnlsSearchTexts(const TCnlsSearchRow& row, QLabel& patternLabel, qm::gui::Grid& report)
{
    report.SetCell(0, 0, qm::gui::LangText(txt::BarNo));
    report.SetCell(1, 0, qm::gui::LangText(txt::ChartTime));
    patternLabel.setText(qm::gui::LangText(txt::Pattern));
    row.search->setText(qm::gui::LangText(txt::Search));
    row.markAll->setText(qm::gui::LangText(txt::MarkAll));
    row.removeMark->setText(qm::gui::LangText(txt::RemoveMark));
    FillCnlsPatternBox(*row.patterns);
}

void ConnectCnlsSearchRow(const TCnlsSearchRow& row, std::function<void()> onSearch,
                          std::function<void()> onMarkAll, std::function<void()> onRemoveMark)
{
    // Copied out so that the lambda holds the button and not a reference to row, which may be gone
    // when the signal comes.
    QPushButton* search = row.search;
    QObject::connect(row.patterns, &QComboBox::currentIndexChanged, search,
                     [search] { search->setEnabled(true); });
    // The pairs are taken by value because the list's elements are const; only a copy lets the
    // handler move into its lambda.
    for (auto [button, handler] :
         {std::pair{row.search, std::move(onSearch)}, std::pair{row.markAll, std::move(onMarkAll)},
          std::pair{row.removeMark, std::move(onRemoveMark)}})
        QObject::connect(button, &QPushButton::clicked, button,
                         [handler = std::move(handler)] { qm::gui::RunGuarded([&handler] { handler(); }); });
}
