#include "dealer/ui/Install.h"

#include "dealer/ui/Aetradebox.h"
#include "dealer/ui/Aetradeevents.h"
#include "dealer/ui/Orderapprove.h"
#include "dealer/ui/Orderdeal.h"
#include "links/Approvaldata.h"
#include "links/Pricedata.h"
#include "shell/ui/Entrypoints.h"
#include "shell/ui/Menucommands.h"
#include "shell/ui/Windowfactory.h"

namespace {

// New requests bring the approval window of their kind forward.
class ApprovalWindowOpener final : public TApprovalWindows {
  public:
    void PopupApprovalWindow(char kind) override { ::PopupApprovalWindow(kind); }
};

} // namespace

void InstallDealerUi(qm::Installation& program)
{
    // Again after the window registry was emptied (the tests do).
    if (!qm::wm::IsWindowClassBuilt("TfrmAETrade"))
        TfrmAETrade::Register();
    if (!qm::wm::IsWindowClassBuilt("TfrmOrderApprove"))
        TfrmOrderApprove::Register();
    if (!qm::wm::IsWindowClassBuilt("TfrmOrderDeal"))
        TfrmOrderDeal::Register();
    // A product an AE trade window showed before its price data came is
    // filled in once the product loads.
    TPriceDataHooks hooks = PriceDataHooks();
    hooks.broadcastAETradeProductLoaded = [](const std::string& code) {
        qm::wm::Walk(qm::wm::ProductLoadedInAETradeEvent{qm::wm::ProductCode(code.c_str())});
    };
    SetPriceDataHooks(std::move(hooks));
    program.Install<ApprovalWindowOpener>(ApprovalWindows);
    // Admin > Cash Approval opens the approval window of the cash kind.
    program.Connect(qm::wm::MenuCommands(), [](qm::wm::TMenuCommandCall& call) {
        if (call.item != "mnuCashApproval")
            return;
        call.answered = true;
        if (call.run)
            OpenCashApproval();
    });
}
