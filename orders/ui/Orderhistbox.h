// "Order Report": the modal report of one order, its summary above its
// history (mode 0), or the trade details of an order (mode 1), chosen from
// the account's order numbers.
#pragma once

#include "platform/gui/Form.h"

#include <cstdint>

class QComboBox;
class QLabel;

namespace qm::gui {
class Grid;
}

class TfrmOrderHist : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmOrderHist(QWidget* owner = nullptr);

    // Fill and show modally; order number 0 shows nothing. `modal` false
    // shows without waiting (tests and the trade log's refreshes).
    void ShowForOrder(int32_t orderNo, bool showOrderLog, bool modal = true);
    void ShowForTrade(int32_t orderNo, bool modal = true);
    // The trade details grow with new trades of the order.
    void Refresh();
    void ClearHistory() { nextTrade_ = 0; }
    void ShowOrder(int32_t orderNo);

    int32_t Mode() const { return mode_; }
    QLabel* lblAccOrderNo;
    QComboBox* cboAccOrderNo;
    QLabel* lblOrderLog;
    QLabel* lblProdCode;
    qm::gui::Grid* tblOrderSmry;
    qm::gui::Grid* tblOrderHist;

  private:
    void Open(int32_t mode, int32_t orderNo, bool showOrderLog, bool modal);
    void SetupGrids();
    void FillSummary();
    void FillHistory(bool restart);

    int32_t mode_ = 0;
    int32_t orderNo_ = 0;
    int32_t nextTrade_ = 0;
    bool filling_ = false;
};
