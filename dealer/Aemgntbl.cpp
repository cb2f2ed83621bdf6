/*
 * Turns the AE margin list into the rows, captions and fonts of a grid, and loads the accounts of
 * a chosen AE. Rebuild formats the readable records into rows_; Refresh later replaces only the
 * updated ones and notes their numbers for TakeChangedRows. Cells are stored by shown position,
 * not by column id, so a change of columns has to rebuild the rows. Row numbers count from 1, with
 * 0 for the captions. Sort reorders rows_ alone and not the list, which is why a row is found
 * again by AE code instead of by list index.
 */
#include "dealer/Aemgntbl.h"

#include <algorithm>
#include <cstring>

#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "dealer/Accmgndata.h"
#include "links/Clicall.h"
#include "links/Linktable.h"
#include "links/Loginstate.h"
#include "links/Mcclink.h"

namespace {

// Reads at most Size characters, as a code that fills its field has no terminating zero.
template <size_t Size> std::string AEField(const char (&field)[Size])
{
    return std::string(field, strnlen(field, Size));
}

} // namespace

void LoadAE(const std::string& aeCode)
{
    if (!MccLink)
        return;
    // A copy of its own, cut to 16 characters: ReselectSavedAE passes savedAECode itself, which is
    // assigned at the end.
    const std::string code = aeCode.substr(0, 16);
    // A failed subscription skips the account query, as || stops at the first non-zero result; one
    // log line stands for either failure.
    if (MccLink->SendAEMarginSubscribe(code.c_str(), 1) != 0 || MccLink->SendUserQuery2(code.c_str()) != 0)
        WriteLog("AE %.16s: margin query not sent", code.c_str());
    // Emptied whatever the sends returned, so accounts of the AE chosen before do not stay under
    // the new code.
    if (AccMgnList)
        (void)AccMgnList->ClearList();
    AEMgnSelection->savedAECode = code;
}

TAEMgnTbl::TAEMgnTbl(bool projectedRights) : projected_(projectedRights), columns_(DefaultColumns()) {}

std::string TAEMgnTbl::Caption(int32_t id) const
{
    const bool p = projected_;
    switch (id) {
    case 0:
        return GetLangText(txt::MarginCallAe);
    case 1:
        return GetLangText(txt::MarginCallCcy);
    case 2:
        return GetLangText(txt::Unpresented);
    case 3:
        return GetLangText(txt::MarginCallTradingLimit);
    case 4:
        return GetLangText(p ? txt::CurrentCall : txt::MarginCallCall);
    case 5:
        return GetLangText(p ? txt::CurrentIMargin : txt::InitialMargin);
    case 6:
        return GetLangText(p ? txt::CurrentMMargin : txt::MaintenanceMargin);
    case 7:
        return GetLangText(txt::TotalCash);
    case 8:
        return GetLangText(txt::MarginCallCreditGranted);
    case 9:
        return GetLangText(txt::MarginCallMarginableValue);
    case 10:
        return GetLangText(txt::MarginCallMktVal);
    case 11:
        return GetLangText(txt::NetEq);
    case 12:
        return GetLangText(txt::TotEq);
    case 13:
        return GetLangText(txt::MarginCallPL);
    case 14:
        return GetLangText(txt::Fee);
    case 15:
        return GetLangText(txt::MaxMgn);
    case 16:
        return GetLangText(txt::Updated);
    // When projected_ is false the column keeps its place but has an empty caption.
    case 17:
        return p ? GetLangText(txt::PrjOvnMargin) : "";
    default:
        return {};
    }
}

std::vector<std::string> TAEMgnTbl::Captions() const
{
    std::vector<std::string> captions;
    for (int32_t id = 0; id < kAEMgnColumnCount; ++id)
        captions.push_back(Caption(id));
    return captions;
}

std::vector<int32_t> TAEMgnTbl::DefaultColumns()
{
    std::vector<int32_t> ids;
    for (int32_t id = 0; id <= 16; ++id)
        ids.push_back(id);
    return ids;
}

int32_t TAEMgnTbl::FixedColumns() const
{
    return LockedMgnColumns(rows_.empty(), lockColumnCount_, columns_.size());
}

void TAEMgnTbl::SetColumns(const std::vector<int32_t>& ids, int32_t lockColumnCount)
{
    columns_ = KnownMgnColumns(ids, kAEMgnColumnCount);
    // If no id is left, the default set keeps the grid from having no columns at all.
    if (columns_.empty())
        columns_ = DefaultColumns();
    lockColumnCount_ = std::max(0, lockColumnCount);
    Rebuild();
}

// The AE column is tested before the last position, so a grid that shows only column 0 still sorts
// alphabetically. Columns 0, 4, 16 give alphabetic, financial, automatic.
TMgnSortFormat TAEMgnTbl::SortFormatOfColumn(int32_t col) const
{
    if (col < 0 || static_cast<size_t>(col) >= columns_.size())
        return TMgnSortFormat::Automatic;
    if (columns_[static_cast<size_t>(col)] == 0)
        return TMgnSortFormat::Alphabetic;
    return static_cast<size_t>(col) + 1 == columns_.size() ? TMgnSortFormat::Automatic
                                                           : TMgnSortFormat::Financial;
}

TMgnCell TAEMgnTbl::CellOf(int32_t id, const TAEMgnData& r) const
{
    // Until a record has an update time it shows its code, a dash for the currency and blanks
    // elsewhere, so zeros are not taken for figures.
    const bool updated = r.UpdateTime != 0;
    if (id == 0)
        return {AEField(r.AENo)};
    if (id == 1)
        return {updated ? AEField(r.Ccy) : std::string("-")};
    if (!updated)
        return {};
    const auto navy = [](std::string text) { return TMgnCell{std::move(text), TMgnFont::Navy}; };
    const auto green = [](std::string text) { return TMgnCell{std::move(text), TMgnFont::Green}; };
    switch (id) {
    case 2:
        return {MgnMoneyText(r.Unpresented)};
    case 3:
        return {MgnMoneyText(r.TradingLimit)};
    case 4:
        return navy(MgnMoneyText(r.CurrentCall));
    case 5:
        return navy(MgnMoneyText(r.CurIM));
    case 6:
        return navy(MgnMoneyText(r.CurMM));
    case 7:
        return {MgnMoneyText(r.TotalCash)};
    case 8:
        return {MgnMoneyText(r.CreditGranted)};
    case 9:
        return green(MgnMoneyText(r.MarginableValue));
    case 10:
        return green(MgnMoneyText(r.MarketValue));
    case 11:
        return {MgnMoneyText(r.NetEquity)};
    case 12:
        return {MgnMoneyText(r.TotalEquity)};
    case 13:
        return navy(MgnMoneyText(r.ProfitLoss));
    case 14:
        return {MgnMoneyText(r.Fee)};
    case 15:
        // A maximum margin of 0 is drawn as the word for unlimited, not as an amount.
        return navy(r.MaxMargin == 0 ? std::string(GetLangText(txt::Unlimited)) : MgnMoneyText(r.MaxMargin));
    case 16:
        return {MgnTimeText(r.UpdateTime)};
    case 17:
        return navy(MgnMoneyText(r.ProjOvnMargin));
    default:
        return {};
    }
}

TAEMgnTbl::Row TAEMgnTbl::MakeRow(const TAEMgnData& record) const
{
    Row row;
    std::memcpy(row.aeCode, record.AENo, sizeof row.aeCode);
    for (int32_t id : columns_)
        row.cells.push_back(CellOf(id, record));
    return row;
}

// Goes back to the order of the list, so an earlier sort is lost, and drops pending row numbers,
// which no longer apply.
void TAEMgnTbl::Rebuild()
{
    rows_.clear();
    changedRows_.clear();
    captions_.clear();
    for (int32_t id : columns_)
        captions_.push_back({Caption(id)});
    // A null list leaves captions without rows. A record that cannot be read is skipped here,
    // while Refresh stops at one.
    for (int32_t i = 0; AEMgnList && i < AEMgnList->Count(); ++i)
        if (const TAEMgnData* record = AEMgnList->At(i))
            rows_.push_back(MakeRow(*record));
}

TRowsChange TAEMgnTbl::Refresh()
{
    if (!AEMgnList || !AEMgnListComplete || AEMgnList->Count() == 0 || !AEMgnList->IsChanged())
        return TRowsChange::None;
    // There are no captions before the first Rebuild, so the first refresh that sees a change
    // rebuilds (0 captions against 17 default columns) even if only figures changed.
    if (AEMgnList->IsStructureChanged() || captions_.size() != columns_.size()) {
        Rebuild();
        return TRowsChange::Rebuilt;
    }
    for (int32_t i = 0; i < AEMgnList->Count(); ++i) {
        const TAEMgnData* record = AEMgnList->At(i);
        if (!record)
            break; // a record that cannot be read ends the pass
        if (!AEMgnList->IsUpdated(i))
            continue;
        // The list index cannot serve as the row: after a sort, the record at index 0 may be drawn
        // in row 5.
        const int32_t row = FindRow(record->AENo);
        if (row < 1 || rows_.empty())
            continue;
        rows_[static_cast<size_t>(row - 1)] = MakeRow(*record);
        changedRows_.push_back(row);
    }
    return TRowsChange::Rows;
}

// The reference points into the grid's own storage and holds until the rows are rebuilt, refreshed
// or sorted; a position outside the grid gives the shared empty cell.
const TMgnCell& TAEMgnTbl::Cell(int32_t col, int32_t row) const
{
    static const TMgnCell kEmpty;
    if (col < 0 || static_cast<size_t>(col) >= columns_.size())
        return kEmpty;
    const size_t c = static_cast<size_t>(col);
    if (row == 0)
        return c < captions_.size() ? captions_[c] : kEmpty;
    if (row < 1 || static_cast<size_t>(row) > rows_.size())
        return kEmpty;
    const Row& data = rows_[static_cast<size_t>(row - 1)];
    return c < data.cells.size() ? data.cells[c] : kEmpty;
}

std::string TAEMgnTbl::AECodeOfRow(int32_t row) const
{
    if (row < 1 || static_cast<size_t>(row) > rows_.size())
        return {};
    return AEField(rows_[static_cast<size_t>(row - 1)].aeCode);
}

// Gives the row with this code, else the last row whose code is empty, else -1. A positive result
// alone therefore does not prove that the code matches.
int32_t TAEMgnTbl::FindRow(const char* aeCode) const
{
    int32_t lastEmpty = -1;
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (std::strncmp(rows_[i].aeCode, aeCode, 16) == 0)
            return static_cast<int32_t>(i) + 1;
        if (rows_[i].aeCode[0] == '\0')
            lastEmpty = static_cast<int32_t>(i) + 1;
    }
    return lastEmpty;
}

std::vector<int32_t> TAEMgnTbl::TakeChangedRows()
{
    return std::exchange(changedRows_, {});
}

int32_t TAEMgnTbl::Sort(int32_t col, bool ascending, const std::string& keepAE)
{
    if (col < 0 || static_cast<size_t>(col) >= columns_.size())
        return -1;
    const TMgnSortFormat format = SortFormatOfColumn(col);
    const size_t c = static_cast<size_t>(col);
    // Equal cells keep their previous order, so sorting by one column and then by another nests
    // the two. Both directions use a strict comparison, as stable_sort requires: equal cells give
    // false either way.
    std::stable_sort(rows_.begin(), rows_.end(), [format, c, ascending](const Row& a, const Row& b) {
        const std::string& ta = a.cells[c].text;
        const std::string& tb = b.cells[c].text;
        const int order = format == TMgnSortFormat::Alphabetic ? ta.compare(tb) : CompareMgnFinancial(ta, tb);
        return ascending ? order < 0 : order > 0;
    });
    // Numbers collected before the sort refer to the old positions.
    changedRows_.clear();
    return keepAE.empty() ? -1 : FindRow(keepAE.c_str());
}

int32_t TAEMgnTbl::ReselectSavedAE()
{
    if (!reselectSaved || !AEMgnList || !AEMgnListComplete || AEMgnList->Count() == 0 ||
        AEMgnSelection->savedAECode.empty())
        return -1;
    // Zero-padded, and without a terminator when the code takes all 16 characters.
    char key[16] = {};
    std::memcpy(key, AEMgnSelection->savedAECode.data(),
                std::min<size_t>(AEMgnSelection->savedAECode.size(), sizeof key));
    if (!AEMgnList->FindRecord(key))
        return -1; // looked for again at the next poll
    const int32_t row = FindRow(key);
    // FindRow may have answered with a row that has no code, so the code held there is compared
    // before the row is taken.
    if (row < 1 || AECodeOfRow(row) != AEMgnSelection->savedAECode)
        return -1;
    // Cleared once the row is found, so later polls do not select and load the AE again over the
    // user's own choice.
    reselectSaved = false;
    LoadAE(AEMgnSelection->savedAECode);
    return row;
}

// Both conditions count: a link that is up but not logged in still shows red.
bool TAEMgnTbl::ShowsRed() const
{
    return !linkUp_ || LinkLoginStatus[kLinkMarginCheck] != LinkStatus::LoggedIn;
}
