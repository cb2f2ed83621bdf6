// The web order window with the real browser engine against the loopback
// broker: the program's own order page hands a batch over through its
// title, the order is checked and confirmed before it is sent, and the
// broker fills it.
#include "core/Clock.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "links/Clientacc.h"
#include "links/Loginstate.h"
#include "links/Multireq.h"
#include "links/Pricedata.h"
#include "links/Replymsg.h"
#include "links/Tcclink.h"
#include "links/Updateacc.h"
#include "orders/Proddevdata.h"
#include "platform/gui/Grid.h"
#include "platform/web/Webbrowser.h"
#include "session/Loginkey.h"
#include "session/Sessionreset.h"
#include "shell/Weborder.h"
#include "shell/ui/Webinstall.h"
#include "shell/ui/Weborderentry.h"
#include "sim/Simserver.h"
#include "tests/gui/Eventwait.h"
#include "tests/support/Pollwait.h"
#include "tests/support/Programstate.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Each test runs a script in the order page, waits for the batch to reach the shared WebOrderList,
// refreshes the window's table, and presses its button. What follows shows in three places: the
// questions recorded by the two message hosts, the count of queued requests, and the trades the
// link reports back. Waits come in two kinds: WaitInEventLoop for what the page and window do, and
// PollUntil for traffic between the request queue, the link and the simulated server. SetUp must
// have logged in and seen the page's title before a test touches the page.
constexpr int kWeborderentryWaitSeconds = 30;
// In milliseconds, while the limit above is in seconds; both come to thirty seconds.
constexpr int kPageWaitMs = 30000;

// The user, password, account and product here must match what LogIn sends, what HandOverOnPage
// types and the product SetUp adds to PriceList.
constexpr const char* kWeborderentrySimData = R"(
[server]
system_id = SYSWEB
[user TRADER1]
password = secret01
rights = 0x18600000, 0, 0x04000000
accounts = ACC1
open_account = ACC1
[account ACC1]
name = Web Order
cash = 1000000
orders = 500
[product HSIF6]
name = Index Future
instrument = HSI
decimals = 0
last_price = 20150
)";

// The program's navigation policy, so that the shipped order page loads.
class ProgramPolicy : public qm::web::TWebHost {
  public:
    qm::web::TNavPolicy Policy() override { return WebNavPolicy(); }
};

// A message and how many requests were queued when it was asked (0 for a pop-up).
struct Question {
    std::string text;
    int32_t queuedWhenAsked;
};

// Records the questions, each answered Yes, and the pop-ups.
class WebOrderEntryIoHost final : public qm::TCommonioHost {
  public:
    explicit WebOrderEntryIoHost(std::vector<Question>& questions) : questions_(questions) {}
    int MessageBox(const std::string& text, const std::string&, int) override
    {
        // The count is read inside the call, before the caller can act on the answer, so it shows
        // whether anything was queued ahead of the question.
        questions_.push_back({text, GetMRListCount()});
        // This host says Yes whatever confirm_ holds; only ShowYesNo below follows that switch.
        return kIdYes;
    }
    void QueuePopup(const std::string& text, const std::string&) override { questions_.push_back({text, 0}); }

  private:
    std::vector<Question>& questions_;
};

// The fixture answers the order confirmations with `confirm_`.
class WebOrderEntry : public qm::testsupport::ProgramStateTest, public TReplyMsgHost {
  protected:
    qm::SeamToken webToken_;
    qm::SeamToken replyMsgToken_;
    qm::SeamToken commonioToken_;
    void SetUp() override
    {
        qm::sim::SimData data;
        // An empty string means success; anything else is printed by the failed assertion.
        ASSERT_EQ(qm::sim::ParseSimData(kWeborderentrySimData, data), "");
        server_ = std::make_unique<qm::sim::SimTradeServer>(data);
        qm::sim::SimServerOptions options;
        options.tls = false;
        ASSERT_EQ(server_->Start(options), "");

        qm::testing::ResetOptions();
        ASSERT_EQ(InitPriceData(), 0);
        ProdDevCreate();
        TProduct future{};
        qm::CopyCode(future.ProductCode, "HSIF6");
        future.LotSize = 1;
        future.TickSize = 1;
        future.ProductType = 1;
        // The tests' prices of 20200 and 20100 lie on either side of this 20140 to 20150 market,
        // and both are whole ticks of 1.
        future.BidPrice[0] = 20140;
        future.AskPrice[0] = 20150;
        future.TradePrice[0] = 20150;
        ASSERT_EQ(PriceList->AddRecord(future), 0);
        ASSERT_EQ(InitUpdateAcc(), 0);
        ASSERT_EQ(InitMultiReq(), 0);

        commonioToken_ = qm::CommonioHost.Install(io_);
        replyMsgToken_ = ReplyMsgHost.Install(*this);
        InitExePath(); // the page is shipped beside the test program
        webToken_ = qm::web::WebHost.Install(policy_);

        link_.AllowUnencryptedPassword(true); // plain loopback in this test only
        link_.SetPasswordReader([](char(&field)[16]) { std::memcpy(field, "secret01", 8); });
        // Set before LogIn, whose last wait needs the balance list created here. A failed ASSERT
        // returns from this lambda alone, leaving the account number and the access status unset,
        // so the login would then run into its time limit.
        link_.Session().onAccAccessResult = [](const TAccAccessResult& access) {
            ASSERT_EQ(ClientAcc.CreateLists(access.balanceCount, access.positionCount, access.orderCount), 0);
            std::memcpy(ClientAcc.AccNo, access.account, sizeof(ClientAcc.AccNo));
            AccLoginStatus = AccStatus::Accessed;
        };
        // Connected before the login so that no trade is missed; the fill test waits on the size
        // of this list.
        link_.Data().addClearTrade.Connect([this](const TTradeLogData& trade) { trades_.push_back(trade); });
        SetOrderLink(&link_);
        ASSERT_TRUE(LogIn());

        form_ = new TfrmWebOrderEntry;
        form_->Show();
        form_->Start();
        // The title is the sign that the page has loaded. The scripts look its elements up by id,
        // so running one earlier would find nothing to fill.
        ASSERT_TRUE(qm::test::WaitInEventLoop(
            [this] { return form_->CppWebBrowser1->DocumentTitle() == "Web Enter Order"; }, kPageWaitMs))
            << form_->CppWebBrowser1->LocationURL();
    }

    void TearDown() override
    {
        // The window goes first, while the order list, the link and the hosts it may use are still
        // in place. If SetUp stopped early the pointer is still null, and deleting null does
        // nothing.
        delete form_;
        // The list is shared by the whole program, and the tests wait for a count of exactly 1, so
        // an order left behind would upset the next one.
        ClearWebOrders();
        webToken_.Release();
        SetOrderLink(nullptr);
        commonioToken_.Release();
        replyMsgToken_.Release();
        FreeMultiReq();
        FreeUpdateAcc();
        ProdDevFree();
        FreePriceData();
        qm::testing::ResetSession();
    }

    bool PollUntil(const std::function<bool()>& done)
    {
        // Each turn polls the queue, then the link, then the server, so that a queued request can
        // travel out and its reply come back over the following turns. The result is false when
        // the time runs out first.
        return qm::testsupport::PollUntil(
            done,
            [this] {
                PollMRList();
                link_.Poll();
                server_->Poll();
            },
            kWeborderentryWaitSeconds);
    }

    bool LogIn()
    {
        // A zero result only means that the connection was started; the connected event has to be
        // polled for before the login is sent.
        if (link_.ConnectIp(TextToIp("127.0.0.1"), server_->Port(), 0) != 0 ||
            !PollUntil([this] { return link_.LinkEvent == kLinkEventConnected; }))
            return false;
        // One reading of the clock serves both the key and the request. Reading it twice could
        // straddle a second and send a key made for another time.
        const int32_t now = static_cast<int32_t>(qm::NowSeconds());
        char key[101] = {};
        if (LoginKey("TRADER1", now, key, sizeof(key)) != 0)
            return false;
        TUserLoginRequest request{};
        std::snprintf(request.userId, sizeof(request.userId), "TRADER1");
        request.readPassword = [](char(&field)[16]) { std::memcpy(field, "secret01", 8); };
        request.terminalInfo = request.macAddress = request.deviceId = "T";
        request.publicIp = request.localIp = "1.1.1.1";
        request.time = now;
        request.loginKey = key;
        // Sending is not enough: the account data must have arrived too, shown by the margin flag
        // and by the balance list that the callback in SetUp creates.
        return link_.SendUserLogin(request) == 0 &&
               PollUntil([] { return AccLoadFlags.margin && ClientAcc.AccBalList != nullptr; });
    }

    // Fills the page's form and presses its hand-over button, as a user does.
    void HandOverOnPage(const char* side, const char* price, const char* qty)
    {
        // The account is typed in lower case on purpose, as the table is later expected to show
        // ACC1. The arguments are pasted between single quotes unescaped, so they must hold no
        // quote or backslash. Callers wait for the list to grow afterwards, not for this call's
        // return.
        form_->CppWebBrowser1->RunScript(std::string("document.getElementById('accNo').value = 'acc1';"
                                                     "document.getElementById('prodCode').value = 'HSIF6';"
                                                     "document.getElementById('buySell').value = '") +
                                         side + "';document.getElementById('priceInDec').value = '" + price +
                                         "';document.getElementById('qty').value = '" + qty +
                                         "';document.getElementById('handOver').click();");
    }

    int32_t ShowYesNo(TReplyPopup, std::string_view text, std::string_view, int32_t) override
    {
        // What had gone out when the user was asked.
        questions_.push_back({std::string(text), GetMRListCount()});
        return confirm_ ? kIdYes : kIdNo;
    }

    std::unique_ptr<qm::sim::SimTradeServer> server_;
    ProgramPolicy policy_;
    TTccLink link_;
    TfrmWebOrderEntry* form_ = nullptr;
    std::vector<TTradeLogData> trades_;
    std::vector<Question> questions_;
    // Keeps a reference to questions_, so it must stay declared after it: members are built in
    // order of declaration and destroyed in reverse.
    WebOrderEntryIoHost io_{questions_};
    bool confirm_ = true;
};

TEST_F(WebOrderEntry, PageBatchIsConfirmedBeforeItIsSentAndTheBrokerFillsIt)
{
    WindowOptions.OrderConfirm = true;
    HandOverOnPage("B", "20200", "2");
    ASSERT_TRUE(qm::test::WaitInEventLoop([] { return WebOrderList().Count() == 1; }, kPageWaitMs));
    // The batch is in the list by now, but the table is filled by the window's poll, called by
    // hand here.
    form_->PollDataChg();
    // Cell takes the column first, then the row. Row 0 is the header, so the first order is in row
    // 1.
    EXPECT_EQ(form_->tblWebOrder->Cell(1, 1).toStdString(), "HSIF6");
    EXPECT_EQ(form_->tblWebOrder->Cell(3, 1).toStdString(), "ACC1");
    EXPECT_EQ(form_->tblWebOrder->Cell(1, 0).toStdString(), "ProdCode") << "the header row";
    EXPECT_GT(form_->tblWebOrder->ColWidth(1), form_->tblWebOrder->ColWidth(0)) << "sized to the header";

    // Declined: nothing goes out and the order stays listed.
    confirm_ = false;
    form_->tblWebOrder->SelectRows(1, 1);
    QTest::mouseClick(form_->btnAdd, Qt::LeftButton);
    ASSERT_EQ(questions_.size(), 1u);
    EXPECT_EQ(GetMRListCount(), 0);
    EXPECT_EQ(WebOrderList().Count(), 1);

    confirm_ = true;
    form_->tblWebOrder->SelectRows(1, 1);
    QTest::mouseClick(form_->btnAdd, Qt::LeftButton);
    ASSERT_EQ(questions_.size(), 2u);
    EXPECT_EQ(questions_[1].queuedWhenAsked, 0) << "asked before anything was queued";
    // The Yes has only queued the order; this polling carries it to the server and brings the
    // trade back.
    ASSERT_TRUE(PollUntil([this] { return trades_.size() == 1; }));
    EXPECT_EQ(trades_[0].Order.BuySell, 'B');
    EXPECT_EQ(trades_[0].Order.Qty, 2);
    EXPECT_EQ(WebOrderList().Count(), 0);
}

TEST_F(WebOrderEntry, RefusedFieldSendsNothing)
{
    // With confirmation off, the single question counted below can only be the refusal.
    WindowOptions.OrderConfirm = false;
    // The page lets a quantity of 0 through, so the order is listed first and refused only when
    // the button is pressed.
    HandOverOnPage("S", "20100", "0");
    ASSERT_TRUE(qm::test::WaitInEventLoop([] { return WebOrderList().Count() == 1; }, kPageWaitMs));
    form_->PollDataChg();
    form_->tblWebOrder->SelectRows(1, 1);
    QTest::mouseClick(form_->btnAdd, Qt::LeftButton);
    ASSERT_EQ(questions_.size(), 1u);
    EXPECT_EQ(questions_[0].text, "Invalid quantity!");
    EXPECT_EQ(GetMRListCount(), 0);
    EXPECT_EQ(WebOrderList().Count(), 1);
}

TEST_F(WebOrderEntry, PageCannotLeaveForAnotherFileOrScheme)
{
    form_->CppWebBrowser1->RunScript("location.href = 'file:///etc/hostname';");
    // The data address is tried after 50 ms and the title set after 500 ms. Had either move
    // succeeded, the page's timers would have gone with it and STAYED would never appear.
    form_->CppWebBrowser1->RunScript("setTimeout(function() { location.href = 'data:text/html,x'; }, 50);"
                                     "setTimeout(function() { document.title = 'STAYED'; }, 500);");
    ASSERT_TRUE(qm::test::WaitInEventLoop(
        [this] { return form_->CppWebBrowser1->DocumentTitle() == "STAYED"; }, kPageWaitMs));
    EXPECT_EQ(form_->CppWebBrowser1->LocationURL(), WebOrderPageAddress(CurrentLanguage()));
}

// The page speaks the user's language as the broker's pages do: from its
// address as it opens, and in place when the user switches, keeping what he
// typed.
TEST_F(WebOrderEntry, ThePageSpeaksTheUsersLanguageAsItOpensAndAsItChanges)
{
    struct Case {
        int32_t language;
        const char* accountLabel;
        const char* handOverButton;
    };
    // English comes last so that the second loop, starting from the language the first one left,
    // makes a real change at every step, beginning with English to Traditional.
    const Case cases[] = {
        {LANG_TRADITIONAL, "戶口", "交給終端機"},
        {LANG_SIMPLIFIED, "账户", "交给终端机"},
        {LANG_ENGLISH, "Account", "Hand over to terminal"},
    };
    // The page reports its texts and the account typed through its title,
    // where the window takes nothing but a batch.
    const auto pageShows = [this](const Case& c, const std::string& typed) {
        // For the English case with ACC9 typed this gives "Account|Hand over to terminal|ACC9".
        const std::string expected = std::string(c.accountLabel) + "|" + c.handOverButton + "|" + typed;
        form_->CppWebBrowser1->RunScript(
            "document.title = document.querySelector('label[for=accNo]').textContent + '|' + "
            "document.getElementById('handOver').textContent + '|' + "
            "document.getElementById('accNo').value;");
        const bool shown = qm::test::WaitInEventLoop(
            [this, &expected] { return form_->CppWebBrowser1->DocumentTitle() == expected; }, kPageWaitMs);
        EXPECT_TRUE(shown) << form_->CppWebBrowser1->DocumentTitle() << " for " << expected;
    };
    struct EnglishAfter {
        // Run by the destructor so that English comes back even when an ASSERT leaves the test
        // early.
        ~EnglishAfter() { SetLanguage(LANG_ENGLISH); }
    } englishAfter;
    for (const Case& c : cases) {
        SCOPED_TRACE("opened in " + std::to_string(c.language));
        SetLanguage(c.language);
        // The page before is seen to go: the next title is the new page's.
        form_->CppWebBrowser1->SetDocumentTitle("LEFT");
        // On the first pass the title is still "Web Enter Order" from SetUp, so without this step
        // the wait after Start would pass before the new page had loaded.
        ASSERT_TRUE(qm::test::WaitInEventLoop(
            [this] { return form_->CppWebBrowser1->DocumentTitle() == "LEFT"; }, kPageWaitMs));
        form_->Start();
        ASSERT_TRUE(qm::test::WaitInEventLoop(
            [this] { return form_->CppWebBrowser1->DocumentTitle() == "Web Enter Order"; }, kPageWaitMs));
        pageShows(c, "");
    }
    form_->CppWebBrowser1->RunScript("document.getElementById('accNo').value = 'ACC9';");
    for (const Case& c : cases) {
        SCOPED_TRACE("switched to " + std::to_string(c.language));
        SetLanguage(c.language);
        // Start is not called here: a reload would empty the form, and the ACC9 typed above is
        // what proves the texts were changed in place.
        form_->UpdateLanguage();
        pageShows(c, "ACC9");
    }
}

} // namespace
