// Hands the trade server's service pushes that the main window keeps (the
// business date and the web links) to their shell units, and the current
// account's margin figures to the valuation and its done trades to their lists.
#pragma once

struct TTccDataHooks;

void AttachTradeServices(TTccDataHooks& data);
