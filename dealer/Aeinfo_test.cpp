/*
 * Checks the AE order store end to end: pushes encoded as wire bodies go into a recording trade
 * link whose updateAEOrder hook is set to OnAEOrderUpdate, and the results are read back from the
 * global list, the link's sent messages and the log files. The fixture creates the list before it
 * sets the hook and frees it after each test, so no test sees another's orders. The tests cover
 * the three actions with their refusals, growth past the first capacity and the structure change
 * on clearing.
 */
#include "dealer/Aeinfo.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/Commonio.h"
#include "core/Wiretags.h"
#include "links/Tcctestkit.h"

namespace {

namespace fs = std::filesystem;
using qm::test::Wire;

// The store behind a trade link that keeps what it sends, as the program
// connects them; the log goes to a folder of the test's own.
class AEOrderStore : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // The process id keeps the folders of test programs that run at the same time apart.
        dir_ = fs::temp_directory_path() / ("qm-aeinfo-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        SetDataFolder(dir_.string());
        ASSERT_EQ(AEOrderListInit(), 0);
        link_.Data().updateAEOrder = OnAEOrderUpdate;
    }
    void TearDown() override
    {
        AEOrderListFree();
        qm::testing::ResetCommonio();
        SetDataFolder("");
        fs::remove_all(dir_);
    }

    // A 3147 push; an empty account or an action of 0 leaves the tag out.
    void Push(uint8_t action, const char* account, int32_t orderNo, int32_t qty = 2)
    {
        Wire body;
        body.Fixed(tag::UserId, "AE01", 16);
        if (action != 0)
            body.U8(tag::Action, action);
        if (account[0] != '\0')
            body.Fixed(tag::Account, account, 16);
        body.U8(tag::BuySell, 'B')
            .Fixed(tag::ProdCode, "HSIZ6", 16)
            .I32(tag::Qty, qty)
            .I32(tag::Price, 20150);
        body.I32(tag::OrderNo, orderNo);
        // Goes in as a received message, so the link's decoding, logging and reply are exercised
        // together with the store.
        link_.Receive(kMsgAEOrder, kMsgClassRequest, body);
    }
    std::string LogText() const
    {
        std::string all;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            all += text.str();
        }
        return all;
    }
    // -1 stands for an order that is not listed; no push in these tests uses it as a quantity.
    int32_t QtyOf(const char* account, int32_t orderNo)
    {
        TAEOrder record;
        return FindAEOrder(account, orderNo, record) ? record.Order.Qty : -1;
    }

    fs::path dir_;
    qm::test::RecordingTccLink link_;
};

struct PushCase {
    const char* what;
    uint8_t action;
    const char* account;
    int32_t orderNo;
    int32_t qty;
    const char* logged; // "" for no log line
    int32_t countAfter;
};

// Each push in turn; every one is acknowledged with its account and number.
TEST_F(AEOrderStore, EveryPushIsAppliedAndAcknowledgedAsTheTableSays)
{
    // The cases build on each other, so their order matters: the count goes 1, 1, 2, 2, 3, 2 and
    // then stays at 2.
    const PushCase cases[] = {
        {"a new order", 1, "ACC1", 1, 2, "", 1},
        {"the same order again keeps the first", 1, "ACC1", 1, 9, "Return:-5, Action:1, AccOrderNo:1.", 1},
        {"the same number in another account", 1, "ACC2", 1, 3, "", 2},
        {"an update", 2, "ACC1", 1, 5, "", 2},
        {"an update of an unknown order adds it", 2, "ACC1", 9, 4, "Return:-4, Action:2, AccOrderNo:9.", 3},
        {"a delete", 3, "ACC2", 1, 0, "", 2},
        {"a delete of an unknown order", 3, "ACC3", 7, 0, "Return:-4, Action:3, AccOrderNo:7.", 2},
        {"no account", 1, "", 4, 2, "", 2},
        {"no action", 0, "ACC1", 5, 2, "", 2},
    };
    for (const PushCase& c : cases) {
        link_.sent.clear();
        // Only text written after this point is judged, so an earlier case's line cannot satisfy a
        // later case.
        const size_t logBefore = LogText().size();
        Push(c.action, c.account, c.orderNo, c.qty);
        ASSERT_EQ(link_.sent.size(), 1u) << c.what;
        EXPECT_EQ(link_.sent[0].id, kMsgAEOrder) << c.what;
        EXPECT_EQ(link_.sent[0].msgClass, kMsgClassReply) << c.what;
        EXPECT_EQ(link_.sent[0].body,
                  Wire().Fixed(tag::Account, c.account, 16).I32(tag::OrderNo, c.orderNo).Bytes())
            << c.what;
        const std::string added = LogText().substr(logBefore);
        if (c.logged[0] == '\0')
            EXPECT_EQ(added.find("Update AE Order"), std::string::npos) << c.what;
        else
            EXPECT_NE(added.find(std::string("Update AE Order: ") + c.logged), std::string::npos) << c.what;
        EXPECT_EQ(AEOrderList->Count(), c.countAfter) << c.what;
    }
    // The 5 comes from the update; the repeated add with quantity 9 was refused with -5 and left
    // the record as it was.
    EXPECT_EQ(QtyOf("ACC1", 1), 5);
    EXPECT_EQ(QtyOf("ACC1", 9), 4);
    EXPECT_EQ(QtyOf("ACC2", 1), -1);
}

// Past its first thousand orders the list grows: none is dropped.
TEST_F(AEOrderStore, TheThousandAndFirstOrderIsKept)
{
    // Runs to 1001, one more than the list is created for, so the last push needs the list to
    // grow.
    for (int32_t n = 1; n <= kAEOrderCapacity + 1; ++n)
        Push(1, "ACC1", n);
    EXPECT_EQ(AEOrderList->Count(), kAEOrderCapacity + 1);
    EXPECT_EQ(QtyOf("ACC1", kAEOrderCapacity + 1), 2);
    EXPECT_EQ(LogText().find("Update AE Order"), std::string::npos);
}

// A logout empties the list and tells the grids the rows went.
TEST_F(AEOrderStore, ClearingEmptiesTheListAsAStructureChange)
{
    Push(1, "ACC1", 1);
    // Drops the flags that the add left, so the structure change seen below can only come from
    // ClearAEOrders.
    AEOrderList->ClearAllFlags();
    ClearAEOrders();
    EXPECT_EQ(AEOrderList->Count(), 0);
    EXPECT_TRUE(AEOrderList->IsStructureChanged());
}

} // namespace
