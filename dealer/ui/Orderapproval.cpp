/*
 * Shows one approval request in a modal dialog and hands the approver's choice to a callback.
 * ConfirmApproval builds the dialog; Confirm keeps the callback in send_, fills the fields and
 * runs the modal loop. Approve and Reject go through Choose, which calls the callback while the
 * dialog is still open and ends the loop only if it returns true. Orders and cash requests share
 * the same labels, whose meaning SetTexts picks from the record's kind.
 */
#include "dealer/ui/Orderapproval.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstring>

#include "core/Textids.h"
#include "links/Clientacc.h"
#include "links/Pricedata.h"
#include "links/Valuetext.h"
#include "platform/gui/Controls.h"

namespace {

// The longest approval reason typed.
constexpr int kApprovalReasonTyped = 999;

QString ApprovalText(const std::string& text)
{
    return QString::fromUtf8(text.c_str());
}

} // namespace

TfrmOrderApproval::TfrmOrderApproval(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::Dialog, .position = qm::gui::FormPosition::MainFormCenter}, owner)
{
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // Takes the members by reference, so each call both creates the two labels and stores them in
    // the form. The value can be selected with the mouse for copying.
    const auto field = [this, form](QLabel*& label, QLabel*& value) {
        label = new QLabel(this);
        value = new QLabel(this);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(label, value);
    };
    field(lblAccNo, txtAccNo);
    field(lblProdCode, txtProdCode);
    field(lblBuySell, txtBuySell);
    field(lblOrderPrice, txtOrderPrice);
    field(lblOrderQty, txtOrderQty);
    layout->addLayout(form);
    lblReqReason = new QLabel(this);
    txtReqReason = new QPlainTextEdit(this);
    txtReqReason->setReadOnly(true);
    txtReqReason->setMaximumHeight(90);
    lblApprReason = new QLabel(this);
    txtApprReason = new QLineEdit(this);
    // The limit counts UTF-16 units, while Choose passes the reason on as UTF-8: 999 characters of
    // three bytes each come to 2997 bytes.
    txtApprReason->setMaxLength(kApprovalReasonTyped);
    layout->addWidget(lblReqReason);
    layout->addWidget(txtReqReason);
    layout->addWidget(lblApprReason);
    layout->addWidget(txtApprReason);
    auto* buttons = new QHBoxLayout;
    btnApprove = new QPushButton(this);
    btnReject = new QPushButton(this);
    btnCancel = new QPushButton(this);
    buttons->addStretch(1);
    buttons->addWidget(btnApprove);
    buttons->addWidget(btnReject);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnApprove, &QPushButton::clicked, this, [this] { Choose(kApprovalApprove); });
    connect(btnReject, &QPushButton::clicked, this, [this] { Choose(kApprovalReject); });
    // Cancel does not go through Choose, so the callback is not called and Confirm returns false.
    SetButtonResult(btnCancel, qm::gui::mrCancel);
    SetCancelButton(btnCancel);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

void TfrmOrderApproval::SetTexts(const TApprovalData& record)
{
    using qm::gui::LangText;
    // Every kind other than 'O' is laid out as a cash request, 'U' included.
    const bool order = record.Kind == 'O';
    SetCaption(LangText(order ? txt::ConfirmOrderApproval : txt::ConfirmCashApproval));
    lblAccNo->setText(LangText(txt::ApprovalAccount));
    lblProdCode->setText(LangText(order ? txt::ApprovalId : txt::ApprovalCurrency));
    lblBuySell->setText(LangText(order ? txt::BuySell : txt::ApprovalInOut));
    lblOrderPrice->setText(LangText(order ? txt::ApprovalPrice : txt::ApprovalAmount));
    lblOrderQty->setText(order ? LangText(txt::ApprovalQty) : QString());
    lblReqReason->setText(LangText(txt::RequestReasons));
    lblApprReason->setText(LangText(txt::ApprovalReasonLabel));
    btnApprove->setText(LangText(txt::ApproveButton));
    btnReject->setText(LangText(txt::RejectButton));
    btnCancel->setText(LangText(txt::Cancel));

    const TAccOrder& o = record.Order;
    txtAccNo->setText(ApprovalText(std::string(record.AccNo, strnlen(record.AccNo, sizeof record.AccNo))));
    // For a cash request this same field appears under the currency label.
    txtProdCode->setText(ApprovalText(std::string(o.ProdCode, strnlen(o.ProdCode, sizeof o.ProdCode))));
    if (order) {
        txtBuySell->setText(QString::fromUtf8(SideText(o.BuySell)));
        txtOrderPrice->setText(QString::fromUtf8(FormatOrderPrice(o.Price, o.DecInPrice)));
        txtOrderQty->setText(ApprovalText(ScaledQtyStr(o.Qty, GetTradeClassMultiplierByCode(o.ProdCode))));
    } else {
        // 'U' is tested before the sign, so an unpresented cheque is named as such whatever its
        // amount. Otherwise 0 or more reads as cash in, and -500 as cash out.
        txtBuySell->setText(record.Kind == 'U'   ? LangText(txt::UnpresentedCheque)
                            : record.Amount >= 0 ? LangText(txt::DialogCashIn)
                                                 : LangText(txt::DialogCashOut));
        txtOrderPrice->setText(ApprovalText(AmountStrComma(record.Amount)));
        txtOrderQty->clear();
    }
    txtReqReason->setPlainText(ApprovalText(ApprovalReasons(record)));
    txtApprReason->clear();
}

bool TfrmOrderApproval::Confirm(const TApprovalData& record,
                                const std::function<bool(const TApprovalChoice&)>& send)
{
    // The callback is held only while the question is open. Clearing it after the loop drops
    // whatever it captured and makes a later Choose do nothing.
    send_ = send;
    SetTexts(record);
    const int result = ShowModal();
    send_ = nullptr;
    return result == qm::gui::mrOk;
}

void TfrmOrderApproval::Choose(uint8_t action)
{
    if (!send_)
        return;
    // The reason is passed on as typed, even when empty, for both approval and rejection. If the
    // callback returns false, the text stays in the field for the next try.
    if (send_(TApprovalChoice{action, txtApprReason->text().toStdString()}))
        SetModalResult(qm::gui::mrOk);
}

bool ConfirmApproval(const TApprovalData& record, const std::function<bool(const TApprovalChoice&)>& send)
{
    // A fresh dialog for each question, destroyed on return, so no reason or callback carries over
    // to the next request.
    TfrmOrderApproval dialog(qm::gui::MainForm());
    return dialog.Confirm(record, send);
}
