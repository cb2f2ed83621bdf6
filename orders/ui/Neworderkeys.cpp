// The Advance Order ticket's order hot-key dialog and its Enter road: price,
// quantity, then the locked side's button.
#include "core/Options.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Pricedata.h"
#include "links/Pricetext.h"
#include "links/Pricetick.h"
#include "links/Valuetext.h"
#include "orders/Maxqty.h"
#include "orders/Orderfields.h"
#include "orders/Qtykeys.h"
#include "orders/ui/Hotkeydialogs.h"
#include "orders/ui/Neworderentry.h"
#include "orders/ui/Qtyfunctionkey.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Guard.h"
#include "shell/ui/Entrypoints.h"
#include "shell/ui/Fanoutevents.h"

#include <QCheckBox>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>

#include <climits>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

using namespace qm::gui;

// A result other than mrOk returns before the options are saved and before the event goes out.
void TfrmNewOrderEntry::SetOrderHotKeys()
{
    if (HotKeyDialogs->ExecuteOrderHotKeys() != mrOk)
        return;
    SaveUserOptions();
    qm::wm::Walk(OrderHotKeysEvent{});
}

// UpdateLanguage is needed because the buy and sell label lines have the key names in their text.
// It also refills the lists, so UpdateControls runs last and computes the control state from the
// new selections.
void TfrmNewOrderEntry::RekeyOrderHotKeys()
{
    UpdateLanguage();
    UpdateHotKeyCaptions();
    ApplyOrderHotKeys();
    UpdateControls();
}

// Acts on Enter (13) and leaves other keys alone. The focused control decides the step, and ch is
// cleared just for the locked button; from the price or quantity edit the 13 stays in ch.
void TfrmNewOrderEntry::FormKeyPress(char16_t& ch)
{
    if (ch != 13)
        return;
    QWidget* focused = focusWidget();
    const bool hotKey = chkHotKey->isChecked();
    // The locked side's button, which Enter on the entry reaches in hot-key mode.
    QPushButton* locked = sideLock_ == 'B' ? btnBuy : sideLock_ == 'S' ? btnSell : nullptr;
    // Leaves the focus where it is when hot-key mode is off, no side is locked, or the locked
    // button is disabled.
    const auto focusLocked = [&] {
        if (hotKey && locked != nullptr && locked->isEnabled())
            locked->setFocus();
    };
    if (focused == txtPrice) {
        UpdateOrderValue(true);
        // A locked quantity has nothing to type, so Enter on the price skips it and goes straight
        // to the locked side's button.
        if (!chkLockQty->isChecked()) {
            if (txtQty->isEnabled())
                txtQty->setFocus();
        } else {
            focusLocked();
        }
    } else if (focused == txtQty) {
        // The quantity text is normalised before the order value is refreshed, so the value is
        // worked out after the edit holds its final text.
        std::string qty = txtQty->text().toStdString();
        if (NormalizeQtyText(txtProdCode->text().toStdString(), qty))
            txtQty->setText(FromUtf8(qty));
        UpdateOrderValue(true);
        // Hot-key mode goes on to the locked button, or stays here when no side is locked.
        // Otherwise Enter returns to the price, so repeated presses move between the two edits.
        if (hotKey)
            focusLocked();
        else if (txtPrice->isEnabled())
            txtPrice->setFocus();
    } else if (hotKey && locked != nullptr && focused == locked) {
        // The button sends here, so that the entry is ready for the next order.
        ch = 0;
        // click() runs the connected handlers before it returns, so the focus moves back to the
        // entry after the button's work, not before it.
        locked->click();
        if (txtPrice->isEnabled())
            txtPrice->setFocus();
        else if (txtQty->isEnabled())
            txtQty->setFocus();
    }
}

// Shows the product, then fills the quantity and price edits of the page on screen. A page without
// a quantity edit still gets the product, since that test comes after ShowProduct.
void TfrmNewOrderEntry::SetProductPrice(const std::string& code, int32_t price, int32_t qty, char side)
{
    // With the product locked, another product's code changes nothing, neither the tab nor the
    // edits.
    if (chkLockId->isChecked() && code != curProdCode_)
        return;
    // Looked up before ShowProduct, so an unknown code or a product type of 0 leaves the ticket as
    // it was.
    const TProduct* found = FindProduct(qm::wm::ProductCode(code.c_str()).code);
    if (found == nullptr || found->ProductType == 0 || !items_)
        return;
    ShowProduct(code);
    // The store may have moved while the tab was shown.
    const TProduct* product = FindProduct(qm::wm::ProductCode(code.c_str()).code);
    if (product == nullptr)
        return;
    // Indexed by orderPage_, so the rows must stay in the order of the page numbers. A null
    // quantity name means that the page takes no values from here.
    const struct {
        const char* qty;
        const char* price;
        const char* pointGroup; // the price edit counts only with its group on "price"
    } edits[kTicketPageCount] = {
        {"txtQty", "txtPrice", nullptr},
        {"txtQty1", nullptr, nullptr},
        {"txtQty2", "txtStopLevel", "rgpSelectPoint"},
        {"txtQty3", "txtProfit", "rgpSelectPoint1"},
        {nullptr, nullptr, nullptr},
        {"txtQty5", "txtOpenPrice", nullptr},
    };
    if (orderPage_ < 0 || orderPage_ >= kTicketPageCount || edits[orderPage_].qty == nullptr)
        return;
    const auto& page = edits[orderPage_];
    auto* qtyEdit = Named<QLineEdit>(page.qty);
    // A locked or disabled quantity keeps its text. A handed-over quantity of 0 empties the edit
    // instead of showing 0.
    if (qtyEdit->isEnabled() && !chkLockQty->isChecked()) {
        const int64_t handed = HandedOverQty(qty, product->LotSize);
        qtyEdit->setText(handed == 0 ? QString()
                                     : FromUtf8(ScaledQtyStr(handed, GetTradeClassMultiplier(*product))));
    }
    QLineEdit* priceEdit = page.price ? Named<QLineEdit>(page.price) : nullptr;
    // Item 1 of the group is the price mode, as FillItemLists orders it. In ticks or value mode a
    // price would be misread, so the edit is left alone.
    if (priceEdit != nullptr && page.pointGroup != nullptr &&
        Named<TRadioGroup>(page.pointGroup)->ItemIndex() != 1)
        priceEdit = nullptr;
    if (priceEdit != nullptr && priceEdit->isEnabled()) {
        // A price of 0 asks for the default order price of the side. GetDefaultOrderPrice reports
        // success with 0; on failure the edit is emptied, and the auction box is not touched on
        // this branch.
        if (price == 0) {
            int32_t shown = 0;
            const bool priced = GetDefaultOrderPrice(product->ProductCode, side, &shown, 0) == 0;
            priceEdit->setText(priced
                                   ? FromUtf8(FormatPrice(shown, product->Decimals, GetProductTick(*product)))
                                   : QString());
        } else if (price == INT32_MAX || price == INT32_MIN) {
            // The two extreme values stand for an auction order instead of a number. The box
            // exists for the normal page, while the price is emptied on whichever page is shown.
            if (orderPage_ == kPageNormal)
                chkAuctionOrder->setChecked(true);
            priceEdit->clear();
        } else {
            // A real price ends an auction choice left over from an earlier call.
            if (orderPage_ == kPageNormal)
                chkAuctionOrder->setChecked(false);
            priceEdit->setText(FromUtf8(FormatPrice(price, product->Decimals, GetProductTick(*product))));
        }
    }
    // The box and texts set above feed the control rules, so these are computed again at the end.
    UpdateControls();
}

// --- Function keys ------------------------------------------------------------------

namespace {

// The key number a function-key button stands for: 1 to 10 for A to J, 12
// to 14, 16 to 21 and 23 to 28 for the settings keys; 0 for the close
// page's keys, which do nothing.
int32_t FuncKeyNumber(int32_t button)
{
    if (button >= 7 && button <= 9)
        return button + 5;
    if (button >= 10 && button <= 15)
        return button + 6;
    if (button >= 16 && button <= 21)
        return button + 7;
    return 0;
}

} // namespace

// One menu serves the whole set of function keys, so its actions read popupKeyNo_ when they are
// triggered. The menus are children of the form and are deleted with it; their texts are filled in
// just before they pop up.
void TfrmNewOrderEntry::BuildFuncKeyMenus()
{
    pmFuncKey_ = new QMenu(this);
    pmFuncKey_->setObjectName(QStringLiteral("pmFuncKey"));
    mnuSetQty_ = pmFuncKey_->addAction(QString());
    mnuSetQty_->setObjectName(QStringLiteral("mnuSetQty"));
    mnuSaveSettings_ = pmFuncKey_->addAction(QString());
    mnuSaveSettings_->setObjectName(QStringLiteral("mnuSaveSettings"));
    connect(mnuSetQty_, &QAction::triggered, this,
            [this] { RunGuarded([this] { EditQtyKey(popupKeyNo_); }); });
    connect(mnuSaveSettings_, &QAction::triggered, this,
            [this] { RunGuarded([this] { SaveSettingsKey(popupKeyNo_); }); });
    // Key numbers start at 1 while the letters start at A: i = 2 gives btnFuncC and key 3. The key
    // is captured by value because it goes out of scope with the loop pass.
    for (int32_t i = 0; i < kQtyKeyCount; ++i) {
        auto* button = Named<QPushButton>(std::string("btnFunc") + static_cast<char>('A' + i));
        const int32_t key = i + 1;
        connect(button, &QPushButton::clicked, this, [this, key] { RunGuarded([&] { ApplyQtyKey(key); }); });
        button->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(button, &QWidget::customContextMenuRequested, this,
                [this, button, key](const QPoint& at) { PopupFuncKeyMenu(button, key, at); });
    }
    for (int32_t b = 7; b <= 27; ++b) {
        auto* button = Named<QPushButton>("btnFunc" + std::to_string(b));
        const int32_t key = FuncKeyNumber(b);
        // A number without a button, or a button whose key is 0, gets neither a click handler nor
        // a menu.
        if (button == nullptr || key == 0)
            continue;
        connect(button, &QPushButton::clicked, this, [this, key] {
            RunGuarded([&] {
                // The tab and page are read at the click, since both can change after the wiring.
                // An unnamed slot is ignored; loading an unfilled one would clear what is typed on
                // the page.
                TNewOrderItem* item = CurrentItem();
                const int32_t slot = PageSlotIndex(key, orderPage_);
                const char* name = item != nullptr && slot > 0 ? SlotName(*item, orderPage_, slot) : nullptr;
                if (name != nullptr && name[0] != 0)
                    LoadPage(key);
            });
        });
        button->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(button, &QWidget::customContextMenuRequested, this,
                [this, button, key](const QPoint& at) { PopupFuncKeyMenu(button, key, at); });
    }
    pmTab_ = new QMenu(this);
    pmTab_->setObjectName(QStringLiteral("pmTab"));
    mnuShowFuncPanel_ = pmTab_->addAction(QString());
    mnuShowFuncPanel_->setObjectName(QStringLiteral("mnuShowFuncPanel"));
    // isVisibleTo asks whether the panel would show with the form, so the toggle is right even
    // while the form itself is hidden.
    connect(mnuShowFuncPanel_, &QAction::triggered, this,
            [this] { RunGuarded([this] { ShowFuncKeyPanel(!Control("pnlFuncKeys")->isVisibleTo(this)); }); });
    tabProduct->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tabProduct, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // Set at each popup so that the text follows the current language.
        mnuShowFuncPanel_->setText(LangText(txt::ShowFunctionKeys));
        pmTab_->popup(tabProduct->mapToGlobal(at));
    });
}

void TfrmNewOrderEntry::PopupFuncKeyMenu(QPushButton* button, int32_t key, const QPoint& at)
{
    // Kind 2, the quantity keys, offers "Set Qty"; kind 1 "Save Settings".
    const bool quantity = key >= 1 && key <= kQtyKeyCount;
    mnuSetQty_->setText(QStringLiteral("Set Qty"));
    mnuSaveSettings_->setText(QStringLiteral("Save Settings"));
    mnuSetQty_->setVisible(quantity);
    mnuSaveSettings_->setVisible(!quantity);
    // popup() returns at once and the choice comes later, so the key has to be kept in a member,
    // and set before the menu opens.
    popupKeyNo_ = key;
    pmFuncKey_->popup(button->mapToGlobal(at));
}

// The pointer leads into the item's own storage, so writing through it renames the saved slot.
// Null means that the page has no named slots. The slot is not range-checked here; callers pass
// one above 0.
char* TfrmNewOrderEntry::SlotName(TNewOrderItem& item, int32_t page, int32_t slot)
{
    switch (page) {
    case kPageNormal:
        return item.Normal[slot].Name;
    case kPageMarket:
        return item.Market[slot].Name;
    case kPageStop:
        return item.Stop[slot].Name;
    case kPageOco:
        return item.Oco[slot].Name;
    default:
        return nullptr;
    }
}

// Works on the normal page with an unlocked quantity, and just while the tab's product is the
// current one, because the preset is applied with curProdCode_.
void TfrmNewOrderEntry::ApplyQtyKey(int32_t key)
{
    if (!items_ || orderPage_ != kPageNormal || chkLockQty->isChecked() || key < 1 || key > kQtyKeyCount)
        return;
    const TNewOrderItem* item = CurrentItem();
    if (item == nullptr || !IsTabProductCurrent())
        return;
    const TNormalPageSlot& slot = item->Normal[key];
    TQtyFuncKey preset{};
    preset.QtyMode = slot.QtyMode;
    preset.QtyType = slot.QtyType;
    // The preset starts zeroed and its last byte is not copied over, so the text is terminated
    // even when the slot fills its whole field.
    std::memcpy(preset.QtyStr, slot.QtyStr, sizeof preset.QtyStr - 1);
    const std::optional<std::string> qty = ApplyQtyFuncKey(
        preset, curProdCode_.c_str(), txtPrice->text().toStdString(), txtQty->text().toStdString());
    // No result leaves the typed quantity as it is.
    if (!qty)
        return;
    txtQty->setText(FromUtf8(*qty));
    UpdateOrderValue(true);
}

void TfrmNewOrderEntry::EditQtyKey(int32_t key)
{
    TNewOrderItem* item = CurrentItem();
    if (item == nullptr || key < 1 || key > kQtyKeyCount || !IsTabProductCurrent())
        return;
    TNormalPageSlot& slot = item->Normal[key];
    // Without an accepted edit the key keeps its name and caption.
    if (!EditQtyPreset(slot.QtyMode, slot.QtyType, slot.QtyStr))
        return;
    // strnlen stops at the field's end, since a full QtyStr need not have a terminator.
    const std::string caption = QtyKeyCaption(
        slot.QtyMode, slot.QtyType, std::string_view(slot.QtyStr, strnlen(slot.QtyStr, sizeof slot.QtyStr)));
    std::snprintf(slot.Name, sizeof slot.Name, "%s", caption.c_str());
    SetFuncKeyCaption(key, slot.Name);
}

void TfrmNewOrderEntry::SaveSettingsKey(int32_t key)
{
    TNewOrderItem* item = CurrentItem();
    const int32_t slot = PageSlotIndex(key, orderPage_);
    char* name = item != nullptr && slot > 0 ? SlotName(*item, orderPage_, slot) : nullptr;
    if (name == nullptr)
        return;
    // An unnamed slot offers its key number, so key 16 suggests "16".
    const std::string shown = name[0] != 0 ? qm::CodeText(name, 30) : std::to_string(key);
    QString answer;
    if (!InputQuery(QStringLiteral("Name"), FromUtf8(shown), answer))
        return;
    // An empty answer takes the offered name. The name must not be empty, because a click on the
    // key loads named slots only.
    const std::string chosen = answer.isEmpty() ? shown : answer.toStdString();
    SavePage(key);
    std::snprintf(name, 30, "%s", chosen.c_str());
    SetFuncKeyCaption(key, name);
}

void TfrmNewOrderEntry::ShowFuncKeyPanel(bool visible)
{
    QWidget* panel = Control("pnlFuncKeys");
    // Returning early when nothing changes avoids a needless new layout and frame fit.
    if (visible == panel->isVisibleTo(this))
        return;
    // Without the quantity-key right a request to show the panel leaves it hidden.
    panel->setVisible(visible && HasRight(Right::QtyKeys));
    // Qt would otherwise redo the layout later from the event loop, and the frame would be fitted
    // before the panel's change had taken effect.
    layout()->activate();
    FitFrameToForm();
}
