/*
 * Runs the blotter store through its public functions, with the fixture installed as the store's
 * host, so announcements, download starts and follow-up requests land in plain members that a test
 * can compare. SetUp gives a test an empty store and TearDown frees it. The start-up load moves on
 * in polls and in the download's answer, so the load tests set the window and account data flags
 * first, then poll, and hand in the answer themselves. Entries arrive through Add, by a direct
 * call, or as a downloaded list.
 */
#include "accounts/Tradeblotter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// Fields not named here stay zero from the braces. strncpy fills the rest of a field with zeros
// and writes no terminator when the text takes the full width, which is the form the store's own
// fixed fields have.
TAccOrder Order(const char* product, const char* gateway = "", const char* ref = "")
{
    TAccOrder order{};
    std::strncpy(order.ProdCode, product, sizeof order.ProdCode);
    std::strncpy(order.Code548, gateway, sizeof order.Code548);
    std::strncpy(order.Ref, ref, sizeof order.Ref);
    order.BuySell = 'B';
    return order;
}

// The fixture answers for the windows and the download: it records what the
// store asks and starts and sends with success.
class TradeBlotterTest : public ::testing::Test, public TTradeBlotterHost {
  protected:
    qm::SeamToken tradeBlotterToken_;
    void SetUp() override
    {
        // The host goes in before the store is created and is released after the store is freed,
        // so the fixture answers for the store's whole life.
        tradeBlotterToken_ = TradeBlotterHost.Install(*this);
        ASSERT_EQ(TradeBlotterCreate(), 0);
    }
    void TearDown() override
    {
        TradeBlotterFree();
        tradeBlotterToken_.Release();
    }
    void AnnounceRow(int32_t index, int newRow) override { announced.emplace_back(index, newRow); }
    // Success moves the load to its waiting state; no answer follows by itself, because
    // PollDownload keeps its empty default.
    bool StartDownload() override
    {
        ++downloads;
        return true;
    }
    void AbortDownload() override { ++aborts; }
    bool SendFollowUp(int32_t since) override
    {
        followUps.push_back(since);
        return true;
    }
    // Read at the time of the call, so a test can change the right between polls.
    bool HasBlotterRight() override { return right; }
    // Time and AE are fixed, so entries made here differ just in number, version, account and
    // order.
    void Add(int32_t id, int32_t version, bool notify, const char* account = "ACC1",
             const TAccOrder& order = Order("HSIZ6"))
    {
        TradeBlotterAddOrUpdate(id, version, 1700000000, account, "AE01", order, notify);
    }

    // Row index and new-row flag, in the order of the calls.
    std::vector<std::pair<int32_t, int>> announced;
    std::vector<int32_t> followUps;
    int downloads = 0;
    int aborts = 0;
    bool right = true;
};

// With notify set, the push reports row 0 with flag 0 straight away. The poll then reports the
// same row with flag 1, and a second poll adds nothing, because the row already counts as
// notified.
TEST_F(TradeBlotterTest, SinglePushIsAnnouncedAtOnceAsChangedAndAtTheNextPollAsNew)
{
    Add(500, 1, true);
    EXPECT_EQ(announced, (std::vector<std::pair<int32_t, int>>{{0, 0}}));
    TradeBlotterPoll();
    EXPECT_EQ(announced, (std::vector<std::pair<int32_t, int>>{{0, 0}, {0, 1}}));
    TradeBlotterPoll();
    EXPECT_EQ(announced.size(), 2u);
}

TEST_F(TradeBlotterTest, OnlyAHigherVersionReplacesTheEntry)
{
    Add(7, 5, false, "ACC1");
    // The cases share one entry that starts at version 5, so their order matters: 6 must come
    // last, since it raises the stored version.
    const struct {
        int32_t version;
        bool replaced;
    } cases[] = {{5, false}, {4, false}, {6, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        announced.clear();
        Add(7, c.version, true, "ACC2", Order("00005"));
        // Taking the flag also clears it, so a replacement in one case can't show up in the next.
        EXPECT_EQ(TradeBlotterTakeReplaced(), c.replaced);
        EXPECT_EQ(announced.size(), c.replaced ? 1u : 0u);
    }
    ASSERT_EQ(TradeBlotterCount(), 1);
    const TTradeBlotter* entry = TradeBlotterAt(0);
    EXPECT_EQ(entry->Version, 6);
    EXPECT_EQ(std::string(entry->AccNo), "ACC2");
    EXPECT_STREQ(entry->Order.ProdCode, "00005");
}

TEST_F(TradeBlotterTest, FullSixteenCharacterFieldsStayWithinTheirPlace)
{
    Add(1, 1, false, "ABCDEFGHIJKLMNOPQRST");
    const TTradeBlotter* entry = TradeBlotterAt(0);
    // Twenty letters go in and sixteen stay, which leaves no room for a terminator. The length
    // must therefore be given here, while the short AE number can be read as an ordinary C string.
    EXPECT_EQ(std::string(entry->AccNo, 16), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(std::string(entry->AENo), "AE01");
}

TEST_F(TradeBlotterTest, AfterAResetTheNextPollAnnouncesFromTheFirstRow)
{
    Add(1, 1, false);
    Add(2, 1, false);
    TradeBlotterPoll();
    ASSERT_EQ(TradeBlotterNotifiedCount(), 2);
    // Two rows were notified before the reset. If that count stayed at 2, the single new row 0
    // would look as if it had been announced already.
    TradeBlotterReset();
    Add(3, 1, false);
    announced.clear();
    TradeBlotterPoll();
    EXPECT_EQ(announced, (std::vector<std::pair<int32_t, int>>{{0, 1}}));
    EXPECT_EQ(TradeBlotterAt(0)->BlotterId, 3);
}

TEST_F(TradeBlotterTest, StartUpLoadWaitsForRightWindowAndAccountData)
{
    const struct {
        const char* what;
        bool right, window, loaded;
    } blocked[] = {
        {"no window yet", true, false, true},
        {"no account data", true, true, false},
        {"no blotter right", false, true, true},
    };
    for (const auto& c : blocked) {
        SCOPED_TRACE(c.what);
        // Freeing and creating the store again clears the window and account data flags that the
        // case before may have set.
        TradeBlotterFree(); // the flags back to start
        ASSERT_EQ(TradeBlotterCreate(), 0);
        right = c.right;
        if (c.window)
            TradeBlotterSetWindowSeen();
        if (c.loaded)
            TradeBlotterSetAccountDataLoaded();
        // Polled twice to show that the load stays idle and doesn't merely start one poll late.
        TradeBlotterPoll();
        TradeBlotterPoll();
        EXPECT_EQ(downloads, 0);
        EXPECT_EQ(TradeBlotterLoadState(), kBlotterLoadIdle);
        Add(9, 1, true); // pushes are stored all the same
        EXPECT_EQ(TradeBlotterCount(), 1);
    }
}

TEST_F(TradeBlotterTest, DownloadAnswerReplacesTheStoreAndAsksForLaterChanges)
{
    TradeBlotterSetWindowSeen();
    TradeBlotterSetAccountDataLoaded();
    TradeBlotterPoll();
    ASSERT_EQ(downloads, 1);
    ASSERT_EQ(TradeBlotterLoadState(), kBlotterLoadWaiting);
    // Pushed while the load waits for its answer. The count of 2 below leaves room for numbers 10
    // and 11 alone, so the answer must have removed this entry.
    Add(99, 1, false);
    std::vector<TTradeBlotter> answer(3);
    const int32_t ids[] = {10, 11, 10}; // a duplicate line
    for (size_t i = 0; i < answer.size(); ++i) {
        answer[i] = {};
        answer[i].BlotterId = ids[i];
        answer[i].Version = 1;
        // The times run from 1700000000 to 1700000002. The latest stands on the second line for
        // number 10, and the follow-up is expected to ask from that time even though the line adds
        // no row.
        answer[i].UpdateTime = 1700000000 + static_cast<int32_t>(i);
    }
    TradeBlotterDownloadAnswer(answer);
    EXPECT_EQ(TradeBlotterCount(), 2);
    EXPECT_EQ(followUps, std::vector<int32_t>{1700000002});
    announced.clear();
    TradeBlotterPoll();
    EXPECT_TRUE(announced.empty()) << "downloaded entries are not announced again";
    EXPECT_EQ(TradeBlotterLoadState(), kBlotterLoadDone);
}

TEST_F(TradeBlotterTest, AnswerArrivingAfterTheTimeOutIsIgnored)
{
    TradeBlotterSetWindowSeen();
    TradeBlotterSetAccountDataLoaded();
    TradeBlotterPoll();
    TradeBlotterDownloadFailed(); // as the time-out does: the follow-up goes instead
    // This poll sends the follow-up and the next one ends the load, so the late answer below meets
    // a finished load.
    TradeBlotterPoll();
    ASSERT_EQ(followUps.size(), 1u);
    TradeBlotterPoll();
    ASSERT_EQ(TradeBlotterLoadState(), kBlotterLoadDone);
    Add(5, 1, false);
    // The answer holds one zeroed entry. If it were taken, it would push out number 5 and send a
    // second follow-up.
    TradeBlotterDownloadAnswer(std::vector<TTradeBlotter>(1));
    EXPECT_EQ(TradeBlotterCount(), 1);
    EXPECT_EQ(TradeBlotterAt(0)->BlotterId, 5);
    EXPECT_EQ(followUps.size(), 1u);
}

TEST_F(TradeBlotterTest, CollectorsGiveDistinctValuesInRecordOrder)
{
    // A value that is there beforehand shows that the collectors append and don't clear the list.
    std::vector<std::string> gateways{"kept"};
    TradeBlotterCollectGateways(gateways);
    EXPECT_EQ(gateways, std::vector<std::string>{"kept"}) << "an empty store adds nothing";

    Add(1, 1, false, "ACC2", Order("HSIZ6"));
    Add(2, 1, false, "ACC1", Order("00005", "", "R1"));
    Add(3, 1, false, "ACC2", Order("HSIZ6"));
    gateways.clear();
    TradeBlotterCollectGateways(gateways);
    // None of the three orders has a gateway, so they share a single placeholder value.
    EXPECT_EQ(gateways, std::vector<std::string>{"Empty Gateway"});
    std::vector<std::string> refs;
    TradeBlotterCollectRefs(refs);
    EXPECT_EQ(refs, (std::vector<std::string>{"Empty Ref", "R1"}));
    std::vector<std::string> accounts, products;
    // The null lists in the middle are skipped, while the two outer ones are still filled.
    TradeBlotterCollectFilterValues(&accounts, nullptr, nullptr, &products);
    EXPECT_EQ(accounts, (std::vector<std::string>{"ACC2", "ACC1"}));
    EXPECT_EQ(products, (std::vector<std::string>{"HSIZ6", "00005"}));
    std::vector<uint16_t> sides;
    TradeBlotterCollectSides(sides);
    EXPECT_EQ(sides, std::vector<uint16_t>{'B'});
}

TEST_F(TradeBlotterTest, DatesOfEntriesWithoutTimeCollectAsNot)
{
    TradeBlotterAddOrUpdate(1, 1, 0, "ACC1", "", Order("A"), false);
    TradeBlotterAddOrUpdate(2, 1, 0, "ACC1", "", Order("A"), false);
    // In UTC this time is still 14 November, 22:13, so the expected date shows that days are
    // counted in Hong Kong time. The two entries with time 0 share one "Not".
    TradeBlotterAddOrUpdate(3, 1, 1700000000, "ACC1", "", Order("A"), false); // 2023-11-15 06:13 HKT
    std::vector<std::string> dates;
    TradeBlotterCollectDates(dates);
    EXPECT_EQ(dates, (std::vector<std::string>{"Not", "2023/11/15"}));
}

} // namespace
