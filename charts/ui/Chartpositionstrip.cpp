/*
 * Shows one product's account position as a two-row grid, titles in row 0 and values in row 1. The
 * columns_ list, chosen by the user's rights, decides what both rows hold, so SetPositionColumns
 * has to run before ShowPositionInfo. PollPositionInfo refreshes the values when the position or
 * the price has moved, while ResetTable rebuilds everything.
 */
#include "charts/ui/Chartpositionstrip.h"

#include "accounts/Postbl.h"
#include "charts/Chartquotetables.h"
#include "core/Codemask.h"
#include "core/Options.h"
#include "links/Clientacc.h"
#include "links/Pricedata.h"
#include "platform/gui/Grid.h"

#include <QtWidgets/QScrollBar>

#include <QtWidgets/QBoxLayout>

namespace {

constexpr int kStripRowHeight = 20;

} // namespace

TChartPositionStrip::TChartPositionStrip(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlPosition"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tblPosition = new qm::gui::Grid(this);
    tblPosition->setObjectName(QStringLiteral("tblPosition"));
    tblPosition->SetRowCount(2);
    // The header is a plain row, so that it takes the panel's colours
    // rather than the fixed rows' button face.
    tblPosition->SetFixedRows(0);
    tblPosition->SetFixedCols(0);
    tblPosition->SetSelectionVisible(false);
    tblPosition->SetDefaultRowHeight(kStripRowHeight);
    tblPosition->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Two rows of 20 and 4 spare pixels make 44, plus room for the horizontal scroll bar, so that
    // it does not cover the values.
    tblPosition->setFixedHeight(2 * kStripRowHeight + 4 +
                                tblPosition->horizontalScrollBar()->sizeHint().height());
    // Works the colour out from background_ at each call, so SetBackground has to store the new
    // colour before it repaints.
    tblPosition->OnGetCellColor = [this](int, int, qm::gui::CellStyle& style) {
        style.fontColor = ChartQuoteScheme(background_ == 0).neutral;
    };
    layout->addWidget(tblPosition);
    SetBackground(0);
    SetPositionColumns();
}

void TChartPositionStrip::SetPositionColumns()
{
    columns_ = PosStripColumns(PosRightsOfUser());
    tblPosition->SetColCount(static_cast<int>(columns_.size()));
    for (size_t col = 0; col < columns_.size(); ++col) {
        const QString title = QString::fromStdString(PosStripTitle(columns_[col]));
        if (tblPosition->Cell(static_cast<int>(col), 0) != title)
            tblPosition->SetCell(static_cast<int>(col), 0, title);
    }
}

// Without a code, account data or a position record it returns early and row 1 stays as it is.
// That is why ResetTable clears the grid first.
void TChartPositionStrip::ShowPositionInfo(const std::string& code)
{
    const TAccInfo* info = ClientAcc.Info();
    if (code.empty() || ClientAcc.AccPosList == nullptr || info == nullptr)
        return;
    char key[16] = {};
    qm::CopyCode(key, code.c_str());
    const TAccPos* pos = ClientAcc.AccPosList->FindRecord(key);
    if (pos == nullptr)
        return;
    TPosRowContext context;
    context.baseCcy = info->BaseCcy;
    context.productListComplete = ProductDataComplete != 0;
    context.businessDate = BusinessDateInt();
    // With no price list the row is still computed, from the position alone.
    const TPosRow row = ComputePosStripRow(*pos, PriceList ? FindProduct(key) : nullptr, context);
    bool written = false;
    for (size_t col = 0; col < columns_.size(); ++col) {
        const QString text = QString::fromStdString(row.cells[static_cast<size_t>(columns_[col])]);
        // Only changed texts are written, and the columns are resized only after a write, which
        // keeps frequent polling cheap.
        if (tblPosition->Cell(static_cast<int>(col), 1) != text) {
            tblPosition->SetCell(static_cast<int>(col), 1, text);
            written = true;
        }
    }
    if (written)
        tblPosition->AutoSizeColumns(true, WindowOptions.AutoColumnPadding);
}

void TChartPositionStrip::PollPositionInfo(const std::string& code)
{
    if (code.empty() || ClientAcc.AccPosList == nullptr)
        return;
    char key[16] = {};
    qm::CopyCode(key, code.c_str());
    // Both lists are asked before either answer is tested, so a moved position does not skip the
    // question about the price.
    const bool positionMoved = ClientAcc.AccPosList->IsUpdatedByKey(key) > 0;
    const bool priceMoved = PriceList && PriceList->IsUpdatedByKey(key) > 0;
    if (positionMoved || priceMoved)
        ShowPositionInfo(code);
}

// Clears the title row too, as the rights may now give other columns; SetPositionColumns then
// writes the titles afresh.
void TChartPositionStrip::ResetTable(const std::string& code)
{
    tblPosition->ClearRows(0, tblPosition->RowCount());
    SetPositionColumns();
    ShowPositionInfo(code);
}

// Colour 0 selects the scheme for a black background and any other value the other scheme.
void TChartPositionStrip::SetBackground(int32_t colour)
{
    background_ = colour;
    tblPosition->SetColor(colour);
    tblPosition->SetFontColor(ChartQuoteScheme(background_ == 0).neutral);
    tblPosition->SetGridLineColor(qm::gui::clGray);
    tblPosition->RepaintAll();
}
