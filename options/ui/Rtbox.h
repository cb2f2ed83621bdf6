// The option board window: the quotes of one instrument's options of one
// expiry month (the grid model TRTTbl), chosen by instrument and month.
#pragma once

#include "options/data/Rttbl.h"
#include "platform/gui/Form.h"

#include <memory>
#include <string>

class QComboBox;
class QLabel;
class QPushButton;

namespace qm::gui {
class Grid;
}

class TfrmRT : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmRT(QWidget* owner = nullptr);
    ~TfrmRT() override;
    static void Register();

    void FillInstruments();
    // The months of the chosen instrument; with products loaded on demand,
    // once the store holds them (asked for once per instrument).
    void SelectInstrument();
    void FillMonths();
    void ShowBoard();
    void ShowProduct(const std::string& product);
    void PollDataChg();
    void UpdateTexts();

    TRTTbl& Table() { return *table_; }

    QComboBox* cboInstCode;
    QComboBox* cboMonth;
    QLabel* lblDetail;
    QPushButton* btnQuoteReq;
    qm::gui::Grid* tblRT;

  private:
    class Cells;
    std::unique_ptr<Cells> cells_;
    std::unique_ptr<TRTTbl> table_;
    bool filling_ = false;
};
