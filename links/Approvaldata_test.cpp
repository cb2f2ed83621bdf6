// The approval lists: kinds, actions and when the approval window opens.
#include <gtest/gtest.h>

#include "links/Tcctestkit.h" // first: it names ::testing inside qm

#include <string>
#include <vector>

#include "core/Options.h"
#include "core/Rights.h"
#include "links/Approvaldata.h"
#include "links/Clicall.h"
#include "links/Replymsg.h"

namespace {

using qm::test::MakeOrder;

// The dealer's approval windows.
struct TFakeApprovalHost : TApprovalHost, TApprovalWindows {
    std::string CurrentUserId() override { return "DEALER1"; }
    void PopupApprovalWindow(char kind) override { windows.push_back(kind); }

    std::vector<char> windows;
};

// Counts the new-approval sounds.
struct TApprovalSounds : TReplyMsgHost {
    void PlaySound(TSoundIndex sound) override
    {
        if (sound == sndNewApproval)
            ++count;
    }

    int count = 0;
};

class Approval : public ::testing::Test {
  protected:
    qm::SeamToken replyMsgToken_;
    qm::SeamToken approvalToken_;
    qm::SeamToken windowsToken_;
    // The sound option is switched on here, so the sound counts depend on rights and action alone.
    // One fake object serves both the session seam and the window seam.
    void SetUp() override
    {
        ASSERT_EQ(InitApprovalData(), 0);
        UserRights.Clear();
        Alerts.NewApprovalSound = true;
        replyMsgToken_ = ReplyMsgHost.Install(sounds);
        approvalToken_ = ApprovalHost.Install(approvals);
        windowsToken_ = ApprovalWindows.Install(approvals);
    }
    // Rights, alerts and window options are globals of the process; without the resets a test's
    // settings would reach the tests after it.
    void TearDown() override
    {
        windowsToken_.Release();
        approvalToken_.Release();
        replyMsgToken_.Release();
        FreeApprovalData();
        UserRights.Clear();
        Alerts = {};
        WindowOptions = {};
    }
    // The account is fixed, so within one list the order number alone tells two keys apart.
    static void Push(uint8_t action, char kind, int32_t orderNo, bool begin = false)
    {
        UpdateApproval(action, begin, false, kind, "ACC1", MakeOrder("HSIF6", 'B', 1, 20000, orderNo), 1500.0,
                       "over limit");
    }

    TApprovalSounds sounds;
    TFakeApprovalHost approvals;
};

TEST_F(Approval, KindsFillTheirListsAndActionsApplyByKey)
{
    Push(1, 'O', 1);
    Push(1, 'C', 2);
    Push(1, 'U', 3);
    Push(1, 'X', 4); // not an approval kind
    // An assertion that stops the test, because the record at index 0 is dereferenced below.
    ASSERT_EQ(ApprovalList(1)->Count(), 1);
    EXPECT_EQ(ApprovalList(2)->Count(), 2);
    const TApprovalData& kept = *ApprovalList(1)->At(0);
    EXPECT_STREQ(kept.AccNo, "ACC1");
    EXPECT_EQ(kept.OrderNo, 1);
    EXPECT_EQ(kept.Amount, 1500.0);
    EXPECT_STREQ(kept.Reason, "over limit");

    Push(2, 'O', 9); // an update of an absent key adds it
    EXPECT_EQ(ApprovalList(1)->Count(), 2);
    // Leaves the record that the update added, order 9, and moves it to index 0.
    Push(3, 'O', 1);
    ASSERT_EQ(ApprovalList(1)->Count(), 1);
    EXPECT_EQ(ApprovalList(1)->At(0)->OrderNo, 9);

    // List 2 held orders 2 ('C') and 3 ('U'). The begin of kind 'C' removes both before order 5
    // goes in, so one record remains, while list 1 keeps order 9.
    Push(1, 'C', 5, true); // begin: the kind's list starts again
    EXPECT_EQ(ApprovalList(2)->Count(), 1);
    EXPECT_EQ(ApprovalList(1)->Count(), 1);
}

TEST_F(Approval, TheWindowOpensForAttentionUnlessSwitchedOff)
{
    struct Case {
        const char* name;
        std::vector<Right> rights;
        bool notPopup;
        uint8_t action;
        char kind;
        std::vector<char> windows;
        int sounds;
    };
    const Case cases[] = {
        {"insert without bit 2 is not new", {Right::OrderApproval}, false, 1, 'O', {}, 0},
        {"insert with bit 2 sounds and opens",
         {Right::Administrator, Right::OrderApproval},
         false,
         1,
         'O',
         {'O'},
         1},
        {"update is always new", {Right::OrderApproval}, false, 2, 'O', {'O'}, 0},
        {"no attention without bit 11", {Right::Administrator}, false, 1, 'O', {}, 0},
        {"the second list needs bit 68",
         {Right::Administrator, Right::CashApproval},
         false,
         1,
         'C',
         {'C'},
         1},
        {"kind U is passed on", {Right::CashApproval}, false, 2, 'U', {'U'}, 0},
        {"auto pop-up off", {Right::OrderApproval}, true, 2, 'O', {}, 0},
        {"bit 106 never pops up", {Right::OrderApproval, Right::SingleWindow}, false, 2, 'O', {}, 0},
        {"a delete is not new", {Right::Administrator, Right::OrderApproval}, false, 3, 'O', {}, 0},
    };
    // The lists are not emptied between cases. Order 1 stays from the first case, so the second
    // insert meets a repeated key and still sounds and opens: attention follows the action and the
    // rights, not whether the record was stored.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case names its complete set of rights, so those of the case before must go.
        UserRights.Clear();
        for (Right right : c.rights)
            SetRight(right, true);
        WindowOptions.ApprovalNotPopup = c.notPopup;
        approvals.windows.clear();
        sounds.count = 0;
        Push(c.action, c.kind, 1);
        EXPECT_EQ(approvals.windows, c.windows);
        EXPECT_EQ(sounds.count, c.sounds);
    }
    // Stored all the same.
    EXPECT_EQ(ApprovalList(1)->Count(), 0); // the last case deleted it
    // The 'C' insert stored order 1 and the later 'U' update replaced it under the same key.
    EXPECT_EQ(ApprovalList(2)->Count(), 1); // C and U of the same order share a key
}

TEST_F(Approval, TheListRequestCarriesTheUser)
{
    qm::test::RecordingTccLink link;
    // The trade link is a plain global, so it is swapped by hand. It is put back before the first
    // ASSERT, which could leave the test early and keep the global pointing at a local object.
    TTccLink* saved = TccLink;
    TccLink = &link;
    EXPECT_EQ(RequestApprovalList(), 0);
    TccLink = saved;
    ASSERT_EQ(link.sent.size(), 1u);
    EXPECT_EQ(link.sent[0].id, kMsgApprovalQuery);
    // Searches the whole body, so the check does not depend on where the user field lies.
    EXPECT_NE(link.sent[0].body.find("DEALER1"), std::string::npos);
}

} // namespace
