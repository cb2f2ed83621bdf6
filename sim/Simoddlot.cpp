#include "sim/Simoddlot.h"

#include <algorithm>

#include "sim/Simaccount.h"

namespace qm::sim {

namespace {

constexpr uint8_t kTradeActionAddTrade = 21;
constexpr int8_t kOddLotOrderType = 5;
constexpr int32_t kUnknownOddLotProduct = -17701;
constexpr int32_t kTradeActionOtherAccount = -13501;

struct TradeAction {
    std::string account;
    int8_t action = 0;
    int8_t side = 0;
    std::string product;
    int32_t qty = 0;
    int32_t price = 0;
    int64_t orderNo = 0;
    int8_t orderType = 0;
    std::string counterParty;
    int8_t decimals = 0;
    int64_t tradeNo = 0;
};

bool ParseTradeAction(const TMsgData& body, TradeAction& t)
{
    return HasWidth(body, 3, 16) && GetText(body, 3, 16, t.account) && body.GetInt8(2, &t.action) == 0 &&
           body.GetInt8(17, &t.side) == 0 && HasWidth(body, 16, 16) && GetText(body, 16, 16, t.product) &&
           body.GetInt32(18, &t.qty) == 0 && body.GetInt32(19, &t.price) == 0 &&
           body.GetInt64(15, &t.orderNo) == 0 && body.GetInt8(25, &t.orderType) == 0 &&
           HasWidth(body, 28, 16) && GetText(body, 28, 16, t.counterParty) &&
           body.GetInt8(40, &t.decimals) == 0 && body.GetInt64(43, &t.tradeNo) == 0;
}

SimFrame TradeActionReply(const TradeAction& t, int32_t code, const std::string& text)
{
    return Body()
        .Text(3, t.account)
        .UInt8(2, static_cast<uint8_t>(t.action))
        .Int8(17, t.side)
        .Text(16, t.product)
        .Int32(18, t.qty)
        .Int32(19, t.price)
        .Int64(15, t.orderNo)
        .Int8(25, t.orderType)
        .Text(28, t.counterParty)
        .Int64(43, t.tradeNo)
        .Int32(32, code)
        .Text(42, text)
        .Frame(kSimTradeAction);
}

} // namespace

SimOddLotBook::SimOddLotBook(const SimData& data) : data_(data)
{
    int64_t orderNo = 900001;
    for (const auto& [code, product] : data.products) {
        if (product.type != 4 || product.lot <= 1 || product.lastPrice <= 1)
            continue;
        const int32_t part = std::max(1, product.lot / 4);
        books_[code] = {{orderNo++, 123, product.lastPrice - 1, part, 'B'},
                        {orderNo++, 4567, product.lastPrice + 1, part * 2, 'S'}};
    }
}

SimFrame TextQueryReply(const std::string& query, char kind, int32_t code, const std::string& text)
{
    return Body()
        .Text(535, query)
        .UInt8(534, static_cast<uint8_t>(kind))
        .Int32(32, code)
        .Text(42, text)
        .Frame(kSimTextQuery);
}

std::vector<SimFrame> OddLotListPushes(const std::string& product, uint8_t decimals,
                                       const std::vector<SimOddLot>& orders)
{
    std::vector<SimFrame> pushes;
    size_t first = 0;
    do {
        const size_t count = std::min<size_t>(kOddLotsPerMessage, orders.size() - first);
        const bool last = first + count == orders.size();
        Body body;
        body.UInt8(71, last ? 0 : 1)
            .Text(16, product)
            .UInt8(40, decimals)
            .Int32(63, static_cast<int32_t>(count));
        for (size_t i = first; i < first + count; ++i) {
            const SimOddLot& o = orders[i];
            body.Int32(18, o.qty)
                .Int8(17, o.side)
                .Int32(19, o.price)
                .Int64(15, o.orderNo)
                .Int32(568, o.broker);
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
    if (!GetText(body, 535, 100, query) || body.GetInt8(534, &kind) != 0) {
        refusal = "malformed text query";
        return;
    }
    if (kind != 'O') {
        out.push_back(TextQueryReply(query, kind, 0, ""));
        return;
    }
    auto product = data_.products.find(query);
    if (product == data_.products.end()) {
        out.push_back(TextQueryReply(query, kind, kUnknownOddLotProduct, "Product not found"));
        return;
    }
    out.push_back(TextQueryReply(query, kind, 0, "OK"));
    for (SimFrame& push :
         OddLotListPushes(query, static_cast<uint8_t>(product->second.decimals), books_[query]))
        out.push_back(std::move(push));
}

void SimOddLotBook::OnTradeAction(const std::string& sessionAccount, const TMsgData& body,
                                  std::string& refusal, std::vector<SimFrame>& out)
{
    TradeAction t;
    if (!ParseTradeAction(body, t)) {
        refusal = "malformed trade action";
        return;
    }
    if (t.account != sessionAccount) {
        refusal = "trade action for another account";
        out.push_back(TradeActionReply(t, kTradeActionOtherAccount, "Account not accessed"));
        return;
    }
    if (static_cast<uint8_t>(t.action) != kTradeActionAddTrade || t.orderType != kOddLotOrderType) {
        out.push_back(TradeActionReply(t, kSimUnsupportedRequest, "Unsupported trade action"));
        return;
    }
    // The trade must name a listed order exactly as it stands.
    std::vector<SimOddLot>& book = books_[t.product];
    auto listed = std::find_if(book.begin(), book.end(), [&](const SimOddLot& o) {
        return o.orderNo == t.orderNo && o.side == t.side && o.price == t.price && o.qty == t.qty;
    });
    if (listed == book.end()) {
        out.push_back(TradeActionReply(t, kSimUnknownOrder, "Odd lot order not found"));
        return;
    }
    book.erase(listed);
    out.push_back(TradeActionReply(t, 0, "Odd lot trade done"));
}

} // namespace qm::sim
