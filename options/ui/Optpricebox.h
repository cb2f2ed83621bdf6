// The deziva devevo window: an option series of the market-data store
// chosen by instrument and month, shown by the option price table, with the
// column-mode buttons, the at-the-money and enter-order switches and the
// manual underlying price.
#pragma once

#include "options/data/Optpricetbl.h"
#include "platform/gui/Form.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qm::gui {
class Grid;
}

class TfrmOptPrice : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmOptPrice(QWidget* owner = nullptr);
    ~TfrmOptPrice() override;
    static void Register();

    // --- Entry points ---------------------------------------------------------
    void PriceReadyUpdate();
    void PollDataChg();
    void UpdateLanguage();
    // Selects the series of an option product.
    void OpenOptPrice(const std::string& product);

    // --- Commands --------------------------------------------------------------
    // The instrument lists of the store; the user's choices are kept.
    void FillInstruments();
    void SelectSeries(const std::string& instrument, int32_t month);
    void SetColumnMode(int mode);
    // Stores the typed underlying price as the manual one (empty clears it).
    void InputUnderlying();

    TOptPriceTbl& Table() { return *table_; }

    QComboBox* cboInstrument;
    QComboBox* cboMonth;
    QPushButton* btnPriceMode;
    QPushButton* btnOptParmMode;
    QPushButton* btnPosParmMode;
    QPushButton* btnEasyMode;
    QCheckBox* chkATM;
    QCheckBox* chkEnterOrder;
    QLineEdit* txtInputUL;
    QPushButton* btnInputUL;
    QLabel* lblDetail;
    qm::gui::Grid* tblOptPrice;

  private:
    class GridCells;
    void FillMonths();
    void UserChangedSeries();
    void SetCaptionText();
    void ApplyRights();
    // The header blocks and the summary cell span their columns.
    void MergeHeaders();
    void AutoSize();

    std::unique_ptr<GridCells> cells_;
    std::unique_ptr<TOptPriceTbl> table_;
    bool filling_ = false; // the program is changing the combo boxes
    TVclIntervalTimer autoSizeTimer_;
    std::vector<std::pair<int, int>> merged_;
};
