// The steps the one-product order tickets share on their account and
// product fields: the account box following the current account, Enter in
// it, the account's name beside it, the switch to the typed account when the
// ticket comes to the front, a picked quantity and price, the first field
// the focus goes to, the price and quantity arrows, and the typed product
// code and the product held.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;
struct TProduct;
namespace qm::gui {
class Form;
}

// The box shows the current account unless an administrator locked it.
void ShowCurrentAccountUnlessLocked(QComboBox* box, const QCheckBox* lockAccount);
// Enter in the account box clears the product (unless it is locked), the
// price and the quantity, and hands the focus to the product.
void ConnectAccountEnter(QComboBox* box, const QCheckBox* lockProduct, QLineEdit* product, QLineEdit* price,
                         QLineEdit* qty);
// While the box shows the current account its name (and the AE's code, when
// the ticket has the field) stand beside it; an empty box clears them.
void ShowBoxAccountName(const QComboBox* box, QLabel* name, QLineEdit* aeCode = nullptr);
// The form's frame becoming the active window makes the typed account
// current, except while the program or the form closes or the box is empty.
void SwitchAccountOnActivation(qm::gui::Form& form, const QComboBox* box,
                               std::function<void()> switchAccount);
// A quantity and price picked in another window into the fields that are
// enabled: no quantity takes the default lots, capped by the largest order;
// an auction price ticks the auction box; no price takes the default price,
// or leaves the field empty without one.
void FillPickedQtyPrice(const TProduct& product, int32_t price, int32_t quantity, char side, QLineEdit* qty,
                        QLineEdit* priceEdit, QCheckBox* auction);
// An administrator or a user with the account list may type any account.
bool MayTypeAccount();
// A field the focus may go to, and whether the user may type there now.
struct FocusChoice {
    QWidget* field;
    bool open;
};
// The focus goes to the first open field of `choices`.
void FocusFirstOpen(std::initializer_list<FocusChoice> choices);
// An enabled field stepped one price tick, or one lot, of `product`.
void StepPriceField(QLineEdit* field, const std::string& product, int32_t direction);
void StepQtyField(QLineEdit* field, const std::string& product, int32_t direction);
// The code typed in `field` in its normal form.
std::string TypedCode(const QLineEdit* field);
// The same, written back into the field.
std::string NormalizeTypedCode(QLineEdit* field);
// The ticket moves from the product it `held` to `code`: the old one's full
// prices released and the code shown in `field`. False when the ticket
// already holds it. The caller subscribes the new product.
bool TakeHeldProduct(std::string& held, const std::string& code, QLineEdit* field);
// The same, the new product's full prices subscribed at once.
bool HoldProduct(std::string& held, const std::string& code, QLineEdit* field);
