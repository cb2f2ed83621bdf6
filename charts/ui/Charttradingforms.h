// The chart trading settings dialog ("Chart Trading Setting": quantity,
// stop tolerance, T+1 and inactive limit orders) and the chart trading order
// form, which completes an OCO or Bull & Bear order started on a chart and
// queues it. One of each for the program, made on first use and reused.
#pragma once

#include "base/seam/Installation.h"
#include "links/Clientacc.h"
#include "orders/ui/Ordercustom3.h"
#include "platform/gui/Form.h"

#include <QPointer>

#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QWidget;
struct TProduct;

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

// The chart trading order form ("Chart Trading - <product>") over the full
// order form's controls: the order's own condition panel, its spins and
// previews, and one BUY or SELL button that checks and queues the order.
class TfrmOrderChartTradingEntry : public TfrmOrderCustom3 {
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
    // Keeps the form above the other windows, or lets it go behind them.
    void SetTopmost(bool on);
    bool Topmost() const;
    // The form has no simple mode and no price panel to pick from.
    void SetSimpleMode(bool, bool) override {}
    bool SimpleMode() const override { return false; }

    QPushButton* btnChange;
    QTimer* tmrPoll;

  protected:
    void FormKeyDown(qm::gui::KeyCode& key) override;
    void PickPrice(const std::string&, int32_t, int32_t, char) override {}
    void StepConditionEdit(QLineEdit* edit, int32_t direction) override;

  private:
    void ConnectHandlers();
    void PrepareForm();
    void SetCaptionAndColours();
    void FillFromOrder();
    void FillPriceAndValidity(const TProduct* product);
    void UpdateControls();
    void SelectPriceText();
    // The condition's derived prices beside its fields.
    void Preview();
    // A double click in the price selects its last two digits.
    bool eventFilter(QObject* watched, QEvent* event) override;

    TAccOrder order_{};
    TConditionTable conditions_;
    int32_t condition_ = 0;
    bool editable_ = false;
};

// The consumer of the shared chart trading forms, installed by the charts'
// install function.
void InstallChartTradingForms(qm::Installation& program);
