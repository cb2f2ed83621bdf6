/*
 * Drives the subscription store through its public calls and compares the messages recorded by the
 * test link, written as message number and code, with the expected ones. Calls such as
 * SubscribePrice change only the stored entries, so most tests follow them with Poll to see what
 * goes out. Connection, login state and send result are set by hand between polls to play out
 * failures and reconnects.
 */
#include "links/Pricereq.h"

#include "core/Langtext.h"
#include "core/Textids.h"
#include "links/Pricetestkit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qm::test::Key;
using qm::test::MakeProduct;
using Sent = std::vector<std::string>;

class Subscriptions : public qm::test::PriceStoreTest {
  protected:
    // Runs one poll and hands over what the link recorded since the last Take, so each message is
    // seen by one check only.
    Sent Poll()
    {
        PollPriceData();
        return link_.Take();
    }
};

TEST_F(Subscriptions, OneSubscribeForManyWindowsAndOneReleaseAfterTheLast)
{
    SubscribePrice("0700.HK", kPriceKindFull);
    // The lower-case spelling reaches the same entry: its count becomes 2 and only one 4107
    // follows.
    SubscribePrice("0700.hk", kPriceKindFull);
    EXPECT_EQ(Poll(), Sent{"4107 0700.HK"});
    EXPECT_EQ(Poll(), Sent{});
    ReleasePrice("0700.HK", kPriceKindFull);
    EXPECT_EQ(Poll(), Sent{});
    EXPECT_EQ(PriceRefCount("0700.HK"), 1);
    ReleasePrice("0700.HK", kPriceKindFull);
    // Count 0 with Subscribed set sends the release; the entry is still listed after this poll and
    // goes in the next.
    EXPECT_EQ(Poll(), Sent{"4108 0700.HK"});
    EXPECT_EQ(Poll(), Sent{});
    EXPECT_EQ(PriceReqList->Count(), 0); // removed by the clean-up after the release
}

TEST_F(Subscriptions, NothingIsSentBeforeTheLinkIsLoggedIn)
{
    // The link is up but not logged in, so the entry waits unsent instead of being dropped.
    LinkLoginStatus[kLinkPrice] = LinkStatus::LoginSent;
    SubscribePrice("0005.HK", kPriceKindFull);
    EXPECT_EQ(Poll(), Sent{});
    LinkLoginStatus[kLinkPrice] = LinkStatus::LoggedIn;
    EXPECT_EQ(Poll(), Sent{"4107 0005.HK"});
}

TEST_F(Subscriptions, ASubscriptionDiesWithItsConnectionWithoutARelease)
{
    SubscribePrice("0005.HK", kPriceKindFull);
    EXPECT_EQ(Poll(), Sent{"4107 0005.HK"});
    ReleasePrice("0005.HK", kPriceKindFull);
    // With the connection gone, the clean-up deletes the entry at count 0 although it is still
    // marked subscribed.
    link_.connected = false;
    EXPECT_EQ(Poll(), Sent{});
    EXPECT_EQ(PriceReqList->Count(), 0);
}

TEST_F(Subscriptions, AFailedSendIsTriedAgainAtTheNextPoll)
{
    SubscribePrice("0005.HK", kPriceKindFull);
    // The test link records a message even when it answers -1, so failed attempts show up in the
    // lists below.
    link_.result = -1;
    EXPECT_EQ(Poll(), Sent{"4107 0005.HK"});
    EXPECT_EQ(Poll(), Sent{"4107 0005.HK"});
    link_.result = 0;
    EXPECT_EQ(Poll(), Sent{"4107 0005.HK"});
    EXPECT_EQ(Poll(), Sent{});
    ReleasePrice("0005.HK", kPriceKindFull);
    link_.result = -1;
    EXPECT_EQ(Poll(), Sent{"4108 0005.HK"});
    link_.result = 0;
    EXPECT_EQ(Poll(), Sent{"4108 0005.HK"});
    EXPECT_EQ(Poll(), Sent{});
}

TEST_F(Subscriptions, AReconnectSendsEveryHeldSubscriptionAgain)
{
    SubscribePrice("0005.HK", kPriceKindFull);
    SubscribePrice("0700.HK", kPriceKindFull);
    SubscribePrice("0001.HK", kPriceKindFull);
    EXPECT_EQ(Poll().size(), 3u);
    // Now at count 0, so the reset deletes it and only the other two codes are sent after the
    // login.
    ReleasePrice("0001.HK", kPriceKindFull);
    // The login asks for a new price-server address, then logs in again.
    ResetPriceRequests();
    LinkLoginStatus[kLinkPrice] = LinkStatus::Connecting;
    EXPECT_EQ(Poll(), Sent{});
    LinkLoginStatus[kLinkPrice] = LinkStatus::LoggedIn;
    EXPECT_EQ(Poll(), (Sent{"4107 0005.HK", "4107 0700.HK"}));
}

TEST_F(Subscriptions, UpdateSequencesStartAfreshWhenThePriceLinkLogsIn)
{
    // A new server may count its updates from a lower number than the last.
    Add(MakeProduct("0005.HK"));
    // This poll takes note of the login, so the value set next is not wiped by a login seen for
    // the first time.
    Poll();
    FindProduct("0005.HK")->UpdateSeq = 5000;
    Poll();
    EXPECT_EQ(FindProduct("0005.HK")->UpdateSeq, 5000); // still the same login
    // The poll after this must see the link logged out; otherwise the later LoggedIn would not
    // count as a new login and 6000 would stay.
    LinkLoginStatus[kLinkPrice] = LinkStatus::Connected;
    Poll();
    FindProduct("0005.HK")->UpdateSeq = 6000;
    LinkLoginStatus[kLinkPrice] = LinkStatus::LoggedIn;
    Poll();
    EXPECT_EQ(FindProduct("0005.HK")->UpdateSeq, 0);
}

TEST_F(Subscriptions, TheFirstSubscriptionClearsStalePrices)
{
    TProduct& p = Add(MakeProduct("0005.HK", 3, 50, "HSBC"));
    p.BidPrice[0] = 60000;
    SubscribePrice("0005.HK", kPriceKindFull);
    EXPECT_EQ(FindProduct("0005.HK")->BidPrice[0], 0);
    // Stands for an update that came after the first subscription; the second one raises the count
    // from 1 to 2 and clears nothing.
    FindProduct("0005.HK")->BidPrice[0] = 61000;
    SubscribePrice("0005.HK", kPriceKindFull); // a second window keeps what is there
    EXPECT_EQ(FindProduct("0005.HK")->BidPrice[0], 61000);
    // Clearing the prices leaves the tick size of the product in place.
    EXPECT_EQ(FindProduct("0005.HK")->TickSize, 50);
}

TEST_F(Subscriptions, CallsThatDoNothing)
{
    SubscribePrice("0005.HK", 3); // another kind
    SubscribePrice("", kPriceKindFull);
    SetPriceLink(nullptr); // no price slot 1
    SubscribePrice("0700.HK", kPriceKindFull);
    EXPECT_EQ(PriceReqList->Count(), 0);
    EXPECT_EQ(RequestPriceSnapshot("0700.HK"), -1);
    SetPriceLink(&link_);
    // Releasing a code without an entry must not create one.
    ReleasePrice("NEVER", kPriceKindFull);
    EXPECT_EQ(PriceReqList->Count(), 0);
    EXPECT_EQ(RequestPriceSnapshot("0700.HK"), 0);
    // Taken without a poll, because a snapshot is sent directly by the call.
    EXPECT_EQ(link_.Take(), Sent{"4106 0700.HK"});
}

TEST_F(Subscriptions, ReleasingAnOptionReleasesTheUnderlyingItHolds)
{
    TOptionData* option = OptionList->AddKey(Key("HSI26000L6"));
    qm::CopyCode(option->UnderlyingCode, "HSIZ6");
    // Says that the option owns one reference on HSIZ6; the next line takes that reference by
    // hand.
    option->HoldsUnderlying = 1;
    SubscribePrice("HSIZ6", kPriceKindFull);
    SubscribePrice("HSI26000L6", kPriceKindFull);
    EXPECT_EQ(Poll().size(), 2u);
    ReleasePrice("HSI26000L6", kPriceKindFull);
    EXPECT_EQ(option->HoldsUnderlying, 0);
    EXPECT_EQ(PriceRefCount("HSIZ6"), 0);
    // Releases go out in list order, not in the order the counts reached 0: HSIZ6 was subscribed
    // first, though its count fell second.
    EXPECT_EQ(Poll(), (Sent{"4108 HSIZ6", "4108 HSI26000L6"}));
}

TEST_F(Subscriptions, ReplyResultReachesTheEntryAndTheProduct)
{
    Add(MakeProduct("0005.HK"));
    SubscribePrice("0005.HK", kPriceKindFull);
    SetPriceRequestResult("0005.HK", 3, -7); // another kind: ignored
    EXPECT_EQ(PriceReqList->At(0)->Replied, 0);
    // The lower-case code must find both the request entry and the product.
    SetPriceRequestResult("0005.hk", kPriceKindFull, -7);
    EXPECT_EQ(PriceReqList->At(0)->ReplyCode, -7);
    EXPECT_EQ(PriceReqList->At(0)->Replied, 1);
    EXPECT_EQ(FindProduct("0005.HK")->SubscribeResult, -7);
}

TEST_F(Subscriptions, ErrorRepliesAreShownOnlyWhenNegativeWithAText)
{
    struct TShown : TPriceRequestErrorSink {
        void ShowError(const std::string& title, const std::string& text) override
        {
            texts.push_back(title + ":" + text);
        }
        std::vector<std::string> texts;
    } sink;
    const qm::SeamToken sinkToken = PriceRequestErrorSink.Install(sink);
    std::vector<std::string>& shown = sink.texts;
    struct Case {
        const char* message;
        const char* product;
        int32_t type;
        int32_t code;
        const char* shownAs; // "" none
        const char* lastReply;
    };
    // The rows depend on their order, since LastReplyProduct carries over. The release for ABC and
    // the snapshot error leave XYZ in place, while DEF and GHI, both subscribe replies, replace it
    // although no error is shown for them.
    const Case cases[] = {
        {"No such product", "XYZ", 1, -3, "Request Price Error:No such product", "XYZ"},
        {"Not subscribed", "ABC", 2, -1, "Release Price Error:Not subscribed", "XYZ"},
        {"Too many", "", 0, -2, "Request Price Error:Too many", "XYZ"},
        {"", "DEF", 1, -1, "", "DEF"},
        {"Fine", "GHI", 1, 0, "", "GHI"},
    };
    for (const Case& c : cases) {
        shown.clear();
        ShowPriceRequestError(c.message, c.product, c.type, c.code);
        EXPECT_EQ(shown, c.shownAs[0] ? std::vector<std::string>{c.shownAs} : std::vector<std::string>{})
            << c.message;
        EXPECT_EQ(qm::CodeText(LastReplyProduct), c.lastReply) << c.message;
    }
    // The title is in the user's language; the server's text stays as sent.
    const int32_t language = CurrentLanguage();
    qm::testing::RestoreLanguage(LANG_TRADITIONAL);
    shown.clear();
    ShowPriceRequestError("No such product", "XYZ", 1, -3);
    // Put back before the comparison, which names its language outright and so does not depend on
    // the current one.
    qm::testing::RestoreLanguage(language);
    EXPECT_EQ(shown,
              std::vector<std::string>{std::string(FindLangText(LANG_TRADITIONAL, txt::RequestPriceError)) +
                                       ":No such product"});
}

} // namespace
