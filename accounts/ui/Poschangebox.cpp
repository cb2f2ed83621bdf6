/*
 * Collects a deposit or withdrawal for the current account and sends it as one request on the
 * trade link. Prepare fills the fields before the modal loop, and the dialog closes with mrOk once
 * Send has succeeded. The product in product_ and its price subscription change together in
 * UseProduct, which the opener, the product edit and the destructor all go through. In and Out
 * exclude each other through UpdateInOut.
 */
#include "accounts/ui/Poschangebox.h"

#include "accounts/Fixstr.h"
#include "accounts/Poschange.h"
#include "core/Langconv.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "links/Clicall.h"
#include "links/Clientacc.h"
#include "links/Pricereq.h"
#include "links/Tcclink.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Dialogs.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstring>

namespace {

// Enter in the product edit takes the product as leaving it does.
class ProductKeyFilter : public QObject {
  public:
    explicit ProductKeyFilter(TfrmPosChange& box) : QObject(&box), box_(box) {}
    // Returning true for Enter consumes the key, so neither the edit nor its parents act on it as
    // well. The focus event is passed on, because the edit still needs it for its own handling.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                box_.ProductEntered();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            box_.ProductEntered();
        }
        return false;
    }

  private:
    TfrmPosChange& box_;
};

} // namespace

TfrmPosChange::TfrmPosChange(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::Dialog, .position = qm::gui::FormPosition::MainFormCenter}, owner)
{
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    lblAccNo_ = new QLabel(this);
    txtAccNo = new QLineEdit(this);
    txtAccNo->setReadOnly(true);
    txtAccName = new QLabel(this);
    lblProdCode_ = new QLabel(this);
    txtProdCode = new QLineEdit(this);
    txtProdCode->setMaxLength(16);
    form->addRow(lblAccNo_, txtAccNo);
    form->addRow(QString(), txtAccName);
    form->addRow(lblProdCode_, txtProdCode);
    layout->addLayout(form);

    grpQty = new QGroupBox(this);
    auto* qty = new QFormLayout(grpQty);
    lblPosIn = new QLabel(grpQty);
    txtPosIn = new QLineEdit(grpQty);
    lblPosOut = new QLabel(grpQty);
    txtPosOut = new QLineEdit(grpQty);
    qty->addRow(lblPosIn, txtPosIn);
    qty->addRow(lblPosOut, txtPosOut);
    layout->addWidget(grpQty);

    auto* bottom = new QFormLayout;
    lblPrice_ = new QLabel(this);
    txtPrice = new QLineEdit(this);
    lblDesc_ = new QLabel(this);
    txtDesc = new QLineEdit(this);
    bottom->addRow(lblPrice_, txtPrice);
    bottom->addRow(lblDesc_, txtDesc);
    layout->addLayout(bottom);
    btnSend = new QPushButton(this);
    layout->addWidget(btnSend);

    productFilter_ = new ProductKeyFilter(*this);
    txtProdCode->installEventFilter(productFilter_);
    // Qt emits textEdited for the user's typing but not for setText, so the handler does not call
    // itself. Because setText moves the cursor to the end, the position is saved and put back;
    // otherwise typing in the middle of a code would jump.
    connect(txtProdCode, &QLineEdit::textEdited, this, [this](const QString& text) {
        const int cursor = txtProdCode->cursorPosition();
        txtProdCode->setText(text.toUpper());
        txtProdCode->setCursorPosition(cursor);
    });
    for (QLineEdit* edit : {txtPosIn, txtPosOut})
        connect(edit, &QLineEdit::textChanged, this, [this] { UpdateInOut(); });
    connect(btnSend, &QPushButton::clicked, this, [this] { Send(); });
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

TfrmPosChange::~TfrmPosChange()
{
    // The edit may lose its focus while the widgets go: no product is taken then.
    txtProdCode->removeEventFilter(productFilter_);
    // Switching to the empty product releases the price subscription still held.
    UseProduct("");
}

int TfrmPosChange::ShowModalFor(const char* product)
{
    Prepare(product);
    return ShowModal();
}

void TfrmPosChange::Prepare(const char* product)
{
    // At most 16 characters are read, so the caller's text need not be terminated if it fills 16
    // bytes. A null product becomes the empty one.
    UseProduct(product != nullptr ? std::string(product, strnlen(product, 16)) : "");
    SetTexts();
    txtAccNo->setText(QString::fromUtf8(FixStr16(ClientAcc.AccNo)));
    const TAccInfo* info = ClientAcc.Info();
    txtAccName->setText(info != nullptr ? QString::fromStdString(ConvertServerText(FixStr40(info->Name)))
                                        : QString());
    txtProdCode->setText(QString::fromStdString(product_));
    for (QLineEdit* edit : {txtPosIn, txtPosOut, txtPrice, txtDesc})
        edit->clear();
    (product_.empty() ? txtProdCode : txtPosIn)->setFocus();
    // Clearing a field that is already empty emits no textChanged, so the enabled states are set
    // here explicitly.
    UpdateInOut();
}

void TfrmPosChange::SetTexts()
{
    SetCaption(qm::gui::LangText(txt::PosChangeTitle));
    lblAccNo_->setText(qm::gui::LangText(txt::PosChangeAccount));
    lblProdCode_->setText(qm::gui::LangText(txt::PosChangeId));
    grpQty->setTitle(qm::gui::LangText(txt::PosChangeQty));
    lblPosIn->setText(qm::gui::LangText(txt::PosChangeIn));
    lblPosOut->setText(qm::gui::LangText(txt::PosChangeOut));
    lblPrice_->setText(qm::gui::LangText(txt::PosChangePrice));
    lblDesc_->setText(qm::gui::LangText(txt::PosChangeDescription));
    btnSend->setText(qm::gui::LangText(txt::PosChangeSend));
}

void TfrmPosChange::UseProduct(const std::string& product)
{
    // Without this test, leaving the edit unchanged would drop the price and request it again.
    if (product == product_)
        return;
    // Each subscription is released under the code it was taken with, so this must come before
    // product_ is overwritten. The empty product stands for no subscription, and going from empty
    // to a code only subscribes.
    if (!product_.empty())
        ReleasePrice(product_.c_str(), kPriceKindFull);
    product_ = product;
    if (!product_.empty())
        SubscribePrice(product_.c_str(), kPriceKindFull);
}

void TfrmPosChange::ProductEntered()
{
    UseProduct(NormalizedProductText(txtProdCode->text().toStdString()));
    // The edit shows the normalised code, which is the one now subscribed.
    txtProdCode->setText(QString::fromStdString(product_));
}

void TfrmPosChange::UpdateInOut()
{
    const bool in = !txtPosIn->text().isEmpty(), out = !txtPosOut->text().isEmpty();
    // With both fields empty both are open. Typing 5 in In closes Out, and typing it in Out closes
    // In; clearing the field opens both again. Should both hold text, In stays open and Out is
    // closed.
    txtPosIn->setEnabled(in || !out);
    txtPosOut->setEnabled(!in);
    lblPosIn->setEnabled(txtPosIn->isEnabled());
    lblPosOut->setEnabled(txtPosOut->isEnabled());
}

bool TfrmPosChange::Send()
{
    TPosChangeInput input;
    input.account = FixStr16(ClientAcc.AccNo);
    // The request takes the product from the edit as it stands, not from product_.
    input.product = txtProdCode->text().toStdString();
    input.inText = txtPosIn->text().toStdString();
    input.outText = txtPosOut->text().toStdString();
    input.priceText = txtPrice->text().toStdString();
    if (const TextId error = PosChangeInputError(input); error != txt::NoText) {
        qm::gui::MessageBox(qm::gui::LangText(error), Caption());
        return false;
    }
    const TPosChangeRequest request = PosChangeRequestOf(input);
    bool sent = false;
    if (TccLink != nullptr) {
        // The zero-filled buffers end the copied account and code even when those fields are full
        // and carry no terminator. They must stay longer than the fields copied into them.
        char account[17] = {};
        std::memcpy(account, ClientAcc.AccNo, sizeof ClientAcc.AccNo);
        char code[17] = {};
        std::memcpy(code, request.code, sizeof request.code);
        // The server takes the description in its own code page.
        const std::string desc =
            qm::Utf8ToServerText(qm::CutToDbcsBytes(txtDesc->text().toStdString(), 40), ServerLanguage());
        // A result of 0 means the link took the request. With no link, sent stays false and the
        // user gets the same message as for a refusal.
        sent = TccLink->SendPosChange(account, code, static_cast<int8_t>(request.side), request.qty,
                                      request.amount, request.decimals, desc.c_str()) == 0;
    }
    // A change the link refuses keeps the dialog open, saying so once.
    if (!sent) {
        qm::gui::MessageBox(qm::gui::LangText(txt::NotSentLinkDown), Caption());
        return false;
    }
    SetModalResult(qm::gui::mrOk);
    return true;
}
