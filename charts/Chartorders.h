// Trading from the chart: the references that tie an order to the chart line
// it came from, the pen of an order detail by its order's status, and what
// the chart needs of the terminal to place, cancel, re-price and activate
// its orders.
#pragma once

#include <cstdint>
#include <string>

struct TAccOrder;

// Line numbers stay within five digits, so "CHARTORDER_" and the number fit
// the 16 characters of an order's reference whole.
constexpr int32_t kChartOrderNoMax = 99999;
// An order worker's refusal.
constexpr int32_t kChartOrderRefused = -999999999;

// The reference of the orders sent from order line `lineNo`.
std::string ChartOrderRef(int32_t lineNo);
// The reference of a price change dragged on order detail `detailNo`.
std::string ChangeOrderRef(int32_t detailNo);
// The line number of a chart-order reference (0 when no number follows its
// prefix); -1 for any other reference.
int32_t ChartOrderNoOf(const std::string& reference);
// The pen style of an order detail: working solid, inactive dotted, pending
// dashed, any other status dash-dot-dot.
int32_t OrderLineStyle(int32_t status);

// What the chart's orders need of the terminal. By itself it knows the
// current account, the sent-order list and the message box, and refuses to
// place, cancel, re-price or activate (the order workers live above the
// chart engine): the program gives each chart a port over its workers and
// order dialogs, tests give their own. The workers answer a count of orders
// or their refusal.
class TChartOrderPort {
  public:
    virtual ~TChartOrderPort() = default;
    virtual bool HasAccount();
    virtual int32_t PlaceOrder(const std::string& code, char side, double price, int32_t qty,
                               const std::string& reference);
    virtual int32_t DeleteOrders(int32_t orderNo, const std::string& code, const std::string& reference);
    virtual int32_t ChangeOrdersPrice(int32_t orderNo, const std::string& code, const std::string& reference,
                                      double price);
    virtual int32_t ActivateOrders(int32_t orderNo, const std::string& code, const std::string& reference);
    // The working order that the number, or else the product and reference,
    // select; false when there is none.
    virtual bool FindWorkingOrder(int32_t orderNo, const std::string& code, const std::string& reference,
                                  TAccOrder& order);
    // The copy of an order this terminal sent: 0, else the list's error.
    virtual int FindSentOrder(int32_t orderNo, TAccOrder& order);
    // The order dialogs: an order's change dialog, and the shared change form.
    virtual void ChangeOrder(const TAccOrder& order);
    virtual void ShowOrderChangeForm();
    virtual void ShowMessage(const std::string& text, const std::string& caption);
};
