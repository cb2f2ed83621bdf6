#include "orders/ui/Install.h"

#include "links/Multireq.h"
#include "orders/ui/Apprreqreason.h"
#include "orders/ui/Quotereqbox.h"

void InstallOrdersUi()
{
    frmApprReqReason = new TfrmApprReqReason;
    frmQuoteReq = new TfrmQuoteReq;
    MultiReqHooks().askReason = [](char(&reason)[1000]) {
        return frmApprReqReason && frmApprReqReason->AskReason(reason);
    };
}
