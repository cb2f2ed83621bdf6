// The trade server's service pushes against the loopback broker: a general
// message pops up and is acknowledged when the user closes it, the market
// state is kept, an approval request reaches the approval list, a quote
// request comes back as the market makers get it, and a server
// clock more than 5 s off raises the "PC's Time" question.
#include "shell/ui/Popupmsg.h"

#include "core/Clock.h"
#include "core/Commondata.h"
#include "core/Msgdata.h"
#include "core/Rights.h"
#include "core/Wiretags.h"
#include "links/Approvaldata.h"
#include "links/Quotereqdata.h"
#include "links/Replymsg.h"
#include "links/Systemtime.h"
#include "links/Tcclink.h"
#include "links/Tccservice.h"
#include "session/Loginkey.h"
#include "sim/Simserver.h"
#include "sim/Simservice.h"
#include "tests/support/Pollwait.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr int kServicepushWaitSeconds = 30; // a loaded machine running the sanitizer build

// Acknowledges the closed server messages on the test's trade link.
class TradeLinkAcks : public TPopupMsgHost {
  public:
    explicit TradeLinkAcks(TTccLink& link) : link_(link) {}
    void AckGeneralMessage(int32_t number) override { ASSERT_EQ(link_.AckGeneralMessage(number), 0); }

  private:
    TTccLink& link_;
};

// The fixture queues the replies on its own pop-up box.
class ServicePushTest : public ::testing::Test, public TReplyMsgHost {
  protected:
    qm::SeamToken popupMsgToken_;
    qm::SeamToken replyMsgToken_;
    void SetUp() override
    {
        UserRights.Clear();
        ASSERT_EQ(InitApprovalData(), 0);
        ASSERT_EQ(InitQuoteReqData(), 0);
        replyMsgToken_ = ReplyMsgHost.Install(*this);
        popupMsgToken_ = PopupMsgHost.Install(acks_);
        link_.Session().setServerTimeOffset = [this](int64_t receiveTime, int32_t serverClock) {
            clock_.SetOffset(receiveTime, serverClock);
        };
    }
    // The broker with the given [server] lines, and a login of USER01.
    void Start(const std::string& serverLines = "")
    {
        qm::sim::SimData data;
        ASSERT_EQ(
            qm::sim::ParseSimData("[server]\n" + serverLines +
                                      "[user USER01]\npassword = secret01\nrights = 0x18600000, 0x10000000\n",
                                  data),
            "");
        server_ = std::make_unique<qm::sim::SimTradeServer>(data);
        qm::sim::SimServerOptions options;
        options.tls = false;
        ASSERT_EQ(server_->Start(options), "");
        ASSERT_TRUE(LogIn());
    }
    void TearDown() override
    {
        popupMsgToken_.Release();
        replyMsgToken_.Release();
        FreeApprovalData();
        FreeQuoteReqData();
        UserRights.Clear();
        MarketState = 0;
    }
    bool PollUntil(const std::function<bool()>& done)
    {
        return qm::testsupport::PollUntil(
            done,
            [this] {
                link_.Poll();
                server_->Poll();
            },
            kServicepushWaitSeconds);
    }
    bool LogIn()
    {
        link_.AllowUnencryptedPassword(true); // plain loopback in this test only
        if (link_.ConnectIp(TextToIp("127.0.0.1"), server_->Port(), 0) != 0 ||
            !PollUntil([this] { return link_.LinkEvent == kLinkEventConnected; }))
            return false;
        const int32_t now = static_cast<int32_t>(qm::NowSeconds());
        char key[101] = {};
        if (LoginKey("USER01", now, key, sizeof(key)) != 0)
            return false;
        TUserLoginRequest request{};
        std::snprintf(request.userId, sizeof(request.userId), "USER01");
        request.readPassword = [](char(&field)[16]) { std::memcpy(field, "secret01", 8); };
        request.terminalInfo = "T";
        request.macAddress = "M";
        request.publicIp = "1.1.1.1";
        request.localIp = "1.1.1.1";
        request.time = now;
        request.loginKey = key;
        request.deviceId = "D";
        return link_.SendUserLogin(request) == 0 &&
               PollUntil([this] { return link_.LinkEvent == kLinkEventLoginAccepted; });
    }
    void Push(const qm::sim::SimFrame& frame) { server_->SendToAll(frame.id, frame.msgClass, frame.body); }
    // The general-message acknowledgements the broker received.
    std::vector<int32_t> Acks() const
    {
        std::vector<int32_t> numbers;
        for (const qm::sim::SimReceived& received : server_->Logic().Received()) {
            if (received.id != qm::sim::kSimGeneralMessage || received.msgClass != qm::sim::kSimReply)
                continue;
            const TMsgData body(static_cast<const void*>(received.body.data()),
                                static_cast<uint32_t>(received.body.size()));
            int32_t number = 0;
            body.GetInt32(tag::RequestNo, &number);
            numbers.push_back(number);
        }
        return numbers;
    }

    // The questions of the clock check after the login of a user with the
    // clock warning's right (the session sets the rights in the program).
    std::vector<std::string> TimeQuestions()
    {
        SetRight(Right::SystemTimeAlert, true);
        struct TQuestions : TServerTimeHost {
            int32_t Ask(const std::string& text, const std::string&, const std::string&,
                        const std::string&) override
            {
                asked.push_back(text);
                return 7;
            }
            std::vector<std::string> asked;
        } host;
        {
            const qm::SeamToken installed = ServerTimeHost.Install(host);
            clock_.Check();
        }
        return host.asked;
    }

    void QueueMessage(std::string_view text, std::string_view caption, int32_t colour, int32_t language,
                      int32_t messageNo) override
    {
        box_.QueueMessage(text, caption, colour, language, messageNo);
    }

    TServerClock clock_; // what the program's login replies set
    std::unique_ptr<qm::sim::SimTradeServer> server_;
    TTccLink link_;
    TradeLinkAcks acks_{link_};
    TfrmPopupMsg box_;
};

TEST_F(ServicePushTest, AGeneralMessageIsAcknowledgedWhenItsBoxCloses)
{
    Start();
    Push(qm::sim::GeneralMessagePush(11, static_cast<int32_t>(qm::NowSeconds()), 1, "Trading halted"));
    ASSERT_TRUE(PollUntil([this] { return box_.QueueCount() == 1; }));
    box_.ShowNextMessage();
    EXPECT_EQ(box_.lblText->text(), QStringLiteral("Trading halted"));
    EXPECT_EQ(box_.Caption(), QStringLiteral("Message"));
    EXPECT_TRUE(Acks().empty()); // not before the user closed it

    box_.btnOK->click();
    ASSERT_TRUE(PollUntil([this] { return !Acks().empty(); }));
    EXPECT_EQ(Acks(), std::vector<int32_t>{11});
}

TEST_F(ServicePushTest, TheMarketStateIsKeptAndAnApprovalRequestIsListed)
{
    Start();
    Push(qm::sim::MarketStatusPush(3));
    ASSERT_TRUE(PollUntil([] { return MarketState == 3; }));

    qm::sim::SimApproval approval;
    approval.account = "ACC1";
    approval.order.orderNo = 42;
    approval.order.product = "HSIF6";
    approval.order.qty = 2;
    approval.order.price = 20100;
    approval.amount = 40200;
    approval.reason = "Over the trading limit";
    Push(qm::sim::ApprovalPush(approval));
    ASSERT_TRUE(PollUntil([] { return ApprovalList(1)->Count() == 1; }));
    const TApprovalData& listed = *ApprovalList(1)->At(0);
    EXPECT_EQ(listed.Order.OrderNo, 42);
    EXPECT_EQ(listed.Order.Qty, 2);
    EXPECT_STREQ(listed.Reason, "Over the trading limit");
}

TEST_F(ServicePushTest, AQuoteRequestReachesTheQuoteRequestList)
{
    Start();
    ASSERT_EQ(link_.SendQuoteRequest("HSIF6", 5, 'S'), 0);
    ASSERT_TRUE(PollUntil([] { return QuoteReqList()->Count() == 1; }));
    const TQuoteReqData& request = *QuoteReqList()->At(0);
    EXPECT_EQ(std::string(request.ProdCode, strnlen(request.ProdCode, 16)), "HSIF6");
    EXPECT_EQ(request.Qty, 5);
    EXPECT_EQ(request.BuySell, 'S');
}

TEST_F(ServicePushTest, AServerClockFiveSecondsAheadRaisesNoTimeQuestion)
{
    // The second turning between send and receipt only shrinks this offset.
    Start("clock_offset = 5\n");
    EXPECT_LE(clock_.Offset(), -4);
    EXPECT_TRUE(TimeQuestions().empty());
}

TEST_F(ServicePushTest, AServerClockSixSecondsBehindRaisesTheTimeQuestion)
{
    // The same turn only widens this one.
    Start("clock_offset = -6\n");
    EXPECT_GE(clock_.Offset(), 6);
    const std::vector<std::string> questions = TimeQuestions();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_NE(questions[0].find("Your PC's time difference to the server is +"), std::string::npos);
}

} // namespace
