#include "ctp/Install.h"

#include "core/Datachgsteps.h"
#include "core/Loopsteps.h"
#include "ctp/Ctpdrains.h"
#include "ctp/Ctphosts.h"
#include "ctp/Ctpstore.h"

namespace {

class TCtpStore final : public TCtpStoreHost {
  public:
    TCtpDataLink* DataLink() override { return &link_; }

  private:
    TCtpDataLink link_;
};

} // namespace

void InstallCtp(qm::Installation& program)
{
    using namespace qm::loop;
    program.Install<TCtpStore>(CtpStore);
    AddInitStep("CtpDataInit", {.follows = {"ScripterCommonDataInit"}, .precedes = {"HttpGlobalInit"}},
                [] { (void)CtpDataInit(); });
    AddFreeStep("CtpDataFree", {.follows = {"HttpGlobalCleanup"}, .precedes = {"ScripterCommonDataFree"}},
                CtpDataFree);
    // After every window refreshed: the texts the futures threads handed
    // over, the records dropped in this pass, and the change flags.
    AddDataChgSharedStep("CtpClearUpdateFlags", {.follows = {"ClearTradeBlotter"}}, [] {
        CtpApplyStatusTexts();
        CtpLogDrops();
        CtpClearUpdateFlags();
    });
}
