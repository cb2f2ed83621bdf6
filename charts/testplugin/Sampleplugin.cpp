// A user indicator plug-in as a user writes one. It reads all four bar
// series and makes three outputs: the bar's middle price in the price
// sub-window, and the bar's body and range in sub-window 1. Its signals buy
// when the close rises above the previous close and sell when it falls.
// The tests build it also without "Start", without "Uninit" and with more
// outputs than a chart holds, as libraries the chart must refuse.
#include "charts/Userdll.h"

#ifndef QM_PLUGIN_OUTPUTS
#define QM_PLUGIN_OUTPUTS 3
#endif

#define QM_EXPORT extern "C" __attribute__((visibility("default")))

QM_EXPORT void Init(int32_t* inputCount, int32_t* outputCount, int32_t outputSubwin[kUserDllOutputs],
                    int32_t outputColor[kUserDllOutputs], int32_t signalColor[kUserDllSignalColors])
{
    *inputCount = 4;
    *outputCount = QM_PLUGIN_OUTPUTS;
    const int32_t subwins[3] = {0, 1, 1};
    const int32_t colors[3] = {0x00FFFF, 0x00FF00, 0xFF00FF};
    for (int i = 0; i < 3; ++i) {
        outputSubwin[i] = subwins[i];
        outputColor[i] = colors[i];
    }
    signalColor[0] = 0x0000FF; // buy
    signalColor[1] = 0x00FF00; // sell
    signalColor[2] = 0xFFFFFF;
}

#ifndef QM_PLUGIN_NO_START
QM_EXPORT void Start(double (*inputs)[kUserDllValues], int32_t barCount, double (*outputs)[kUserDllValues],
                     double* signals)
{
    const double* open = inputs[0];
    const double* high = inputs[1];
    const double* low = inputs[2];
    const double* close = inputs[3];
    for (int32_t i = 0; i < barCount; ++i) {
        outputs[0][i] = (high[i] + low[i]) / 2;
        outputs[1][i] = close[i] - open[i];
        outputs[2][i] = high[i] - low[i];
        signals[i] = i == 0 || close[i] == close[i - 1] ? 0 : close[i] > close[i - 1] ? 1 : 2;
    }
}
#endif

#ifndef QM_PLUGIN_NO_UNINIT
QM_EXPORT void Uninit() {}
#endif
