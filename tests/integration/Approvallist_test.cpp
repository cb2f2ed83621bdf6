// An approver's login against the loopback broker: the orders and cash
// requests waiting at the broker arrive in the approval lists (kind 'O' in
// the first, 'C' and 'U' in the second) in place of what an earlier session
// left there; a user without an approval right asks for nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/seam/Installation.h"
#include "core/Commondata.h"
#include "core/Msgdata.h"
#include "core/Wiretags.h"
#include "links/Approvaldata.h"
#include "links/Clicall.h"
#include "links/Loginstate.h"
#include "links/Tcclink.h"
#include "session/Loginhooks.h"
#include "session/Loginreply.h"
#include "session/Loginreq.h"
#include "sim/Simserver.h"
#include "sim/Simservice.h"
#include "tests/integration/Simbroker.h"
#include "tests/support/Pollwait.h"

namespace {

constexpr int kWaitSeconds = 30;

// APPROVER1 holds right bits 2 and 11 (pending orders), TRADER1 only 2.
constexpr const char* kSimData = R"(
[server]
system_id = SYSAPPR
[user APPROVER1]
password = approve1
rights = 0x804
[user TRADER1]
password = trader01
rights = 0x4
)";

qm::sim::SimApproval Waiting(char kind, const char* account, int32_t orderNo, const char* product,
                             int32_t qty, int32_t price, const char* reason)
{
    qm::sim::SimApproval approval;
    approval.kind = kind;
    approval.account = account;
    approval.order = {.orderNo = orderNo, .product = product, .side = 'B', .qty = qty, .price = price};
    approval.amount = static_cast<double>(qty) * price;
    approval.reason = reason;
    return approval;
}

std::string Text(const char* field, size_t size)
{
    return std::string(field, strnlen(field, size));
}

// "account #order qty@price kind reason" of every record of an approval list.
std::vector<std::string> Listed(int index)
{
    std::vector<std::string> rows;
    TApprovalList* list = ApprovalList(index);
    for (int32_t i = 0; list && i < list->Count(); ++i) {
        const TApprovalData& r = *list->At(i);
        rows.push_back(Text(r.AccNo, sizeof r.AccNo) + " #" + std::to_string(r.OrderNo) + " " +
                       std::to_string(r.Order.Qty) + "@" + std::to_string(r.Order.Price) + " " +
                       std::string(1, r.Kind) + " " + Text(r.Reason, sizeof r.Reason));
    }
    return rows;
}

class ApprovalListTest : public ::testing::Test {
  protected:
    qm::Installation installed_;
    qm::SeamToken approvalToken_;
    qm::Installation loginReq_;
    void SetUp() override
    {
        ASSERT_EQ(broker_.Start("approval", kSimData), "");
        broker_.Trade().Logic().Approvals() = {
            Waiting('O', "ACC1", 1001, "HSIF6", 2, 20150, "Over the trading limit"),
            Waiting('C', "ACC2", 7, "HKD", 0, 0, "Cash out"),
            Waiting('O', "ACC2", 1002, "HSIF6", 5, 20100, "Short sell"),
        };
        ASSERT_EQ(InitApprovalData(), 0);
        InstallLoginReq(loginReq_);
        InstallApprovalListRequest(installed_);
        CliCallInit();
    }
    void TearDown() override
    {
        CliCallFree();
        approvalToken_.Release();
        FreeApprovalData();
    }
    bool PollUntil(const std::function<bool()>& done)
    {
        return qm::testsupport::PollUntil(
            done,
            [this] {
                CliPoll();
                broker_.Trade().Poll();
            },
            kWaitSeconds);
    }
    // Logs the user in, then waits for the answer to a later request on
    // the same link, so that everything the login sent has arrived.
    void LogInAndSettle(const char* user, const char* password)
    {
        broker_.RequestLogin(user, password);
        ASSERT_TRUE(PollUntil([] { return UserLoginStatus == UserStatus::LoggedIn; }));
        char account[17] = "NOSUCHACC";
        ASSERT_EQ(SendAccAccessReq(account, 0, 0), 0);
        ASSERT_TRUE(PollUntil([] { return AccLoginStatus != AccStatus::Requested; }));
    }
    // The user ids of the approval queries the broker received.
    std::vector<std::string> Queries()
    {
        std::vector<std::string> users;
        for (const qm::sim::SimReceived& received : broker_.Trade().Logic().Received()) {
            if (received.id != qm::sim::kSimApprovalQuery)
                continue;
            const TMsgData body(static_cast<const void*>(received.body.data()),
                                static_cast<uint32_t>(received.body.size()));
            char user[17] = {};
            uint32_t length = 0;
            if (const void* field = body.FindField(tag::UserId, &length); field && length <= 16)
                std::memcpy(user, field, length);
            users.emplace_back(user);
        }
        return users;
    }

    qm::testsupport::SimBroker broker_;
};

TEST_F(ApprovalListTest, AnApproversLoginBringsTheWaitingApprovalsIntoTheLists)
{
    // A record an earlier session left in the first list.
    TApprovalData stale{};
    std::memcpy(stale.AccNo, "OLD1", 4);
    stale.OrderNo = 9;
    stale.Kind = 'O';
    ASSERT_EQ(ApprovalList(1)->AddRecord(stale), 0);

    LogInAndSettle("APPROVER1", "approve1");
    EXPECT_EQ(Queries(), std::vector<std::string>{"APPROVER1"});
    ASSERT_TRUE(PollUntil([] { return ApprovalList(1)->Count() == 2 && ApprovalList(2)->Count() == 1; }))
        << testing::PrintToString(Listed(1)) << testing::PrintToString(Listed(2));
    EXPECT_EQ(Listed(1), (std::vector<std::string>{"ACC1 #1001 2@20150 O Over the trading limit",
                                                   "ACC2 #1002 5@20100 O Short sell"}));
    EXPECT_EQ(Listed(2), std::vector<std::string>{"ACC2 #7 0@0 C Cash out"});
    EXPECT_EQ(ApprovalList(1)->At(0)->Amount, 40300.0);
}

TEST_F(ApprovalListTest, AUserWithoutAnApprovalRightAsksForNone)
{
    LogInAndSettle("TRADER1", "trader01");
    EXPECT_TRUE(Queries().empty());
    EXPECT_EQ(ApprovalList(1)->Count(), 0);
    EXPECT_EQ(ApprovalList(2)->Count(), 0);
}

} // namespace
