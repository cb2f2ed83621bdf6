/*
 * Shows a value table in a grid and carries the user's edits and button presses back to that
 * table. The cell texts come from the table through OnGetCellText, so a changed value appears once
 * DrawRow has repainted its row. SetupGrid builds the layout and draws every entry once; after
 * that Poll redraws only the rows the table reports. Grid row 0 holds the headers, so entry 0 sits
 * in row 1.
 */
#include "strategy/ui/Vqmessagegrid.h"

#include "core/Desktopprop.h"
#include "platform/gui/Dialogs.h"

#include <QPushButton>

#include <algorithm>

namespace {

constexpr TColor kMessageHeaderText = 0x000080;
constexpr TColor kMessageHeaderBackground = 0xC0C0C0;

} // namespace

TMessageGrid::TMessageGrid(qm::gui::Grid* grid, TMessageTbl& table) : grid_(grid), table_(table)
{
    // The callback holds this object and through it the table, so both must live as long as the
    // grid may ask for texts.
    grid_->OnGetCellText = [this](int col, int row) -> std::optional<QString> {
        if (col == 3 && row > 0)
            return QString(); // the button shows the caption
        return QString::fromUtf8(table_.Cell(col, row).c_str());
    };
}

void TMessageGrid::ApplyColors()
{
    grid_->SetFontColor(DesktopColors.foreground);
    grid_->SetColor(DesktopColors.background);
    grid_->SetFixedFontColor(kMessageHeaderText);
    grid_->SetFixedColor(kMessageHeaderBackground);
    grid_->SetBands(true, DesktopColors.background, DesktopColors.background2);
    const TSelectionColors selection = ReadableSelectionColors(DesktopColors);
    grid_->SetSelectionColors(selection.background, selection.text);
}

void TMessageGrid::SetupGrid()
{
    grid_->SetRowSelect(true);
    grid_->SetHintsForLongTexts(true);
    grid_->SetClipboardKeys(true);
    grid_->SetFixedRows(1);
    grid_->SetFixedCols(1);
    grid_->SetColCount(table_.ColCount());
    grid_->SetRowCount(TMessageTbl::kRows);
    SetColumnWidths();
    grid_->SetGridLineWidth(1);
    grid_->OnDblClickCell = [this](int col, int row) { DblClickCell(col, row); };
    // In other forms the button pointers stay null and DrawRow skips them.
    if (table_.GetForm() == TMessageTbl::kScriptWindow) {
        for (int32_t row = 1; row < TMessageTbl::kRows; ++row) {
            auto* button = new QPushButton(grid_);
            button->setFixedSize(TMessageTbl::kButtonWidth, TMessageTbl::kButtonHeight);
            // The row is captured by value, so the button keeps its own number after the loop has
            // moved on.
            QObject::connect(button, &QPushButton::clicked, [this, row] { table_.PressButton(row); });
            grid_->setIndexWidget(grid_->Model()->index(row, 3), button);
            buttons_[static_cast<size_t>(row - 1)] = button;
        }
    }
    // The result is dropped because the loop below draws every entry anyway, which also gives the
    // buttons their first captions.
    table_.Poll(); // the flags of the entries' creation
    for (int32_t index = 0; index < kMessageEntries; ++index)
        DrawRow(index);
}

void TMessageGrid::UpdateLanguage()
{
    SetColumnWidths();
    grid_->RepaintRow(0);
}

// A column is as wide as the table sets it, or as its header in the language in use.
void TMessageGrid::SetColumnWidths()
{
    // A set width of 60 with a header text of 75 pixels gives 75.
    for (int32_t col = 0; col < table_.ColCount(); ++col)
        grid_->SetColWidth(col,
                           std::max<int>(table_.ColWidth(col),
                                         grid_->TextWidth(QString::fromUtf8(table_.Cell(col, 0)), true)));
}

void TMessageGrid::Poll()
{
    // The table reports grid rows, DrawRow wants the entry index: row 3 is entry 2.
    for (int32_t row : table_.Poll())
        DrawRow(row - 1);
}

void TMessageGrid::DrawRow(int32_t index)
{
    const int32_t row = index + 1;
    grid_->RepaintRow(row);
    if (QPushButton* button = buttons_[static_cast<size_t>(index)])
        button->setText(QString::fromUtf8(table_.ButtonCaption(row).c_str()));
}

void TMessageGrid::DblClickCell(int col, int row)
{
    const std::optional<TMessageTbl::Edit> edit = table_.EditFor(col, row);
    if (!edit)
        return;
    QString text = QString::fromUtf8(edit->text.c_str());
    if (!qm::gui::InputQuery(QString::fromUtf8(edit->caption.c_str()),
                             QString::fromUtf8(edit->prompt.c_str()), text))
        return;
    // A cancelled box never gets here, so the table keeps its value. The row is redrawn at once
    // instead of at the next Poll.
    table_.ApplyEdit(col, row, text.toStdString());
    DrawRow(row - 1);
}
