/*
 * Shows one product's prices, own orders and trades in a grid, and turns clicks on it into order
 * actions. The text is first written to a buffer of cells, and only the cells that differ are
 * copied to the grid. Setup empties both and must come before new figures; Poll runs it when the
 * product's code changes, then fills the grid through Refresh. Trades come in separately through
 * AddTicker. The product is looked up again by its code on each use, so no record pointer is kept
 * between calls.
 */
#include "charts/ui/Classicinfopanel.h"

#include "core/Options.h"
#include "links/Clientacc.h"
#include "links/Pricedata.h"
#include "platform/gui/Grid.h"
#include "services/Shareddlgs.h"
#include "shell/ui/Fanout.h"

#include <QtWidgets/QVBoxLayout>

#include <vector>

namespace {

constexpr int kInfoRowHeight = 18;

// Copies the orders and skips null entries, so an index into the result need not match the
// position in ClientAcc's list. Without a list the result is empty.
std::vector<TAccOrder> AccountOrders()
{
    std::vector<TAccOrder> orders;
    if (!ClientAcc.AccOrderList)
        return orders;
    for (int32_t i = 0; i < ClientAcc.AccOrderList->Count(); ++i)
        if (const TAccOrder* order = ClientAcc.AccOrderList->At(i))
            orders.push_back(*order);
    return orders;
}

} // namespace

TClassicInfoPanel::TClassicInfoPanel(QWidget* parent, std::function<std::string()> code)
    : QWidget(parent), code_(std::move(code))
{
    setObjectName(QStringLiteral("Panel2"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tblInfoBox = new qm::gui::Grid(this);
    tblInfoBox->setObjectName(QStringLiteral("tblInfoBox"));
    tblInfoBox->SetColCount(kInfoBoxCols);
    tblInfoBox->SetRowCount(kInfoBoxRows);
    tblInfoBox->SetFixedRows(0);
    tblInfoBox->SetFixedCols(0);
    tblInfoBox->SetSelectionVisible(false);
    tblInfoBox->SetDefaultRowHeight(kInfoRowHeight);
    for (int col = 0; col < kInfoBoxCols; ++col)
        tblInfoBox->SetColWidth(col, 62);
    // Reads the members when the grid asks for a colour, so a new background or product needs no
    // new handler.
    tblInfoBox->OnGetCellColor = [this](int col, int row, qm::gui::CellStyle& style) {
        if (const TProduct* product = Product())
            style.fontColor = InfoBoxCellColour(cells_, *product, col, row, background_ == 0);
        else
            style.fontColor = background_ == 0 ? kInfoWhite : kInfoBlack;
    };
    tblInfoBox->OnClickCell = [this](int col, int row) { CellClicked(col, row, false); };
    tblInfoBox->OnDblClickCell = [this](int col, int row) { CellClicked(col, row, true); };
    layout->addWidget(tblInfoBox);
    setFixedWidth(4 * 62 + 24);
    // Calls code_, so the callback must already work while the panel is being constructed.
    Setup(0);
}

TProduct* TClassicInfoPanel::Product() const
{
    const std::string code = code_();
    return PriceList && !code.empty() ? FindProduct(code.c_str()) : nullptr;
}

void TClassicInfoPanel::Setup(int32_t background)
{
    background_ = background;
    shownCode_ = code_();
    cells_ = TCellTexts(kInfoBoxCols, kInfoBoxRows);
    SetInfoBoxCaptions(cells_);
    trades_.Clear();
    tblInfoBox->ClearRows(0, kInfoBoxRows);
    tblInfoBox->MergeCells(0, kInfoRowGap, kInfoBoxCols, 1);
    tblInfoBox->SetColor(background);
    Show(cells_, 0, kInfoBoxRows - 1);
}

// Both row bounds are inclusive.
void TClassicInfoPanel::Show(const TCellTexts& cells, int32_t fromRow, int32_t toRow)
{
    for (int32_t row = fromRow; row <= toRow; ++row)
        for (int32_t col = 0; col < kInfoBoxCols; ++col) {
            const QString text = QString::fromStdString(cells.At(col, row));
            if (tblInfoBox->Cell(col, row) != text)
                tblInfoBox->SetCell(col, row, text);
        }
}

void TClassicInfoPanel::Refresh()
{
    const TProduct* product = Product();
    if (!product)
        return;
    // The book goes into the buffer first, because the user's orders are then placed against the
    // prices shown.
    SetInfoBoxBook(cells_, *product);
    ShowOwnOrders();
    Show(cells_, 1, 17);
}

void TClassicInfoPanel::ShowOwnOrders()
{
    const TProduct* product = Product();
    if (!product || !ClientAcc.AccOrderList)
        return;
    SetInfoBoxOwnOrders(cells_, *product, AccountOrders());
    Show(cells_, 0, kInfoRowBelow);
}

void TClassicInfoPanel::AddTicker(const TTickerData& trade)
{
    const std::string code = code_();
    // ProdCode may fill its array with no terminating zero, so strnlen bounds the read. A trade
    // that arrives while the panel is hidden is dropped, not kept for later.
    if (!isVisible() || code.empty() ||
        code != std::string(trade.ProdCode, strnlen(trade.ProdCode, sizeof trade.ProdCode)))
        return;
    const TProduct* product = Product();
    if (!trades_.Add(trade, product ? GetTradeClassMultiplier(*product) : 0))
        return;
    trades_.Write(cells_);
    Show(cells_, kInfoFirstTradeRow, kInfoBoxRows - 1);
}

void TClassicInfoPanel::Poll()
{
    const std::string code = code_();
    if (!PriceList || code.empty() || !isVisible())
        return;
    // Another product: its figures and trades replace the old ones.
    if (code != shownCode_) {
        shownCode_ = code;
        Setup(background_);
        Refresh();
        // Refresh has just run, so the change checks below are not needed in this round.
        return;
    }
    char key[16] = {};
    qm::CopyCode(key, code.c_str());
    if (PriceList->IsUpdatedByKey(key) > 0 || (ClientAcc.AccOrderList && ClientAcc.AccOrderList->IsChanged()))
        Refresh();
}

void TClassicInfoPanel::CellClicked(int col, int row, bool doubleClick)
{
    // With ClickMethod 2 only double clicks pass: a single click gives true != false and returns.
    // With 1 only single clicks pass, and 0 or less turns both off.
    if ((WindowOptions.ClickMethod == 2) != doubleClick || WindowOptions.ClickMethod < 1)
        return;
    const TProduct* product = Product();
    if (!product)
        return;
    const std::string code = code_();
    const TInfoBoxAction action = InfoBoxActionAt(*product, col, row);
    if (action.kind == TInfoBoxAction::OrderEntry) {
        FillOrderEntries(code.c_str(), action.price, action.quantity, action.side, false);
    } else if (action.kind == TInfoBoxAction::ChangeOrders && ClientAcc.AccOrderList) {
        // The indexes from OrdersToChange refer to this copy, so they stay valid if the account's
        // list changes during the loop.
        const std::vector<TAccOrder> orders = AccountOrders();
        for (size_t index : OrdersToChange(orders, code, action))
            qm::wm::ChangeOrder(orders[index]);
    }
}
