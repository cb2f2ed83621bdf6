/*
 * Holds the odd-lot orders listed for one product and turns a chosen one into a trade request.
 * Book::Query empties the list and asks through LinkSender; the reply, the orders and the end of
 * the list then come back through OnQueryReply, AddOrder and OnListComplete, which move the status
 * along. Trade looks up the chosen grid row, has TradeOrder fill the request and sends it through
 * the same seam. The other free functions only make texts for the grid and the selection, and keep
 * no state.
 */
#include "orders/Oddlot.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "links/Clientacc.h"
#include "links/Pricedata.h"
#include "links/Pricetext.h"
#include "links/Valuetext.h"

namespace qm::oddlot {

namespace {

std::string Text(TextId id)
{
    return GetLangText(id);
}

// The order must match the columns Cells fills, bids on the left and asks on the right.
constexpr TextId kOddLotHeaders[kColumnCount] = {txt::OddLotBQty, txt::OddLotBid,     txt::OddLotAsk,
                                                 txt::OddLotAQty, txt::OddLotOrderNo, txt::OddLotBrokerNo};

} // namespace

Row Headers()
{
    Row row;
    for (int c = 0; c < kColumnCount; ++c)
        row[c] = Text(kOddLotHeaders[c]);
    return row;
}

// Cells of the other side stay empty. A side other than 'B' is laid out as an ask.
Row Cells(const TOddLotOrder& order)
{
    Row row;
    const std::string qty = ValueShortStr(static_cast<uint32_t>(order.Qty));
    const std::string price = PriceStr(order.Price, order.DecInPrice);
    if (order.BuySell == 'B') {
        row[0] = qty;
        row[1] = price;
    } else {
        row[2] = price;
        row[3] = qty;
    }
    row[4] = std::to_string(order.OrderNo);
    row[5] = std::to_string(order.BrokerNo);
    return row;
}

std::string OrderText(const TOddLotOrder& order)
{
    char text[256];
    // The precisions bound both texts, so the longest result still fits the 256 bytes.
    std::snprintf(text, sizeof text, "%.100s %.100s x %d",
                  GetLangText(order.BuySell == 'B' ? txt::MarketBid : txt::MarketSell),
                  FormatPrice(order.Price, order.DecInPrice, 1).c_str(), order.Qty);
    return text;
}

TAccOrder TradeOrder(const TOddLotOrder& order, const char* product)
{
    TAccOrder trade{};
    // strncpy fills the rest of the field with zeros, but leaves no terminator when the code takes
    // its full width.
    std::strncpy(trade.ProdCode, product, sizeof trade.ProdCode);
    trade.DecInPrice = order.DecInPrice;
    trade.BuySell = order.BuySell;
    trade.Price = order.Price;
    trade.Qty = order.Qty;
    trade.ExtOrderNo = order.OrderNo;
    trade.OrderType = kOrderTypeOddLot;
    // The counter party: eight spaces, then the broker as four digits.
    char broker[16];
    // Broker 123 becomes "0123". The bytes of Ref2 after the four digits stay zero from the
    // initialisation above.
    std::snprintf(broker, sizeof broker, "%04d", order.BrokerNo);
    std::memset(trade.Ref2, ' ', 8);
    std::memcpy(trade.Ref2 + 8, broker, 4);
    return trade;
}

void Book::ShowProduct(const std::string& code)
{
    product_ = code.substr(0, kCodeSize);
    status_.clear();
    orders_.clear();
}

// True means the text held a code, not that the query was sent; a failed send is only logged.
bool Book::Query(const std::string& text)
{
    const std::string code = text.substr(0, kCodeSize);
    if (code.empty())
        return false;
    product_ = code;
    orders_.clear();
    status_ = Text(txt::Waiting);
    if (const int32_t result = LinkSender->Query(code.c_str()); result != 0)
        WriteLog("Odd lot query %.16s: %d", code.c_str(), result);
    return true;
}

void Book::OnQueryReply(int32_t code, const std::string& text)
{
    char line[256];
    if (code != 0)
        std::snprintf(line, sizeof line, "%.100s%d:%.100s!", GetLangText(txt::OddLotFailed), code,
                      text.c_str());
    else
        std::snprintf(line, sizeof line, "%.100s", GetLangText(txt::OddLotLoading));
    status_ = line;
}

void Book::AddOrder(const TOddLotOrder& order)
{
    // Past the limit the earliest orders are kept and further ones dropped.
    if (orders_.size() < kMaxOrders)
        orders_.push_back(order);
}

void Book::OnListComplete()
{
    status_ = Text(txt::Completed);
}

// Row 1 is the first order. The pointer leads into the list, so it must not be kept across a call
// that changes the list.
const TOddLotOrder* Book::OrderAtRow(int row) const
{
    const int index = row - 1;
    return index >= 0 && index < static_cast<int>(orders_.size()) ? &orders_[index] : nullptr;
}

bool Book::Trade(const TCheckPrompt& prompt, const std::string& productText, int row) const
{
    if (CodeText(ClientAcc.AccNo).empty())
        return prompt.Refuse(Text(txt::OddLotAccountNotLoggedIn));
    // One byte longer than a code and zeroed, so the copy is terminated even when the text is cut.
    char code[kCodeSize + 1] = {};
    std::strncpy(code, productText.c_str(), kCodeSize);
    if (!PriceList || !PriceList->FindRecord(code))
        return prompt.Refuse(Text(txt::InvalidProductId));
    const TOddLotOrder* order = OrderAtRow(row);
    if (!order)
        return prompt.Refuse(Text(txt::OrderNotSelected));
    const TAccOrder trade = TradeOrder(*order, code);
    if (const int32_t result = LinkSender->Trade(trade); result != 0)
        WriteLog("Odd lot trade %.16s #%" PRId64 ": %d", code, order->OrderNo, result);
    return true;
}

} // namespace qm::oddlot
