// The chart engine's dialogs as the chart windows reach them: the candle
// pattern finder, the bar file box, the user indicator plug-in dialog, the
// combination shapes, the other settings and the auto-save question. One of
// each for the whole program, made by the charts' install function; each
// serves the chart window that asked for it last.
#pragma once

#include "base/seam/Installation.h"
#include "platform/gui/Vcltypes.h"

#include <cstdint>

class TChartWidget;

class TChartEngineDialogs {
  public:
    virtual ~TChartEngineDialogs() = default;

    // Shows the pattern finder for `window` without waiting.
    virtual void ShowCandleFinder(TChartWidget* /*window*/) {}
    // The modal dialogs answer with their result; mrOk once the chart took
    // the dialog's choice.
    virtual int ShowFileData(TChartWidget* /*window*/) { return qm::gui::mrCancel; }
    virtual int ShowUserDefine(TChartWidget* /*window*/) { return qm::gui::mrCancel; }
    virtual int ShowCombinationShape(TChartWidget* /*window*/) { return qm::gui::mrCancel; }
    // Mode 0 the last-price line, 1 the custom interval.
    virtual int ShowOtherSetting(TChartWidget* /*window*/, int32_t /*mode*/) { return qm::gui::mrCancel; }
    // Asks whether the chart's data is saved automatically, preset with
    // `current`; true with the confirmed `choice` after OK.
    virtual bool AskAutoSave(bool /*current*/, bool& /*choice*/) { return false; }
};

inline qm::Seam<TChartEngineDialogs> ChartEngineDialogs{"ChartEngineDialogs"};

// Makes the dialogs (owned by the main form) and installs them.
void InstallChartEngineDialogs(qm::Installation& program);
