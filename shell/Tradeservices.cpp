/*
 * Points four hooks of the trade data at their handlers, then lets the client log attach to the
 * same struct.
 */
#include "shell/Tradeservices.h"

#include "links/Accvalue.h"
#include "links/Clientlog.h"
#include "links/Tccdata.h"
#include "services/Businessdate.h"
#include "services/Weblinks.h"

void AttachTradeServices(TTccDataHooks& data)
{
    data.businessDate = UpdateBusinessDate;
    data.webCategory = OnWebCategory;
    data.webLinksChanged = OnWebCategoryEnd;
    data.setMargin = SetAccMargin;
    AttachClientLogData(data);
}
