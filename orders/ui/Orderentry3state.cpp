// The entry window's state that follows other controls or the product store:
// the grey of locked fields, the stop list's price, the stock order options,
// the caption and controls that wait for the product's data, and the prices
// a dragged What-If marker of the linked order chart hands back.
#include "orders/ui/Orderentry3.h"

#include "core/Commondata.h"
#include "core/Rights.h"
#include "links/Pricedata.h"
#include "links/Pricetext.h"
#include "links/Pricewatch.h"
#include "links/Valuetext.h"
#include "orders/ui/Formlayout.h"
#include "orders/ui/Sideradios.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Convert.h"
#include "shell/ui/Fanoutevents.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <initializer_list>

using namespace qm::gui;

namespace {

// Wide enough for "UpTriggerLmt" and "Stop Market".
constexpr int kStopListWidth = 90;

} // namespace

void TfrmOrderEntry3::PaintLockedFields(bool accountOpen)
{
    const bool accountGrey = chkLockAccNo->isChecked() || !accountOpen;
    Paint(cboAccNo, QPalette::Base, ToQColor(accountGrey ? clSilver : clWindow));
    Paint(txtProdCode, QPalette::Base, ToQColor(chkLockId->isChecked() ? clSilver : clWindow));
}

void TfrmOrderEntry3::SetUpStopList()
{
    cboStopOrder->view()->setMinimumWidth(kStopListWidth);
    connect(cboStopOrder, &QComboBox::activated, this, [this] { TakeStopPriceFromPrice(); });
}

void TfrmOrderEntry3::TakeStopPriceFromPrice()
{
    const TProduct* product = FindProduct(qm::wm::ProductCode(product_.c_str()).code);
    const std::string price = txtPrice->text().toStdString();
    if (product == nullptr || !txtStopPrice->text().isEmpty() || !IsPriceText(price, product->Decimals) ||
        PriceTextToInt(price, product->Decimals) == 0)
        return;
    txtStopPrice->setText(txtPrice->text());
}

void TfrmOrderEntry3::ResetStockFields()
{
    if (!HasRight(Right::Securities))
        return;
    for (QComboBox* list : {cboOrderType, cboOrigin, cboHedge})
        list->setCurrentIndex(0);
    cboShortSell->setCurrentIndex(1);
    chkAllNothing->setChecked(false);
}

void TfrmOrderEntry3::PriceReadyUpdate()
{
    UpdateCaption();
    UpdateControls();
}

void TfrmOrderEntry3::RefreshMarketPrices()
{
    if (!ProductUpdated(product_))
        return;
    if (SelectedCondition() == ocBullBear && chkBBMarket->isChecked())
        UpdateBBMarketPrice();
    if (refreshPending_) {
        refreshPending_ = false;
        UpdateControls();
    }
    if (nameMissing_)
        UpdateCaption();
}

// A bull-and-bear order at the market keeps the market's price: a drag of
// its price only redraws the marker.
void TfrmOrderEntry3::TakeChartOrder(const TAccOrder& order)
{
    const TProduct* product = FindProduct(order.ProdCode);
    if (product == nullptr)
        return;
    const int32_t decimals = product->Decimals;
    const std::string typed = txtPrice->text().toStdString();
    const bool typedPrice = IsPriceText(typed, decimals);
    if (chkBBMarket->isEnabled() && chkBBMarket->isChecked() &&
        (!typedPrice || PriceTextToInt(typed, decimals) != order.Price)) {
        RefreshPreview(false);
        return;
    }
    const auto text = [product, decimals](int32_t price) {
        return FromUtf8(FormatPrice(price, decimals, GetProductTick(*product)));
    };
    txtPrice->setText(text(order.Price));
    const int32_t code = SelectedCondition();
    if (code == ocNormal && chkStopOrder->isChecked())
        txtStopPrice->setText(text(order.StopPrice));
    if (code == ocHigherToSend || code == ocLowerToSend || code == ocEnhancedStop)
        txtStopLevel->setText(text(order.StopPrice));
    // The OCO's stop stays on its side of the limit price.
    if (code == ocOco && rgpOCOBuySell->ItemIndex() == 0)
        txtOCOLevel->setText(text(std::max(order.UpLevel, order.Price)));
    else if (code == ocOco && rgpOCOBuySell->ItemIndex() == 1)
        txtOCOLevel->setText(text(std::min(order.DownLevel, order.Price)));
    RefreshPreview(false);
}
