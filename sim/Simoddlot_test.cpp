/*
 * Drives the odd-lot book with request bodies built byte by byte and checks the frames it returns.
 * Wire assembles the tagged fields, OddLotQuery and AddTrade use it for the two request kinds, and
 * the fixture holds one stock with its book. The handlers append to out_, so a test that makes
 * several calls clears it in between to count the frames of one call.
 */
#include "sim/Simoddlot.h"

#include "core/Msgdata.h"
#include "core/Wiretags.h"
#include "tests/support/Oddlotfixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm::sim {
namespace {

// A message as the terminal writes it, field by field.
class Wire {
  public:
    // The field length is the size of T, so callers name the type wherever the width matters:
    // Num<int8_t> writes one byte, Num<int64_t> eight.
    template <typename T> Wire& Num(uint16_t tag, T value) { return Raw(tag, &value, sizeof value); }
    // Pads with zero bytes up to the width. A longer text is cut there, because Raw copies just
    // `width` bytes.
    Wire& Fixed(uint16_t tag, const std::string& text, size_t width)
    {
        std::string field(width, '\0');
        field.replace(0, text.size(), text);
        return Raw(tag, field.data(), width);
    }
    Wire& Raw(uint16_t tag, const void* data, size_t length)
    {
        // Tag and length are 16 bits each, low byte first: tag 534 (0x0216) with one byte of data
        // starts 16 02 01 00 in hex.
        const uint8_t header[4] = {uint8_t(tag), uint8_t(tag >> 8), uint8_t(length), uint8_t(length >> 8)};
        bytes_.append(reinterpret_cast<const char*>(header), 4);
        bytes_.append(static_cast<const char*>(data), length);
        return *this;
    }
    TMsgData Message() const { return TMsgData(bytes_.data(), static_cast<uint32_t>(bytes_.size())); }

  private:
    std::string bytes_;
};

// The chain yields a reference to a temporary Wire; returning by value copies it before the
// temporary ends.
Wire OddLotQuery(const std::string& product, char kind = 'O')
{
    return Wire()
        .Fixed(tag::Code548, "", 16)
        .Raw(tag::QueryText, product.data(), product.size())
        .Num<int8_t>(534, int8_t(kind));
}

// Only the account, action, side, quantity, price and order number vary. The product and order
// type 5 are fixed, so a case can differ from the listed order in a single field.
Wire AddTrade(const std::string& account, int8_t action, char side, int32_t qty, int32_t price,
              int64_t orderNo)
{
    return Wire()
        .Fixed(tag::Account, account, 16)
        .Num<int8_t>(2, action)
        .Num<int8_t>(17, int8_t(side))
        .Fixed(tag::ProdCode, "0005.HK", 16)
        .Num<int32_t>(18, qty)
        .Num<int32_t>(19, price)
        .Num<int64_t>(15, orderNo)
        .Num<int8_t>(25, 5)
        .Fixed(tag::Ref2, "        0123", 16)
        .Num<int8_t>(40, 2)
        .Num<int64_t>(43, 0)
        .Fixed(tag::Password, "SESSION", 16)
        .Fixed(tag::ChangeText, "", 100);
}

class SimOddLotTest : public ::testing::Test {
  protected:
    static SimData MakeData()
    {
        SimData data;
        SimProduct stock;
        stock.code = "0005.HK";
        stock.type = 4;
        stock.decimals = 2;
        stock.lot = 400;
        stock.lastPrice = 1235;
        data.products[stock.code] = stock;
        return data;
    }
    static int32_t Code(const SimFrame& frame)
    {
        const TMsgData body(frame.body.data(), static_cast<uint32_t>(frame.body.size()));
        // Starts at a non-zero value, so a code that was not read does not pass for success.
        int32_t code = 1;
        body.GetInt32(tag::ReturnCode, &code);
        return code;
    }

    // Must stay declared before book_: members are built in declaration order, and the book's
    // constructor reads the data and keeps a reference to it.
    SimData data_ = MakeData();
    SimOddLotBook book_{data_};
    std::vector<SimFrame> out_;
    std::string refusal_;
};

TEST_F(SimOddLotTest, AQueryIsAnsweredAndTheListPushedByteForByte)
{
    EXPECT_EQ(book_.Orders("0005.HK").size(), 2u) << "a stock starts with a bid and an ask";
    // Replaces the starting list, so the expected bytes do not depend on the quantities the
    // constructor derives.
    book_.Set("0005.HK", {{900001, 123, 1234, 300, 'B'}, {900002, 4567, 1236, 12000, 'S'}});
    book_.OnTextQuery(OddLotQuery("0005.HK").Message(), refusal_, out_);
    ASSERT_EQ(out_.size(), 2u) << refusal_;
    EXPECT_EQ(out_[0].id, kSimTextQuery);
    EXPECT_EQ(out_[0].msgClass, kSimReply);
    EXPECT_EQ(out_[0].body, qm::testsupport::kOddLotQueryReply);
    EXPECT_EQ(out_[1].id, kSimOddLotList);
    EXPECT_EQ(out_[1].msgClass, kSimPush);
    EXPECT_EQ(out_[1].body, qm::testsupport::kOddLotList);
}

TEST_F(SimOddLotTest, LongListsGoInSeveralMessagesAndAnUnknownProductIsRefused)
{
    struct Case {
        size_t entries;
        std::vector<std::pair<uint8_t, int32_t>> pushes; // more-follows, count
    };
    // Covers the edges of the 20-entry limit: an empty list still gives one push, exactly 20
    // entries give no empty push after them, and 45 end in a partial one.
    const Case cases[] = {
        {0, {{0, 0}}},
        {20, {{0, 20}}},
        {45, {{1, 20}, {1, 20}, {0, 5}}},
    };
    for (const Case& c : cases) {
        const std::vector<SimFrame> pushes =
            OddLotListPushes("0005.HK", 2, std::vector<SimOddLot>(c.entries, SimOddLot{}));
        std::vector<std::pair<uint8_t, int32_t>> seen;
        for (const SimFrame& push : pushes) {
            const TMsgData body(push.body.data(), static_cast<uint32_t>(push.body.size()));
            // Neither 9 nor -1 occurs in a push, so a field that was not read fails the
            // comparison.
            uint8_t more = 9;
            int32_t count = -1;
            body.GetUInt8(tag::More, &more);
            body.GetInt32(tag::Count, &count);
            seen.emplace_back(more, count);
        }
        EXPECT_EQ(seen, c.pushes) << c.entries;
    }

    // The product is not in the data, so the error reply comes alone, with no list push.
    book_.OnTextQuery(OddLotQuery("0006.HK").Message(), refusal_, out_);
    ASSERT_EQ(out_.size(), 1u);
    EXPECT_NE(Code(out_[0]), 0);
    out_.clear();
    // This body has a kind but no query text.
    book_.OnTextQuery(Wire().Num<int8_t>(534, 'O').Message(), refusal_, out_);
    ASSERT_EQ(out_.size(), 1u) << "a malformed query is answered too";
    EXPECT_NE(Code(out_[0]), 0);
    EXPECT_FALSE(refusal_.empty());
}

TEST_F(SimOddLotTest, AnAddTradeTakesTheListedOrderOnce)
{
    book_.Set("0005.HK", {{900001, 123, 1234, 300, 'B'}});
    struct Case {
        const char* name;
        Wire body;
        bool done;
    };
    // The cases share one book and run in this order. The first three must leave the order listed,
    // the fourth takes it, and the fifth repeats the fourth's body to show that the order can be
    // traded only once.
    const Case cases[] = {
        {"another account", AddTrade("ACC2", 21, 'B', 300, 1234, 900001), false},
        {"not an add trade", AddTrade("ACC1", 22, 'B', 300, 1234, 900001), false},
        {"another price", AddTrade("ACC1", 21, 'B', 300, 1235, 900001), false},
        {"the listed order", AddTrade("ACC1", 21, 'B', 300, 1234, 900001), true},
        {"gone after its trade", AddTrade("ACC1", 21, 'B', 300, 1234, 900001), false},
    };
    for (const Case& c : cases) {
        out_.clear();
        book_.OnTradeAction("ACC1", c.body.Message(), refusal_, out_);
        ASSERT_EQ(out_.size(), 1u) << c.name;
        EXPECT_EQ(out_[0].id, kSimTradeAction);
        EXPECT_EQ(Code(out_[0]) == 0, c.done) << c.name;
    }
    EXPECT_TRUE(book_.Orders("0005.HK").empty());
}

} // namespace
} // namespace qm::sim
