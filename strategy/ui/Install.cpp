#include "strategy/ui/Install.h"

#include <memory>

#include "core/Loopsteps.h"
#include "services/Sessionlists.h"
#include "shell/ui/Windowfactory.h"
#include "strategy/Storeorderdefine.h"
#include "strategy/ui/Frmstoreorder.h"
#include "strategy/ui/Ordersetbox.h"
#include "strategy/ui/Vqmessagebox.h"

namespace {

// The stored orders: the store with its start, end and logout steps, the
// window and the definition dialog made once for all its windows. They live
// as long as the steps and the window class that hold them; a second
// installation replaces them.
void InstallStoredOrders()
{
    auto store = std::make_shared<TStoreOrderStore>();
    auto dialog = std::make_shared<TOrderSettingOwner>(store);
    using namespace qm::loop;
    AddInitStep("StoreOrderInit", {.follows = {"InitLongPriceData"}, .precedes = {"InitCcyRates"}},
                [store] { store->StoreOrderInit(); });
    AddFreeStep("StoreOrderFree", {.follows = {"FreeDealOrderData"}, .precedes = {"FreeBrokerLists"}},
                [store] { store->StoreOrderFree(); });
    SessionListHooks().endStoredOrders = [store] { store->EndStoreOrderSession(); };
    TStoreOrderForm::Register(store, dialog);
}

} // namespace

void InstallStrategyUi(qm::Installation& program)
{
    // Again after the window registry was emptied (the tests do).
    if (!qm::wm::IsWindowClassBuilt("TfrmMsgBox"))
        TfrmMsgBox::Register();
    InstallStoredOrders();
}
