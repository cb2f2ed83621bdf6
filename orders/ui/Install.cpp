#include "orders/ui/Install.h"

#include "core/Loopslots.h"
#include "core/Options.h"
#include "links/Multireq.h"
#include "orders/Proddevdata.h"
#include "orders/ui/Apprreqreason.h"
#include "orders/ui/Orderentry3.h"
#include "orders/ui/Proddevbox.h"
#include "orders/ui/Quotereqbox.h"

void InstallOrdersUi()
{
    SetInitStep(isProdDevCreate, ProdDevCreate);
    SetFreeStep(fsProdDevFree, [] { ProdDevFree(); });
    SetProdDevLoadHook(ProdDevLoad);
    frmProdDev = new TfrmProdDev;
    static const bool classesRegistered = [] {
        TfrmOrderEntry3::Register();
        return true;
    }();
    (void)classesRegistered;
    frmApprReqReason = new TfrmApprReqReason;
    frmQuoteReq = new TfrmQuoteReq;
    MultiReqHooks().askReason = [](char(&reason)[1000]) {
        return frmApprReqReason && frmApprReqReason->AskReason(reason);
    };
}
