/*
 * Ties the futures modules into the program: InstallCtp puts implementations behind the interfaces
 * and adds the module's steps to start, shutdown and the data-change pass. The small classes here
 * forward to free functions and keep no state, apart from the store, which owns the data link and
 * the configuration. Other code can thus reach the session, the positions and the script functions
 * through interfaces alone. The steps are placed by name against those of other modules.
 */
#include "ctp/Install.h"

#include "core/Datachgsteps.h"
#include "core/Loopsteps.h"
#include "ctp/Ctparbengine.h"
#include "ctp/Ctparbpairs.h"
#include "ctp/Ctpbridge.h"
#include "ctp/Ctpconfig.h"
#include "ctp/Ctpdrains.h"
#include "ctp/Ctphosts.h"
#include "ctp/Ctppositions.h"
#include "ctp/Ctprequests.h"
#include "ctp/Ctpscriptfuncs.h"
#include "ctp/Ctpsession.h"
#include "ctp/Ctpstore.h"
#include "ctp/Ctpsubscribe.h"
#include "links/Clicall.h"
#include "services/Sessionlists.h"
#include "services/Shareddlgs.h"
#include "strategy/Ctpscript.h"

namespace {

// Holds both objects by value and hands out their addresses, so those pointers are good only while
// the installed store lives.
class TCtpStore final : public TCtpStoreHost {
  public:
    TCtpDataLink* DataLink() override { return &link_; }
    TCtpConfig* Config() override { return &config_; }

  private:
    TCtpDataLink link_;
    TCtpConfig config_;
};

// The session's requests and subscriptions as the store and its handlers
// reach them.
class TCtpSessionAnswers final : public TCtpSessionHost {
  public:
    int ReqUserLogin() override { return CtpReqUserLogin(); }
    int ReqQryInvestor() override { return CtpReqQryInvestor(); }
    int NextRequestId() override { return CtpNextRequestId(); }
    void ShowReturnError(int result, const char* caption) override { ShowCtpReturnError(result, caption); }
    void ShowStatus(const std::string& utf8) override { ShowCtpStatus(utf8); }
    int PriceSourceOf(const char* code) override { return CtpPriceSourceOf(code); }
    void SubscribeLegPrice(const char* code, int source) override { SubscribeArbLegPrice(code, source); }
    void ReleaseLegPrice(const char* code, int source) override { ReleaseArbLegPrice(code, source); }
    void QueueHeldRates() override { CtpQueueHeldRateQueries(); }
};

// The drains' hooks into the positions and the re-price list, and their
// notices to the click-trade windows.
class TCtpAccountAnswers final : public TCtpAccountHost {
  public:
    void ReinsertAfterCancel(const CThostFtdcOrderField& order) override { CtpReinsertAfterCancel(order); }
    void RebuildPositions(const TCTPAccPosDetail& detail) override { CtpRebuildPositions(detail); }
    void ForgetPositions() override { CtpForgetPositions(); }
    // The interface has no return value, so the function's result is dropped.
    void PositionCommission(TCTPAccPos& position) override { (void)CtpPositionCommission(position); }
    void NewPrice(const char* code) override { OnCtpNewPrice(code); }
    void InstrumentsLoaded() override { OnCtpInstrumentsLoaded(); }
};

// The seven functions the scripts call, with the script engine's arguments.
class TCtpScriptAnswers final : public TCtpScriptApi {
  public:
    double GetCtpPrice(const std::string& code, const std::string& field) override
    {
        // The leading :: is needed here and in the methods below: without it the name would find
        // the member itself, the char pointers would convert back to strings, and the call would
        // recurse without end.
        return ::GetCtpPrice(code.c_str(), field.c_str());
    }
    double GetCtpPosInfo(const std::string& code, char side, const std::string& field) override
    {
        return ::GetCtpPosInfo(code.c_str(), side, field.c_str());
    }
    double GetCtpAccInfo(const std::string& field) override { return ::GetCtpAccInfo(field.c_str()); }
    int32_t AddCtpOrder(const std::string& code, double price, int32_t qty, char side, const std::string& ref,
                        int32_t openClose) override
    {
        return ::AddCtpOrder(code.c_str(), price, qty, side, ref.c_str(), openClose);
    }
    int32_t DeleteCtpOrderByNo(int32_t orderNo) override { return ::DeleteCtpOrderByNo(orderNo); }
    int32_t DeleteCtpOrderByRef(const std::string& ref) override
    {
        return ::DeleteCtpOrderByRef(ref.c_str());
    }
    int32_t DeleteAllCtpOrder() override { return ::DeleteAllCtpOrder(); }
};

// Exists answers for the loaded bridge, not for a finished login.
class TCtpSessionControlAnswer final : public qm::wm::TCtpSessionControl {
  public:
    bool Exists() override { return IsCtpBridgeLoaded(); }
    void Shutdown() override { CtpShutdown(); }
};

// Drops the pair through an interface, so the caller needs no knowledge of the futures pair code.
class TSpreadPairDrop final : public TSpreadPairSession {
  public:
    void DropCurrentPair() override { DropCurrentArbPair(); }
};

} // namespace

// The interfaces are filled at once, while the steps are only registered here and run later, each
// in the place its options ask for.
void InstallCtp(qm::Installation& program)
{
    using namespace qm::loop;
    program.Install<TCtpStore>(CtpStore);
    program.Install<TCtpSessionAnswers>(CtpSessionHost);
    program.Install<TCtpSessionControlAnswer>(qm::wm::CtpSessionControl);
    program.Install<TCtpAccountAnswers>(CtpAccountHost);
    program.Install<TCtpScriptAnswers>(CtpScriptApi);
    // The engine serves as the host itself, without a forwarding class in between.
    program.Install<TCtpSpreadEngine>(CtpSpreadHost);
    // Made through the program and not as a local, because the hook below keeps a reference to it
    // after this function has returned.
    auto& linked = program.Make<qm::Connections>();
    program.Connect(
        LinkSetHooks.attachTradeLink, [&linked](TTccLink& link) { AttachSpreadEngine(link, linked); },
        TLinkSetHooks::kRankSpreadEngine);
    program.Install<TSpreadPairDrop>(SpreadPairSession);
    // The lists are made after the common script data and, at the end, freed before it, so they
    // exist only within its lifetime.
    AddInitStep(program, "CtpDataInit",
                {.follows = {"ScripterCommonDataInit"}, .precedes = {"HttpGlobalInit"}},
                [] { (void)CtpDataInit(); });
    // A session still running ends before its lists go.
    AddFreeStep(program, "CtpDataFree",
                {.follows = {"HttpGlobalCleanup"}, .precedes = {"ScripterCommonDataFree"}}, [] {
                    // One step for both calls fixes their order, which two separate steps would
                    // have to state by name.
                    CtpShutdown();
                    CtpDataFree();
                });
    // After the other data modules: the session's states, queries, drains
    // and subscriptions.
    AddDataChgModuleStep(program, "CtpSessionPoll", {.last = true}, CtpSessionPoll);
    // After every window refreshed: the texts the futures threads handed
    // over, the records dropped in this pass, and the change flags.
    AddDataChgSharedStep(program, "CtpClearUpdateFlags", {.follows = {"ClearTradeBlotter"}}, [] {
        // The two calls that clear flags come last in this step; in a step before the windows'
        // refresh they would take the flags away before the windows could read them.
        CtpApplyStatusTexts();
        CtpLogDrops();
        CtpClearUpdateFlags();
        CtpArbClearUpdateFlags();
    });
}
