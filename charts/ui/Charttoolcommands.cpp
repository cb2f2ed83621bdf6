// The tool commands of the chart windows: the chart's picture and bars
// saved to files, the chart printed, the engine's dialogs opened for this
// window's chart (candle patterns, bars from a file, user indicator
// plug-ins), and the switches of the window's bars (status bar, caption
// bar, page tabs, hollow bars).
#include "charts/Barfile.h"
#include "charts/Chartfiles.h"
#include "charts/Newvqchart.h"
#include "charts/ui/Chartcommandset.h"
#include "charts/ui/Chartenginedialogs.h"
#include "charts/ui/Chartframe.h"
#include "charts/ui/Chartpictureprint.h"
#include "charts/ui/Charttoolpictures.h"
#include "charts/ui/Chartwidget.h"
#include "core/Clock.h"
#include "core/Commondata.h"
#include "core/Textids.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Form.h"
#include "platform/gui/Grid.h"

#include <QtGui/QAction>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QToolButton>

namespace {

// The right that shows the auto-save question.
constexpr int kAutoSaveRight = 146;

// The caption bar adds this to the window's width when it comes back.
constexpr int kCaptionBarWidth = 13;

// Tells the user that `path` was not written. The reason goes on a line of its own and is left out
// when empty, as it is for a picture, whose save reports only success or failure.
void ShowNotSaved(const std::string& path, const std::string& reason)
{
    QString text =
        qm::gui::LangText(txt::ExportNotSaved) + QStringLiteral(": ") + QString::fromStdString(path);
    if (!reason.empty())
        text += QStringLiteral("\n") + QString::fromStdString(reason);
    qm::gui::MessageBox(text, QStringLiteral("Quelmont"));
}

} // namespace

// Makes the buttons, menus and menu items of these commands and sets their first state. Menu items
// made with Forwarder name the button they stand for, so the buttons made here come before their
// items. The handlers call Chart() when they run instead of keeping the chart they were built
// with.
void TChartCommandSet::BuildToolCommands()
{
    // Save or Print: the menu items perform their tool buttons.
    QToolButton* save = NewButton("btnSave", {}, [this] { SaveChartPicture(); });
    QToolButton* saveData = NewButton("btnSaveData", {}, [this] { SaveChartData(); });
    QToolButton* print = NewButton("btnPrint", {}, [this] { PrintChart(); });
    ShowChartToolPicture(*save, TChartToolPicture::SavePicture);
    ShowChartToolPicture(*saveData, TChartToolPicture::SaveData);
    ShowChartToolPicture(*print, TChartToolPicture::Print);
    // Both commands stay reachable through their menu items; the print button is not hidden here.
    save->hide();
    saveData->hide();
    QMenu* files = NewMenu("pmnSaveorPrint", pmChartStyle_);
    Forwarder(files, "pmnSave", "btnSave");
    Forwarder(files, "pmnSaveData", "btnSaveData");
    Forwarder(files, "pmnPrint", "btnPrint");
    // Not every frame needs this menu; without it the extra save item is simply left out.
    if (QMenu* period = frame_.findChild<QMenu*>(QStringLiteral("charttimepopmenu")))
        Forwarder(period, "mnuSaveChart", "btnSave");

    // The engine's dialogs for this window's chart; window 2 has none.
    if (kind_ != TChartWindowKind::Plain) {
        QMenu* tools = frame_.findChild<QMenu*>(QStringLiteral("pmnToolss"));
        NewButton("btnAddUserDefine", QStringLiteral("UD"), [this] { ShowUserDefine(); });
        // Hidden from the start, this button serves only as the target of its menu item.
        NewButton("btnAddFileDataChart", QStringLiteral("F"), [this] { ShowFileData(); })->hide();
        Forwarder(tools, "pmnAddUserDefine", "btnAddUserDefine");
        Forwarder(tools, "pmnAddFileData", "btnAddFileDataChart");
        if (kind_ == TChartWindowKind::Pro) {
            ShowChartToolPicture(*NewButton("btnCnlsFinder", {}, [this] { ShowCnlsFinder(); }),
                                 TChartToolPicture::CandleSearch);
            Forwarder(tools, "pmnCnlsFinder", "btnCnlsFinder");
        } else {
            // Outside the Pro window the button is hidden, but its menu item made above remains.
            Button("btnAddUserDefine")->hide();
        }
    }

    // The auto-save button asks, and the chart keeps no auto-save file.
    NewButton("btnAutoSaveData", QStringLiteral("AS"), [this] { AskAutoSaveData(); });

    // The menu the chart pops up over a drawn object or a selected chart.
    QMenu* property = NewMenu("pmChartProperty", nullptr);
    NewItem(property, "pmnChtProperty", [this] {
        Chart()->OnImageDblClick();
    })->setText(QStringLiteral("ChtProperty"));
    Forwarder(property, "pmnChartDel", "btnEraser2")->setText(QStringLiteral("ChartDel"));
    NewItem(property, "pmnMainChartProperty", [this] {
        (void)Chart()->ChartCommand(1, false, 3);
    })->setText(QStringLiteral("Property"));
    // A negative index means that no sub-window is selected; then nothing is removed and the chart
    // is only redrawn.
    NewItem(property, "pmnRMSubwin", [this] {
        TNewVQChart& chart = *Chart();
        if (chart.Graph->SelectedSubwin >= 0)
            chart.RemoveSubwin(chart.Graph->SelectedSubwin);
        frame_.ChartWidget()->Redraw();
    })->setText(QStringLiteral("Remove Subwin"));
    frame_.ChartWidget()->SetPopupMenus(pmChartStyle_, property);

    // The RECORD page's menu: the whole grid to the clipboard.
    qm::gui::Grid* record = frame_.RecordGrid();
    QMenu* recordMenu = NewMenu("pmRecord", nullptr);
    NewItem(recordMenu, "pmnCopyAll", [record] {
        record->CopyToClipboard();
    })->setText(QStringLiteral("Copy"));
    // With this policy Qt emits a signal instead of opening a menu itself. The signal gives the
    // point in the grid's own coordinates, while popup wants screen coordinates, hence the
    // mapping.
    record->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(record, &QWidget::customContextMenuRequested, this,
            [recordMenu, record](const QPoint& at) { recordMenu->popup(record->mapToGlobal(at)); });

    // Bar Setting: the switches of the window's bars.
    QMenu* bars = NewMenu("pmnBarSetting", pmChartStyle_);
    // The switches below take the opposite of the tick as it stands, so a tick that disagreed with
    // its bar would make the next click do nothing visible. Whoever changes a bar by another way
    // has to set its tick as well.
    NewItem(
        bars, "pmnStatusBar", [this] { SetStatusBarVisible(!Item("pmnStatusBar")->isChecked()); }, true);
    NewItem(
        bars, "pmnTitleBar", [this] { ToggleTitleBar(); }, true);
    NewItem(
        bars, "pmnTabVisible", [this] { ToggleTabs(); }, true);
    NewItem(
        bars, "pmnHollowBar",
        [this] {
            Chart()->SetHollowBar(0);
            // The new state comes from the tick, not from the chart. That is why the tick is set
            // from the chart's fill once at the end of this method.
            const bool hollow = !Item("pmnHollowBar")->isChecked();
            ShowHollowBarCheck(hollow);
            frame_.SetHollowBarVisible(hollow);
            frame_.ChartWidget()->Redraw();
        },
        true);
    // Only the ticks are set here; the bars themselves are not touched.
    Tick("pmnStatusBar", true);
    Tick("pmnTitleBar", true);
    Tick("pmnTabVisible", true);
    // The new chart's own fill: hollow bars on its black background.
    const bool hollow = Chart()->Graph->GetHollowBar() == -1;
    frame_.SetHollowBarVisible(hollow);
    ShowHollowBarCheck(hollow);
}

void TChartCommandSet::ShowBarChecks(bool shown) const
{
    // Sets ticks only and shows or hides no bar. The items for the caption bar and the hollow bars
    // keep theirs.
    for (const char* item : {"pmnToolBar", "pmnStatusBar", "pmnTabVisible"})
        Tick(item, shown);
}

void TChartCommandSet::ShowHollowBarCheck(bool hollow) const
{
    Tick("pmnHollowBar", hollow);
}

// --- Files and printing ------------------------------------------------------

void TChartCommandSet::SaveChartPicture()
{
    // Does nothing without a base chart, and nothing after a cancelled dialog or an empty name.
    // The proposed name is made from the product code and today's date.
    TNewVQChart& chart = *Chart();
    if (!chart.Graph->BaseChartAdded)
        return;
    qm::gui::FileRequest request;
    request.save = true;
    request.filter = QStringLiteral("BMP Files (*.BMP)|*.BMP");
    request.fileName =
        QString::fromStdString(ChartPictureProposal(chart.ProdCode, TodayDateText(qm::NowSeconds())));
    if (!qm::gui::FileDialog(request) || request.fileName.isEmpty())
        return;
    // The name is passed through ChartPictureFileName before use, so the message names the file
    // really tried, which may differ from what was typed. The format is given explicitly, so the
    // extension does not decide it.
    const std::string path = ChartPictureFileName(request.fileName.toStdString());
    if (!frame_.ChartWidget()->RenderedPicture().save(QString::fromStdString(path), "BMP"))
        ShowNotSaved(path, {});
}

void TChartCommandSet::SaveChartData()
{
    // Runs the same steps as SaveChartPicture, but writes the bars and lets the chosen filter
    // decide the format.
    TNewVQChart& chart = *Chart();
    if (!chart.Graph->BaseChartAdded)
        return;
    qm::gui::FileRequest request;
    request.save = true;
    request.filter = QStringLiteral("Text files (*.txt)|*.TXT|CSV files (*.csv)|*.CSV");
    request.fileName =
        QString::fromStdString(BarDataProposal(chart.ProdCode, TodayDateText(qm::NowSeconds())));
    if (!qm::gui::FileDialog(request) || request.fileName.isEmpty())
        return;
    // Every filter index other than the CSV one, an unexpected value included, gives the text
    // format. The file name is then made to suit that format.
    const int32_t format = request.filterIndex == kBarFormatCsv ? kBarFormatCsv : kBarFormatText;
    const std::string path = BarDataFileName(request.fileName.toStdString(), format);
    std::string error;
    // Any result but 0 is a failure, with the chart's explanation in `error` for the message.
    if (chart.SaveBarData(path, format, error) != 0)
        ShowNotSaved(path, error);
}

void TChartCommandSet::PrintChart()
{
    // Prints the picture as rendered at this moment, headed by the window's title. Without a base
    // chart the command passes silently.
    if (Chart()->Graph->BaseChartAdded)
        PrintChartPicture(frame_.Window().windowTitle(), frame_.ChartWidget()->RenderedPicture(),
                          QStringLiteral("Quelmont"));
}

void TChartCommandSet::AskAutoSaveData()
{
    // Needs both a base chart and the user's right to the question; otherwise nothing is asked.
    // The question is given the present setting, and the answer counts only when the dialog
    // returns true, so a cancelled one leaves the chart as it was.
    TNewVQChart& chart = *Chart();
    if (!chart.Graph->BaseChartAdded || !HasRight(kAutoSaveRight))
        return;
    bool autoSave = false;
    if (ChartEngineDialogs->AskAutoSave(chart.AutoSaveData, autoSave))
        chart.SetAutoSaveData(autoSave, chart.ProdCode, kBarFormatText);
}

// --- The engine's dialogs ------------------------------------------------------

void TChartCommandSet::ShowUserDefine()
{
    if (!Chart()->Graph->BaseChartAdded)
        return;
    (void)ChartEngineDialogs->ShowUserDefine(frame_.ChartWidget());
    // The redraw comes whatever the dialog returned.
    frame_.ChartWidget()->Redraw();
}

void TChartCommandSet::ShowFileData()
{
    if (!Chart()->Graph->BaseChartAdded)
        return;
    // Anything but mrOk ends here, with neither a redraw nor a message. After mrOk the redraw is
    // requested before the message opens, because the message waits for the user.
    if (ChartEngineDialogs->ShowFileData(frame_.ChartWidget()) != qm::gui::mrOk)
        return;
    frame_.ChartWidget()->Redraw();
    qm::gui::MessageBox(qm::gui::LangText(txt::ChartDataChanged), QStringLiteral("Quelmont"));
}

void TChartCommandSet::ShowCnlsFinder()
{
    if (Chart()->Graph->BaseChartAdded)
        ChartEngineDialogs->ShowCandleFinder(frame_.ChartWidget());
}

// --- The window's bars -----------------------------------------------------------

void TChartCommandSet::SetStatusBarVisible(bool shown)
{
    // The bar is looked up by its object name at each call, so renaming it in the frame means
    // changing it here too.
    frame_.findChild<QStatusBar*>(QStringLiteral("StatusBar1"))->setVisible(shown);
    Tick("pmnStatusBar", shown);
}

void TChartCommandSet::ToggleTitleBar()
{
    const bool shown = !Item("pmnTitleBar")->isChecked();
    Tick("pmnTitleBar", shown);
    frame_.SetTitleBarVisible(shown);
    qm::gui::Form* form = &frame_.Window();
    // The client width is read after the caption bar has been switched. At a width of 800 the
    // window is set to 813 when the bar comes back and to 800 when it goes.
    const int client = form->ClientWidth();
    form->SetWidth(client + (shown ? kCaptionBarWidth : 0));
    form->update();
}

void TChartCommandSet::ToggleTabs()
{
    // The tick is only read here; the change itself goes through SetTabsVisible.
    SetTabsVisible(!Item("pmnTabVisible")->isChecked());
}
