/*
 * Builds the cash balance grid of the current account, one row per currency, with the cash also
 * converted to the base currency. Refresh rebuilds the rows from the global balance list,
 * UpdateChanged rewrites those whose balance or rate is marked, and Cell, sorting and the HTML
 * export work on the stored texts. A row keeps its texts by column id, and columns_ only says
 * which are shown and in what order. Grid row 0 is the title, so data row n is rows_[n - 1].
 */
#include "accounts/Baltbl.h"

#include "accounts/Postbl.h"
#include "accounts/Tblrows.h"
#include "core/Commondata.h"
#include "core/Langtext.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Ccyrate.h"
#include "links/Clientacc.h"
#include "links/Pricedata.h"
#include "links/Valuetext.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Indexed by column id, so the order must match the ids; otherwise a title would stand over
// another column's values.
constexpr TextId kBalTitleIds[kBalColumnCount] = {
    txt::BalanceCcy,  txt::BalanceCash,   txt::Unsettle,         txt::CashBf,      txt::TodayInOut,
    txt::Unpresented, txt::WithdrawalReq, txt::BalanceRefFxRate, txt::CashBaseCcy, txt::Trans};

} // namespace

std::string BalColumnTitle(int32_t id)
{
    return id >= 0 && id < kBalColumnCount ? GetLangText(kBalTitleIds[id]) : "";
}

TBalTbl::TBalTbl()
{
    DefaultColumns();
    // The grid keeps one blank data row even without balances, as Refresh does too. That is why
    // balanceCount_ is kept apart from the number of rows.
    rows_.resize(1);
}

void TBalTbl::SetupGrid()
{
    showWithdrawal_ = HasRight(Right::CashWithdrawal);
    DefaultColumns();
}

void TBalTbl::DefaultColumns()
{
    defaultColumns_ = {bcCcy, bcCashBf, bcUnsettled, bcTodayInOut};
    if (showWithdrawal_)
        defaultColumns_.push_back(bcWithdrawalReq);
    defaultColumns_.insert(defaultColumns_.end(), {bcCash, bcUnpresented, bcFxRate, bcCashBase});
    // This also replaces the columns in use, so a user's choice must be set after SetupGrid or it
    // is lost.
    columns_ = defaultColumns_;
    lockCount = 1;
}

// Takes the ids in the given order, up to the number of columns. If nothing is left, the defaults
// come back, so the grid is not left without columns.
void TBalTbl::SetColumns(const std::vector<int32_t>& ids, bool dropWithdrawal)
{
    std::vector<int32_t> chosen;
    for (int32_t id : ids) {
        if (chosen.size() == kBalColumnCount)
            break;
        if (!(id == bcWithdrawalReq && dropWithdrawal && !showWithdrawal_))
            chosen.push_back(id);
    }
    if (chosen.empty())
        DefaultColumns();
    else
        columns_ = std::move(chosen);
}

int32_t TBalTbl::PosOfColumn(int32_t id) const
{
    const auto it = std::find(columns_.begin(), columns_.end(), id);
    return it == columns_.end() ? -1 : static_cast<int32_t>(it - columns_.begin());
}

// The index is the place in the balance list and the row the place in the grid; the two differ
// once the grid is sorted.
void TBalTbl::FillRow(int32_t index, int32_t row)
{
    const TAccInfo* info = ClientAcc.Info();
    if (row < 1 || row > DataRowCount() || info == nullptr || ClientAcc.AccBalList == nullptr)
        return;
    const auto* bal = static_cast<const TAccBal*>(ClientAcc.AccBalList->At(index));
    if (bal == nullptr)
        return;
    const double cash = GetBalanceValue(*bal);
    // The sign of the cash picks which of the currency's two rates applies; zero goes with
    // negative cash.
    const double rate = ConversionRateToBase(info->BaseCcy, bal->Ccy, cash > 0);
    Row& cells = rows_[row - 1];
    cells[bcCcy] = FieldText(bal->Ccy, sizeof bal->Ccy);
    cells[bcCash] = AmountStrComma(cash);
    cells[bcUnsettled] = AmountStrComma(bal->Unsettled);
    cells[bcCashBf] = AmountStrComma(bal->CashBf);
    cells[bcTodayInOut] = AmountStrComma(bal->TodayInOut);
    cells[bcUnpresented] = AmountStrComma(bal->Unpresented);
    cells[bcWithdrawalReq] = AmountStrComma(bal->WithdrawalReq);
    cells[bcFxRate] = RateText(rate);
    cells[bcCashBase] = AmountCcyStr(cash * rate, FieldText(info->BaseCcy, 4).c_str());
    cells[bcTrans].clear();
    // The selection follows the last row written, so after a Refresh with three balances it is row
    // 3.
    currentRow = row;
}

void TBalTbl::Refresh()
{
    if (ClientAcc.AccBalList == nullptr)
        return;
    balanceCount_ = ClientAcc.AccBalList->Count();
    rows_.assign(std::max(balanceCount_, 1), Row{});
    for (int32_t i = 0; i < balanceCount_; ++i)
        FillRow(i, i + 1);
}

bool TBalTbl::UpdateChanged()
{
    TAccBalList* balances = ClientAcc.AccBalList.get();
    TAccPosList* positions = ClientAcc.AccPosList.get();
    if (balances == nullptr || positions == nullptr || PriceList == nullptr || CcyRateList == nullptr)
        return false;
    // A position that is merely updated gets past this test but rewrites no row below, so the
    // result is then false.
    if (!balances->IsChanged() && !positions->IsChanged() && !CcyRateList->IsChanged())
        return false;
    // Added or removed records can shift the list indexes, so single rows can no longer be matched
    // and the whole grid is rebuilt, in list order.
    if (balances->IsStructureChanged() || positions->IsStructureChanged() ||
        CcyRateList->IsStructureChanged() || balances->Count() != balanceCount_) {
        Refresh();
        return true;
    }
    bool written = false;
    auto rewrite = [&](const char* ccy) {
        // Sorting may have moved the row, so the list index and the grid row are looked up
        // separately. A changed rate for a currency without a balance finds no index and is passed
        // over.
        const int32_t index = balances->Find(ccy);
        const int32_t row = index >= 0 ? FindRowOfCcy(ccy) : -1;
        if (row > 0) {
            FillRow(index, row);
            written = true;
        }
    };
    for (int32_t i = 0; i < balances->Count(); ++i)
        if (balances->IsUpdated(i) > 0)
            rewrite(static_cast<const TAccBal*>(balances->At(i))->Ccy);
    for (int32_t i = 0; i < CcyRateList->Count(); ++i)
        if (CcyRateList->IsUpdated(i) > 0)
            rewrite(static_cast<const TCcyRate*>(CcyRateList->At(i))->Ccy);
    return written;
}

std::string TBalTbl::Cell(int32_t col, int32_t row) const
{
    if (col < 0 || col >= static_cast<int32_t>(columns_.size()) || row < 0 || row > DataRowCount())
        return "";
    const int32_t id = columns_[col];
    if (row == 0)
        return BalColumnTitle(id);
    return id >= 0 && id < kBalColumnCount ? rows_[row - 1][id] : "";
}

// Tells what a click on a cell may open under the user's rights. The currency is filled in before
// the rights are checked, so it can be set even when the result is None.
TBalAction TBalTbl::CellAction(int32_t col, int32_t row, std::string& currency) const
{
    const int32_t ccyCol = PosOfColumn(bcCcy);
    if (row < 1 || row > DataRowCount() || ccyCol < 0 || col < 0 ||
        col >= static_cast<int32_t>(columns_.size()))
        return TBalAction::None;
    currency = Cell(ccyCol, row).substr(0, 4);
    // The blank row of an empty grid ends here, as it has no currency.
    if (currency.empty())
        return TBalAction::None;
    const bool admin = HasRight(Right::Administrator);
    // A dealer moves cash with the cash right; a client asks for it.
    const bool cashRequest = admin ? HasRight(Right::CashInOut)
                                   : HasRight(Right::ClientCashRequest) || HasRight(Right::CashWithdrawal);
    switch (columns_[static_cast<size_t>(col)]) {
    case bcTodayInOut:
        return cashRequest ? TBalAction::CashInOut : TBalAction::None;
    case bcUnpresented:
        return admin && HasRight(Right::UnpresentedChange) ? TBalAction::Unpresented : TBalAction::None;
    case bcWithdrawalReq:
        return cashRequest ? TBalAction::Withdrawal : TBalAction::None;
    case bcUnsettled:
        return HasRight(Right::OpenTradeReport) ? TBalAction::OpenTradeReport : TBalAction::None;
    default:
        return TBalAction::None;
    }
}

int32_t TBalTbl::FindRowOfCcy(const char* ccy4) const
{
    if (PosOfColumn(bcCcy) < 0)
        return -1;
    return FindRowByText(rows_, bcCcy, FieldText(ccy4, 4), false);
}

void TBalTbl::SortByColumn(int32_t col, bool ascending)
{
    if (col < 0 || col >= static_cast<int32_t>(columns_.size()) || balanceCount_ < 2)
        return;
    const int32_t id = columns_[col];
    if (id < 0 || id >= kBalColumnCount)
        return;
    // Sorting moves the rows, so the selection is remembered by its currency and looked up again
    // afterwards.
    const std::string selected =
        currentRow >= 1 && currentRow <= DataRowCount() ? rows_[currentRow - 1][bcCcy] : "";
    auto compare = [id](const Row& a, const Row& b) {
        // Base amounts carry the currency behind the figure, as in "9,500.00 HKD", and so do not
        // go through the comparison for plain amounts.
        if (id == bcCashBase)
            return PosCompareText(2, a[id], b[id]);
        if (id == bcCcy)
            return a[id].compare(b[id]);
        return CompareAmountTexts(a[id], b[id]);
    };
    std::stable_sort(rows_.begin(), rows_.end(), [&](const Row& a, const Row& b) {
        // Descending order swaps the arguments, so equal rows are not less either way and the
        // stable sort keeps their order.
        return ascending ? compare(a, b) < 0 : compare(b, a) < 0;
    });
    if (!selected.empty()) {
        const int32_t row = FindRowOfCcy(selected.c_str());
        if (row > 0)
            currentRow = row;
    }
}

void TBalTbl::SaveHtml(std::vector<std::string>& lines) const
{
    // A missing balance list is passed as -1, which keeps it apart from a list with no balances,
    // passed as 0. The cells come through Cell, so the export has the columns and the sort order
    // on screen.
    AppendHtmlTable(
        lines, GetLangText(txt::CashTab), ClientAcc.AccBalList == nullptr ? -1 : balanceCount_,
        static_cast<int32_t>(columns_.size()), [this](int32_t col, int32_t row) { return Cell(col, row); },
        [](int32_t, int32_t row) { return row == 0; });
}
