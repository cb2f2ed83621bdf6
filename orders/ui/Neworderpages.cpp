// The Advance Order ticket's page values (stored into and loaded from the
// tabs' slots, and cleared), the control rules applied to the controls, and
// the ticket's texts.
#include "orders/ui/Neworderentry.h"

#include "core/Codemask.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Loginstate.h"
#include "links/Pricedata.h"
#include "links/Pricetext.h"
#include "links/Valuetext.h"
#include "orders/Newordercontrols.h"
#include "orders/Newordermarket.h"
#include "orders/Orderchecks.h"
#include "orders/ui/Formlayout.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Convert.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTimeEdit>

#include <cstring>

using namespace qm::gui;

namespace {

// Stored values: a price at the item's decimals, a scaled quantity, a
// whole number; 0 for a text that is none of them.
int32_t PagePrice(const QLineEdit* edit, int32_t decimals)
{
    const std::string text = edit->text().toStdString();
    // Checked before it is converted, so a half-typed price is stored as 0 and not as some part of
    // it.
    return IsPriceText(text, decimals) ? PriceTextToInt(text, decimals) : 0;
}

int32_t PageQty(const QLineEdit* edit, double multiplier)
{
    const std::string text = edit->text().toStdString();
    return IsScaledQtyText(text, multiplier) ? static_cast<int32_t>(ScaledQtyTextToInt64(text, multiplier))
                                             : 0;
}

int32_t PageInt(const QLineEdit* edit)
{
    const std::string text = edit->text().toStdString();
    // The check comes first because strtol alone would take the leading digits: "12x" would give
    // 12, where this gives 0.
    return IsIntegerText(text) ? static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10)) : 0;
}

QString PriceText(int32_t price, int32_t decimals)
{
    // 0 means nothing entered and comes back as an empty edit, the counterpart of PagePrice
    // storing 0 for an empty or invalid text.
    return price == 0 ? QString() : FromUtf8(FormatPrice(price, decimals, 1));
}

QString QtyText(int32_t qty, double multiplier)
{
    // A stored 0 likewise becomes an empty edit, matching what PageQty stores for a text that is
    // no quantity.
    return qty == 0 ? QString() : FromUtf8(ScaledQtyStr(qty, multiplier));
}

QDate TodayDate()
{
    // The computer's local day, the same calendar in which the stored seconds are turned back into
    // dates.
    return QDate::currentDate();
}

} // namespace

// Null when there is no price list yet or the tab's product is not in it. SavePage stores nothing
// in that case.
const TProduct* TfrmNewOrderEntry::ItemProduct(const TNewOrderItem& item)
{
    if (!PriceList)
        return nullptr;
    char key[kCodeSize];
    std::memcpy(key, item.ProdCode, sizeof key);
    return FindProduct(key);
}

// --- Page switch ---------------------------------------------------------------------

void TfrmNewOrderEntry::SwitchPage(int32_t page)
{
    // Saved while orderPage_ still names the page being left. Setting the new number first would
    // store the new page's controls, and the edits on the old page would be overwritten when it is
    // next loaded.
    SavePage(0);
    orderPage_ = page;
    LoadPage(0);
    UpdateCaption();
    // From here on the texts and rules depend on both the new page number and the values just
    // loaded, so these calls must follow LoadPage.
    RefreshInfo();
    UpdateOrderValue(true);
    UpdateControls();
    RefreshPageLabels();
}

// Stores the controls of the page on screen into the current tab. Key 0 is passed for the page's
// working values and a function key's number for its saved settings; PageSlotIndex turns either
// into a slot, negative when the key does not fit the page.
void TfrmNewOrderEntry::SavePage(int32_t k)
{
    TNewOrderItem* item = CurrentItem();
    const int32_t slot = PageSlotIndex(k, orderPage_);
    if (item == nullptr || slot < 0 || ItemProduct(*item) == nullptr)
        return;
    // Set before the page is saved, because the save methods read the price texts at this number
    // of decimals.
    item->DecInPrice = static_cast<int8_t>(ItemProduct(*item)->Decimals);
    switch (orderPage_) {
    case kPageNormal:
        SaveNormal(*item, slot);
        break;
    case kPageMarket:
        SaveMarket(*item, slot);
        break;
    case kPageStop:
        SaveStop(*item, slot);
        break;
    case kPageOco:
        SaveOco(*item, slot);
        break;
    case kPageOpenClose:
        SaveOpenClose(*item);
        break;
    default:
        break;
    }
}

// The counterpart of SavePage. It needs no product lookup, since the item carries its own decimals
// and code, so a tab loads even when its product is not in the price list. A page without a case
// leaves the controls as they are.
void TfrmNewOrderEntry::LoadPage(int32_t k)
{
    const TNewOrderItem* item = CurrentItem();
    const int32_t slot = PageSlotIndex(k, orderPage_);
    if (item == nullptr || slot < 0)
        return;
    switch (orderPage_) {
    case kPageNormal:
        LoadNormal(*item, slot);
        break;
    case kPageMarket:
        LoadMarket(*item, slot);
        break;
    case kPageStop:
        LoadStop(*item, slot);
        break;
    case kPageOco:
        LoadOco(*item, slot);
        break;
    case kPageOpenClose:
        LoadOpenClose(*item);
        break;
    default:
        break;
    }
}

// The flag matters to the normal page alone, where 1 also blanks the captions of the ten quantity
// keys.
void TfrmNewOrderEntry::ClearPage(int32_t flag)
{
    switch (orderPage_) {
    case kPageNormal:
        ClearNormal(flag);
        break;
    case kPageMarket:
        ClearMarket();
        break;
    case kPageStop:
        ClearStop();
        break;
    case kPageOco:
        ClearOco();
        break;
    case kPageOpenClose:
        ClearOpenClose();
        break;
    default:
        break;
    }
}

void TfrmNewOrderEntry::SetFuncKeyCaption(int32_t key, const char* name)
{
    const std::string control = key >= 1 && key <= 10
                                    ? std::string("btnFunc") + static_cast<char>('A' + key - 1)
                                    : "btnFunc" + std::to_string(key - 5);
    if (auto* button = Named<QPushButton>(control))
        button->setText(FromUtf8(qm::CodeText(name, 30)));
}

// --- Normal page ---------------------------------------------------------------------

void TfrmNewOrderEntry::SaveNormal(TNewOrderItem& item, int32_t slot)
{
    TNormalPageSlot& s = item.Normal[slot];
    // Saving scales by the current product, loading by the item's own code. A quantity survives
    // the round trip when both name the same trade class, so the tab being saved must be the one
    // shown.
    const double m = GetTradeClassMultiplierByCode(curProdCode_.c_str());
    // The page number marks the slot as filled. LoadNormal clears the page instead of loading a
    // slot without this mark, and the other pages follow the same rule with their own number.
    s.NormalBid = kPageNormal;
    s.Price = PagePrice(txtPrice, item.DecInPrice);
    s.Qty = PageQty(txtQty, m);
    s.Auction = chkAuctionOrder->isChecked();
    s.StopOrder = chkStopOrder->isChecked();
    // An unticked stop keeps the slot's earlier stop price and type. They stay out of sight,
    // because LoadNormal reads them just when StopOrder is set.
    if (s.StopOrder) {
        s.StopPrice = PagePrice(txtStopPrice, item.DecInPrice);
        // Position 0 is the up trigger and 1 the down trigger, as FillItemLists adds them. With
        // nothing selected (-1) the earlier type is kept.
        if (cboStopOrder->currentIndex() == 0 || cboStopOrder->currentIndex() == 1)
            s.StopType = cboStopOrder->currentIndex() == 0 ? 'U' : 'D';
    }
    // Stored as a list position and not as a code, so its meaning depends on the order in
    // FillValidityLists.
    s.ValidType = static_cast<int8_t>(cboValidType->currentIndex());
    // Active holds the state of the inactive box, so true means an inactive order. LoadNormal
    // reads it in the same sense; change both or neither.
    s.Active = chkInactive->isChecked();
    s.LockQty = chkLockQty->isChecked();
    s.LockType = chkLockType->isChecked();
    s.SpecTime = static_cast<int32_t>(LocalMidnight(dtpSpecTime->date()));
    // Zeroed first so that no tail of a longer reference remains: "ABC" saved over "ABCDEF" must
    // read back as "ABC". A text that fills the field has no terminator, which is why LoadNormal
    // reads it with the field's size.
    std::memset(s.Reference, 0, sizeof s.Reference);
    const std::string ref = txtReference->text().toStdString();
    std::memcpy(s.Reference, ref.data(), std::min(ref.size(), sizeof s.Reference));
}

void TfrmNewOrderEntry::LoadNormal(const TNewOrderItem& item, int32_t slot)
{
    const TNormalPageSlot& s = item.Normal[slot];
    // An unfilled slot clears the page, and flag 1 also blanks the key captions, which this early
    // return would otherwise leave from another tab.
    if (s.NormalBid != kPageNormal) {
        ClearNormal(1);
        return;
    }
    // Taken from the item's own code, so the quantity is scaled for the tab being loaded.
    const double m = GetTradeClassMultiplierByCode(qm::CodeText(item.ProdCode).c_str());
    txtPrice->setText(PriceText(s.Price, item.DecInPrice));
    txtQty->setText(QtyText(s.Qty, m));
    chkStopOrder->setChecked(s.StopOrder);
    chkAuctionOrder->setChecked(s.Auction);
    chkLockQty->setChecked(s.LockQty);
    if (s.StopOrder) {
        txtStopPrice->setText(PriceText(s.StopPrice, item.DecInPrice));
        // Any stored type but 'D' selects the up trigger, including a slot in which no type was
        // ever chosen.
        cboStopOrder->setCurrentIndex(s.StopType == 'D' ? 1 : 0);
    }
    chkLockType->setChecked(s.LockType);
    // The list is shorter without the good-till-cancelled rights. A stored 4 in a list of three
    // entries becomes 2, the last one, instead of leaving the box without a selection.
    cboValidType->setCurrentIndex(std::min<int>(s.ValidType, cboValidType->count() - 1));
    chkInactive->setChecked(s.Active);
    const QDate stored = QDateTime::fromSecsSinceEpoch(s.SpecTime).date();
    // The minimum is moved before the date is set, since the edit does not accept a date below its
    // minimum. Yesterday as the minimum keeps today inside the range.
    dtpSpecTime->setMinimumDate(TodayDate().addDays(-1));
    // Just a date after today is restored. A slot saved for a day now past, or with 0, opens on
    // today.
    dtpSpecTime->setDate(s.SpecTime != 0 && stored > TodayDate() ? stored : TodayDate());
    txtReference->setText(FromUtf8(qm::CodeText(s.Reference, sizeof s.Reference)));
    // The captions belong to the tab and not to the loaded slot, so the ten are rewritten
    // whichever slot was asked for.
    for (int32_t k = 1; k <= 10; ++k)
        SetFuncKeyCaption(k, item.Normal[k].Name);
}

// Resets the page to a plain order for today. Quantity and price stay unless ResetAfterSend is
// set, so that the next order can reuse them.
void TfrmNewOrderEntry::ClearNormal(int32_t flag)
{
    if (OrderRequest.ResetAfterSend) {
        txtQty->clear();
        txtPrice->clear();
    }
    cboValidType->setCurrentIndex(0);
    chkStopOrder->setChecked(false);
    cboStopOrder->setCurrentIndex(0);
    txtStopPrice->clear();
    chkAuctionOrder->setChecked(false);
    chkInactive->setChecked(false);
    txtOrderValue->clear();
    chkLockQty->setChecked(false);
    chkLockType->setChecked(false);
    txtReference->clear();
    dtpSpecTime->setMinimumDate(TodayDate().addDays(-1));
    dtpSpecTime->setDate(TodayDate());
    chkMarket->setChecked(false);
    // The captions show the tab's saved keys, which clearing the entry does not change. They are
    // blanked just for a tab without a filled slot.
    if (flag == 1)
        for (int32_t k = 1; k <= 10; ++k)
            SetFuncKeyCaption(k, "");
}

// --- Market page ---------------------------------------------------------------------

void TfrmNewOrderEntry::SaveMarket(TNewOrderItem& item, int32_t slot)
{
    TMarketPageSlot& s = item.Market[slot];
    s.MarketBid = kPageMarket;
    s.HitTick = PageInt(Named<QLineEdit>("txtHitTicks"));
    // Tick offsets are whole numbers, not prices, so the item's decimals play no part. An invalid
    // text is stored as 0.
    s.JoinTick = PageInt(Named<QLineEdit>("txtJoinTicks"));
    const double m = GetTradeClassMultiplierByCode(curProdCode_.c_str());
    const std::string qty = Named<QLineEdit>("txtQty1")->text().toStdString();
    // Unlike PageQty on the other pages, a text that is no quantity leaves the slot's earlier Qty1
    // in place instead of storing 0.
    if (IsScaledQtyText(qty, m))
        s.Qty1 = static_cast<int32_t>(ScaledQtyTextToInt64(qty, m));
    s.ValidTypeMarket = static_cast<int8_t>(Named<QComboBox>("cboValidTypeMarket")->currentIndex());
}

void TfrmNewOrderEntry::LoadMarket(const TNewOrderItem& item, int32_t slot)
{
    const TMarketPageSlot& s = item.Market[slot];
    if (s.MarketBid != kPageMarket) {
        ClearMarket();
        return;
    }
    // Shown even when 0, since no offset is a normal choice here, whereas a price of 0 is shown as
    // empty.
    Named<QLineEdit>("txtHitTicks")->setText(QString::number(s.HitTick));
    Named<QLineEdit>("txtJoinTicks")->setText(QString::number(s.JoinTick));
    const double m = GetTradeClassMultiplierByCode(qm::CodeText(item.ProdCode).c_str());
    Named<QLineEdit>("txtQty1")->setText(FromUtf8(ScaledQtyStr(s.Qty1, m)));
    // Keys 12 to 14 belong to slots 1 to 3: key 14 reads slot 14 - 11 = 3. Slot 0 has no key.
    for (int32_t k = 12; k <= 14; ++k)
        SetFuncKeyCaption(k, item.Market[k - 11].Name);
    auto* validity = Named<QComboBox>("cboValidTypeMarket");
    // Limited to the last entry, in case the stored position lies beyond the list.
    validity->setCurrentIndex(std::min<int>(s.ValidTypeMarket, validity->count() - 1));
    // Comes after the tick edits are filled, because the prices on the buttons are worked out from
    // their texts.
    UpdateMarketLabels();
}

void TfrmNewOrderEntry::ClearMarket()
{
    // The quantity follows ResetAfterSend as on the normal page. The tick offsets are not touched
    // here and stay for the next order.
    if (OrderRequest.ResetAfterSend)
        Named<QLineEdit>("txtQty1")->clear();
    Named<QComboBox>("cboValidTypeMarket")->setCurrentIndex(0);
    Control("btnMaxQty1")->hide();
    Named<QLineEdit>("txtOrderValue1")->clear();
    for (int32_t k = 12; k <= 14; ++k)
        SetFuncKeyCaption(k, "");
    // The tick edits kept their texts, so the buttons are priced again from those and the present
    // market.
    UpdateMarketLabels();
}

// --- Stop page -----------------------------------------------------------------------

void TfrmNewOrderEntry::SaveStop(TNewOrderItem& item, int32_t slot)
{
    TStopPageSlot& s = item.Stop[slot];
    const double m = GetTradeClassMultiplierByCode(curProdCode_.c_str());
    s.StopBid = kPageStop;
    // 0 is ticks, 1 price and 2 value, the order in which FillItemLists fills the group.
    s.StopMode = static_cast<int8_t>(Named<TRadioGroup>("rgpSelectPoint")->ItemIndex());
    // Read as a price at the item's decimals whichever mode is chosen, and LoadStop writes it back
    // the same way.
    s.StopLevel = PagePrice(Named<QLineEdit>("txtStopLevel"), item.DecInPrice);
    s.Qty2 = PageQty(Named<QLineEdit>("txtQty2"), m);
    s.StopTol = PagePrice(Named<QLineEdit>("txtStopTol"), item.DecInPrice);
    s.TrailStop = Named<QCheckBox>("chkTrailStop")->isChecked();
    // The step is stored just with the box ticked. An older step may remain in the slot, but
    // LoadStop shows it only together with TrailStop.
    if (s.TrailStop)
        s.TrailStep = PagePrice(Named<QLineEdit>("txtTrailStep"), item.DecInPrice);
    // 0 is buy and 1 sell. With no side chosen the -1 is stored as it is, and loading it leaves
    // the group without a selection again.
    s.BuySellSelect = static_cast<int8_t>(Named<TRadioGroup>("rgpBuySell")->ItemIndex());
    s.StopMarket = static_cast<int8_t>(Named<QComboBox>("cboStopMarket")->currentIndex());
    s.ValidType = static_cast<int8_t>(Named<QComboBox>("cboValidType2")->currentIndex());
}

void TfrmNewOrderEntry::LoadStop(const TNewOrderItem& item, int32_t slot)
{
    const TStopPageSlot& s = item.Stop[slot];
    // A slot never saved from this page holds no usable values, so the page is cleared and its key
    // captions are blanked with it.
    if (s.StopBid != kPageStop) {
        ClearStop();
        return;
    }
    const double m = GetTradeClassMultiplierByCode(qm::CodeText(item.ProdCode).c_str());
    Named<TRadioGroup>("rgpSelectPoint")->SetItemIndex(s.StopMode);
    Named<QLineEdit>("txtStopLevel")->setText(PriceText(s.StopLevel, item.DecInPrice));
    Named<QLineEdit>("txtQty2")->setText(QtyText(s.Qty2, m));
    Named<QLineEdit>("txtStopTol")->setText(PriceText(s.StopTol, item.DecInPrice));
    Named<QCheckBox>("chkTrailStop")->setChecked(s.TrailStop);
    Named<QLineEdit>("txtTrailStep")
        ->setText(s.TrailStop ? PriceText(s.TrailStep, item.DecInPrice) : QString());
    Named<TRadioGroup>("rgpBuySell")->SetItemIndex(s.BuySellSelect);
    Named<QComboBox>("cboStopMarket")->setCurrentIndex(s.StopMarket);
    Named<QComboBox>("cboValidType2")->setCurrentIndex(s.ValidType);
    // Keys 16 to 21 belong to slots 1 to 6: key 21 reads slot 21 - 15 = 6.
    for (int32_t k = 16; k <= 21; ++k)
        SetFuncKeyCaption(k, item.Stop[k - 15].Name);
    // Both are refreshed after the edits and groups above hold their loaded values.
    ShowStopTip();
    UpdateStopLabel();
}

void TfrmNewOrderEntry::ClearStop()
{
    // The stop page empties its entries whatever ResetAfterSend says, the quantity below included.
    // The market and OCO pages keep theirs when the option is off.
    for (const char* edit : {"txtStopLevel", "txtStopTol", "txtTrailStep"})
        Named<QLineEdit>(edit)->clear();
    Named<QLabel>("lblStopValue")->clear();
    Named<QCheckBox>("chkTrailStop")->setChecked(false);
    Named<QLineEdit>("txtQty2")->clear();
    // Position 1 is the price mode, the one in which SetProductPrice fills the level.
    Named<TRadioGroup>("rgpSelectPoint")->SetItemIndex(1);
    // No side is preselected, so the user has to choose one for each new stop order.
    Named<TRadioGroup>("rgpBuySell")->SetItemIndex(-1);
    Named<QComboBox>("cboValidType2")->setCurrentIndex(0);
    Named<QDateEdit>("dtpSpecTime1")->setMinimumDate(TodayDate());
    Named<QComboBox>("cboStopMarket")->setCurrentIndex(0);
    for (int32_t k = 16; k <= 21; ++k)
        SetFuncKeyCaption(k, "");
    ShowStopTip();
    UpdateStopLabel();
}

// --- OCO page ------------------------------------------------------------------------

void TfrmNewOrderEntry::SaveOco(TNewOrderItem& item, int32_t slot)
{
    TOcoPageSlot& s = item.Oco[slot];
    const double m = GetTradeClassMultiplierByCode(curProdCode_.c_str());
    s.OcoBid = kPageOco;
    // The same three positions as on the stop page, with 1 as the price mode.
    s.OcoMode = static_cast<int8_t>(Named<TRadioGroup>("rgpSelectPoint1")->ItemIndex());
    s.ProfitLevel = PagePrice(Named<QLineEdit>("txtProfit"), item.DecInPrice);
    s.LossLevel = PagePrice(Named<QLineEdit>("txtLoss"), item.DecInPrice);
    s.Qty3 = PageQty(Named<QLineEdit>("txtQty3"), m);
    s.LossTol = PagePrice(Named<QLineEdit>("txtLossTol"), item.DecInPrice);
    // -1, no side chosen, is stored and restored unchanged.
    s.BuySellSelect = static_cast<int8_t>(Named<TRadioGroup>("rgpBuySell1")->ItemIndex());
}

void TfrmNewOrderEntry::LoadOco(const TNewOrderItem& item, int32_t slot)
{
    const TOcoPageSlot& s = item.Oco[slot];
    // Clearing in place of loading keeps another tab's levels from staying on the page.
    if (s.OcoBid != kPageOco) {
        ClearOco();
        return;
    }
    const double m = GetTradeClassMultiplierByCode(qm::CodeText(item.ProdCode).c_str());
    Named<TRadioGroup>("rgpSelectPoint1")->SetItemIndex(s.OcoMode);
    Named<QLineEdit>("txtProfit")->setText(PriceText(s.ProfitLevel, item.DecInPrice));
    Named<QLineEdit>("txtLoss")->setText(PriceText(s.LossLevel, item.DecInPrice));
    Named<QLineEdit>("txtQty3")->setText(QtyText(s.Qty3, m));
    Named<QLineEdit>("txtLossTol")->setText(PriceText(s.LossTol, item.DecInPrice));
    Named<TRadioGroup>("rgpBuySell1")->SetItemIndex(s.BuySellSelect);
    // Keys 23 to 28 belong to slots 1 to 6: key 23 reads slot 23 - 22 = 1.
    for (int32_t k = 23; k <= 28; ++k)
        SetFuncKeyCaption(k, item.Oco[k - 22].Name);
    ShowOcoTip();
    UpdateOcoLabel();
}

void TfrmNewOrderEntry::ClearOco()
{
    // The quantity alone depends on the option. The levels below go in either case, since they
    // belong to the order just finished.
    if (OrderRequest.ResetAfterSend)
        Named<QLineEdit>("txtQty3")->clear();
    for (const char* edit : {"txtProfit", "txtLoss", "txtLossTol"})
        Named<QLineEdit>(edit)->clear();
    // Back to price mode with no side chosen, the same starting point as ClearStop.
    Named<TRadioGroup>("rgpSelectPoint1")->SetItemIndex(1);
    Named<TRadioGroup>("rgpBuySell1")->SetItemIndex(-1);
    for (int32_t k = 23; k <= 28; ++k)
        SetFuncKeyCaption(k, "");
    ShowOcoTip();
    UpdateOcoLabel();
}

// --- Open/close page ----------------------------------------------------------------

void TfrmNewOrderEntry::SaveOpenClose(TNewOrderItem& item)
{
    // The tab has a single record for this page and no slots, so the function keys have nothing to
    // store here.
    TOpenClosePage& s = item.OpenClose;
    const int32_t d = item.DecInPrice;
    const double m = GetTradeClassMultiplierByCode(curProdCode_.c_str());
    s.OpenCloseBid = kPageOpenClose;
    s.OpenCloseCondType = Named<QComboBox>("cboOpenCloseType")->currentIndex();
    s.OpenPrice = PagePrice(Named<QLineEdit>("txtOpenPrice"), d);
    s.ChkOpenPriceMarketTol = Named<QCheckBox>("chkMarketTrailPrice")->isChecked();
    // A whole number of ticks, so it is read with PageInt, unlike the prices around it.
    s.OpenPriceMarketTol = PageInt(Named<QLineEdit>("txtMarketTrailPrice"));
    s.Qty5 = PageQty(Named<QLineEdit>("txtQty5"), m);
    s.Profit1 = PagePrice(Named<QLineEdit>("txtProfit1"), d);
    s.Loss1 = PagePrice(Named<QLineEdit>("txtLoss1"), d);
    s.LossTol1 = PagePrice(Named<QLineEdit>("txtLossTol1"), d);
    s.ChkStopOrder = Named<QCheckBox>("chkStopOrder1")->isChecked();
    // Kept as the list position, 0 up and 1 down, not as the letters 'U' and 'D' used by the
    // normal page.
    s.StopType1 = static_cast<int8_t>(Named<QComboBox>("cboStopOrder1")->currentIndex());
    // Stored even when the box is unticked, as are the trailing step and the market tolerance.
    // LoadOpenClose decides from the stored box whether to show them.
    s.StopPrice1 = PagePrice(Named<QLineEdit>("txtStopPrice1"), d);
    s.ChkSchedTime = Named<QCheckBox>("chkTimeToPos")->isChecked();
    const QDateTime when(Named<QDateEdit>("dtDate")->date(), Named<QTimeEdit>("dtTime")->time());
    // Whole division drops the seconds, so the time falls on a full minute: 1000 becomes 16 * 60 =
    // 960.
    s.SchedDateTime = static_cast<int32_t>(when.toSecsSinceEpoch() / 60 * 60);
    s.StopLoss = PagePrice(Named<QLineEdit>("txtStopLoss"), d);
    s.StopLossTol = PagePrice(Named<QLineEdit>("txtStopLossTol"), d);
    s.StopTrailStep = PagePrice(Named<QLineEdit>("txtTrailStop"), d);
    s.ChkTrailStep = Named<QCheckBox>("chkTrailStopTol")->isChecked();
}

void TfrmNewOrderEntry::LoadOpenClose(const TNewOrderItem& item)
{
    const TOpenClosePage& s = item.OpenClose;
    // Without the page's mark the record was never saved from here, so the page gets its cleared
    // state.
    if (s.OpenCloseBid != kPageOpenClose) {
        ClearOpenClose();
        return;
    }
    const int32_t d = item.DecInPrice;
    const double m = GetTradeClassMultiplierByCode(qm::CodeText(item.ProdCode).c_str());
    Named<QComboBox>("cboOpenCloseType")->setCurrentIndex(s.OpenCloseCondType);
    Named<QLineEdit>("txtOpenPrice")->setText(PriceText(s.OpenPrice, d));
    Named<QCheckBox>("chkMarketTrailPrice")->setChecked(s.ChkOpenPriceMarketTol);
    // Shown when the box was ticked and the count is not 0; a stored 0 means that nothing valid
    // was entered.
    Named<QLineEdit>("txtMarketTrailPrice")
        ->setText(s.ChkOpenPriceMarketTol && s.OpenPriceMarketTol != 0 ? QString::number(s.OpenPriceMarketTol)
                                                                       : QString());
    Named<QLineEdit>("txtQty5")->setText(QtyText(s.Qty5, m));
    Named<QLineEdit>("txtProfit1")->setText(PriceText(s.Profit1, d));
    Named<QLineEdit>("txtLoss1")->setText(PriceText(s.Loss1, d));
    Named<QLineEdit>("txtLossTol1")->setText(PriceText(s.LossTol1, d));
    Named<QCheckBox>("chkStopOrder1")->setChecked(s.ChkStopOrder);
    Named<QComboBox>("cboStopOrder1")->setCurrentIndex(s.StopType1);
    // A price saved under an unticked box stays hidden, so the edit does not suggest a trigger
    // that is off.
    Named<QLineEdit>("txtStopPrice1")->setText(s.ChkStopOrder ? PriceText(s.StopPrice1, d) : QString());
    Named<QCheckBox>("chkTimeToPos")->setChecked(s.ChkSchedTime);
    Named<QLineEdit>("txtStopLoss")->setText(PriceText(s.StopLoss, d));
    Named<QLineEdit>("txtStopLossTol")->setText(PriceText(s.StopLossTol, d));
    Named<QCheckBox>("chkTrailStopTol")->setChecked(s.ChkTrailStep);
    Named<QLineEdit>("txtTrailStop")->setText(s.ChkTrailStep ? PriceText(s.StopTrailStep, d) : QString());
    auto* date = Named<QDateEdit>("dtDate");
    auto* time = Named<QTimeEdit>("dtTime");
    const QDateTime stored = QDateTime::fromSecsSinceEpoch(s.SchedDateTime);
    if (s.ChkSchedTime) {
        // A day already past becomes today while the time of day is kept: a record for yesterday
        // at 14:30 opens as today at 14:30.
        date->setDate(s.SchedDateTime != 0 && stored.date() > TodayDate() ? stored.date() : TodayDate());
        time->setTime(stored.time());
    } else {
        // Without a schedule the edits start at the present moment, and the stored time is
        // ignored.
        date->setDate(TodayDate());
        time->setTime(QTime::currentTime());
    }
    // By now the date is today or later, so raising the minimum does not move it.
    date->setMinimumDate(TodayDate());
}

void TfrmNewOrderEntry::ClearOpenClose()
{
    // With the option off, the opening price and quantity stay for the next order, while the
    // conditions around them are reset.
    if (OrderRequest.ResetAfterSend) {
        Named<QLineEdit>("txtOpenPrice")->clear();
        Named<QLineEdit>("txtQty5")->clear();
    }
    for (const char* edit : {"txtMarketTrailPrice", "txtStopPrice1", "txtProfit1", "txtLoss1", "txtLossTol1",
                             "txtStopLoss", "txtStopLossTol", "txtTrailStop"})
        Named<QLineEdit>(edit)->clear();
    for (const char* box : {"chkMarketTrailPrice", "chkStopOrder1", "chkTimeToPos", "chkTrailStopTol"})
        Named<QCheckBox>(box)->setChecked(false);
    Named<QComboBox>("cboOpenCloseType")->setCurrentIndex(0);
    Named<QComboBox>("cboStopOrder1")->setCurrentIndex(0);
    // The minimum goes first and the date is then set to the same day, so an old minimum cannot
    // hold the date back or leave it in the past.
    Named<QDateEdit>("dtDate")->setMinimumDate(TodayDate());
    Named<QDateEdit>("dtDate")->setDate(TodayDate());
    Named<QTimeEdit>("dtTime")->setTime(QTime::currentTime());
}

// --- Defaults and lists -------------------------------------------------------------

void TfrmNewOrderEntry::ResetControls()
{
    // The ticket starts on the account held in ClientAcc, with the account and product locks off.
    cboAccNo->setCurrentText(FromUtf8(qm::CodeText(ClientAcc.AccNo)));
    chkLockAccNo->setChecked(false);
    chkLockAccNo->show();
    chkLockId->setChecked(false);
    txtProdCode->setText(FromUtf8(curProdCode_));
    Control("pnlFuncKeys")->hide();
    // The key settings button follows the hot-key box, which this method reads but does not
    // change.
    Control("btnSetHotKey")->setEnabled(chkHotKey->isChecked());
    // 11, 15 and 22 are missing because no function key has these numbers; they separate the
    // groups of the four pages.
    for (int32_t k :
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 16, 17, 18, 19, 20, 21, 23, 24, 25, 26, 27, 28})
        SetFuncKeyCaption(k, "");
    // Emptied whatever ResetAfterSend says, unlike in ClearNormal, because this brings the ticket
    // to its starting state.
    for (QLineEdit* edit : {txtQty, txtPrice, txtStopPrice, txtOrderValue, txtReference})
        edit->clear();
    lblProdName->clear();
    cboValidType->setCurrentIndex(0);
    cboStopOrder->setCurrentIndex(0);
    for (QCheckBox* box :
         {chkStopOrder, chkAuctionOrder, chkInactive, chkLockQty, chkLockType, chkMarket, chkGenTPlus1})
        box->setChecked(false);
    dtpSpecTime->setMinimumDate(TodayDate().addDays(-1));
    dtpSpecTime->setDate(TodayDate());
    Named<QLineEdit>("txtQty1")->clear();
    Named<QLineEdit>("txtOrderValue1")->clear();
    Control("btnMaxQty1")->hide();
    // The tick edits start at 0 and not empty, since an empty text is no whole number and the
    // market buttons would then show no price.
    Named<QLineEdit>("txtHitTicks")->setText(QStringLiteral("0"));
    Named<QLineEdit>("txtJoinTicks")->setText(QStringLiteral("0"));
    ClearStop();
    // This call and the next still follow ResetAfterSend, so the OCO quantity and the opening
    // price and quantity are emptied just with that option on.
    ClearOco();
    ClearOpenClose();
    for (const char* box :
         {"chkMktTPlus1", "chkStopTPlus1", "chkOcoTPlus1", "chkCloseTPlus1", "chkOpClTPlus1"})
        Named<QCheckBox>(box)->setChecked(false);
}

// The page slots store positions in these lists. A shorter list is therefore the beginning of the
// longer one, so that a position means the same with or without the rights. Inserting an entry in
// the middle would change the meaning of saved settings.
void TfrmNewOrderEntry::FillValidityLists()
{
    const bool gtc = HasRight(Right::Derivatives) || HasRight(Right::OptionTrading) ||
                     HasRight(Right::OptionPositions) || HasRight(Right::GtcOrders);
    // The same rights without GtcOrders, which opens the longer lists of the normal and stop pages
    // but not that of the close page.
    const bool closeGtc =
        HasRight(Right::Derivatives) || HasRight(Right::OptionTrading) || HasRight(Right::OptionPositions);
    const auto fill = [](QComboBox* box, std::initializer_list<TextId> texts) {
        // Read before clear(), which drops the selection. The choice is kept by position and held
        // inside the new list: 4 in a list of three becomes 2, and -1 becomes 0.
        const int kept = box->currentIndex();
        box->clear();
        for (TextId text : texts)
            box->addItem(LangText(text));
        box->setCurrentIndex(std::min(std::max(kept, 0), box->count() - 1));
    };
    if (gtc)
        fill(cboValidType, {txt::Today, txt::FaK, txt::FoK, txt::Gtc, txt::Date});
    else
        fill(cboValidType, {txt::Today, txt::FaK, txt::FoK});
    if (closeGtc)
        fill(Named<QComboBox>("cboValidType1"), {txt::Today, txt::FaK, txt::FoK, txt::Gtc});
    else
        fill(Named<QComboBox>("cboValidType1"), {txt::Today, txt::FaK, txt::FoK});
    fill(Named<QComboBox>("cboValidTypeMarket"), {txt::Today, txt::FaK, txt::FoK});
    // Position 1 is good-till-cancelled here, not fill-and-kill as on the normal page, so
    // positions must not be carried from one list to the other.
    if (gtc)
        fill(Named<QComboBox>("cboValidType2"), {txt::Today, txt::Gtc, txt::Date});
    else
        fill(Named<QComboBox>("cboValidType2"), {txt::Today});
}

void TfrmNewOrderEntry::FillItemLists()
{
    const auto fill = [](QComboBox* box, std::vector<QString> items) {
        // Selections are kept by position, so a change of language leaves the user's choices in
        // place.
        const int kept = box->currentIndex();
        box->clear();
        for (const QString& item : items)
            box->addItem(item);
        box->setCurrentIndex(std::min(std::max(kept, 0), box->count() - 1));
    };
    // The order is fixed: SaveNormal turns position 0 into 'U' and 1 into 'D'.
    fill(cboStopOrder, {LangText(txt::UpTriggerLmt), LangText(txt::DnTriggerLmt)});
    fill(Named<QComboBox>("cboStopOrder1"), {LangText(txt::UpTriggerLmt), LangText(txt::DnTriggerLmt)});
    // The market kind comes second, so stop-limit stays at position 0 with or without the right.
    std::vector<QString> stopKinds = {LangText(txt::StopLimit)};
    if (HasRight(Right::StopMarket))
        stopKinds.push_back(LangText(txt::StopMarket));
    fill(Named<QComboBox>("cboStopMarket"), stopKinds);
    // Ticks, price and value must stay 0, 1 and 2. The stored modes use these numbers, and
    // SetProductPrice and the clear methods rely on 1 being price.
    for (const char* group : {"rgpSelectPoint", "rgpSelectPoint1"})
        Named<TRadioGroup>(group)->SetItems(
            {LangText(txt::TicksMode), LangText(txt::PriceMode), LangText(txt::ValueMode)});
    for (const char* group : {"rgpBuySell", "rgpBuySell1"})
        Named<TRadioGroup>(group)->SetItems({LangText(txt::BuyButton), LangText(txt::SellButton)});
    // The first three conditions are in points and the last three the same ones as prices; the
    // record stores the position.
    fill(Named<QComboBox>("cboOpenCloseType"),
         {LangText(txt::OcoPoints), LangText(txt::StopPoints), LangText(txt::StopProfitPts),
          LangText(txt::OcoPrice), LangText(txt::StopPrice), LangText(txt::StopProfitPrc)});
}

// --- Texts ---------------------------------------------------------------------------

void TfrmNewOrderEntry::UpdateLanguage()
{
    // Each row gives one text to a list of controls. To have a new control translated, add its
    // name to the row with its text.
    const struct {
        TextId text;
        std::initializer_list<const char*> controls;
    } captions[] = {
        {txt::Acc, {"lblAccNo"}},
        {txt::EntryId, {"lblProdCode"}},
        {txt::Price, {"lblPrice", "lblPrice1", "lblOpenPrice"}},
        {txt::EntryQty, {"lblQty", "lblQty1", "lblQty2", "lblQty3", "lblQty4", "lblQty5"}},
        {txt::StopPriceLabel, {"lblStopPrice", "lblStopPrice1"}},
        {txt::Normal, {"btnNormalOrder"}},
        {txt::MarketPage, {"btnMarketOrder"}},
        {txt::StopOrder, {"btnStopOrder"}},
        {txt::OcoPage, {"btnOCO"}},
        {txt::ClosePage, {"btnClosePos"}},
        {txt::OpenCloseToday, {"btnOpenClosePos"}},
        {txt::HotKeyButton, {"btnSetHotKey"}},
        {txt::KeepSetting, {"chkKeepSettings"}},
        {txt::TotalPl, {"chkToTalpl"}},
        {txt::Ref, {"lblReference"}},
        {txt::EntryAuction, {"chkAuctionOrder"}},
        {txt::EntryType, {"lblValidType", "lblValidType2", "lblValidTypeMarket", "lblValidType1"}},
        {txt::Trigger, {"chkStopOrder", "chkStopOrder1"}},
        {txt::Inactive, {"lblInactive", "chkInactive1"}},
        {txt::Max, {"btnMaxQty", "btnMaxQty1", "btnMaxQty2"}},
        {txt::EntryMarket, {"chkMarket"}},
        {txt::EntryTPlus1,
         {"chkGenTPlus1", "chkMktTPlus1", "chkStopTPlus1", "chkOcoTPlus1", "chkCloseTPlus1",
          "chkOpClTPlus1"}},
        {txt::HitTicksLabel, {"lblHitTicks"}},
        {txt::JoinTicksLabel, {"lblJoinTicks"}},
        {txt::QuickClose, {"btnQuickClosePos"}},
        {txt::BuyButton, {"btnBuy", "btnBuy1", "rbtBuy"}},
        {txt::SellButton, {"btnSell", "btnSell1", "rbtSell"}},
        {txt::Level, {"lblStopLevel"}},
        {txt::Toler, {"lblStopTol", "chkTrailPrice"}},
        {txt::TrailingStop, {"chkTrailStop"}},
        {txt::ConditionStep, {"lblTrailStep", "lblTrailStop"}},
        {txt::ConfirmPage, {"btnStopConfirm", "btnOcoConfirm", "btnCloseConfirm"}},
        {txt::Profit, {"lblProfit"}},
        {txt::Loss, {"lblLoss", "lblStopLoss"}},
        {txt::LossToler, {"lblLossTol"}},
        {txt::BlotterOco, {"lblOCOCaption"}},
        {txt::EscToUnlockSell, {"lblEscBuy"}},
        {txt::EscToUnlockBuy, {"lblEscSell"}},
        {txt::ComboChangeOpen, {"GroupBox7"}},
        {txt::ComboChangeCls, {"GroupBox6"}},
        {txt::TimeToClose, {"chkTimeToPos"}},
        {txt::MarketEntryMkt, {"chkMarketTrailPrice"}},
        {txt::Tick, {"lblMarketTrailPrice"}},
        {txt::MarketToler, {"lblLossTol1", "lblStopLossTol"}},
    };
    for (const auto& caption : captions) {
        const QString text = LangText(caption.text);
        for (const char* name : caption.controls) {
            QWidget* control = Control(name);
            // The kind of control decides how the text is set. qobject_cast gives null for a null
            // pointer, so a name without a control is passed over.
            if (auto* label = qobject_cast<QLabel*>(control))
                label->setText(text);
            else if (auto* button = qobject_cast<QAbstractButton*>(control))
                button->setText(QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")));
            else if (auto* group = qobject_cast<QGroupBox*>(control))
                group->setTitle(text);
        }
    }
    const auto keyed = [](uint16_t first, TextId firstText, uint16_t second, TextId secondText) {
        char text[512];
        // Each language text is cut at 100 bytes and snprintf keeps the whole inside the buffer,
        // so a long translation cannot overrun it.
        std::snprintf(text, sizeof text, "[%s] %.100s  [%s] %.100s", HotKeyCaption(first, 4).c_str(),
                      GetLangText(firstText), HotKeyCaption(second, 4).c_str(), GetLangText(secondText));
        return FromUtf8(text);
    };
    Named<QLabel>("lblBuyLabel")
        ->setText(keyed(OrderKeys.OrderHKFollowBid, txt::BuyBid, OrderKeys.OrderHKFollowBuy, txt::BuyAsk));
    Named<QLabel>("lblSellLabel")
        ->setText(keyed(OrderKeys.OrderHKFollowAsk, txt::SellBid, OrderKeys.OrderHKFollowSell, txt::SellAsk));
    // The lists are refilled first, because the tips and labels below are built for the selections
    // they hold. The fill helpers keep the positions, so this can run in the middle of an entry.
    FillValidityLists();
    FillItemLists();
    UpdateCaption();
    RefreshInfo();
    UpdateMarketLabels();
    UpdateHotKeyCaptions();
    ShowStopTip();
    ShowOcoTip();
    UpdateOpenCloseLabels();
}

// Writes the four market buttons, their quote labels and their hints. Each starts from its plain
// caption and gains a price as far as one can be worked out, so a price from an earlier product or
// market never stays on show.
void TfrmNewOrderEntry::UpdateMarketLabels()
{
    // A hit trades against the other side's quote and a join lines up with its own, so buying
    // pairs hit with ask and join with bid. The key is a pointer to a member, so OrderKeys is read
    // afresh on each call.
    const struct {
        const char* button;
        const char* label;
        TextId caption;
        TextId book;
        char side;
        int32_t kind;
        uint16_t TOrderKeyOptions::*key;
    } pairs[] = {
        {"btnHitBuy", "lblHitBuy", txt::HitBuy, txt::AskLabel, 'B', kMarketHit,
         &TOrderKeyOptions::OrderHKFollowBuy},
        {"btnHitSell", "lblHitSell", txt::HitSell, txt::BidLabel, 'S', kMarketHit,
         &TOrderKeyOptions::OrderHKFollowAsk},
        {"btnJoinBuy", "lblJoinBuy", txt::JoinBuy, txt::BidLabel, 'B', kMarketJoin,
         &TOrderKeyOptions::OrderHKFollowBid},
        {"btnJoinSell", "lblJoinSell", txt::JoinSell, txt::AskLabel, 'S', kMarketJoin,
         &TOrderKeyOptions::OrderHKFollowSell},
    };
    const TProduct* product = FindProduct(curProdCode_.c_str());
    // An unknown product or a disabled trade class leaves the four captions without prices.
    const bool priced = product && IsTradeClassEnabled(product->InstrumentCode, product->ProductType);
    for (const auto& pair : pairs) {
        const std::string base = GetLangText(pair.caption);
        std::string button = base;
        std::string label = GetLangText(pair.book);
        std::string hint;
        int32_t reference = 0;
        // 0 is success. On failure the label shows the name of the quote alone and the button its
        // plain caption.
        if (priced && GetBestPrice(*product, pair.side, &reference, pair.kind) == 0) {
            label += " " + FormatPrice(reference, product->Decimals, GetProductTick(*product));
            // A tick text that is no whole number leaves the plain caption;
            // the send puts the text back and says why.
            std::string text = Named<QLineEdit>(pair.kind == kMarketJoin ? "txtJoinTicks" : "txtHitTicks")
                                   ->text()
                                   .toStdString();
            int32_t price = 0;
            if (IsIntegerText(text) &&
                MarketOrderPrice(*product, pair.side, pair.kind, ClampIntEdit(text), &price) == 0) {
                const std::string priceText =
                    base + " " + FormatPrice(price, product->Decimals, GetProductTick(*product));
                // The key name is added in hot-key mode alone. Otherwise the hint stays empty,
                // which also removes a tooltip set earlier.
                if (chkHotKey->isChecked()) {
                    const uint16_t key = OrderKeys.*(pair.key);
                    // The button gets the key name with a limit of 5 and the hint the same name
                    // with a limit of 100, so a name shortened on the button can be read in the
                    // tooltip.
                    button = priceText + "\n" + std::string(12, ' ') + "(" + HotKeyCaption(key, 5) + ")";
                    hint = priceText + "\n" + std::string(12, ' ') + "(" + HotKeyCaption(key, 100) + ")";
                } else {
                    button = priceText;
                }
            }
        }
        auto* buttonControl = Named<QPushButton>(pair.button);
        buttonControl->setText(FromUtf8(button));
        buttonControl->setToolTip(FromUtf8(hint));
        Named<QLabel>(pair.label)->setText(FromUtf8(label));
        Named<QLabel>(pair.label)->setToolTip(FromUtf8(hint));
    }
}

// --- Control state ------------------------------------------------------------------

void TfrmNewOrderEntry::UpdateControls()
{
    // Applying the state changes boxes, lists and texts. If their change signals lead back here,
    // the flag ends that call at once instead of starting the rules again on a half-applied state.
    if (updating_)
        return;
    updating_ = true;
    TTicketControlInput in;
    in.productEntered = !txtProdCode->text().isEmpty();
    in.typingAllowed = TypingAllowed();
    in.page = orderPage_;
    in.accountEntered = !cboAccNo->currentText().isEmpty();
    in.accountAccessFlag = AccessedAsAE;
    // The controls are handed over by name. An unticked box is neither a list nor a group and so
    // adds nothing; its absence from checked is what tells the rules that it is off.
    for (const auto& [name, control] : controls_) {
        if (auto* box = qobject_cast<QCheckBox*>(control); box && box->isChecked())
            in.checked.insert(name);
        else if (auto* list = qobject_cast<QComboBox*>(control))
            in.itemIndex[name] = list->currentIndex();
        else if (auto* group = qobject_cast<TRadioGroup*>(control))
            in.itemIndex[name] = group->ItemIndex();
    }
    // Just these rights reach the rules. A rule that tests another right needs its number added
    // here, or it will see the right as missing.
    for (int32_t right : {1, 2, 21, 36, 38, 46, 118, 130, 137, 207})
        if (HasRight(right))
            in.rights.insert(right);
    ApplyControlState(ComputeTicketControls(std::move(in)));
    // Runs while the flag is still set, like KeepPageRoom after it, so changes made by either do
    // not start another pass.
    UpdateOpenCloseLabels();
    KeepPageRoom();
    updating_ = false;
}

// Carries out what ComputeTicketControls decided. The order counts: values are reset first, then
// flags and colours are set, then texts are written, and the side lock comes after them.
void TfrmNewOrderEntry::ApplyControlState(const TTicketControlState& state)
{
    for (const std::string& name : state.unchecked)
        Named<QCheckBox>(name)->setChecked(false);
    // A name here is a list or a date edit. For a date edit the index is ignored and the date goes
    // back to today.
    for (const auto& [name, index] : state.setIndex) {
        if (auto* list = Named<QComboBox>(name))
            list->setCurrentIndex(index);
        else if (auto* date = Named<QDateEdit>(name))
            date->setDate(TodayDate());
    }
    // Emptying comes before the texts further down, so an edit named in both ends up with its
    // text.
    for (const std::string& name : state.emptied)
        Named<QLineEdit>(name)->clear();
    for (const auto& [name, flags] : state.flags) {
        QWidget* control = Control(name);
        if (control == nullptr)
            continue;
        // Enabled and visible are applied separately, and just where the rules decided them;
        // otherwise the control keeps its present state.
        if (flags.hasEnabled)
            control->setEnabled(flags.enabled);
        if (flags.hasVisible)
            control->setVisible(flags.visible);
    }
    for (const auto& [name, colour] : state.colors)
        Paint(Control(name), QPalette::Button, ToQColor(static_cast<TColor>(colour)));
    for (const auto& [name, text] : state.texts)
        Named<QLineEdit>(name)->setText(FromUtf8(text));
    // Painted on each pass in one colour or the other, so an edit that is no longer silver returns
    // to the window colour.
    for (QLineEdit* edit : {Named<QLineEdit>("txtProdCode"), txtQty})
        Paint(edit, QPalette::Base,
              ToQColor(state.silver.count(edit->objectName().toStdString()) ? clSilver : clWindow));
    Paint(cboAccNo, QPalette::Base, ToQColor(state.silver.count("cboAccNo") ? clSilver : clWindow));
    txtProdCode->setReadOnly(state.readOnly.count("txtProdCode") != 0);
    // Follows the flags above so that they cannot overwrite what the side lock sets.
    ApplySideLock();
    // These actions are disabled on each pass, whatever the computed state holds, so enabling one
    // elsewhere lasts just until the next UpdateControls.
    for (const char* action :
         {"actNormal",    "actMarket",  "delBuy",      "actStop",  "actOco",     "actClosePos",
          "delSell",      "delAll",     "actBuy",      "actSell",  "actFunc1",   "actFunc2",
          "actFunc3",     "actFunc4",   "actFunc5",    "actFunc6", "actConfirm", "actChangeText",
          "actChangeTab", "actDigitUp", "actDigitDown"})
        Actions().Find(action)->SetEnabled(false);
    UpdateHotKeyCaptions();
}
