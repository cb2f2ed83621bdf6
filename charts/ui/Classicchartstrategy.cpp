// The classic chart window bound to a strategy: its tools are locked and its
// close is refused while the strategy runs.
#include "charts/ui/Classicchartform.h"

#include "core/Commonio.h"
#include "platform/gui/Captionbtns.h"
#include "strategy/Scriptercommonddata.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QToolBar>

void TChartForm::FollowStrategyState()
{
    // The strategy manager marks its row while the strategy runs.
    int32_t no = chart_->StrategyId;
    const TStrategyNode* strategy = no > 0 && StrategyList ? StrategyList->FindRecord(&no) : nullptr;
    const bool running = strategy != nullptr && strategy->Running != 0;
    if (running == StrategyRunning)
        return;
    StrategyRunning = running;
    const bool free = !running;
    CoolBar1->setEnabled(free);
    Image1->setEnabled(free);
    ComboBox1->setEnabled(free);
    captionButtons_->setEnabled(free);
    popupsEnabled_ = free;
}

bool TChartForm::FormCloseQuery()
{
    FollowStrategyState();
    if (!StrategyRunning)
        return true;
    QueuePopupMsg("Please stop the strategy first!", "Warning");
    return false;
}
