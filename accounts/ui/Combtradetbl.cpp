#include "accounts/ui/Combtradetbl.h"

#include "core/Commonio.h"
#include "core/Desktopprop.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "links/Clientacc.h"
#include "links/Clientlog.h"
#include "links/Loginstate.h"
#include "links/Tccdata.h"
#include "orders/Ordercells.h"
#include "platform/gui/Grid.h"
#include "services/Shareddlgs.h"
#include "services/Webopeners.h"
#include "session/Loginreq.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Mainwin.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QStatusBar>

#include <algorithm>
#include <cstring>
#include <exception>

namespace {

enum TComTradeColour { kCtFore, kCtBack, kCtBack2, kCtFixedFont, kCtFixed, kCtSelectionFont, kCtSelection };
constexpr double kComTradeCheckSeconds = 0.5;
constexpr int32_t kComTradeEditTag = 3;
constexpr int32_t kComTradeDefaultColumnCount = 10;

bool ComTradeSingleWindow()
{
    const auto& single = MainWindowHooks().isSingleWindow;
    return single && single();
}

int32_t ComTradeCount()
{
    return CompanyTradeList != nullptr ? CompanyTradeList->Count() : 0;
}

} // namespace

TComTradeTbl::TComTradeTbl(qm::gui::Grid* grid, QStatusBar* statusBar) : TBaseTbl(grid), statusBar_(statusBar)
{
    captions_ = ColumnNames();
    checkTimer_.Start(kComTradeCheckSeconds);
    delayedAutoSizeTimer_.Start(kComTradeCheckSeconds);
    columnCount = kComTradeColumnCount;
    SetRowPopupTag(kComTradeEditTag);
    DefaultColumns();
}

TComTradeTbl::~TComTradeTbl()
{
    UnbindGrid();
}

void TComTradeTbl::DefaultColumns()
{
    defaultColumnList = ComTradeDefaultColumns();
    VisibleColumns() = defaultColumnList;
}

std::vector<std::string> TComTradeTbl::ColumnNames()
{
    std::vector<std::string> names;
    for (int32_t id = 0; id < kComTradeColumnCount; ++id)
        names.push_back(ComTradeCaption(id, ComTradeSingleWindow()));
    return names;
}

void TComTradeTbl::SetupGrid()
{
    qm::gui::Grid* grid = Grid();
    grid->SetFixedCols(0);
    grid->SetFixedRows(1);
    grid->SetGridLineWidth(0);
    grid->SetColumnSizing(true);
    grid->SetRowSelect(true);
    grid->SetRangeSelect(true);
    grid->SetHintsForLongTexts(true);
    grid->SetClipboardKeys(false); // Ctrl+C copies the selection, below
    RestoreDrawHandler();
    grid->OnClickCell = [this](int col, int row) { ClickCell(col, row, false); };
    grid->OnDblClickCell = [this](int col, int row) { ClickCell(col, row, true); };
    grid->OnRightClickCell = [this](int col, int row) {
        if (row >= 1) {
            Grid()->SetRow(row);
            Grid()->SetCol(col);
        }
        ChoosePopup(row < 1);
        // The column editor's menu learns which grid it was opened on.
        if (QMenu* menu = Grid()->PopupMenuOf(); row < 1 && menu != nullptr)
            menu->setProperty("tag", kComTradeEditTag);
    };
    grid->OnKeyDown = [this](qm::gui::KeyCode& key) {
        WriteLog("ComTradeTbl KeyDown");
        if ((key.shift & qm::gui::ssCtrl) != 0 && key.code == 'C')
            CopySelection();
    };
    grid->OnColumnResized = [this](int col, int width) {
        int32_t fitted = width;
        FitColumnWidth(col, fitted);
        if (fitted != width)
            Grid()->SetColWidth(col, fitted);
    };
    grid->SetRowCount(2);
    grid->SetColCount(9);
    UpdateColumns();
}

void TComTradeTbl::RestoreDrawHandler()
{
    BindPainter(TCellAlign::Left);
}

void TComTradeTbl::ApplyColors()
{
    const TColor defaults[7] = {0, 0, 0, 0x000080, 0xC0C0C0, 0xFFFFFF, 0x000080};
    std::copy(std::begin(defaults), std::end(defaults), colors_);
    colors_[kCtFore] = DesktopColors.foreground;
    colors_[kCtBack] = DesktopColors.background;
    colors_[kCtBack2] = DesktopColors.background2;
    qm::gui::Grid* grid = Grid();
    grid->SetFontColor(colors_[kCtFore]);
    grid->SetColor(colors_[kCtBack]);
    grid->SetFixedFontColor(colors_[kCtFixedFont]);
    grid->SetFixedColor(colors_[kCtFixed]);
    grid->SetSelectionColors(colors_[kCtBack], colors_[kCtFore]);
    grid->SetBands(true, colors_[kCtBack], colors_[kCtBack2]);
}

void TComTradeTbl::UpdateLanguage()
{
    captions_ = ColumnNames();
    UpdateColumns();
}

void TComTradeTbl::UpdateColumns()
{
    qm::gui::Grid* grid = Grid();
    grid->SetRowCount(std::max(ComTradeCount(), 1) + 1);
    grid->SetColCount(VisibleColCount());
    grid->RepaintAll();
    AutoSize();
}

void TComTradeTbl::Refresh()
{
    UpdateColumns();
    check_.SetShownCount(0);
    Rebuild();
}

void TComTradeTbl::AutoSize()
{
    ApplyAllWidths();
}

void TComTradeTbl::Rebuild()
{
    qm::gui::Grid* grid = Grid();
    const int32_t count = ComTradeCount();
    const bool sizeAfter = check_.ShownCount() == 0 || MachineOptions.AutoSize;
    if (count > 0) {
        grid->SetRowCount(count + 1);
        grid->SetSelectionColors(colors_[kCtSelection], colors_[kCtSelectionFont]);
        grid->SetGridLineWidth(1);
    } else {
        grid->SetRowCount(2);
        grid->SetSelectionColors(colors_[kCtBack], colors_[kCtFore]);
        grid->SetGridLineWidth(0);
    }
    SetRowCount(count);
    // A lock that would freeze every default column leaves the last one free.
    int32_t locked = lockColumnCount;
    if (locked >= kComTradeDefaultColumnCount)
        --locked;
    grid->SetFixedCols(count > 0 ? locked : 0);
    check_.SetShownCount(count);
    if (count > 0 && !WindowOptions.FocusRowOff)
        grid->SetRow(count);
    UpdateStatus();
    grid->RepaintAll();
    if (sizeAfter)
        AutoSize();
}

void TComTradeTbl::Poll()
{
    if (checkTimer_.CheckDue()) {
        switch (check_.Step(ComTradeCount())) {
        case TComTradeCheck::Action::Rebuild:
            delayedAutoSizePending_ = false;
            Rebuild();
            checkTimer_.Restart();
            break;
        case TComTradeCheck::Action::DelayedAutoSize:
            delayedAutoSizePending_ = true;
            delayedAutoSizeTimer_.Restart();
            break;
        case TComTradeCheck::Action::None:
            break;
        }
    }
    if (delayedAutoSizePending_ && delayedAutoSizeTimer_.IsDue()) {
        delayedAutoSizePending_ = false;
        AutoSize();
    }
}

void TComTradeTbl::RefreshProduct(const char*)
{
    AutoSize();
}

void TComTradeTbl::UpdateStatus()
{
    if (statusBar_ == nullptr || HideStatus)
        return;
    statusBar_->showMessage(
        QString::fromUtf8(ComTradeStatusText(ComTradeCount(), TradeConfirmationFlag).c_str()));
}

const TCompanyTradeData* TComTradeTbl::TradeOfRow(int32_t row) const
{
    const int32_t key = KeyOfRow(row);
    if (CompanyTradeList == nullptr || key < 0 || key >= CompanyTradeList->Count())
        return nullptr;
    return CompanyTradeList->At(key);
}

std::optional<std::string> TComTradeTbl::CellText(int32_t col, int32_t row)
{
    const int32_t id = ColumnIdAt(col);
    if (row == 0)
        return id >= 0 && size_t(id) < captions_.size() ? captions_[size_t(id)] : std::string();
    const TCompanyTradeData* trade = TradeOfRow(row);
    if (trade == nullptr)
        return std::string();
    return ComTradeCellText(*trade, id);
}

void TComTradeTbl::CellStyle(int32_t col, int32_t row, TCellColors& colors)
{
    colors.text = colors_[kCtFore];
    colors.background = colors_[kCtBack];
    colors.fontStyle = 0;
    if (row == 0) {
        colors.text = colors_[kCtFixedFont];
        return;
    }
    if (const TCompanyTradeData* trade = TradeOfRow(row)) {
        if (trade->Order.BuySell == 'B')
            colors.text = DesktopColors.bid;
        else if (trade->Order.BuySell == 'S')
            colors.text = DesktopColors.ask;
    }
}

void TComTradeTbl::SelectRowColours(int32_t row)
{
    if (AccessedAsAE || CompanyTradeList == nullptr)
        return;
    const TCompanyTradeData* trade = TradeOfRow(row);
    TColor colour = colors_[kCtSelection];
    if (trade != nullptr && trade->Order.BuySell == 'B')
        colour = DesktopColors.bid;
    else if (trade != nullptr && trade->Order.BuySell == 'S')
        colour = DesktopColors.ask;
    Grid()->SetSelectionColors(colour, colors_[kCtSelectionFont]);
}

void TComTradeTbl::ClickCell(int32_t col, int32_t row, bool doubleClick)
{
    if (row < 1)
        return;
    Grid()->SetRow(row);
    SelectRowColours(row);
    const bool acts = WindowOptions.ClickMethod == 1 ? !doubleClick : doubleClick;
    if (!acts || col != 0)
        return;
    const TCompanyTradeData* trade = TradeOfRow(row);
    if (trade == nullptr)
        return;
    char product[kCodeSize + 1] = {};
    std::memcpy(product, trade->Order.ProdCode, kCodeSize);
    FillOrderEntries(product, trade->Order.Price, trade->Order.Qty, 0, false);
    ShowProductInLinkedWindows(product);
}

void TComTradeTbl::ShowOrderReport()
{
    if (PosOfColumn(ctOrderNo) < 0)
        return;
    if (const TCompanyTradeData* trade = TradeOfRow(Grid()->Row()))
        qm::wm::ShowOrderHistory(trade->Order.OrderNo, false);
}

void TComTradeTbl::ShowOrderLog()
{
    if (OrderListState.accountAccessFlag != 0 || PosOfColumn(ctOrderNo) < 0)
        return;
    if (const TCompanyTradeData* trade = TradeOfRow(Grid()->Row()))
        OpenSingleOrderLog(LoginSession.userId, ClientAcc.AccNo, trade->Order.OrderNo);
}

std::vector<int32_t> TComTradeTbl::ShownColumnIds() const
{
    std::vector<int32_t> ids;
    for (int32_t col = 0; col < VisibleColCount(); ++col)
        ids.push_back(ColumnIdAt(col));
    return ids;
}

void TComTradeTbl::CopySelection()
{
    try {
        const std::vector<int> rows = Grid()->SelectedRows();
        if (rows.empty())
            return;
        const std::string text = ComTradeCopyText(rows.front(), rows.back(), ShownColumnIds());
        if (!text.empty())
            QApplication::clipboard()->setText(QString::fromUtf8(text.c_str()));
    } catch (const std::exception& error) {
        WriteLog("ComTradeTbl KeyDown:%s", error.what());
    }
}

void TComTradeTbl::CopyAll()
{
    WriteLog("ComTradeTbl CopyAll");
    CopyToClipboard();
}
