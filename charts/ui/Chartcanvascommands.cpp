// The canvas commands of the chart windows: the default canvas (the
// window's bars shown, the default charts at the default period) and the
// user's own canvas, the window's look and chart saved under the user's
// settings and put on every fresh chart before its first product.
#include "charts/Newvqchart.h"
#include "charts/ui/Chartcommandset.h"
#include "charts/ui/Chartframe.h"
#include "charts/ui/Chartwidget.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Regini.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "platform/gui/Form.h"
#include "shell/ui/Singleview.h"

#include <QtGui/QAction>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>

#include <string>

namespace {

// The user's canvas below the user's settings.
constexpr char kUserCanvasSection[] = "DesktopDEFNEWCHARTFORM\\Form_USER";

// The default canvas widens a window whose caption bar it brings back.
constexpr int kDefaultCanvasCaptionWidth = 10;

} // namespace

void TChartCommandSet::BuildCanvasCommands()
{
    QMenu* canvas = NewMenu("mnuChartCanvas", pmChartStyle_);
    NewItem(canvas, "pmnDefChartCanvas", [this] { AskDefaultCanvas(); });
    NewItem(canvas, "pmnSaveUserDefCanvas", [this] { SaveUserCanvas(); });
    // The twins beside "Save Chart" in the period drop-down.
    if (QMenu* period = frame_.findChild<QMenu*>(QStringLiteral("charttimepopmenu"))) {
        Forwarder(period, "mnuDefChartCanvas", "pmnDefChartCanvas");
        Forwarder(period, "mnuSaveUserDefCanvas", "pmnSaveUserDefCanvas");
    }
    frame_.Parts.loadUserCanvas = [this] { LoadUserCanvas(); };
}

void TChartCommandSet::AskDefaultCanvas()
{
    if (Chart()->Graph->BaseChartAdded &&
        AskYesNoPopup(GetLangText(txt::ChartCanvasChangeQuestion), "Quelmont"))
        RestoreDefaultCanvas();
}

void TChartCommandSet::RestoreDefaultCanvas()
{
    TNewVQChart& chart = *Chart();
    const int32_t interval = HasRight(Right::Derivatives) ? 60 : 3600;
    frame_.SetToolBarVisible(true);
    Tick("pmnToolBar", true);
    SetTabsVisible(!SingleWindowModeOn());
    SetStatusBarVisible(true);
    if (!Item("pmnTitleBar")->isChecked()) {
        Tick("pmnTitleBar", true);
        frame_.SetTitleBarVisible(true);
        frame_.Window().SetWidth(frame_.Window().ClientWidth() + kDefaultCanvasCaptionWidth);
    }
    ShowHollowBarCheck(true);
    frame_.SetHollowBarVisible(true);
    // The default charts replace every chart and drawn object; the new
    // period's load keeps them.
    chart.ResetCharts(true);
    (void)chart.SetInterval(interval, false, false);
    frame_.SetLastBarPeriod(interval);
    frame_.ShowInfoPanel(true);
    frame_.UpdateChartTitle(interval);
    UpdatePeriodButtons(interval, false);
    frame_.ChartWidget()->Redraw();
}

void TChartCommandSet::SaveUserCanvas()
{
    TRegIniPtr ini = OpenUserIni();
    if (!ini)
        return;
    frame_.SaveDesktop(*ini, kUserCanvasSection);
    if (!CloseIni(std::move(ini)))
        WriteLog("Chart SaveUserCanvas: the canvas could not be saved");
}

void TChartCommandSet::LoadUserCanvas()
{
    TRegIniPtr ini = OpenUserIni();
    if (!ini)
        return;
    if (ini->SectionExists(kUserCanvasSection))
        frame_.LoadDesktop(*ini, kUserCanvasSection);
    (void)CloseIni(std::move(ini));
}

void TChartCommandSet::SetTabsVisible(bool shown)
{
    auto* pages = frame_.findChild<QTabWidget*>(QStringLiteral("PageControl"));
    pages->tabBar()->setVisible(shown);
    pages->setCurrentIndex(0);
    Tick("pmnTabVisible", shown);
}
