// The chart's commands: the settings dialogs opened for indicators and
// drawn objects, the picture and bar files, and the view switches that the
// windows' menus and buttons call.
#include "charts/Newvqchart.h"

#include <algorithm>
#include <filesystem>

namespace {

// Ids without a settings dialog: user plug-in output (21), time zones (39),
// the kinds 20 and 41 to 44, and order details (48).
bool HasNoSettings(int32_t id)
{
    switch (id) {
    case 20:
    case 21:
    case kSelectFibTime:
    case 41:
    case 42:
    case 43:
    case 44:
    case kSelectOrderDetail:
        return true;
    default:
        return false;
    }
}

} // namespace

std::string PicturePath(const std::string& path)
{
    return std::filesystem::path(path).replace_extension(".png").string();
}

int TNewVQChart::ChartCommand(int32_t id, bool isNew, int32_t priceField)
{
    if (!Graph->BaseChartAdded || !OnExecuteIndicator || HasNoSettings(id))
        return 0;
    int result = 0;
    bool full = false;
    if (id == kIndPrice || (id == kIndVolume && Graph->GetHollowBar() == -1)) {
        result = OnExecuteIndicator(id, isNew, 3);
        full = id == kIndPrice;
    } else if (id < 30) {
        if (!isNew && CountSelectedIndicator() <= 0)
            return 0;
        result = OnExecuteIndicator(id, isNew, priceField);
    } else if (id == kSelectOrderLine) {
        // An order line is changed through its order.
        ChangeTakenOrder();
        return 0;
    } else if (id == kSelectTickLine) {
        if (!OnLastPriceLineSettings)
            return 0;
        result = OnLastPriceLineSettings();
    } else {
        if (!OnExecuteObject)
            return 0;
        result = OnExecuteObject(id);
    }
    if (result == 1)
        Refresh(full);
    return result;
}

int TNewVQChart::SaveBitmap(const std::string& path)
{
    return OnSavePicture && OnSavePicture(PicturePath(path)) ? 0 : -1;
}

void TNewVQChart::ToggleDayLine(bool clear)
{
    if (!clear)
        ShowDayLine = !ShowDayLine;
    Graph->SetDayDividers(!clear && ShowDayLine);
    Refresh(false);
}

void TNewVQChart::ToggleLabel()
{
    Graph->ShowTickLabel = !Graph->ShowTickLabel;
    Refresh(false);
}

int TNewVQChart::HasVolumeChart() const
{
    for (int32_t sub = 0; sub < Graph->SubwinCount(); ++sub)
        for (const TVQChartData& r : Graph->ChartData(sub))
            if (r.ChartType == kIndVolume)
                return 1;
    return 0;
}

void TNewVQChart::ToggleVolumeChart()
{
    if (!Graph->BaseChartAdded)
        return;
    if (HasVolumeChart() == 1) {
        // From the last down, so the numbers of those still to go stay.
        for (int32_t sub = Graph->SubwinCount() - 1; sub > 0; --sub) {
            const std::vector<TVQChartData>& charts = Graph->ChartData(sub);
            if (std::any_of(charts.begin(), charts.end(),
                            [](const TVQChartData& r) { return r.ChartType == kIndVolume; }))
                (void)Graph->RemoveSubwin(sub);
        }
    } else if (Graph->SubwinCount() < kMaxSubwins) {
        (void)Graph->AddVolumeChart(Graph->SubwinCount(), -1, 0xFF0000);
    }
    Refresh(false);
}

void TNewVQChart::SetHollowBar(int32_t mode)
{
    Graph->SetHollowBar(mode);
    Refresh(false);
}

void TNewVQChart::SetScalePosition(int32_t position)
{
    Graph->SetScalePosition(position);
    Refresh(false);
}
