// The account server alone: order requests answered in the chosen order,
// refusals, fills against the market's book, and done trades sent again
// until their own account acknowledges them, also after a reconnect.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <utility>

#include "core/Clock.h"
#include "core/Msgdata.h"
#include "core/Wiretags.h"
#include "sim/Simaccount.h"
#include "sim/Simorderrules.h"

namespace {

using qm::sim::SimAccountServer;
using qm::sim::SimFrame;

// An order request as the terminal writes it, built by hand.
class Request {
  public:
    Request(uint8_t type, const char* product, char side, int32_t qty, int32_t price, int32_t orderNo = 0,
            int8_t validity = 0, const char* account = "ACC1")
    {
        Fixed(3, account);
        Num<int8_t>(2, static_cast<int8_t>(type));
        Num<int32_t>(77, orderNo);
        Num<int64_t>(15, 0);
        Fixed(16, product);
        Num<int32_t>(19, price);
        Num<int32_t>(18, qty);
        Num<int8_t>(17, side);
        Fixed(27, "");
        Fixed(28, "");
        Fixed(548, "");
        for (uint16_t tag : {29, 80, 78, 25, 23, 515, 584, 40})
            Num<int8_t>(tag, tag == 23 ? validity : 0);
        for (uint16_t tag : {20, 22, 24, 509, 510, 511, 512, 514})
            Num<int32_t>(tag, 0);
        Fixed(26, "TRADER1");
        Num<double>(21, 0);
        Num<uint32_t>(624, 0);
        Num<int32_t>(91, 7);
        Fixed(31, "pw");
    }
    const TMsgData& Body()
    {
        body_ = std::make_unique<TMsgData>(static_cast<const void*>(bytes_.data()),
                                           static_cast<uint32_t>(bytes_.size()));
        return *body_;
    }

  private:
    void Raw(uint16_t tag, const void* data, uint16_t length)
    {
        const uint8_t header[4] = {static_cast<uint8_t>(tag), static_cast<uint8_t>(tag >> 8),
                                   static_cast<uint8_t>(length), 0};
        bytes_.append(reinterpret_cast<const char*>(header), 4);
        bytes_.append(static_cast<const char*>(data), length);
    }
    template <typename T> void Num(uint16_t tag, T value) { Raw(tag, &value, sizeof(value)); }

  public:
    // Replaces the value of a numeric field written before.
    template <typename T> void Set(uint16_t tag, T value)
    {
        for (size_t at = 0; at + 4 <= bytes_.size();) {
            const auto length = static_cast<uint16_t>(static_cast<uint8_t>(bytes_[at + 2]) |
                                                      static_cast<uint8_t>(bytes_[at + 3]) << 8);
            if ((static_cast<uint8_t>(bytes_[at]) | static_cast<uint8_t>(bytes_[at + 1]) << 8) == tag) {
                std::memcpy(bytes_.data() + at + 4, &value, sizeof value);
                return;
            }
            at += 4 + length;
        }
    }

    // Replaces the text of a 16-character field written before.
    void SetText(uint16_t tag, const char* text)
    {
        char field[16] = {};
        std::memcpy(field, text, strnlen(text, 16));
        for (size_t at = 0; at + 4 <= bytes_.size();) {
            const auto length = static_cast<uint16_t>(static_cast<uint8_t>(bytes_[at + 2]) |
                                                      static_cast<uint8_t>(bytes_[at + 3]) << 8);
            if ((static_cast<uint8_t>(bytes_[at]) | static_cast<uint8_t>(bytes_[at + 1]) << 8) == tag) {
                std::memcpy(bytes_.data() + at + 4, field, std::min<size_t>(length, sizeof field));
                return;
            }
            at += 4 + length;
        }
    }

  private:
    void Fixed(uint16_t tag, const char* text)
    {
        char field[16] = {};
        std::memcpy(field, text, strnlen(text, 16));
        Raw(tag, field, 16);
    }
    std::string bytes_;
    std::unique_ptr<TMsgData> body_;
};

// Two accounts and a product whose book opens at 100: bids 99, 98, ...
// and asks 101, 102, ... with 10, 20, 30 ... lots.
qm::sim::SimData AccountServerData()
{
    qm::sim::SimData data;
    data.accounts["ACC1"] = {"ACC1", "One", "HKD", 20, 100, 200, 1000.0};
    data.accounts["ACC2"] = {"ACC2", "Two", "HKD", 20, 100, 200, 1000.0};
    qm::sim::SimProduct product;
    product.code = "HSIF6";
    product.lastPrice = 100;
    data.products["HSIF6"] = product;
    product.code = "HSIH7";
    product.manual = true;
    data.products["HSIH7"] = product;
    // A stock in board lots of 400 (and odd lots of fewer).
    product.code = "00005";
    product.manual = false;
    product.lot = 400;
    data.products["00005"] = product;
    // A calendar spread, whose price is a difference and may be 0.
    product.code = "HSIFH";
    product.lot = 1;
    product.type = 3;
    product.lastPrice = 0;
    data.products["HSIFH"] = product;
    return data;
}

class AccountServer : public ::testing::Test {
  protected:
    AccountServer() : data_(AccountServerData()), server_(data_, market_) {}

    std::vector<uint16_t> Send(Request request, bool byClient = false, const char* account = "ACC1")
    {
        std::vector<SimFrame> out;
        std::string refusal;
        server_.OnOrderRequest(account, request.Body(), 1000, refusal, out, byClient);
        EXPECT_EQ(refusal, "");
        last_ = out;
        std::vector<uint16_t> ids;
        for (const SimFrame& frame : out)
            ids.push_back(frame.id);
        return ids;
    }
    static int32_t Int(const SimFrame& frame, uint16_t tag)
    {
        const TMsgData body(static_cast<const void*>(frame.body.data()),
                            static_cast<uint32_t>(frame.body.size()));
        int32_t value = 0;
        body.GetInt32(tag, &value);
        return value;
    }

    static double Figure(const SimFrame& frame, uint16_t tag)
    {
        const TMsgData body(static_cast<const void*>(frame.body.data()),
                            static_cast<uint32_t>(frame.body.size()));
        double value = -1;
        body.GetDouble(tag, &value);
        return value;
    }

    static int Byte(const SimFrame& frame, uint16_t tag)
    {
        const TMsgData body(static_cast<const void*>(frame.body.data()),
                            static_cast<uint32_t>(frame.body.size()));
        uint8_t value = 0;
        body.GetUInt8(tag, &value);
        return value;
    }

    static std::string Text(const SimFrame& frame, uint16_t tag)
    {
        const TMsgData body(static_cast<const void*>(frame.body.data()),
                            static_cast<uint32_t>(frame.body.size()));
        char text[17] = {};
        body.GetBytes(tag, text, 16);
        return text;
    }

    static std::vector<uint16_t> Ids(const std::vector<SimFrame>& frames)
    {
        std::vector<uint16_t> ids;
        for (const SimFrame& frame : frames)
            ids.push_back(frame.id);
        return ids;
    }
    // A trade acknowledgement (3109, class 3) of a session on `account`.
    void Ack(const char* account, int32_t sequence)
    {
        const std::string ack =
            std::string("\x2d\x00\x04\x00", 4) + std::string(reinterpret_cast<const char*>(&sequence), 4);
        server_.OnTradeAck(account, 3109, TMsgData(static_cast<const void*>(ack.data()), 8));
    }

    qm::sim::SimData data_;
    qm::sim::SimMarket market_;
    SimAccountServer server_;
    std::vector<SimFrame> last_;
};

TEST_F(AccountServer, AcceptedAddsAnswerInTheChosenOrderAndCrossingOnesFill)
{
    EXPECT_EQ(Send(Request(1, "HSIF6", 'B', 1, 90)), (std::vector<uint16_t>{3119, 3103}));
    EXPECT_EQ(Int(last_[1], 32), 0);
    EXPECT_EQ(Int(last_[1], 91), 7);
    server_.SetReplyOrder(qm::sim::SimReplyOrder::ReplyFirst);
    EXPECT_EQ(Send(Request(1, "HSIF6", 'B', 2, 110)),
              (std::vector<uint16_t>{3103, 3119, 3119, 3109, 3118, 3117, 3115}));
    EXPECT_EQ(Int(last_[2], 22), 2);   // traded quantity
    EXPECT_EQ(Byte(last_[2], 2), 3);   // a traded order leaves the working list
    EXPECT_EQ(Int(last_[3], 19), 101); // traded at the best ask, not at the limit
    // The account's margins after the fill: two open lots, and no fee.
    const SimFrame& margin = last_[6];
    EXPECT_EQ(Figure(margin, 72), 40000);
    EXPECT_EQ(Figure(margin, 73), 32000);
    EXPECT_EQ(Figure(margin, 575), 40000);
    EXPECT_EQ(Figure(margin, 522), 0);
}

TEST_F(AccountServer, ABookedTradeIsDoneAtItsOwnPriceWithItsTradeDetails)
{
    Request booking(21, "HSIF6", 'S', 3, 150);
    booking.SetText(28, "EXEC0001CLR00002");
    booking.Set<int8_t>(584, 'C');
    const std::vector<uint16_t> ids = Send(std::move(booking));
    ASSERT_GE(ids.size(), 4u);
    EXPECT_EQ(ids[0], 3119);
    EXPECT_EQ(ids[1], 3103);
    EXPECT_EQ(Int(last_[1], 32), 0);
    const auto trade = std::find(ids.begin(), ids.end(), 3109) - ids.begin();
    ASSERT_LT(static_cast<size_t>(trade), ids.size()) << "the trade is pushed";
    EXPECT_EQ(Int(last_[trade], 19), 150) << "at the booking's price, not the book's";
    EXPECT_EQ(Int(last_[trade], 18), 3);
    EXPECT_EQ(Byte(last_[trade], 584), 'C');
    EXPECT_EQ(Text(last_[trade], 28), "EXEC0001CLR00002");

    Send(Request(21, "HSIF6", 'B', 1, 0));
    ASSERT_EQ(last_.size(), 1u);
    EXPECT_EQ(Int(last_[0], 32), qm::sim::kSimBadQuantity) << "a booking needs a price";
}

TEST_F(AccountServer, RefusalsCarryACodeAndText)
{
    struct Case {
        const char* name;
        Request request;
        int32_t code;
    };
    Case cases[] = {{"unknown product", Request(1, "NOPE", 'B', 1, 90), qm::sim::kSimUnknownProduct},
                    {"no quantity", Request(1, "HSIF6", 'B', 0, 90), qm::sim::kSimBadQuantity},
                    {"unknown order", Request(3, "HSIF6", 'B', 1, 90, 4242), qm::sim::kSimUnknownOrder}};
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Send(std::move(c.request)), std::vector<uint16_t>{3103});
        EXPECT_EQ(Int(last_[0], 32), c.code);
    }
    server_.RejectNextOrder(-5, "No");
    EXPECT_EQ(Send(Request(1, "HSIF6", 'B', 1, 90)), std::vector<uint16_t>{3103});
    EXPECT_EQ(Int(last_[0], 32), -5);
}

TEST_F(AccountServer, ALockShutsTheClientOutButNotTheDealer)
{
    struct Case {
        uint8_t level;
        bool clientRefused;
    };
    for (const Case c : {Case{0, false}, Case{1, true}, Case{2, true}, Case{3, true}, Case{4, false}}) {
        SCOPED_TRACE(c.level);
        server_.SetControlLevel("ACC1", c.level);
        Send(Request(1, "HSIF6", 'B', 1, 90), true);
        EXPECT_EQ(Int(last_.back(), 32), c.clientRefused ? qm::sim::kSimAccountLocked : 0);
        Send(Request(1, "HSIF6", 'B', 1, 90), false);
        EXPECT_EQ(Int(last_.back(), 32), 0);
    }
    // The account load carries the level.
    std::vector<SimFrame> load;
    server_.LoadAccount("ACC1", 1000, load);
    const TMsgData info(static_cast<const void*>(load.at(0).body.data()),
                        static_cast<uint32_t>(load.at(0).body.size()));
    uint8_t level = 0;
    info.GetUInt8(tag::CtrlLevel, &level);
    EXPECT_EQ(level, 4);
}

TEST_F(AccountServer, AFillAndKillOrderLeavesTheBookWithItsUnfilledRest)
{
    constexpr int8_t kFaK = 1;
    EXPECT_EQ(Send(Request(1, "HSIF6", 'S', 2, 110, 0, kFaK)), (std::vector<uint16_t>{3119, 3103, 3119}));
    EXPECT_EQ(Byte(last_[2], 29), 10); // deleted, nothing traded
    EXPECT_EQ(Byte(last_[2], 2), 3);
    const int32_t orderNo = Int(last_[2], 77);
    EXPECT_EQ(Send(Request(3, "HSIF6", 'S', 2, 110, orderNo)), std::vector<uint16_t>{3103});
    EXPECT_EQ(Int(last_[0], 32), qm::sim::kSimUnknownOrder);
    // A crossing one fills at once and has no rest.
    const std::vector<uint16_t> filled = Send(Request(1, "HSIF6", 'S', 1, 90, 0, kFaK));
    EXPECT_EQ(std::count(filled.begin(), filled.end(), 3109), 1);
    EXPECT_EQ(Byte(last_[2], 29), 9); // traded
}

TEST_F(AccountServer, TradesGoAgainUntilAcknowledgedAndEveryTradeAfterAReload)
{
    Send(Request(1, "HSIF6", 'S', 1, 90));
    std::vector<SimFrame> out;
    server_.ResendUnacked("ACC1", 1002, 5, out);
    EXPECT_TRUE(out.empty()); // not yet due
    server_.ResendUnacked("ACC1", 1006, 5, out);
    ASSERT_EQ(out.size(), 1u);
    const int32_t sequence = Int(out[0], 45);
    Ack("ACC1", sequence);
    out.clear();
    server_.ResendUnacked("ACC1", 1100, 5, out);
    EXPECT_TRUE(out.empty());
    // An account load empties the terminal's trades and sends every one,
    // acknowledged or not.
    server_.ConnectionLost("ACC1");
    server_.LoadAccount("ACC1", 1101, out);
    ASSERT_GE(out.size(), 2u);
    EXPECT_EQ(out[out.size() - 2].id, 3176);
    EXPECT_EQ(out.back().id, 3109);
    EXPECT_EQ(Int(out.back(), 45), sequence);
}

TEST_F(AccountServer, AnAcknowledgementCountsOnlyForItsOwnAccount)
{
    Send(Request(1, "HSIF6", 'B', 1, 200));
    Send(Request(1, "HSIF6", 'B', 1, 200, 0, 0, "ACC2"), false, "ACC2");
    std::vector<SimFrame> one;
    std::vector<SimFrame> two;
    server_.ResendUnacked("ACC1", 1006, 5, one);
    server_.ResendUnacked("ACC2", 1006, 5, two);
    ASSERT_EQ(one.size(), 1u);
    ASSERT_EQ(two.size(), 1u);
    EXPECT_EQ(Int(one[0], 45), Int(two[0], 45)) << "each account numbers its own trades";
    // The first account acknowledges the sequence: the second's trade still goes.
    Ack("ACC1", Int(two[0], 45));
    two.clear();
    server_.ResendUnacked("ACC2", 1020, 5, two);
    EXPECT_EQ(Ids(two), std::vector<uint16_t>{3109});
}

TEST_F(AccountServer, OrdersFillAgainstTheBookAsTheMarketMoves)
{
    // A buy of 25 at 102 takes the 10 at 101 and 15 of the 20 at 102.
    Send(Request(1, "HSIF6", 'B', 25, 102));
    std::vector<int32_t> prices;
    for (const SimFrame& frame : last_)
        if (frame.id == 3109)
            prices.push_back(Int(frame, 19));
    EXPECT_EQ(prices, (std::vector<int32_t>{101, 102}));
    EXPECT_EQ(market_.Quote("HSIF6")->asks.front().price, 102) << "the level of 101 was taken whole";
    EXPECT_EQ(market_.Quote("HSIF6")->asks.front().quantity, 5);
    // A sell away from the market waits, then fills once the market reaches it.
    Send(Request(1, "HSIF6", 'S', 3, 110));
    const int32_t waiting = Int(last_[0], 77);
    EXPECT_EQ(Ids(last_), (std::vector<uint16_t>{3119, 3103}));
    ASSERT_TRUE(market_.SetLast("HSIF6", 111));
    std::map<std::string, std::vector<SimFrame>> pushes;
    server_.MatchProduct("HSIF6", 1001, pushes);
    ASSERT_FALSE(pushes["ACC1"].empty());
    const SimFrame& update = pushes["ACC1"].front();
    EXPECT_EQ(Int(update, 77), waiting);
    EXPECT_GT(Int(update, 22), 0);
    EXPECT_EQ(Int(pushes["ACC1"][1], 19), 110) << "the best bid once the market rose";
}

TEST_F(AccountServer, AStopWaitsForTheLastPriceAndOtherConditionsStayWorking)
{
    // A buy stop at 105 (limit 106) and an OCO order, both of which would
    // cross the book as plain limits.
    Request stop(1, "HSIF6", 'B', 1, 106);
    stop.Set<int8_t>(515, 1);
    stop.Set<int8_t>(78, 'L');
    stop.Set<int32_t>(20, 105);
    EXPECT_EQ(Send(std::move(stop)), (std::vector<uint16_t>{3119, 3103}));
    const int32_t stopNo = Int(last_[0], 77);
    EXPECT_EQ(Byte(last_[0], 515), 1);
    Request oco(1, "HSIF6", 'B', 1, 106);
    oco.Set<int8_t>(515, 4);
    oco.Set<int32_t>(509, 95);
    EXPECT_EQ(Send(std::move(oco)), (std::vector<uint16_t>{3119, 3103}));
    EXPECT_EQ(Int(last_[0], 509), 95) << "the condition values come back as sent";

    std::map<std::string, std::vector<SimFrame>> pushes;
    ASSERT_TRUE(market_.SetLast("HSIF6", 104));
    server_.MatchProduct("HSIF6", 1001, pushes);
    EXPECT_TRUE(pushes["ACC1"].empty()) << "below the stop price";
    ASSERT_TRUE(market_.SetLast("HSIF6", 105));
    server_.MatchProduct("HSIF6", 1002, pushes);
    const std::vector<SimFrame>& moved = pushes["ACC1"];
    ASSERT_GE(moved.size(), 3u);
    EXPECT_EQ(Int(moved[0], 77), stopNo);
    EXPECT_EQ(Byte(moved[0], 515), 0) << "triggered: a plain limit order now";
    EXPECT_EQ(moved[2].id, 3109);
    EXPECT_EQ(Int(moved[2], 19), 106) << "filled at the ask of the book drawn around 105";
    const std::vector<uint16_t> ids = Ids(moved);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 3109), 1) << "the OCO order stays working";
}

} // namespace

TEST_F(AccountServer, DealersManualTradeFillsAtTheReportedPrice)
{
    Send(Request(1, "HSIF6", 'B', 5, 90));
    const int32_t orderNo = Int(last_[0], 77);
    ASSERT_NE(orderNo, 0);
    std::vector<uint16_t> ids = Send(Request(7, "HSIF6", 'B', 2, 95, orderNo));
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(ids.front(), 3119);
    EXPECT_EQ(ids.back(), 3103);
    EXPECT_EQ(Int(last_.back(), 32), 0);
    EXPECT_EQ(Int(last_[0], 22), 2) << "traded quantity";
    EXPECT_EQ(Int(last_[1], 19), 95) << "traded at the reported price";

    Send(Request(7, "HSIF6", 'B', 4, 95, orderNo));
    EXPECT_NE(Int(last_.back(), 32), 0) << "more than the open quantity";
    Send(Request(7, "HSIF6", 'B', 1, 95, orderNo), true);
    EXPECT_NE(Int(last_.back(), 32), 0) << "a client cannot report fills";
}

// An order of a product dealt by hand waits for a dealer, who locks it,
// reports it added and reports its fills; a client's change waits again and
// a failed change leaves the order working as it was.
TEST_F(AccountServer, OrdersOfAManualProductWalkThroughTheDealersHands)
{
    Send(Request(1, "HSIH7", 'B', 2, 100), true);
    const int32_t orderNo = Int(last_[0], 77);
    ASSERT_NE(orderNo, 0);
    EXPECT_EQ(Byte(last_[0], 29), 11) << "waits for a dealer to add it";
    const struct {
        uint8_t type;
        bool byClient;
        int32_t qty;
        int status; // of the order after the request; -1: refused
    } steps[] = {
        {19, true, 2, -1},  // a client cannot fail his own order
        {7, false, 1, -1},  // no fill before the order works
        {17, false, 2, 14}, // locked
        {17, false, 2, -1}, // locked already
        {18, false, 2, 17}, // added: working by hand
        {2, true, 3, 12},   // the client's change waits
        {19, false, 3, 17}, // failed: working as it was
        {7, false, 1, 17},  // part filled: the rest stays with the dealer
        {7, false, 1, 9},   // filled
    };
    for (const auto& step : steps) {
        Send(Request(step.type, "HSIH7", 'B', step.qty, 101, orderNo), step.byClient);
        ASSERT_FALSE(last_.empty());
        const SimFrame& reply =
            *std::find_if(last_.begin(), last_.end(), [](const SimFrame& f) { return f.id == 3103; });
        SCOPED_TRACE(int(step.type));
        if (step.status < 0) {
            EXPECT_NE(Int(reply, 32), 0);
            continue;
        }
        EXPECT_EQ(Int(reply, 32), 0);
        EXPECT_EQ(server_.Book("ACC1")->orders.at(orderNo).status, step.status);
    }
    EXPECT_EQ(server_.Book("ACC1")->orders.at(orderNo).qty, 2) << "the failed change changed nothing";
    EXPECT_TRUE(server_.ManualOrders().empty());
}

namespace {

// Sets one order field of a request; the kinds below combine them.
using RequestTweak = std::function<void(Request&)>;

RequestTweak OrderTypeIs(int8_t type, int32_t price)
{
    return [type, price](Request& r) {
        r.Set<int8_t>(25, type);
        r.Set<int32_t>(19, price);
    };
}

RequestTweak StopAt(int32_t stopPrice, char kind)
{
    return [stopPrice, kind](Request& r) {
        r.Set<int8_t>(515, 1);
        r.Set<int32_t>(20, stopPrice);
        r.Set<int8_t>(78, kind);
    };
}

RequestTweak ValidUntil(int8_t validity, int64_t date)
{
    return [validity, date](Request& r) {
        r.Set<int8_t>(23, validity);
        r.Set<int32_t>(24, static_cast<int32_t>(date));
    };
}

// Each order kind the terminal sends, taken or refused by the exchange's
// rules; a taken one fills, waits or leaves the book by its kind.
TEST_F(AccountServer, EachOrderKindIsTakenOrRefusedByTheExchangesRules)
{
    const int64_t today = qm::TodayLocalMidnight();
    constexpr int32_t kNoPrice = INT32_MAX;
    struct Case {
        const char* name;
        uint8_t type; // request type
        const char* product;
        int32_t qty;
        int32_t price;
        std::vector<RequestTweak> tweaks;
        int32_t code;      // of the reply
        int trades;        // trade pushes
        uint8_t lastState; // the status of the last order push; 0 when none
    };
    const Case cases[] = {
        {"limit crossing the ask", 1, "HSIF6", 1, 101, {}, 0, 1, 9},
        {"limit under the market", 1, "HSIF6", 1, 95, {}, 0, 0, 1},
        {"auction without a price takes the touch", 1, "HSIF6", 1, 0, {OrderTypeIs(2, kNoPrice)}, 0, 1, 9},
        {"auction with a limit under the market", 1, "HSIF6", 1, 0, {OrderTypeIs(2, 95)}, 0, 0, 1},
        {"market", 1, "HSIF6", 1, 0, {OrderTypeIs(6, 0)}, 0, 1, 9},
        {"stop limit above the last", 1, "HSIF6", 1, 106, {StopAt(105, 'U')}, 0, 0, 1},
        {"stop market", 1, "HSIF6", 1, 0, {OrderTypeIs(6, 0), StopAt(105, 'L')}, 0, 0, 1},
        {"odd lot", 1, "00005", 150, 101, {OrderTypeIs(5, 101)}, 0, 1, 9},
        {"board lots", 1, "00005", 800, 95, {}, 0, 0, 1},
        {"valid until today", 1, "HSIF6", 1, 95, {ValidUntil(4, today)}, 0, 0, 1},
        {"T+1", 1, "HSIF6", 1, 95, {[](Request& r) { r.Set<uint32_t>(624, 1); }}, 0, 0, 1},
        {"inactive", 10, "HSIF6", 1, 101, {}, 0, 0, 2},
        {"fill or kill beyond the first level", 1, "HSIF6", 15, 101, {ValidUntil(2, 0)}, 0, 0, 10},
        {"fill or kill the book fills", 1, "HSIF6", 15, 103, {ValidUntil(2, 0)}, 0, 2, 9},
        {"spread limit at 0", 1, "HSIFH", 1, 0, {}, 0, 0, 1},
        // Refused: the reply alone, with the rule's code.
        {"limit at the auction mark", 1, "HSIF6", 1, kNoPrice, {}, qm::sim::kSimBadPrice, 0, 0},
        {"limit without a price", 1, "HSIF6", 1, 0, {}, qm::sim::kSimBadPrice, 0, 0},
        {"odd lot without a price", 1, "00005", 150, 0, {OrderTypeIs(5, 0)}, qm::sim::kSimBadPrice, 0, 0},
        {"no side",
         1,
         "HSIF6",
         1,
         95,
         {[](Request& r) { r.Set<int8_t>(17, 'X'); }},
         qm::sim::kSimBadSide,
         0,
         0},
        {"unknown order type", 1, "HSIF6", 1, 95, {OrderTypeIs(9, 95)}, qm::sim::kSimBadOrderType, 0, 0},
        {"auction with a stop",
         1,
         "HSIF6",
         1,
         0,
         {OrderTypeIs(2, kNoPrice), StopAt(105, 'U')},
         qm::sim::kSimBadStop,
         0,
         0},
        {"odd lot of whole lots", 1, "00005", 800, 95, {OrderTypeIs(5, 95)}, qm::sim::kSimNotOddLot, 0, 0},
        {"board-lot order of an odd quantity", 1, "00005", 150, 95, {}, qm::sim::kSimNotBoardLot, 0, 0},
        {"inactive board-lot order of an odd quantity",
         10,
         "00005",
         150,
         95,
         {},
         qm::sim::kSimNotBoardLot,
         0,
         0},
        {"stop without its price", 1, "HSIF6", 1, 106, {StopAt(0, 'U')}, qm::sim::kSimBadStop, 0, 0},
        {"stop of no kind", 1, "HSIF6", 1, 106, {StopAt(105, 0)}, qm::sim::kSimBadStop, 0, 0},
        {"date validity without its date",
         1,
         "HSIF6",
         1,
         95,
         {ValidUntil(4, 0)},
         qm::sim::kSimBadValidity,
         0,
         0},
        {"date validity of yesterday",
         1,
         "HSIF6",
         1,
         95,
         {ValidUntil(4, today - 86400)},
         qm::sim::kSimBadValidity,
         0,
         0},
        {"unknown validity", 1, "HSIF6", 1, 95, {ValidUntil(7, 0)}, qm::sim::kSimBadValidity, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Request request(c.type, c.product, 'B', c.qty, c.price);
        for (const RequestTweak& tweak : c.tweaks)
            tweak(request);
        const std::vector<uint16_t> ids = Send(std::move(request));
        const auto reply = std::find(ids.begin(), ids.end(), 3103) - ids.begin();
        ASSERT_LT(static_cast<size_t>(reply), ids.size());
        EXPECT_EQ(Int(last_[reply], tag::ReturnCode), c.code);
        EXPECT_EQ(std::count(ids.begin(), ids.end(), 3109), c.trades);
        const auto lastPush = std::find(ids.rbegin(), ids.rend(), 3119);
        EXPECT_EQ(lastPush == ids.rend() ? 0 : Byte(last_[ids.rend() - lastPush - 1], 29), c.lastState);
        if (c.code != 0) {
            EXPECT_EQ(ids.size(), 1u) << "a refusal is the reply alone";
            const TMsgData reply(static_cast<const void*>(last_[0].body.data()),
                                 static_cast<uint32_t>(last_[0].body.size()));
            std::string said;
            EXPECT_TRUE(qm::sim::GetText(reply, tag::ResultText, 100, said));
            EXPECT_NE(said, "") << "and says why";
        }
    }
}

TEST_F(AccountServer, AnAuctionOrderWaitsForTheAuctionsEndAndADatedOrderForItsLastDay)
{
    ASSERT_TRUE(market_.SetAuction("HSIF6", true));
    Request auction(1, "HSIF6", 'B', 1, 0);
    OrderTypeIs(2, INT32_MAX)(auction);
    Send(std::move(auction));
    const int32_t auctionNo = Int(last_[0], 77);
    EXPECT_EQ(Ids(last_), (std::vector<uint16_t>{3119, 3103})) << "working through the auction";
    Request dated(1, "HSIF6", 'S', 1, 200);
    ValidUntil(4, qm::TodayLocalMidnight())(dated);
    Send(std::move(dated));
    const int32_t datedNo = Int(last_[0], 77);

    std::map<std::string, std::vector<SimFrame>> pushes;
    server_.MatchProduct("HSIF6", 1001, pushes);
    EXPECT_TRUE(pushes["ACC1"].empty()) << "the auction runs and the date is today";

    ASSERT_TRUE(market_.SetAuction("HSIF6", false));
    server_.MatchProduct("HSIF6", qm::TodayLocalMidnight() + 86400, pushes);
    std::map<int32_t, int> statuses; // by order number, the last pushed
    for (const SimFrame& frame : pushes["ACC1"])
        if (frame.id == 3119)
            statuses[Int(frame, 77)] = Byte(frame, 29);
    EXPECT_EQ(statuses[auctionNo], 9) << "filled when the auction ended";
    EXPECT_EQ(statuses[datedNo], 10) << "gone once its day is over";
}

// A trade the data file has done earlier in the day is the same trade at
// every start of the broker, timed at that hour (at midnight while the hour
// is still to come); its order is not open, so the market reaching its price
// later fills only the orders still working.
TEST(AccountServerSeeds, ATradeOfTheDayHoldsStillAcrossStarts)
{
    qm::sim::SimData data = AccountServerData();
    constexpr int32_t kTenOClock = 10 * 60 * 60;
    data.accounts["ACC1"].orders = {{"HSIF6", 'B', 2, 100, kTenOClock}, {"HSIF6", 'B', 1, 95}};
    qm::FakeClock clock;
    const qm::ScopedClock scoped(clock);
    const int64_t midnight = qm::TodayLocalMidnight();
    struct Start {
        const char* name;
        int64_t at;
        int64_t tradeTime;
    } starts[] = {{"after ten", midnight + kTenOClock + 3600, midnight + kTenOClock},
                  {"restarted later", midnight + kTenOClock + 7200, midnight + kTenOClock},
                  {"before ten", midnight + kTenOClock - 60, midnight},
                  {"restarted before ten", midnight + kTenOClock - 30, midnight}};
    for (const Start& start : starts) {
        SCOPED_TRACE(start.name);
        clock.SetSeconds(start.at);
        qm::sim::SimMarket market;
        SimAccountServer server(data, market);
        const qm::sim::SimBook& book = *server.Book("ACC1");
        ASSERT_EQ(book.trades.size(), 1u);
        const qm::sim::SimTrade& trade = book.trades.front();
        EXPECT_EQ(trade.time, start.tradeTime);
        EXPECT_EQ(trade.order.orderNo, book.orders.begin()->first) << "numbered in the file's order";
        EXPECT_EQ(trade.order.qty, 2);
        EXPECT_EQ(trade.order.price, 100);
        EXPECT_EQ(book.positions.at("HSIF6").dayLong, 2);
        EXPECT_EQ(market.TradeCount("HSIF6"), 0) << "a trade of the past leaves today's book as it opens";

        ASSERT_TRUE(market.SetLast("HSIF6", 94));
        std::map<std::string, std::vector<SimFrame>> pushes;
        server.MatchProduct("HSIF6", start.at, pushes);
        ASSERT_EQ(book.trades.size(), 2u);
        EXPECT_EQ(book.trades.back().order.orderNo, std::next(book.orders.begin())->first)
            << "only the working order fills";
    }
}

} // namespace
