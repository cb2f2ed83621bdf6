// The classic chart window's view commands: colour styles, the volume
// sub-window, sub-window removal, the tool bar, done-trade marks, the bars
// saved as text and the data box hint.
#include "charts/Classicviews.h"
#include "charts/ui/Chartpositionstrip.h"
#include "charts/ui/Classicchartdde.h"
#include "charts/ui/Classicchartform.h"
#include "charts/ui/Classicinfopanel.h"

#include "charts/Classictools.h"
#include "links/Clientlog.h"
#include "platform/gui/Dialogs.h"
#include "ta/Fmgraph.h"

#include <QtWidgets/QMenu>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolTip>

#include <cstring>
#include <ctime>
#include <fstream>

// The actions kept in ToolBar3, mnuShowChartHint and mnuShowDoneTrade are used again by the click
// handlers and by ShowChartHint without a null check, so the menu must be built before any of
// those run.
void TChartForm::BuildViewMenuItems()
{
    MainPopupMenu->addSeparator();
    MainPopupMenu->addAction(QStringLiteral("White Style"), this, [this] { ApplyColourStyle('W'); })
        ->setObjectName(QStringLiteral("mnuWhiteStyle"));
    MainPopupMenu->addAction(QStringLiteral("Black Style"), this, [this] { ApplyColourStyle('B'); })
        ->setObjectName(QStringLiteral("mnuBlackStyle"));
    MainPopupMenu->addAction(QStringLiteral("Remove SubWindow"), this, [this] { RemoveSubWindow1Click(); })
        ->setObjectName(QStringLiteral("RemoveSubWindow1"));
    ToolBar3 = MainPopupMenu->addAction(QStringLiteral("ToolBar"), this, [this] { ToolBar3Click(); });
    ToolBar3->setObjectName(QStringLiteral("ToolBar3"));
    ToolBar3->setCheckable(true);
    // The handler hangs on triggered, which setChecked does not emit, so setting the first mark
    // here does not toggle the tool bar.
    ToolBar3->setChecked(true);
    mnuShowChartHint = MainPopupMenu->addAction(QStringLiteral("Show Chart Data Box"), this,
                                                [this] { mnuShowChartHintClick(); });
    mnuShowChartHint->setObjectName(QStringLiteral("mnuShowChartHint"));
    mnuShowChartHint->setCheckable(true);
    // Hidden, as in every layout the openers apply.
    mnuShowDoneTrade = MainPopupMenu->addAction(QStringLiteral("Show Done Trade"), this,
                                                [this] { mnuShowDoneTradeClick(); });
    mnuShowDoneTrade->setObjectName(QStringLiteral("mnuShowDoneTrade"));
    mnuShowDoneTrade->setCheckable(true);
    mnuShowDoneTrade->setVisible(false);
}

// Takes either letter in either case; any other letter leaves the settings untouched. The settings
// are changed in place and pushed to the graph, then the panels and the picture are redrawn from
// the new background.
void TChartForm::ApplyColourStyle(char letter)
{
    TClassicSettings& s = chart_->Settings();
    const bool black = letter == 'B' || letter == 'b';
    if (!black && letter != 'W' && letter != 'w')
        return;
    s.backgroundcol = black ? 0 : 0xFFFFFF;
    s.gridcolor = black ? 0x80 : fmSysGrayText;
    chart_->ApplyChartSettings();
    fmGraph& graph = chart_->Data().graph;
    // The colour of the first chart in the first sub-window is set directly on the graph, so both
    // counts are checked before items[0] is touched.
    if (graph.subwinCount > 0 && graph.subwins[0].charts.count > 0)
        graph.subwins[0].charts.items[0].color3 = black ? 0xC0C0C0 : 0;
    s.outlineCol = black ? 0xFFFFFF : 0;
    Panel2->Setup(s.backgroundcol);
    Panel3->SetBackground(s.backgroundcol);
    if (Panel2->isVisible())
        Panel2->Refresh();
    Image1->update();
}

// Works as a toggle: RemoveVolumeCharts reports whether it took anything away, and only if it did
// not is a volume chart added. The new one goes to the index after the last sub-window, so with
// subwinCount 2 (windows 0 and 1) it becomes window 2. At kClassicSubwins windows nothing is
// added.
void TChartForm::btnChangVolumeButtonClick()
{
    if (!chart_->ChartReady() || chart_->BarCount() <= 0)
        return;
    TClassicChartData& data = chart_->Data();
    const auto gone = [this](int32_t subwin, int32_t kind) { dde_->RemoveDdeIndicators(subwin, kind); };
    if (!RemoveVolumeCharts(data, gone) && data.graph.subwinCount < kClassicSubwins)
        chart_->AddIndicator(kKindVolume, data.graph.subwinCount);
    Image1->update();
    dde_->RefreshDde();
}

// Acts on the sub-window that tools_ holds in PopupSubwin. Window 0 is the main chart and is never
// emptied here.
void TChartForm::RemoveSubWindow1Click()
{
    const int32_t subwin = tools_->PopupSubwin;
    if (subwin == 0)
        return;
    EmptySubwin(chart_->Data(), subwin,
                [this](int32_t window, int32_t kind) { dde_->RemoveDdeIndicators(window, kind); });
    Image1->update();
    dde_->RefreshDde();
}

void TChartForm::ToolBar3Click()
{
    // isHidden tells whether the bar itself was hidden; isVisible would also be false while a
    // parent is not shown, and the toggle would then go the wrong way.
    const bool show = CoolBar1->isHidden();
    CoolBar1->setVisible(show);
    // Overrides the switch the menu item made by itself, so that its mark follows the bar.
    ToolBar3->setChecked(show);
    chart_->Settings().toolbarvisible = show;
}

// ShowDoneTrades is the state and the check mark is set from it. The marks are cleared over the
// whole of marks.max, and MarkDoneTrades returns at once when the flag is off, so one path serves
// both directions.
void TChartForm::mnuShowDoneTradeClick()
{
    ShowDoneTrades = !ShowDoneTrades;
    mnuShowDoneTrade->setChecked(ShowDoneTrades);
    fmArray& marks = chart_->Data().tradeMarks;
    // Switched off, the marks go with it.
    if (!ShowDoneTrades && marks.data)
        std::fill(marks.data, marks.data + marks.max, 0.0);
    MarkDoneTrades();
    Image1->update();
}

// Collects the logged trades of this chart's product and hands them to the free function of the
// same name. The leading :: on that call is needed, since the member's name would otherwise hide
// it.
void TChartForm::MarkDoneTrades()
{
    if (!ShowDoneTrades || !TradeLogList)
        return;
    const std::string& code = chart_->Settings().prod_code;
    std::vector<TDoneTradeMark> trades;
    for (int32_t i = 0; i < TradeLogList->Count(); ++i) {
        const TTradeLogData* trade = TradeLogList->At(i);
        // ProdCode is a fixed array that may be filled to its end without a closing zero, so its
        // length is bounded by strnlen.
        if (!trade || code != std::string(trade->Order.ProdCode,
                                          strnlen(trade->Order.ProdCode, sizeof trade->Order.ProdCode)))
            continue;
        trades.push_back({.time = trade->Time,
                          .side = trade->Order.BuySell,
                          .position = trade->RunningPos,
                          .quantity = trade->Order.Qty});
    }
    ::MarkDoneTrades(chart_->Data().tradeMarks, chart_->Data().bars, chart_->Settings().charttime, trades);
}

// SaveBarData reports its own failure to the user, so its result is not looked at here. A
// cancelled dialog or an empty name saves nothing.
void TChartForm::btnSaveDataClick()
{
    qm::gui::FileRequest request;
    request.save = true;
    request.filter = QStringLiteral("Text files (*.txt)|*.txt");
    request.fileName = QString::fromStdString(BarFileName(chart_->Settings().prod_code, time(nullptr)));
    if (!qm::gui::FileDialog(request) || request.fileName.isEmpty())
        return;
    SaveBarData(request.fileName);
}

bool TChartForm::SaveBarData(const QString& fileName)
{
    const std::string text = BarFileText(chart_->Data().bars, chart_->Data().decInPrice);
    // Binary mode writes the line ends just as BarFileText made them; trunc replaces a file of the
    // same name.
    std::ofstream file(fileName.toStdString(), std::ios::binary | std::ios::trunc);
    if (file)
        file << text;
    // The flush brings out a late failure, such as a full disk, while it can still be reported;
    // the stream's destructor would swallow it.
    if (file && file.flush())
        return true;
    qm::gui::MessageBox(QStringLiteral("Cannot write %1").arg(fileName), QStringLiteral("Error"));
    return false;
}

// Switching off clears the last text, which would otherwise stay as the picture's tool tip.
// Switching on shows nothing until ShowChartHint runs next.
void TChartForm::mnuShowChartHintClick()
{
    // The item's own check mark switches at each click.
    if (!mnuShowChartHint->isChecked())
        Image1->setToolTip(QString());
}

void TChartForm::ShowChartHint(int32_t x, int32_t y)
{
    if (!mnuShowChartHint->isChecked() || !chart_->ChartReady() || chart_->BarCount() <= 0)
        return;
    fmXYInfo info{};
    // Turns the picture position into a bar position; the cast below drops any fraction, so 12.7
    // would read bar 12.
    fmGraphGetXYinfo(&chart_->Data().graph, nullptr, x, y, &info);
    Image1->setToolTip(QString::fromStdString(chart_->DataBoxText(static_cast<int32_t>(info.barPos))));
}
