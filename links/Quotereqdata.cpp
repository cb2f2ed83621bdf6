/*
 * Owns the one global quote-request list behind free functions. InitQuoteReqData must run before
 * AddQuoteRequest can store anything, and the grid reads the records and their change flag through
 * QuoteReqList.
 */
#include "links/Quotereqdata.h"

#include <cstring>
#include <ctime>
#include <memory>
#include <new>

namespace {

std::unique_ptr<TQuoteReqList> gQuoteReqList;

} // namespace

TQuoteReqList* QuoteReqList()
{
    return gQuoteReqList.get();
}

int InitQuoteReqData()
{
    gQuoteReqList.reset(new (std::nothrow) TQuoteReqList(kQuoteReqCapacity, 0));
    return gQuoteReqList ? 0 : -1;
}

void FreeQuoteReqData()
{
    gQuoteReqList.reset();
}

int AddQuoteRequest(const char* product, int32_t qty, char side, int32_t now)
{
    if (!gQuoteReqList)
        return -1;
    // Making room before the append keeps the count at 100 at most.
    if (gQuoteReqList->Count() >= kQuoteReqCapacity)
        gQuoteReqList->Delete(0);
    TQuoteReqData request{};
    request.Time = now;
    request.Qty = qty;
    // strncpy fills the rest with zeros, which the grid's 16-byte comparison relies on.
    std::strncpy(request.ProdCode, product, sizeof request.ProdCode);
    request.BuySell = side;
    TQuoteReqData* slot = gQuoteReqList->AppendEmpty();
    if (!slot)
        return -1;
    *slot = request;
    // TQuoteReqTbl::Refresh polls this flag; without it the new request would stay unseen.
    gQuoteReqList->MarkStructureChanged();
    return 0;
}

int AddQuoteRequest(const char* product, int32_t qty, char side)
{
    return AddQuoteRequest(product, qty, side, static_cast<int32_t>(std::time(nullptr)));
}
