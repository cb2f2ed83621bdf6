/*
 * Shows what book_ holds and passes the user's clicks on to it. A query starts at the button; its
 * reply, its orders and the end of its list come back through separate entry points, and the grid
 * is filled only when the list is complete. Clicking a grid row sets up the trade panel, whose
 * button then trades whichever row is current at that moment.
 */
#include "orders/ui/Oddlottradebox.h"

#include "core/Codemask.h"
#include "core/Desktopprop.h"
#include "core/Langconv.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Textids.h"
#include "links/Pricedata.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Convert.h"
#include "platform/gui/Grid.h"
#include "platform/gui/Guard.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace qm::oddlot;

TfrmOddLotTrade::TfrmOddLotTrade(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::StayOnTop, .border = qm::gui::BorderStyle::Sizeable}, owner)
{
    setObjectName(QStringLiteral("frmOddLotTrade"));
    auto* layout = new QVBoxLayout(this);
    auto* queryRow = new QHBoxLayout;
    lblProdCode = new QLabel(this);
    txtProdCode = new QLineEdit(this);
    txtProdCode->setMaxLength(kCodeSize);
    txtProdCode->installEventFilter(this);
    btnQuery = new QPushButton(this);
    lblQueryStatus = new QLabel(this);
    queryRow->addWidget(lblProdCode);
    queryRow->addWidget(txtProdCode);
    queryRow->addWidget(btnQuery);
    queryRow->addWidget(lblQueryStatus, 1);
    layout->addLayout(queryRow);
    tblOddLot = new qm::gui::Grid(this);
    tblOddLot->SetColCount(kColumnCount);
    tblOddLot->SetFixedRows(1);
    tblOddLot->SetFixedCols(0);
    tblOddLot->SetDefaultRowHeight(16);
    tblOddLot->SetColumnSizing(true);
    tblOddLot->SetRowSelect(true);
    tblOddLot->SetHintsForLongTexts(true);
    layout->addWidget(tblOddLot, 1);
    pnlTrade = new QWidget(this);
    // A plain child widget does not paint its palette's Window colour by itself; without this the
    // background set by SetPanelColours would not show.
    pnlTrade->setAutoFillBackground(true);
    auto* tradeRow = new QHBoxLayout(pnlTrade);
    lblOrderText = new QLabel(pnlTrade);
    btnTrade = new QPushButton(pnlTrade);
    tradeRow->addWidget(lblOrderText, 1);
    tradeRow->addWidget(btnTrade);
    layout->addWidget(pnlTrade);
    resize(420, 300);

    connect(btnQuery, &QPushButton::clicked, this,
            [this] { qm::gui::RunGuarded([this] { btnQueryClick(); }); });
    connect(btnTrade, &QPushButton::clicked, this,
            [this] { qm::gui::RunGuarded([this] { btnTradeClick(); }); });
    // The status belongs to the code that was queried, so a change of the text wipes it. Changes
    // made by ShowProduct and NormalizeProduct count too.
    connect(txtProdCode, &QLineEdit::textChanged, this, [this] { lblQueryStatus->clear(); });
    connect(txtProdCode, &QLineEdit::editingFinished, this, [this] { NormalizeProduct(); });
    tblOddLot->OnClickCell = [this](int, int) { tblOddLotClickCell(); };
    ClearTradePanel();
}

// Hiding keeps book_ and the widgets alive, so a reply that arrives after closing still has a form
// to land in.
void TfrmOddLotTrade::FormClose(qm::gui::CloseAction& action)
{
    action = qm::gui::CloseAction::Hide;
}

// Selects the whole code when the field gets focus, so typing replaces it. Enter is swallowed by
// returning true: the line edit never sees it and so sends no editingFinished, which is why the
// code is normalized here by hand.
bool TfrmOddLotTrade::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtProdCode && event->type() == QEvent::FocusIn)
        txtProdCode->selectAll();
    if (watched == txtProdCode && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter only tidies the code; the query is the button's.
            NormalizeProduct();
            txtProdCode->selectAll();
            return true;
        }
    }
    return Form::eventFilter(watched, event);
}

// The constructor sets no texts; they are fetched on each ShowProduct, so the form opens in the
// language then in use. The grid's headings come from ClearGrid.
void TfrmOddLotTrade::ApplyTexts()
{
    SetCaption(qm::gui::LangText(txt::OddLotMarketTitle));
    lblProdCode->setText(qm::gui::LangText(txt::OddLotId));
    btnQuery->setText(qm::gui::LangText(txt::Query));
}

void TfrmOddLotTrade::ShowProduct(const char* product)
{
    ApplyTexts();
    const std::string code = qm::CodeText(product);
    // The book takes the code first, because the field below is filled from book_.Product() and
    // not from the argument.
    book_.ShowProduct(code);
    ClearTradePanel();
    ClearGrid();
    lblQueryStatus->clear();
    txtProdCode->setText(qm::gui::FromUtf8(book_.Product()));
    Show();
}

// Writes the field back only when the normal form differs, so a code that is already normal keeps
// its cursor and selection. The buffer has one byte more than kCodeSize and starts zeroed, which
// leaves room for the terminator.
void TfrmOddLotTrade::NormalizeProduct()
{
    char code[kCodeSize + 1] = {};
    NormalizeProdCode(code, txtProdCode->text().toUtf8().constData());
    const QString normal = qm::gui::FromUtf8(qm::CodeText(code));
    if (normal != txtProdCode->text())
        txtProdCode->setText(normal);
}

void TfrmOddLotTrade::btnQueryClick()
{
    // When the book turns the query down, the old rows, panel and status all stay. Otherwise they
    // are cleared at once, so rows of an earlier answer do not stand beside the new code.
    if (!book_.Query(txtProdCode->text().toStdString()))
        return;
    ClearGrid();
    ClearTradePanel();
    lblQueryStatus->setText(qm::gui::FromUtf8(book_.Status()));
}

// Updates the status line alone; the rows wait for OnListComplete.
void TfrmOddLotTrade::OnQueryReply(int32_t code, const char* text)
{
    book_.OnQueryReply(code, qm::ServerTextToUtf8(text));
    lblQueryStatus->setText(qm::gui::FromUtf8(book_.Status()));
}

// Nothing is drawn for a single order, so the grid is built once per list however many orders
// arrive.
void TfrmOddLotTrade::AddOddLotOrder(const TOddLotOrder& order)
{
    book_.AddOrder(order);
}

void TfrmOddLotTrade::OnListComplete()
{
    book_.OnListComplete();
    lblQueryStatus->setText(qm::gui::FromUtf8(book_.Status()));
    FillGrid();
}

// Leaves the heading and one blank row. With no grid lines and no visible selection, that blank
// row looks like an empty table.
void TfrmOddLotTrade::ClearGrid()
{
    const Row headers = Headers();
    tblOddLot->SetRowCount(2);
    for (int c = 0; c < kColumnCount; ++c) {
        tblOddLot->SetCell(c, 0, qm::gui::FromUtf8(headers[c]));
        tblOddLot->SetCell(c, 1, QString());
    }
    tblOddLot->SetGridLineWidth(0);
    tblOddLot->SetSelectionVisible(false);
}

void TfrmOddLotTrade::FillGrid()
{
    const auto& orders = book_.Orders();
    ClearGrid();
    // Never fewer than two rows: no orders give 1 + 1 = 2, three orders give 1 + 3 = 4. Order i
    // stands in row i + 1, below the heading.
    tblOddLot->SetRowCount(1 + std::max<int>(1, static_cast<int>(orders.size())));
    for (size_t i = 0; i < orders.size(); ++i) {
        const Row cells = Cells(orders[i]);
        for (int c = 0; c < kColumnCount; ++c)
            tblOddLot->SetCell(c, static_cast<int>(i) + 1, qm::gui::FromUtf8(cells[c]));
    }
    if (!orders.empty()) {
        tblOddLot->SetGridLineWidth(1);
        // The selection in inverted colours: the grid's text colour behind it.
        tblOddLot->SetSelectionColors(DesktopColors.foreground, DesktopColors.background);
        tblOddLot->SetSelectionVisible(true);
    }
    // Sizing comes last because it has to measure the texts just written.
    tblOddLot->AutoSizeColumns(true, WindowOptions.AutoColumnPadding);
    tblOddLot->AutoSizeRows(WindowOptions.AutoRowPadding);
}

void TfrmOddLotTrade::SetPanelColours(TColor background, TColor buttonFont)
{
    QPalette panel = pnlTrade->palette();
    panel.setColor(QPalette::Window, qm::gui::ToQColor(background, panel));
    pnlTrade->setPalette(panel);
    QPalette button = btnTrade->palette();
    button.setColor(QPalette::Button, qm::gui::ToQColor(background, button));
    button.setColor(QPalette::ButtonText, qm::gui::ToQColor(buttonFont, button));
    btnTrade->setPalette(button);
}

void TfrmOddLotTrade::ClearTradePanel()
{
    lblOrderText->clear();
    SetPanelColours(qm::gui::clBtnFace, qm::gui::clBtnText);
    btnTrade->hide();
}

// The user takes the other side of the order: one with BuySell 'B' is a bid, so the button reads
// "You Sell" in the sell colours. Other values count as an ask. A row without an order, such as
// the blank one, empties the panel and hides the button.
void TfrmOddLotTrade::tblOddLotClickCell()
{
    const TOddLotOrder* order = book_.OrderAtRow(tblOddLot->Row());
    if (!order) {
        ClearTradePanel();
        return;
    }
    lblOrderText->setText(qm::gui::FromUtf8(OrderText(*order)));
    const bool bid = order->BuySell == 'B';
    SetPanelColours(bid ? DesktopColors.sellBackground : DesktopColors.buyBackground,
                    bid ? DesktopColors.ask : DesktopColors.bid);
    btnTrade->setText(qm::gui::LangText(bid ? txt::YouSell : txt::YouBuy));
    btnTrade->show();
}

// The order is not remembered from the click on the grid; the book gets the current row and the
// code now in the field and finds the order itself.
void TfrmOddLotTrade::btnTradeClick()
{
    const TCheckPrompt prompt{Caption().toStdString(), false};
    book_.Trade(prompt, txtProdCode->text().toStdString(), tblOddLot->Row());
}
