#include "api/ui/Install.h"

#include "api/Traderapi.h"
#include "api/ui/Traderapimain.h"
#include "base/seam/Installation.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Mainwin.h"
#include "shell/ui/Menucommands.h"
#include "shell/ui/Windowfactory.h"

namespace {

// Every live trade, after the windows saw it, for the ticker port.
class TApiTickerFeedHost : public qm::wm::TTickerFeedHost {
  public:
    void OnTicker(const TTickerData& tick) override
    {
        if (TTraderApiModule* module = TraderApiModule())
            module->PushTicker(tick);
    }
};

} // namespace

void InstallApiUi(qm::Installation& program)
{
    // Again after the window registry was emptied (the tests do).
    if (!qm::wm::IsWindowClassBuilt("TfrmTraderAPIMain"))
        TfrmTraderAPIMain::Register();
    auto& autoStart = MainWindowHooks().traderApiAutoStart;
    autoStart = [] {
        if (TTraderApiModule* module = TraderApiModule())
            module->AutoStart();
    };
    program.OnUninstall([&autoStart] { autoStart = nullptr; });
    program.Install<TApiTickerFeedHost>(qm::wm::TraderApiTickerFeed);
    // The Trader API menu's Start and Stop, as the window's buttons do.
    program.Connect(qm::wm::MenuCommands(), [](qm::wm::TMenuCommandCall& call) {
        const bool start = call.item == "mnuTraderAPIStart";
        if (!start && call.item != "mnuTraderAPIStop")
            return;
        call.answered = true;
        TTraderApiModule* module = TraderApiModule();
        if (!call.run || module == nullptr)
            return;
        if (!start)
            module->Stop();
        else if (module->Start() != 0)
            module->WriteLine(GetLangText(txt::StartApiFailed));
    });
}
