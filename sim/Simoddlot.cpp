/*
 * Keeps a list of odd-lot orders per product and answers queries and trades against it. A text
 * query reads the list and sends it in pushes behind the reply; a trade action removes the one
 * order it matches, so later queries no longer show it. Both handlers append their frames to the
 * caller's vector, and set the refusal text only for a malformed body or a foreign account.
 */
#include "sim/Simoddlot.h"

#include <algorithm>

#include "core/Wiretags.h"
#include "sim/Simaccount.h"

namespace qm::sim {

namespace {

constexpr int32_t kUnknownOddLotProduct = -17701;
constexpr int32_t kTradeActionOtherAccount = -13501;
constexpr int32_t kSimMalformedQuery = -1001;

} // namespace

// Holds a reference to the data, which must outlive the book. With lot 400 and last price 1235, a
// quarter lot is 100: the bid is 100 at 1234, the ask 200 at 1236. A last price of 1 is skipped
// because the bid would fall to 0.
SimOddLotBook::SimOddLotBook(const SimData& data) : data_(data)
{
    int64_t orderNo = 900001;
    for (const auto& [code, product] : data.products) {
        if (product.type != 4 || product.lot <= 1 || product.lastPrice <= 1)
            continue;
        // Lots of 2 and 3 divide to 0, so the quantity is raised to 1.
        const int32_t part = std::max(1, product.lot / 4);
        books_[code] = {{orderNo++, 123, product.lastPrice - 1, part, 'B'},
                        {orderNo++, 4567, product.lastPrice + 1, part * 2, 'S'}};
    }
}

SimFrame TextQueryReply(const std::string& query, char kind, int32_t code, const std::string& text)
{
    return Body()
        .Text(tag::QueryText, query)
        .UInt8(tag::QueryKind, static_cast<uint8_t>(kind))
        .Int32(tag::ReturnCode, code)
        .Text(tag::ResultText, text)
        .Frame(kSimTextQuery);
}

std::vector<SimFrame> OddLotListPushes(const std::string& product, uint8_t decimals,
                                       const std::vector<SimOddLot>& orders)
{
    std::vector<SimFrame> pushes;
    size_t first = 0;
    // The body runs once even for an empty list, giving the terminal a push with count 0 and
    // more-follows 0. 45 orders go out as 20, 20 and 5, with more-follows 1, 1 and 0.
    do {
        const size_t count = std::min<size_t>(kOddLotsPerMessage, orders.size() - first);
        const bool last = first + count == orders.size();
        Body body;
        body.UInt8(tag::More, last ? 0 : 1)
            .Text(tag::ProdCode, product)
            .UInt8(tag::Decimals, decimals)
            .Int32(tag::Count, static_cast<int32_t>(count));
        for (size_t i = first; i < first + count; ++i) {
            const SimOddLot& o = orders[i];
            body.Int32(tag::Qty, o.qty)
                .Int8(tag::BuySell, o.side)
                .Int32(tag::Price, o.price)
                .Int64(tag::ExtOrderNo, o.orderNo)
                .Int32(tag::Broker, o.broker);
        }
        pushes.push_back(body.Push(kSimOddLotList));
        first += count;
    } while (first < orders.size());
    return pushes;
}

void SimOddLotBook::OnTextQuery(const TMsgData& body, std::string& refusal, std::vector<SimFrame>& out)
{
    std::string query;
    int8_t kind = 0;
    if (!GetText(body, tag::QueryText, 100, query) || body.GetInt8(tag::QueryKind, &kind) != 0) {
        refusal = "malformed text query";
        out.push_back(TextQueryReply(query, kind, kSimMalformedQuery, "Malformed text query"));
        return;
    }
    // Other kinds get a success reply with empty text and no push.
    if (kind != 'O') {
        out.push_back(TextQueryReply(query, kind, 0, ""));
        return;
    }
    auto product = data_.products.find(query);
    if (product == data_.products.end()) {
        out.push_back(TextQueryReply(query, kind, kUnknownOddLotProduct, "Product not found"));
        return;
    }
    // The reply must enter the vector before the pushes. A known product without a list gets an
    // empty one from books_[query], and so a single empty push.
    out.push_back(TextQueryReply(query, kind, 0, "OK"));
    for (SimFrame& push :
         OddLotListPushes(query, static_cast<uint8_t>(product->second.decimals), books_[query]))
        out.push_back(std::move(push));
}

void SimOddLotBook::OnTradeAction(const std::string& sessionAccount, const TMsgData& body,
                                  std::string& refusal, std::vector<SimFrame>& out, SimOrder* done)
{
    SimTradeAction t;
    if (!ParseTradeAction(body, t)) {
        refusal = "malformed trade action";
        out.push_back(TradeActionReply(t, kSimMalformedQuery, "Malformed trade action"));
        return;
    }
    if (t.account != sessionAccount) {
        refusal = "trade action for another account";
        out.push_back(TradeActionReply(t, kTradeActionOtherAccount, "Account not accessed"));
        return;
    }
    if (!IsOddLotTradeAction(body)) {
        out.push_back(TradeActionReply(t, kSimUnsupportedRequest, "Unsupported trade action"));
        return;
    }
    // The trade must name a listed order exactly as it stands.
    std::vector<SimOddLot>& book = books_[t.product];
    // Price and quantity are compared as well as the number, so a trade based on an outdated list
    // finds nothing and changes nothing.
    auto listed = std::find_if(book.begin(), book.end(), [&](const SimOddLot& o) {
        return o.orderNo == t.orderNo && o.side == t.side && o.price == t.price && o.qty == t.qty;
    });
    if (listed == book.end()) {
        out.push_back(TradeActionReply(t, kSimUnknownOrder, "Odd lot order not found"));
        return;
    }
    // Erasing before the reply makes a repeat of the same trade end in kSimUnknownOrder.
    book.erase(listed);
    out.push_back(TradeActionReply(t, 0, "Odd lot trade done"));
    // Filled only after a trade, so an untouched `done` means there is nothing to book. Null is
    // allowed when the caller books nothing.
    if (done) {
        done->product = t.product;
        done->side = t.side == 'B' ? 'S' : 'B'; // the account takes the other side of the listed order
        done->qty = t.qty;
        done->price = t.price;
        done->orderType = 5;
    }
}

} // namespace qm::sim
