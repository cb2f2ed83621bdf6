// "Enter Order(Inland)": a compact order ticket on the shared order fields
// whose orders open a position or close one, all of it, today's or the one
// held from before today. A closing order carries its open/close code and,
// when the user typed no reference, a close-position reference.
#pragma once

#include "orders/Inlandorder.h"
#include "orders/ui/Ordercustom3.h"

class QRadioButton;
class TRegIniFile;

class TfrmOrderEntry4 : public TfrmOrderCustom3 {
    Q_OBJECT

  public:
    explicit TfrmOrderEntry4(QWidget* owner = nullptr);
    ~TfrmOrderEntry4() override;
    static void Register();

    // --- Entry points -----------------------------------------------------------
    void UpdateControls();
    // A product, price, quantity and side picked in another window or the depth grid.
    void SetProductPrice(const std::string& code, int32_t price, int32_t quantity, char side);
    void RefreshAccount();
    void PriceReadyUpdate();
    void PollDataChg();
    void ReloadAccountList();
    void FillClientAccounts();
    void ApplyColors();
    void UpdateLanguage();
    void ApplyPreferences();
    void SaveDesktop(TRegIniFile& file, const std::string& section);
    void LoadDesktop(TRegIniFile& file, const std::string& section);

    // --- Operations -------------------------------------------------------------
    void ClearFields();
    void ApplyTypedProduct();
    void SetProduct(const std::string& code);
    void SendOrder(char side);
    void ResetAfterSend();
    // The keypad's + and - choose a side with "BuySellHotKey"; Ctrl+Enter sends it.
    void SelectSide(char side);
    void ClearSideSelection();
    void SetSimpleMode(bool simple, bool fromDesktop) override;
    bool SimpleMode() const override;
    // The radio that is checked.
    TOpenClose OpenCloseChoice() const;
    // What the controls hold, as the checks and the order builder read them.
    TCloseEntry Entry() const;
    char SelectedSide() const { return side_; }

    QLabel* lblOC;
    QRadioButton* rabOpen;
    QRadioButton* radClose;
    QRadioButton* rabCloseYD;
    QRadioButton* rabCloseD;
    QCheckBox* chkLockValidType; // always hidden

  protected:
    void FormShow() override;
    void FormClose(qm::gui::CloseAction& action) override;
    void FormKeyDown(qm::gui::KeyCode& key) override;
    void PickPrice(const std::string& code, int32_t price, int32_t qty, char side) override;

  private:
    void BuildOpenCloseRadios();
    void ConnectHandlers();
    void FocusFirstField();
    void FillCloseDefaults();
    void UpdateCaption();
    void UpdateSideButtons();
    void SwitchToTypedAccount();
    void LayOutRadios(bool simple);
    int32_t SelectedCondition() const;

    TConditionTable conditions_;
    char side_ = 0;
    bool shown_ = false;
    bool productUnknown_ = false; // the caption shows the bare code; the poll retries it
    int designWidth_ = 0;         // the width when first shown; a narrower form is in simple mode
};
