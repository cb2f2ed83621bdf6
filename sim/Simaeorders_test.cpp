// The AE side of the trade server: a dealer's AE order list (3146), the AE
// order pushes (3147) that follow every order change of his accounts from
// any session, kept until acknowledged and sent again at his next login,
// the AE trades (3166) of every fill and of a trade reload (3182), and a
// dealer's order request on an account he did not access.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Clock.h"
#include "core/Msgdata.h"
#include "core/Wiretags.h"
#include "session/Loginkey.h"
#include "sim/Simdata.h"
#include "sim/Simtrade.h"

namespace {

using qm::sim::Body;
using qm::sim::SimFrame;

constexpr char kAEOrdersDataFile[] = R"([server]
system_id = SIMSYS
[user DEALER1]
password = d1
rights = 0x4
accounts = ACC1, ACC2
[user CLIENT1]
password = c1
rights = 0
accounts = ACC1
open_account = ACC1
[account ACC1]
cash = 100000
[account ACC2]
cash = 100000
[product HSIF6]
decimals = 0
last_price = 20150
)";

constexpr int kClient = 1;
constexpr int kDealer = 2;

Body& AEFixed(Body& body, uint16_t tag, const std::string& text)
{
    std::string field(16, '\0');
    field.replace(0, text.size(), text);
    return body.Bytes(tag, field.data(), 16);
}

// An order request (3103) of one type on an account, as the terminal writes it.
std::vector<uint8_t> AEOrderRequest(uint8_t type, const std::string& account, int32_t orderNo,
                                    char side = 'B', int32_t qty = 1, int32_t price = 10000)
{
    Body body;
    AEFixed(body, tag::Account, account).Int8(tag::Action, static_cast<int8_t>(type));
    body.Int32(tag::OrderNo, orderNo).Int64(tag::ExtOrderNo, 0);
    AEFixed(body, tag::ProdCode, "HSIF6").Int32(tag::Price, price).Int32(tag::Qty, qty);
    body.Int8(tag::BuySell, static_cast<int8_t>(side));
    AEFixed(body, tag::Ref, "");
    AEFixed(body, tag::Ref2, "");
    AEFixed(body, tag::Code548, "");
    for (uint16_t t : {29, 80, 78, 25, 23, 515, 584, 40})
        body.Int8(t, 0);
    for (uint16_t t : {20, 22, 24, 509, 510, 511, 512, 514})
        body.Int32(t, 0);
    AEFixed(body, tag::Initiator, "DEALER1");
    body.Double(tag::TimeStamp, 0).UInt32(624, 0).Int32(tag::AccountRequestNo, 7);
    AEFixed(body, tag::Password, "pw");
    return body.Push(0).body;
}

std::vector<uint8_t> AEAck(const std::string& account, int32_t orderNo)
{
    Body body;
    AEFixed(body, tag::Account, account).Int32(tag::OrderNo, orderNo);
    return body.Push(0).body;
}

struct AEOrderSeen {
    uint8_t action = 0;
    std::string account;
    int32_t orderNo = 0;
    uint8_t status = 0;
};

AEOrderSeen ReadAEOrder(const SimFrame& frame)
{
    const TMsgData body(static_cast<const void*>(frame.body.data()),
                        static_cast<uint32_t>(frame.body.size()));
    AEOrderSeen seen;
    body.GetUInt8(tag::Action, &seen.action);
    char account[17] = {};
    body.GetBytes(tag::Account, account, 16);
    seen.account = account;
    body.GetInt32(tag::OrderNo, &seen.orderNo);
    body.GetUInt8(tag::Status, &seen.status);
    return seen;
}

int32_t FrameInt(const SimFrame& frame, uint16_t t)
{
    const TMsgData body(static_cast<const void*>(frame.body.data()),
                        static_cast<uint32_t>(frame.body.size()));
    int32_t value = -1;
    body.GetInt32(t, &value);
    return value;
}

class SimAEOrdersTest : public ::testing::Test {
  protected:
    SimAEOrdersTest()
    {
        qm::sim::SimData data;
        EXPECT_EQ(qm::sim::ParseSimData(kAEOrdersDataFile, data), "");
        logic_ = std::make_unique<qm::sim::SimTradeLogic>(data);
        LogIn(kClient, "CLIENT1", "c1");
        LogIn(kDealer, "DEALER1", "d1");
    }
    // The frames each connection got for one message, by connection.
    std::map<int, std::vector<SimFrame>> Send(int connection, uint16_t id, const std::vector<uint8_t>& bytes,
                                              uint8_t msgClass = 0)
    {
        std::vector<SimFrame> out;
        qm::sim::SimTradeLogic::Outbox others;
        logic_->OnMessage(connection, id, msgClass, bytes.data(), static_cast<uint32_t>(bytes.size()), out,
                          &others);
        std::map<int, std::vector<SimFrame>> by;
        by[connection] = out;
        for (auto& [to, frame] : others)
            by[to].push_back(frame);
        return by;
    }
    std::vector<SimFrame> LogIn(int connection, const std::string& user, const std::string& password)
    {
        const int32_t now = static_cast<int32_t>(qm::NowSeconds());
        char key[101] = {};
        EXPECT_EQ(LoginKey(user.c_str(), now, key, sizeof key), 0);
        Body login;
        AEFixed(login, tag::UserId, user)
            .Int16(tag::AppId, 1)
            .Double(tag::Version, 1)
            .Double(tag::Release, 1)
            .Double(tag::Build, 0)
            .Int8(tag::Language, 0);
        AEFixed(login, tag::Password, password).Int32(tag::LoginTime, now).Text(tag::LoginProof, key);
        return Send(connection, 3101, login.Push(0).body)[connection];
    }
    static std::vector<SimFrame> Only(const std::vector<SimFrame>& frames, uint16_t id)
    {
        std::vector<SimFrame> kept;
        for (const SimFrame& frame : frames)
            if (frame.id == id)
                kept.push_back(frame);
        return kept;
    }

    std::unique_ptr<qm::sim::SimTradeLogic> logic_;
};

// A client's new order reaches the dealer as an add; the dealer's delete of
// it, on an account he did not access, answers him and pushes the order's
// end to the client and to him. Each push waits for its acknowledgement.
TEST_F(SimAEOrdersTest, OrderChangesOfAnySessionReachTheDealerUntilAcknowledged)
{
    auto added = Send(kClient, 3103, AEOrderRequest(1, "ACC1", 0));
    const std::vector<SimFrame> toDealer = Only(added[kDealer], 3147);
    ASSERT_EQ(toDealer.size(), 1u);
    const AEOrderSeen add = ReadAEOrder(toDealer[0]);
    EXPECT_EQ(add.action, 1);
    EXPECT_EQ(add.account, "ACC1");
    EXPECT_EQ(add.status, 1);
    EXPECT_TRUE(Only(added[kClient], 3147).empty()) << "a client gets no AE pushes";

    auto deleted = Send(kDealer, 3103, AEOrderRequest(3, "ACC1", add.orderNo));
    ASSERT_EQ(Only(deleted[kDealer], 3103).size(), 1u);
    EXPECT_EQ(FrameInt(Only(deleted[kDealer], 3103)[0], tag::ReturnCode), 0);
    EXPECT_EQ(Only(deleted[kClient], 3119).size(), 1u) << "the account's session sees its order go";
    ASSERT_EQ(Only(deleted[kDealer], 3147).size(), 1u);
    EXPECT_EQ(ReadAEOrder(Only(deleted[kDealer], 3147)[0]).action, 3);

    EXPECT_EQ(logic_->PendingAEPushes("DEALER1"), 2u);
    Send(kDealer, 3147, AEAck("ACC1", add.orderNo), 3);
    EXPECT_EQ(logic_->PendingAEPushes("DEALER1"), 1u);
    Send(kDealer, 3147, AEAck("ACC1", add.orderNo), 3);
    EXPECT_EQ(logic_->PendingAEPushes("DEALER1"), 0u);
}

// With acknowledgements dropped a push stays and goes again at the dealer's
// next login; his list query replaces what waited.
TEST_F(SimAEOrdersTest, UnacknowledgedPushesGoAgainAtTheNextLogin)
{
    logic_->SetDropAEAcks(true);
    Send(kClient, 3103, AEOrderRequest(1, "ACC1", 0));
    Send(kClient, 3103, AEOrderRequest(1, "ACC1", 0, 'S', 2, 30000));
    Send(kDealer, 3147, AEAck("ACC1", 1001), 3);
    ASSERT_EQ(logic_->PendingAEPushes("DEALER1"), 2u);

    logic_->OnClosed(kDealer);
    const std::vector<SimFrame> again = Only(LogIn(3, "DEALER1", "d1"), 3147);
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(ReadAEOrder(again[0]).orderNo, 1001);
    EXPECT_EQ(ReadAEOrder(again[1]).orderNo, 1002);

    const std::vector<SimFrame> listed = Only(Send(3, 3146, {})[3], 3147);
    EXPECT_EQ(listed.size(), 2u);
    for (const SimFrame& frame : listed)
        EXPECT_EQ(ReadAEOrder(frame).action, 1);
    EXPECT_EQ(logic_->PendingAEPushes("DEALER1"), 2u) << "the list itself waits now";
}

// Every fill goes to the dealer as a sequenced AE trade; a trade reload
// lists every trade of his accounts, continuing the sequence.
TEST_F(SimAEOrdersTest, FillsAndTheTradeReloadReachTheDealerAsAETrades)
{
    Send(kClient, 3103, AEOrderRequest(1, "ACC1", 0, 'B', 3));
    qm::sim::SimTradeLogic::Outbox fills;
    ASSERT_TRUE(logic_->FillPart("ACC1", 1001, 1, fills));
    ASSERT_TRUE(logic_->FillPart("ACC1", 1001, 2, fills));
    std::vector<int32_t> sequences;
    std::vector<uint8_t> actions;
    for (const auto& [to, frame] : fills) {
        if (to != kDealer)
            continue;
        if (frame.id == 3166)
            sequences.push_back(FrameInt(frame, tag::TradeSequence));
        if (frame.id == 3147)
            actions.push_back(ReadAEOrder(frame).action);
    }
    EXPECT_EQ(sequences, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(actions, (std::vector<uint8_t>{2, 3})) << "part traded, then traded and gone";

    Body reload;
    reload.Int32(tag::TradeTime, 0);
    const std::vector<SimFrame> reloaded = Only(Send(kDealer, 3182, reload.Push(0).body)[kDealer], 3166);
    ASSERT_EQ(reloaded.size(), 2u);
    EXPECT_EQ(FrameInt(reloaded[0], tag::TradeSequence), 3);
    EXPECT_EQ(FrameInt(reloaded[1], tag::TradeSequence), 4);
}

// The list and the AE pushes belong to dealers.
TEST_F(SimAEOrdersTest, AClientAsksForNoAEOrders)
{
    EXPECT_TRUE(Only(Send(kClient, 3146, {})[kClient], 3147).empty());
    EXPECT_EQ(logic_->Received().back().refusal, "AE order data not allowed");
}

} // namespace
