// The dealer's trade dialogs: Trade Input (the reporting attributes of a done
// trade), Reallocate Trade (move a trade to another account or reject it),
// Manual Trade Report (a manual fill of an order) and the Trade Price Report
// (the account's done trades summed by price).
#pragma once

#include "accounts/Tradeinput.h"
#include "base/seam/Installation.h"
#include "core/Langtext.h"
#include "platform/gui/Form.h"
#include "platform/gui/Grid.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmTradeInput : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmTradeInput(QWidget* owner = nullptr);
    // 1 when a Change Trade request was sent.
    int32_t ShowChangeTradeInfo(const TTradeLogData& trade);
    // The BUY and SELL buttons: 0 when sent (the dialog then closes).
    int32_t SendChangeTrade();

    QComboBox* cboTradeInd = nullptr;
    QComboBox* cboOrigin = nullptr;
    QComboBox* cboHedge = nullptr;
    QComboBox* cboShortSell = nullptr;
    QComboBox* cboSettleType = nullptr;
    QLineEdit* txtProdCode = nullptr;
    QLineEdit* txtPrice = nullptr;
    QLineEdit* txtQty = nullptr;
    QLineEdit* txtBroker = nullptr;
    QLineEdit* txtOrderNo = nullptr;
    QCheckBox* chkDirect = nullptr;
    QCheckBox* chkConfirm = nullptr;
    QPushButton* btnOddLotQuery = nullptr;
    QPushButton* btnBuy = nullptr;
    QPushButton* btnSell = nullptr;

  private:
    bool CheckTradeFields();
    void Clicked();
    void FillLists();

    int32_t mode_ = 0;
    TTradeLogData trade_{};
};

class TfrmReallocTrade : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmReallocTrade(QWidget* owner = nullptr);
    // The result of the last request sent, or the modal result when nothing was.
    int32_t Execute(const char* account, const TAccOrder& order, int64_t tradeNumber, bool reject);

    QLabel* lblText = nullptr;
    QLabel* lblNewAccNo = nullptr;
    QLineEdit* txtNewAccNo = nullptr;
    QPushButton* btnAllocate = nullptr;
    QPushButton* btnReject = nullptr;
    QPushButton* btnIgnore = nullptr;
};

class TfrmTradeOrder : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmTradeOrder(QWidget* owner = nullptr);
    // 0 when a manual trade request was queued, -1 otherwise.
    int32_t Execute(const char* account, const TAccOrder& order);
    void Trade();

    QLineEdit* txtAccNo = nullptr;
    QLineEdit* txtProdCode = nullptr;
    QLineEdit* txtBuySell = nullptr;
    QLineEdit* txtOrderPrice = nullptr;
    QLineEdit* txtOrderQty = nullptr;
    QLineEdit* txtTradePrice = nullptr;
    QLineEdit* txtTradeQty = nullptr;
    QPushButton* btnTrade = nullptr;

  private:
    std::vector<std::pair<QLabel*, TextId>> labels_;
    char account_[16] = {};
    TAccOrder order_{};
};

class TfrmTradePrice : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmTradePrice(QWidget* owner = nullptr);
    int32_t ShowFor(const std::string& product, char side);
    // Builds and shows the rows without running the dialog.
    void ShowRows(const std::string& product, char side);

    qm::gui::Grid* tblTradePrice = nullptr;

  private:
    std::vector<std::vector<std::string>> rows_;
};

// The dialogs, created once, behind the shared dialog entry points.
void InstallTradeDialogs(qm::Installation& program);
// The manual trade dialog of the dealer's trade reply, made on first use.
TfrmTradeOrder& TradeOrderDialog();
