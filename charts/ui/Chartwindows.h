// The chart windows: "VQ Chart Analysis (Pro)" (TfrmNewVQChart), the plain
// chart window (TfrmNewVQChart2) and the chart page of the trading panel
// (TfrmNewVQChart3). Each is its own window class with its own entry points
// over one shared frame; the frame's traits hold where they differ.
#pragma once

#include "charts/ui/Chartframe.h"
#include "charts/ui/Sinicism.h"
#include "platform/gui/Form.h"

#include <utility>

// What the three classes share over their different base forms: the frame
// filling the form, handed the form's close and resize.
template <class Base> class TChartWindow : public Base {
  public:
    TChartFrame& Frame() { return *frame_; }

  protected:
    template <class... BaseArgs>
    TChartWindow(const TChartFrameTraits& traits, bool userMode, BaseArgs&&... base)
        : Base(std::forward<BaseArgs>(base)...), frame_(MakeChartFrame(*this, traits, userMode))
    {
    }
    void FormClose(qm::gui::CloseAction& action) override
    {
        frame_->FormClose();
        action = qm::gui::CloseAction::Free;
    }

  private:
    TChartFrame* frame_;
};

class TfrmNewVQChart : public TChartWindow<qm::gui::Form> {
    Q_OBJECT

  public:
    explicit TfrmNewVQChart(QWidget* owner = nullptr, bool userMode = true);
    static void Register();
};

class TfrmNewVQChart2 : public TChartWindow<qm::gui::Form> {
    Q_OBJECT

  public:
    explicit TfrmNewVQChart2(QWidget* owner = nullptr, bool userMode = true);
    static void Register();
};

class TfrmNewVQChart3 : public TChartWindow<TfrmNewSinicism> {
    Q_OBJECT

  public:
    explicit TfrmNewVQChart3(QWidget* owner = nullptr, bool userMode = true);
    static void Register();

    // --- The account panel's entry points (the single-window desktop) -------
    // Shows the panel while the program-wide trading-panel flag is set; out
    // of single-window mode only with "EnableTestSinicism", which sets it.
    void ApplySingleModePanels();
    // The first account load of a single-window session switches the panel
    // on in every window 3.
    void OnAccountLoaded(bool whole);
    // The single-window tool bar's page: 0 the chart, 1 the catalogue, 2 the
    // custom lists.
    void ShowSinglePage(int32_t kind);
    // The product the single-window tool bar's "Prod Info" shows: the
    // catalogue's selected row while the catalogue shows, else the chart's
    // product (or the one it is loading); 0 when the price store holds it,
    // else -1.
    int32_t GetSelectedProduct(std::string& code);
    void EscPressed();
    // Single-window mode: the window loses its caption bar and shows its
    // title above the chart, and fills the desktop below the toolbar (again
    // whenever the main window is resized), without the quote panel while
    // the catalogue shows in a narrow window.
    void HideTitleBar();
    void FitSingleWindowArea();

  private:
    static void AnswerPanelEvents();
};

// The chart frame of a window of any of the three classes; null for
// another window.
TChartFrame* ChartFrameOf(qm::gui::Form* window);
// The number an opener gives a new chart window: one more than the highest
// of the open user-mode chart windows, 1 when none, so that no two open
// windows share a number.
int32_t NextChartWindowNumber(const qm::gui::Form* opened);
