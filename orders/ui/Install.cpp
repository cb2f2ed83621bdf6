#include "orders/ui/Install.h"

#include "links/Multireq.h"
#include "orders/ui/Apprreqreason.h"

void InstallOrdersUi()
{
    frmApprReqReason = new TfrmApprReqReason;
    MultiReqHooks().askReason = [](char(&reason)[1000]) {
        return frmApprReqReason && frmApprReqReason->AskReason(reason);
    };
}
