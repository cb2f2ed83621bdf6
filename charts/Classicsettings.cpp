/*
 * Supplies the starting values of the chart window: the look of the chart and one set of indicator
 * parameters that is copied to every sub-window. Creation and restore run through the same
 * function, and its flag decides whether product, period, ticker line, tool bar and chart lists
 * are written too.
 */
#include "charts/Classicsettings.h"

#include "ta/Fmgraph.h"

#include <algorithm>

TIndicatorParams DefaultIndicatorParams()
{
    // Zeroed first because line types such as dmilinetype and sarlinetype are not assigned below
    // and so stay 0, a solid pen.
    TIndicatorParams p{};
    for (TMovingAverageSet& ma : p.ma)
        ma = {{5, 10, 20, 30, 60},
              {128, 0x800000, 0x8080, 0x800080, 0x808000},
              {0, 0, 0, 0, 0},
              {1, 1, 1, 1, 1}};
    p.volumecolor = 0xFF0000;
    // The order is period, colour, weight, type, so the 1 is a pen width. The moving-average sets
    // above have the type before the weight.
    p.rsi = {9, 0x8000, 1, 0};
    p.dmiperiod[0] = p.dmiperiod[1] = 14;
    const int32_t dmi[3] = {0x8000, 128, 0x800000};
    const int32_t bollinger[3] = {0x8080, 0x8000, 0x8080};
    const int32_t three[3] = {0x808000, 128, 0x8000};
    for (int i = 0; i < 3; ++i) {
        p.dmicolor[i] = dmi[i];
        p.bollingercolor[i] = bollinger[i];
        p.macdcolor[i] = three[i];
        p.kdjcolor[i] = three[i];
        p.dmilineweight[i] = p.bollingerlineweight[i] = p.kdjlineweight[i] = 1;
    }
    p.bollingerperiod = 20;
    p.bollingerdevi = 2.0F;
    p.obvcolor = 0x808000;
    p.obvlineweight = 1;
    p.macdperiod[0] = 12;
    p.macdperiod[1] = 26;
    p.macdperiod[2] = 9;
    p.macdlineweight[0] = p.macdlineweight[1] = 1;
    p.kdjperiod[0] = 5;
    p.kdjperiod[1] = 3;
    p.kdjperiod[2] = 3;
    p.proc = {12, 0x8000, 1, 0};
    p.riperiod[0] = p.riperiod[1] = 10;
    p.ricolor = 0x8000;
    p.rilineweight = 1;
    p.cci = {14, 0x8000, 1, 0};
    p.williamr = {14, 0x8000, 1, 0};
    p.dpo = {20, 0x8000, 1, 0};
    p.dx = {14, 0x8000, 1, 0};
    p.sarperiod[0] = 0.02;
    p.sarperiod[1] = 0.2;
    p.sarcolor[0] = 0x8000;
    p.sarcolor[1] = 128;
    p.sarlineweight[0] = p.sarlineweight[1] = 1;
    // Index 3 is the close, in the order open, high, low, close, volume.
    std::fill(std::begin(p.priceitemindex), std::end(p.priceitemindex), 3);
    return p;
}

void SetChartDefaults(TClassicSettings& s, bool keepIdentity)
{
    s.chartstyle = 3;
    s.scalepos = 2;
    s.outlineCol = 0;
    s.backgroundcol = fmSysWindow;
    s.xgridweight = 1;
    s.ygridweight = 0;
    s.gridtype = 2;
    s.gridcolor = fmSysGrayText;
    s.appearance = 1;
    const int32_t heights[kClassicSubwins] = {400, 200, 200, 200, 200};
    std::copy(std::begin(heights), std::end(heights), s.WinHeight);
    if (!keepIdentity) {
        s.prod_code.clear();
        s.charttime = 60;
        s.tickerlinecolor = 0x808000;
        s.tickerlinetype = 1;
        s.tickerlineweight = 1;
        s.toolbarvisible = true;
        // A 0 ends a list, so clearing the rows first leaves price and trade marks in sub-window
        // 0, volume in 1 and nothing in the other three.
        for (auto& row : s.chartnum)
            std::fill(std::begin(row), std::end(row), 0);
        s.chartnum[0][0] = kKindPrice;
        s.chartnum[0][1] = kKindTradeMarks;
        s.chartnum[1][0] = kKindVolume;
    }
    for (int i = 0; i < kClassicPriceStyles; ++i) {
        // 255 is pure red for up and 65280 (0xFF00) pure green for down.
        s.ChartCol[i][0] = 255;
        s.ChartCol[i][1] = 65280;
        s.lineweight[i] = 1;
        s.linetype[i] = 0;
    }
    // Outside the flag's test, so a restore also discards edited indicator parameters in every
    // sub-window.
    for (TIndicatorParams& p : s.ind)
        p = DefaultIndicatorParams();
}
