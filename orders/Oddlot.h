// Odd-lot trade input: the odd-lot orders the trade server lists for one
// stock, the grid's cells, the selected order's text and the add-trade
// action that trades against it.
#pragma once

#include "base/seam/Seam.h"
#include "orders/Orderchecks.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct TAccOrder;

struct TOddLotOrder {
    int64_t OrderNo;
    int32_t BrokerNo;
    int32_t Price;
    int32_t Qty;
    char BuySell; // 'B' a bid, 'S' an ask
    uint8_t DecInPrice;
    char Reserved[2];
};
static_assert(sizeof(TOddLotOrder) == 24);

namespace qm::oddlot {

constexpr int kColumnCount = 6;
using Row = std::array<std::string, kColumnCount>;

Row Headers();
// B.Qty, Bid, Ask, A.Qty, Order No., Broker No.
Row Cells(const TOddLotOrder& order);
// "Market Bid 12.34 x 300".
std::string OrderText(const TOddLotOrder& order);
// The add-trade order against a listed one; `product` is the queried code.
TAccOrder TradeOrder(const TOddLotOrder& order, const char* product);

// Where the odd-lot queries and trades go: the trade link, installed by the
// orders' installation. Each answers 0 when sent; none installed: nothing is
// sent.
class Sender {
  public:
    virtual ~Sender() = default;
    virtual int32_t Query(const char* /*product*/) { return -1; }
    virtual int32_t Trade(const TAccOrder& /*order*/) { return -1; }
};
inline qm::Seam<Sender> LinkSender{"OddLotSender"};

// The window's state apart from the widgets: the queried product, the last
// complete answer and the selection.
class Book {
  public:
    // A server cannot make the list grow without bound.
    static constexpr size_t kMaxOrders = 65536;

    // Forgets the list and the status; the code is kept (16 characters).
    void ShowProduct(const std::string& code);
    // Empties the list and asks for the text's orders; false for an empty
    // code, which changes nothing.
    bool Query(const std::string& text);
    void OnQueryReply(int32_t code, const std::string& text);
    void AddOrder(const TOddLotOrder& order);
    void OnListComplete();

    // The order of a data row (the header row is 0), or null.
    const TOddLotOrder* OrderAtRow(int row) const;
    // Sends the add trade for the selected order; false with the refusal
    // shown (no account, unknown product text, no selection).
    bool Trade(const TCheckPrompt& prompt, const std::string& productText, int row) const;

    const std::string& Product() const { return product_; }
    const std::string& Status() const { return status_; }
    void ClearStatus() { status_.clear(); }
    const std::vector<TOddLotOrder>& Orders() const { return orders_; }

  private:
    std::string product_;
    std::string status_;
    std::vector<TOddLotOrder> orders_;
};

} // namespace qm::oddlot
