// "Target Position Entry": closes the account's position in one product,
// or sets a target for it, through one target-position request to the trade
// server; and the "Close Position Monitor" with the server's close-position
// process lines and its two commands.
#pragma once

#include "base/seam/Installation.h"
#include "orders/Targetpos.h"
#include "platform/gui/Form.h"

#include <functional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QToolButton;

class TfrmTargetPositionEntry : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmTargetPositionEntry(QWidget* owner = nullptr);

    // --- Entry points -----------------------------------------------------------
    void Open(int32_t mode, const char* code, int32_t qty, char side);
    void RefreshData();

    void Send();
    void SetDirection(char side);
    void SetLimit(bool limit);
    TTargetEntryValues Values() const;
    char Side() const { return side_; }

    QLineEdit* txtAcc;
    QLabel* lblAccName;
    QLineEdit* txtProdCode;
    QLabel* lblProdName;
    QLineEdit* txtNet;
    QRadioButton* rabTargetLong;
    QRadioButton* rabTargetShort;
    QLineEdit* txtQty;
    QWidget* udQty;
    QLabel* imgWarning;
    QLineEdit* txtPrice;
    QWidget* udPrice;
    QPushButton* lblBid;
    QPushButton* lblAsk;
    QRadioButton* rabMarket;
    QRadioButton* rabLimit;
    QPushButton* btnSend;

  protected:
    void FormShow() override;
    void FormClose(qm::gui::CloseAction& action) override;

  private:
    void ApplyTexts();
    void FillFields(bool resetQty);
    void UpdateControls(bool resetQty);
    void UpdateWarning();
    void TakeMarketPrice(char side);
    void ShowNetPosition();
    // Up-down arrows beside an edit: one step per click.
    QWidget* NewArrows(const std::function<void(int32_t direction)>& step);
    void StepQty(int32_t direction);
    void StepPrice(int32_t direction);

    int32_t mode_ = kTargetClose;
    std::string code_;
    int32_t givenQty_ = 0;
    char side_ = 'B';
    // The net position still has to be read (at show, or while the server
    // reports it as unknown).
    bool netPending_ = true;
};

class TClosePosMonitorLines;

// Made with the lines its folder's installation keeps, which it lists first.
class TfrmClosePosMonitor : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmClosePosMonitor(const TClosePosMonitorLines& lines, QWidget* owner = nullptr);
    // Registered with the lines `program` keeps, until it goes.
    static void Register(qm::Installation& program, const TClosePosMonitorLines& lines);

    void AddLine(const std::string& line);

    QListWidget* lbMsg;
    QPushButton* btnCloseAllAccAllPos;
    QPushButton* btnRescanAccToClosePos;
    QPushButton* btnClosePosReport;

  protected:
    void FormClose(qm::gui::CloseAction& action) override;
};

// The close-position process's lines for the whole run, listed in every
// close position monitor as they come.
class TClosePosMonitorLines final : public TClosePosLines {
  public:
    void Add(const std::string& line) override;
    // The lines so far, oldest first.
    const std::vector<std::string>& Lines() const { return lines_; }

  private:
    std::vector<std::string> lines_;
};
