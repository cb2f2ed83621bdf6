// The general message window: the messages of its kind, new ones from the
// poll step with the server-message alerts, and its log lines.
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "shell/Datachg.h"
#include "shell/Datachgtestkit.h"
#include "shell/ui/Sysmsgbox.h"
#include "tests/support/Programstate.h"
#include "tests/support/Recordingio.h"

#include <QListWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Checks which stored and newly added messages a window lists, and which of them raise an alert.
// The fixture stores one message of kind 0 and one of kind 8 and clears their flags, so they count
// as old. Tests then add messages and poll the windows, which pick up new ones by those flags;
// clearing them must therefore come after the windows have polled. Alerts land in popups_ through
// the recording io.
class SysMsgWindow : public qm::testsupport::ProgramStateTest {
  protected:
    qm::SeamToken commonioToken_;
    void SetUp() override
    {
        ASSERT_EQ(InitGenMsg(), 0);
        commonioToken_ = qm::CommonioHost.Install(io_);
        // 1706662800 is 01:00:00 UTC and is listed as 09:00:00, so the expected texts rest on a
        // clock eight hours ahead.
        AddGenMsg(1706662800, 0, "general", 0, 0);
        AddGenMsg(1706662801, 8, "stored server message", 0, 0);
        // Without this the two stored messages would still count as new at the first poll.
        GenMsgList()->ClearAllFlags();
    }
    void TearDown() override
    {
        commonioToken_.Release();
        FreeGenMsg();
    }
    static std::vector<std::string> Lines(const TfrmSysMsgBox& box)
    {
        std::vector<std::string> lines;
        for (int i = 0; i < box.lbSysMsg->count(); ++i)
            lines.push_back(box.lbSysMsg->item(i)->text().toStdString());
        return lines;
    }

    std::vector<std::string> popups_;
    // Takes popups_ in its initialiser, so popups_ has to be declared before it.
    qm::test::RecordingIo io_{popups_, qm::test::RecordingIo::kPopups};
};

TEST_F(SysMsgWindow, ServerMessageWindowStartsWithItsAlertStateAndAlertsOnlyForNewMessages)
{
    TfrmSysMsgBox box;
    box.ClearList();
    box.SetKind(8);
    box.LoadMessages();
    // The two alert state lines come ahead of the messages, and the kind 0 message is left out.
    EXPECT_EQ(Lines(box), (std::vector<std::string>{"Sound Alert Is On", "Popup Message Alert Is On",
                                                    "09:00:01 stored server message"}));
    EXPECT_TRUE(popups_.empty()) << "stored messages raise no alert";

    // The fourth argument is 1 here and 0 for the next message: both get listed, but only the one
    // with 0 raises a popup.
    AddGenMsg(1706662802, 8, "quiet", 1, 0);
    AddGenMsg(1706662803, 8, "loud", 0, 0);
    AddGenMsg(1706662804, 0, "other kind", 0, 0);
    box.PollDataChg();
    GenMsgList()->ClearAllFlags();
    EXPECT_EQ(Lines(box).back(), "09:00:03 loud");
    // Three lines from the load plus the two new messages of kind 8; the one of kind 0 is not
    // added.
    EXPECT_EQ(box.lbSysMsg->count(), 5);
    EXPECT_EQ(popups_, std::vector<std::string>{"09:00:03 loud"});

    box.PollDataChg(); // no change since the last step
    EXPECT_EQ(box.lbSysMsg->count(), 5);
}

TEST_F(SysMsgWindow, AllKindsWindowListsEveryMessageAndOrderTradeWindowIgnoresThePoll)
{
    TfrmSysMsgBox all;
    // Kind -1 takes in both stored kinds, and this window has no alert state lines: two messages
    // give two lines.
    all.SetKind(-1);
    all.LoadMessages();
    EXPECT_EQ(all.lbSysMsg->count(), 2);
    EXPECT_EQ(all.Caption().toStdString(), "All Messages");

    TfrmSysMsgBox orderTrade;
    orderTrade.SetKind(98);
    AddGenMsg(1706662805, 98, "order", 0, 0);
    // Both windows poll while the new message's flag is still set, so the empty order window is
    // not the result of a flag cleared too early.
    orderTrade.PollDataChg();
    all.PollDataChg();
    EXPECT_EQ(orderTrade.lbSysMsg->count(), 0);
    EXPECT_EQ(all.lbSysMsg->count(), 3);
}

// The program's data-change poll clears the messages' flags once the windows
// have read them: a new message is listed once, however many polls follow.
TEST_F(SysMsgWindow, TheProgramsPollsListANewMessageOnce)
{
    TfrmSysMsgBox box;
    box.SetKind(0);
    box.LoadMessages();
    ASSERT_EQ(Lines(box).size(), 1u);
    qm::testing::RestoreDataChgSteps();
    qm::testing::DataChgWalk walk;
    walk.Install([&box] { box.PollDataChg(); });
    AddGenMsg(1706662805, 0, "pushed", 0, 0);
    for (int poll = 0; poll < 3; ++poll)
        PollDataChg();
    // The installed step refers to the local box, so the steps are put back before box goes out of
    // scope.
    qm::testing::RestoreDataChgSteps();
    EXPECT_EQ(Lines(box), (std::vector<std::string>{"09:00:00 general", "09:00:05 pushed"}));
}

} // namespace
