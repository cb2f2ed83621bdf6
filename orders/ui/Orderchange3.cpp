#include "orders/ui/Orderchange3.h"

#include "core/Desktopprop.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "links/Clientacc.h"
#include "links/Pricedata.h"
#include "links/Valuetext.h"
#include "orders/Orderchecks.h"
#include "orders/Orderfields.h"
#include "platform/gui/Convert.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstdio>

TfrmOrderChange3* frmOrderChange3 = nullptr;

namespace {

enum : int32_t {
    kTextBuyUpper = 13,
    kTextSellUpper = 14,
    kTextAuction = 77,
    kTextMarket = 78,
    kTextChange = 790,
    kTextDelete = 792,
    kTextChangeDelete = 793,
    kTextChangeTrade = 794,
    kTextAccount = 1375,
    kTextId = 855,
    kTextPrice = 863,
    kTextQty = 640,
    kTextRef = 1070,
    kTextCond = 899,
};

QString Text(int32_t id)
{
    return QString::fromUtf8(GetLangText(id)).trimmed();
}

QString FromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

std::string ToUtf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

} // namespace

TfrmOrderChange3::TfrmOrderChange3(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::StayOnTop,
            .border = qm::gui::BorderStyle::Single,
            .systemMenuOnly = true},
           owner)
{
    setObjectName(QStringLiteral("frmOrderChange3"));
    auto* layout = new QGridLayout(this);
    auto addRow = [&](int row, QLabel*& label, QWidget* field) {
        label = new QLabel(this);
        layout->addWidget(label, row, 0);
        layout->addWidget(field, row, 1);
    };
    lblAccValue = new QLabel(this);
    addRow(0, lblAccNo, lblAccValue);
    txtProdCode = new QLineEdit(this);
    txtProdCode->setEnabled(false);
    addRow(1, lblProdCode, txtProdCode);
    lblCondValue = new QLabel(this);
    addRow(2, lblCond, lblCondValue);
    txtPrice = new QLineEdit(this);
    addRow(3, lblPrice, txtPrice);
    txtQty = new QLineEdit(this);
    addRow(4, lblQty, txtQty);
    txtRef = new QLineEdit(this);
    txtRef->setMaxLength(16);
    addRow(5, lblRef, txtRef);
    chkAuctionOrder = new QCheckBox(this);
    chkMarketOrder = new QCheckBox(this);
    chkAuctionOrder->setEnabled(false);
    chkMarketOrder->setEnabled(false);
    layout->addWidget(chkAuctionOrder, 6, 0);
    layout->addWidget(chkMarketOrder, 6, 1);
    auto* buttons = new QHBoxLayout;
    btnChange = new QPushButton(this);
    btnDelete = new QPushButton(this);
    buttons->addWidget(btnChange);
    buttons->addWidget(btnDelete);
    layout->addLayout(buttons, 7, 0, 1, 2);
    connect(btnChange, &QPushButton::clicked, this, [this] { SendChange(); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { SendDelete(); });
    connect(txtQty, &QLineEdit::editingFinished, this, [this] {
        std::string text = ToUtf8(txtQty->text());
        NormalizeQtyText(ToUtf8(txtProdCode->text()), text);
        txtQty->setText(FromUtf8(text));
    });
}

TfrmOrderChange3::~TfrmOrderChange3()
{
    if (frmOrderChange3 == this)
        frmOrderChange3 = nullptr;
}

void TfrmOrderChange3::ShowForOrder(const TAccOrder& order)
{
    if (change_.ShowForOrder(order) != TChangeShow::Shown)
        return;
    change_.allowAddQty = MachineOptions.AllowChangeOrderAddQty;
    Show();
    PrepareFields();
}

void TfrmOrderChange3::ShowForTrade(const TAccOrder& trade, int64_t tradeNo)
{
    change_.ShowForTrade(trade, tradeNo);
    Show();
    PrepareFields();
}

void TfrmOrderChange3::PrepareFields()
{
    const TAccOrder& order = change_.Order();
    const bool isTrade = change_.Mode() == TOrderChange::kModeTrade;
    shown_ = ChangeValuesOf(order, isTrade, change_.Account(), change_.AccountGiven());
    const TOrderFieldValues& f = shown_.entry.fields;
    lblAccValue->setText(FromUtf8(f.accNo));
    txtProdCode->setText(FromUtf8(f.prodCode));
    lblCondValue->setText(QString::fromUtf8(ConditionText(order)));
    txtQty->setText(FromUtf8(f.qty));
    txtRef->setText(FromUtf8(f.ref));
    chkAuctionOrder->setChecked(shown_.entry.auction);
    chkMarketOrder->setChecked(shown_.entry.market);
    chkAuctionOrder->setVisible(shown_.entry.auction);
    chkMarketOrder->setVisible(shown_.entry.market);
    txtPrice->setText(shown_.entry.auction  ? Text(kTextAuction)
                      : shown_.entry.market ? Text(kTextMarket)
                                            : FromUtf8(f.price.text));
    const bool editable = !f.accNo.empty() && FindProduct(order.ProdCode) != nullptr;
    txtPrice->setEnabled(editable && shown_.priceEnabled);
    txtQty->setEnabled(editable && f.condition != ocBullBear);
    txtRef->setEnabled(editable && !(order.Ref[0] == '@'));
    UpdateCaptions();
    if (txtPrice->isEnabled()) {
        txtPrice->setFocus();
        const QString text = txtPrice->text();
        if (WindowOptions.ChangOrderSAllPrice)
            txtPrice->selectAll();
        else if (text.size() > 2)
            txtPrice->setSelection(int(text.size()) - 2, 2);
    } else if (txtQty->isEnabled()) {
        txtQty->setFocus();
        txtQty->selectAll();
    }
}

void TfrmOrderChange3::UpdateCaptions()
{
    const TAccOrder& order = change_.Order();
    char caption[300];
    if (change_.Mode() == TOrderChange::kModeTrade)
        std::snprintf(caption, sizeof caption, "%.100s", GetLangText(kTextChangeTrade));
    else
        std::snprintf(caption, sizeof caption, "%.100s #%d", GetLangText(kTextChangeDelete), order.OrderNo);
    const TProduct* product = FindProduct(order.ProdCode);
    const std::string name = product ? std::string(product->ProductName,
                                                   strnlen(product->ProductName, sizeof product->ProductName))
                                     : std::string(order.ProdCode, strnlen(order.ProdCode, 16));
    SetCaption(QString::fromUtf8(caption) + QStringLiteral(" - ") + FromUtf8(name));
    const bool buy = order.BuySell == 'B';
    btnChange->setText(Text(kTextChange) + QLatin1Char(' ') + Text(buy ? kTextBuyUpper : kTextSellUpper));
    QFont bold = btnChange->font();
    bold.setBold(true);
    btnChange->setFont(bold);
    QPalette palette = btnChange->palette();
    palette.setColor(QPalette::ButtonText, qm::gui::ToQColor(buy ? DesktopColors.bid : DesktopColors.ask));
    btnChange->setPalette(palette);
    btnDelete->setText(Text(kTextDelete));
    lblAccNo->setText(Text(kTextAccount));
    lblProdCode->setText(Text(kTextId));
    lblCond->setText(Text(kTextCond));
    lblPrice->setText(Text(kTextPrice));
    lblQty->setText(Text(kTextQty));
    lblRef->setText(Text(kTextRef));
}

void TfrmOrderChange3::SendChange()
{
    TChangeValues values = shown_;
    TOrderFieldValues& f = values.entry.fields;
    if (txtPrice->isEnabled())
        f.price.text = ToUtf8(txtPrice->text());
    f.qty = ToUtf8(txtQty->text());
    f.ref = ToUtf8(txtRef->text());
    TCheckPrompt prompt;
    prompt.caption = ToUtf8(Caption());
    prompt.refusalAsPopup = false;
    if (!CheckOrderFields(prompt, f, false))
        return;
    change_.SendChange(prompt, BuildChangedOrder(change_.Order(), values));
}

void TfrmOrderChange3::SendDelete()
{
    change_.SendDeleteRequest(change_.Order(), change_.ApplyToSplit());
    Hide();
}

void TfrmOrderChange3::hideEvent(QHideEvent* event)
{
    change_.Hide();
    Form::hideEvent(event);
}

void TfrmOrderChange3::FormKeyDown(qm::gui::KeyCode& key)
{
    if (key.code == qm::gui::vk::Escape && key.shift == 0) {
        Hide();
        key.code = 0;
    } else if (key.code == qm::gui::vk::Return && key.shift == qm::gui::ssCtrl) {
        SendChange();
        key.code = 0;
    }
}

void TfrmOrderChange3::EnableButtons(bool on)
{
    btnChange->setEnabled(on);
    btnDelete->setEnabled(on);
}

void TfrmOrderChange3::CloseForm()
{
    Hide();
}

std::string TfrmOrderChange3::FormCaption() const
{
    return ToUtf8(Caption());
}

int64_t TfrmOrderChange3::TypedQty() const
{
    return ChangeTypedQty(ToUtf8(txtQty->text()), change_.Order().ProdCode);
}

void TfrmOrderChange3::SetTypedQty(int64_t qty)
{
    txtQty->setText(QString::fromStdString(ChangeQtyFieldText(qty, change_.Order().ProdCode)));
}
