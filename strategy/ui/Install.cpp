#include "strategy/ui/Install.h"

#include <memory>
#include <utility>

#include "core/Ddeservice.h"
#include "core/Loopsteps.h"
#include "links/Clicall.h"
#include "platform/gui/Registry.h"
#include "services/Sessionlists.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Mainwin.h"
#include "shell/ui/Windowfactory.h"
#include "strategy/Scriptercommonddata.h"
#include "strategy/Storeorderdefine.h"
#include "strategy/ui/Btreportbox.h"
#include "strategy/ui/Frmddeorder.h"
#include "strategy/ui/Frmstoreorder.h"
#include "strategy/ui/Menuitems.h"
#include "strategy/ui/Ordersetbox.h"
#include "strategy/ui/Scripterbox.h"
#include "strategy/ui/Strategymanager.h"
#include "strategy/ui/Userfunctionform.h"
#include "strategy/ui/Vqmessagebox.h"

namespace {

class TStoredOrdersEnd final : public TStoredOrderSession {
  public:
    explicit TStoredOrdersEnd(std::shared_ptr<TStoreOrderStore> store) : store_(std::move(store)) {}
    void EndStoredOrders() override { store_->EndStoreOrderSession(); }

  private:
    std::shared_ptr<TStoreOrderStore> store_;
};

// The stored orders: the store with its start, end and logout steps, the
// window and the definition dialog made once for all its windows. They live
// as long as the steps and the window class that hold them; a second
// installation replaces them.
void InstallStoredOrders(qm::Installation& program)
{
    auto store = std::make_shared<TStoreOrderStore>();
    auto dialog = std::make_shared<TOrderSettingOwner>(store);
    using namespace qm::loop;
    AddInitStep(program, "StoreOrderInit", {.follows = {"InitLongPriceData"}, .precedes = {"InitCcyRates"}},
                [store] { store->StoreOrderInit(); });
    AddFreeStep(program, "StoreOrderFree",
                {.follows = {"FreeDealOrderData"}, .precedes = {"FreeBrokerLists"}},
                [store] { store->StoreOrderFree(); });
    program.Install<TStoredOrdersEnd>(StoredOrderSession, store);
    TStoreOrderForm::Register(store, dialog);
}

// The strategy engine's log lines and stops reach the strategy's open
// script windows; without one, a stop still stops the strategy's orders.
class TScripterWindowsHost : public TStrategyHost {
  public:
    void WriteLog(int32_t no, const char* text) override
    {
        for (TfrmScripter* window : Windows(no))
            window->WriteLog(text);
    }
    void StopStrategy(int32_t no) override
    {
        const std::vector<TfrmScripter*> windows = Windows(no);
        if (windows.empty())
            TStrategyHost::StopStrategy(no);
        for (TfrmScripter* window : windows)
            window->StopStrategy();
    }
    void ShowScriptWindow(int32_t no) override
    {
        if (TfrmScripter* window = TfrmStrategyManager::ScriptWindow(no)) {
            if (window->WindowState() == qm::gui::wsMinimized)
                window->SetWindowState(qm::gui::wsNormal);
            window->Show();
            window->SetFocus();
        }
    }
    // A back-test's bar: the first failing window has shown its error, and
    // the replay ends there.
    bool ExecuteStrategyScripts(int32_t no) override
    {
        for (TfrmScripter* window : Windows(no))
            if (!window->Runner().ExecuteScript())
                return false;
        return true;
    }

  private:
    static std::vector<TfrmScripter*> Windows(int32_t no)
    {
        std::vector<TfrmScripter*> windows;
        for (const QPointer<qm::gui::Form>& child : qm::gui::MdiChildren())
            if (auto* window = qobject_cast<TfrmScripter*>(child.data()); window && window->StrategyNo == no)
                windows.push_back(window);
        return windows;
    }
};

// The program orders: the "ProgramOrder" topic on the program's DDE
// service from start to end, the window, and the trade link's replies and
// order updates, which reach the window while it is open.
void InstallProgramOrders(qm::Installation& program)
{
    auto desk = std::make_shared<TProgramOrderDesk>();
    using namespace qm::loop;
    AddInitStep(program, "ProgramOrderDdeServerInit",
                {.follows = {"PriceAlertInit"}, .precedes = {"TraderApiInit"}},
                [desk] { (void)desk->server.Open(DdeService()); });
    AddFreeStep(program, "ProgramOrderDdeServerFree",
                {.follows = {"DdePrcSvrFree"}, .precedes = {"DdeServiceFree"}},
                [desk] { desk->server.Close(); });
    program.Connect(
        LinkSetHooks.attachTradeLink, [desk](TTccLink& link) { TfrmDdeOrder2::AttachTradeLink(desk, link); },
        TLinkSetHooks::kRankStrategyEngine);
    TfrmDdeOrder2::Register(desk);
}

// The chart windows open the signal editor for one of their signals.
class TSignalEditors : public TSignalEditorHost {
  public:
    void OpenUserFunctionBox(int32_t no, int32_t slot, const std::string& name, bool isNew) override
    {
        if (auto* box = qobject_cast<TUserFunctionBox*>(qm::wm::OpenWindow("TUserFunctionBox")))
            box->Open(no, slot, name, isNew);
    }
};

} // namespace

void InstallStrategyUi(qm::Installation& program)
{
    AddStrategyMenuItems(program);
    // Again after the window registry was emptied (the tests do).
    if (!qm::wm::IsWindowClassBuilt("TfrmMsgBox"))
        TfrmMsgBox::Register();
    if (!qm::wm::IsWindowClassBuilt("TfrmScripter"))
        TfrmScripter::Register();
    if (!qm::wm::IsWindowClassBuilt("TfrmStrategyManager"))
        TfrmStrategyManager::Register();
    if (!qm::wm::IsWindowClassBuilt("TfrmBTReport"))
        TfrmBTReport::Register();
    if (!qm::wm::IsWindowClassBuilt("TUserFunctionBox"))
        TUserFunctionBox::Register();
    program.Install<TSignalEditors>(SignalEditorHost);
    // The main window's close and the system switch ask the managers.
    MainWindowHooks().strategiesRunning = AnyStrategyRunning;
    program.Install<TScripterWindowsHost>(StrategyHost);
    InstallStoredOrders(program);
    InstallProgramOrders(program);
}
