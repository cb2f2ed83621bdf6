/*
 * Builds the text rows of the position table from the current account's position list and the
 * product store, and turns a selected row back into a product to close its position. Refresh
 * rebuilds the rows and UpdateChanged rewrites single ones in place, both through FillRow. A row
 * keeps only its texts, so RowCode works the product code back out of the first cell, and the
 * lookup, the selection and the close depend on that. Row numbers passed in and out are grid rows,
 * with 0 for the titles, so data row r lives in rows_[r - 1]. Until SetupGrid has run, the covered
 * column stays hidden.
 */
#include "accounts/Netpostbl.h"

#include "accounts/Tblrows.h"

#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Clientacc.h"
#include "links/Multireq.h"
#include "links/Pricedata.h"
#include "links/Pricetext.h"
#include "links/Replymsg.h"
#include "links/Valuetext.h"
#include "orders/Orderchecks.h"
#include "orders/Orderconfirm.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <strings.h>

namespace {

// Indexed by TNetPosColumn, so the order here must follow that enum.
constexpr TextId kNetPosTitleIds[kNetPosColumnCount] = {txt::NetPositionId,   txt::NetPositionPrev,
                                                        txt::NetPositionLong, txt::NetPositionShort,
                                                        txt::NetPositionNet,  txt::NetPositionCovered};

std::string Upper(std::string text)
{
    // The unsigned char parameter matters: toupper is undefined for negative char values, which
    // bytes above 127 can be.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// The code of the first product whose short name is the text.
std::string CodeOfShortName(const std::string& name)
{
    if (PriceList == nullptr || name.empty())
        return "";
    for (int32_t i = 0; i < PriceList->Count(); ++i) {
        const auto* p = static_cast<const TProduct*>(PriceList->At(i));
        // The searched name is cut to 40 characters before the compare. Where products share a
        // short name, the one earliest in the list wins.
        if (p != nullptr && FieldText(p->ShortName, sizeof p->ShortName) == name.substr(0, 40))
            return FieldText(p->ProductCode, sizeof p->ProductCode);
    }
    return "";
}

} // namespace

TNetPosTbl::TNetPosTbl()
{
    // One blank row stands for an empty table, here and in Refresh, so the data row count is at
    // least 1.
    rows_.resize(1);
}

void TNetPosTbl::SetupGrid()
{
    showCovered_ = HasRight(Right::OptionPositions) && !HasRight(Right::HideCoveredColumn);
}

std::vector<int32_t> TNetPosTbl::Columns() const
{
    // Returns column ids in display order. Once columns are left out, a grid position no longer
    // equals its id: in net-only mode position 1 is ncNet, whose id is 4.
    std::vector<int32_t> ids{ncId};
    if (WindowOptions.NetPosColMode == 0)
        ids.insert(ids.end(), {ncPrev, ncLong, ncShort});
    ids.push_back(ncNet);
    if (showCovered_)
        ids.push_back(ncCovered);
    return ids;
}

std::string TNetPosTbl::Title(int32_t id) const
{
    return id >= 0 && id < kNetPosColumnCount ? GetLangText(kNetPosTitleIds[id]) : "";
}

void TNetPosTbl::SetColumnMode(bool showCode)
{
    showCode_ = showCode;
    Refresh();
}

TNetPosTbl::Row TNetPosTbl::FillRow(int32_t index) const
{
    // The row always has the cells of every column, shown or not, indexed by id; Columns picks
    // from them later. A null record gives a blank row.
    Row row;
    const auto* pos = static_cast<const TAccPos*>(ClientAcc.AccPosList->At(index));
    if (pos == nullptr)
        return row;
    const TProduct* p = FindProduct(pos->ProdCode);
    const double m = GetTradeClassMultiplierByCode(pos->ProdCode);
    const std::string code = FieldText(pos->ProdCode, sizeof pos->ProdCode);
    // A product absent from the store shows its code even in name mode. RowCode has to recognise
    // this case.
    if (showCode_ || p == nullptr)
        row[ncId] = code;
    else
        row[ncId] = FieldText(p->ShortName, sizeof p->ShortName);
    char side = 'B';
    int64_t q = 0;
    GetNetPosition(*pos, &side, &q, nullptr);
    auto optional = [m](int64_t qty) { return qty == 0 ? std::string() : ScaledQtyStr(qty, m); };
    // The in/out quantity carries its sign in a separate side field. With PrevQty 1000, InOutQty
    // 400 and side 'S' the previous column stands for 600. Widening to 64 bits comes before the
    // negation and the sum.
    const int64_t inOut = pos->InOutSide == 'S' ? -int64_t{pos->InOutQty} : int64_t{pos->InOutQty};
    row[ncPrev] = optional(int64_t{pos->PrevQty} + inOut);
    row[ncLong] = optional(pos->DayLong);
    row[ncShort] = optional(pos->DayShort);
    // GetNetPosition delivers side and quantity apart, so a short of 400 becomes -400 here. Unlike
    // the columns before it, net and covered show a zero instead of a blank.
    row[ncNet] = ScaledQtyStr(side == 'S' ? -q : q, m);
    row[ncCovered] = ScaledQtyStr(pos->CoveredQty, m);
    return row;
}

void TNetPosTbl::Refresh()
{
    if (ClientAcc.AccPosList == nullptr)
        return;
    rows_.clear();
    for (int32_t i = 0; i < ClientAcc.AccPosList->Count(); ++i) {
        const auto* pos = static_cast<const TAccPos*>(ClientAcc.AccPosList->At(i));
        int64_t q = 0;
        if (pos == nullptr)
            continue;
        GetNetPosition(*pos, nullptr, &q, nullptr);
        // Skipped records make row numbers differ from list indexes, so other methods must look a
        // position up by product code.
        if (!(hideFlatRows && q == 0))
            rows_.push_back(FillRow(i));
    }
    if (rows_.empty())
        rows_.resize(1);
}

bool TNetPosTbl::UpdateChanged(bool priceChange)
{
    TAccPosList* list = ClientAcc.AccPosList.get();
    if (PriceList == nullptr || list == nullptr || (!list->IsChanged() && !PriceList->IsChanged()))
        return false;
    // With flat rows hidden, a changed quantity can make a row appear or vanish, which rewriting
    // in place cannot express. This path leaves currentRow as it was.
    if (list->IsStructureChanged() || hideFlatRows) {
        Refresh();
        return true;
    }
    int32_t focusRow = -1;
    bool written = false;
    for (int32_t i = 0; i < list->Count(); ++i) {
        const auto* pos = static_cast<const TAccPos*>(list->At(i));
        if (pos == nullptr)
            continue;
        const bool positionUpdated = list->IsUpdated(i) > 0;
        // A row is also rewritten when only its product record changed, since the name and the
        // multiplier come from there.
        if (!positionUpdated && PriceList->IsUpdatedByKey(pos->ProdCode) <= 0)
            continue;
        // For a product without a row this can be the last blank row, which is then filled.
        const int32_t row = FindRow(pos->ProdCode);
        if (row < 1)
            continue;
        rows_[row - 1] = FillRow(i);
        written = true;
        if (positionUpdated)
            focusRow = row;
    }
    // If several positions changed in one pass, the one latest in the list gets the selection.
    if (!WindowOptions.FocusRowOff && !priceChange && focusRow > 0)
        currentRow = focusRow;
    return written;
}

std::string TNetPosTbl::Cell(int32_t col, int32_t row) const
{
    const std::vector<int32_t> ids = Columns();
    if (col < 0 || col >= static_cast<int32_t>(ids.size()) || row < 0 || row > DataRowCount())
        return "";
    // The grid position is translated to a column id first, because rows_ is indexed by id.
    return row == 0 ? Title(ids[col]) : rows_[row - 1][ids[col]];
}

std::string TNetPosTbl::RowCode(const Row& row) const
{
    // In name mode the text is tried as a short name first and as a code second. The second
    // reading counts only if the store lacks that product, because FillRow would have shown a
    // known product by its name.
    const std::string id = row[ncId];
    if (showCode_ || id.empty())
        return Upper(CutMissingMark(id)).substr(0, 16);
    const std::string code = CodeOfShortName(id);
    if (!code.empty())
        return code;
    // A missing product shows its code in place of the name.
    char key[kCodeSize];
    qm::CopyCode(key, id.c_str());
    return FindProduct(key) == nullptr ? Upper(id).substr(0, 16) : "";
}

int TNetPosTbl::GetSelectedProduct(char (&code)[16]) const
{
    if (currentRow < 1 || currentRow > DataRowCount())
        return -1;
    const std::string text = RowCode(rows_[currentRow - 1]);
    if (text.empty())
        return -1;
    // The rest of the array is zero-filled, but a 16-character code fills it completely and leaves
    // no terminator.
    std::memset(code, 0, sizeof code);
    std::memcpy(code, text.data(), std::min<size_t>(text.size(), sizeof code));
    return 0;
}

std::string TNetPosTbl::Hint(int32_t row) const
{
    if (row < 1 || row > DataRowCount() || ClientAcc.AccPosList == nullptr || PriceList == nullptr)
        return "";
    const std::string& id = rows_[row - 1][ncId];
    if (!showCode_)
        return CodeOfShortName(id);
    char key[kCodeSize];
    qm::CopyCode(key, Upper(CutMissingMark(id)).c_str());
    const TProduct* p = FindProduct(key);
    return p != nullptr ? FieldText(p->ProductName, sizeof p->ProductName) : "";
}

// Compares codes without regard to case. Rows whose text yields no code are passed over, and the
// blank row is only the fallback after the whole table was searched.
int32_t TNetPosTbl::FindRow(const char* code) const
{
    const std::string wanted = FieldText(code, 16);
    int32_t lastEmpty = -1;
    for (int32_t r = 0; r < DataRowCount(); ++r) {
        if (rows_[r][ncId].empty()) {
            lastEmpty = r + 1;
            continue;
        }
        const std::string rowCode = RowCode(rows_[r]);
        if (!rowCode.empty() && strncasecmp(rowCode.c_str(), wanted.c_str(), 16) == 0 &&
            rowCode.size() == wanted.size())
            return r + 1;
    }
    return lastEmpty;
}

int TNetPosTbl::CloseAtMarket()
{
    char code[16];
    if (ClientAcc.AccPosList == nullptr || GetSelectedProduct(code) != 0)
        return -1;
    // Looked up by code, as the selected row number is no index into the position list.
    const auto* pos = static_cast<const TAccPos*>(ClientAcc.AccPosList->FindRecord(code));
    if (pos == nullptr)
        return -1;
    char side = 'B';
    int64_t q = 0;
    GetNetPosition(*pos, &side, &q, nullptr);
    if (q == 0)
        return -1;
    if (OpenOrderQty(code, side) > 0) {
        QueuePopupMsg(GetLangText(txt::SomeOrdersToClose), GetLangText(txt::PositionCloseClosePosition));
        return -1;
    }
    // Starts from zeros, so the fields not set below go out as 0.
    TAccOrder order{};
    std::memcpy(order.ProdCode, code, sizeof order.ProdCode);
    order.BuySell = OppositeSide(side);
    // Without a hit price the close ends here, before the user is asked to confirm anything.
    if (GetHitPrice(code, order.BuySell, &order.Price) != 0)
        return -1;
    order.Qty = static_cast<int32_t>(q);
    order.DecInPrice = GetProductDecimals(code);
    // The user's confirmation comes first; if it is refused, the short-sell check does not run.
    // Either one stops the request before it is queued.
    if (!ConfirmRequest(1, ClientAcc.AccNo, order) || CheckShortSell(order))
        return -1;
    return AddReq(1, ClientAcc.AccNo, order, 0, 0, nullptr, 0) >= 0 ? 0 : -1;
}
