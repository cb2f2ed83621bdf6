// The order entry windows on loopback: Ctrl+Enter on the order entry form
// and on the inland ticket with a side chosen, and Enter on the Advance
// Order ticket's focused Buy button, through the form's field checks, the order building and the
// request queue, until the queue has written the order to the trade link's
// socket; timed over 2,000 orders (p50 and p99), offscreen. Also the Advance
// Order ticket's order hot key F5 on its market page, which sends a hit
// order when the key is released. And a chart window's right click with the
// cross-hair on, through its menu's Buy Limit at the cross-hair price, to
// the order on the socket.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "charts/Newvqchart.h"
#include "charts/ui/Chartcommandset.h"
#include "charts/ui/Chartframe.h"
#include "charts/ui/Charttrading.h"
#include "charts/ui/Chartwidget.h"
#include "charts/ui/Chartwindows.h"
#include "core/Clock.h"
#include "core/Commondata.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "links/Clientacc.h"
#include "links/Loginstate.h"
#include "links/Multireq.h"
#include "links/Pricedata.h"
#include "links/Tccdata.h"
#include "links/Tcclink.h"
#include "links/Updateacc.h"
#include "orders/Proddevdata.h"
#include "orders/ui/Neworderentry.h"
#include "orders/ui/Orderentry3.h"
#include "orders/ui/Orderentry4.h"
#include "session/Loginkey.h"
#include "sim/Simserver.h"

namespace {

constexpr int kOrders = 2000;

constexpr const char* kSimData = R"(
[user BENCH1]
password = bench
accounts = ACC1
open_account = ACC1
[account ACC1]
cash = 100000000
orders = 5000
[product HSIF6]
last_price = 20000
)";

using Clock = std::chrono::steady_clock;

// The application lives to the end of the process and is never destroyed:
// destroyed among the static objects at exit, it would tear down the browser
// engine's context after the thread data that the teardown still reads.
QApplication& App()
{
    static int argc = 1;
    static char name[] = "bench_orderentry";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return new QApplication(argc, argv);
    }();
    return *app;
}

class Desk {
  public:
    Desk()
    {
        // Each run logs in afresh: the account flags of the run before would
        // end the wait for this run's login at once.
        AccLoadFlags = {};
        AccLoginStatus = AccStatus::Released;
        qm::sim::SimData data;
        if (!qm::sim::ParseSimData(kSimData, data).empty())
            std::abort();
        server_ = std::make_unique<qm::sim::SimTradeServer>(data);
        qm::sim::SimServerOptions options;
        options.tls = false;
        if (!server_->Start(options).empty())
            std::abort();
        WindowOptions.OrderConfirm = false;
        InitPriceData();
        ProdDevCreate();
        TProduct product{};
        qm::CopyCode(product.ProductCode, "HSIF6");
        product.LotSize = 1;
        product.TickSize = 1;
        product.ProductType = 1;
        product.BidPrice[0] = 19990;
        product.AskPrice[0] = 20000;
        PriceList->AddRecord(product);
        InitUpdateAcc();
        InitMultiReq();
        SetRight(Right::SentOrderMatching, true);
        link_.AllowUnencryptedPassword(true);
        link_.SetPasswordReader([](char(&field)[16]) { std::memcpy(field, "bench", 5); });
        link_.Session().onAccAccessResult = [](const TAccAccessResult& access) {
            ClientAcc.CreateLists(access.balanceCount, access.positionCount, access.orderCount);
            std::memcpy(ClientAcc.AccNo, access.account, sizeof(ClientAcc.AccNo));
            AccLoginStatus = AccStatus::Accessed;
        };
        link_.orderReplied.Connect([](uint8_t, const char*, const TAccOrder&, int32_t, const char*,
                                      bool& handled) { handled = true; },
                                   0);
        SetOrderLink(&link_);
        LogIn();
    }
    ~Desk()
    {
        SetOrderLink(nullptr);
        FreeMultiReq();
        FreeUpdateAcc();
        ClientAcc.FreeLists();
        ProdDevFree();
        FreePriceData();
    }

    // The key `press` sends to the order written on the link.
    std::chrono::nanoseconds KeyToWire(const std::function<void()>& press)
    {
        const int32_t sentBefore = SentOrderList->Count();
        const auto start = Clock::now();
        press();
        PollMRList();
        const auto took = Clock::now() - start;
        if (SentOrderList->Count() != sentBefore + 1)
            std::abort();
        Drain();
        return took;
    }

  private:
    void Drain()
    {
        for (int i = 0; i < 20; ++i) {
            server_->Poll();
            link_.Poll();
        }
    }

    void LogIn()
    {
        if (link_.ConnectIp(TextToIp("127.0.0.1"), server_->Port(), 0) != 0)
            std::abort();
        while (link_.LinkEvent != kLinkEventConnected) {
            link_.Poll();
            server_->Poll();
        }
        const int32_t now = static_cast<int32_t>(qm::NowSeconds());
        char key[101] = {};
        LoginKey("BENCH1", now, key, sizeof(key));
        TUserLoginRequest request{};
        std::snprintf(request.userId, sizeof(request.userId), "BENCH1");
        request.readPassword = [](char(&field)[16]) { std::memcpy(field, "bench", 5); };
        request.terminalInfo = request.macAddress = request.publicIp = request.localIp = request.deviceId =
            "B";
        request.time = now;
        request.loginKey = key;
        if (link_.SendUserLogin(request) != 0)
            std::abort();
        while (!AccLoadFlags.margin) {
            link_.Poll();
            server_->Poll();
        }
    }

    std::unique_ptr<qm::sim::SimTradeServer> server_;
    TTccLink link_;
};

// The sorted key-to-wire times of `kOrders` orders as the run's counters.
void ReportTimes(benchmark::State& state, std::vector<std::chrono::nanoseconds>& times)
{
    std::sort(times.begin(), times.end());
    auto at = [&](double q) {
        return static_cast<double>(times[static_cast<size_t>(q * (times.size() - 1))].count()) / 1e3;
    };
    state.counters["p50_us"] = at(0.50);
    state.counters["p99_us"] = at(0.99);
    state.counters["max_us"] = at(1.0);
}

void BM_KeyPressToWire(benchmark::State& state)
{
    App();
    for (auto _ : state) {
        Desk desk;
        TfrmOrderEntry3 form;
        form.Show();
        form.AccountLoaded();
        form.txtProdCode->setText(QStringLiteral("HSIF6"));
        form.NormalizeProduct();
        form.chkKeepAll->setChecked(true); // the same order each time
        std::vector<std::chrono::nanoseconds> times;
        times.reserve(kOrders);
        for (int i = 0; i < kOrders; ++i) {
            form.txtPrice->setText(QString::number(19000 + i % 500)); // below the last price: it rests
            form.txtQty->setText(QStringLiteral("1"));
            form.SelectSide('B');
            times.push_back(desk.KeyToWire([&form] {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier);
                QApplication::sendEvent(form.txtQty, &press);
            }));
        }
        ReportTimes(state, times);
    }
}
BENCHMARK(BM_KeyPressToWire)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same on Enter Order(Inland): an opening order through the shared
// field checks, with its open/close code.
void BM_InlandKeyPressToWire(benchmark::State& state)
{
    App();
    for (auto _ : state) {
        Desk desk;
        TfrmOrderEntry4 ticket;
        ticket.Show();
        ticket.RefreshAccount();
        ticket.txtProdCode->setText(QStringLiteral("HSIF6"));
        ticket.ApplyTypedProduct();
        ticket.chkKeepAll->setChecked(true); // the same order each time
        std::vector<std::chrono::nanoseconds> times;
        times.reserve(kOrders);
        for (int i = 0; i < kOrders; ++i) {
            ticket.txtPrice->setText(QString::number(19000 + i % 500)); // below the last price: it rests
            ticket.txtQty->setText(QStringLiteral("1"));
            ticket.SelectSide('B');
            times.push_back(desk.KeyToWire([&ticket] {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier);
                QApplication::sendEvent(ticket.txtQty, &press);
            }));
        }
        ReportTimes(state, times);
    }
}
BENCHMARK(BM_InlandKeyPressToWire)->Iterations(1)->Unit(benchmark::kMillisecond);

// The ticket shown on HSIF6, keeping its entry after each send.
void ShowAdvanceOrderOnTheFuture(TfrmNewOrderEntry& ticket)
{
    ticket.InitWindow();
    ticket.Show();
    ticket.AccountLoaded();
    ticket.txtProdCode->setText(QStringLiteral("HSIF6"));
    ticket.ApplyTypedProduct();
    ticket.chkKeepSettings->setChecked(true);
}

void BM_AdvanceOrderKeyPressToWire(benchmark::State& state)
{
    App();
    for (auto _ : state) {
        Desk desk;
        TfrmNewOrderEntry ticket;
        ShowAdvanceOrderOnTheFuture(ticket);
        std::vector<std::chrono::nanoseconds> times;
        times.reserve(kOrders);
        for (int i = 0; i < kOrders; ++i) {
            ticket.txtPrice->setText(QString::number(19000 + i % 500));
            ticket.txtQty->setText(QStringLiteral("1"));
            ticket.UpdateControls();
            ticket.btnBuy->setFocus();
            times.push_back(desk.KeyToWire([&ticket] {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QApplication::sendEvent(ticket.btnBuy, &press);
            }));
        }
        ReportTimes(state, times);
    }
}
BENCHMARK(BM_AdvanceOrderKeyPressToWire)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_AdvanceOrderHotKeyToWire(benchmark::State& state)
{
    App();
    for (auto _ : state) {
        Desk desk;
        SetRight(Right::QuickOrderEntry, true);
        TfrmNewOrderEntry ticket;
        ShowAdvanceOrderOnTheFuture(ticket);
        ticket.chkHotKey->click();
        ticket.SwitchPage(kPageMarket);
        auto* qty = ticket.Named<QLineEdit>("txtQty1");
        std::vector<std::chrono::nanoseconds> times;
        times.reserve(kOrders);
        for (int i = 0; i < kOrders; ++i) {
            qty->setText(QStringLiteral("1"));
            qty->setFocus();
            times.push_back(desk.KeyToWire([qty] {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
                QApplication::sendEvent(qty, &press);
                QKeyEvent release(QEvent::KeyRelease, Qt::Key_F5, Qt::NoModifier);
                QApplication::sendEvent(qty, &release);
            }));
        }
        ReportTimes(state, times);
    }
}
BENCHMARK(BM_AdvanceOrderHotKeyToWire)->Iterations(1)->Unit(benchmark::kMillisecond);

// Two thousand one-minute bars of HSIF6 around 20000, as after a load.
void LoadFutureBars(TNewVQChart& chart)
{
    constexpr int32_t kBars = 2000;
    constexpr int64_t kStart = 1765677600;
    TNewVQChartGraph& g = *chart.Graph;
    double prev = 20000;
    for (int32_t i = 0; i < kBars; ++i) {
        const double close = std::round(20000 + 60 * std::sin(i / 90.0));
        g.SetBar(i, prev, std::max(prev, close) + 5, std::min(prev, close) - 5, close, 1000,
                 ChartTimeToDate(kStart - 60LL * (kBars - i)), 0);
        prev = close;
    }
    g.ResizeBars(kBars);
    g.DefaultIndicatorsPending = false;
    g.AddBaseChart(0, 1);
    g.Graph.lastBar = kBars + kRightMarginBars;
    chart.ProdCode = "HSIF6";
    chart.Decimals = 0;
    chart.Interval = 60;
}

// A point of the price chart below the last close and the market: the
// order rests.
QPoint PointBelowMarket(TChartWidget& widget)
{
    TNewVQChart& chart = widget.Chart();
    double last = 0;
    double cross = 0;
    if (chart.Graph->GetLastClose(&last) != 0) {
        std::fprintf(stderr, "the chart has no last close\n");
        std::abort();
    }
    for (int y = widget.height() - 1; y > 0; y -= 2) {
        const QPoint p(widget.width() / 2, y);
        QMouseEvent move(QEvent::MouseMove, p, widget.mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&widget, &move);
        if (chart.Graph->GetCrossHairPrice(&cross) == 0 && cross > 0 && cross < std::min(last, 19990.0))
            return p;
    }
    std::fprintf(stderr, "no point below %f on a chart of %dx%d\n", last, widget.width(), widget.height());
    std::abort();
}

void BM_ChartRightClickBuyLimitToWire(benchmark::State& state)
{
    App();
    for (auto _ : state) {
        Desk desk;
        SetRight(Right::ChartTrading, true);
        QMdiArea area;
        area.resize(1200, 800);
        area.show();
        qm::gui::SetMdiArea(&area);
        auto* window = new TfrmNewVQChart(nullptr);
        window->Show();
        TChartFrame& frame = window->Frame();
        frame.ShowCategoryPanel(false);
        LoadFutureBars(*frame.Chart());
        frame.ChartWidget()->repaint();
        QApplication::processEvents();
        frame.Chart()->Graph->SetCrossHair(true);
        TChartWidget& widget = *frame.ChartWidget();
        const QPoint at = PointBelowMarket(widget);
        QMenu& menu = *frame.Commands().ChartMenu();
        QAction& buyLimit = *frame.Trading()->Item("mnuBuyLimit");
        std::vector<std::chrono::nanoseconds> times;
        times.reserve(kOrders);
        for (int i = 0; i < kOrders; ++i) {
            times.push_back(desk.KeyToWire([&] {
                QMouseEvent press(QEvent::MouseButtonPress, at, widget.mapToGlobal(at), Qt::RightButton,
                                  Qt::RightButton, Qt::NoModifier);
                QApplication::sendEvent(&widget, &press);
                QMouseEvent release(QEvent::MouseButtonRelease, at, widget.mapToGlobal(at), Qt::RightButton,
                                    Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(&widget, &release);
                if (!buyLimit.isVisible()) {
                    std::fprintf(stderr, "no Buy Limit in the chart menu\n");
                    std::abort();
                }
                menu.close();
                buyLimit.trigger();
                // The item runs once the menu's event has returned.
                QCoreApplication::sendPostedEvents();
            }));
        }
        ReportTimes(state, times);
        delete window;
        qm::gui::SetMdiArea(nullptr);
        SetRight(Right::ChartTrading, false);
    }
}
BENCHMARK(BM_ChartRightClickBuyLimitToWire)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
