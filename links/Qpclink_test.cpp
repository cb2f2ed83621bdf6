/*
 * Feeds hand-built message bodies to TQpcLink::OnMessage and checks what they leave behind in the
 * link's own fields, in the product, linked code and tick table lists, and in the recorder of
 * upward calls. No test here connects the link or sends on it; the class byte passed along, 3 for
 * a reply and 0 for a push, is part of what is tested. Several tests deliver more than one message
 * to the same link, so the order of the cases matters where a stored value outlives its message.
 */
#include "links/Qpclink.h"

#include <string>
#include <vector>

#include "core/Commondata.h"
#include "core/Msgdata.h"
#include "core/Wiretags.h"
#include "links/Pricetestkit.h"
#include "links/Pricetick.h"
#include "links/Qpctestkit.h"
#include "links/Tcclink.h"

namespace {

using qm::test::Key;

class QpcLinkTest : public qm::test::PriceStoreTest {
  protected:
    // The body goes in as written so far, with the write position as its length. OnMessage takes a
    // 16-bit length, so a body built here must stay below 65536 bytes.
    void Deliver(uint16_t id, uint8_t msgClass, const TMsgData& body)
    {
        link_.OnMessage(id, msgClass, body.Buffer(), static_cast<uint16_t>(body.WritePos()));
    }
    TQpcLink link_;
};

TEST_F(QpcLinkTest, LoginReplySetsTheEventTheServerGenerationAndTheQueryFlag)
{
    // The query flag follows the rights word and not the result: rights 2 sets it, rights 0 clears
    // it, and the login refused with -7 still leaves it at 1.
    const struct {
        uint32_t rights;
        int32_t code;
        uint8_t event;
        uint8_t queryFlag;
    } cases[] = {
        {2, 0, kLinkEventLoginAccepted, 1},
        {0, 0, kLinkEventLoginAccepted, 0},
        {2, -7, kLinkEventLoginRefused, 1},
    };
    for (const auto& c : cases) {
        TMsgData body;
        ASSERT_EQ(body.PutDouble(tag::Version, 1.0), 0);
        ASSERT_EQ(body.PutDouble(tag::Release, 8.8), 0);
        ASSERT_EQ(body.PutUInt32(tag::RightsWord, c.rights), 0);
        ASSERT_EQ(body.PutInt32(tag::ReturnCode, c.code), 0);
        Deliver(kMsgPriceLogin, 3, body);
        EXPECT_EQ(link_.LinkEvent, c.event);
        EXPECT_EQ(link_.ProductQueryFlag, c.queryFlag);
        EXPECT_TRUE(link_.ListsTradeClasses());
    }
    TMsgData empty;
    Deliver(kMsgPriceLogin, 3, empty);
    EXPECT_EQ(link_.ServerVersion, 0); // a new reply forgets the last server's
    EXPECT_FALSE(link_.ListsTradeClasses());
    Deliver(kMsgPriceLogout, 3, empty);
    EXPECT_EQ(link_.LinkEvent, kLinkEventLoggedOut);
    // Cleared by hand, since the accepted logout just set it; otherwise the ignored push could not
    // be told from a handled one.
    link_.LinkEvent = 0;
    Deliver(kMsgPriceLogout, 0, empty); // a push of a reply id means nothing
    EXPECT_EQ(link_.LinkEvent, 0);
}

TEST_F(QpcLinkTest, OnlyPriceFeedSubscribeRepliesKeepTheirResult)
{
    Add(qm::test::MakeProduct("HSIZ6"));
    SubscribePrice("HSIZ6", kPriceKindFull);
    // Feed 0 comes last because the result stays in the record: delivered first, its -3 would
    // still be there when feeds 1 and 2 expect 0.
    for (uint8_t feed : {1, 2, 0}) {
        TMsgData body;
        ASSERT_EQ(body.PutBinary(tag::PriceProduct, "HSIZ6", 5), 0);
        ASSERT_EQ(body.PutUInt8(tag::PriceRequestKind, 5), 0);
        ASSERT_EQ(body.PutUInt8(tag::Feed, feed), 0);
        ASSERT_EQ(body.PutInt32(tag::ReturnCode, -3), 0);
        Deliver(kMsgPriceSubscribe, 3, body);
        EXPECT_EQ(PriceList->FindRecord(Key("HSIZ6"))->SubscribeResult, feed == 0 ? -3 : 0) << int(feed);
    }
}

TEST_F(QpcLinkTest, TicksNeedAKnownProductAndTradeClass)
{
    qm::test::RecordingQpcUpward upward;
    TProduct known = qm::test::MakeProduct("K");
    qm::CopyCode(known.InstrumentCode, "CLS");
    Add(known);
    // This product exists but names a class that is not in TradeClassList, while UNKNOWN below has
    // no product at all. Only K passes both lookups.
    TProduct orphan = qm::test::MakeProduct("O");
    qm::CopyCode(orphan.InstrumentCode, "NONE");
    Add(orphan);
    TTradeClassData cls{};
    qm::CopyCode(cls.InstrumentCode, "CLS");
    ASSERT_EQ(TradeClassList->AddRecord(cls), 0);
    for (const char* code : {"K", "O", "UNKNOWN"}) {
        TMsgData body;
        ASSERT_EQ(body.PutBinary(tag::ProdCode, code, static_cast<uint32_t>(std::strlen(code))), 0);
        ASSERT_EQ(body.PutInt32(tag::Price, 100), 0);
        Deliver(kMsgTicker, 0, body);
    }
    ASSERT_EQ(upward.ticks.size(), 1u);
    EXPECT_EQ(qm::CodeText(upward.ticks[0].ProductCode), "K");
}

TEST_F(QpcLinkTest, LinkedCodesAreTakenOnceUpToTheCountAndTheFirstEmptyToken)
{
    // Three ways for the list to end: A stops at its count of 3 though five codes came, B stops at
    // the empty token after C2 although it announces 5, and C runs out of codes after 2 of 9.
    const struct {
        const char* code;
        int16_t count;
        const char* codes;
        int16_t stored;
    } cases[] = {
        {"A", 3, "C1;C2;C3;C4;C5", 3},
        {"B", 5, "C1;C2;;C4;C5", 2},
        {"C", 9, "C1;C2", 2},
    };
    for (const auto& c : cases) {
        Add(qm::test::MakeProduct(c.code));
        for (int round = 0; round < 2; ++round) { // a second message changes nothing
            TMsgData body;
            ASSERT_EQ(body.PutBinary(tag::ProdCode, c.code, 1), 0);
            ASSERT_EQ(body.PutInt16(tag::LinkedCodeCount, c.count), 0);
            ASSERT_EQ(body.PutBinary(tag::LinkedCodes, c.codes, static_cast<uint32_t>(std::strlen(c.codes))),
                      0);
            Deliver(kMsgLinkedCodes, 0, body);
        }
        EXPECT_EQ(PriceList->FindRecord(Key(c.code))->LinkedCount, c.stored) << c.code;
    }
    // 3 + 2 + 2 codes; had the second round been stored as well, there would be 14.
    EXPECT_EQ(LinkedCodeList->Count(), 7);
    // The codes of all products share one list. A's three take places 0 to 2, so B's run starts at
    // 3.
    EXPECT_EQ(PriceList->FindRecord(Key("B"))->LinkedFirst, 3);
}

TEST_F(QpcLinkTest, TickTablesTakeOnlyTheBandsTheirArraysCarry)
{
    // The count is passed apart from the two arrays, so that a case can announce more bands than
    // it carries. The arrays travel as raw 32-bit values, four bytes each.
    auto send = [&](const char* id, int16_t count, std::vector<int32_t> limits, std::vector<int32_t> ticks) {
        TMsgData body;
        ASSERT_EQ(body.PutBinary(tag::TickTableId, id, 2), 0);
        ASSERT_EQ(body.PutUInt8(tag::Decimals, 3), 0);
        ASSERT_EQ(body.PutInt16(tag::Count, count), 0);
        ASSERT_EQ(body.PutBinary(tag::PriceLimits, limits.data(), static_cast<uint32_t>(limits.size() * 4)),
                  0);
        ASSERT_EQ(body.PutBinary(tag::TickSize, ticks.data(), static_cast<uint32_t>(ticks.size() * 4)), 0);
        Deliver(kMsgTickTables, 0, body);
    };
    send("T1", -1, {100}, {1});
    EXPECT_EQ(TickSizeTableList->FindRecord("T1"), nullptr);
    send("T2", 60, std::vector<int32_t>(52, 5), std::vector<int32_t>(52, 1));
    ASSERT_NE(TickSizeTableList->FindRecord("T2"), nullptr);
    EXPECT_EQ(TickSizeTableList->FindRecord("T2")->Count, 52);
    // The shortest of the three wins: 4 announced, 3 limits, 2 ticks, so 2 bands are kept.
    send("T3", 4, {100, 200, 300}, {1, 2});
    EXPECT_EQ(TickSizeTableList->FindRecord("T3")->Count, 2);
}

TEST_F(QpcLinkTest, PushesOfTheInformationServerReachTheirStores)
{
    qm::test::RecordingQpcUpward upward;
    TMsgData quote;
    ASSERT_EQ(quote.PutBinary(tag::ProdCode, "HSIZ6", 5), 0);
    ASSERT_EQ(quote.PutInt32(tag::Qty, 10), 0);
    ASSERT_EQ(quote.PutUInt8(tag::BuySell, 'B'), 0);
    Deliver(kMsgQuoteRequest, 0, quote);
    EXPECT_EQ(upward.quotes, std::vector<std::string>{"HSIZ6 10 B"});
    TMsgData reply;
    ASSERT_EQ(reply.PutBinary(tag::MessageText, "HSI;MHI", 7), 0);
    ASSERT_EQ(reply.PutInt32(tag::ReturnCode, 0), 0);
    Deliver(kMsgProductQuery, 3, reply);
    EXPECT_EQ(upward.query, "HSI;MHI 0");
    // The notice carries no fields; its id alone marks the product data complete and raises
    // PriceReady.
    TMsgData none;
    Deliver(kMsgProductDataNotice, 0, none);
    EXPECT_EQ(upward.priceReady, 1);
    EXPECT_EQ(ProductDataComplete, 1);
}

} // namespace
