// The chart's orders in the terminal: the current account, the order workers
// of the strategies (which check the account and queue the requests), the
// sent-order list and the shared order dialogs.
#include "charts/Chartorders.h"

#include "core/Commonio.h"
#include "links/Clientacc.h"
#include "links/Updateacc.h"
#include "shell/Shareddlgs.h"
#include "strategy/Scriptworkers.h"

namespace {

// Forwards the chart's order calls to the terminal's workers and dialogs. The strings go out as
// pointers into the caller's strings, which live until the call returns.
class TerminalChartOrderPort final : public TChartOrderPort {
  public:
    bool HasAccount() override { return ClientAcc.AccNo[0] != 0; }
    int32_t PlaceOrder(const std::string& code, char side, double price, int32_t qty,
                       const std::string& reference) override
    {
        // The leading :: is needed: inside the class the bare name finds this method, which takes
        // five arguments, and the call with six would not compile.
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
        // A result of zero or below reads as no order, so a refusal and an empty search look the
        // same to the chart.
        return FindOrderBy(orderNo, code.c_str(), reference.c_str(), order) > 0;
    }
    int FindSentOrder(int32_t orderNo, TAccOrder& order) override
    {
        if (!SentOrderList)
            return -1;
        TSentOrder sent{};
        const int rc = SentOrderList->GetByKey(&orderNo, sent);
        // The caller's order is written only on success; on an error code, or on -1 without a
        // list, it keeps what it held.
        if (rc == 0)
            order = sent.Order;
        return rc;
    }
    // The namespace must be spelled out, since the bare name would make this method call itself
    // without end.
    void ChangeOrder(const TAccOrder& order) override { qm::wm::ChangeOrder(order); }
    void ShowOrderChangeForm() override { qm::wm::ShowOrderChange3ChangeOnly(); }
    void ShowMessage(const std::string& text, const std::string& caption) override
    {
        AppMessageBox(text.c_str(), caption.c_str(), kMbOk);
    }
};

} // namespace

std::unique_ptr<TChartOrderPort> MakeTerminalChartOrderPort()
{
    return std::make_unique<TerminalChartOrderPort>();
}
