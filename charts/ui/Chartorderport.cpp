/*
 * Passes the chart engine's order calls on to the order workers and the order dialogs. The adapter
 * keeps no state: it turns strings into C pointers and returns the workers' numbers unchanged,
 * except in FindWorkingOrder, which makes a yes or no of them.
 */
#include "charts/ui/Chartorderport.h"

#include "services/Shareddlgs.h"
#include "strategy/Scriptworkers.h"

namespace {

class TChartWorkerOrderPort final : public TChartOrderPort {
  public:
    int32_t PlaceOrder(const std::string& code, char side, double price, int32_t qty,
                       const std::string& reference) override
    {
        // The leading :: is needed, because inside the class the plain name finds this method,
        // which hides the global function.
        return ::PlaceOrder(code.c_str(), side, price, qty, reference.c_str(), false);
    }
    int32_t DeleteOrders(int32_t orderNo, const std::string& code, const std::string& reference) override
    {
        return DeleteOrdersBy(orderNo, code.c_str(), reference.c_str());
    }
    int32_t ChangeOrdersPrice(int32_t orderNo, const std::string& code, const std::string& reference,
                              double price) override
    {
        return ChangeOrdersPriceBy(orderNo, code.c_str(), reference.c_str(), price);
    }
    int32_t ActivateOrders(int32_t orderNo, const std::string& code, const std::string& reference) override
    {
        return ActivateOrdersBy(orderNo, code.c_str(), reference.c_str());
    }
    bool FindWorkingOrder(int32_t orderNo, const std::string& code, const std::string& reference,
                          TAccOrder& order) override
    {
        // Zero and negative results both count as not found; use `order` only after true.
        return FindOrderBy(orderNo, code.c_str(), reference.c_str(), order) > 0;
    }
    void ChangeOrder(const TAccOrder& order) override { qm::wm::ChangeOrder(order); }
    void ShowOrderChangeForm() override { qm::wm::ShowOrderChange3ChangeOnly(); }
};

} // namespace

std::unique_ptr<TChartOrderPort> MakeChartOrderPort()
{
    return std::make_unique<TChartWorkerOrderPort>();
}
