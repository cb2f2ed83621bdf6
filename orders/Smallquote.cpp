/*
 * Turns a product's current figures into the texts of a quote table, and a click in its depth back
 * into a price and a quantity. The cell text serves only to reject blank or zero cells; the
 * numbers are read from the product again. SmallClickQty then replaces a quantity of 0, as the
 * price columns give, with a default and applies the limit.
 */
#include "orders/Smallquote.h"

#include "core/Options.h"
#include "links/Pricedata.h"
#include "links/Pricetext.h"
#include "links/Valuetext.h"

#include <algorithm>
#include <cstdlib>

namespace {

const TProduct* ProductOf(const std::string& code)
{
    char key[kCodeSize];
    qm::CopyCode(key, code.c_str());
    return code.empty() ? nullptr : FindProduct(key);
}

const TProduct* QuotedProduct(const std::string& code)
{
    const TProduct* product = ProductOf(code);
    if (product == nullptr || !IsTradeClassEnabled(product->InstrumentCode, product->ProductType))
        return nullptr;
    return product;
}

std::string ShortQty(int32_t qty)
{
    // Negative quantities become 0 first; cast directly, -1 would show as 4294967295.
    return ValueShortStr(static_cast<uint32_t>(std::max(qty, 0)));
}

} // namespace

TSmallQuote SmallQuoteOf(const std::string& code)
{
    TSmallQuote quote;
    const TProduct* p = QuotedProduct(code);
    if (p == nullptr)
        return quote;
    const int32_t decimals = p->Decimals;
    quote.open = PriceStr(p->OpenPrice, decimals);
    quote.high = PriceStr(p->HighPrice, decimals);
    quote.low = PriceStr(p->LowPrice, decimals);
    quote.close = PriceStr(p->PrevClose, decimals);
    quote.volume = Int64ShortStr(p->Volume);
    quote.turnover = Int64ShortStr(p->Turnover);
    const int32_t last = p->TradePrice[0];
    // Without a trade or a previous close both texts stay empty, which also avoids dividing by 0.
    // A last price of 1010 against 1000 gives a change of 10 and a ratio of 0.01.
    if (last != 0 && p->PrevClose != 0) {
        quote.change = FormatPrice(last - p->PrevClose, decimals, GetProductTick(*p));
        quote.perChg = PercentStr1(static_cast<double>(last) / p->PrevClose - 1);
    }
    for (size_t level = 0; level < quote.depth.size(); ++level) {
        auto& row = quote.depth[level];
        row[0] = ShortQty(p->BidQty[level]);
        row[1] = PriceStr(p->BidPrice[level], decimals);
        row[2] = PriceStr(p->AskPrice[level], decimals);
        row[3] = ShortQty(p->AskQty[level]);
        row[4] = PriceStr(p->TradePrice[level], decimals);
        row[5] = ShortQty(p->TradeQty[level]);
    }
    return quote;
}

bool PickFromSmallDepth(const std::string& code, int32_t column, int32_t level, const std::string& cellText,
                        int32_t* price, int64_t* qty)
{
    if (column < 0 || column > 3 || level < 0 || level > 4 || std::strtod(cellText.c_str(), nullptr) == 0)
        return false;
    const TProduct* p = ProductOf(code);
    if (p == nullptr)
        return false;
    const bool ask = column >= 2;
    *price = ask ? p->AskPrice[level] : p->BidPrice[level];
    *qty = 0;
    // With bid quantities 3, 4 and 5, a click on level 1 gives 3 + 4 = 7.
    if (column == 0 || column == 3)
        for (int32_t i = 0; i <= level; ++i)
            *qty += ask ? p->AskQty[i] : p->BidQty[i];
    return true;
}

int64_t SmallClickQty(int64_t clicked, int32_t lot)
{
    // The lot is widened to 64 bits before multiplying. With lot 100, MaxSnapQty 5 and MaxQty 3, a
    // click of 0 gives 500, held to 300.
    const int64_t qty = clicked != 0 ? clicked : int64_t{lot} * OrderRequest.MaxSnapQty;
    const int64_t limit = int64_t{lot} * OrderRequest.MaxQty;
    return OrderRequest.MaxQty != 0 && limit < qty ? limit : qty;
}
