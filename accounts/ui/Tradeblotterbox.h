// The Trade Blotter window: every order the trade-blotter service reports,
// shown by a trade blotter table, with a filter panel above it, a cell click
// that filters on the cell's value, product and account hand-overs, the own
// trades filter and the confirmation mode that splits the view into the
// confirmed trades and the working orders.
#pragma once

#include "accounts/ui/Tradeblottertbl.h"
#include "core/Langtext.h"
#include "platform/gui/Form.h"
#include "platform/gui/Grid.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QWidget;
class TRegIniFile;

class TfrmAllTradeBlotter : public qm::gui::Form, public TAllTradeBlotterTblEventHandler {
    Q_OBJECT

  public:
    explicit TfrmAllTradeBlotter(QWidget* owner = nullptr);
    ~TfrmAllTradeBlotter() override;
    static void Register();

    // --- Entry points -----------------------------------------------------------
    void PollDataChg();
    void ApplyDisplaySettings();
    void UpdateLanguage();
    void SaveDesktop(TRegIniFile& file, const std::string& section);
    void LoadDesktop(TRegIniFile& file, const std::string& section);
    void ShowProduct(const std::string& code);
    void AccountLoaded();
    void TradeBlotterLinkState(bool up);
    void UpdateRow(int32_t index, bool newRow);
    void ReloadTables();
    void ReapplyFilter();

    // --- Handler ----------------------------------------------------------------
    void CellChosen(int32_t row, int32_t col) override;
    void SetBusy(bool busy) override;

    // --- Commands ---------------------------------------------------------------
    void ApplySimpleFilter();
    void ApplyAdvancedFilter();
    void Reset();
    void SetConfirmationMode(bool on);
    void SetOwn(bool on);
    // Rebuilds the drop-down list of a panel box (keeping its choice).
    void FillAdvancedCombo(QComboBox* box);
    void FillFilterValues();
    void UpdateCaption();
    // The box of the filter panel that filters a column; null when none.
    QWidget* FilterBox(int32_t column) const;

    TAllTradeBlotterTbl& Table() { return *table_; }
    TAllTradeBlotterTbl& WorkingTable() { return *workingTable_; }
    bool ConfirmationMode() const { return confirmMode_; }
    bool Busy() const { return busy_; }

    qm::gui::Grid* Tbl = nullptr;
    qm::gui::Grid* Tbl2 = nullptr;
    QComboBox* cboFilterField = nullptr;
    QComboBox* cboFilterValue = nullptr;
    QCheckBox* chkAutoFilter = nullptr;
    QCheckBox* chkTradeConf = nullptr;
    QCheckBox* chkLock = nullptr;
    QCheckBox* chkAccNo = nullptr;
    QCheckBox* chkAENo = nullptr;
    QCheckBox* chkInitiator = nullptr;
    QCheckBox* chkOwn = nullptr;
    QPushButton* btnDoFilter = nullptr;
    QPushButton* btnReset = nullptr;
    QPushButton* btnOrderLog = nullptr;
    QLabel* lblAccName = nullptr;
    QLabel* lblProdName = nullptr;
    QLabel* stbStatus = nullptr;
    QMenu* popEditColumn = nullptr;
    QMenu* popTradeBlotter = nullptr;
    QAction* mnuEditColumn = nullptr;
    QAction* mnuChangeOrder = nullptr;
    QAction* mnuDeleteOrder = nullptr;

  protected:
    void FormShow() override;
    void FormClose(qm::gui::CloseAction& action) override;

  private:
    struct TFilterBox {
        int32_t column;
        TextId titleId = txt::NoText;
        QWidget* box;
        QLabel* label;
    };

    void BuildPanel(QWidget* panel);
    void SetupTables();
    void SetTradedView();
    void SetWorkingView();
    void ResetAdvancedFilter();
    void RenewFilterButtons();
    void UpdateNameLabels();
    // "Record row/count" of the table, which the status bar then follows.
    void UpdateStatusBar(TAllTradeBlotterTbl& table);
    void RenewStatusBar();
    void PrepareBlotterMenu();
    void AccountEntered();
    // Lets the user pick the account box's account on the account information page.
    void OpenAccInfoPicker();
    void ProductEntered();
    void RunOrderLog();
    // The filter a panel box makes; false when the box is skipped.
    bool FilterOfBox(const TFilterBox& entry, TBlotterFilter& filter) const;
    void ChooseSimpleField(int32_t column, const std::string& text);
    std::vector<std::string> ValuesOfColumn(int32_t column, bool advanced);

    std::unique_ptr<TAllTradeBlotterTbl> table_;
    std::unique_ptr<TAllTradeBlotterTbl> workingTable_;
    std::vector<TFilterBox> boxes_;
    std::vector<int32_t> rememberedColumns_;
    std::vector<uint16_t> sideList_;
    std::vector<std::pair<uint8_t, uint32_t>> statusList_;
    int32_t changeAllowance_ = 0;
    bool productWait_ = false;
    bool painted_ = false;
    bool busy_ = false;
    bool confirmMode_ = false;
    int32_t lastClickedGrid_ = 1;
    TAllTradeBlotterTbl* statusTable_ = nullptr; // the table the status bar counts
};
