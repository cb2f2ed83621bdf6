// The chart trading settings dialog ("Chart Trading Setting": quantity,
// stop tolerance, T+1 and inactive limit orders) and the chart trading order
// form, which completes an OCO or Bull & Bear order started on a chart and
// queues it. One of each for the program, made on first use and reused.
#pragma once

#include "base/seam/Installation.h"
#include "links/Clientacc.h"
#include "platform/gui/Form.h"

#include <QPointer>

#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QWidget;

class TfrmChartTradingSetting : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmChartTradingSetting(QWidget* owner = nullptr);

    QLineEdit* txtTradingQty;
    QLineEdit* txtTradingToler;
    QCheckBox* chkTradingT1;
    QCheckBox* chkInactive;
    QPushButton* btnTradingOk;
    QPushButton* btnTradingCancel;

  protected:
    void FormShow() override;

  private:
    void SetCaptions();
    void LoadFields();
    void btnTradingOkClick();

    QLabel* lblTradingQty_;
    QLabel* lblTradingToler_;
    QLabel* lblTradingT1_;
    QLabel* lblChartTradingLimit_;
};

class TfrmOrderChartTradingEntry : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmOrderChartTradingEntry(QWidget* owner = nullptr);

    // Shows the form in front of the chart, filled from the order; a form
    // already open takes the new order.
    void ShowOrder(const TAccOrder& order);
    // Checks, builds and queues the order; the form closes once it is queued.
    void SendOrder();
    // The form condition shown (OCO 5, Bull & Bear 4, ...).
    int32_t Condition() const { return condition_; }
    bool Editable() const { return editable_; }

    QLabel* lblAccNo;
    QLineEdit* txtProdCode;
    QLineEdit* txtQty;
    QLineEdit* txtPrice;
    QLineEdit* txtRef;
    QLabel* lblCond;
    QCheckBox* chkInactive;
    QCheckBox* chkTPlus1;
    QWidget* pnlOCO;
    QLineEdit* txtOCOLevel;
    QLineEdit* txtOCOTol;
    QWidget* pnlHighLow;
    QLineEdit* txtProfit;
    QLineEdit* txtLoss;
    QLineEdit* txtLossTol;
    QPushButton* btnChange;
    QPushButton* btnCancel;
    QTimer* tmrPoll;

  private:
    void SetCaptionAndColours();
    void FillFromOrder();
    void UpdateControls();
    void SelectPriceText();
    // The order to queue, or a refusal the user was shown.
    bool BuildOrder(TAccOrder& order, bool& inactive);

    TAccOrder order_{};
    int32_t condition_ = 0;
    bool editable_ = false;
};

// The consumer of the shared chart trading forms, installed by the charts'
// install function.
void InstallChartTradingForms(qm::Installation& program);
