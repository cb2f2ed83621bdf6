#include "shell/ui/Shareddlghost.h"

#include "core/ui/Debugwin.h"
#include "session/Loginreply.h"
#include "shell/Shareddlgs.h"
#include "shell/ui/Autoforms.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Smalldlgs.h"

namespace {

class TShellDialogHost : public qm::wm::TSharedDialogHost {
  public:
    int32_t SendAccAccessReq(char* account, int32_t mode) override
    {
        return ::SendAccAccessReq(account, 0, mode);
    }
    int32_t InputProduct(qm::wm::Code16& product, bool* lockId) override
    {
        return frmInputProduct ? frmInputProduct->Execute(product, lockId) : -1;
    }
    void DebugShow() override
    {
        if (frmDebug)
            frmDebug->ShowDebug();
    }
};

} // namespace

void ApplyTopmostToToolWindows()
{
    for (TSharedWindow which : {TSharedWindow::MarginCallList, TSharedWindow::LoanCallMVList,
                                TSharedWindow::LoanCallMRList, TSharedWindow::MarketOrderEntry})
        if (qm::gui::Form* window = SharedWindow(which)) {
            const bool shown = window->isVisible();
            window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
            if (shown)
                window->show();
        }
}

void InstallSharedDialogHost()
{
    static TShellDialogHost host;
    qm::wm::SetSharedDialogHost(&host);
}
