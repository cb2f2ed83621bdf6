/*
 * Asks for a quote on one product in a small modal dialog. OpenQuoteRequest checks the user's
 * right, fills in the product and shows the window; btnSendClick checks the input, sends the
 * request and closes it. Sending also disables the Send button until Timer1 fires after
 * kSendLockMs. That lock belongs to the form object and not to one showing, so a dialog reopened
 * within that time still has Send disabled.
 */
#include "orders/ui/Quotereqbox.h"

#include <QAction>
#include <QButtonGroup>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cstring>
#include <string>

#include "core/Codemask.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Multireq.h"
#include "links/Pricedata.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Guard.h"
#include "platform/gui/Vcltypes.h"

using namespace qm::gui;

TfrmQuoteReq::TfrmQuoteReq(QWidget* owner)
    : Form({.style = FormStyle::Dialog,
            .border = BorderStyle::Single,
            .position = FormPosition::MainFormCenter,
            .systemMenuOnly = true},
           owner)
{
    SetClientSize(260, 130);
    lblProdCode = NewPlainLabel(QString(), this, 8, 12);
    txtProdCode = NewPlainLabel(QString(), this, 80, 12);
    lblQty = NewPlainLabel(QString(), this, 8, 42);
    txtQty = new QLineEdit(this);
    txtQty->setGeometry(80, 38, 100, 24);
    rgpBuySell = new QButtonGroup(this);
    rbBid = new QRadioButton(this);
    rbAsk = new QRadioButton(this);
    rbBoth = new QRadioButton(this);
    int left = 8;
    for (QRadioButton* button : {rbBid, rbAsk, rbBoth}) {
        button->setGeometry(left, 70, 80, 22);
        // The buttons get no ids of their own; the group just keeps them exclusive, and
        // btnSendClick reads the buttons themselves.
        rgpBuySell->addButton(button);
        left += 82;
    }
    btnSend = new QPushButton(this);
    btnSend->setGeometry(80, 100, 100, 25);
    btnSend->setDefault(true);
    // There is no Cancel button, so Escape works through this action. The shortcut takes effect
    // only once the action has been added to a widget, hence addAction.
    actCancel = new QAction(this);
    actCancel->setShortcut(QKeySequence(Qt::Key_Escape));
    addAction(actCancel);
    Timer1 = new Timer(this, kSendLockMs);
    // The timer must not run before a request has been sent; btnSendClick starts it.
    Timer1->SetEnabled(false);
    Timer1->OnTimer = [this] { Timer1Timer(); };
    connect(btnSend, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnSendClick(); }); });
    connect(actCancel, &QAction::triggered, this, [this] { SetModalResult(mrCancel); });
}

void TfrmQuoteReq::SetCaptions()
{
    SetCaption(LangText(txt::QuoteRequestTitle));
    lblProdCode->setText(LangText(txt::Product));
    lblQty->setText(LangText(txt::Quantity));
    btnSend->setText(LangText(txt::QuoteRequestSend));
    rbBid->setText(LangText(txt::QuoteRequestBid));
    rbAsk->setText(LangText(txt::QuoteRequestAsk));
    rbBoth->setText(LangText(txt::Both));
    FitTexts(this);
}

// Returns -1 without showing anything when the user lacks the right, otherwise the modal result.
// The product may be a 16-byte code without a terminator, as strnlen stops there. The side goes
// back to "both" on each opening, while the quantity keeps its last text.
int TfrmQuoteReq::OpenQuoteRequest(const char* product)
{
    if (!HasRight(Right::QuoteRequest))
        return -1;
    SetCaptions();
    txtProdCode->setText(QString::fromUtf8(product, qsizetype(strnlen(product, 16))));
    rbBoth->setChecked(true);
    return ShowModal();
}

void TfrmQuoteReq::btnSendClick()
{
    const std::string caption = GetLangText(txt::QuoteRequestButton);
    const std::string qtyText = txtQty->text().trimmed().toStdString();
    // IsIntegerText comes first because std::stoi throws on text that holds no number. Zero is
    // accepted and -1 is refused.
    if (!IsIntegerText(qtyText.c_str()) || std::stoi(qtyText) < 0) {
        AppMessageBox(GetLangText(txt::InvalidQuantity), caption.c_str(), kMbOk);
        return;
    }
    // The array has one byte more than strncpy may write and starts zeroed, so even a full 16-byte
    // code ends in a terminator.
    char product[17] = {};
    std::strncpy(product, txtProdCode->text().toUtf8().constData(), 16);
    if (!PriceList || !PriceList->FindRecord(product)) {
        AppMessageBox(GetLangText(txt::InvalidProduct), caption.c_str(), kMbOk);
        return;
    }
    // With neither the bid nor the ask button checked the side is 0, which stands for both.
    const int8_t side = rbBid->isChecked() ? 'B' : rbAsk->isChecked() ? 'S' : 0;
    // A nonzero result goes to the log; the button is locked and the dialog closes with mrOk in
    // either case.
    if (const int32_t result = SendQuoteReq(product, std::stoi(qtyText), side); result != 0)
        WriteLog("SendQuoteReq %.16s: %d", product, result);
    btnSend->setEnabled(false);
    Timer1->SetEnabled(true);
    SetModalResult(mrOk);
}

void TfrmQuoteReq::Timer1Timer()
{
    btnSend->setEnabled(true);
    // Switching itself off makes the timer fire once for each request sent.
    Timer1->SetEnabled(false);
}
