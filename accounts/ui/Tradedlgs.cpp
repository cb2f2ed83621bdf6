/*
 * Runs the modal dialogs through which a done trade is changed, moved to another account or
 * reported by hand, and a grid of trades by price. Callers outside reach three of them through the
 * object installed in TradeDialogs, and the manual trade dialog through TradeOrderDialog. Each
 * dialog object is kept between uses, so its entry method first resets captions, fields and lists,
 * then blocks in ShowModal, and the modal result tells it what the user did. Requests leave either
 * from a button handler, which closes the dialog when the send succeeds, or, for reallocation,
 * after the dialog has closed.
 */
#include "accounts/ui/Tradedlgs.h"

#include "core/Commonio.h"
#include "core/Desktopprop.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Textids.h"
#include "links/Clientacc.h"
#include "links/Multireq.h"
#include "links/Pricedata.h"
#include "links/Pricetext.h"
#include "links/Pricetick.h"
#include "links/Replymsg.h"
#include "links/Valuetext.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Keptdialog.h"
#include "shell/ui/Shareddlghost.h"
#include "shell/ui/Windowfactory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The trade price report's column titles.
constexpr TextId kTradePriceHeaders[] = {txt::TradePriceId, txt::TradePriceBQty, txt::TradePriceSQty,
                                         txt::TradePricePrice};

constexpr int kTradeModeChangeInfo = 2;

// Size is deduced from the array, so the read stops at the field's end even when the text fills it
// and leaves no terminating zero. A plain pointer would not compile here.
template <size_t Size> QString DlgField(const char (&field)[Size])
{
    return QString::fromUtf8(field, qsizetype(strnlen(field, Size)));
}

// A label beside its control, enabled and shown with it.
QLabel* DlgRow(QGridLayout* layout, int row, const char* caption, QWidget* control)
{
    // The control must already have its parent, because the label is created under the same one.
    // DlgSetUsable later finds the label by searching that parent's children for the buddy set
    // here.
    auto* label = new QLabel(QString::fromUtf8(caption), control->parentWidget());
    label->setBuddy(control);
    layout->addWidget(label, row, 0);
    layout->addWidget(control, row, 1);
    return label;
}

// Looks up the label through the buddy link that DlgRow made, so a caption is greyed or hidden
// along with its control. Controls added without DlgRow, such as the check boxes and buttons,
// match no label and are changed alone.
void DlgSetUsable(QWidget* control, bool enabled, bool visible = true)
{
    control->setEnabled(enabled);
    control->setVisible(visible);
    for (QLabel* label : control->parentWidget()->findChildren<QLabel*>())
        if (label->buddy() == control) {
            label->setEnabled(enabled);
            label->setVisible(visible);
        }
}

} // namespace

// --- Trade Input ----------------------------------------------------------------

TfrmTradeInput::TfrmTradeInput(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::Dialog, .border = qm::gui::BorderStyle::Single}, owner)
{
    auto* layout = new QGridLayout(this);
    cboTradeInd = new QComboBox(this);
    cboOrigin = new QComboBox(this);
    cboHedge = new QComboBox(this);
    cboShortSell = new QComboBox(this);
    cboSettleType = new QComboBox(this);
    txtProdCode = new QLineEdit(this);
    txtPrice = new QLineEdit(this);
    txtQty = new QLineEdit(this);
    txtBroker = new QLineEdit(this);
    txtOrderNo = new QLineEdit(this);
    chkDirect = new QCheckBox(QStringLiteral("Internal"), this);
    chkConfirm = new QCheckBox(QStringLiteral("Confirm Price"), this);
    btnOddLotQuery = new QPushButton(QStringLiteral("Odd Lot Query"), this);
    btnBuy = new QPushButton(QStringLiteral("BUY"), this);
    btnSell = new QPushButton(QStringLiteral("SELL"), this);
    int row = 0;
    DlgRow(layout, row++, "Indicator", cboTradeInd);
    DlgRow(layout, row++, "Id", txtProdCode);
    DlgRow(layout, row++, "Prc", txtPrice);
    DlgRow(layout, row++, "Qty", txtQty);
    DlgRow(layout, row++, "Broker", txtBroker);
    DlgRow(layout, row++, "Order", txtOrderNo);
    DlgRow(layout, row++, "Origin", cboOrigin);
    DlgRow(layout, row++, "Hedge", cboHedge);
    DlgRow(layout, row++, "Short Sell", cboShortSell);
    DlgRow(layout, row++, "Settle Type", cboSettleType);
    // The two check boxes share one grid row, so the row number advances only after the second.
    layout->addWidget(chkDirect, row, 0);
    layout->addWidget(chkConfirm, row++, 1);
    layout->addWidget(btnOddLotQuery, row++, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnBuy);
    buttons->addWidget(btnSell);
    layout->addLayout(buttons, row, 0, 1, 2);
    // Both buttons run the same handler. The side is not taken from the button, since the trade
    // already has one and ShowChangeTradeInfo enables only the button that matches it.
    connect(btnBuy, &QPushButton::clicked, this, [this] { Clicked(); });
    connect(btnSell, &QPushButton::clicked, this, [this] { Clicked(); });
}

// Puts every list and edit back to its starting state. The dialog object is reused, so without the
// clear each showing would append the items again. The order of the items matters, because
// ShowChangeTradeInfo selects by index and SendChangeTrade passes the chosen indexes on.
void TfrmTradeInput::FillLists()
{
    const auto fill = [](QComboBox* box, std::initializer_list<const char*> items, int chosen) {
        box->clear();
        for (const char* item : items)
            box->addItem(QString::fromUtf8(item));
        box->setCurrentIndex(chosen);
    };
    fill(cboTradeInd, {"Normal", "Pre-open Trade", "Odd Lot Trade", "Overseas Trade"}, 0);
    fill(cboOrigin, {"<None>", "Agent", "Principal", "RT"}, 0);
    fill(cboHedge, {"<None>", "Non-hedging", "Hedging", "Liquidating Hedge"}, 0);
    fill(cboShortSell,
         {"<None>", "Non shortselling", "Shortselling", "Cover Shortselling", "for Index Arbitrage",
          "for Market Maker", "for Stock Future"},
         1);
    fill(cboSettleType, {"Normal", "Buy-In", "Isolate"}, 0);
    for (QLineEdit* edit : {txtProdCode, txtPrice, txtQty, txtOrderNo, txtBroker})
        edit->clear();
    chkDirect->setChecked(false);
}

// Fills the form from the trade, locks what may not be changed and blocks until the dialog closes.
// FillLists has to run before the indexes are set, since it rebuilds the lists and resets their
// selection.
int32_t TfrmTradeInput::ShowChangeTradeInfo(const TTradeLogData& trade)
{
    mode_ = kTradeModeChangeInfo;
    SetCaption(QStringLiteral("Change Trade Info"));
    // The form keeps its own copy, because SendChangeTrade builds the request from it later, when
    // a button is clicked inside the modal loop.
    trade_ = trade;
    FillLists();
    const TAccOrder& order = trade.Order;
    cboTradeInd->setCurrentIndex(0);
    txtProdCode->setText(DlgField(order.ProdCode));
    txtPrice->setText(QString::fromStdString(FormatPrice(order.Price, order.DecInPrice, 1)));
    txtQty->setText(QString::number(order.Qty));
    txtBroker->setText(QString::fromStdString(TradeBrokerText(trade)));
    // TradeAttrItem turns the attribute stored in the trade into a list index by way of a code
    // table, so each table has to stay in step with the items FillLists puts in the matching box.
    cboOrigin->setCurrentIndex(TradeAttrItem(trade, kTradeTextOrigin, kTradeOriginCodes));
    cboHedge->setCurrentIndex(TradeAttrItem(trade, kTradeTextHedge, kTradeHedgeCodes));
    cboShortSell->setCurrentIndex(TradeAttrItem(trade, kTradeTextShortSell, kTradeShortSellCodes));
    cboSettleType->setCurrentIndex(TradeAttrItem(trade, kTradeTextSettle, kTradeSettleCodes));
    // These fields are shown for information and cannot be edited. CheckTradeFields still reads
    // the product and quantity back from them.
    for (QWidget* fixed :
         std::initializer_list<QWidget*>{txtProdCode, txtPrice, txtQty, txtBroker, chkDirect, cboSettleType})
        DlgSetUsable(fixed, false);
    for (QWidget* hidden :
         std::initializer_list<QWidget*>{cboTradeInd, txtOrderNo, chkConfirm, btnOddLotQuery})
        DlgSetUsable(hidden, false, false);
    // All three groups set their state explicitly, so nothing depends on how the kept dialog was
    // left. These three boxes are the attributes that SendChangeTrade passes on.
    for (QWidget* open : std::initializer_list<QWidget*>{cboOrigin, cboHedge, cboShortSell})
        DlgSetUsable(open, true);
    // A side other than 'B' or 'S' leaves both buttons disabled, and then nothing can be sent from
    // the form.
    btnBuy->setEnabled(order.BuySell == 'B');
    btnSell->setEnabled(order.BuySell == 'S');
    // Clicked sets the modal result 1 after a successful send; closing the dialog in another way
    // gives 0 here.
    return ShowModal() == 1 ? 1 : 0;
}

void TfrmTradeInput::Clicked()
{
    // The mode is tested first, so nothing is sent before ShowChangeTradeInfo has set it. A
    // refused check or failed send leaves the dialog open for another try.
    if (mode_ == kTradeModeChangeInfo && SendChangeTrade() == 0)
        SetModalResult(1);
}

// Tests the account, the product and the quantity in that order and stops at the first failure,
// after telling the user why. An excessive quantity is the one case the user may override.
bool TfrmTradeInput::CheckTradeFields()
{
    const std::string caption = Caption().toStdString();
    // Returns false so that a check can show its message and leave the method in one statement.
    const auto refuse = [&caption](TextId textId) {
        AppMessageBox(GetLangText(textId), caption.c_str(), kMbOk);
        return false;
    };
    if (ClientAcc.AccNo[0] == '\0')
        return refuse(txt::AccountNotLoggedIn);
    // The code is cut to 16 bytes before the lookup, so longer text is searched by its first 16.
    const std::string code = txtProdCode->text().toStdString().substr(0, 16);
    const TProduct* product = FindProduct(code.c_str());
    if (!product)
        return refuse(txt::InvalidProduct);
    const std::string qtyText = txtQty->text().toStdString();
    // strtoll alone would read "12x" as 12, so the whole text is tested before its value. Zero and
    // negative numbers are refused as well.
    if (!IsIntegerText(qtyText) || std::strtoll(qtyText.c_str(), nullptr, 10) < 1)
        return refuse(txt::OrderInvalidQuantity);
    const long long qty = std::strtoll(qtyText.c_str(), nullptr, 10);
    // The limit counts lots and is turned into units, with a lot size below 1 taken as 1. With
    // MaxQty 10 and LotSize 100 it is 1000, so 1000 passes and 1001 asks. The cast makes the
    // product 64-bit before multiplying, and a MaxQty of 0 switches the test off.
    const long long limit = static_cast<long long>(OrderRequest.MaxQty) * std::max(product->LotSize, 1);
    if (OrderRequest.MaxQty != 0 && qty > limit) {
        char question[400];
        // Each text is capped at 100 bytes, so with the number between them the question fits the
        // buffer.
        std::snprintf(question, sizeof question, "%.100s%lld%.100s", GetLangText(txt::OverQuantityLimit),
                      limit, GetLangText(txt::Continue));
        if (AppMessageBox(question, caption.c_str(), kMbYesNo) != kIdYes)
            return false;
    }
    return true;
}

// Returns -1 when a check refuses the fields, otherwise the result of the send, where Clicked
// takes 0 as sent.
int32_t TfrmTradeInput::SendChangeTrade()
{
    if (!CheckTradeFields())
        return -1;
    // The order is built from the stored trade plus the three chosen indexes, so the texts in the
    // locked fields do not reach the request.
    const TAccOrder order = TradeChangeOrder(trade_, cboOrigin->currentIndex(), cboHedge->currentIndex(),
                                             cboShortSell->currentIndex());
    // The length is bounded by the field, as the account number may fill it without a terminating
    // zero.
    const std::string account(ClientAcc.AccNo, strnlen(ClientAcc.AccNo, sizeof ClientAcc.AccNo));
    return SendTradeActionOf(account.c_str(), kTradeActionChange, order, trade_.TradeNo);
}

// --- Reallocate Trade -------------------------------------------------------------

TfrmReallocTrade::TfrmReallocTrade(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::Dialog, .border = qm::gui::BorderStyle::Single}, owner)
{
    auto* layout = new QVBoxLayout(this);
    lblText = new QLabel(this);
    lblNewAccNo = new QLabel(this);
    txtNewAccNo = new QLineEdit(this);
    // The buttons and labels get their texts in Execute, because these depend on the current
    // language and on whether rejecting is offered.
    btnAllocate = new QPushButton(this);
    btnReject = new QPushButton(this);
    btnIgnore = new QPushButton(this);
    layout->addWidget(lblText);
    auto* account = new QHBoxLayout;
    account->addWidget(lblNewAccNo);
    account->addWidget(txtNewAccNo);
    layout->addLayout(account);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {btnAllocate, btnReject, btnIgnore})
        buttons->addWidget(button);
    layout->addLayout(buttons);
    // The buttons only close the dialog, each with its own result. Execute does the sending
    // afterwards, when it knows which one was pressed.
    connect(btnAllocate, &QPushButton::clicked, this, [this] { SetModalResult(qm::gui::mrYes); });
    connect(btnReject, &QPushButton::clicked, this, [this] { SetModalResult(qm::gui::mrNo); });
    connect(btnIgnore, &QPushButton::clicked, this, [this] { SetModalResult(qm::gui::mrIgnore); });
}

// One form serves two uses. With reject set it offers to allocate, reject or ignore the trade;
// without it the Reject button is hidden and the third button reads Cancel. The return value is a
// send result when a request went out and a modal result otherwise, so callers must not treat the
// two alike.
int32_t TfrmReallocTrade::Execute(const char* account, const TAccOrder& order, int64_t tradeNumber,
                                  bool reject)
{
    SetCaption(QString::fromUtf8(GetLangText(reject ? txt::ReallocateRejectTrade : txt::Reallocate)));
    lblNewAccNo->setText(QString::fromUtf8(GetLangText(txt::ReallocateToAccNo)));
    btnAllocate->setText(QString::fromUtf8(GetLangText(txt::ReallocateButton)));
    btnReject->setText(QString::fromUtf8(GetLangText(txt::TradeDialogReject)));
    btnReject->setVisible(reject);
    btnIgnore->setText(QString::fromUtf8(GetLangText(reject ? txt::TradeDialogIgnore : txt::Cancel)));
    lblText->setText(QString::fromStdString(FormatOrderDetails(account, order)));
    // The kept dialog would otherwise still show the account typed for an earlier trade.
    txtNewAccNo->clear();
    txtNewAccNo->setFocus();
    const int result = ShowModal();
    // The text can still be read after ShowModal because closing the dialog does not destroy it.
    // It is cut to 16 bytes.
    std::string target = txtNewAccNo->text().toStdString().substr(0, 16);
    if (result == qm::gui::mrYes) {
        int32_t sent = SendReallocOf(account, target.c_str(), order, tradeNumber);
        if (reject)
            sent = SendTradeActionOf(target.c_str(), kTradeActionAllocate, order, tradeNumber);
        return sent;
    }
    // Rejecting deletes the trade from the account it is on now; the account typed in the form
    // plays no part.
    if (result == qm::gui::mrNo && reject)
        return SendTradeActionOf(account, kTradeActionDelete, order, tradeNumber);
    return result;
}

// --- Manual Trade Report ---------------------------------------------------------------

TfrmTradeOrder::TfrmTradeOrder(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::Dialog, .border = qm::gui::BorderStyle::Single}, owner)
{
    auto* layout = new QGridLayout(this);
    // Adds one captioned edit and records its label with a text id. The caption stays blank until
    // Execute fills it in the current language.
    const auto field = [this, layout](int row, TextId textId, bool readOnly) {
        auto* edit = new QLineEdit(this);
        edit->setReadOnly(readOnly);
        labels_.emplace_back(DlgRow(layout, row, "", edit), textId);
        return edit;
    };
    txtAccNo = field(0, txt::ManualTradeAccount, true);
    txtProdCode = field(1, txt::ManualTradeId, true);
    // NoText marks the one row without a language text; Execute gives it the fixed caption
    // "Buy/Sell".
    txtBuySell = field(2, txt::NoText, true);
    txtOrderPrice = field(3, txt::ManualTradePrice, true);
    txtOrderQty = field(4, txt::ManualTradeQty, true);
    txtTradePrice = field(5, txt::TradePrice, false);
    txtTradeQty = field(6, txt::TradeQty, false);
    btnTrade = new QPushButton(this);
    layout->addWidget(btnTrade, 7, 1);
    connect(btnTrade, &QPushButton::clicked, this, [this] { Trade(); });
}

int32_t TfrmTradeOrder::Execute(const char* account, const TAccOrder& order)
{
    // The buffer is cleared first so that a short account number does not keep the tail of a
    // longer one from the previous use.
    std::memset(account_, 0, sizeof account_);
    std::memcpy(account_, account, strnlen(account, sizeof account_));
    // Trade works from this copy when the button is clicked, so the caller's order need not stay
    // unchanged while the dialog is open.
    order_ = order;
    SetCaption(QString::fromUtf8(GetLangText(txt::ManualTradeReport)));
    for (auto& [label, textId] : labels_)
        label->setText(textId != txt::NoText ? QString::fromUtf8(GetLangText(textId))
                                             : QStringLiteral("Buy/Sell"));
    btnTrade->setText(QString::fromUtf8(GetLangText(txt::ManualTradeTrade)));
    txtAccNo->setText(DlgField(account_));
    txtProdCode->setText(DlgField(order.ProdCode));
    txtBuySell->setText(QString::fromUtf8(SideText(order.BuySell)));
    const QString price = QString::fromStdString(FormatPrice(order.Price, order.DecInPrice, 1));
    txtOrderPrice->setText(price);
    txtOrderQty->setText(QString::number(order.Qty));
    // The trade price starts as the order's price, which suits a fill at that price, while the
    // quantity has to be typed each time.
    txtTradePrice->setText(price);
    txtTradeQty->clear();
    txtTradeQty->setFocus();
    // Only Trade sets the modal result 1, and only once the request is queued, so closing the
    // dialog in another way returns -1.
    return ShowModal() == 1 ? 0 : -1;
}

// Checks the typed price and quantity, queues the manual trade and closes the dialog. Each failure
// shows a message and returns without a modal result, so the typed values stay for correction.
void TfrmTradeOrder::Trade()
{
    int32_t price = 0, qty = 0;
    // CheckManualTrade returns the refusal text, or an empty string when the input is good, and
    // hands back the parsed price and quantity. The order's decimals are passed along because
    // prices are held as integers.
    const std::string refused =
        CheckManualTrade(txtTradePrice->text().toStdString(), txtTradeQty->text().toStdString(),
                         order_.DecInPrice, price, qty);
    if (!refused.empty()) {
        AppMessageBox(refused.c_str(), Caption().toStdString().c_str(), kMbOk);
        return;
    }
    // Everything but price and quantity comes from the order. Working on a copy leaves order_ as
    // it was if the send fails and the user tries again.
    TAccOrder fill = order_;
    fill.Price = price;
    fill.Qty = qty;
    // A request the queue refuses keeps the dialog open, saying why.
    if (AddReq(kTradeActionManual, account_, fill, 0, 0, nullptr, 0) < 0) {
        AppMessageBox(GetLangText(txt::NotSentLinkDown), Caption().toStdString().c_str(), kMbOk);
        return;
    }
    SetModalResult(1);
}

// --- Trade Price Report --------------------------------------------------------------------

TfrmTradePrice::TfrmTradePrice(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::Dialog}, owner), tblTradePrice(new qm::gui::Grid(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tblTradePrice);
    tblTradePrice->SetFixedCols(0);
    tblTradePrice->SetFixedRows(1);
    tblTradePrice->SetRowSelect(true);
    // The grid holds no texts of its own and asks for each cell while painting. Row 0 is the
    // header, so grid row 1 reads rows_[0]. Rows past the data give an empty string, which covers
    // the blank row of an empty report.
    tblTradePrice->OnGetCellText = [this](int col, int row) -> std::optional<QString> {
        if (col < 0 || col > 3)
            return std::nullopt;
        if (row == 0)
            return qm::gui::LangText(kTradePriceHeaders[col]);
        const size_t index = size_t(row - 1);
        return index < rows_.size() ? QString::fromStdString(rows_[index][size_t(col)]) : QString();
    };
    resize(360, 300);
}

// Rebuilds the report from the current trades. Sorting is done on the records, before they become
// text cells, as texts would order 9.5 after 10.2.
void TfrmTradePrice::ShowRows(const std::string& product, char side)
{
    SetCaption(QString::fromUtf8(GetLangText(txt::TradePriceReport)));
    std::vector<TProdPrice> rows = BuildTradePriceRows(product, side);
    // By price, as numbers.
    std::stable_sort(rows.begin(), rows.end(), [](const TProdPrice& a, const TProdPrice& b) {
        // Raw integers cannot be compared when decimals differ: 1234 with 2 decimals is 12.34 and
        // belongs before 130 with 1 decimal, which is 13.0. The stable sort keeps equal prices in
        // the order they were built.
        return IntToPrice(a.Price, a.Decimals, true) < IntToPrice(b.Price, b.Decimals, true);
    });
    rows_.clear();
    for (const TProdPrice& row : rows)
        rows_.push_back(TradePriceCells(row));
    tblTradePrice->SetColCount(4);
    // An empty report still gets one blank row under the header, so no rows gives 2 and three rows
    // give 4. The next two calls hide the lines and the selection so that the blank row does not
    // look like data.
    tblTradePrice->SetRowCount(int(std::max<size_t>(rows_.size(), 1)) + 1);
    tblTradePrice->SetGridLineWidth(rows_.empty() ? 0 : 1);
    tblTradePrice->SetSelectionVisible(!rows_.empty());
    tblTradePrice->SetFontColor(DesktopColors.foreground);
    tblTradePrice->SetColor(DesktopColors.background);
    tblTradePrice->AutoSizeColumns(true, 4);
    // The cells are pulled through OnGetCellText, so new contents show up only when the grid
    // paints again.
    tblTradePrice->RepaintAll();
}

int32_t TfrmTradePrice::ShowFor(const std::string& product, char side)
{
    ShowRows(product, side);
    return ShowModal();
}

// --- Shared dialog entry points ---------------------------------------------------------------

namespace {

// Each dialog is made once, on its first use, and kept.
template <class Dialog> Dialog& TradeDialog()
{
    // There is one instance for each dialog type, and its widgets keep their state between calls.
    // A new dialog used this way has to reset itself when shown.
    return qm::gui::KeptDialog<Dialog>(nullptr);
}

// Adapts the shared interface to the concrete dialogs, so callers need neither their classes nor
// their headers. It holds no state, since the dialogs live in KeptDialog.
class TTradeDialogWindows final : public TTradeDialogs {
  public:
    int32_t ChangeTradeInfo(const TTradeLogData& trade) override
    {
        return TradeDialog<TfrmTradeInput>().ShowChangeTradeInfo(trade);
    }
    int32_t ReallocTrade(const char* account, const TAccOrder& order, int64_t tradeNumber,
                         int32_t flag) override
    {
        // A non-zero flag selects the form that can also reject the trade.
        return TradeDialog<TfrmReallocTrade>().Execute(account, order, tradeNumber, flag != 0);
    }
    void ShowTradePrice(const char* product, int32_t side) override
    {
        (void)TradeDialog<TfrmTradePrice>().ShowFor(product ? product : "", static_cast<char>(side));
    }
    // This window is opened by its name through the window factory and is not one of the kept
    // dialogs.
    void OpenCutMargin() override { (void)qm::wm::OpenWindow("TfrmCutMargin"); }
};

} // namespace

// Hands out the dialog itself, since the manual trade form is not part of the interface that
// TTradeDialogWindows implements.
TfrmTradeOrder& TradeOrderDialog()
{
    return TradeDialog<TfrmTradeOrder>();
}

void InstallTradeDialogs(qm::Installation& program)
{
    // This sets up the entry points alone; each dialog is still built on its first call.
    program.Install<TTradeDialogWindows>(TradeDialogs);
}
