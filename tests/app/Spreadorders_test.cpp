// Spread orders as the program installs them: the spread engine owns its
// lists from the start, the futures session poll steps it without a futures
// login, and the main window's close, the logout and the system switches
// wait while any spread order exists, paused ones included, and show
// Spreader Info.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cstring>
#include <string>
#include <vector>

#include "core/Commonio.h"
#include "ctp/Ctparb.h"
#include "ctp/Ctparbtestkit.h"
#include "ctp/Ctpsession.h"
#include "ctp/ui/Ctparborderbox.h"
#include "links/Clientacc.h"
#include "platform/gui/Registry.h"
#include "shell/ui/Mainwin.h"
#include "tests/app/Programfixture.h"

namespace {

class SpreadMessages final : public qm::TCommonioHost {
  public:
    std::vector<std::string> said;
    void QueuePopup(const std::string& text, const std::string& caption) override
    {
        said.push_back("popup " + caption + ": " + text);
    }
    int MessageBox(const std::string& text, const std::string& caption, int) override
    {
        said.push_back("box " + caption + ": " + text);
        return kIdYes;
    }
};

TCTPArbOrder OwnSpread(int32_t no, int8_t state)
{
    return qm::ctptest::TestArbOrder("HSIZ6", "MHIZ6", no, state);
}

TEST(SpreadOrders, TheEngineRunsInTheSessionPollAndHoldsTheProgramOpen)
{
    InstallProgramOnce();
    TCtpArbStore* store = CtpArbData();
    ASSERT_NE(store, nullptr);
    ASSERT_NE(store->OrderList, nullptr);
    ASSERT_EQ(store->OrderList->Count(), 0);
    SpreadMessages messages;
    qm::SeamToken messagesToken = qm::CommonioHost.Install(messages);
    const TMainWindowHooks& hooks = MainWindowHooks();
    ASSERT_TRUE(hooks.ctpSpreadOrdersWorking);
    EXPECT_FALSE(hooks.ctpSpreadOrdersWorking());
    EXPECT_TRUE(messages.said.empty());

    // No own account is logged in: the poll drops a running spread with the
    // login message, without any futures session.
    ASSERT_EQ(ClientAcc.AccNo[0], '\0');
    TCTPArbOrder running = OwnSpread(NextArbOrderNo(), kArbNew);
    ASSERT_GE(CtpArbAddOrder(running), 0);
    CtpSessionPoll();
    EXPECT_EQ(store->OrderList->Count(), 0);
    EXPECT_EQ(messages.said, std::vector<std::string>{"popup Error: VQ Account Not Login!"});

    // A paused spread stays, and the program waits for it.
    messages.said.clear();
    TCTPArbOrder paused = OwnSpread(NextArbOrderNo(), kArbStopped);
    ASSERT_GE(CtpArbAddOrder(paused), 0);
    CtpSessionPoll();
    ASSERT_EQ(store->OrderList->Count(), 1);
    EXPECT_TRUE(hooks.ctpSpreadOrdersWorking());
    EXPECT_EQ(messages.said,
              std::vector<std::string>{"box Spreader Order: Arbitrary Order(s) is still working , "
                                       "cannot to close window now"});
    ASSERT_EQ(store->OrderList->DeleteByKey(&paused.OrderNo), 0);
    EXPECT_FALSE(hooks.ctpSpreadOrdersWorking());

    // The refused close brought Spreader Info forward; it closes again here.
    auto* info = qm::gui::FindMdiChild<TfrmCtpArbOrderBox>();
    ASSERT_NE(info, nullptr);
    info->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
