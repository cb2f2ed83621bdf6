/*
 * Checks the store end to end: bodies go in through the two handlers, and the lists, the built
 * views and the messages the link recorded are compared. Each test starts with empty lists and a
 * logged-in status. Since sending is polled, a test must call SendLongPriceRequests before it
 * looks at link_.Take().
 */
#include "links/Longpricedata.h"

#include <climits>
#include <string>

#include "core/Msgdata.h"
#include "core/Wiretags.h"
#include "links/Loginstate.h"
#include "links/Pricetestkit.h"
#include "links/Qpctestkit.h"
#include "tests/support/Pricefixtures.h"

namespace {

using qm::test::Key;

class LongPriceTest : public testing::Test {
  protected:
    void SetUp() override
    {
        InitLongPriceData();
        SetLongPriceLink(&link_);
        LinkLoginStatus[kLinkLongPrice] = LinkStatus::LoggedIn;
    }
    // The link is unset before link_ is destroyed, as the store keeps a bare pointer to it; the
    // login status is global and would otherwise carry over into the next test.
    void TearDown() override
    {
        LinkLoginStatus[kLinkLongPrice] = LinkStatus::Idle;
        SetLongPriceLink(nullptr);
        FreeLongPriceData();
    }
    static void Offer(const char* code, bool begin, bool end)
    {
        // An assertion in a helper ends only the helper, so the test itself goes on after a
        // failure here.
        TMsgData body;
        ASSERT_EQ(body.PutBinary(tag::ProdCode, code, static_cast<uint32_t>(std::strlen(code))), 0);
        ASSERT_EQ(body.PutUInt8(tag::Decimals, 2), 0);
        ASSERT_EQ(body.PutUInt8(tag::Begin, begin), 0);
        ASSERT_EQ(body.PutUInt8(tag::End, end), 0);
        ASSERT_EQ(OnLongPriceProductBody(body.Buffer(), body.WritePos(), TMsgData::kBinary), 0);
    }
    static void Book(const std::vector<uint8_t>& bytes, bool relative = true)
    {
        ASSERT_EQ(
            OnOrderbookBody(bytes.data(), static_cast<uint32_t>(bytes.size()), TMsgData::kBinary, relative),
            0);
    }

    qm::test::RecordingPriceLink link_;
};

TEST_F(LongPriceTest, ProductBurstReplacesTheOfferedList)
{
    qm::test::RecordingQpcUpward upward;
    Offer("OLD", true, true);
    Offer("HSIZ6", true, false);
    EXPECT_EQ(LongPriceListComplete, 0);
    Offer("MHIZ6", false, true);
    EXPECT_EQ(LongPriceListComplete, 1);
    // Two bursts have ended: OLD alone, with both flags in one body, and the pair HSIZ6 and MHIZ6.
    EXPECT_EQ(upward.longPriceReady, 2);
    EXPECT_EQ(OrderbookList->Count(), 2);
    EXPECT_EQ(OrderbookList->FindRecord(Key("OLD")), nullptr);
    EXPECT_EQ(OrderbookList->FindRecord(Key("HSIZ6"))->Decimals, 2);
}

TEST_F(LongPriceTest, RelativeBookFixtureKeepsTheDecimalsAndBuildsBothViews)
{
    Offer("HSIZ6", true, true);
    Book(qm::testsupport::kRelativeBook);
    const TOrderbookData* book = OrderbookList->FindRecord(Key("HSIZ6"));
    ASSERT_NE(book, nullptr);
    ASSERT_EQ(book->Count, 3);
    // The book handler reads no decimals, so the 2 can only come from Offer.
    EXPECT_EQ(book->Decimals, 2);
    EXPECT_EQ(book->Entries[0].Price, 9999);
    EXPECT_EQ(book->Entries[1].Price, 10000);
    EXPECT_EQ(book->Entries[2].Price, 10001);
    EXPECT_EQ(book->Entries[2].Quantity, -200);

    auto view = std::make_unique<TOrderbookView>();
    ASSERT_EQ(BuildOrderbookLevels("HSIZ6", *view), 0);
    ASSERT_EQ(view->BidCount, 2);
    ASSERT_EQ(view->AskCount, 1);
    EXPECT_EQ(view->Bid[1].MarkedQuantity[0], 500);
    EXPECT_EQ(view->Ask[0].Quantity[0], 200);
    EXPECT_EQ(BuildOrderbookLevels("NONE", *view), kListNotFound);
}

TEST_F(LongPriceTest, AggregatedViewBandsByQuantityAndSortsEachSide)
{
    // (10.00, +500), (10.00, +300), (10.10, -200), (10.05, +1500) with limits 400 and 1000.
    const std::vector<uint8_t> bytes = {
        0x10, 0x00, 0x01, 0x00, 'Q',  0x3F, 0x00, 0x02, 0x00, 0x04, 0x00, 0x2D, 0x01,
        0x18, 0x00, 0xE8, 0x03, 0xF4, 0x01, 0x00, 0x00, 0xE8, 0x03, 0x2C, 0x01, 0x01,
        0x00, 0xF2, 0x03, 0x38, 0xFF, 0x00, 0x00, 0xED, 0x03, 0xDC, 0x05, 0x00, 0x00,
    };
    // The bytes are tag, length and value, low byte first: tag 16 holds Q, tag 63 the count 4, and
    // tag 301 its 24 bytes, six per entry. 0xFF38 is -200. Nobody offered Q, so the handler adds
    // it.
    Book(bytes, false);
    auto view = std::make_unique<TOrderbookView>();
    ASSERT_EQ(BuildOrderbook("Q", *view, 400, 1000), 0);
    ASSERT_EQ(view->BidCount, 2);
    EXPECT_EQ(view->Bid[0].Price, 1005); // highest bid first
    EXPECT_EQ(view->Bid[0].Quantity[2], 1500);
    // The two entries at 1000 share one level but not a band: 300 is within 400, while 500 is only
    // within 1000.
    EXPECT_EQ(view->Bid[1].Price, 1000);
    EXPECT_EQ(view->Bid[1].Quantity[0], 300);
    EXPECT_EQ(view->Bid[1].EntryCount[0], 1);
    EXPECT_EQ(view->Bid[1].MarkedQuantity[0], 300);
    EXPECT_EQ(view->Bid[1].Quantity[1], 500);
    EXPECT_EQ(view->Bid[1].EntryCount[1], 1);
    ASSERT_EQ(view->AskCount, 1);
    EXPECT_EQ(view->Ask[0].Quantity[0], 200);
}

TEST_F(LongPriceTest, EntryCountIsCutToTheBookAndEntriesTheFieldLacksAreEmpty)
{
    std::vector<uint8_t> bytes = {0x10, 0x00, 0x01, 0x00, 'C',  0x3F, 0x00, 0x02,
                                  0x00, 0xFF, 0x7F, 0x2D, 0x01, 0x0C, 0x00};
    const uint8_t entries[] = {0xFF, 0x7F, 0x01, 0x00, 0x00, 0x00, 0x00, 0x80, 0xFF, 0xFF, 0x00, 0x00};
    bytes.insert(bytes.end(), entries, entries + sizeof entries);
    // The field has 12 bytes, two entries, and there is no tag 303, so the base is 0. The steps
    // are 32767 and -32768, the two extremes.
    Book(bytes);
    const TOrderbookData* book = OrderbookList->FindRecord(Key("C"));
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->Count, kOrderbookEntries); // 32767 announced, two carried
    EXPECT_EQ(book->Entries[0].Price, INT32_MAX);
    EXPECT_EQ(book->Entries[1].Price, INT32_MIN);
    EXPECT_EQ(book->Entries[2].Quantity, 0); // no side: the views skip it
}

TEST_F(LongPriceTest, SubscriptionsSendOnceAndTheEleventhIsRefused)
{
    for (int i = 0; i < 11; ++i)
        SubscribeLongPrice(("P" + std::to_string(i)).c_str());
    // A second subscription to P0 raises its count to 2 and must not cause a second message.
    SubscribeLongPrice("P0");
    SendLongPriceRequests();
    EXPECT_EQ(link_.Take().size(), 10u);
    EXPECT_EQ(LongPriceRefCount("P10"), 0);
    EXPECT_EQ(LongPriceRefCount("P0"), 2);
    ReleaseLongPrice("P0");
    SendLongPriceRequests();
    EXPECT_TRUE(link_.Take().empty());
    // Only the last release leads to a message; the row outlives it by one call, hence the extra
    // send before the count is 9.
    ReleaseLongPrice("P0");
    SendLongPriceRequests();
    EXPECT_EQ(link_.Take(), std::vector<std::string>{"4108 P0"});
    SendLongPriceRequests();
    EXPECT_EQ(LongPriceReqList->Count(), 9);

    ResetLongPriceRequests(); // a new server: everything held is asked again
    SendLongPriceRequests();
    EXPECT_EQ(link_.Take().size(), 9u);
}

TEST_F(LongPriceTest, NothingIsSentBeforeTheLoginAndAFirstSubscriptionClearsTheBook)
{
    Offer("HSIZ6", true, true);
    Book(qm::testsupport::kRelativeBook);
    // The login is still unanswered in this state, so the subscription is held back and goes out
    // once the status changes.
    LinkLoginStatus[kLinkLongPrice] = LinkStatus::LoginSent;
    SubscribeLongPrice("HSIZ6");
    EXPECT_EQ(OrderbookList->FindRecord(Key("HSIZ6"))->Count, 0);
    SendLongPriceRequests();
    EXPECT_TRUE(link_.Take().empty());
    LinkLoginStatus[kLinkLongPrice] = LinkStatus::LoggedIn;
    SendLongPriceRequests();
    EXPECT_EQ(link_.Take(), std::vector<std::string>{"4107 HSIZ6"});
}

} // namespace
