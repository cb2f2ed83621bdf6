// "Qty,Value,Lot": edits one quantity key of an order form: what its number
// counts (units, money value or lots), what it does (set, add, subtract) and
// the number itself; one form also gives the key a function-key number. The
// caller fills the fields, shows the dialog modally and reads the fields
// back when Confirmed is true. One instance serves every order form.
#pragma once

#include "platform/gui/Form.h"

#include <cstdint>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TUserDefinedQty;

class TfrmQtyFunctionKey : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmQtyFunctionKey(QWidget* owner = nullptr);

    bool ShowFuncKey = false; // show the function-key number input
    int8_t QtyMode = 0;       // in: the preset shown; out: the chosen count
    int8_t QtyType = 0;       // in: the preset shown; out: the chosen action
    char QtyStr[20] = {};     // in and out: the number text
    int8_t FuncKeyNo = 0;     // in and out: 1 to 12, 0 none (with ShowFuncKey)
    bool Confirmed = false;   // out: closed with OK

    QGroupBox* rgpMode1;
    QButtonGroup* grpMode1;
    QGroupBox* rgpMode2;
    QButtonGroup* grpMode2;
    QLineEdit* txtQtyMode;
    QLabel* lblHotkey;
    QLabel* lblF;
    QLineEdit* txtFunctionKey;
    QPushButton* btnConfirm;
    QPushButton* btnCancel;

  protected:
    void FormShow() override;
    void FormKeyPress(char16_t& ch) override;

  private:
    void btnConfirmClick();
    void btnCancelClick();
};

extern TfrmQtyFunctionKey* frmQtyFunctionKey;

// One preset in the shared dialog; true, with the preset changed, when the
// user confirmed it.
bool EditQtyPreset(int8_t& mode, int8_t& type, char (&qtyStr)[20]);
// "Set Qty" of an order form: the selected key of `keys` in the shared
// dialog; true when the user confirmed a new rule for it.
bool EditQtyKey(TUserDefinedQty& keys);
