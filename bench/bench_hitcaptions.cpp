// The Advance Order ticket's market page under a price stream, offscreen:
// the broker's price logic walks 400 products and the ticket's product at
// 2,000 updates a second and encodes each update as it sends it; a 1 ms
// tick decodes the updates due by the clock into the market-data store and
// runs the data-change poll, whose window walk is the ticket's poll. The
// latency runs from the decode of an update of the ticket's product to the
// end of the poll that rewrote the hit and join captions from it; p50 and
// p99 over the run (QM_BENCH_SECONDS, 10 by default), beside the GUI
// thread's CPU time. The Price Info window's cell update of the same burst
// is bench_pricelist's BM_PriceListBurst.
//
// Needs the GUI: it builds only in a bench configuration with QM_GUI on,
//   cmake --build build/bench-gui --target bench_hitcaptions
//   QT_QPA_PLATFORM=offscreen build/bench-gui/bench/bench_hitcaptions
#include "bench/Percentile.h"
#include "core/Codemask.h"
#include "core/Msgdata.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "core/Wiretags.h"
#include "links/Clientacc.h"
#include "links/Pricedata.h"
#include "links/Qpcprice.h"
#include "orders/Proddevdata.h"
#include "orders/ui/Neworderentry.h"
#include "shell/Datachg.h"
#include "shell/Datachgtestkit.h"
#include "sim/Pricesim.h"
#include "sim/Simmarket.h"

#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kOtherProducts = 400;
constexpr int kUpdatesPerSecond = 2000;
constexpr const char* kTicketProduct = "HSIF6";
constexpr TQpcServerGen kBenchServer{1.0, 7.0};

int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double ThreadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

int BenchSeconds()
{
    const char* text = std::getenv("QM_BENCH_SECONDS");
    const int seconds = text ? std::atoi(text) : 0;
    return seconds > 0 ? seconds : 10;
}

// The application lives to the end of the process and is never destroyed.
QApplication& App()
{
    static int argc = 1;
    static char name[] = "bench_hitcaptions";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return new QApplication(argc, argv);
    }();
    return *app;
}

qm::sim::SimData StreamData()
{
    qm::sim::SimData data;
    qm::sim::SimUser user;
    user.id = "U1";
    data.users["U1"] = user;
    const auto add = [&data](const std::string& code, int32_t last) {
        qm::sim::SimProduct product;
        product.code = code;
        product.instrument = "HSI";
        product.lastPrice = last;
        data.products[code] = product;
    };
    add(kTicketProduct, 20000);
    for (int i = 0; i < kOtherProducts; ++i) {
        char code[16];
        std::snprintf(code, sizeof code, "P%04d", i);
        add(code, 10000 + i);
    }
    return data;
}

// The broker's price logic over its own walking market, logged in and
// subscribed to every product, and the terminal's store and ticket.
class Desk {
  public:
    Desk() : data_(StreamData())
    {
        InitPriceData();
        ProdDevCreate();
        TTradeClassData futures{};
        qm::CopyCode(futures.InstrumentCode, "HSI");
        TradeClassList->AddRecord(futures);
        for (const auto& [code, product] : data_.products) {
            TProduct record{};
            qm::CopyCode(record.ProductCode, code.c_str());
            qm::CopyCode(record.InstrumentCode, "HSI");
            record.ProductType = 1;
            record.LotSize = 1;
            PriceList->AddRecord(record);
        }
        ClientAcc.CreateLists(10, 10, 10);
        qm::CopyCode(ClientAcc.AccNo, "ACC1");
        SetRight(Right::AdvanceOrder, true);
        SetRight(Right::QuickOrderEntry, true);
        market_.AddProducts(data_);
        market_.SetRate(kUpdatesPerSecond);
        qm::sim::SimPriceOptions options;
        options.role = qm::sim::SimPriceRole::Price;
        logic_ = std::make_unique<qm::sim::SimPriceLogic>(data_, options, market_);
        std::vector<qm::sim::SimFrame> out;
        Send(4104, {{30, "U1"}, {507, "KEY-U1"}}, {}, out);
        for (const auto& [code, product] : data_.products)
            Send(4107, {{516, code}}, {{517, 5}, {530, 0}}, out);
        for (const qm::sim::SimFrame& frame : out)
            Decode(frame);

        ticket_ = std::make_unique<TfrmNewOrderEntry>();
        ticket_->InitWindow();
        ticket_->Show();
        ticket_->AccountLoaded();
        ticket_->txtProdCode->setText(QString::fromLatin1(kTicketProduct));
        ticket_->ApplyTypedProduct();
        ticket_->SwitchPage(kPageMarket);
        ticket_->Named<QLineEdit>("txtHitTicks")->setText(QStringLiteral("1"));
        ticket_->Named<QLineEdit>("txtJoinTicks")->setText(QStringLiteral("1"));
        qm::testing::RestoreDataChgSteps();
        walk_.Install([this] { ticket_->PollDataChg(); });
    }
    ~Desk()
    {
        walk_.Remove();
        ticket_.reset();
        ClientAcc.FreeLists();
        ProdDevFree();
        FreePriceData();
    }

    // Runs for `ms`: each 1 ms tick walks the market by the clock, decodes
    // what the broker sends and polls.
    void Run(int ms)
    {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        QTimer poll;
        poll.setTimerType(Qt::PreciseTimer);
        poll.setInterval(1);
        QObject::connect(&poll, &QTimer::timeout, [this] { Tick(NowNs() / 1000000 - startMs_); });
        poll.start();
        loop.exec();
    }

    std::vector<int64_t> latenciesNs;
    int64_t updates = 0;
    int64_t captionChanges = 0;
    bool measuring = false;

  private:
    void Tick(int64_t elapsedMs)
    {
        market_.Advance(elapsedMs);
        std::vector<std::pair<int, qm::sim::SimFrame>> pushes;
        logic_->Stream(pushes);
        int64_t firstTicketUpdateNs = 0;
        for (const auto& [connection, frame] : pushes) {
            const int64_t decodedNs = NowNs();
            if (Decode(frame) && IsTicketProduct(frame) && firstTicketUpdateNs == 0)
                firstTicketUpdateNs = decodedNs;
            ++updates;
        }
        const QString before = ticket_->Named<QPushButton>("btnHitBuy")->text();
        PollDataChg();
        if (firstTicketUpdateNs == 0 || !measuring)
            return;
        latenciesNs.push_back(NowNs() - firstTicketUpdateNs);
        captionChanges += ticket_->Named<QPushButton>("btnHitBuy")->text() != before;
    }

    void Send(uint16_t id, const std::vector<std::pair<uint16_t, std::string>>& texts,
              const std::vector<std::pair<uint16_t, int8_t>>& bytes, std::vector<qm::sim::SimFrame>& out)
    {
        std::vector<uint8_t> buffer(512);
        TMsgData body(TMsgData::kBinary, buffer.data(), static_cast<uint32_t>(buffer.size()));
        for (const auto& [tag, text] : texts)
            if (body.PutField(tag, text.data(), static_cast<uint32_t>(text.size())) != 0)
                std::abort();
        for (const auto& [tag, value] : bytes)
            if (body.PutInt8(tag, value) != 0)
                std::abort();
        logic_->OnMessage(1, id, 0, buffer.data(), static_cast<uint32_t>(body.WritePos()), out);
    }

    static bool Decode(const qm::sim::SimFrame& frame)
    {
        if (frame.id != 4102)
            return false;
        OnPriceUpdateBody(frame.body.data(), static_cast<uint32_t>(frame.body.size()), TMsgData::kBinary,
                          kBenchServer);
        return true;
    }

    static bool IsTicketProduct(const qm::sim::SimFrame& frame)
    {
        const TMsgData body(static_cast<const void*>(frame.body.data()),
                            static_cast<uint32_t>(frame.body.size()));
        char code[17] = {};
        body.GetBinaryBytes(tag::ProdCode, code, sizeof code - 1);
        return std::string(code) == kTicketProduct;
    }

    qm::sim::SimData data_;
    qm::sim::SimMarket market_;
    std::unique_ptr<qm::sim::SimPriceLogic> logic_;
    std::unique_ptr<TfrmNewOrderEntry> ticket_;
    qm::testing::DataChgWalk walk_;
    // The market's clock runs on over every Run.
    const int64_t startMs_ = NowNs() / 1000000;
};

void BM_HitCaptionsUnderStream(benchmark::State& state)
{
    App();
    for (auto _ : state) {
        Desk desk;
        desk.Run(300); // the first quotes of everything
        desk.measuring = true;
        desk.updates = 0;
        const double cpuBefore = ThreadCpuSeconds();
        const int64_t startNs = NowNs();
        desk.Run(BenchSeconds() * 1000);
        const double seconds = double(NowNs() - startNs) / 1e9;
        state.counters["captions_p50_ms"] = Percentile(desk.latenciesNs, 0.50) / 1e6;
        state.counters["captions_p99_ms"] = Percentile(desk.latenciesNs, 0.99) / 1e6;
        state.counters["ticket_updates"] = double(desk.latenciesNs.size());
        state.counters["caption_changes"] = double(desk.captionChanges);
        state.counters["updates_per_s"] = double(desk.updates) / seconds;
        state.counters["gui_cpu_share"] = (ThreadCpuSeconds() - cpuBefore) / seconds;
    }
}
BENCHMARK(BM_HitCaptionsUnderStream)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
