// Owned bar sets, arrays and graphs for the graph tests and benchmarks.
#pragma once

#include "ta/Fmgraph.h"

#include <cmath>
#include <cstring>

namespace qm::testing {

class TestBars {
  public:
    explicit TestBars(int32_t n) { fmAllocBars(&bars, n); }
    ~TestBars() { fmFreeBars(&bars); }
    TestBars(const TestBars&) = delete;
    TestBars& operator=(const TestBars&) = delete;

    void Set(int32_t i, double date, double open, double high, double low, double close, double volume = 0)
    {
        bars.date.data[i] = date;
        bars.open.data[i] = open;
        bars.high.data[i] = high;
        bars.low.data[i] = low;
        bars.close.data[i] = close;
        bars.volume.data[i] = volume;
    }

    // Bars `step` days apart from `start` whose closes follow a slow wave
    // around 100, each bar opening at the close before it.
    void FillWave(double start, double step)
    {
        double prev = 100.0;
        for (int32_t i = 0; i < bars.size; ++i) {
            const double close = 100.0 + 8.0 * std::sin(i / 9.0) + 3.0 * std::sin(i / 2.3);
            Set(i, start + i * step, prev, std::max(prev, close) + 1.0, std::min(prev, close) - 1.0, close,
                1000.0 + 500.0 * std::fabs(std::sin(i / 3.0)));
            prev = close;
        }
    }

    fmBars bars{};
};

class TestArray {
  public:
    explicit TestArray(int32_t n) { fmAllocArray(&array, n); }
    ~TestArray() { fmFreeArray(&array); }
    TestArray(const TestArray&) = delete;
    TestArray& operator=(const TestArray&) = delete;

    fmArray array{};
};

class TestGraph {
  public:
    TestGraph()
    {
        fmGraphInit(&graph);
        graph.footer = 0;
    }
    ~TestGraph() { fmGraphFree(&graph); }
    TestGraph(const TestGraph&) = delete;
    TestGraph& operator=(const TestGraph&) = delete;

    fmSubwin& Sub(int32_t i) { return graph.subwins[i]; }

    fmGraph graph;
};

// The words the chart engine gives the graph in English.
inline void SetEnglishWords(fmGraph& g)
{
    std::strcpy(g.buyText, "B");
    std::strcpy(g.sellText, "S");
    std::strcpy(g.triggerText, "T");
    std::strcpy(g.deleteText, "DEL");
    std::strcpy(g.tradedText, "Traded   ");
    const char* words[] = {"Limit", "Stop Order", "OCO", "Bull", "Bear", "SL", "P", "L"};
    for (int i = 0; i < 8; ++i)
        std::strcpy(g.orderWords[i], words[i]);
}

// 2024-01-02, a Tuesday, as a library date.
constexpr double kJan2nd2024 = 45293.0;

} // namespace qm::testing
