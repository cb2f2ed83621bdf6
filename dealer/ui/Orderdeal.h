// "Manual Dealing": the orders waiting for a dealer's hand above four
// actions, Lock, Done Reply, Fail Reply and Trade Reply, enabled by the
// status of the selected order. Every showing asks the trade server for the
// list again. Several may be open; each is freed when closed. The "Order
// Added" dialog takes the exchange's order number and the dealer reference
// of an order the dealer has added by hand.
#pragma once

#include <memory>
#include <string>

#include "dealer/Dealrows.h"
#include "dealer/ui/Aegrid.h"
#include "platform/gui/Form.h"

class QLabel;
class QLineEdit;
class QPushButton;
class TRegIniFile;

namespace qm::gui {
class Grid;
}

class TfrmOrderDealInput : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmOrderDealInput(QWidget* owner = nullptr);
    // True after OK with the order updated; false when closed otherwise.
    bool Execute(const char* account, TAccOrder& order);
    // OK: an invalid number keeps the dialog open with a message.
    void Accept();

    QLabel* txtAccNo = nullptr;
    QLabel* txtProdCode = nullptr;
    QLabel* txtBuySell = nullptr;
    QLabel* txtOrderPrice = nullptr;
    QLabel* txtOrderQty = nullptr;
    QLineEdit* txtExtOrderNo = nullptr;
    QLineEdit* txtOrderRef = nullptr;
    QPushButton* btnOK = nullptr;

  private:
    QLabel* lblAccNo_ = nullptr;
    QLabel* lblProdCode_ = nullptr;
    QLabel* lblBuySell_ = nullptr;
    QLabel* lblOrderPrice_ = nullptr;
    QLabel* lblOrderQty_ = nullptr;
    QLabel* lblExtOrderNo_ = nullptr;
    QLabel* lblOrderRef_ = nullptr;
    TAccOrder order_{};
};

class TfrmOrderDeal : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmOrderDeal(QWidget* owner = nullptr);
    ~TfrmOrderDeal() override;

    // The window class, its opener's rule and its entry points.
    static void Register();

    void PollDataChg();
    void ApplyDisplaySettings();
    void UpdateLanguage();
    void SaveDesktop(TRegIniFile& file, const std::string& section);
    void LoadDesktop(TRegIniFile& file, const std::string& section);
    const TOrderDealRows& Rows() const { return rows_; }

    QWidget* pnlTop = nullptr;
    QPushButton* btnHold = nullptr;
    QPushButton* btnAccept = nullptr;
    QPushButton* btnReject = nullptr;
    QPushButton* btnTrade = nullptr;
    qm::gui::Grid* Tbl = nullptr;

  protected:
    void FormShow() override;
    void FormClose(qm::gui::CloseAction& action) override;

  private:
    void SetTexts();
    void SetupGrid();
    void Refresh();
    void ShowRows(bool all);
    // The buttons of the selected order; kept as they are without one.
    void UpdateButtons();
    void SelectRow(int32_t row);
    TOrderDealRows::Dialogs Dialogs();

    TAEGrid look_;
    TOrderDealRows rows_;
};
