// An approver's login against the loopback broker: the orders and cash
// requests waiting at the broker arrive in the approval lists (kind 'O' in
// the first, 'C' and 'U' in the second) in place of what an earlier session
// left there; a user without an approval right asks for nothing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Commondata.h"
#include "core/Msgdata.h"
#include "core/Regini.h"
#include "links/Approvaldata.h"
#include "links/Clicall.h"
#include "links/Loginstate.h"
#include "links/Tcclink.h"
#include "session/Certcheck.h"
#include "session/Loginhooks.h"
#include "session/Loginreply.h"
#include "session/Loginreq.h"
#include "session/Sessionreset.h"
#include "sim/Simserver.h"
#include "sim/Simservice.h"
#include "tests/support/Pollwait.h"
#include "tests/support/Testpki.h"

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

class Dialog : public TLoginStatusSink {
  public:
    void SetStatus(const char*, int32_t) override {}
    void SetProgress(TLoginStep) override {}
    void CloseLoggedIn() override {}
    bool ShowLogin(const char*, bool, bool) override { return false; }
    void OnLoginRequest() override {}
    bool IsDemoLogin() const override { return false; }
};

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
    void SetUp() override
    {
        folder_ = std::filesystem::temp_directory_path() / ("qm-approval-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
        SetRegRoot("quelmont");
        cert_ = pki_.IssueLoopbackServer();
        SetBrokerCaFile(pki_.CaFile().c_str());
        qm::testing::ResetSession();
        ASSERT_EQ(qm::sim::ParseSimData(kSimData, data_), "");
        server_ = std::make_unique<qm::sim::SimTradeServer>(data_);
        qm::sim::SimServerOptions options;
        options.certFile = cert_.certFile;
        options.keyFile = cert_.keyFile;
        ASSERT_EQ(server_->Start(options), "");
        server_->Logic().Approvals() = {
            Waiting('O', "ACC1", 1001, "HSIF6", 2, 20150, "Over the trading limit"),
            Waiting('C', "ACC2", 7, "HKD", 0, 0, "Cash out"),
            Waiting('O', "ACC2", 1002, "HSIF6", 5, 20100, "Short sell"),
        };
        ASSERT_EQ(InitApprovalData(), 0);
        LoginStatusSink = &dialog_;
        InstallLoginReq();
        InstallApprovalListRequest();
        CliCallInit();
    }
    void TearDown() override
    {
        CliCallFree();
        SetApprovalHooks({});
        FreeApprovalData();
        LoginStatusSink = nullptr;
        qm::testing::ResetSession();
        SetBrokerCaFile("");
        std::filesystem::remove_all(folder_);
    }
    bool PollUntil(const std::function<bool()>& done)
    {
        return qm::testsupport::PollUntil(
            done,
            [this] {
                CliPoll();
                server_->Poll();
            },
            kWaitSeconds);
    }
    // Logs the user in, then waits for the answer to a later request on
    // the same link, so that everything the login sent has arrived.
    void LogInAndSettle(const char* user, const char* password)
    {
        char typed[32];
        std::snprintf(typed, sizeof typed, "%s", password);
        const std::string host = "127.0.0.1:" + std::to_string(server_->Port());
        SetLoginHosts(host.c_str(), "", "", user, typed, false, false, "", -1, false);
        LoginRequest = kLoginRequestPending;
        ASSERT_TRUE(PollUntil([] { return UserLoginStatus == kUserLoggedIn; }));
        char account[17] = "NOSUCHACC";
        ASSERT_EQ(SendAccAccessReq(account, 0, 0), 0);
        ASSERT_TRUE(PollUntil([] { return AccLoginStatus != kAccRequested; }));
    }
    // The user ids of the approval queries the broker received.
    std::vector<std::string> Queries() const
    {
        std::vector<std::string> users;
        for (const qm::sim::SimReceived& received : server_->Logic().Received()) {
            if (received.id != qm::sim::kSimApprovalQuery)
                continue;
            const TMsgData body(static_cast<const void*>(received.body.data()),
                                static_cast<uint32_t>(received.body.size()));
            char user[17] = {};
            uint32_t length = 0;
            if (const void* field = body.FindField(30, &length); field && length <= 16)
                std::memcpy(user, field, length);
            users.emplace_back(user);
        }
        return users;
    }

    std::filesystem::path folder_;
    qm::testsupport::TestPki pki_;
    qm::testsupport::TestCert cert_;
    qm::sim::SimData data_;
    std::unique_ptr<qm::sim::SimTradeServer> server_;
    Dialog dialog_;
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
