// The trade server's answers to a dealer's trade actions and reallocations:
// the reply bytes against hand-written fixtures, the trade booked into the
// account, changed, deleted and moved, the refusals, and the odd-lot trades
// still answered by the odd-lot market.
#include "sim/Simtradeaction.h"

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
#include "tests/support/Tradeactionfixtures.h"

namespace {

using qm::sim::Body;
using qm::sim::SimFrame;

// One dealer (rights 0x4 sets bit 2) holds both accounts, and one client without rights shares
// ACC1 with him. ACC7 and ACC9, which the tests also name, are not listed, so a request for either
// must be refused.
constexpr char kTradeactionDataFile[] = R"([server]
system_id = SIMSYS
[user DEALER1]
password = d1
rights = 0x4
accounts = ACC1, ACC2
[user CLIENT1]
password = c1
rights = 0
accounts = ACC1
[account ACC1]
cash = 100000
[account ACC2]
cash = 100000
[product HSIF6]
decimals = 0
last_price = 20150
)";

// A text field zero-padded to the width the terminal writes.
Body& Fixed(Body& body, uint16_t tag, const std::string& text, size_t width = 16)
{
    // replace swaps the first NULs for the text and keeps the length: "ACC1" at width 16 becomes 4
    // letters and 12 NULs. Of a text longer than the width, only the first width bytes go into the
    // body.
    std::string field(width, '\0');
    field.replace(0, text.size(), text);
    return body.Bytes(tag, field.data(), width);
}

using TradeactionBytes = std::vector<uint8_t>;

// The side, product, quantity 2, price 20150 and order id are the same in each body, so a test
// varies only what it passes in. An add passes trade number 0, because the server gives the
// number.
TradeactionBytes TradeAction(const std::string& account, uint8_t action, int64_t tradeNo,
                             uint8_t orderType = 0, const std::string& attributes = "")
{
    Body body;
    Fixed(body, 3, account).Int8(tag::Action, static_cast<int8_t>(action)).Int8(tag::BuySell, 'B');
    Fixed(body, 16, "HSIF6")
        .Int32(tag::Qty, 2)
        .Int32(tag::Price, 20150)
        .Int64(tag::ExtOrderNo, 900000001)
        .UInt8(tag::OrderType, orderType);
    Fixed(body, 28, attributes).Int8(tag::Decimals, 0).Int64(tag::TradeNo, tradeNo);
    Fixed(body, 31, "pw");
    // Only the bytes are kept from the frame. The id 0 given to Push is dropped, and Send names
    // the real message id.
    return Fixed(body, 600, "", 100).Push(0).body;
}

// Carries the same trade values as TradeAction, with the source account in tag 3 and the target in
// tag 581. Both builders must agree on them, since the tests add a trade with one and move it with
// the other.
TradeactionBytes Realloc(const std::string& account, const std::string& target, int64_t tradeNo)
{
    Body body;
    Fixed(body, 3, account);
    Fixed(body, 581, target).Int8(tag::BuySell, 'B');
    Fixed(body, 16, "HSIF6")
        .Int32(tag::Qty, 2)
        .Int32(tag::Price, 20150)
        .Int64(tag::ExtOrderNo, 900000001)
        .Int32(tag::OrderNo, 1001);
    Fixed(body, 27, "");
    Fixed(body, 548, "").Int8(tag::Decimals, 0).Int64(tag::TradeNo, tradeNo);
    return Fixed(body, 31, "pw").Push(0).body;
}

class SimTradeActionTest : public ::testing::Test {
  protected:
    // gtest's ASSERT macros return from the function, which a constructor does not allow, so a
    // failed parse is only recorded here and the construction goes on.
    SimTradeActionTest()
    {
        qm::sim::SimData data;
        EXPECT_EQ(qm::sim::ParseSimData(kTradeactionDataFile, data), "");
        logic_ = std::make_unique<qm::sim::SimTradeLogic>(data);
    }
    std::vector<SimFrame> Send(uint16_t id, const TradeactionBytes& bytes)
    {
        // Everything goes through connection 1, so a login sent here holds for the later messages
        // of the same test.
        std::vector<SimFrame> out;
        logic_->OnMessage(1, id, 0, bytes.data(), static_cast<uint32_t>(bytes.size()), out);
        return out;
    }
    void LogIn(const std::string& user, const std::string& password, const std::string& account)
    {
        // One clock reading serves both the login proof and the LoginTime field. Two readings
        // could fall into different seconds and give a proof for another time than the one sent.
        const int32_t now = static_cast<int32_t>(qm::NowSeconds());
        char key[101] = {};
        // A failed ASSERT leaves only LogIn, not the test that called it, so the test's later
        // expectations may fail as well.
        ASSERT_EQ(LoginKey(user.c_str(), now, key, sizeof key), 0);
        Body login;
        Fixed(login, 30, user)
            .Int16(tag::AppId, 1)
            .Double(tag::Version, 1)
            .Double(tag::Release, 1)
            .Double(tag::Build, 0)
            .Int8(tag::Language, 0);
        Fixed(login, 31, password).Int32(tag::LoginTime, now).Text(tag::LoginProof, key);
        ASSERT_EQ(Code(Send(3101, login.Push(0).body).front()), 0);
        // The account is opened (3121) after the login (3101) on the same connection. Account
        // pushes go to the sessions that have the account open, so the tests that count pushes
        // need this step.
        Body access;
        Fixed(access, 3, account).Int8(tag::AccessFlag, 0).Int32(tag::AccessValue, 0);
        ASSERT_EQ(Code(Send(3121, access.Push(0).body).front()), 0);
    }
    // The answers without the AE order and trade pushes and the
    // trade-confirmation notice that follow them to a dealer who serves the
    // account.
    static std::vector<SimFrame> AccountFrames(const std::vector<SimFrame>& out)
    {
        std::vector<SimFrame> frames;
        for (const SimFrame& frame : out)
            if (frame.id != 3147 && frame.id != 3166 && frame.id != 3184)
                frames.push_back(frame);
        return frames;
    }
    // The reply among the answers (the last of the account's frames), and
    // the ids of the pushes before it.
    static SimFrame Reply(const std::vector<SimFrame>& out)
    {
        // An empty list fails the expectation, and a blank frame is then returned, because back()
        // on an empty vector is undefined.
        const std::vector<SimFrame> frames = AccountFrames(out);
        EXPECT_FALSE(frames.empty());
        return frames.empty() ? SimFrame{} : frames.back();
    }
    static std::vector<uint16_t> PushIds(const std::vector<SimFrame>& out)
    {
        const std::vector<SimFrame> frames = AccountFrames(out);
        std::vector<uint16_t> ids;
        // Written as i + 1 < size because size() - 1 would wrap to a huge number for an empty
        // list. Frames 3119, 3118, 3135 give the ids 3119 and 3118.
        for (size_t i = 0; i + 1 < frames.size(); ++i)
            ids.push_back(frames[i].id);
        return ids;
    }
    static int32_t Code(const SimFrame& frame)
    {
        const TMsgData body(static_cast<const void*>(frame.body.data()),
                            static_cast<uint32_t>(frame.body.size()));
        // Starts at 99 and not at 0, so a reply whose code could not be read does not pass for a
        // success.
        int32_t code = 99;
        body.GetInt32(tag::ReturnCode, &code);
        return code;
    }
    // Dereferences the pointer unchecked, so the account must be one that has a book.
    const qm::sim::SimBook& Book(const std::string& account) { return *logic_->Accounts().Book(account); }

    // gtest builds a new fixture for each test, so the server starts afresh each time. That is why
    // the tests can count on the first trade being 5000001 and its order 1001.
    std::unique_ptr<qm::sim::SimTradeLogic> logic_;
};

// Follows one trade through its life: added to ACC1, changed, refused a move to ACC9, moved to
// ACC2 and allocated there. The steps build on each other, so their order matters.
TEST_F(SimTradeActionTest, ADealersTradeIsBookedChangedAndMovedWithRepliesAsTheTerminalReadsThem)
{
    LogIn("DEALER1", "d1", "ACC1");
    const std::vector<SimFrame> added = Send(3135, TradeAction("ACC1", 21, 0));
    EXPECT_EQ(Code(Reply(added)), 0);
    EXPECT_EQ(PushIds(added), (std::vector<uint16_t>{3119, 3119, 3109, 3118, 3117, 3115}));
    ASSERT_EQ(Book("ACC1").trades.size(), 1u);
    const int64_t tradeNo = Book("ACC1").trades[0].tradeNo;
    EXPECT_EQ(tradeNo, 5000001);
    EXPECT_EQ(Book("ACC1").positions.at("HSIF6").dayLong, 2);
    EXPECT_EQ(Book("ACC1").orders.at(1001).status, 9) << "a traded order: the blotter shows it";

    // The attributes are compared with their trailing spaces: the server must drop the NUL padding
    // of the field but keep the blanks.
    const std::vector<SimFrame> changed = Send(3135, TradeAction("ACC1", 22, tradeNo, 0, "PEN         "));
    EXPECT_EQ(PushIds(changed), std::vector<uint16_t>{3171});
    EXPECT_EQ(Reply(changed).id, 3135);
    EXPECT_EQ(Reply(changed).msgClass, 3);
    EXPECT_EQ(Reply(changed).body, qm::testsupport::kChangeTradeReply);
    EXPECT_EQ(Book("ACC1").trades[0].order.ref2, "PEN         ");

    EXPECT_EQ(Reply(Send(3180, Realloc("ACC1", "ACC9", tradeNo))).body,
              qm::testsupport::kReallocRefusedReply);
    const std::vector<SimFrame> moved = Send(3180, Realloc("ACC1", "ACC2", tradeNo));
    EXPECT_EQ(Code(Reply(moved)), 0);
    EXPECT_EQ(PushIds(moved), (std::vector<uint16_t>{3119, 3118, 3117, 3115, 3171}))
        << "only the accessed account's pushes";
    // The source account keeps both the trade and its order, now at status 10, while its long
    // position falls from 2 back to 0.
    EXPECT_EQ(Book("ACC1").trades[0].order.status, 10);
    EXPECT_EQ(Book("ACC1").orders.at(1001).status, 10);
    EXPECT_EQ(Book("ACC1").positions.at("HSIF6").dayLong, 0);
    ASSERT_EQ(Book("ACC2").trades.size(), 1u);
    EXPECT_EQ(Book("ACC2").trades[0].tradeNo, tradeNo) << "the same trade, moved";
    EXPECT_EQ(Book("ACC2").positions.at("HSIF6").dayLong, 2);

    // The allocation that follows the move for the new account is passed on.
    EXPECT_EQ(Code(Reply(Send(3135, TradeAction("ACC2", 24, tradeNo)))), -90009039);
    EXPECT_NE(Code(Reply(Send(3180, Realloc("ACC1", "ACC2", tradeNo)))), 0) << "moved once";
}

// A confirmation mark moves the trade between traded and reported; the
// account's sessions get the trade update and the dealers the AE report, and
// the dealer who has the account open the trade-confirmation notice (3184),
// set while a trade waits for its report.
TEST_F(SimTradeActionTest, ConfirmationMarksMoveTheTradeStatusBothWays)
{
    LogIn("DEALER1", "d1", "ACC1");
    const std::vector<SimFrame> added = Send(3135, TradeAction("ACC1", 21, 0));
    ASSERT_EQ(Code(Reply(added)), 0);
    // The notice's flag (585 and 617 alike), or -1 without a notice.
    const auto notice = [](const std::vector<SimFrame>& out) {
        // Gives the flag of the first notice found. The negative results mark a wrong message
        // class (-3), two flags that differ (-2) and no notice at all (-1), so a failed comparison
        // shows which it was.
        for (const SimFrame& frame : out) {
            if (frame.id != 3184)
                continue;
            if (frame.msgClass != 0)
                return -3; // the terminal reads the notice as a push only
            const TMsgData body(static_cast<const void*>(frame.body.data()),
                                static_cast<uint32_t>(frame.body.size()));
            // Both flags start at 9, a value no case expects, so a notice from which neither could
            // be read does not look like a valid 0 or 1.
            uint8_t needed = 9;
            int8_t value617 = 9;
            body.GetUInt8(tag::ConfirmationNeeded, &needed);
            body.GetInt8(tag::Value617, &value617);
            return needed == value617 ? int{needed} : -2;
        }
        return -1;
    };
    EXPECT_EQ(notice(added), 1) << "the new trade waits for its report";
    const int64_t tradeNo = Book("ACC1").trades[0].tradeNo;
    const auto mark = [tradeNo](uint8_t status) {
        Body body;
        body.Int64(tag::TradeNo, tradeNo);
        Fixed(body, 16, "HSIF6").Int8(tag::BuySell, 'B');
        return Fixed(body, 548, "").Int8(tag::Status, static_cast<int8_t>(status)).Push(0).body;
    };
    struct Case {
        const char* name;
        uint8_t status;
        int32_t code;
        uint8_t after;
        std::vector<uint16_t> pushes;
        int notice;
    };
    // The cases share one trade and must run in this order. Its status goes 9, refused at 9, 20,
    // refused at 20, then back to 9.
    const Case cases[] = {
        {"unmarking an unreported trade is refused", 9, -1103, 9, {}, -1},
        {"marked reported", 20, 0, 20, {3171, 3183}, 0},
        {"marked twice: refused", 20, -1103, 20, {}, -1},
        {"unmarked", 9, 0, 9, {3171, 3183}, 1},
    };
    for (const Case& c : cases) {
        const std::vector<SimFrame> all = Send(3142, mark(c.status));
        EXPECT_EQ(notice(all), c.notice) << c.name;
        const std::vector<SimFrame> out = AccountFrames(all);
        ASSERT_FALSE(out.empty()) << c.name;
        EXPECT_EQ(out.front().id, 3142) << c.name;
        EXPECT_EQ(Code(out.front()), c.code) << c.name;
        std::vector<uint16_t> pushes;
        // The reply to a mark comes first and its pushes follow, the reverse of a trade action, so
        // the ids are collected from index 1 and PushIds does not serve here.
        for (size_t i = 1; i < out.size(); ++i)
            pushes.push_back(out[i].id);
        EXPECT_EQ(pushes, c.pushes) << c.name;
        EXPECT_EQ(Book("ACC1").trades[0].order.status, c.after) << c.name;
    }
}

TEST_F(SimTradeActionTest, RefusalsNameWhatIsWrong)
{
    LogIn("DEALER1", "d1", "ACC1");
    ASSERT_EQ(Code(Reply(Send(3135, TradeAction("ACC1", 21, 0)))), 0);
    struct Case {
        const char* name;
        uint16_t id;
        TradeactionBytes body;
        int32_t code;
    };
    // Trade 777 was never booked, ACC7 is not in the data, and action 30 falls to the server's
    // default branch. The allocation names ACC2 while 5000001 still lies in ACC1, so no live trade
    // is found there.
    const Case cases[] = {
        {"an unknown trade", 3135, TradeAction("ACC1", 22, 777), qm::sim::kSimUnknownOrder},
        {"another dealer's account", 3135, TradeAction("ACC7", 21, 0), -1107},
        {"an unknown action", 3135, TradeAction("ACC1", 30, 5000001), qm::sim::kSimUnsupportedRequest},
        {"an allocation of a trade not moved", 3135, TradeAction("ACC2", 24, 5000001),
         qm::sim::kSimUnknownOrder},
        {"an empty target", 3180, Realloc("ACC1", "", 5000001), qm::sim::kSimUnknownAccount},
        {"the same account", 3180, Realloc("ACC1", "ACC1", 5000001), qm::sim::kSimUnknownAccount},
        {"a malformed reallocation", 3180, Body().Int32(tag::TradeNo, 1).Push(0).body,
         qm::sim::kSimMalformed},
    };
    for (const Case& c : cases) {
        const std::vector<SimFrame> out = Send(c.id, c.body);
        // Counts the raw answers and not the filtered ones, so a refusal that still sent any push,
        // AE pushes included, fails here.
        ASSERT_EQ(out.size(), 1u) << c.name;
        EXPECT_EQ(out[0].id, c.id) << c.name;
        EXPECT_EQ(Code(out[0]), c.code) << c.name;
    }
    // The delete succeeds only if the refused requests above left trade 5000001 in place.
    ASSERT_EQ(Code(Reply(Send(3135, TradeAction("ACC1", 23, 5000001)))), 0);
    EXPECT_EQ(Book("ACC1").trades[0].order.status, 10);
    EXPECT_EQ(Book("ACC1").positions.at("HSIF6").dayLong, 0) << "a deleted trade leaves the position";
    EXPECT_NE(Code(Reply(Send(3135, TradeAction("ACC1", 23, 5000001)))), 0) << "deleted once";
}

TEST_F(SimTradeActionTest, AClientMayNotInputTradesAndOddLotTradesGoToTheOddLotMarket)
{
    LogIn("CLIENT1", "c1", "ACC1");
    // ACC1 is in the client's own list, so the refusal comes from the missing dealer right and not
    // from the account.
    EXPECT_EQ(Code(Reply(Send(3135, TradeAction("ACC1", 21, 0)))), -1107);
    EXPECT_EQ(Book("ACC1").trades.size(), 0u);
    // An add-trade of order type 5 names an odd-lot order: none is listed here.
    const std::vector<SimFrame> oddLot = Send(3135, TradeAction("ACC1", 21, 0, 5));
    // The same client gets "unknown order" here and not -1107, which shows that the odd-lot market
    // answered before the dealer check was reached.
    ASSERT_EQ(oddLot.size(), 1u);
    EXPECT_EQ(Code(oddLot[0]), qm::sim::kSimUnknownOrder);
    EXPECT_EQ(Book("ACC1").trades.size(), 0u);
}

} // namespace
