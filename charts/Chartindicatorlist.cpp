/*
 * Keeps a list of numbered indicator records, sorted by number, and stores it in the settings. New
 * records enter through Add, whether they come from Register or from Load, so its checks and its
 * ordering hold for both. Numbers for new charts are drawn through the nextNumber callback, while
 * loaded records bring their own. The bind flag decides for each call whether the bind and unbind
 * callbacks hear of a change.
 */
#include "charts/Chartindicatorlist.h"

#include "base/registry/Reginifile.h"

#include <algorithm>

namespace {

std::string IndicatorListSection(const std::string& section)
{
    return section.substr(0, 1000) + "\\ChartProgramIndicatorList";
}

} // namespace

int32_t NextIndicatorNo(TRegIniFile* userIni)
{
    if (userIni == nullptr)
        return 0;
    const int32_t number = userIni->ReadInteger("ChartProgram", "IndicatorNo", 1);
    // The next number is stored at once, so a number handed out is not given again even if its
    // record is later removed.
    userIni->WriteInteger("ChartProgram", "IndicatorNo", number + 1);
    return number;
}

bool TChartIndicatorManager::Add(int32_t number, int32_t subwin, int32_t chart, int32_t kind, bool bind)
{
    if (kind <= 0 || Count() >= kChartDdeListMax)
        return false;
    // The binary search gives both the duplicate check and the insertion point. It relies on
    // records_ being sorted, so nothing may be appended directly.
    const auto at =
        std::lower_bound(records_.begin(), records_.end(), number,
                         [](const TChartDdeIndicatorNo& r, int32_t n) { return r.IndicatorNo < n; });
    if (at != records_.end() && at->IndicatorNo == number)
        return false;
    records_.insert(at, TChartDdeIndicatorNo{number, subwin, chart, kind});
    if (bind && bindIndicator)
        bindIndicator(number);
    return true;
}

void TChartIndicatorManager::Remove(int32_t number, bool bind)
{
    std::erase_if(records_, [number](const TChartDdeIndicatorNo& r) { return r.IndicatorNo == number; });
    if (bind && unbindIndicator)
        unbindIndicator(number);
}

void TChartIndicatorManager::Register(const int32_t (&chartnum)[kClassicSubwins][kClassicChartSlots],
                                      int32_t subwin, int32_t count, bool bind)
{
    if (subwin < 0 || subwin >= kClassicSubwins)
        return;
    // Chart 0 of the first sub-window is the price chart.
    for (int32_t j = subwin == 0 ? 1 : 0; j < std::min(count, kClassicChartSlots); ++j) {
        const int32_t kind = chartnum[subwin][j];
        if (kind <= 0)
            continue;
        // A chart is known by sub-window, position and kind together, so repeated calls draw no
        // new number for it.
        const bool listed = std::any_of(records_.begin(), records_.end(), [&](const TChartDdeIndicatorNo& r) {
            return r.SubwinNo == subwin && r.ChartNo == j && r.IndicatorType == kind;
        });
        if (!listed)
            Add(nextNumber ? nextNumber() : 0, subwin, j, kind, bind);
    }
}

void TChartIndicatorManager::RemoveKind(int32_t subwin, int32_t kind, bool bind)
{
    for (int32_t i = Count() - 1; i >= 0; --i) {
        // The record is copied because Remove erases it from the vector. Going down keeps the
        // indexes still to be visited valid.
        const TChartDdeIndicatorNo record = records_[static_cast<size_t>(i)];
        if (record.SubwinNo == subwin && record.IndicatorType == kind)
            Remove(record.IndicatorNo, bind);
    }
}

void TChartIndicatorManager::Save(TRegIniFile& file, const std::string& section) const
{
    const std::string list = IndicatorListSection(section);
    // Entries of an earlier, longer list would otherwise stay behind the new count.
    file.EraseSection(list);
    file.WriteInteger(list, "IndicatorCount", Count());
    for (int32_t i = 0; i < Count(); ++i) {
        const TChartDdeIndicatorNo& r = records_[static_cast<size_t>(i)];
        const std::string entry = list + "\\IndicatorListNo" + std::to_string(i);
        file.WriteInteger(entry, "IndicatorNo", r.IndicatorNo);
        file.WriteInteger(entry, "SubwinNo", r.SubwinNo);
        file.WriteInteger(entry, "ChartNo", r.ChartNo);
        file.WriteInteger(entry, "IndicatorType", r.IndicatorType);
    }
}

void TChartIndicatorManager::Load(TRegIniFile& file, const std::string& section)
{
    records_.clear();
    const std::string list = IndicatorListSection(section);
    const int32_t count = file.ReadInteger(list, "IndicatorCount", 0);
    for (int32_t i = 0; i < count && i < kChartDdeListMax; ++i) {
        const std::string entry = list + "\\IndicatorListNo" + std::to_string(i);
        // Records that Add refuses are dropped, so the loaded list can be shorter than the stored
        // count. Nothing is bound here, since the flag is false.
        Add(file.ReadInteger(entry, "IndicatorNo", 0), file.ReadInteger(entry, "SubwinNo", 0),
            file.ReadInteger(entry, "ChartNo", 0), file.ReadInteger(entry, "IndicatorType", 0), false);
    }
}
