/*
 * Wires the Trader API and the order relay into the program through one installation. Two owner
 * classes go in as services, and named init, poll, keep-alive and free steps tell them when to
 * make, drive and free the module, the master and the follower. The hook listeners look their
 * target up again at every event, so whatever arrives before the init step or after the free step
 * is dropped. The relay's init, poll and free steps name the Trader API's as predecessors, which
 * gives the order module, master, follower in all three lists.
 */
#include "api/Install.h"

#include <memory>

#include "api/Apiterminal.h"
#include "api/Relayterminal.h"
#include "api/Traderapi.h"
#include "base/seam/Installation.h"
#include "core/Datachgsteps.h"
#include "core/Loopsteps.h"
#include "links/Clicall.h"
#include "links/Tcclink.h"
#include "session/Loginhooks.h"

namespace {

// Owns the program's module between the start-up and the shut-down list.
class TApiModuleOwner : public TTraderApiService {
  public:
    // Null before MakeModule and after FreeModule; callers have to test for it, as OnOrderPort
    // does.
    TTraderApiModule* Module() override { return module_.get(); }
    void MakeModule() override
    {
        module_ = std::make_unique<TTraderApiModule>(terminal_, &prices_, TerminalTickerFeed());
        // module_ is set before the settings load, so code reached from the load already finds the
        // module through Module().
        module_->LoadRootSettings();
    }
    void FreeModule() override { module_.reset(); }

  private:
    TTerminalApiCore terminal_;
    // The module is given this member's address; declared before module_, the store is destroyed
    // after it.
    TTerminalPriceStore prices_;
    std::unique_ptr<TTraderApiModule> module_;
};

// Calls `step` on the module's order port while the module exists.
template <class Step> void OnOrderPort(Step&& step)
{
    // Looked up at each call and run at once: the step is done before OnOrderPort returns, which
    // is why the listeners below may capture their arguments by reference.
    if (TTraderApiModule* module = TraderApiModule())
        step(*module);
}

void ConnectLoginResults(qm::Installation& program)
{
    TLoginModuleHooks& hooks = LoginModuleHooks;
    program.Connect(hooks.traderApiLoginReply, [](int32_t result) {
        OnOrderPort([result](TTraderApiModule& m) {
            m.OrderPort().LoginReply(result);
            // The rights are checked after the port has taken the reply, and just for result 0;
            // any other result ends with LoginReply.
            if (result == 0)
                m.CheckRights();
        });
    });
    program.Connect(hooks.traderApiLogoutReply, [](int32_t result) {
        OnOrderPort([result](TTraderApiModule& m) { m.OrderPort().LogoutReply(result); });
    });
    program.Connect(hooks.traderApiAccountLoginReply, [](int32_t result) {
        OnOrderPort([result](TTraderApiModule& m) { m.OrderPort().AccountLoginReply(result); });
    });
    program.Connect(hooks.traderApiAccountReleaseReply, [](int32_t result) {
        OnOrderPort([result](TTraderApiModule& m) { m.OrderPort().AccountReleaseReply(result); });
    });
    program.Connect(hooks.traderApiLinkStatus, [](int32_t code) {
        // The hook carries the status as an int32_t while the port takes a char: a code of 65
        // arrives as 'A'.
        OnOrderPort([code](TTraderApiModule& m) { m.OrderPort().LinkStatus(static_cast<char>(code)); });
    });
    program.Connect(hooks.traderApiDoneTrade, [](const TTradeLogData& trade) {
        OnOrderPort([&trade](TTraderApiModule& m) { m.OrderPort().DoneTrade(trade); });
    });
    program.Connect(hooks.traderApiAeDoneTrade, [](const TTradeLogData& trade) {
        OnOrderPort([&trade](TTraderApiModule& m) { m.OrderPort().AeDoneTrade(trade); });
    });
}

// The order replies and updates reach the port after the listeners of the
// lower ranks; each trade link's listeners go with the installation.
void ConnectTradeLink(qm::Installation& program)
{
    // The installation owns this set, which outlives the function, so the attach listener can hold
    // it by reference. link.Lifetime() covers the other case: a link freed before the installation
    // takes its own listeners out.
    auto& linked = program.Make<qm::Connections>();
    program.Connect(
        LinkSetHooks.attachTradeLink,
        [&linked](TTccLink& link) {
            TTccDataHooks& data = link.Data();
            linked.Connect(
                link.Lifetime(), data.logOrderReply,
                [](int32_t, uint8_t action, const char* account, const TAccOrder& order, int32_t code,
                   const char* text) {
                    OnOrderPort([&](TTraderApiModule& m) {
                        m.OrderPort().OrderReply(action, account, order, code, text);
                    });
                },
                TLinkSetHooks::kRankTraderApi);
            // Applied updates go to KeepOrder, without the action, code and text that a reply
            // hands to OrderReply.
            linked.Connect(
                link.Lifetime(), data.orderUpdateApplied,
                [](int32_t, uint8_t, const char* account, const TAccOrder& order) {
                    OnOrderPort([&](TTraderApiModule& m) { m.OrderPort().KeepOrder(account, order); });
                },
                TLinkSetHooks::kRankTraderApi);
        },
        TLinkSetHooks::kRankTraderApi);
}

// The relay's questions go to whoever the windows' folder installed.
class TSeamRelayPrompts : public TRelayPrompts {
  public:
    TRelayAnswer AskYesNo(const std::string& text, const std::string& caption, char side) override
    {
        // RelayPrompts is read at each call instead of being kept by the master or the follower,
        // so an implementation installed after they were made is the one that gets asked.
        return RelayPrompts->AskYesNo(text, caption, side);
    }
    void ShowMessage(const std::string& text, const std::string& caption) override
    {
        RelayPrompts->ShowMessage(text, caption);
    }
    bool QuestionShowing() const override { return RelayPrompts->QuestionShowing(); }
    void UpdateTitle() override { RelayPrompts->UpdateTitle(); }
};

// Owns the program's master and follower between the start-up and the
// shut-down list.
class TRelayOwner : public TOrderRelayService {
  public:
    TRelayMaster* Master() override { return master_.get(); }
    TRelayFollower* Follower() override { return follower_.get(); }
    void MakeMaster() override { master_ = std::make_unique<TRelayMaster>(terminal_, prompts_); }
    void FreeMaster() override
    {
        // Stopped while Master() still returns it, so whatever Stop sets off can reach the master.
        // Without a master the call has no effect.
        if (master_)
            master_->Stop();
        master_.reset();
    }
    void MakeFollower() override { follower_ = std::make_unique<TRelayFollower>(terminal_, prompts_); }
    void FreeFollower() override { follower_.reset(); }

  private:
    // Both relay objects share this terminal and the prompts below; declared first, these two are
    // destroyed after them.
    TTerminalRelay terminal_;
    TSeamRelayPrompts prompts_;
    std::unique_ptr<TRelayMaster> master_;
    std::unique_ptr<TRelayFollower> follower_;
};

// Own order replies reach the master (to relay) and the follower (to close
// its journal entries); own done trades reach the master.
void ConnectOrderRelay(qm::Installation& program)
{
    auto& linked = program.Make<qm::Connections>();
    program.Connect(
        LinkSetHooks.attachTradeLink,
        [&linked](TTccLink& link) {
            linked.Connect(
                link.Lifetime(), link.Data().logOrderReply,
                [](int32_t, uint8_t action, const char* account, const TAccOrder& order, int32_t code,
                   const char*) {
                    // Each role is tested on its own, since a terminal can be master and follower
                    // at once. The follower gets no account: it finds its entry from the order.
                    if (TRelayMaster* master = RelayMaster())
                        master->RelayOrder(action, account, order, code);
                    if (TRelayFollower* follower = RelayFollower())
                        follower->OrderReply(action, order, code);
                },
                TLinkSetHooks::kRankOrderRelay);
        },
        TLinkSetHooks::kRankOrderRelay);
    // Taken from traderApiDoneTrade alone: trades reported through traderApiAeDoneTrade reach the
    // order port but are not relayed here.
    program.Connect(LoginModuleHooks.traderApiDoneTrade, [](const TTradeLogData& trade) {
        if (TRelayMaster* master = RelayMaster())
            master->RelayTrade(trade.AccNo, trade.Order);
    });
}

void InstallOrderRelay(qm::Installation& program)
{
    using namespace qm::loop;
    program.Install<TRelayOwner>(OrderRelayService);
    AddInitStep(program, "ReqApiSvrInit",
                {.follows = {"TraderApiInit"}, .precedes = {"InitServerNavigation"}},
                [] { OrderRelayService->MakeMaster(); });
    AddInitStep(program, "ReqApiCliInit",
                {.follows = {"ReqApiSvrInit"}, .precedes = {"InitServerNavigation"}},
                [] { OrderRelayService->MakeFollower(); });
    AddPollStep(program, "ReqApiSvrPoll", {.follows = {"TraderApiPoll"}}, [] {
        if (TRelayMaster* master = RelayMaster())
            master->Poll();
    });
    // The follower's turn comes after the master's. Its poll may open a question box, so the pass
    // can be held here until the user answers.
    AddPollStep(program, "ReqApiCliPoll", {.follows = {"ReqApiSvrPoll"}}, [] {
        if (TRelayFollower* follower = RelayFollower())
            follower->Poll();
    });
    // Serves the follower's link while a modal box holds up the normal poll. It asks no order
    // question, so waiting trades stay in the list until the next full poll.
    AddKeepAliveStep(program, "ReqApiCliKeepAlive", {}, [] {
        if (TRelayFollower* follower = RelayFollower())
            follower->KeepAlive();
    });
    AddFreeStep(program, "ReqApiSvrFree", {.follows = {"TraderApiFree"}, .precedes = {"AEOrderListFree"}},
                [] { OrderRelayService->FreeMaster(); });
    AddFreeStep(program, "ReqApiCliFree", {.follows = {"ReqApiSvrFree"}, .precedes = {"AEOrderListFree"}},
                [] { OrderRelayService->FreeFollower(); });
    ConnectOrderRelay(program);
}

} // namespace

void InstallApi(qm::Installation& program)
{
    using namespace qm::loop;
    // The steps reach the module through its seam: once the installation
    // is gone they find none.
    program.Install<TApiModuleOwner>(TraderApiService);
    // The steps are placed by name, so renaming one means renaming it in the follows and precedes
    // lists too, the relay's included.
    AddInitStep(program, "TraderApiInit",
                {.follows = {"DdePrcSvrInit", "PriceAlertInit"}, .precedes = {"InitServerNavigation"}},
                [] { TraderApiService->MakeModule(); });
    // A pass without a module is an empty turn.
    AddPollStep(program, "TraderApiPoll", {.follows = {"ReplyMsg"}},
                [] { OnOrderPort([](TTraderApiModule& m) { m.Poll(); }); });
    AddFreeStep(program, "TraderApiFree", {.follows = {"DdeServiceFree"}, .precedes = {"AEOrderListFree"}},
                [] { TraderApiService->FreeModule(); });
    // Before the windows repaint and the flags are cleared.
    AddDataChgModuleStep(program, "TraderApiPushPrices",
                         {.follows = {"PollPriceDataRefresh"}, .precedes = {"TradeBlotterPoll"}},
                         [] { OnOrderPort([](TTraderApiModule& m) { m.PushPrices(); }); });
    ConnectLoginResults(program);
    ConnectTradeLink(program);
    InstallOrderRelay(program);
}
