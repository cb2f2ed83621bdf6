// The ticker day file as the program reads it back at start, and the tape it
// gives as the ticker window shows and saves it: any bytes as the file, then
// every product of the tape shown in the window's rows, each cell's text, and
// the tape saved in both of the window's forms.
//
// The tape keeps at most its 1000 ticks and none from before today; a file
// holding a tick from before today is removed. The clock stands still a few
// minutes after the seed file's ticks, so that they are today's in any time
// zone.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "core/Clock.h"
#include "core/Commonio.h"
#include "core/Kvttimer.h"
#include "fuzz/Fuzzkit.h"
#include "links/Clientlog.h"
#include "links/Pricedata.h"
#include "prices/Tickerrows.h"

namespace {

// Five minutes after the seed's first tick (2026-12-15 19:50:32 UTC).
constexpr int64_t kSeedClock = 1797364232 + 300;

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

bool Started()
{
    static const qm::FakeClock clock(kSeedClock);
    qm::SetClockSource(&clock);
    SetDataFolder(qm::fuzz::FuzzHome("tickerfile"));
    Check(InitPriceData() == 0 && InitClientLogData() == 0);
    qm::fuzz::AddProduct("HSIZ6", 0);
    qm::fuzz::AddProduct("00005", 3);
    return true;
}

std::vector<TTickerData> Tape()
{
    std::vector<TTickerData> ticks;
    for (int32_t i = 0; i < TickerList->Count(); ++i)
        ticks.push_back(*static_cast<const TTickerData*>(TickerList->At(i)));
    return ticks;
}

// Each product's rows as the window shows them, every cell's text.
void ShowInWindow(const std::vector<TTickerData>& ticks)
{
    std::set<std::string> codes;
    for (const TTickerData& tick : ticks)
        codes.insert(std::string(tick.ProdCode, strnlen(tick.ProdCode, sizeof tick.ProdCode)));
    for (const std::string& code : codes) {
        TTickerRows rows;
        rows.SetProduct(code);
        for (const TTickerData& tick : ticks)
            rows.Add(tick, true);
        rows.SyncRows();
        rows.TrimRows();
        for (int32_t row = 0; row < rows.Count(); ++row)
            for (int32_t column = 0; column < tcColumnCount; ++column) {
                TickerCellText(rows.At(row), column, std::nullopt);
                TickerCellText(rows.At(row), column, row + 1);
            }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = Started();
    (void)started;
    const std::string path = TickerFilePath();
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        Check(file.good());
    }
    LoadTickerFile();
    const std::vector<TTickerData> ticks = Tape();
    Check(ticks.size() <= static_cast<size_t>(kTickerCapacity));
    for (const TTickerData& tick : ticks)
        Check(tick.Time >= Today());
    ShowInWindow(ticks);
    const std::vector<std::string> headers = {"Log Time", "Product", "Price", "Buy/Sell", "Qty", "Deal Src"};
    for (bool universalTime : {false, true})
        for (bool csv : {false, true})
            TickerFileText(ticks, headers, universalTime, csv);
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return 0;
}
