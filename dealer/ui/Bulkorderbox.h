// "Bulk Enter Order": one order entered once and sent to every account of a
// named group, each account's quantity the entered quantity times its
// volume ratio. The left of the window holds the order fields, the group
// box and the group's account grid with its editor; the right, seen when
// the window is shown larger, the AE order and trade grids with the six
// order buttons.
#pragma once

#include "dealer/ui/Aeordertbl.h"
#include "orders/Bulkordertbl.h"
#include "orders/Bulksend.h"
#include "orders/ui/Ordercustom3.h"

#include <memory>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class TAETradeTbl;
class TRegIniFile;
class TBulkGroupGrid;
struct TBulkControls;
struct TProduct;

class TfrmBulkOrderBox : public TfrmOrderCustom3 {
    Q_OBJECT

  public:
    explicit TfrmBulkOrderBox(QWidget* owner = nullptr);
    ~TfrmBulkOrderBox() override;
    static void Register();

    // --- Entry points -----------------------------------------------------------
    void UpdateControls();
    void UpdateLanguage();
    void ApplyDisplaySettings();
    void SetProductPrice(const std::string& code, int32_t price, int32_t quantity, char side);
    void SaveDesktop(TRegIniFile& file, const std::string& section);
    void LoadDesktop(TRegIniFile& file, const std::string& section);

    // --- Operations -------------------------------------------------------------
    void SendBulkOrder(char side);
    void ClearFields();
    void ResetAfterSend();
    // The prices the Enhanced Stop and OCO pages derive; `priceEdited`: the
    // price box was just left.
    void UpdateDerivedPrices(bool priceEdited);
    // A Bull & Bear market order's price from the other side of the market.
    void RefreshBullBearPrice();
    void ApplyColors();
    void RefreshGrids();
    void ShowSideLock();
    void UnlockSide();
    void ClearSideLock();
    void SetSideLock(char side);
    char SideLock() const { return sideLock_; }
    // The order of the accounts of each send (tests make it repeatable).
    void SetRandomSource(TBulkRandom random) { random_ = std::move(random); }
    TBulkOrderTbl& GroupTbl() { return *groupTbl_; }
    TAEOrderTbl& OrderTbl() { return *orderTbl_; }
    TAETradeTbl& TradeTbl() { return *tradeTbl_; }
    void SetSimpleMode(bool, bool) override {}
    bool SimpleMode() const override { return false; }

    QWidget* pnlAccNo;
    QComboBox* cboAccGroup;
    QPushButton* btnAddGroup;
    QPushButton* btnDelGroup;
    QWidget* pnlBulkAccList;
    QLabel* lblAccList;
    QLabel* lblTip;
    qm::gui::Grid* tblBulk;
    QWidget* pnlBulkEAccList;
    QLabel* lblAcc;
    QLineEdit* txtBulkAcc;
    QLabel* lblVol;
    QLineEdit* txtBulkVol;
    QPushButton* btnAdd;
    QPushButton* btnDel;
    QPushButton* btnChange;
    QPushButton* btnAllDel;
    QWidget* Panel2;
    QWidget* pnlOrder;
    QPushButton* btnDeleteOrder;
    QPushButton* btnActivateOrder;
    QPushButton* btnInactivateOrder;
    QPushButton* btnDeleteAll;
    QPushButton* btnActivateAll;
    QPushButton* btnInactivateAll;
    QSplitter* splCom;
    qm::gui::Grid* tblOrder;
    qm::gui::Grid* tblComTrade;

  protected:
    void FormShow() override;
    void FormClose(qm::gui::CloseAction& action) override;
    void FormKeyDown(qm::gui::KeyCode& key) override;
    void StepConditionEdit(QLineEdit* edit, int32_t direction) override;
    void PickPrice(const std::string& code, int32_t price, int32_t qty, char side) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    TAEOrderButtons OrderButtons()
    {
        return {&btnDeleteOrder, &btnActivateOrder, &btnInactivateOrder,
                &btnDeleteAll,   &btnActivateAll,   &btnInactivateAll};
    }
    void ArrangeEntry();
    void BuildGroupControls();
    void BuildAccountList();
    void BuildOrderGrids();
    void ConnectHandlers();
    void ConnectEntryHandlers();
    void ApplyControlStates(const TBulkControls& c);
    void SetBullBearMarketPrice(char side);
    void ReformatQty();
    void ConfirmProduct();
    void SetCaptions();
    void UpdateCaption();
    void ApplyTypedProduct();
    void SetProduct(const std::string& code);
    void FillHandedQty(const TProduct& product, int32_t quantity);
    void FillHandedPrice(const TProduct& product, int32_t price, char side);
    void FocusAfterSend();
    int32_t SelectedCondition() const;
    TOrderEntryValues Entry() const;

    TConditionTable conditions_;
    char sideLock_ = 0;
    std::unique_ptr<TBulkGroupGrid> groupView_;
    std::unique_ptr<TBulkOrderTbl> groupTbl_;
    std::unique_ptr<TAEOrderTbl> orderTbl_;
    std::unique_ptr<TAETradeTbl> tradeTbl_;
    TBulkRandom random_;
};
