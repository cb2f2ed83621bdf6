// A chart window's catalogue tab under a price stream, offscreen: the
// loopback broker (a process of its own) streams 1,000 price updates a
// second over the tab's 100 products, and the terminal takes them through
// its logged-in price link. The latency runs from an update leaving the
// broker to the first paint of its row's cells after it; the same feed is
// measured for one Price Info page of the same 100 products beside it.
// Each reports p50 and p99 of that latency, the GUI thread's CPU and
// wake-ups per second, the updates delivered per second, the cell paints per
// update and the memory growth (QM_BENCH_SECONDS for a longer run).
//
// Needs the GUI: it builds only in a bench configuration with QM_GUI on,
//   cmake -S . -B build/bench-gui -G Ninja -DCMAKE_BUILD_TYPE=Release
//         -DQM_TESTS=OFF -DQM_GUI=ON -DQM_BENCH=ON
//   cmake --build build/bench-gui --target bench_charttab
//   QT_QPA_PLATFORM=offscreen build/bench-gui/bench/bench_charttab
#include "bench/Pricebench.h"
#include "charts/ui/Chartcategorytbl.h"
#include "platform/gui/Form.h"
#include "platform/gui/Grid.h"
#include "prices/ui/Install.h"
#include "prices/ui/Pricetbl.h"
#include "prices/ui/Treepricebox.h"
#include "shell/Datachg.h"
#include "shell/Datachgtestkit.h"
#include "shell/Mainloop.h"
#include "shell/ui/Fanout.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEventLoop>
#include <QMdiArea>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kTabProducts = 100;
constexpr int kTabUpdatesPerSecond = 1000;

// The view the stream is painted in.
enum class TabView { CatalogueTab, PriceInfoPage };
// The polls run on a 1 ms timer, as the price list's comparison run does.
enum class TabPolls { EveryMillisecond };

// One view of the 100 products, logged in to the broker, with every first
// paint of a row after its update timed.
class TabDesk {
  public:
    TabDesk(BenchPriceBroker& broker, TabView view) : broker_(broker), paintedSeq_(kTabProducts, 0)
    {
        PriceBenchApp("bench_charttab");
        folder_ = LogInToBenchBroker(broker_, dialog_, loginReq_, "bench-charttab");
        qm::testing::RestoreDataChgSteps(); // the stores' flags are cleared after the window walk
        for (int i = 0; i < kTabProducts; ++i)
            codes_.push_back(BenchCode(i));
        area_ = std::make_unique<QMdiArea>();
        area_->resize(1800, 3000);
        area_->show();
        qm::gui::SetMdiArea(area_.get());
        qm::gui::SetMainForm(area_.get());
        if (view == TabView::CatalogueTab) {
            grid_ = new qm::gui::Grid(area_.get());
            grid_->resize(1800, 3000);
            table_ = std::make_unique<TVQChartCategoryTbl>(grid_, true);
            table_->ApplyColours();
            table_->SetProductList(codes_);
            grid_->show();
            Watch(grid_, [this] { return table_->Codes(); });
            walk_.Install([this] { table_->Poll(); });
        } else {
            auto* window = new TfrmTreePriceBox(area_.get());
            window->SetListMode(0);
            window->ApplyDisplaySettings();
            window->ShowFirstPage();
            window->ReplacePageProducts(codes_, "1");
            window->ShowTree(false);
            window->Show();
            window->showMaximized();
            TPriceTbl& prices = window->Table();
            Watch(prices.Grid(), [&prices] { return prices.Products(); });
            walk_.Install(PollWindowsDataChg);
        }
        Run(300, TabPolls::EveryMillisecond);
    }
    ~TabDesk()
    {
        table_.reset();
        area_.reset();
        qm::gui::SetMdiArea(nullptr);
        qm::gui::SetMainForm(nullptr);
        walk_.Remove();
        CliCallFree();
        FreeLongPriceData();
        LoginStatusSink = nullptr;
        qm::testing::ResetSession();
        FreePriceData();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    void Run(int ms, TabPolls)
    {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        QTimer poll;
        poll.setTimerType(Qt::PreciseTimer);
        poll.setInterval(1);
        QObject::connect(&poll, &QTimer::timeout, [] {
            PollBenchLinks();
            PollDataChg();
        });
        poll.start();
        loop.exec();
    }

    void StartMeasuring()
    {
        measuring_ = true;
        sentBefore_ = broker_.Sent();
    }
    int64_t Updates() const { return broker_.Sent() - sentBefore_; }

    int64_t cellPaints = 0;
    std::vector<int64_t> latenciesNs;

  private:
    // Wraps the grid's cell text event: the first paint of a product's row
    // after its newest update gives the latency; every data cell painted is
    // counted.
    void Watch(qm::gui::Grid* grid, std::function<std::vector<std::string>()> codes)
    {
        grid->viewport()->installEventFilter(&paintMark_);
        for (QAbstractScrollArea* view : grid->findChildren<QAbstractScrollArea*>())
            view->viewport()->installEventFilter(&paintMark_);
        auto inner = grid->OnGetCellText;
        grid->OnGetCellText = [this, inner, codes](int col, int row) {
            if (measuring_ && BenchPaintMark::painting && row >= 1) {
                const std::vector<std::string> shown = codes();
                if (size_t(row) <= shown.size()) {
                    ++cellPaints;
                    TimeUpdate(shown[size_t(row - 1)]);
                }
            }
            return inner(col, row);
        };
    }

    void TimeUpdate(const std::string& code)
    {
        const auto index = size_t(BenchProductIndex(code));
        const TProduct* p = FindProduct(code.c_str());
        if (!p || index >= paintedSeq_.size() || p->UpdateSeq <= paintedSeq_[index])
            return;
        if (const int64_t sent = broker_.SentNs(p->UpdateSeq); sent > 0)
            latenciesNs.push_back(BenchNowNs() - sent);
        paintedSeq_[index] = p->UpdateSeq;
    }

    BenchPriceBroker& broker_;
    BenchSilentLogin dialog_;
    qm::Installation loginReq_;
    BenchPaintMark paintMark_;
    std::filesystem::path folder_;
    bool measuring_ = false;
    int64_t sentBefore_ = 0;
    std::vector<std::string> codes_;
    qm::testing::DataChgWalk walk_;
    std::vector<int32_t> paintedSeq_;
    std::unique_ptr<QMdiArea> area_;
    qm::gui::Grid* grid_ = nullptr;
    std::unique_ptr<TVQChartCategoryTbl> table_;
};

// One iteration is one second of the stream.
void BM_CatalogueTabFromBroker(benchmark::State& state, TabView view)
{
    BenchPriceBroker broker(kTabProducts, kTabUpdatesPerSecond);
    TabDesk desk(broker, view);
    MeasureBurst(state, desk, TabPolls::EveryMillisecond);
}
BENCHMARK_CAPTURE(BM_CatalogueTabFromBroker, catalogue_tab, TabView::CatalogueTab)
    ->Iterations(PriceBenchSeconds())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_CatalogueTabFromBroker, price_info_page, TabView::PriceInfoPage)
    ->Iterations(PriceBenchSeconds())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
