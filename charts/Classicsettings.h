// The classic chart window's settings: the chart's look, its product and
// period, the kinds of the charts of each sub-window and the parameters of
// every indicator kind per sub-window. Colours are Windows colour values
// (0x00BBGGRR), line types Windows pen styles, line weights pen widths.
#pragma once

#include <cstdint>
#include <string>

constexpr int kClassicSubwins = 5;
constexpr int kClassicChartSlots = 50;
constexpr int kClassicPriceStyles = 6;
constexpr int kClassicKinds = 17;

// Kinds of `chartnum`: 0 ends a list.
enum : int32_t {
    kKindPrice = -1,
    kKindTradeMarks = -2,
    kKindSma = 1,
    kKindWma = 2,
    kKindEma = 3,
    kKindVolume = 4,
    kKindRsi = 5,
    kKindDmi = 6,
    kKindBollinger = 7,
    kKindObv = 8,
    kKindMacd = 9,
    kKindKdj = 10,
    kKindProc = 11,
    kKindRange = 12,
    kKindCci = 13,
    kKindWilliamsR = 14,
    kKindDpo = 15,
    kKindDx = 16,
    kKindSar = 17,
};

// Five moving-average lines; a period of 0 switches a line off.
struct TMovingAverageSet {
    int32_t period[5];
    int32_t color[5];
    int32_t linetype[5];
    int32_t lineweight[5];
};

// One line with one period.
struct TSingleLineSet {
    int32_t period;
    int32_t color;
    int32_t lineweight;
    int32_t linetype;
};

struct TIndicatorParams {
    TMovingAverageSet ma[3]; // SMA, WMA, EMA
    int32_t volumecolor;
    TSingleLineSet rsi;
    int32_t dmiperiod[2]; // DX, ADX
    int32_t dmicolor[3], dmilineweight[3], dmilinetype[3];
    int32_t bollingerperiod;
    float bollingerdevi;
    int32_t bollingercolor[3], bollingerlineweight[3], bollingerlinetype[3];
    int32_t obvcolor, obvlineweight, obvlinetype;
    int32_t macdperiod[3]; // fast, slow, signal
    int32_t macdcolor[3];  // MACD, DEA, difference
    int32_t macdlineweight[2], macdlinetype[2];
    int32_t kdjperiod[3], kdjcolor[3], kdjlineweight[3], kdjlinetype[3];
    TSingleLineSet proc;
    int32_t riperiod[2]; // stochastic, moving average
    int32_t ricolor, rilineweight, rilinetype;
    TSingleLineSet cci, williamr, dpo, dx;
    double sarperiod[2]; // step, maximum
    int32_t sarcolor[2], sarlineweight[2], sarlinetype[2];
    // Price field (0 open .. 4 volume) of SMA 0, WMA 1, EMA 2, RSI 3, MACD 4,
    // price ROC 6 and DPO 7.
    int32_t priceitemindex[8];
};

struct TClassicSettings {
    bool toolbarvisible = true;
    std::string prod_code;
    int32_t charttime = 60;
    int32_t xgridweight = 1;
    int32_t ygridweight = 0;
    int32_t gridtype = 2;
    int32_t gridcolor = 0;
    int32_t appearance = 1;
    int32_t chartstyle = 3;
    int32_t scalepos = 2;
    int32_t chartnum[kClassicSubwins][kClassicChartSlots] = {};
    int32_t lineweight[kClassicPriceStyles] = {};
    int32_t linetype[kClassicPriceStyles] = {};
    int32_t ChartCol[kClassicPriceStyles][2] = {}; // up, down
    int32_t WinHeight[kClassicSubwins] = {};
    int32_t tickerlinecolor = 0x808000;
    int32_t tickerlinetype = 1;
    int32_t tickerlineweight = 1;
    int32_t outlineCol = 0;
    int32_t backgroundcol = 0;
    TIndicatorParams ind[kClassicSubwins] = {};
};

// The parameters every indicator starts with.
TIndicatorParams DefaultIndicatorParams();
// The creation defaults (`keepIdentity` false), or the restore of the
// default properties, which keeps the product, the period, the ticker line,
// the tool bar and the chart lists.
void SetChartDefaults(TClassicSettings& settings, bool keepIdentity);
