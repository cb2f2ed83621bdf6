/*
 * Builds the texts of a two-column rate table from the shared rate list and the current account's
 * base currency. A refresh makes a row of each record and sorts them, while the change pass
 * rewrites just the rows whose records are flagged as updated, and both take their texts from
 * FillRow. Grid rows count from 1 below the titles and the stored rows from 0, so the lookups
 * convert by one.
 */
#include "accounts/Ccyratetbl.h"

#include "accounts/Tblrows.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "links/Ccyrate.h"
#include "links/Clientacc.h"

#include <algorithm>
#include <cstdio>

namespace {

bool HasCurrentAccount()
{
    return ClientAcc.AccNo[0] != '\0';
}

} // namespace

TCcyRateTbl::TCcyRateTbl()
{
    // One blank row stands in until the first refresh, so the grid has a data row to show.
    rows_.resize(1);
}

TCcyRateTbl::Row TCcyRateTbl::FillRow(int32_t index) const
{
    Row row;
    const TAccInfo* info = ClientAcc.Info();
    const auto* rate =
        CcyRateList != nullptr ? static_cast<const TCcyRate*>(CcyRateList->At(index)) : nullptr;
    // Without account data or a record the row stays two empty texts, which sort ahead of named
    // currencies.
    if (info == nullptr || rate == nullptr)
        return row;
    const double gain = ConversionRateToBase(info->BaseCcy, rate->Ccy, true);
    const double loss = ConversionRateToBase(info->BaseCcy, rate->Ccy, false);
    row[0] = FieldText(rate->Ccy, sizeof rate->Ccy);
    row[1] = gain == loss ? RateText(gain) : RateText(gain) + " / " + RateText(loss);
    return row;
}

void TCcyRateTbl::Refresh()
{
    // The old rows stay as they are when there is no list or no account.
    if (CcyRateList == nullptr || !HasCurrentAccount())
        return;
    rows_.clear();
    for (int32_t i = 0; i < CcyRateList->Count(); ++i)
        rows_.push_back(FillRow(i));
    std::stable_sort(rows_.begin(), rows_.end(), [](const Row& a, const Row& b) { return a[0] < b[0]; });
    // Taken before the blank row is added: three records select row 3, an empty list gives 0.
    currentRow = static_cast<int32_t>(rows_.size());
    if (rows_.empty())
        rows_.resize(1);
}

bool TCcyRateTbl::UpdateChanged()
{
    if (!HasCurrentAccount() || CcyRateList == nullptr || !CcyRateList->IsChanged())
        return false;
    if (CcyRateList->IsStructureChanged()) {
        Refresh();
        return true;
    }
    bool written = false;
    for (int32_t i = 0; i < CcyRateList->Count(); ++i) {
        if (CcyRateList->IsUpdated(i) <= 0)
            continue;
        const auto* rate = static_cast<const TCcyRate*>(CcyRateList->At(i));
        const int32_t row = FindRowOfCcy(rate->Ccy);
        if (row > 0) {
            // Rewriting in place keeps the sort order, as the row was found by the currency that
            // FillRow puts back.
            rows_[row - 1] = FillRow(i);
            currentRow = row;
            written = true;
        }
    }
    return written;
}

std::string TCcyRateTbl::Cell(int32_t col, int32_t row) const
{
    if (col < 0 || col > 1 || row < 0 || row > DataRowCount())
        return "";
    if (row > 0)
        return rows_[row - 1][col];
    if (col == 0)
        return GetLangText(txt::BalanceCcy);
    const TAccInfo* info = ClientAcc.Info();
    const std::string ccy = info != nullptr ? FieldText(info->BaseCcy, 4) : "";
    if (ccy.empty())
        return GetLangText(txt::BalanceRefFxRate);
    char title[240];
    std::snprintf(title, sizeof title, "%.100s (%.100s)", GetLangText(txt::BalanceRefFxRate), ccy.c_str());
    return title;
}

int32_t TCcyRateTbl::FindRowOfCcy(const char* ccy4) const
{
    return FindRowByText(rows_, 0, FieldText(ccy4, 4), false);
}
