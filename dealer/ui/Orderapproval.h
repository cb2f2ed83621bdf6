// The approver's dialog on one request: what was asked and why, an
// approval reason, and Approve, Reject or Cancel. Approve and Reject send at
// once; while the link refuses, the dialog stays open (the send says why).
#pragma once

#include <functional>

#include "dealer/Approvalrows.h"
#include "platform/gui/Form.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TfrmOrderApproval : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmOrderApproval(QWidget* owner = nullptr);

    // Shows the request modally; true once `send` took a choice, false when
    // the dialog was cancelled.
    bool Confirm(const TApprovalData& record, const std::function<bool(const TApprovalChoice&)>& send);

    QLabel* lblAccNo = nullptr;
    QLabel* lblProdCode = nullptr;
    QLabel* lblBuySell = nullptr;
    QLabel* lblOrderPrice = nullptr;
    QLabel* lblOrderQty = nullptr;
    QLabel* lblReqReason = nullptr;
    QLabel* lblApprReason = nullptr;
    QLabel* txtAccNo = nullptr;
    QLabel* txtProdCode = nullptr;
    QLabel* txtBuySell = nullptr;
    QLabel* txtOrderPrice = nullptr;
    QLabel* txtOrderQty = nullptr;
    QPlainTextEdit* txtReqReason = nullptr;
    QLineEdit* txtApprReason = nullptr;
    QPushButton* btnApprove = nullptr;
    QPushButton* btnReject = nullptr;
    QPushButton* btnCancel = nullptr;

  private:
    void SetTexts(const TApprovalData& record);
    void Choose(uint8_t action);

    std::function<bool(const TApprovalChoice&)> send_;
};

// The dialog on one request, made for the question.
bool ConfirmApproval(const TApprovalData& record, const std::function<bool(const TApprovalChoice&)>& send);
