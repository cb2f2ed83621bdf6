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

class QuoteGridDesk : public qm::bench::GridPaintDesk {
  public:
    explicit QuoteGridDesk(QuoteWindow kind)
    {
        qm::bench::OffscreenApp("bench_singlequote");
        qm::bench::MakeQuoteProducts(kStreamProducts, StreamCode);
        ProdDevCreate();
        InitUpdateAcc();
        SetRight(Right::PriceDetail, true);
        OpenArea();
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
            grid->viewport()->installEventFilter(PaintFilter());
        Run(300); // first paint of everything
    }
    ~QuoteGridDesk()
    {
        CloseArea();
        FreeUpdateAcc();
        ClientAcc.FreeLists();
        ProdDevFree();
        FreePriceData();
    }

    void Run(int ms)
    {
        qm::bench::RunQuoteTicks(ms, kUpdatesPerSecond, [this] { WriteUpdate(); });
    }

  private:
    // Only the updates of the shown product are watched.
    void WriteUpdate()
    {
        const int index = int(random_() % kStreamProducts);
        qm::bench::WriteTouchTrade(StreamCode(index), random_);
        if (index == kShownIndex)
            MarkUpdate();
    }
};

// One iteration is one second of the stream.
constexpr auto BM_QuoteGridsUnderStream = qm::bench::BM_DeskUnderStream<QuoteGridDesk, QuoteWindow>;
BENCHMARK_CAPTURE(BM_QuoteGridsUnderStream, single_window, QuoteWindow::SingleWindow)
    ->Apply(qm::bench::QuoteBurstRuns);
BENCHMARK_CAPTURE(BM_QuoteGridsUnderStream, price_details, QuoteWindow::PriceDetails)
    ->Apply(qm::bench::QuoteBurstRuns);

} // namespace
