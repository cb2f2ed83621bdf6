/*
 * Holds the field handling that order tickets share, as free functions working on the widgets
 * passed in. The account functions keep an account box in step with the current account, and
 * others fill, step and focus the entry fields. The product functions turn typed text into a code
 * and hold one full price subscription per ticket, with the held code kept by the caller.
 */
#include "orders/ui/Ticketfields.h"

#include "core/Codemask.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "links/Clientacc.h"
#include "links/Pricedata.h"
#include "links/Pricereq.h"
#include "links/Pricetext.h"
#include "links/Valuetext.h"
#include "orders/Orderchecks.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Form.h"
#include "platform/gui/Guard.h"
#include "shell/ui/Mainwin.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>

#include <algorithm>
#include <climits>
#include <string>
#include <utility>

using qm::gui::FromUtf8;

void ShowCurrentAccountUnlessLocked(QComboBox* box, const QCheckBox* lockAccount)
{
    // The lock counts only for an administrator; for other users the box follows the current
    // account even when it is checked.
    if (!lockAccount->isChecked() || !HasRight(Right::Administrator))
        box->setCurrentText(FromUtf8(qm::CodeText(ClientAcc.AccNo)));
}

void ConnectAccountEnter(QComboBox* box, const QCheckBox* lockProduct, QLineEdit* product, QLineEdit* price,
                         QLineEdit* qty)
{
    // A disabled product field takes no focus.
    QObject::connect(box->lineEdit(), &QLineEdit::returnPressed, box, [lockProduct, product, price, qty] {
        if (!lockProduct->isChecked())
            product->clear();
        price->clear();
        qty->clear();
        product->setFocus();
    });
}

void ShowBoxAccountName(const QComboBox* box, QLabel* name, QLineEdit* aeCode)
{
    const TAccInfo* info = ClientAcc.Info();
    const std::string current = qm::CodeText(ClientAcc.AccNo);
    // The name belongs to the current account, so it is shown only when the box holds that code.
    // Other text, such as a half-typed code, leaves the old name standing; an empty box clears it.
    if (!current.empty() && box->currentText().toStdString().substr(0, kCodeSize) == current) {
        name->setText(info ? FromUtf8(qm::CodeText(info->Name, sizeof info->Name)) : QString());
        if (aeCode != nullptr)
            aeCode->setText(info ? FromUtf8(qm::CodeText(info->AEId, sizeof info->AEId)) : QString());
    } else if (box->currentText().isEmpty()) {
        name->clear();
        if (aeCode != nullptr)
            aeCode->clear();
    }
}

void SwitchAccountOnActivation(qm::gui::Form& form, const QComboBox* box, std::function<void()> switchAccount)
{
    // The form must already sit in its MDI frame, or nothing is connected.
    auto* frame = qobject_cast<QMdiSubWindow*>(form.Frame());
    if (frame == nullptr)
        return;
    QObject::connect(frame, &QMdiSubWindow::windowStateChanged, &form,
                     [&form, box, switchAccount = std::move(switchAccount)](Qt::WindowStates before,
                                                                            Qt::WindowStates now) {
                         // Acts only on the step from inactive to active, so a resize of an active
                         // window does not switch the account.
                         if (now.testFlag(Qt::WindowActive) && !before.testFlag(Qt::WindowActive) &&
                             !MainFormClosing && !form.Closing() && !box->currentText().isEmpty())
                             qm::gui::RunGuarded(switchAccount);
                     });
}

void FillPickedQtyPrice(const TProduct& product, int32_t price, int32_t quantity, char side, QLineEdit* qty,
                        QLineEdit* priceEdit, QCheckBox* auction)
{
    if (qty->isEnabled()) {
        const int64_t lot = product.LotSize;
        // A MaxQty of 0 means no cap. With a lot of 50, MaxQty 10 and MaxSnapQty 2, the cap is
        // 500: a picked 800 becomes 500, and a picked 0 becomes the default 2 * 50 = 100.
        const int64_t cap = OrderRequest.MaxQty != 0 ? OrderRequest.MaxQty * lot : INT64_MAX;
        const int64_t lots = std::min<int64_t>(quantity != 0 ? quantity : OrderRequest.MaxSnapQty * lot, cap);
        qty->setText(lots != 0 ? FromUtf8(ScaledQtyStr(lots, GetTradeClassMultiplier(product))) : QString());
    }
    if (!priceEdit->isEnabled())
        return;
    // The two extreme values stand for an auction order, which has no price to show.
    if (price == INT32_MAX || price == INT32_MIN) {
        auction->setChecked(true);
        priceEdit->clear();
        return;
    }
    int32_t shown = price;
    bool found = true;
    // Price 0 asks for the default price instead. A default of 0 is accepted only for spreads,
    // where zero is a real price; otherwise the field is left empty.
    if (price == 0)
        found = GetDefaultOrderPrice(product.ProductCode, side, &shown, 0) == 0 &&
                (shown != 0 || IsSpreadType(product.ProductType));
    else
        auction->setChecked(false);
    priceEdit->setText(found ? FromUtf8(FormatPrice(shown, product.Decimals, GetProductTick(product)))
                             : QString());
}

bool MayTypeAccount()
{
    return HasRight(Right::Administrator) || HasRight(Right::AccountList);
}

void FocusFirstOpen(std::initializer_list<FocusChoice> choices)
{
    // The order of the choices is their priority; if none is open, the focus stays where it is.
    const auto first =
        std::find_if(choices.begin(), choices.end(), [](const FocusChoice& c) { return c.open; });
    if (first != choices.end())
        first->field->setFocus();
}

void StepPriceField(QLineEdit* field, const std::string& product, int32_t direction)
{
    if (!field->isEnabled())
        return;
    std::string text = field->text().toStdString();
    SpinPriceEdit(text, direction, product.c_str(), 0);
    field->setText(FromUtf8(text));
}

void StepQtyField(QLineEdit* field, const std::string& product, int32_t direction)
{
    if (!field->isEnabled())
        return;
    std::string text = field->text().toStdString();
    SpinQtyEdit(text, direction, product.c_str(), false);
    field->setText(FromUtf8(text));
}

std::string TypedCode(const QLineEdit* field)
{
    // One byte longer than a code and zeroed, so a full-length code still ends in a null.
    char code[kCodeSize + 1] = {};
    NormalizeProdCode(code, field->text().toStdString().c_str());
    return qm::CodeText(code);
}

std::string NormalizeTypedCode(QLineEdit* field)
{
    std::string code = TypedCode(field);
    field->setText(FromUtf8(code));
    return code;
}

// Releases the old product before `held` is overwritten, as its code is needed for that. It does
// not subscribe to the new one: that is left to the caller, as in HoldProduct().
bool TakeHeldProduct(std::string& held, const std::string& code, QLineEdit* field)
{
    if (code == held)
        return false;
    if (!held.empty())
        ReleasePrice(held.c_str(), kPriceKindFull);
    held = code;
    field->setText(FromUtf8(code));
    return true;
}

bool HoldProduct(std::string& held, const std::string& code, QLineEdit* field)
{
    // An unchanged code stops here, so it is not subscribed twice against a single later release.
    if (!TakeHeldProduct(held, code, field))
        return false;
    // An empty code just drops the old product.
    if (!held.empty())
        SubscribePrice(held.c_str(), kPriceKindFull);
    return true;
}
