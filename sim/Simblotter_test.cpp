// The blotter server alone: its record bytes against a hand-written fixture,
// packs that fit the terminal's receive buffer, the login's checks and the
// cycle of request, live records and reset.
#include "sim/Simblotter.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "core/Msgdata.h"
#include "core/Wiretags.h"
#include "sim/Simdata.h"
#include "sim/Simtrade.h"

namespace {

using qm::sim::SimFrame;

// As strings, record bytes can be compared with a literal and cut with substr; zero bytes are kept
// because the length comes from the iterators.
std::string BlotterBytes(const std::vector<uint8_t>& v)
{
    return std::string(v.begin(), v.end());
}

// Counts the 3291 frames inside a pack the way the terminal reads them.
int FramesIn(const std::vector<uint8_t>& pack)
{
    std::vector<uint8_t> raw(500000);
    uLongf length = raw.size();
    if (uncompress(raw.data(), &length, pack.data(), pack.size()) != Z_OK)
        return -1;
    int frames = 0;
    // Each frame has 15 bytes ahead of its payload: the id is at offsets 4 and 5 and the payload's
    // length at 13 and 14, low byte first. A wrong id or a failed uncompress gives -1, which the
    // caller's check for more than 0 frames catches.
    for (uLongf at = 0; at + 15 <= length; ++frames) {
        const uint16_t payload = static_cast<uint16_t>(raw[at + 13] | raw[at + 14] << 8);
        if (raw[at + 4] != 0xDB || raw[at + 5] != 0x0C) // id 3291
            return -1;
        at += 15 + payload;
    }
    return frames;
}

// DEALER1 has both rights the login asks for: 0x200000 is bit 21 of the sixth word, and 5 * 32 +
// 21 is the 181 that CLIENT1 lacks. ACC2 belongs to neither user, so its orders must not reach the
// dealer.
constexpr char kDataFile[] = R"([server]
system_id = SIMSYS
[user DEALER1]
password = d1
rights = 0x4, 0, 0, 0, 0, 0x200000
accounts = ACC1
[user CLIENT1]
password = c1
rights = 0x4
[account ACC1]
ae = AE01
[account ACC2]
ae = AE02
)";

// Drives the blotter logic by direct calls, with no socket. Each test gets a fresh fixture, so
// blotter numbers start at 1 again.
class SimBlotterTest : public ::testing::Test {
  protected:
    SimBlotterTest()
    {
        qm::sim::SimData data;
        EXPECT_EQ(qm::sim::ParseSimData(kDataFile, data), "");
        trade_ = std::make_unique<qm::sim::SimTradeLogic>(data);
        logic_ = std::make_unique<qm::sim::SimBlotterLogic>(*trade_);
    }
    std::vector<SimFrame> Send(int connection, uint16_t id, uint8_t msgClass,
                               const std::vector<uint8_t>& body)
    {
        std::vector<SimFrame> out;
        logic_->OnMessage(connection, id, msgClass, body.data(), static_cast<uint32_t>(body.size()), out);
        return out;
    }
    // The connection is always 1. The default buffer of 65550 is the largest body, 65535, plus the
    // 15 bytes around it.
    std::vector<SimFrame> Login(const std::string& user, const std::string& token, int32_t recvBuffer = 65550)
    {
        qm::sim::Body body;
        body.Text(tag::UserId, user).Text(tag::SessionToken, token).Int32(tag::RecvBufferSize, recvBuffer);
        return Send(1, 7101, 0, body.Push(7101).body);
    }
    static int32_t Code(const SimFrame& frame)
    {
        const TMsgData body(static_cast<const void*>(frame.body.data()),
                            static_cast<uint32_t>(frame.body.size()));
        // Starting from 99 keeps an answer without a return code from passing as success.
        int32_t code = 99;
        body.GetInt32(tag::ReturnCode, &code);
        return code;
    }
    void SeedOrders(int count, const char* account = "ACC1")
    {
        for (int i = 0; i < count; ++i) {
            qm::sim::SimOrder order;
            order.product = "HSIZ6";
            order.side = 'B';
            // A different quantity for each order keeps the records of one call from being all
            // alike.
            order.qty = 1 + i;
            order.price = 20000;
            order.initiator = "DEALER1";
            order.status = 2;
            trade_->Accounts().SeedOrder(account, order);
        }
    }

    // logic_ holds a reference to *trade_, so trade_ is declared first and destroyed last.
    std::unique_ptr<qm::sim::SimTradeLogic> trade_;
    std::unique_ptr<qm::sim::SimBlotterLogic> logic_;
};

TEST_F(SimBlotterTest, RecordStartsWithTheBlotterFieldsAsTheTerminalReadsThem)
{
    // The explicit 45 is needed because the literal contains zero bytes. It is split before ACC1
    // and AE01 because a hex escape takes in all hex digits that follow, so the A would become
    // part of \x00. The time 3000000000 is 0xB2D05E00, written 00 5E D0 B2; it does not fit a
    // signed 32-bit value, so this also pins that the bits pass through unchanged.
    const std::string expected("\x27\x00\x04\x00\x2A\x00\x00\x00"
                               "\x03\x00\x04\x00"
                               "ACC1"
                               "\x63\x02\x04\x00\x03\x00\x00\x00"
                               "\x43\x00\x04\x00\x00\x5E\xD0\xB2"
                               "\x62\x00\x04\x00"
                               "AE01"
                               "\x11\x00\x01\x00"
                               "B",
                               45);
    qm::sim::SimOrder order;
    order.side = 'B';
    const std::string record = BlotterBytes(
        qm::sim::EncodeBlotterRecord(42, 3, static_cast<int32_t>(3000000000u), "ACC1", "AE01", order));
    EXPECT_EQ(record.substr(0, expected.size()), expected);
}

TEST_F(SimBlotterTest, QuantityIsWhatIsStillOpenBesideTheTradedQuantity)
{
    // The open quantity is the entered one less the traded one, as in 6 - 3 = 3, but a deleted
    // order has 0 open although nothing of its 6 was traded.
    const struct {
        const char* name;
        int32_t qty; // as entered, or as changed
        int32_t traded;
        uint8_t status;
        int32_t open; // tag 18
    } cases[] = {
        {"working", 6, 0, 1, 6},
        {"partly traded", 6, 3, 8, 3},
        {"traded", 3, 3, 9, 0},
        {"deleted", 6, 0, 10, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qm::sim::SimOrder order;
        order.side = 'B';
        order.qty = c.qty;
        order.tradedQty = c.traded;
        order.status = c.status;
        const std::vector<uint8_t> record = qm::sim::EncodeBlotterRecord(1, 1, 0, "ACC1", "AE01", order);
        const TMsgData body(static_cast<const void*>(record.data()), static_cast<uint32_t>(record.size()));
        int32_t qty = -1;
        int32_t traded = -1;
        ASSERT_EQ(body.GetInt32(tag::Qty, &qty), 0);
        ASSERT_EQ(body.GetInt32(tag::TradedQty, &traded), 0);
        EXPECT_EQ(qty, c.open);
        EXPECT_EQ(traded, c.traded);
    }
}

TEST_F(SimBlotterTest, LoginNeedsBothRightsAndTheHandedOutToken)
{
    // Each refused row fails in one way: an empty token, another user's token, a missing right
    // with the user's own token, and a user the data file does not have.
    const struct {
        const char* user;
        const char* token;
        bool accepted;
    } cases[] = {
        {"DEALER1", "SSO-DEALER1-00AB", true},  {"DEALER1", "", false},
        {"DEALER1", "SSO-CLIENT1-00AB", false}, {"CLIENT1", "SSO-CLIENT1-00AB", false}, // no right bit 181
        {"NOBODY", "SSO-NOBODY-1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.user) + " " + c.token);
        const std::vector<SimFrame> out = Login(c.user, c.token);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].id, 7101);
        EXPECT_EQ(Code(out[0]) == 0, c.accepted);
        // Closing the connection drops the session, so an accepted row leaves nothing behind for
        // the next one.
        logic_->OnClosed(1);
    }
}

TEST_F(SimBlotterTest, WholeBlotterComesInPacksThatFitTheAnnouncedBuffer)
{
    SeedOrders(600);
    // At 250 records a pack, 600 orders need at least 250 + 250 + 100, so 3 packs. Splitting for a
    // small buffer can only add to that, so the count is a lower bound.
    const struct {
        int32_t recvBuffer;
        size_t minPacks;
    } cases[] = {{65550, 3}, {2048, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recvBuffer);
        Login("DEALER1", "SSO-DEALER1-1", c.recvBuffer);
        const std::vector<SimFrame> out = Send(1, 7103, 0, {});
        // The one extra message is the closing 7103, which the loop below leaves out.
        ASSERT_GE(out.size(), c.minPacks + 1);
        EXPECT_EQ(out.back().id, 7103);
        EXPECT_EQ(Code(out.back()), 0);
        int records = 0;
        for (size_t i = 0; i + 1 < out.size(); ++i) {
            EXPECT_EQ(out[i].id, 7888);
            EXPECT_LE(out[i].body.size() + 15, static_cast<size_t>(c.recvBuffer));
            const int frames = FramesIn(out[i].body);
            EXPECT_GT(frames, 0);
            EXPECT_LE(frames, 250);
            records += frames;
        }
        // The second row gets all 600 again although no order changed in between, since a request
        // does not depend on what was sent before.
        EXPECT_EQ(records, 600);
        logic_->OnClosed(1);
    }
}

TEST_F(SimBlotterTest, NewOrdersGoOutSinglyAfterTheLoadAndResetStartsAgain)
{
    SeedOrders(2);
    Login("DEALER1", "SSO-DEALER1-1");
    std::vector<std::pair<int, SimFrame>> pushes;
    // This tick already numbers the two orders 1 and 2, though no session is loaded to get them.
    logic_->Tick(1000, pushes);
    EXPECT_TRUE(pushes.empty()) << "nothing before the terminal asked for the blotter";
    Send(1, 7103, 0, {});
    SeedOrders(1, "ACC2");
    logic_->Tick(1001, pushes);
    EXPECT_TRUE(pushes.empty()) << "an account the user does not hold";
    SeedOrders(1);
    logic_->Tick(1001, pushes);
    ASSERT_EQ(pushes.size(), 1u);
    EXPECT_EQ(pushes[0].second.id, 3291);
    const TMsgData record(static_cast<const void*>(pushes[0].second.body.data()),
                          static_cast<uint32_t>(pushes[0].second.body.size()));
    int32_t id = 0;
    record.GetInt32(tag::BlotterId, &id);
    // The ACC2 order took number 3 in the tick before, even though nobody was sent it, so the new
    // ACC1 order is 4.
    EXPECT_EQ(id, 4);
    std::string ae;
    qm::sim::GetText(record, tag::AeId, 16, ae);
    EXPECT_EQ(ae, "AE01") << "the account's own AE";
    qm::sim::Body ack;
    ack.Int32(tag::BlotterId, id);
    // Class 3 marks this as the terminal's reply; only with that class is a 3291 taken as an
    // acknowledgement.
    Send(1, 3291, 3, ack.Frame(3291).body);
    EXPECT_EQ(logic_->Acks(1), std::vector<int32_t>{4});

    // Reset and Tick append to the list they are given, so it is emptied before each count.
    pushes.clear();
    logic_->Reset(pushes);
    ASSERT_EQ(pushes.size(), 1u);
    EXPECT_EQ(pushes[0].second.id, 7104);
    SeedOrders(1);
    pushes.clear();
    logic_->Tick(1002, pushes);
    EXPECT_TRUE(pushes.empty()) << "a reset terminal gets records only after it asks again";
}

} // namespace
