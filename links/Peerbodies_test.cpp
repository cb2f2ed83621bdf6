// Bodies a server may send that bend the usual shapes: a number in another
// width than its type, a tag sent twice, a count beyond its table, an array
// in a text body. Each decoder reads them by the message record's rules: a
// typed read takes the tag's first field and only in its own width, a count
// is cut to its table, entries a field does not hold read as zero.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/Msgdata.h"
#include "core/Wiretags.h"
#include "links/Ccyrate.h"
#include "links/Longpricedata.h"
#include "links/Qpcprice.h"
#include "links/Tccroutes.h"
#include "links/Tcctestkit.h"
#include "tests/support/Pricefixtures.h"

namespace {

using qm::test::Key;
using qm::test::Wire;

// The same value goes with each price update, so the cases differ only in their bodies.
constexpr TQpcServerGen kPeerServer{1.0, 8.8};

// Price and book bodies are handed straight to their decoders, while trades and rates arrive
// through tcc_ as received messages. Results are then read from the shared lists, from the trades
// caught by the signal and from the replies recorded in tcc_.
class PeerBodies : public qm::test::AccountTest {
  protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        ASSERT_EQ(InitLongPriceData(), 0);
        // The handler gets a reference, so it stores a copy that a case can still examine after
        // Receive has returned.
        tcc_.Data().addClearTrade.Connect([this](const TTradeLogData& trade) { trades_.push_back(trade); });
        // P must exist before the first case, because the loop replaces it by key.
        Add(Seeded());
    }
    // Product P before each case: sequence 9, a bid at 777.
    static TProduct Seeded()
    {
        TProduct seeded = qm::test::MakeProduct("P", 0);
        // A sequence and bid other than 0 let a case tell a value that was reset from one that was
        // left alone.
        seeded.UpdateSeq = 9;
        seeded.BidPrice[0] = 777;
        return seeded;
    }
    void TearDown() override
    {
        // Torn down in the reverse order of SetUp, the long price data before the account lists.
        FreeLongPriceData();
        AccountTest::TearDown();
    }

    // Returns the decoder's own result, 0 when the body was taken. Binary is the default; the
    // broker queue case passes text.
    int Update(const std::string& body, uint8_t encoding = TMsgData::kBinary)
    {
        return OnPriceUpdateBody(reinterpret_cast<const uint8_t*>(body.data()),
                                 static_cast<uint32_t>(body.size()), encoding, kPeerServer);
    }
    int Book(const std::string& body)
    {
        return OnOrderbookBody(reinterpret_cast<const uint8_t*>(body.data()),
                               static_cast<uint32_t>(body.size()), TMsgData::kBinary, true);
    }
    static const TProduct& Product()
    {
        // An empty record stands in when P is missing, so the case reports a failure instead of
        // reading through a null pointer. EXPECT is used because a fatal assertion cannot sit in a
        // function that returns a value.
        static const TProduct none{};
        const TProduct* p = PriceList->FindRecord(Key("P"));
        EXPECT_NE(p, nullptr);
        return p ? *p : none;
    }
    static const TOrderbookData& OrderBook()
    {
        static const TOrderbookData none{};
        const TOrderbookData* book = OrderbookList->FindRecord(Key("P"));
        EXPECT_NE(book, nullptr);
        return book ? *book : none;
    }
    // The only acknowledgement sent, as its body.
    std::string Ack(uint16_t id)
    {
        EXPECT_EQ(tcc_.sent.size(), 1u);
        // Anything but exactly one reply with this id gives a text that differs from the bodies
        // the cases expect, so the comparison fails too.
        if (tcc_.sent.size() != 1 || tcc_.sent[0].id != id || tcc_.sent[0].msgClass != kMsgClassReply)
            return "(none)";
        return tcc_.sent[0].body;
    }
    const TTradeLogData& Trade() const
    {
        // Requires exactly one trade since the last clear, and falls back to an empty one so that
        // the checks after it can still run.
        static const TTradeLogData none{};
        EXPECT_EQ(trades_.size(), 1u);
        return trades_.empty() ? none : trades_[0];
    }

    std::vector<TTradeLogData> trades_;
};

// Book entries as the wire packs them: int16 step, int16 quantity, marked, spare.
std::string BookEntries(int count, int16_t firstStep)
{
    std::string bytes;
    for (int i = 0; i < count; ++i) {
        // Steps rise by one per entry: a first step of -1 over a base price of 100 gives 99, 100
        // and 101.
        const int16_t step = static_cast<int16_t>(firstStep + i);
        const int16_t quantity = 10;
        bytes.append(reinterpret_cast<const char*>(&step), 2);
        bytes.append(reinterpret_cast<const char*>(&quantity), 2);
        // The length is given because the bytes are zeros; without it append would stop at the
        // first and add nothing. Each entry is thus 6 bytes.
        bytes.append("\0\0", 2);
    }
    return bytes;
}

// A text body written field by field (marker "&", separator ",").
class TextBody {
  public:
    // The length is written before the text, so tag 63 with "3" becomes "&63,1,3". Returning the
    // object lets fields be chained, and a repeated tag is simply written again.
    TextBody& Field(uint16_t tag, const std::string& text)
    {
        text_ += "&" + std::to_string(tag) + "," + std::to_string(text.size()) + "," + text;
        return *this;
    }
    const std::string& Text() const { return text_; }

  private:
    std::string text_;
};

TEST_F(PeerBodies, EachDecoderReadsTheBodyAsTheRecordRulesSay)
{
    const char steps3[3] = {2, 0, 3}; // one whole step, then half of one
    // The declared types matter: Num takes the width of the field on the wire from the variable
    // passed to it.
    const int16_t seq2 = 5;
    const int32_t seq4 = 20;
    const int32_t tradeNo4 = -2;
    // Too large for 32 bits, so a read that cut it short would show.
    const int64_t tradeNo8 = 123456789012;
    const int16_t tradeNo2 = -7;
    const int16_t sequence2 = 3;
    const struct {
        const char* name;
        // The bodies are kept as functions and run later in the loop. They capture the locals
        // above by reference, which works because both live until the test ends.
        std::function<void()> run;
    } cases[] = {
        {"4102: a step field (313) of 3 bytes gives its whole step and the half step's low byte",
         [&] {
             ASSERT_EQ(Update(Wire()
                                  .Text(tag::ProdCode, "P")
                                  .Num<int16_t>(tag::BidGroup, 3)
                                  .I32(tag::BidGroup + 1, 1000)
                                  .Raw(tag::BidGroup + 2, steps3, sizeof steps3)),
                       0);
             // The first two bytes are the whole step 2, added to the base of 1000. The odd third
             // byte is read as a low byte with a zero high byte, giving 3.
             EXPECT_EQ(Product().BidPrice[0], 1002);
             EXPECT_EQ(Product().BidPrice[1], 1003);
             EXPECT_EQ(Product().BidPrice[2], 1000); // beyond the field: step 0
         }},
        {"4102: a level count (326) of -3 is kept; only 0 and above 20 change",
         [&] {
             ASSERT_EQ(Update(Wire().Text(tag::ProdCode, "P").Num<int16_t>(tag::BidLevels, -3)), 0);
             // Whoever reads BidLevels must therefore expect that it can be negative.
             EXPECT_EQ(Product().BidLevels, -3);
         }},
        {"4102: tag 67 twice, 2 bytes then 4 (5, 20) after 9: the first is no int32, so no sequence: "
         "applied, sequence 0",
         [&] {
             // The read stops at the first field with the tag and does not go on to the 20 that
             // has the right width.
             ASSERT_EQ(Update(Wire()
                                  .Text(tag::ProdCode, "P")
                                  .Num(tag::UpdateSequence, seq2)
                                  .Num(tag::UpdateSequence, seq4)
                                  .I32(tag::LegacyBidPrice, 500)),
                       0);
             // Neither the old 9 nor either number sent is kept. The new bid below shows that the
             // update was applied all the same.
             EXPECT_EQ(Product().UpdateSeq, 0);
             EXPECT_EQ(Product().BidPrice[0], 500);
         }},
        {"4102 in text: a broker queue is its tag repeated, one decimal entry each",
         [&] {
             const TextBody body = TextBody()
                                       .Field(tag::ProdCode, "P")
                                       .Field(tag::BidBrokerCount, "3")
                                       .Field(tag::BidBrokerQueue, "4321")
                                       .Field(tag::BidBrokerQueue, "-2")
                                       .Field(tag::BidBrokerQueue, "17");
             ASSERT_EQ(Update(body.Text(), TMsgData::kText), 0);
             EXPECT_EQ(Product().BidBrokerQueue[0], 4321);
             EXPECT_EQ(Product().BidBrokerQueue[1], -2);
             EXPECT_EQ(Product().BidBrokerQueue[2], 17);
             // Three entries were sent, so the fourth place reads as zero.
             EXPECT_EQ(Product().BidBrokerQueue[3], 0);
         }},
        {"4114: a count (63) of 260 over three entries: a whole book, the rest empty",
         [&] {
             ASSERT_EQ(Book(Wire()
                                .Text(tag::ProdCode, "P")
                                .Num<int16_t>(63, 260)
                                .I32(303, 100)
                                .Text(301, BookEntries(3, -1))),
                       0);
             // The count is cut to the size of the table, not to the three entries that came.
             EXPECT_EQ(OrderBook().Count, kOrderbookEntries);
             EXPECT_EQ(OrderBook().Entries[0].Price, 99);
             EXPECT_EQ(OrderBook().Entries[2].Quantity, 10);
             EXPECT_EQ(OrderBook().Entries[3].Quantity, 0);
             EXPECT_EQ(OrderBook().Entries[kOrderbookEntries - 1].Quantity, 0);
         }},
        {"4114: 260 entries pass the 1500-byte field: no entries, a book of empty ones",
         [&] {
             // 260 entries of 6 bytes make 1560, which is over 1500. The field is dropped whole,
             // not shortened, so even the first entry is empty, while the count still arrives in
             // its own tag.
             ASSERT_EQ(Book(Wire()
                                .Text(tag::ProdCode, "P")
                                .Num<int16_t>(63, 260)
                                .I32(303, 100)
                                .Text(301, BookEntries(260, 0))),
                       0);
             EXPECT_EQ(OrderBook().Count, kOrderbookEntries);
             // The book is not reset between cases. The case before left a quantity of 10 here, so
             // 0 also shows that old entries are overwritten.
             EXPECT_EQ(OrderBook().Entries[0].Quantity, 0);
         }},
        {"3109: tag 43 in 2 bytes is no trade number",
         [&] {
             tcc_.Receive(kMsgTrade, 0, Wire().I32(tag::TradeSequence, 1).Num(tag::TradeNo, tradeNo2));
             EXPECT_EQ(Trade().TradeNo, 0);
         }},
        {"3109: tag 43 twice, 4 bytes then 8: the first, sign-extended",
         [&] {
             tcc_.Receive(
                 kMsgTrade, 0,
                 Wire().I32(tag::TradeSequence, 1).I32(tag::TradeNo, tradeNo4).I64(tag::TradeNo, tradeNo8));
             // Widening without the sign would give 4294967294, and taking the second field would
             // give 123456789012.
             EXPECT_EQ(Trade().TradeNo, -2);
         }},
        {"3109: tag 43 in 8 bytes",
         [&] {
             tcc_.Receive(kMsgTrade, 0, Wire().I32(tag::TradeSequence, 1).I64(tag::TradeNo, tradeNo8));
             EXPECT_EQ(Trade().TradeNo, tradeNo8);
         }},
        {"3109: tag 94 in 8 bytes is none of the integer widths: 0",
         [&] {
             tcc_.Receive(kMsgTrade, 0, Wire().I32(tag::TradeSequence, 1).I64(tag::Value94, 5));
             EXPECT_EQ(Trade().Value94, 0);
         }},
        {"3109: tag 45 twice, 2 bytes then 4: the first is no int32, sequence 0 acknowledged",
         [&] {
             tcc_.Receive(kMsgTrade, 0, Wire().Num(tag::TradeSequence, sequence2).I32(tag::TradeSequence, 8));
             // The trade is still passed on, with sequence 0 in place of the 3 or the 8.
             EXPECT_EQ(Trade().Sequence, 0);
             EXPECT_EQ(Ack(kMsgTrade), Wire().I32(tag::TradeSequence, 0).Bytes());
         }},
        {"3112: tag 39 in 4 bytes is no uint16: the rate is kept, sequence 0 acknowledged",
         [&] {
             // 70000 does not fit in 16 bits. Keeping its low half would acknowledge 4464, so the
             // expected 0 shows that the field was refused, not cut.
             tcc_.Receive(
                 kMsgCcyRate, 0,
                 Wire().I32(tag::BlotterId, 70000).Fixed(tag::Currency, "USD", 4).Dbl(tag::Rate, 7.8));
             EXPECT_EQ(Ack(kMsgCcyRate), Wire().U16(tag::BlotterId, 0).Bytes());
             const TCcyRate* rate = CcyRateList->FindRecord("USD");
             ASSERT_NE(rate, nullptr);
             EXPECT_EQ(rate->Rate, 7.8);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share product P, so each begins by putting the seeded record back. Without
        // this the sequence and prices of one case would leak into the next.
        ASSERT_EQ(PriceList->ReplaceByKey(Key("P"), Seeded()), 0);
        // Trade() and Ack() each insist on exactly one item, so what earlier cases collected has
        // to go first.
        trades_.clear();
        tcc_.sent.clear();
        // A fatal assertion inside a case leaves only its function, so the remaining cases still
        // run.
        c.run();
    }
}

} // namespace
