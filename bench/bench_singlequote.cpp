// The single window's quote grids beside the Price Details window, under
// one price stream, offscreen: 2,000 price updates a second fall on 20
// products, one of which the window shows (so one update in twenty concerns
// it). A 1 ms tick writes the updates due by the clock into the price store,
// then runs the windows' data-change poll, which refills the five grids
// when their product is marked updated. The latency runs from an update of
// the shown product to the first paint of one of its grids after it: the
// window's share of update-to-screen. Each window runs alone on the same
// stream (the same products, rate and random sequence), so the two figures
// compare the single window's poll, with its ticket and account tables,
// against the Price Details window's. Reported: p50 and p99 of that
// latency, the GUI thread's CPU per second, the updates of the shown
// product per second (updates_per_s) and the grid paints per second
// (QM_BENCH_SECONDS for a longer run).
//
// Needs the GUI: it builds only in a bench configuration with QM_GUI on,
//   cmake -S . -B build/bench-gui -G Ninja -DCMAKE_BUILD_TYPE=Release
//         -DQM_TESTS=OFF -DQM_GUI=ON -DQM_BENCH=ON
//   cmake --build build/bench-gui --target bench_singlequote
//   QTWEBENGINE_DISABLE_SANDBOX=1 (as root: the single window holds web views)
//   QT_QPA_PLATFORM=offscreen build/bench-gui/bench/bench_singlequote
#include "accounts/ui/Install.h"
#include "accounts/ui/Newsinglewin.h"
#include "bench/Percentile.h"
#include "bench/Quotestream.h"
#include "bench/Windowbench.h"
#include "core/Rights.h"
#include "links/Clientacc.h"
#include "links/Updateacc.h"
#include "orders/Proddevdata.h"
#include "platform/gui/Grid.h"
#include "prices/ui/Install.h"
#include "prices/ui/Pricedetail.h"

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMdiArea>
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kStreamProducts = 20;
constexpr int kUpdatesPerSecond = 2000;
constexpr int kShownIndex = 0;

std::string StreamCode(int index)
{
    return "S" + std::to_string(100 + index);
}

enum class QuoteWindow { SingleWindow, PriceDetails };

class QuoteGridDesk {
  public:
    explicit QuoteGridDesk(QuoteWindow kind) : paints_(latenciesNs, changedNs_, measuring_)
    {
        qm::bench::OffscreenApp("bench_singlequote");
        qm::bench::MakeQuoteProducts(kStreamProducts, StreamCode);
        ProdDevCreate();
        InitUpdateAcc();
        SetRight(Right::PriceDetail, true);
        area_ = std::make_unique<QMdiArea>();
        area_->resize(1600, 1000);
        area_->show();
        qm::gui::SetMdiArea(area_.get());
        InstallPricesUi(program_);
        InstallAccountsUi(program_);
        std::vector<qm::gui::Grid*> grids;
        if (kind == QuoteWindow::SingleWindow) {
            auto* single = new TfrmNewSingleWin(nullptr);
            single->InitWindow();
            single->Show();
            single->txtProdCode->setText(QString::fromStdString(StreamCode(kShownIndex)));
            single->ApplyTypedProduct();
            single->SetQuotePanelVisible(true);
            single->PollDataChg(); // takes the ticket's product into the grids
            grids = {single->tblDetail, single->tblBidAsk, single->tblLast, single->tblOrderQ,
                     single->tblRelatedLink};
        } else {
            auto* detail = new TfrmPriceDetail(nullptr);
            detail->Show();
            detail->SetProduct(StreamCode(kShownIndex));
            grids = {detail->tblDetail, detail->tblBidAsk, detail->tblLast, detail->tblOrderQ,
                     detail->tblRelatedLink};
        }
        for (qm::gui::Grid* grid : grids)
            grid->viewport()->installEventFilter(&paints_);
        Run(300); // first paint of everything
    }
    ~QuoteGridDesk()
    {
        area_.reset();
        qm::gui::SetMdiArea(nullptr);
        FreeUpdateAcc();
        ClientAcc.FreeLists();
        ProdDevFree();
        FreePriceData();
    }

    void Run(int ms)
    {
        qm::bench::RunQuoteTicks(ms, kUpdatesPerSecond, [this] { WriteUpdate(); });
    }

    void StartMeasuring()
    {
        measuring_ = true;
        shownUpdates_ = 0;
        paints_.paints = 0;
    }
    // The updates of the shown product.
    int64_t Updates() const { return shownUpdates_; }
    int64_t Paints() const { return paints_.paints; }

    std::vector<int64_t> latenciesNs;

  private:
    void WriteUpdate()
    {
        const int index = int(random_() % kStreamProducts);
        qm::bench::WriteTouchTrade(StreamCode(index), random_);
        if (index == kShownIndex) {
            changedNs_ = BenchNowNs();
            shownUpdates_ += measuring_ ? 1 : 0;
        }
    }

    qm::Installation program_;
    std::unique_ptr<QMdiArea> area_;
    int64_t changedNs_ = 0;
    bool measuring_ = false;
    qm::bench::FirstPaints paints_;
    int64_t shownUpdates_ = 0;
    std::mt19937 random_{42};
};

// One iteration is one second of the stream.
void BM_QuoteGridsUnderStream(benchmark::State& state, QuoteWindow kind)
{
    QuoteGridDesk desk(kind);
    qm::bench::MeasureQuoteBurst(state, desk, "grid_paints_per_s");
}
BENCHMARK_CAPTURE(BM_QuoteGridsUnderStream, single_window, QuoteWindow::SingleWindow)
    ->Iterations(qm::bench::QuoteBenchSeconds())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_QuoteGridsUnderStream, price_details, QuoteWindow::PriceDetails)
    ->Iterations(qm::bench::QuoteBenchSeconds())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
