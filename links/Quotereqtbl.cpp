/*
 * Turns the shared quote-request list into text rows for one product. SetProduct rebuilds at once,
 * while Refresh rebuilds only when the list's change flag is up. Both go through Rebuild, which
 * lowers the flag after reading the list.
 */
#include "links/Quotereqtbl.h"

#include <cstring>

#include "core/Kvttimer.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "links/Quotereqdata.h"

namespace {

std::string QuoteQtyText(int32_t qty)
{
    return qty == 0 ? std::string("*") : std::to_string(qty);
}

} // namespace

TQuoteReqTbl::Row TQuoteReqTbl::Headers()
{
    return {GetLangText(txt::QuoteListTime), GetLangText(txt::QuoteListId), GetLangText(txt::QuoteListBid),
            GetLangText(txt::QuoteListAsk)};
}

void TQuoteReqTbl::SetProduct(const char* product)
{
    std::memset(product_, 0, sizeof product_);
    std::strncpy(product_, product, sizeof product_);
    Rebuild();
}

bool TQuoteReqTbl::Refresh()
{
    TQuoteReqList* list = QuoteReqList();
    if (!list || !list->IsStructureChanged())
        return false;
    Rebuild();
    return true;
}

void TQuoteReqTbl::Rebuild()
{
    // Without a list the grid still keeps its one empty row.
    rows_.assign(1, Row{});
    TQuoteReqList* list = QuoteReqList();
    if (!list)
        return;
    rows_.clear();
    for (int32_t i = 0; i < list->Count(); ++i) {
        const TQuoteReqData& request = *list->At(i);
        // Both codes are padded with zeros, so comparing all 16 bytes is an exact match that needs
        // no terminator.
        if (std::memcmp(request.ProdCode, product_, sizeof product_) != 0)
            continue;
        char time[16];
        FormatTime(request.Time, time, sizeof time);
        // A side blanks the opposite column: 'S' with 7 gives "" and "7", while side 0 with 3
        // gives "3" twice.
        rows_.push_back({time,
                         std::string(request.ProdCode, strnlen(request.ProdCode, sizeof request.ProdCode)),
                         request.BuySell == 'S' ? std::string() : QuoteQtyText(request.Qty),
                         request.BuySell == 'B' ? std::string() : QuoteQtyText(request.Qty)});
    }
    if (rows_.empty())
        rows_.push_back(Row{});
    list->ClearStructureChanged();
}
