/*
 * Runs the alerts on the real node list, margin list and user settings, with the outside replaced.
 * The link records requests instead of sending them, one recorder takes both pop-ups and sounds,
 * and a fake clock moves only when told to. A typical test adds a node or loads it from settings,
 * feeds margin replies to FIAlertCheckAcc and compares the recorded alerts with the node's state.
 * The fixture builds the lists before a test and erases the settings after it.
 */
#include "dealer/Fialert.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/Clock.h"
#include "core/Commonio.h"
#include "core/Msgdata.h"
#include "core/Options.h"
#include "core/Regini.h"
#include "core/Wiretags.h"
#include "dealer/Accmgndata.h"
#include "links/Clicall.h"
#include "links/Mcclink.h"
#include "links/Replymsg.h"
#include "tests/support/Programstate.h"

namespace {

// "5004 A1 0" for each account margin request.
class FIRequestLink : public TMccLink {
  public:
    std::vector<std::string> sent;

  protected:
    // Sits below the request's own encoding, so what is recorded was read back from the real
    // message body. Returning 0 reports the send as successful.
    int32_t Transmit(uint16_t id, uint8_t, const void* payload, int32_t length) override
    {
        const TMsgData body(payload, static_cast<uint32_t>(length));
        char account[17] = {};
        // Differs from the 0 the test expects, so that a 0 in the text is one taken from the
        // message.
        int8_t flag = -1;
        body.GetBytes(3, account, 16);
        body.GetNthInt8(tag::Flag, 0, &flag);
        sent.push_back(std::to_string(id) + " " + account + " " + std::to_string(flag));
        return 0;
    }
};

// The pop-ups ("caption|text") and the sounds an alert gives.
class FIAlertRecorder final : public qm::TCommonioHost, public TReplyMsgHost {
  public:
    void QueuePopup(const std::string& text, const std::string& caption) override
    {
        popups.push_back(caption + "|" + text);
    }
    void PlaySound(TSoundIndex sound) override { sounds.push_back(sound); }
    std::vector<std::string> popups;
    std::vector<TSoundIndex> sounds;
};

// For a reply it matters only that the time is not 0, which stands for a NAV not computed. The
// fake clock starts at the same value.
constexpr int32_t kComputed = 1767225600;

// A reply counts as computed unless the caller passes an update time of 0.
TAccMgnData NavReply(const char* account, double nav, int32_t updateTime = kComputed)
{
    TAccMgnData r{};
    std::memcpy(r.AccNo, account, strnlen(account, 16));
    r.NetAssetValue = nav;
    r.UpdateTime = updateTime;
    return r;
}

class FIAlerts : public qm::testsupport::ProgramStateTest {
  protected:
    void SetUp() override
    {
        // The settings go under a user of the tests' own, whose alert section TearDown erases.
        SetRegRoot("quelmont");
        SetRegUser("fialerts@test");
        ASSERT_EQ(AccMgnInit(), 0);
        ASSERT_EQ(FIAlertCreate(), 0);
        // FIAlertFree drops only the list and leaves the options as they are, so they are switched
        // on here for tests that turn them off.
        FIAlertStore->sound = true;
        FIAlertStore->msg = true;
        // The global pointer refers to a member of the fixture, so TearDown must clear it before
        // the fixture is gone.
        MccLink = &link_;
        commonio_ = qm::CommonioHost.Install(recorder_);
        reply_ = ReplyMsgHost.Install(recorder_);
    }
    void TearDown() override
    {
        reply_.Release();
        commonio_.Release();
        MccLink = nullptr;
        FIAlertFree();
        AccMgnFree();
        TRegIniPtr ini = OpenUserIni();
        ini->EraseSection("FinaInspector");
        EXPECT_TRUE(CloseIni(std::move(ini)));
        SetRegUser("");
    }
    // Returns a copy, which does not follow later replies; the tests call it again after a check
    // to see the new state.
    static TFIAlertData Node(int32_t index) { return *FIAlertList()->At(index); }
    // The node's settings as a previous session left them.
    static void WriteNodes(const std::vector<std::pair<std::string, std::string>>& nodes, int32_t count,
                           int32_t status = 0)
    {
        TRegIniPtr ini = OpenUserIni();
        ini->EraseSection("FinaInspector");
        // The count is given apart from the nodes so that a test can claim more entries than were
        // written.
        ini->WriteInteger("FinaInspector", "Count", count);
        for (size_t i = 0; i < nodes.size(); ++i) {
            const std::string section = "FinaInspector\\AlertNode" + std::to_string(i);
            ini->WriteString(section, "AccNo", nodes[i].first);
            ini->WriteString(section, "AlertNAV", nodes[i].second);
            ini->WriteInteger(section, "AlertStatus", status);
        }
        ASSERT_TRUE(CloseIni(std::move(ini)));
    }

    qm::FakeClock clock_{kComputed};
    // Declared after the clock it puts in place, and therefore destroyed before it.
    qm::ScopedClock scoped_{clock_};
    FIRequestLink link_;
    FIAlertRecorder recorder_;
    qm::SeamToken commonio_;
    qm::SeamToken reply_;
};

// The replies are fed in order to one node watching for 1,000,000; `alerts` is the total expected
// after the last of them.
struct NavCase {
    const char* name;
    std::vector<std::pair<double, int32_t>> replies; // NAV, UpdateTime
    int alerts;
};

TEST_F(FIAlerts, RepliesAlertOnceAtOrBelowTheValueOnceComputed)
{
    // Equality is enough for an alert, a cent more is not. In the last case 950,000 alerts and
    // sets Rearm to 0, so the rise to 1,200,000 does not arm the node again and the fall to
    // 900,000 stays silent.
    const NavCase cases[] = {
        {"equal", {{1000000.00, kComputed}}, 1},
        {"a cent above", {{1000000.01, kComputed}}, 0},
        {"not computed yet", {{0, 0}, {900000, 0}}, 0},
        {"computed later", {{900000, 0}, {900000, kComputed}}, 1},
        {"silent after the alert, whatever the NAV does",
         {{950000, kComputed}, {800000, kComputed}, {1200000, kComputed}, {900000, kComputed}},
         1},
    };
    for (const NavCase& c : cases) {
        ASSERT_EQ(FIAlertAdd("A1", 1000000), 0);
        recorder_.popups.clear();
        for (const auto& [nav, time] : c.replies)
            FIAlertCheckAcc(NavReply("A1", nav, time));
        EXPECT_EQ(static_cast<int>(recorder_.popups.size()), c.alerts) << c.name;
        EXPECT_EQ(static_cast<int>(recorder_.sounds.size()), c.alerts) << c.name;
        // The latest NAV is kept in the node whether or not the reply led to an alert.
        EXPECT_EQ(Node(0).NAV, c.replies.back().first) << c.name;
        // The node goes before the next case, so each case starts with one that has not alerted
        // and stands at index 0.
        EXPECT_EQ(FIAlertDelete(Node(0).FinanInspectorNo), 0);
        recorder_.sounds.clear();
    }
}

TEST_F(FIAlerts, TheAlertSaysWhichAccountFellBelowWhatAndPlaysTheConfirmSound)
{
    Alerts.ConfirmSound = false; // played whatever the order confirmations do
    ASSERT_EQ(FIAlertAdd("A1", 1000000), 0);
    // Same value, other account: only the account comparison keeps this node from alerting.
    ASSERT_EQ(FIAlertAdd("A2", 1000000), 0);
    FIAlertCheckAcc(NavReply("A1", 950000));
    ASSERT_EQ(recorder_.popups.size(), 1u);
    EXPECT_EQ(recorder_.popups[0],
              "Financial Inspector|NAVBelow or EqualAlert Value\n Acc: A1\n Alert Value: "
              "1,000,000.00\n NAV: 950,000.00");
    EXPECT_EQ(recorder_.sounds, (std::vector<TSoundIndex>{sndConfirm}));
    EXPECT_EQ(Node(0).AlertStatus, 1);
    EXPECT_EQ(Node(1).AlertStatus, 0) << "another account's node";

    FIAlertStore->sound = false;
    FIAlertStore->msg = false;
    // Changing the value clears the first alert, so the unchanged NAV of 950,000 alerts again
    // below 990,000. With both options off the only trace is the node's status.
    ASSERT_EQ(FIAlertChange(Node(0).FinanInspectorNo, 990000), 0);
    FIAlertCheckAcc(NavReply("A1", 950000));
    EXPECT_EQ(recorder_.popups.size(), 1u);
    EXPECT_EQ(recorder_.sounds.size(), 1u);
    EXPECT_EQ(Node(0).AlertStatus, 1) << "alerted without sound or message";
}

TEST_F(FIAlerts, AChangedValueAlertsAgain)
{
    ASSERT_EQ(FIAlertAdd("A1", 1000000), 0);
    FIAlertCheckAcc(NavReply("A1", 900000));
    const int32_t number = Node(0).FinanInspectorNo;
    // The first alert left Rearm at 0, so this shows that a new value alone brings the node back:
    // 850,000 is above 800,000 and silent, 800,000 itself alerts.
    EXPECT_EQ(FIAlertChange(number, 800000), 0);
    EXPECT_EQ(Node(0).AlertStatus, 0);
    FIAlertCheckAcc(NavReply("A1", 850000));
    EXPECT_EQ(recorder_.popups.size(), 1u) << "above the new value";
    FIAlertCheckAcc(NavReply("A1", 800000));
    EXPECT_EQ(recorder_.popups.size(), 2u);
    // No node has the first number; a negative one is refused before any lookup.
    EXPECT_EQ(FIAlertChange(number + 100, 1), -1);
    EXPECT_EQ(FIAlertChange(-1, 1), -1);
}

TEST_F(FIAlerts, ANodeLoadedAsAlertedRearmsOnlyAfterItsNavRose)
{
    ASSERT_EQ(FIAlertAdd("A1", 1000000), 0);
    FIAlertCheckAcc(NavReply("A1", 900000));
    ASSERT_EQ(recorder_.popups.size(), 1u);
    // Saving keeps AlertStatus 1 and loading sets Rearm to 1. The reply of 900,000 then changes
    // nothing, 1,100,000 clears both, and 990,000 finds the node ready to alert.
    FIAlertSave();
    FIAlertLoad(); // the next login
    ASSERT_EQ(FIAlertList()->Count(), 1);
    EXPECT_EQ(Node(0).AlertStatus, 1);
    FIAlertCheckAcc(NavReply("A1", 900000));
    EXPECT_EQ(recorder_.popups.size(), 1u) << "still below: nothing";
    FIAlertCheckAcc(NavReply("A1", 1100000));
    EXPECT_EQ(Node(0).AlertStatus, 0);
    FIAlertCheckAcc(NavReply("A1", 990000));
    EXPECT_EQ(recorder_.popups.size(), 2u);
}

TEST_F(FIAlerts, SaveAndLoadKeepTheNodesAndOptionsWithNewNumbers)
{
    ASSERT_EQ(FIAlertAdd("A1", 1000000), 0);
    ASSERT_EQ(FIAlertAdd("A2", 2500000.25), 0);
    const int32_t lastNumber = Node(1).FinanInspectorNo;
    FIAlertStore->sound = false;
    FIAlertSave();
    // Set against the saved value, so that the false found after loading can only have come from
    // the settings.
    FIAlertStore->sound = true;
    FIAlertLoad();
    ASSERT_EQ(FIAlertList()->Count(), 2);
    EXPECT_STREQ(Node(1).AccNo, "A2");
    EXPECT_EQ(Node(1).AlertNAV, 2500000.25);
    // Numbering continues across the load: with 1 and 2 in use before it, the nodes would come
    // back as 3 and 4.
    EXPECT_GT(Node(0).FinanInspectorNo, lastNumber);
    EXPECT_FALSE(FIAlertStore->sound);
    EXPECT_TRUE(FIAlertStore->msg);
}

TEST_F(FIAlerts, LoadSkipsEmptyAccountsAndValuesThatAreNoNumber)
{
    // Five entries under a count of 7: places 5 and 6 read as empty accounts and are skipped like
    // the second entry. The empty value of A4 is refused as "abc" is, while "5e3" is a number.
    WriteNodes({{"A1", "1000"}, {"", "2000"}, {"A3", "abc"}, {"A4", ""}, {"A5", "5e3"}}, 7);
    FIAlertLoad();
    ASSERT_EQ(FIAlertList()->Count(), 2);
    EXPECT_STREQ(Node(0).AccNo, "A1");
    // Skipped entries leave no gap, so the fifth entry becomes the second node.
    EXPECT_STREQ(Node(1).AccNo, "A5");
    EXPECT_EQ(Node(1).AlertNAV, 5000);
}

TEST_F(FIAlerts, TheListHoldsAHundredNodes)
{
    for (int i = 0; i < kFIAlertCapacity; ++i)
        ASSERT_EQ(FIAlertAdd(("A" + std::to_string(i)).c_str(), 1), 0);
    // The hundred nodes are A0 to A99, so this is the first one too many; the searches below show
    // that it left nothing behind.
    EXPECT_EQ(FIAlertAdd("A100", 1), -1);
    EXPECT_EQ(FIAlertList()->Count(), kFIAlertCapacity);
    EXPECT_EQ(FIAlertFindAcc("A99"), 0);
    EXPECT_EQ(FIAlertFindAcc("A100"), -1);
}

TEST_F(FIAlerts, EverySecondTheWatchedAccountsWithoutAMarginRecordAreAskedFor)
{
    ASSERT_EQ(FIAlertAdd("A1", 1), 0);
    ASSERT_EQ(FIAlertAdd("A2", 1), 0);
    // Only the account is filled in. That a record exists is enough to stop the requests for A2;
    // its figures play no part.
    TAccMgnData known{};
    std::memcpy(known.AccNo, "A2", 2);
    ASSERT_EQ(AccMgnList->AddRecord(known), 0);
    FIAlertPoll();
    // The clock has not moved since the first poll, which was due at once, so this one sends
    // nothing.
    FIAlertPoll();
    EXPECT_EQ(link_.sent, (std::vector<std::string>{"5004 A1 0"}));
    // A1 still has no margin record after the second has passed, so it is asked for again.
    clock_.AdvanceSeconds(1);
    FIAlertPoll();
    EXPECT_EQ(link_.sent.size(), 2u);
}

} // namespace
