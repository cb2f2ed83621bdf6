/*
 * Answers the grid's questions from a copy of the switch rows taken by Refresh, so until that runs
 * there is no system to show or switch to; each grid row is turned into its system by RowAt, which
 * the text, look and double click share.
 */
#include "session/Switchsystemtbl.h"

#include "core/Langtext.h"
#include "core/Textids.h"

namespace {

} // namespace

void TSwitchSystemTbl::Refresh()
{
    rows_ = SwitchSystemRows();
}

std::string TSwitchSystemTbl::Caption() const
{
    return std::string(GetLangText(txt::SwitchSystem)) + (SwitchProfilesFromCloud() ? " #" : "");
}

// Grid row 1 is rows_[0], one lower because of the titles. The pointer goes into rows_ and is void
// after the next Refresh.
const TSwitchSystemRow* TSwitchSystemTbl::RowAt(int32_t row) const
{
    return row >= 1 && row <= static_cast<int32_t>(rows_.size()) ? &rows_[static_cast<size_t>(row - 1)]
                                                                 : nullptr;
}

std::string TSwitchSystemTbl::Cell(int32_t col, int32_t row) const
{
    // Checked first, since col indexes kTitles below.
    if (col < 0 || col >= kColumns)
        return {};
    if (row == 0) {
        static constexpr TextId kTitles[kColumns] = {txt::SystemName, txt::SwitchSystemUserId,
                                                     txt::SwitchSystemStatus};
        return GetLangText(kTitles[col]);
    }
    const TSwitchSystemRow* system = RowAt(row);
    if (!system)
        return {};
    switch (col) {
    case 0:
        return system->name;
    case 1:
        return system->userId;
    default:
        return GetLangText(system->inUse ? txt::InUse : txt::Switch);
    }
}

TSwitchSystemLook TSwitchSystemTbl::Look(int32_t col, int32_t row) const
{
    const TSwitchSystemRow* system = RowAt(row);
    if (!system || !system->inUse)
        return {};
    return {.red = true, .bold = col == kColumns - 1};
}

bool TSwitchSystemTbl::DblClickCell(int32_t row) const
{
    const TSwitchSystemRow* system = RowAt(row);
    return system && StartSystemSwitch(*system);
}
