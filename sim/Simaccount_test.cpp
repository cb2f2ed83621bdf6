// The account server alone: order requests answered in the chosen order,
// refusals, and done trades sent again until acknowledged, also after a
// reconnect.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "core/Msgdata.h"
#include "core/Wiretags.h"
#include "sim/Simaccount.h"

namespace {

using qm::sim::SimAccountServer;
using qm::sim::SimFrame;

// An order request as the terminal writes it, built by hand.
class Request {
  public:
    Request(uint8_t type, const char* product, char side, int32_t qty, int32_t price, int32_t orderNo = 0,
            int8_t validity = 0)
    {
        Fixed(3, "ACC1");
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
    void Fixed(uint16_t tag, const char* text)
    {
        char field[16] = {};
        std::memcpy(field, text, strnlen(text, 16));
        Raw(tag, field, 16);
    }
    std::string bytes_;
    std::unique_ptr<TMsgData> body_;
};

class AccountServer : public ::testing::Test {
  protected:
    AccountServer() : server_(data_) {}
    void SetUp() override
    {
        data_.accounts["ACC1"] = {"ACC1", "One", "HKD", 20, 100, 200, 1000.0};
        qm::sim::SimProduct product;
        product.code = "HSIF6";
        product.lastPrice = 100;
        data_.products["HSIF6"] = product;
        server_.Matcher().SetLastPrice("HSIF6", 100);
    }

    std::vector<uint16_t> Send(Request request, bool byClient = false)
    {
        std::vector<SimFrame> out;
        std::string refusal;
        server_.OnOrderRequest("ACC1", request.Body(), 1000, refusal, out, byClient);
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

    qm::sim::SimData data_;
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
    EXPECT_EQ(Int(last_[3], 19), 100); // traded at the last price
    // The account's margins after the fill: two open lots, and no fee.
    const SimFrame& margin = last_[6];
    EXPECT_EQ(Figure(margin, 72), 40000);
    EXPECT_EQ(Figure(margin, 73), 32000);
    EXPECT_EQ(Figure(margin, 575), 40000);
    EXPECT_EQ(Figure(margin, 522), 0);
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
    const int32_t orderNo = Int(last_[2], 77);
    EXPECT_EQ(Send(Request(3, "HSIF6", 'S', 2, 110, orderNo)), std::vector<uint16_t>{3103});
    EXPECT_EQ(Int(last_[0], 32), qm::sim::kSimUnknownOrder);
    // A crossing one fills at once and has no rest.
    const std::vector<uint16_t> filled = Send(Request(1, "HSIF6", 'S', 1, 90, 0, kFaK));
    EXPECT_EQ(std::count(filled.begin(), filled.end(), 3109), 1);
    EXPECT_EQ(Byte(last_[2], 29), 9); // traded
}

TEST_F(AccountServer, TradesGoAgainUntilAcknowledgedAndAfterAReconnect)
{
    Send(Request(1, "HSIF6", 'S', 1, 90));
    std::vector<SimFrame> out;
    server_.ResendUnacked("ACC1", 1002, 5, out);
    EXPECT_TRUE(out.empty()); // not yet due
    server_.ResendUnacked("ACC1", 1006, 5, out);
    ASSERT_EQ(out.size(), 1u);
    const int32_t sequence = Int(out[0], 45);
    out.clear();
    server_.ConnectionLost("ACC1");
    server_.LoadAccount("ACC1", 1007, out);
    EXPECT_EQ(out.back().id, 3109);
    EXPECT_EQ(Int(out.back(), 45), sequence);

    const std::string ack =
        std::string("\x2d\x00\x04\x00", 4) + std::string(reinterpret_cast<const char*>(&sequence), 4);
    server_.OnTradeAck(TMsgData(static_cast<const void*>(ack.data()), 8));
    out.clear();
    server_.LoadAccount("ACC1", 1100, out);
    EXPECT_NE(out.back().id, 3109);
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
