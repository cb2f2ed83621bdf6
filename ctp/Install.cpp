#include "ctp/Install.h"

#include "core/Datachgsteps.h"
#include "core/Loopsteps.h"
#include "ctp/Ctpbridge.h"
#include "ctp/Ctpconfig.h"
#include "ctp/Ctpdrains.h"
#include "ctp/Ctphosts.h"
#include "ctp/Ctprequests.h"
#include "ctp/Ctpsession.h"
#include "ctp/Ctpstore.h"
#include "ctp/Ctpsubscribe.h"
#include "services/Shareddlgs.h"

namespace {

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
};

class TCtpSessionControlAnswer final : public qm::wm::TCtpSessionControl {
  public:
    bool Exists() override { return IsCtpBridgeLoaded(); }
    void Shutdown() override { CtpShutdown(); }
};

} // namespace

void InstallCtp(qm::Installation& program)
{
    using namespace qm::loop;
    program.Install<TCtpStore>(CtpStore);
    program.Install<TCtpSessionAnswers>(CtpSessionHost);
    program.Install<TCtpSessionControlAnswer>(qm::wm::CtpSessionControl);
    AddInitStep("CtpDataInit", {.follows = {"ScripterCommonDataInit"}, .precedes = {"HttpGlobalInit"}},
                [] { (void)CtpDataInit(); });
    // A session still running ends before its lists go.
    AddFreeStep("CtpDataFree", {.follows = {"HttpGlobalCleanup"}, .precedes = {"ScripterCommonDataFree"}},
                [] {
                    CtpShutdown();
                    CtpDataFree();
                });
    // After the other data modules: the session's states, queries, drains
    // and subscriptions.
    AddDataChgModuleStep("CtpSessionPoll", {.last = true}, CtpSessionPoll);
    // After every window refreshed: the texts the futures threads handed
    // over, the records dropped in this pass, and the change flags.
    AddDataChgSharedStep("CtpClearUpdateFlags", {.follows = {"ClearTradeBlotter"}}, [] {
        CtpApplyStatusTexts();
        CtpLogDrops();
        CtpClearUpdateFlags();
    });
}
