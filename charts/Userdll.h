// The interface of user indicator plug-ins: shared libraries that export
// three plain C functions under the names "Init", "Start" and "Uninit".
// "Init" tells how many of the bar series (open, high, low, close) the
// plug-in reads, how many output series it makes (1 to 10), the sub-window
// of each output (0 the price sub-window) and the colours (0x00BBGGRR) of
// each output and of its three kinds of trade signals. "Start" reads
// barCount values of each requested input and writes barCount values of
// each output and of the signal series. "Uninit" must be exported and is
// never called. Every int is 32 bits, every double a 64-bit IEEE value.
#pragma once

#include <cstdint>

constexpr int32_t kUserDllInputs = 4;
constexpr int32_t kUserDllOutputs = 10;
constexpr int32_t kUserDllSignalColors = 3;
// Values per series, in and out.
constexpr int32_t kUserDllValues = 20000;

extern "C" {
using TUserDllInit = void (*)(int32_t* inputCount, int32_t* outputCount,
                              int32_t outputSubwin[kUserDllOutputs], int32_t outputColor[kUserDllOutputs],
                              int32_t signalColor[kUserDllSignalColors]);
using TUserDllStart = void (*)(double (*inputs)[kUserDllValues], int32_t barCount,
                               double (*outputs)[kUserDllValues], double* tradeSignals);
using TUserDllUninit = void (*)();
}

// The blocks a run hands to "Start".
struct TUserDllBlocks {
    double inputs[kUserDllInputs][kUserDllValues];
    double outputs[kUserDllOutputs][kUserDllValues];
    double tradeSignals[kUserDllValues];
};
static_assert(sizeof(TUserDllBlocks) ==
              (kUserDllInputs + kUserDllOutputs + 1) * kUserDllValues * sizeof(double));
