// The approval windows: "Order Approval" lists the orders waiting for an
// approver, "Cash Approval" the cash requests and unpresented cheques. A
// double click (or Enter) on a row makes its account the current one and,
// outside the Acc column, opens the approval dialog; the pop-up menu's
// "Approve/Reject" opens it without the switch. Several windows may be
// open; each is freed when closed. New requests bring the window of their
// kind forward (PopupApprovalWindow).
#pragma once

#include <memory>
#include <string>

#include "dealer/Approvalrows.h"
#include "dealer/ui/Aegrid.h"
#include "platform/gui/Form.h"

class QAction;
class TRegIniFile;

namespace qm::gui {
class CaptionButtons;
class Grid;
class PopupMenu;
} // namespace qm::gui

// The grid of an approval window over the rows of its kind.
class TOrderApprTbl {
  public:
    explicit TOrderApprTbl(qm::gui::Grid* grid);

    void SetKind(char kind);
    void ApplyColors();
    void SetupGrid();
    void Refresh();
    // The grid after the list's changes; Rebuilt when it was drawn anew.
    TRowsChange UpdateChanged();
    void UpdateLanguage();
    // The dialog on the current row.
    void ApproveReject();
    void SwitchToRowAccount();
    const TApprovalRows& Rows() const { return rows_; }

  private:
    void ShowRows(bool all);
    // Moves the cursor to the row while Auto Follow is on.
    void FollowRow(int32_t row);
    // Every column but the Reason column, which keeps its width.
    void AutoSize();

    qm::gui::Grid* grid_;
    TAEGrid look_;
    TApprovalRows rows_;
};

class TfrmOrderApprove : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmOrderApprove(QWidget* owner = nullptr);
    ~TfrmOrderApprove() override;

    // The window class, its opener's rule and its entry points.
    static void Register();

    // 'O' orders, any other letter the cash list.
    void SetKind(char kind);
    char Kind() const { return table_->Rows().Kind(); }
    bool IsOrderKind() const { return table_->Rows().IsOrderKind(); }
    void PollDataChg();
    void ApplyDisplaySettings();
    void UpdateLanguage();
    void SaveDesktop(TRegIniFile& file, const std::string& section);
    // A desktop entry without a kind keeps the one the opener gave.
    void LoadDesktop(TRegIniFile& file, const std::string& section);

    TOrderApprTbl& Table() { return *table_; }

    qm::gui::Grid* Tbl = nullptr;
    qm::gui::CaptionButtons* captionButtons = nullptr;
    qm::gui::PopupMenu* popApproval = nullptr;
    QAction* mnuApproveReject = nullptr;
    QAction* mnuLButton = nullptr;
    QAction* mnuAutoPopup = nullptr;
    QAction* mnuAutoFollow = nullptr;

  protected:
    void FormClose(qm::gui::CloseAction& action) override;

  private:
    void SetMenuTexts();
    void UpdateCaption();
    void OpenApprovalLog();

    std::unique_ptr<TOrderApprTbl> table_;
    int btnApprovalLog_ = -1;
};

// While a user is logged in: brings the open approval window of the kind's
// list forward ('O' orders, 'C' and 'U' cash), or opens one.
void PopupApprovalWindow(char kind);
// Admin > Cash Approval: a new cash window.
void OpenCashApproval();
