/*
 * Shows an entry depth model in a form's grid and day-figure labels, and passes the user's picks
 * back to the model. SetupGrid installs the grid's sizes, headers and event handlers, and those
 * handlers capture this object, so it has to live as long as the grid can raise events. Data flows
 * one way, from the model's display through ShowDisplay into labels and cells, followed by a new
 * layout. Clicks and Enter flow the other way, as a column and row given to the model, which holds
 * the handler for picked prices.
 */
#include "orders/ui/Entrydepthtbl.h"

#include "core/Desktopprop.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Textids.h"
#include "links/Pricedata.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Grid.h"

#include <QLabel>

using namespace qm::gui;

namespace {

// The six headers, in column order.
constexpr std::array<TextId, kEntryDepthCols> kEntryDepthHeaders{txt::EntryDepthBQty, txt::EntryDepthBid,
                                                                 txt::EntryDepthAsk,  txt::EntryDepthAQty,
                                                                 txt::EntryDepthLast, txt::EntryDepthLQty};

constexpr int kDefaultRowHeight = 18;
constexpr int kGridFontSize = 8;
// The values of WindowOptions.ClickMethod that are acted on. With any other value neither kind of
// click picks a cell, while Enter still does.
enum : int32_t { kSingleClick = 1, kDoubleClick = 2 };

// Row 0 holds the headers, so level 0 of the model is grid row 1. Row 0, negative rows and rows
// past the last level are all refused.
bool IsDataRow(int row)
{
    return row >= 1 && row <= kEntryDepthLevels;
}

} // namespace

TEntryDepthTbl::TEntryDepthTbl(Grid* grid, const std::array<QLabel*, kFigCount>& texts)
    : grid_(grid), texts_(texts)
{
}

void TEntryDepthTbl::SetupGrid()
{
    grid_->SetDefaultRowHeight(kDefaultRowHeight);
    grid_->SetGridLineWidth(0);
    grid_->SetRangeSelect(false);
    grid_->SetHintsForLongTexts(true);
    grid_->SetColCount(kEntryDepthCols);
    grid_->SetRowCount(kEntryDepthRows);
    grid_->SetFixedRows(1);
    grid_->SetFixedCols(0);
    // Each click on a level updates the selection and hands over the price, whatever the click
    // method is. The pick itself waits for the double click unless single click is chosen.
    grid_->OnClickCell = [this](int col, int row) {
        if (!IsDataRow(row))
            return;
        UpdateSelectionColors();
        HandPrice();
        if (WindowOptions.ClickMethod == kSingleClick)
            model_.PickCell(col, row);
    };
    grid_->OnDblClickCell = [this](int col, int row) {
        if (IsDataRow(row) && WindowOptions.ClickMethod == kDoubleClick)
            model_.PickCell(col, row);
    };
    // 13 is the carriage return that Enter sends.
    grid_->OnKeyPress = [this](char16_t& ch) {
        if (ch == 13)
            PickCurrentCell();
    };
    // The columns run from the bid side to the ask side, so two comparisons choose the colour.
    // Columns after the ask quantity keep the grid's own font colour.
    grid_->OnGetCellColor = [](int col, int row, CellStyle& style) {
        if (IsDataRow(row) && col <= kDepthColAskQty)
            style.fontColor = col <= kDepthColBid ? DesktopColors.bid : DesktopColors.ask;
    };
    grid_->OnGetAlignment = [](int col, int row) -> Qt::Alignment {
        if (!IsDataRow(row))
            return Qt::AlignLeft | Qt::AlignVCenter;
        const bool price = col == kDepthColBid || col == kDepthColAsk || col == kDepthColLast;
        return (price ? Qt::AlignRight : Qt::AlignHCenter) | Qt::AlignVCenter;
    };
    for (int col = 0; col < kEntryDepthCols; ++col)
        grid_->SetCell(col, 0, LangText(kEntryDepthHeaders[static_cast<size_t>(col)]));
    UpdateSelectionColors();
    ClearDisplay();
}

void TEntryDepthTbl::ApplyDisplaySettings()
{
    // An empty font name leaves the grid's fonts as they are, and the colours below are still
    // applied. Otherwise the desktop gives the face but not the size, which is fixed at
    // kGridFontSize.
    if (DesktopFonts.system.name[0] != 0) {
        VclFont font = ToVclFont(DesktopFonts.system);
        font.size = kGridFontSize;
        grid_->SetGridFont(font);
        grid_->SetFixedFont(font);
    }
    grid_->SetFontColor(DesktopColors.foreground);
    grid_->SetColor(DesktopColors.background);
    UpdateSelectionColors();
}

void TEntryDepthTbl::SetProduct(const std::string& code)
{
    model_.SetProduct(code);
}

void TEntryDepthTbl::Refresh()
{
    // Without a price list the grid keeps what it last showed instead of being blanked.
    if (!PriceList)
        return;
    ShowDisplay(model_.Display());
}

void TEntryDepthTbl::PollDataChg()
{
    if (!model_.DataChanged())
        return;
    // The cells are brought up to date before the price is handed on. HandPrice runs even when
    // Refresh returned early for want of a price list.
    Refresh();
    HandPrice();
}

void TEntryDepthTbl::ClearDisplay()
{
    // A default display takes the same path as a real one, so clearing also lays the grid out
    // again.
    ShowDisplay({});
}

void TEntryDepthTbl::ShowDisplay(const TEntryDepthDisplay& shown)
{
    for (size_t i = 0; i < texts_.size(); ++i)
        texts_[i]->setText(FromUtf8(shown.figures[i]));
    for (size_t level = 0; level < shown.cells.size(); ++level)
        for (size_t col = 0; col < shown.cells[level].size(); ++col)
            grid_->SetCell(static_cast<int>(col), static_cast<int>(level) + 1,
                           FromUtf8(shown.cells[level][col]));
    LayOut();
}

// The columns keep their widths and the levels share the grid's height.
void TEntryDepthTbl::LayOut()
{
    for (int col = 0; col < kEntryDepthCols; ++col)
        grid_->SetColWidth(col, kEntryDepthWidths[static_cast<size_t>(col)]);
    // Integer division drops the remainder: 185 pixels over 10 rows would give 18 each and leave 5
    // unused at the bottom. As this runs with each display, a resized grid gets its new row
    // heights at the next one.
    const int height = grid_->height() / kEntryDepthRows;
    for (int row = 0; row < kEntryDepthRows; ++row)
        grid_->SetRowHeight(row, height);
}

void TEntryDepthTbl::ScrollToTop()
{
    grid_->scrollToTop();
}

void TEntryDepthTbl::SetAutoPrice(bool on)
{
    // The model has to know the new mode first, because the selection's visibility is asked of it
    // next. Switching on hands over the current cell's price at once; switching off hands over
    // nothing.
    model_.SetAutoPrice(on);
    UpdateSelectionColors();
    if (on)
        HandPrice();
}

// Visibility depends on both the current cell and the model's state, so this has to be called
// again after either changes.
void TEntryDepthTbl::UpdateSelectionColors()
{
    grid_->SetSelectionColors(clHighlight, clHighlightText);
    grid_->SetSelectionVisible(model_.ShowsSelection(grid_->Col(), grid_->Row()));
}

void TEntryDepthTbl::PickCurrentCell()
{
    model_.PickCell(grid_->Col(), grid_->Row());
}

void TEntryDepthTbl::HandPrice()
{
    model_.HandPrice(grid_->Col(), grid_->Row());
}
