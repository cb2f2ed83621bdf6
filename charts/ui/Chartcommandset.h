// The chart commands of a chart window: the right-click menu of the chart,
// the drop-downs of the period, style and indicator tool buttons, the period
// and drawing-tool speed buttons, window 2's indicator speed buttons and the
// period keys F5 to F8. Several controls run one command, and a command
// keeps the marks of its choice group (ticks, pressed buttons, the bold
// period button) alike in every menu that shows the choice. The captions of
// every control come from the window class's caption table.
#pragma once

#include "charts/Chartwindowcommands.h"

#include <QtCore/QObject>

#include <functional>
#include <string_view>
#include <vector>

class QAbstractButton;
class QAction;
class QBoxLayout;
class QKeyEvent;
class QMenu;
class QToolButton;
class QWidget;
class TChartFrame;
class TChartTimeIndexStrip;
class TNewVQChart;
struct TPeriodItem;

class TChartCommandSet : public QObject {
    Q_OBJECT

  public:
    // Builds the controls into the frame's tool bar and body.
    TChartCommandSet(TChartFrame& frame, TChartWindowKind kind);

    TChartWindowKind Kind() const { return kind_; }
    // The chart's right-click menu.
    QMenu* ChartMenu() const { return pmChartStyle_; }
    // A menu item or action, or a button, by its name; null when the window
    // has none of that name.
    QAction* Item(std::string_view name) const;
    QAbstractButton* Button(std::string_view name) const;

    // Marks the period of the chart the engine has loaded: its two items
    // ticked, its speed button bold.
    void SetChartPeriodStyle(int32_t interval);
    // Every fixed text in the current language.
    void SetLanguage();
    // The fonts of the tool bar's letter and period buttons for the language.
    void SetSpeedButtonFonts();
    // The lock item follows the product lock.
    void ShowProductLock(bool locked);
    // "HollowBar" ticked exactly while the bars are drawn hollow.
    void ShowHollowBarCheck(bool hollow) const;
    // The chart-order item and button follow the chart-order marks.
    void ShowBuySellChecks(bool shown) const;
    // The user's done trades are wanted on the chart: "Show Trader" is
    // ticked, in a window that has it.
    bool TradeMarksWanted() const;

    // The view commands.
    // The classic style: white, bars only, without tool bar, tabs, status
    // bar, title buttons or quote panel; a second click does nothing.
    void EnterClassicStyle();
    // Back to the normal layout, before a black or white style applies.
    void LeaveClassicStyle();
    void SetColourStyle(bool white);
    // Reloads the product at the current period.
    void ReloadChart();
    // The title buttons beside the product box (help stays).
    void ShowTitleToolButtons(bool shown);
    bool TitleToolButtonsShown() const { return titleButtonsShown_; }
    // The data box of the bar under the mouse.
    void SetShowChartHint(bool shown);

    // The period commands and the step keys.
    void RunPeriod(const TPeriodRequest& request);
    void DailyChart();
    void TimeSharingOrMinutes();
    void StepPeriod(bool longer);
    void TickerChart();
    // Keeps the non-tick layout before the tick chart and puts it back
    // before any other period.
    void SaveNonTickerChart();
    void RestoreNonTickerChart();

    // The canvases: the window's bars shown and the default charts at the
    // default period (60 s with the derivatives right, else an hour); the
    // user's window look and chart saved, and put on a fresh chart.
    void RestoreDefaultCanvas();
    void SaveUserCanvas();
    void LoadUserCanvas();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildMenus();
    void BuildToolButtons();
    void BuildIndicatorBar();
    void BuildDepthMenu();
    void BuildViewCommands();
    // Files, printing, the engine's dialogs and the bar switches.
    void BuildToolCommands();
    void SaveChartPicture();
    void SaveChartData();
    void PrintChart();
    void ShowUserDefine();
    void ShowFileData();
    void ShowCnlsFinder();
    // The auto-save question, whose answer changes nothing.
    void AskAutoSaveData();
    void SetStatusBarVisible(bool shown);
    void SetTabsVisible(bool shown);
    void BuildCanvasCommands();
    // "All properties will be changed ..." answered Yes: the default canvas.
    void AskDefaultCanvas();
    // The caption bar on or off; the window's width follows.
    void ToggleTitleBar();
    void ToggleTabs();
    // The tool bar, status bar and tab items follow the classic style's switch.
    void ShowBarChecks(bool shown) const;
    // "Show Trade Flag" of windows 1 and 3.
    void BuildTradeLogItem();
    void ToggleTradeMarks();
    // "Show Day Divider" and "Display Day Line" are ticked alike.
    void ShowDayLineChecks() const;
    // The depth tables show 0 ("Auto"), 5 or 10 levels; the menu ticks the one.
    void SetViewDepthLevel(int32_t level);
    void UpdateDepthLevelChecks() const;
    void BuildActions();
    // Keys before the focused control: true when an action took the key.
    bool KeyPreview(QWidget* target, QKeyEvent& key);
    void FormKeyDown(int key);
    QMenu* NewMenu(const char* name, QMenu* parent);
    void AddFixedPeriods(QMenu* menu, std::span<const TPeriodItem> items);
    QAction* NewItem(QMenu* menu, const char* name, std::function<void()> run, bool checkable = false);
    // An item that performs the click of another control.
    QAction* Forwarder(QMenu* menu, const char* name, const char* target);
    QToolButton* NewButton(const char* name, const QString& sign, std::function<void()> run,
                           bool checkable = false);
    void Click(std::string_view name) const;
    void Tick(std::string_view name, bool on) const;
    void ClearGroup(std::span<const std::string_view> items) const;
    void ResetDrawTools() const;
    void UpdatePeriodButtons(int32_t interval, bool timeSharing) const;

    void SetStyle(int32_t style, const char* item, const char* twin);
    void SetScale(int32_t position, const char* item, const char* twin);
    void Zoom(bool in);
    void AddIndicator(int32_t id);
    void ReplaceIndicator(int32_t id);
    void DrawTool(int32_t mode, const char* button, const char* item);
    void SelectTool();
    void CrossoverTool();
    void CombinationTool();
    void EraseAll();
    void SetIndTextSize(int32_t size, const char* item);
    // "Show Volume" ticked exactly while a volume chart shows.
    void ToggleVolumeChart();
    void ToggleToolBar();
    // The hidden "T" title button: the time-index strip at half the window's
    // width in place of the quote panel and position strip, or away again.
    void ToggleTimeIndex();
    // "Display" is ticked in both menus exactly while the last-price line shows.
    void ShowTickerLineChecks() const;

    TNewVQChart* Chart() const;

    TChartFrame& frame_;
    const TChartWindowKind kind_;
    QMenu* pmChartStyle_ = nullptr;
    // "Show Trade Log", asked at every poll: looked up once, not by name.
    QAction* tradeLogItem_ = nullptr;
    QWidget* toolBar3_ = nullptr;
    // Window 2's drawing tools stand in a column at the chart's left.
    QBoxLayout* toolColumn_ = nullptr;
    bool titleButtonsShown_ = true;
    TChartTimeIndexStrip* timeIndex_ = nullptr;
    std::vector<QAction*> keyActions_;
};
