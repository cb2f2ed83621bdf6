/*
 * Connects the option windows to the program: menu items, window classes, the shared selector
 * window, the login hook that picks web or non-web mode, and the opener through which other
 * windows ask for a pay-out window.
 */
#include "options/ui/Install.h"

#include "accounts/Poscell.h"
#include "options/ui/Menuitems.h"
#include "options/ui/Optionpayoutbox.h"
#include "options/ui/Optpricebox.h"
#include "options/ui/Optpricesel.h"
#include "options/ui/Rtbox.h"
#include "services/Profile.h"
#include "session/Cloudstate.h"
#include "session/Loginhooks.h"
#include "shell/ui/Windowfactory.h"

#include <string>

namespace {

// Each opening makes a new pay-out window on the product.
class TPayOutWindowOpener final : public TOptionPayOutOpener {
  public:
    void Open(const char* product) override
    {
        if (TfrmOptionPayOut* window = qm::wm::OpenWindow<TfrmOptionPayOut>()) {
            // The product goes first, since setting it builds the position family that
            // FillPositions then lists.
            window->SetProduct(product != nullptr ? product : "");
            window->FillPositions();
        }
    }
};

} // namespace

void InstallOptionsUi(qm::Installation& program)
{
    AddOptionsMenuItems(program);
    // The static makes the class registration run once, even if this function is called again.
    static const bool registered = [] {
        TfrmOptPrice::Register();
        TfrmOptPriceSel::Register();
        TfrmOptionPayOut::Register();
        TfrmRT::Register();
        return true;
    }();
    (void)registered;
    TfrmOptPriceSel::InstallSharedWindow(program);
    // Without the profile's option menu link the lists come from the store.
    LoginMainHooks.setNonWebOptionFlag = [](bool nonWeb) {
        // Non-web wins outright; otherwise web mode still needs either the web link or the
        // profile's option menu.
        CloudState.optionWebMode = !nonWeb && (CloudState.hasWebApiLink || ProfileLinks.optionMenuPresent);
    };
    program.Install<TPayOutWindowOpener>(OptionPayOutOpener);
}
