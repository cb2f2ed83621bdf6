// The option position pay-out window: the current account's positions in
// one family of options and futures (the pay-out list's line of the chosen
// product) and the line of their total profit or loss at expiry over a
// range of underlying price levels, with a cursor that reads single points.
#pragma once

#include "options/data/Optpayout.h"
#include "platform/gui/Form.h"

#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qm::gui {
class Grid;
}
namespace qm::chart {
class SeriesChart;
}

class TfrmOptionPayOut : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmOptionPayOut(QWidget* owner = nullptr);
    static void Register();

    // --- Entry points ---------------------------------------------------------
    void SetProduct(const std::string& product);
    void FillPositions();
    void Calculate();
    void PollDataChg();
    void AccountLoaded();
    void UpdateLanguage();
    // Reads Range and Step again and calculates; a refused range shows why.
    void CalculateClick();
    // The cursor moved to x: the annotation names the nearest point.
    void CursorMoved(double x);

    const std::string& Product() const { return product_; }
    const TPayOutLine& Line() const { return shownLine_; }
    std::string Annotation() const;

    QLineEdit* txtUL;
    QLineEdit* txtRange;
    QLineEdit* txtStep;
    QPushButton* btnCalculate;
    qm::gui::Grid* tblPosition;
    qm::chart::SeriesChart* Chart;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void ShowValues(double x, double y);
    void SetCaptionText();

    QLabel* lblUL;
    QLabel* lblRange;
    QLabel* lblStep;
    std::string product_;
    TPayOutFamily family_;
    TPayOutLine shownLine_;
    uint8_t productsComplete_ = 0;
    int serPayoutLink_ = 0;
    int curTicker_ = 0;
};
