/*
 * Works out the quantities that entry forms offer: what the buying power affords, and what a
 * product hand-over fills in. AccountMaxQty gathers the account summary, the product and the
 * currency rate, and MaxAffordableQty does the arithmetic on plain numbers. A missing rate travels
 * as 0, which makes the cost 0 and so ends as no quantity.
 */
#include "orders/Maxqty.h"

#include "core/Commondata.h"
#include "core/Options.h"
#include "links/Accvalue.h"
#include "links/Ccyrate.h"
#include "links/Clientacc.h"
#include "links/Pricedata.h"
#include "orders/Ordertexts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

std::optional<int64_t> MaxAffordableQty(double funds, double price, double contractSize, double rate,
                                        int32_t lotSize)
{
    // The negated comparison also turns away NaN, which compares false with everything.
    if (!(funds > 0) || IsNoValue(funds))
        return std::nullopt;
    const double cost = price * contractSize * rate;
    if (!(cost > 0) || !std::isfinite(cost))
        return std::nullopt;
    const double units = funds / cost;
    // A decimal price has no exact double: funds of 0.7 at 0.1 divide to
    // 6.999...; a quotient a few units in the last place short of a whole
    // number is that number.
    const double whole =
        std::min(std::floor(units + units * 1e-13), static_cast<double>(qm::ordertext::kMaxOrderQty));
    // The cap comes before this cast because converting a double beyond the range of int64_t is
    // undefined. Lots are rounded afterwards, so 999999999 in lots of 1000 gives 999999000.
    const auto qty = static_cast<int64_t>(whole);
    return lotSize > 0 ? qty - qty % lotSize : qty;
}

double ProductToAccountRate(const TProduct& product)
{
    const TAccInfo* info = ClientAcc.Info();
    const char* accountCcy = info != nullptr && info->BaseCcy[0] != 0 ? info->BaseCcy : product.Currency;
    double rate = 0;
    return GetCcyRate(accountCcy, product.Currency, &rate, false) == 0 ? rate : 0;
}

std::optional<int64_t> AccountMaxQty(const std::string& typedCode, const std::string& priceText)
{
    if (ClientAcc.AccNo[0] == 0)
        return std::nullopt;
    char key[kCodeSize];
    qm::CopyCode(key, typedCode.c_str());
    const TProduct* product = FindProduct(key);
    if (product == nullptr)
        return std::nullopt;
    TAccSummary summary{};
    ClientAcc.CalcAccSummary(summary);
    return MaxAffordableQty(summary.BuyingPower, std::strtod(priceText.c_str(), nullptr),
                            product->ContractSize, ProductToAccountRate(*product), product->LotSize);
}

int64_t HandedOverQty(int32_t qty, int32_t lotSize)
{
    const int64_t lot = lotSize;
    int64_t handed = qty != 0 ? qty : (OrderRequest.MaxSnapQty != 0 ? OrderRequest.MaxSnapQty * lot : 0);
    // The limit binds a handed quantity as well as a snap one: 5 snap lots of 1000 under a limit
    // of 3 lots give 3000.
    if (OrderRequest.MaxQty != 0)
        handed = std::min<int64_t>(handed, OrderRequest.MaxQty * lot);
    return std::clamp<int64_t>(handed, 0, qm::ordertext::kMaxOrderQty);
}
