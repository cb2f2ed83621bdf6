/*
 * Joins the chart windows, the outside chart program's feed and the chart DDE server to the
 * program. InstallChartsUi puts implementations behind interfaces that other modules call, adds
 * start-up, poll and shut-down steps placed by name among the other modules' steps, and connects
 * handlers to the menu commands. The feed and the DDE server exist between their init and free
 * steps, so the code that uses them fetches the pointer at each call and does nothing when it is
 * null. A menu handler claims its item by setting `answered`, and opens the window only when `run`
 * is set too.
 */
#include "charts/ui/Install.h"

#include <cstring>
#include <memory>

#include "base/dde/Ddeserver.h"
#include "base/os/Programstart.h"
#include "charts/Chartapi.h"
#include "charts/Chartddesvr.h"
#include "charts/ui/Chartapictrl.h"
#include "charts/ui/Chartenginedialogs.h"
#include "charts/ui/Charttradingforms.h"
#include "charts/ui/Chartwindows.h"
#include "charts/ui/Classicchartform.h"
#include "charts/ui/Classicshared.h"
#include "charts/ui/Classicstrategychart.h"
#include "charts/ui/Dailychartform.h"
#include "charts/ui/Menuitems.h"
#include "charts/ui/Stresstestform.h"
#include "core/Datachgsteps.h"
#include "core/Ddeservice.h"
#include "core/Loopsteps.h"
#include "links/Clicall.h"
#include "links/Clientacc.h"
#include "links/Tcclink.h"
#include "platform/gui/Registry.h"
#include "session/Loginhooks.h"
#include "shell/ui/Chartprogram.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Menucommands.h"
#include "shell/ui/Windowfactory.h"
#include "strategy/Strategychart.h"

namespace {

// The classic chart windows bound to strategies, as the strategy manager
// and the back-test reach them.
class TClassicChartWindows : public TStrategyChartWindows {
  public:
    TStrategyChart* Find(int32_t no) override
    {
        TChartForm* form = Form(no);
        return form ? &form->StrategyChart() : nullptr;
    }
    // Does not look for a window already bound to `no`. Form returns the first match among the
    // children, so a second window with the same number would stay hidden from the other methods.
    void Create(int32_t no, const std::string& name, const std::string& prodCode, int32_t colorSlot) override
    {
        // The cast gives null both when no window came back and when it is of another class; the
        // strategy is then left without a chart and nothing is reported.
        auto* form = qobject_cast<TChartForm*>(qm::wm::OpenWindow("TChartForm"));
        if (form == nullptr)
            return;
        form->SetDdeMode(false);
        form->BindStrategy(no, name);
        form->ShowStrategyButton(colorSlot);
        if (!prodCode.empty())
            form->SetProduct(prodCode);
    }
    bool Show(int32_t no) override
    {
        TChartForm* form = Form(no);
        if (form == nullptr)
            return false;
        // Only a minimised window changes state here, so a maximised one comes forward as it was.
        if (form->WindowState() == qm::gui::wsMinimized)
            form->SetWindowState(qm::gui::wsNormal);
        form->Show();
        form->SetFocus();
        return true;
    }
    void Close(int32_t no) override
    {
        if (TChartForm* form = Form(no))
            form->close();
    }
    void Save(int32_t no, TRegIniFile& ini, const std::string& section) override
    {
        if (TChartForm* form = Form(no))
            form->SaveDesktop(ini, section);
    }
    void Load(int32_t no, TRegIniFile& ini, const std::string& section, const std::string& prodCode) override
    {
        if (TChartForm* form = Form(no)) {
            // The settings go in first, so that a product passed by the caller wins over whatever
            // they hold; an empty code leaves the product alone.
            form->LoadDesktop(ini, section);
            if (!prodCode.empty())
                form->SetProduct(prodCode);
        }
    }

  private:
    // Searches the open child windows for the first chart form bound to `no`. A destroyed child
    // gives a null pointer, which the cast passes on as null, and a form that is closing is
    // skipped, so callers never act on a window on its way out.
    static TChartForm* Form(int32_t no)
    {
        for (const QPointer<qm::gui::Form>& child : qm::gui::MdiChildren())
            if (auto* form = qobject_cast<TChartForm*>(child.data());
                form && !form->Closing() && form->StrategyNo() == no)
                return form;
        return nullptr;
    }
};

// The outside chart program's feed: made by the start-up list, freed by the
// shut-down list; the program it starts is reaped by its poll.
class TChartFeedOwner : public TChartFeedService {
  public:
    TChartFeed* Feed() override { return feed_.get(); }
    void MakeFeed() override
    {
        feed_ = std::make_unique<TChartFeed>(TChartFeedPorts{
            .subscribe = SubscribeFeedQuotes,
            .release = ReleaseFeedQuotes,
            .programPath = ChartProgramPath,
            .startProgram = [this](const std::string& path,
                                   std::string& error) { return starter_.Start(path, error); },
            .port = kChartProgramPort,
        });
    }
    void FreeFeed() override { feed_.reset(); }
    void Poll() override
    {
        // Reaping does not depend on the feed, so it comes before the null check.
        starter_.Reap();
        if (feed_)
            feed_->Poll();
    }

  private:
    qm::os::TProgramStarter starter_;
    // Declared after starter_ and so destroyed before it: the feed's startProgram callback uses
    // starter_ through `this`.
    std::unique_ptr<TChartFeed> feed_;
};

// Trades that arrive before the feed is made or after it is freed are dropped.
class TChartFeedTickers : public qm::wm::TTickerFeedHost {
  public:
    void OnTicker(const TTickerData& trade) override
    {
        if (TChartFeed* feed = ChartFeed())
            feed->OnTicker(trade);
    }
};

class TChartFeedStarter : public qm::wm::TChartProgramHost {
  public:
    void Start(const char* product) override
    {
        if (TChartFeed* feed = ChartFeed())
            feed->StartChartProgram(product);
    }
};

// The owner is installed before the steps are added, because their callbacks use ChartFeedService
// without a null check.
void InstallChartFeed(qm::Installation& program)
{
    using namespace qm::loop;
    program.Install<TChartFeedOwner>(ChartFeedService);
    program.Install<TChartFeedTickers>(qm::wm::ChartProgramTickerFeed);
    program.Install<TChartFeedStarter>(qm::wm::ChartProgramStarter);
    AddInitStep(program, "ChartApiInit", {.follows = {"DdePrcSvrInit"}, .precedes = {"PriceAlertInit"}},
                [] { ChartFeedService->MakeFeed(); });
    AddPollStep(program, "ChartApiPoll", {.follows = {"PriceAlert"}, .precedes = {"ReplyMsg"}},
                [] { ChartFeedService->Poll(); });
    AddFreeStep(program, "ChartApiFree", {.follows = {"DdePrcSvrClose"}, .precedes = {"PriceAlertFree"}},
                [] { ChartFeedService->FreeFeed(); });
    // This step needs the feed itself rather than its service, so it has to allow for there being
    // none.
    AddDataChgModuleStep(program, "ChartApiSendSnapshot", {.follows = {"TradeBlotterPoll"}}, [] {
        if (TChartFeed* feed = ChartFeed())
            feed->SendSnapshot();
    });
    // Tools > ZA Doriz Uvoro: the feed's settings window.
    program.Connect(qm::wm::MenuCommands(), [](qm::wm::TMenuCommandCall& call) {
        if (call.item != "mnuHKStockChart")
            return;
        call.answered = true;
        if (call.run)
            qm::wm::OpenWindow("TfrmChartApiCtrl");
    });
}

// The chart DDE server: made by the start-up list, its topic offered on the
// program's DDE service from each successful login to the logout, freed by
// the shut-down list.
class TChartDdeOwner : public TChartDdeHost {
  public:
    TChartDdeSvr* Server() override { return server_.get(); }
    // Makes the server without opening it; opening waits for the login hook set in
    // InstallChartDdeServer.
    void Init() { server_ = std::make_unique<TChartDdeSvr>(); }
    void Free() { server_.reset(); }

  private:
    std::unique_ptr<TChartDdeSvr> server_;
};

void InstallChartDdeServer(qm::Installation& program)
{
    using namespace qm::loop;
    auto owner = std::make_shared<TChartDdeOwner>();
    program.Install(ChartDdeHost, *owner);
    // The empty callback is there for its capture: ChartDdeHost is given only a reference, and
    // this copy of the shared pointer keeps the owner alive for it.
    program.OnUninstall([owner] {});
    AddInitStep(program, "ChartDdeServerInit",
                {.follows = {"ProgramOrderDdeServerInit", "DdeServiceInit"}, .precedes = {"TraderApiInit"}},
                [owner] { owner->Init(); });
    // The server must go before the DDE service it was opened on.
    AddFreeStep(program, "ChartDdeServerFree",
                {.follows = {"ScripterCommonDataFree"}, .precedes = {"OrdTradeLogFree", "DdeServiceFree"}},
                [owner] { owner->Free(); });
    // The login hook holds a single function. The earlier one is kept in `before` and put back on
    // uninstall, but it is not called while this one is in place.
    std::function<void(bool)>& hook = LoginModuleHooks.chartDdeServer;
    const std::function<void(bool)> before = hook;
    hook = [owner](bool open) {
        TChartDdeSvr* server = owner->Server();
        if (server == nullptr)
            return;
        if (open)
            (void)server->Open(DdeService());
        else
            server->Close();
    };
    program.OnUninstall([&hook, before] { hook = before; });
}

} // namespace

void InstallChartsUi(qm::Installation& program)
{
    InstallChartDdeServer(program);
    AddChartsMenuItems(program);
    // Tools > DDE Program Trade > DDE Program Chart: the classic chart in DDE mode.
    program.Connect(qm::wm::MenuCommands(), [](qm::wm::TMenuCommandCall& call) {
        if (call.item != "mnuProgramChart")
            return;
        call.answered = true;
        if (call.run)
            OpenDdeProgramChart();
    });
    program.Install<TClassicChartWindows>(StrategyChartWindows);
    InstallClassicChartShared(program);
    InstallChartFeed(program);
    // Trading from the chart windows: the order form and settings dialog,
    // and the current account's order changes for the charts' order lines.
    InstallChartTradingForms(program);
    // The chart engine's dialogs, one of each for every chart window.
    InstallChartEngineDialogs(program);
    program.Connect(
        LinkSetHooks.attachTradeLink,
        [](TTccLink& link) {
            link.orderUpdated.Connect([](uint8_t change, const char* account, const TAccOrder& order) {
                // AccNo is read at each order change, so the filter follows a switch of account.
                // The comparison is bounded by the field's size, and a null account is ignored.
                if (account && std::strncmp(account, ClientAcc.AccNo, sizeof ClientAcc.AccNo) == 0)
                    OnChartOrderUpdate(change, order);
            });
        },
        TLinkSetHooks::kRankTradeServices);
    // Trades > Intraday Chart, Volatility Chart and Ticker Chart: the daily
    // chart of data sets 0, 1 and 2.
    program.Connect(qm::wm::MenuCommands(), [](qm::wm::TMenuCommandCall& call) {
        // Data sets count from 0, so -1 marks an item that belongs to another handler; such a call
        // is left unanswered.
        int32_t dataSet = -1;
        if (call.item == "mnuIntradayChart")
            dataSet = kDailyIntraday;
        else if (call.item == "mnuVolatChart")
            dataSet = kDailyVolatility;
        else if (call.item == "mnuTickerChart")
            dataSet = kDailyTicker;
        if (dataSet < 0)
            return;
        call.answered = true;
        if (call.run)
            OpenDailyChart(dataSet);
    });
    // The chart link the login receives lets the chart windows load.
    LoginMainHooks.broadcastChartWebReady = BroadcastChartWebReady;
    // A static local is initialised once per process, so a second installation does not register
    // the window classes again.
    static const bool registered = [] {
        TfrmNewVQChart::Register();
        TfrmNewVQChart2::Register();
        TfrmNewVQChart3::Register();
        TChartForm::Register();
        TfrmDailyChart::Register();
        TfrmChartApiCtrl::Register();
        TfrmStressTest::Register();
        return true;
    }();
    (void)registered;
}
