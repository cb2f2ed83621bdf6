// The chart windows: "VQ Chart Analysis (Pro)" (TfrmNewVQChart), the plain
// chart window (TfrmNewVQChart2) and the chart page of the trading panel
// (TfrmNewVQChart3). Each is its own window class with its own entry points
// over one shared frame; the frame's traits hold where they differ.
#pragma once

#include "charts/ui/Chartframe.h"
#include "charts/ui/Sinicism.h"
#include "platform/gui/Form.h"

class TfrmNewVQChart : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmNewVQChart(QWidget* owner = nullptr, bool userMode = true);
    static void Register();
    TChartFrame& Frame() { return *frame_; }

  protected:
    void FormClose(qm::gui::CloseAction& action) override;
    void FormResize() override;

  private:
    TChartFrame* frame_;
};

class TfrmNewVQChart2 : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmNewVQChart2(QWidget* owner = nullptr, bool userMode = true);
    static void Register();
    TChartFrame& Frame() { return *frame_; }

  protected:
    void FormClose(qm::gui::CloseAction& action) override;
    void FormResize() override;

  private:
    TChartFrame* frame_;
};

class TfrmNewVQChart3 : public TfrmNewSinicism {
    Q_OBJECT

  public:
    explicit TfrmNewVQChart3(QWidget* owner = nullptr, bool userMode = true);
    static void Register();
    TChartFrame& Frame() { return *frame_; }

  protected:
    void FormClose(qm::gui::CloseAction& action) override;
    void FormResize() override;

  private:
    TChartFrame* frame_;
};

// The chart frame of a window of any of the three classes; null for
// another window.
TChartFrame* ChartFrameOf(qm::gui::Form* window);
// The number an opener gives a new chart window: one more than the highest
// of the open user-mode chart windows, 1 when none, so that no two open
// windows share a number.
int32_t NextChartWindowNumber(const qm::gui::Form* opened);
