/*
 * Turns a click or command on a position table row into a report window, a pay-out window, quote
 * requests or a hand-over to the order tickets. The table supplies the selected product, and the
 * global ClientAcc supplies the position record and the account number. PosCellAction passes the
 * Id column on to PosPickHandOver. In both, a true result tells the caller to use the filled pick,
 * while reports open directly and return false.
 */
#include "accounts/Poscell.h"

#include "accounts/Netpostbl.h"
#include "accounts/Postbl.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Clientacc.h"
#include "links/Multireq.h"
#include "links/Pricedata.h"
#include "orders/Orderchecks.h"
#include "services/Shareddlgs.h"
#include "services/Webopeners.h"

#include <cstring>
#include <utility>
#include <vector>

namespace {

// A product missing from the store counts as no option, so callers need no null check of their
// own.
bool IsOptionProduct(const char* code16)
{
    const TProduct* product = FindProduct(code16);
    return product != nullptr && (product->ProductType == 2 || product->ProductType == 5);
}

} // namespace

bool PosPickHandOver(const TPosTbl& table, TPosHandOver& pick)
{
    // The pick is reset first, so nothing of an earlier hand-over survives. On a false return it
    // may still hold the code and must not be used.
    pick = {};
    if (ClientAcc.AccPosList == nullptr || table.GetSelectedProduct(pick.code) != 0)
        return false;
    if (!WindowOptions.PosPasteNetQty)
        return true;
    const auto* record = static_cast<const TAccPos*>(ClientAcc.AccPosList->FindRecord(pick.code));
    if (record == nullptr)
        return false;
    char side = 'B';
    int64_t q = 0;
    GetNetPosition(*record, &side, &q, nullptr);
    // OpenOrderQty takes the side of the position and counts the orders against it. A net long of
    // 10 with 3 working to sell leaves 7, and a rest of exactly 0 is still handed over.
    const int64_t rest = q - OpenOrderQty(pick.code, side);
    if (rest < 0) {
        QueuePopupMsg(GetLangText(txt::PasteExceedsPosition), GetLangText(txt::PositionCloseClosePosition));
        return false;
    }
    pick.quantity = static_cast<int32_t>(rest);
    pick.side = side;
    pick.keepQuantity = true;
    return true;
}

bool PosCellAction(const TPosTbl& table, int32_t col, TPosHandOver& pick)
{
    const std::vector<int32_t>& columns = table.Columns();
    char code[16] = {};
    if (col < 0 || col >= static_cast<int32_t>(columns.size()) || table.GetSelectedProduct(code) != 0)
        return false;
    // One byte longer than the code, so a code that fills all 16 characters still ends in a zero.
    char product[17] = {};
    std::memcpy(product, code, sizeof code);
    // The click gives a position in the table's column list, which is translated here to the
    // column's id.
    switch (columns[col]) {
    case poscol::pcId:
        return PosPickHandOver(table, pick);
    case poscol::pcDayLong:
        qm::wm::ShowTradePrice(product, 'B');
        return false;
    case poscol::pcDayShort:
        qm::wm::ShowTradePrice(product, 'S');
        return false;
    case poscol::pcPrev:
        if (HasRight(Right::OpenTradeReport)) {
            char account[17] = {};
            std::memcpy(account, ClientAcc.AccNo, sizeof ClientAcc.AccNo);
            OpenOpenTradeReport(account, product, "");
        }
        return false;
    default:
        return false;
    }
}

bool NetPosPickHandOver(const TNetPosTbl& table, TPosHandOver& pick)
{
    pick = {};
    return ClientAcc.AccPosList != nullptr && table.GetSelectedProduct(pick.code) == 0;
}

bool ShowOptionPayOut(const TPosTbl& table)
{
    char code[16];
    if (ClientAcc.AccPosList == nullptr || table.GetSelectedProduct(code) != 0 || !IsOptionProduct(code))
        return false;
    char product[17] = {};
    std::memcpy(product, code, sizeof code);
    // The result says that the selection is an option, not that a window appeared, since the
    // default opener does nothing.
    OptionPayOutOpener->Open(product);
    return true;
}

void RequestOptionPositionQuotes()
{
    TAccPosList* list = ClientAcc.AccPosList.get();
    if (list == nullptr)
        return;
    for (int32_t i = 0; i < list->Count(); ++i) {
        const auto* pos = static_cast<const TAccPos*>(list->At(i));
        if (pos == nullptr || !IsOptionProduct(pos->ProdCode))
            continue;
        // Cleared for every position, so a shorter code keeps nothing of the previous one. The
        // result of the request is dropped, and a failure does not stop the remaining positions.
        char product[17] = {};
        std::memcpy(product, pos->ProdCode, sizeof pos->ProdCode);
        (void)SendQuoteReq(product, 0, 0);
    }
}
