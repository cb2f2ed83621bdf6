/*
 * Builds product static and price update bodies, feeds them to the two decoders and checks the
 * records that end up in the global lists. Body writes a message field by field and hands its
 * buffer to the decoder, while QpcPriceTest supplies the stores and the lookups used to read the
 * result back. A test usually seeds a product with recognisable values first, so that a field left
 * alone, a field cleared to zero and a field overwritten can be told apart. Many tests send
 * several bodies for the same product code, and there each expectation depends on what the earlier
 * bodies stored, so their order matters.
 */
#include "links/Qpcprice.h"

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "core/Clock.h"
#include "core/Kvttimer.h"
#include "core/Msgdata.h"
#include "core/Wiretags.h"
#include "links/Pricetestkit.h"
#include "links/Qpctestkit.h"
#include "tests/support/Pricefixtures.h"

namespace {

using qm::test::Key;

// Release 7.0 is below both limits in TQpcServerGen: products are taken without looking at trade
// classes, and an update without a broker queue clears the stored one.
constexpr TQpcServerGen kOldServer{1.0, 7.0};
// Release 8.8 is above both limits: static data needs a known trade class, and an absent broker
// queue leaves the stored one alone. A release between 7.5 and 8.32 mixes the two, which the
// broker queue test uses with 8.0.
constexpr TQpcServerGen kNewServer{1.0, 8.8};

// Message bodies for the cases below, written with the message record.
class Body {
  public:
    // The method chosen fixes the width on the wire, not just the C++ type. The decoder takes a
    // count of the wrong width as absent, so I32 in place of I16 changes what a test exercises.
    Body& I8(uint16_t tag, uint8_t v) { return Put(m_.PutUInt8(tag, v)); }
    Body& I16(uint16_t tag, int16_t v) { return Put(m_.PutInt16(tag, v)); }
    Body& I32(uint16_t tag, int32_t v) { return Put(m_.PutInt32(tag, v)); }
    Body& Text(uint16_t tag, const std::string& v) { return Put(m_.PutBinary(tag, v.data(), v.size())); }
    template <typename T> Body& Array(uint16_t tag, std::vector<T> v)
    {
        // The length is in bytes, not entries: three int16_t values make a field of 6 bytes.
        return Put(m_.PutBinary(tag, v.data(), static_cast<uint32_t>(v.size() * sizeof(T))));
    }
    int Update(TQpcServerGen server = kNewServer) const
    {
        return OnPriceUpdateBody(m_.Buffer(), m_.WritePos(), TMsgData::kBinary, server);
    }
    // Sends with flags enabled, as for 4101. A body that sets neither tag::Begin nor tag::End
    // stands for a message in the middle of a burst.
    int Static(TQpcServerGen server = kNewServer) const
    {
        return OnProductStaticBody(m_.Buffer(), m_.WritePos(), TMsgData::kBinary, true, server);
    }

  private:
    // Every writer passes its result through here, so a field that could not be written is
    // reported instead of quietly missing from the body. It has to be EXPECT, since the ASSERT
    // macros return without a value and this function must return the Body for chaining.
    Body& Put(int result)
    {
        EXPECT_EQ(result, 0);
        return *this;
    }
    TMsgData m_;
};

// The cases count on the stores being empty at the start: several expect a list count of 0 or a
// product to be created by its first update.
class QpcPriceTest : public qm::test::PriceStoreTest {
  protected:
    // Looks the product up again on each call. A missing record fails the test but still yields a
    // zeroed product, so the comparisons that follow can run without a null pointer.
    static const TProduct& Stored(const char* code)
    {
        const TProduct* p = PriceList->FindRecord(Key(code));
        EXPECT_NE(p, nullptr);
        static TProduct none{};
        return p ? *p : none;
    }
    // Registers a trade class, which a static body from a newer server needs before its product is
    // stored. An ASSERT failing here leaves only this helper, not the calling test.
    static void AddClass(const char* code, uint8_t flags = 0)
    {
        TTradeClassData c{};
        qm::CopyCode(c.InstrumentCode, code);
        c.Flags = flags;
        ASSERT_EQ(TradeClassList->AddRecord(c), 0);
    }
};

TEST(QpcNumbers, CompressedNumbersScaleByTheirTenThousands)
{
    // 21234 splits into power 2 and 1234, giving 123400. With power 6 the result can pass the
    // int32_t range: 62147 gives 2147000000, which still fits, while 62148 would give 2148000000
    // and is held at INT32_MAX.
    const struct {
        uint16_t wire;
        int32_t value;
    } cases[] = {
        {0, 0},           {9999, 9999},        {21234, 123400},    {10003, 30},       {59999, 999900000},
        {60001, 1000000}, {62147, 2147000000}, {62148, INT32_MAX}, {65535, INT32_MAX}};
    for (const auto& c : cases)
        EXPECT_EQ(DecompressNumber(c.wire), c.value) << c.wire;
}

TEST_F(QpcPriceTest, PackedUpdateFixtureFillsDepthTradesAndStatistics)
{
    const auto& bytes = qm::testsupport::kPackedUpdate;
    ASSERT_EQ(OnPriceUpdateBody(bytes.data(), bytes.size(), TMsgData::kBinary, kNewServer), 0);
    const TProduct& p = Stored("HSIZ6");
    EXPECT_EQ(p.UpdateSeq, 7);
    EXPECT_EQ(p.Incomplete, 1); // a new record
    // The fourth level is checked to be zero, as the packed group fills three bid levels and
    // clears the rest.
    EXPECT_EQ(std::vector<int32_t>(p.BidPrice, p.BidPrice + 4),
              (std::vector<int32_t>{20000, 19999, 19998, 0}));
    // Quantities travel as compressed 16-bit numbers, which is how 123400 fits: it is sent as
    // 21234.
    EXPECT_EQ(std::vector<int32_t>(p.BidQty, p.BidQty + 3), (std::vector<int32_t>{123400, 9999, 1000000}));
    EXPECT_EQ(std::vector<int32_t>(p.BidOrders, p.BidOrders + 3), (std::vector<int32_t>{1, 2, 30}));
    EXPECT_EQ(std::vector<int32_t>(p.AskPrice, p.AskPrice + 3), (std::vector<int32_t>{20001, INT32_MAX, 0}));
    EXPECT_EQ(std::vector<int32_t>(p.AskQty, p.AskQty + 2), (std::vector<int32_t>{5, 10}));
    EXPECT_EQ(p.AskOrders[0], 0); // no orders array
    EXPECT_EQ(p.TradePrice[0], 20001);
    EXPECT_EQ(p.TradeQty[0], 2);
    EXPECT_EQ(p.TradeTime[0], MakeTimeOfDay(9, 30, 0));
    // Five thousand million does not fit in 32 bits, so this also checks that the volume is kept
    // in a wider type.
    EXPECT_EQ(p.Volume, 5000000000LL);
    EXPECT_EQ(p.Turnover, 123456);
    EXPECT_EQ(p.OpenPrice, 19950);
    EXPECT_EQ(p.SessionCode, 5);
    EXPECT_EQ(p.BidLevels, 5);
    EXPECT_EQ(p.AskLevels, 5);
}

TEST_F(QpcPriceTest, LegacyTextUpdateStopsAtTheFirstMissingPrice)
{
    // Each level gets its own value, 100 to 100 plus the index, so a value that stays can be
    // traced to its level: 101 can only come from level 1 and 102 from level 2.
    TProduct seeded = qm::test::MakeProduct("HSIZ6", 0);
    for (int i = 0; i < kDepthLevels; ++i)
        seeded.BidPrice[i] = seeded.BidOrders[i] = 100 + i;
    Add(seeded);
    const auto& bytes = qm::testsupport::kLegacyTextUpdate;
    ASSERT_EQ(OnPriceUpdateBody(bytes.data(), bytes.size(), TMsgData::kText, kNewServer), 0);
    const TProduct& p = Stored("HSIZ6");
    EXPECT_EQ(p.UpdateSeq, 8);
    EXPECT_EQ(p.BidPrice[0], 20010);
    EXPECT_EQ(p.BidQty[0], 40);
    EXPECT_EQ(p.BidOrders[0], 3);
    EXPECT_EQ(p.BidPrice[1], 20009);
    EXPECT_EQ(p.BidOrders[1], 101); // absent: the stored value stays
    EXPECT_EQ(p.BidPrice[2], 102);  // the levels after a missing price are left alone
}

TEST_F(QpcPriceTest, OlderSequencesAreDroppedAndAMissingOneResets)
{
    // The steps run in order against one product, each judged against the sequence the one before
    // it stored. The body without a sequence sets the stored one to 0, and only because of that is
    // the following 1 accepted after 7.
    const struct {
        bool hasSequence;
        int32_t sequence;
        int32_t price;
        int result;
        int32_t storedSeq;
        int32_t storedPrice;
    } steps[] = {
        {true, 5, 100, 0, 5, 100},  {true, 7, 101, 0, 7, 101},
        {true, 6, 102, 1, 7, 101}, // older: dropped whole
        {true, 7, 103, 0, 7, 103}, // an equal one is applied
        {false, 0, 104, 0, 0, 104}, {true, 1, 105, 0, 1, 105},
    };
    for (const auto& s : steps) {
        Body body;
        body.Text(tag::ProdCode, "HSIZ6").I32(tag::LegacyBidPrice, s.price);
        // The field is left out rather than sent as 0. A sequence of 0 that is present counts as a
        // real one and is dropped as older, as AnEmptyTextNumberReadsAsZero shows.
        if (s.hasSequence)
            body.I32(tag::UpdateSequence, s.sequence);
        EXPECT_EQ(body.Update(), s.result) << s.price;
        EXPECT_EQ(Stored("HSIZ6").UpdateSeq, s.storedSeq) << s.price;
        EXPECT_EQ(Stored("HSIZ6").BidPrice[0], s.storedPrice) << s.price;
    }
}

TEST_F(QpcPriceTest, PackedCountsAreClampedAndShortArraysReadAsZero)
{
    // The sevens stand for an old book, so a level that should be cleared but is not shows up as
    // 7.
    TProduct seeded = qm::test::MakeProduct("X", 0);
    for (int i = 0; i < kDepthLevels; ++i)
        seeded.BidPrice[i] = seeded.BidQty[i] = 7;
    Add(seeded);
    ASSERT_EQ(Body()
                  .Text(tag::ProdCode, "X")
                  .I16(tag::BidGroup, 3)
                  .I32(tag::BidGroup + 1, 50)
                  .Array<int16_t>(tag::BidGroup + 2, {1, 2})
                  .Update(),
              0);
    const TProduct& three = Stored("X");
    // Each price is the base plus its own step, not a running sum: 50 + 1 and 50 + 2. The third
    // level has no step, which reads as 0 and leaves 50, and the levels past the count of 3 are
    // cleared.
    EXPECT_EQ(std::vector<int32_t>(three.BidPrice, three.BidPrice + 5),
              (std::vector<int32_t>{51, 52, 50, 0, 0}));
    // The group replaces quantities as well as prices, so without a quantity array the old 7
    // becomes 0 rather than staying beside a new price.
    EXPECT_EQ(three.BidQty[0], 0); // no quantity array
    EXPECT_EQ(three.BidQty[19], 0);

    // Twenty entries are the longest steps array accepted. The count of 25 sent with it is cut to
    // the depth, and the last level still gets 10 + 1 = 11.
    std::vector<int16_t> steps(20, 1);
    ASSERT_EQ(Body()
                  .Text(tag::ProdCode, "X")
                  .I16(tag::BidGroup, 25)
                  .I32(tag::BidGroup + 1, 10)
                  .Array(tag::BidGroup + 2, steps)
                  .Update(),
              0);
    EXPECT_EQ(Stored("X").BidPrice[19], 11);
    // A negative count acts as 0: the group is present but has no levels, so the whole bid side is
    // cleared.
    ASSERT_EQ(Body().Text(tag::ProdCode, "X").I16(tag::BidGroup, -4).Update(), 0);
    EXPECT_EQ(Stored("X").BidPrice[0], 0);
    // A steps field longer than 20 entries is no field at all.
    ASSERT_EQ(Body()
                  .Text(tag::ProdCode, "X")
                  .I16(tag::BidGroup, 2)
                  .I32(tag::BidGroup + 1, 10)
                  .Array(tag::BidGroup + 2, std::vector<int16_t>(21, 1))
                  .Update(),
              0);
    // With the array ignored, the first step is 0 and the price is the bare base of 10; reading
    // the array would have given 11.
    EXPECT_EQ(Stored("X").BidPrice[0], 10);
}

TEST_F(QpcPriceTest, PriceStepUnitAndFractionTicks)
{
    ASSERT_EQ(Body()
                  .Text(tag::ProdCode, "U")
                  .I32(tag::PackedUnit, 5)
                  .I16(tag::BidGroup, 2)
                  .I32(tag::BidGroup + 1, 1000)
                  .Array<int16_t>(tag::BidGroup + 2, {-1, -32768})
                  .Update(),
              0);
    // Steps are multiplied by the unit before the base is added: 1000 - 1 * 5 = 995.
    EXPECT_EQ(Stored("U").BidPrice[0], 995);
    // The step -32768 is a marker and takes no part in the arithmetic, which would have given 1000
    // - 163840 = -162840.
    EXPECT_EQ(Stored("U").BidPrice[1], INT32_MIN);

    // FractionTick makes the decoder use the exact step of 39062.5 where the unit field can only
    // carry 39062. The product must be stored first, because the update body does not send this
    // setting.
    TProduct bond = qm::test::MakeProduct("T", 7, 39062);
    bond.FractionTick = 1;
    Add(bond);
    // 1/256 steps from 100: 100 + 39062.5 rounds half away from zero.
    ASSERT_EQ(Body()
                  .Text(tag::ProdCode, "T")
                  .I32(tag::PackedUnit, 39062)
                  .I16(tag::BidGroup, 2)
                  .I32(tag::BidGroup + 1, 100)
                  .Array<int16_t>(tag::BidGroup + 2, {1, 2})
                  .Update(),
              0);
    // 100 + 39062.5 = 39162.5, rounded to 39163. The whole unit of 39062 would give 39162.
    EXPECT_EQ(Stored("T").BidPrice[0], 39163);
    // The step count is multiplied before rounding: 100 + 2 * 39062.5 = 78225. Rounding the unit
    // first would give 78224 or 78226.
    EXPECT_EQ(Stored("T").BidPrice[1], 78225);
}

TEST_F(QpcPriceTest, LevelCountsFollowTheirOwnDefaults)
{
    // An explicit 0 is treated differently on the two sides: the bid count falls back to 5, while
    // the ask count is stored as 0. That stored 0 is what the next update needs to show the ask
    // default.
    ASSERT_EQ(Body().Text(tag::ProdCode, "L").I16(tag::BidLevels, 0).I16(tag::AskLevels, 0).Update(), 0);
    EXPECT_EQ(Stored("L").BidLevels, 5);
    EXPECT_EQ(Stored("L").AskLevels, 0);
    ASSERT_EQ(Body().Text(tag::ProdCode, "L").I16(tag::BidLevels, 30).Update(), 0);
    EXPECT_EQ(Stored("L").BidLevels, 20);
    EXPECT_EQ(Stored("L").AskLevels, 5); // absent, and 0 stored
    ASSERT_EQ(Body().Text(tag::ProdCode, "L").I16(tag::AskLevels, 9).Update(), 0);
    EXPECT_EQ(Stored("L").AskLevels, 9);
}

TEST_F(QpcPriceTest, BrokerQueuesKeepAtMostFortyAndFollowTheServerRule)
{
    // Entries run from 1 to 40, so the last place holding 40 shows that the queue was filled to
    // its end although the count claims 50.
    std::vector<int16_t> brokers(40);
    for (int i = 0; i < 40; ++i)
        brokers[i] = static_cast<int16_t>(i + 1);
    ASSERT_EQ(Body().Text(tag::ProdCode, "B").I16(tag::BidBrokerCount, 50).Array(541, brokers).Update(), 0);
    EXPECT_EQ(Stored("B").BidBrokerQueue[39], 40);

    ASSERT_EQ(Body().Text(tag::ProdCode, "B").I16(tag::BidBrokerCount, 2).Update(kNewServer),
              0); // entries missing: kept
    EXPECT_EQ(Stored("B").BidBrokerQueue[39], 40);
    ASSERT_EQ(Body().Text(tag::ProdCode, "B").Update(TQpcServerGen{1.0, 8.0}), 0); // an older server: cleared
    EXPECT_EQ(Stored("B").BidBrokerQueue[0], 0);
    // Three entries are sent with a count of 2. The count decides, so the 9 is not stored, and the
    // -1 shows that entries are kept as signed numbers.
    ASSERT_EQ(
        Body().Text(tag::ProdCode, "B").I16(tag::AskBrokerCount, 2).Array<int16_t>(543, {7, -1, 9}).Update(),
        0);
    EXPECT_EQ(Stored("B").AskBrokerQueue[1], -1);
    EXPECT_EQ(Stored("B").AskBrokerQueue[2], 0); // beyond the count
}

// A count or an array of the wrong width is no field at all: the update
// reads as if it were missing instead of wiping what is stored.
TEST_F(QpcPriceTest, CountsAndArraysOfTheWrongWidthReadAsAbsent)
{
    const std::vector<int16_t> tooLong(41, 5); // one entry more than any array holds
    // Each case adds its fields to a body that already names the product, then checks the stored
    // record. A surviving 7 at the last place shows that the decoder did not clear the array.
    const struct {
        const char* name;
        std::function<void(Body&)> put;
        std::function<void(const TProduct&)> check;
    } cases[] = {
        {"311 in four bytes takes the legacy path",
         [](Body& b) { b.I32(tag::BidGroup, 3).I32(tag::LegacyBidPrice, 500); },
         [](const TProduct& p) {
             EXPECT_EQ(p.BidPrice[0], 500);
             EXPECT_EQ(p.BidPrice[19], 7);
         }},
        {"316 in four bytes takes the legacy path",
         [](Body& b) { b.I32(tag::AskGroup, 3).I32(tag::LegacyAskPrice, 600); },
         [](const TProduct& p) {
             EXPECT_EQ(p.AskPrice[0], 600);
             EXPECT_EQ(p.AskPrice[19], 7);
         }},
        {"321 in four bytes takes the legacy path",
         [](Body& b) { b.I32(tag::TradeGroup, 3).I32(tag::LegacyTradePrice, 700); },
         [](const TProduct& p) {
             EXPECT_EQ(p.TradePrice[0], 700);
             EXPECT_EQ(p.TradePrice[19], 7);
         }},
        {"325 longer than twenty times gives no times",
         [&](Body& b) {
             // Here the count has the right width, so the packed path does run and replaces the
             // trades. Only the times are missing, and they become 0 instead of keeping the seeded
             // 7.
             b.I16(tag::TradeGroup, 1).I32(tag::TradeGroup + 1, 90).Array(tag::TradeGroup + 4, tooLong);
         },
         [](const TProduct& p) {
             EXPECT_EQ(p.TradePrice[0], 90);
             EXPECT_EQ(p.TradeTime[0], 0);
         }},
        {"540 in four bytes keeps the bid queue",
         [](Body& b) {
             // The array itself is well formed; the width of the count alone makes the decoder
             // leave the queue as it was.
             b.I32(tag::BidBrokerCount, 2).Array<int16_t>(tag::BidBrokerQueue, {1, 2});
         },
         [](const TProduct& p) { EXPECT_EQ(p.BidBrokerQueue[39], 7); }},
        {"542 in four bytes keeps the ask queue",
         [](Body& b) {
             b.I32(tag::AskBrokerCount, 2).Array<int16_t>(tag::AskBrokerQueue, {1, 2});
         },
         [](const TProduct& p) { EXPECT_EQ(p.AskBrokerQueue[39], 7); }},
        {"541 longer than forty entries keeps the bid queue",
         [&](Body& b) { b.I16(tag::BidBrokerCount, 2).Array(tag::BidBrokerQueue, tooLong); },
         [](const TProduct& p) { EXPECT_EQ(p.BidBrokerQueue[39], 7); }},
        {"543 longer than forty entries keeps the ask queue",
         [&](Body& b) { b.I16(tag::AskBrokerCount, 2).Array(tag::AskBrokerQueue, tooLong); },
         [](const TProduct& p) { EXPECT_EQ(p.AskBrokerQueue[39], 7); }},
    };
    // Gives every case its own product code, W1 onwards, so no case sees values left by another.
    int next = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string code = "W" + std::to_string(++next);
        TProduct seeded = qm::test::MakeProduct(code.c_str(), 0);
        for (int i = 0; i < kDepthLevels; ++i)
            seeded.BidPrice[i] = seeded.AskPrice[i] = seeded.TradePrice[i] = seeded.TradeTime[i] = 7;
        for (int i = 0; i < kBrokerQueueSize; ++i)
            seeded.BidBrokerQueue[i] = seeded.AskBrokerQueue[i] = 7;
        Add(seeded);
        Body body;
        body.Text(tag::ProdCode, code);
        c.put(body);
        // A field of the wrong width does not fail the update, which still returns 0. The newer
        // server matters for the queue cases, since an older one would clear a queue whose count
        // reads as absent.
        ASSERT_EQ(body.Update(kNewServer), 0);
        c.check(Stored(code.c_str()));
    }
}

TEST_F(QpcPriceTest, AnEmptyTextNumberReadsAsZero)
{
    TProduct seeded = qm::test::MakeProduct("E", 0);
    seeded.UpdateSeq = 9;
    seeded.BidPrice[0] = 100;
    Add(seeded);
    // Sequence 0 is older than 9: the update is dropped whole.
    const std::string dropped = "&16,1,E&67,0,&101,3,555";
    EXPECT_EQ(OnPriceUpdateBody(reinterpret_cast<const uint8_t*>(dropped.data()),
                                static_cast<uint32_t>(dropped.size()), TMsgData::kText, kNewServer),
              1);
    // The body also carried a price of 555; the old 100 shows that nothing of a dropped update was
    // stored.
    EXPECT_EQ(Stored("E").BidPrice[0], 100);
    // Text fields are written as tag, length, value. Sequence 10 is newer than 9, so this update
    // is applied, and the price field of length 0 stores 0 over the 100.
    const std::string cleared = "&16,1,E&67,2,10&101,0,";
    EXPECT_EQ(OnPriceUpdateBody(reinterpret_cast<const uint8_t*>(cleared.data()),
                                static_cast<uint32_t>(cleared.size()), TMsgData::kText, kNewServer),
              0);
    EXPECT_EQ(Stored("E").BidPrice[0], 0);
}

TEST_F(QpcPriceTest, IncompleteIsJudgedBeforeTheUpdateAndRemainingEvenWhenDropped)
{
    TProduct p = qm::test::MakeProduct("R", 0);
    // With these prices all set, the record counts as complete. A single zero among them is enough
    // to change that, as the open price does below.
    p.BidPrice[0] = p.AskPrice[0] = p.TradePrice[0] = p.OpenPrice = p.HighPrice = p.LowPrice = p.PrevClose =
        1;
    p.Mode614 = kModeRemaining;
    p.UpdateSeq = 9;
    Add(p);
    ASSERT_EQ(
        Body().Text(tag::ProdCode, "R").I32(tag::UpdateSequence, 3).I32(tag::RemainingValue, 77).Update(), 1);
    // The update returned 1 for its old sequence, 3 against 9, yet its remaining value was taken.
    // That value has to be handled before the sequence check drops the rest.
    EXPECT_EQ(RemainingValue, 77);
    // Sets the open price to 0, but completeness was judged on the stored 1, so Incomplete is
    // still 0 afterwards. Only the next update, which finds the 0 in the record, sets it. Both
    // reuse sequence 9, as an equal sequence is applied.
    ASSERT_EQ(Body().Text(tag::ProdCode, "R").I32(tag::UpdateSequence, 9).I32(tag::OpenPrice, 0).Update(), 0);
    EXPECT_EQ(Stored("R").Incomplete, 0);
    ASSERT_EQ(Body().Text(tag::ProdCode, "R").I32(tag::UpdateSequence, 9).Update(), 0);
    EXPECT_EQ(Stored("R").Incomplete, 1);
}

TEST_F(QpcPriceTest, UpdatesWithoutAProductAreDropped)
{
    EXPECT_EQ(Body().I32(tag::LegacyBidPrice, 5).Update(), -1);
    // The field announces tag 16, the product code, with 5 bytes, but only 2 follow. The cut code
    // is not used as a shorter one, so the body counts as naming no product.
    const uint8_t truncated[] = {0x10, 0x00, 0x05, 0x00, 'A', 'B'};
    EXPECT_EQ(OnPriceUpdateBody(truncated, sizeof truncated, TMsgData::kBinary, kNewServer), -1);
    // A rejected body must not leave a record with an empty or partial code behind.
    EXPECT_EQ(PriceList->Count(), 0);
}

TEST_F(QpcPriceTest, OptionFiguresGoToTheOptionRecord)
{
    TProduct option = qm::test::MakeProduct("OPT", 2);
    // The update body carries no product type, so the stored one must already say that this is an
    // option.
    option.ProductType = kProdOption;
    Add(option);
    // Uses the message record directly, as Body has no writer for doubles.
    TMsgData body;
    ASSERT_EQ(body.PutBinary(tag::ProdCode, "OPT", 3), 0);
    // The offset from the first tag of the run is the index in the record: plus 2 lands in
    // Figure163[2], and plus 4 below in Number173[4].
    ASSERT_EQ(body.PutDouble(tag::OptionFigure + 2, 0.25), 0);
    ASSERT_EQ(body.PutInt32(tag::OptionNumber + 4, 42), 0);
    ASSERT_EQ(OnPriceUpdateBody(body.Buffer(), body.WritePos(), TMsgData::kBinary, kNewServer), 0);
    const TOptionData* record = OptionList->FindRecord(Key("OPT"));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->Figure163[2], 0.25);
    EXPECT_EQ(record->Number173[4], 42);
}

TEST_F(QpcPriceTest, StaticFixtureStoresAStockWithTheHongKongDefaults)
{
    // Without this class the newer server's product would be skipped and nothing below would be
    // stored.
    AddClass("HK");
    // Must exist before the body is decoded, since it only records what is handed upward while it
    // lives.
    qm::test::RecordingQpcUpward upward;
    const auto& bytes = qm::testsupport::kStaticStock;
    ASSERT_EQ(OnProductStaticBody(bytes.data(), bytes.size(), TMsgData::kBinary, true, kNewServer), 0);
    const TProduct& p = Stored("00005");
    EXPECT_EQ(qm::CodeText(p.ProductName, 40), "Demo Bank");
    // Reads exactly two characters, so the check does not depend on a terminator after the id.
    EXPECT_EQ(std::string(p.TickTableId, 2), "01");
    EXPECT_EQ(p.GatewayType, 1);
    EXPECT_EQ(p.LotSize, 500);
    EXPECT_EQ(p.TickSize, 1);
    EXPECT_EQ(p.Ratio, 1.0f);
    EXPECT_EQ(p.OptionStyle, 'E');
    EXPECT_EQ(p.Mode614, kModeAbsent);
    EXPECT_EQ(p.BidLevels, 5);
    EXPECT_EQ(p.StaticLoaded, 1);
    const TMarket* market = MarketList->FindRecord(Key("SEHK"));
    ASSERT_NE(market, nullptr);
    EXPECT_EQ(qm::CodeText(market->Suffix), ".HK");
    EXPECT_NE(InstList->FindRecord(Key("HK")), nullptr);
    EXPECT_EQ(ProductDataComplete, 1);
    // The finished static load is announced once; a second call would fail here too.
    EXPECT_EQ(upward.priceReady, 1);
}

TEST_F(QpcPriceTest, BurstReplacesTheProductList)
{
    Add(qm::test::MakeProduct("OLD"));
    const char* codes[] = {"A1", "A2", "A3"};
    for (int i = 0; i < 3; ++i) {
        Body body;
        // Both flags are present in each message, as 0 or 1, so the value and not the mere
        // presence of a flag must open or close the burst. The older server lets class F through
        // without registering it.
        body.I8(tag::Begin, i == 0)
            .I8(tag::End, i == 2)
            .Text(tag::ProdCode, codes[i])
            .I8(tag::ProductType, kProdFuture)
            .Text(tag::InstrumentCode, "F");
        ASSERT_EQ(body.Static(kOldServer), 0);
        // Completion must be 0 during the burst and turn 1 only with the third message.
        EXPECT_EQ(ProductDataComplete, i == 2);
    }
    // Four records would mean that OLD had survived the begin flag.
    ASSERT_EQ(PriceList->Count(), 3);
    for (const char* code : codes)
        EXPECT_NE(PriceList->FindRecord(Key(code)), nullptr) << code;
}

TEST_F(QpcPriceTest, NewerServersSkipUnknownClassesButHonourTheEndFlag)
{
    // The class is known but refuses static data for options, so Z2 below is skipped for its type,
    // while Z1 is skipped for its unknown class. A skipped product still returns 0, because the
    // body did name one.
    AddClass("NOOPT", kClassNoStaticOptions);
    ASSERT_EQ(Body()
                  .I8(tag::End, 1)
                  .Text(tag::ProdCode, "Z1")
                  .I8(tag::ProductType, kProdFuture)
                  .Text(tag::InstrumentCode, "UNKNOWN")
                  .Static(kNewServer),
              0);
    ASSERT_EQ(Body()
                  .Text(tag::ProdCode, "Z2")
                  .I8(tag::ProductType, kProdOption)
                  .Text(tag::InstrumentCode, "NOOPT")
                  .Static(kNewServer),
              0);
    EXPECT_EQ(PriceList->Count(), 0);
    EXPECT_EQ(InstList->Count(), 0);
    // Set by the end flag on the skipped Z1. Otherwise a burst whose last product is skipped would
    // never be complete.
    EXPECT_EQ(ProductDataComplete, 1);
    ASSERT_EQ(Body()
                  .Text(tag::ProdCode, "Z1")
                  .I8(tag::ProductType, kProdFuture)
                  .Text(tag::InstrumentCode, "UNKNOWN")
                  .Static(kOldServer),
              0);
    // The same Z1 body is stored when it comes from an older server, for which classes are not
    // consulted.
    EXPECT_EQ(PriceList->Count(), 1);
}

TEST_F(QpcPriceTest, StaticDataKeepsThePricesAndDerivesTheExpiry)
{
    TProduct p = qm::test::MakeProduct("W1", 3);
    // A price already received must survive the static data that arrives after it.
    p.BidPrice[0] = 1234;
    Add(p);
    const int32_t expiry = static_cast<int32_t>(MakeTime(2027, 3, 30, 16, 0, 0));
    ASSERT_EQ(Body()
                  .Text(tag::ProdCode, "W1")
                  .I8(tag::ProductType, kProdWarrant)
                  .Text(tag::MarketCode, "SEHK")
                  .I32(tag::ExpiryTime, expiry)
                  .Text(tag::UnderlyingCode, "00005")
                  .Static(kOldServer),
              0);
    const TProduct& stored = Stored("W1");
    EXPECT_EQ(stored.BidPrice[0], 1234);
    // The one time sent is stored in three forms: the date as year, month and day digits, the
    // month through MonthToInt, and the full time in the option record.
    EXPECT_EQ(stored.ExpiryDate, 20270330);
    EXPECT_EQ(stored.ExpiryMonth, MonthToInt(expiry));
    // The product is a warrant, not an option, but its expiry and underlying code go to the option
    // list all the same.
    const TOptionData* option = OptionList->FindRecord(Key("W1"));
    ASSERT_NE(option, nullptr);
    EXPECT_EQ(option->Expiry, expiry);
    EXPECT_EQ(qm::CodeText(option->UnderlyingCode), "00005");
}

} // namespace
