/*
 * Moves the text of one edit by one step of the product's tick. The field picks the route: levels
 * are spun as prices of their own, while offsets and tolerances go through StepPriceEditFrom with
 * the price whose tick applies, a side and a lower bound.
 */
#include "orders/Conditionspin.h"

#include "links/Pricedata.h"
#include "links/Pricetext.h"
#include "links/Valuetext.h"
#include "orders/Orderchecks.h"

#include <climits>

bool StepConditionField(TConditionField field, std::string& text, int32_t direction, const char* code,
                        const TConditionSpinBases& bases)
{
    const TProduct* product = FindProduct(code);
    if (product == nullptr)
        return false;
    const int32_t decimals = product->Decimals;
    // Text that is no price counts as 0, so a half-typed base does not stop the arrow.
    const auto priceOf = [decimals](const std::string& value) {
        return IsPriceText(value, decimals) ? PriceTextToInt(value, decimals) : 0;
    };
    switch (field) {
    case TConditionField::StopPrice:
    case TConditionField::StopLevel:
    case TConditionField::OcoLevel:
        SpinPriceEdit(text, direction, code, priceOf(bases.price));
        return true;
    case TConditionField::OcoTol:
        StepPriceEditFrom(text, priceOf(bases.ocoLevel), bases.ocoSell, direction, code, 0, INT32_MAX);
        return true;
    case TConditionField::StopTol:
    case TConditionField::TrailStep:
        // The trailing step may not reach 0: from 0.05 with a tick of 0.05, a step down would give
        // 0, below the bound of 1, so the text stays.
        StepPriceEditFrom(text, priceOf(bases.stopLevel), bases.stopSell, direction, code,
                          field == TConditionField::TrailStep ? 1 : 0, INT32_MAX);
        return true;
    case TConditionField::Profit:
    case TConditionField::Loss:
    case TConditionField::LossTol:
    case TConditionField::OpenTol: {
        int32_t base = priceOf(bases.price);
        if (bases.bbMarket && GetDefaultOrderPrice(product->ProductCode, 'B', &base, 0) != 0)
            return false;
        const bool tolerance = field == TConditionField::LossTol || field == TConditionField::OpenTol;
        StepPriceEditFrom(text, base, false, direction, code, tolerance ? 0 : 1, INT32_MAX);
        return true;
    }
    }
    return false;
}
