// The trade server's service pushes that the main window keeps: the business
// date and the web-category links.
#include "core/Msgdata.h"
#include "links/Tccfields.h"
#include "links/Tcchandlers.h"
#include "links/Tcclink.h"

void TccBusinessDate(TTccLink& link, const TMsgData& body)
{
    int32_t date = 0;
    body.GetInt32(521, &date);
    if (link.Data().businessDate)
        link.Data().businessDate(date);
}

void TccWebCategory(TTccLink& link, const TMsgData& body)
{
    char text[256];
    qm::tcc::GetText(body, 526, text);
    int32_t category = 0;
    body.GetInt32(528, &category);
    if (link.Data().webCategory)
        link.Data().webCategory(text, category);
}
