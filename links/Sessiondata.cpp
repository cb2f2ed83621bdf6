/*
 * Empties the per-user stores, resetting the product-complete flag and the price requests together
 * with the price lists.
 */
#include "links/Sessiondata.h"

#include "links/Clientlog.h"
#include "links/Longpricedata.h"
#include "links/Pricedata.h"
#include "links/Pricereq.h"

namespace {

template <class List> void Empty(List* list)
{
    // A list that does not exist is skipped, and the result of clearing is not passed on.
    if (list)
        (void)list->ClearList();
}

} // namespace

void ClearSessionPriceData()
{
    Empty(PriceList.get());
    Empty(OptionList.get());
    Empty(LinkedCodeList.get());
    ClearTradeClasses();
    Empty(CataGroupDataList.get());
    Empty(CatagoryDataList.get());
    ProductDataComplete = 0;
    ResetPriceRequests();
    ResetLongPriceRequests();
}

void ClearTradeClasses()
{
    Empty(TradeClassList.get());
}

void ClearAETradeData()
{
    Empty(AeTradeList.get());
    Empty(ConfTradeList.get());
}
