// What all classic chart windows share: the mouse bar, the shape and line
// dialog, the indicator dialog and the candlestick search, one each for the
// program, made by the charts' install function.
#pragma once

#include "base/seam/Seam.h"

namespace qm {
class Installation;
}

class TCnlsForm;
class TIndProWin;
class TSLWin;

class TClassicChartDialogs {
  public:
    virtual ~TClassicChartDialogs() = default;
    virtual TSLWin* ShapeDialog() { return nullptr; }
    virtual TCnlsForm* CandleSearch() { return nullptr; }
    virtual TIndProWin* IndicatorDialog() { return nullptr; }
    // The search when it exists already (a chart closing asks).
    virtual TCnlsForm* OpenCandleSearch() { return nullptr; }
};
inline qm::Seam<TClassicChartDialogs> ClassicChartDialogs{"ClassicChartDialogs"};

void InstallClassicChartShared(qm::Installation& program);
