// User indicator plug-ins: the library the user picked, its layout, its runs
// over the bars and the charts that show what it computed.
#include "charts/Newvqchart.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

static_assert(kUserDllValues == kBarArrayBlock, "plug-ins take the model's bar blocks");

void TNewVQChart::FreeUserDll()
{
    UserDll.Close();
    DllInit = nullptr;
    DllStart = nullptr;
    DllUninit = nullptr;
}

int TNewVQChart::LoadUserDll(const std::string& path)
{
    UserDllRefusal.clear();
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return -1; // the plug-in loaded before stays
    // Loading runs the library's code as this user: only a library no one
    // else can change or replace is loaded.
    UserDllRefusal = qm::os::LibraryLoadRefusal(path);
    if (!UserDllRefusal.empty())
        return -2;
    // A library refused here is not kept: its "Start" would otherwise run on
    // every live trade with a layout that its own "Init" never gave.
    FreeUserDll();
    if (!UserDll.Open(path))
        return -1;
    DllInit = reinterpret_cast<TUserDllInit>(UserDll.Symbol("Init"));
    DllStart = DllInit ? reinterpret_cast<TUserDllStart>(UserDll.Symbol("Start")) : nullptr;
    DllUninit = DllStart ? reinterpret_cast<TUserDllUninit>(UserDll.Symbol("Uninit")) : nullptr;
    if (!DllUninit) {
        FreeUserDll();
        return -1;
    }
    if (!dllBlocks_)
        dllBlocks_ = std::make_unique<TUserDllBlocks>();
    return 0;
}

int TNewVQChart::CallUserDllInit()
{
    if (!DllInit)
        return -1;
    int32_t inputs = 0, outputs = 0;
    std::array<int32_t, kUserDllOutputs> subwins{}, colors{};
    std::array<int32_t, kUserDllSignalColors> signalColors{};
    DllInit(&inputs, &outputs, subwins.data(), colors.data(), signalColors.data());
    // More outputs than blocks would have "Start" write past the last one.
    if (outputs > kUserDllOutputs) {
        FreeUserDll();
        return -1;
    }
    DllInputCount = std::clamp(inputs, 0, kUserDllInputs);
    DllOutputCount = outputs;
    DllOutputSubwin = subwins;
    DllOutputColor = colors;
    DllSignalColor = signalColors;
    return 0;
}

int TNewVQChart::CallUserDllStart()
{
    if (!DllStart || !dllBlocks_)
        return -1;
    // Values a plug-in leaves unwritten read as 0, not as the last run's.
    TUserDllBlocks& blocks = *dllBlocks_;
    std::memset(&blocks, 0, sizeof blocks);
    int32_t barCount = 0;
    Graph->CopyBarArrays(DllInputCount, &blocks.inputs[0][0], barCount);
    DllStart(blocks.inputs, barCount, blocks.outputs, blocks.tradeSignals);
    return 0;
}

int TNewVQChart::RunUserDll(const std::string& path)
{
    int rc = LoadUserDll(path);
    if (rc != 0)
        return rc;
    UserDllPath = path;
    if ((rc = CallUserDllInit()) != 0 || (rc = CallUserDllStart()) != 0)
        return rc;
    const int32_t bars = std::min(Graph->BarCount(), kUserDllValues);
    const TUserDllBlocks& blocks = *dllBlocks_;
    Graph->AddTradeChart(-1, {blocks.tradeSignals, size_t(bars)}, DllSignalColor[0], DllSignalColor[1],
                         DllSignalColor[2]);
    Graph->AddUserDefineCharts(DllOutputCount, DllOutputSubwin, DllOutputColor,
                               {&blocks.outputs[0][0], size_t(kUserDllOutputs) * kUserDllValues}, bars, 0);
    Refresh(false);
    return 0;
}

int TNewVQChart::RerunUserDll()
{
    if (CallUserDllStart() != 0)
        return -1;
    const int32_t bars = std::min(Graph->BarCount(), kUserDllValues);
    const TUserDllBlocks& blocks = *dllBlocks_;
    // The price sub-window's last trade-signal record: with several runs
    // the signals of the plug-in loaded last draw there.
    int32_t signalChart = -1;
    for (const TVQChartData& r : Graph->ChartData(0))
        if (r.ChartType == kIndTradeSignal)
            signalChart = r.ChartNo;
    if (signalChart >= 0)
        Graph->AddTradeChart(signalChart, {blocks.tradeSignals, size_t(bars)}, DllSignalColor[0],
                             DllSignalColor[1], DllSignalColor[2]);
    for (int32_t sub = 0; sub < Graph->SubwinCount(); ++sub) {
        // In place: the records stay as they are.
        for (const TVQChartData& r : Graph->ChartData(sub)) {
            const int32_t output = r.ChartPeriod;
            if (r.ChartType != kIndUserDefined || output < 0 || output >= kUserDllOutputs)
                continue;
            Graph->AddUserDefineChart(r.ArrayNum, sub, r.ChartNo, DllOutputColor[size_t(output)],
                                      {blocks.outputs[output], size_t(bars)}, 0, output);
        }
    }
    return 0;
}
