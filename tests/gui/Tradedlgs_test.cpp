// The dealer's trade dialogs against the loopback broker: a manual trade
// report fills a working order into the account and the blotter, the Trade
// Input dialog changes the trade's attributes, the Reallocate Trade dialog
// moves the trade to another account, and a refused reallocation shows the
// broker's refusal.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <cstring>
#include <string>
#include <vector>

#include "accounts/Tblottbl.h"
#include "accounts/Tradeblotter.h"
#include "accounts/ui/Tradeblotterbox.h"
#include "accounts/ui/Tradedlgs.h"
#include "core/Commonio.h"
#include "links/Clientacc.h"
#include "links/Clientlog.h"
#include "links/Multireq.h"
#include "links/Pricedata.h"
#include "links/Replymsg.h"
#include "links/Tcclink.h"
#include "links/Updateacc.h"
#include "platform/gui/Dialogs.h"
#include "services/Shareddlgs.h"
#include "session/Loginhooks.h"
#include "session/Loginreply.h"
#include "shell/ui/Shareddlghost.h"
#include "shell/ui/Windowfactory.h"
#include "tests/gui/Dealersim.h"
#include "tests/support/Recordingio.h"

namespace {

// DEALER1 holds both ACC1 and ACC2, so a trade can move from one to the other and each account can
// be loaded in turn. ACC9 is not defined here, and the refusal test depends on that. With zero
// decimals a price of 20100 appears in the dialogs as the plain text 20100.
constexpr const char* kTradedlgsSimData = R"(
[server]
system_id = SYSDEAL
[user DEALER1]
password = dealer01
rights = 0x4, 0, 0, 0, 0, 0x200000
accounts = ACC1, ACC2
[account ACC1]
name = Dealer Account One
cash = 1000000
[account ACC2]
name = Dealer Account Two
cash = 1000000
[product HSIF6]
name = Index Future
decimals = 0
last_price = 20150
)";

// Ties the seeded order to the lookup in the account's order list and to the fill made straight at
// the broker in the second test.
constexpr int32_t kWorkingOrder = 1001;

// The fixture keeps the texts of the pop-ups.
class TradeDialogs : public qm::test::DealerSimTest, public TReplyMsgHost {
  protected:
    qm::Installation installed_;
    qm::SeamToken replyMsgToken_;
    qm::SeamToken commonioToken_;
    void SetUp() override
    {
        // Gives ACC1 one working buy order of 2 at 20100. The first test fills it through the
        // dialog, the second lets the broker fill it before anyone logs in.
        StartDealerSim(kTradedlgsSimData, [this] {
            qm::sim::SimOrder order;
            order.orderNo = kWorkingOrder;
            order.product = "HSIF6";
            order.side = 'B';
            order.qty = 2;
            order.price = 20100;
            order.status = 1;
            trade_->Logic().Accounts().SeedOrder("ACC1", order);
        });
        // A fatal assertion inside StartDealerSim returns only from that function, so SetUp has to
        // check for it and stop by itself.
        if (HasFatalFailure())
            return;
        ASSERT_EQ(InitPriceData(), 0);
        TProduct future{};
        std::memcpy(future.ProductCode, "HSIF6", 5);
        future.LotSize = 1;
        future.TickSize = 1;
        ASSERT_EQ(PriceList->AddRecord(future), 0);
        // When an account is loaded, the hook replaces the client's lists with new ones sized by
        // the announced counts of balances, positions and orders. TearDown disconnects it through
        // loadToken_.
        loadToken_ = LoginAccountHooks.loadAccount.Connect(
            [](const char*, uint16_t balances, uint16_t positions, uint16_t orders, uint8_t, int32_t) {
                char account[sizeof ClientAcc.AccNo];
                std::memcpy(account, ClientAcc.AccNo, sizeof account); // the lists' release forgets it
                ClientAcc.FreeLists();
                ASSERT_EQ(ClientAcc.CreateLists(balances, positions, orders), 0);
                std::memcpy(ClientAcc.AccNo, account, sizeof account);
            });
        ASSERT_EQ(InitClientLogData(), 0);
        AttachClientLogData(TccLink->Data());
        ASSERT_EQ(InitUpdateAcc(), 0);
        ASSERT_EQ(InitMultiReq(), 0);
        SetOrderLink(TccLink);
        InstallSharedDialogHost(installed_);
        // The fixture itself is the host for reply messages, so the broker's answers arrive in
        // QueueMessage below.
        replyMsgToken_ = ReplyMsgHost.Install(*this);
        commonioToken_ = qm::CommonioHost.Install(io_);
        // The window check is needed because logging in to an account already polls before
        // OpenBlotter has run, and the refusal test never opens a blotter.
        afterPoll_ = [this] {
            PollMRList();
            if (blotterWindow_)
                blotterWindow_->PollDataChg();
        };
    }
    void TearDown() override
    {
        // The blotter goes first, while the lists and links it was opened on still exist. In a
        // test that opened none the pointer is null and the delete does nothing.
        delete blotterWindow_;
        blotterWindow_ = nullptr;
        commonioToken_.Release();
        replyMsgToken_.Release();
        SetOrderLink(nullptr);
        FreeMultiReq();
        FreeUpdateAcc();
        FreeClientLogData();
        ClientAcc.FreeLists();
        LoginAccountHooks.loadAccount.Disconnect(loadToken_);
        FreePriceData();
        DealerSimTest::TearDown();
    }
    void LogInToAccount(const char* account)
    {
        char field[17] = {};
        std::snprintf(field, sizeof field, "%s", account);
        // The flag must be cleared before the request is sent. Otherwise the second account login
        // of a test would find it still set by the first and stop waiting at once.
        AccountLoaded = false;
        ASSERT_EQ(SendAccAccessReq(field, 0, 0), 0);
        ASSERT_TRUE(PollUntil([] { return AccountLoaded; }));
    }
    void OpenBlotter()
    {
        blotterWindow_ = qm::wm::OpenWindow<TfrmAllTradeBlotter>();
        ASSERT_NE(blotterWindow_, nullptr);
        ASSERT_TRUE(PollUntil([] { return TradeBlotterCount() == 1; }));
        // One data row must be there and the blotter must have finished loading before a test
        // reads its cells.
        ASSERT_TRUE(PollUntil([this] { return BlotterRows() == 1 && !blotterWindow_->Busy(); }));
    }
    // Row 0 of the grid is its header, so two grid rows mean one entry, and BlotterEntry starts
    // its search at row 1.
    int BlotterRows() const { return blotterWindow_->Tbl->RowCount() - 1; }
    // The blotter row of an account's entry: "account status", or "" when none.
    std::string BlotterEntry(const char* account)
    {
        TAllTradeBlotterTbl& table = blotterWindow_->Table();
        for (int row = 1; row <= BlotterRows(); ++row) {
            // Takes a column id, not a position: the table says where that column currently stands
            // in the grid.
            const auto cell = [&](int32_t column) {
                return blotterWindow_->Tbl->Cell(table.PosOfColumn(column), row).toStdString();
            };
            if (cell(bcAcc) == account)
                return cell(bcAcc) + " " + cell(bcStatus);
        }
        return "";
    }
    int32_t Trades() const { return TradeLogList ? TradeLogList->Count() : 0; }
    // Needs at least one trade in the list, so the tests wait on Trades() first. The reference
    // points into the live list; copy the record to keep it across an account login.
    const TTradeLogData& LastTrade() const { return *TradeLogList->At(TradeLogList->Count() - 1); }
    // Reads exactly three characters, so it does not depend on a terminating zero.
    std::string Ref2() const { return std::string(LastTrade().Order.Ref2, 3); }

    TfrmAllTradeBlotter* blotterWindow_ = nullptr;
    void QueueMessage(std::string_view text, std::string_view, int32_t, int32_t, int32_t) override
    {
        popups_.emplace_back(text);
    }

    // Filled from two sides, by QueueMessage and by io_, whose initializer uses it. A test that
    // counts pop-ups clears it first.
    std::vector<std::string> popups_;
    qm::test::RecordingIo io_{popups_, qm::test::RecordingIo::kBoxes};
    qm::SignalToken loadToken_ = 0;
};

TEST_F(TradeDialogs, ATradeIsReportedChangedAndMovedToAnotherAccount)
{
    Login("DEALER1", "dealer01");
    LogInToAccount("ACC1");
    OpenBlotter();
    ASSERT_TRUE(PollUntil([this] { return BlotterEntry("ACC1") == "ACC1 Work"; })) << BlotterEntry("ACC1");
    ASSERT_EQ(Trades(), 0);

    // Manual Trade Report: the working order is filled at its price.
    TAccOrder working{};
    // Takes the order as the client received it. If it is not found, working stays zeroed and the
    // check on its number below stops the test.
    for (int32_t i = 0; i < ClientAcc.AccOrderList->Count(); ++i)
        if (ClientAcc.AccOrderList->At(i)->OrderNo == kWorkingOrder)
            working = *ClientAcc.AccOrderList->At(i);
    ASSERT_EQ(working.OrderNo, kWorkingOrder);
    {
        qm::gui::DialogAnswers answers;
        // Plays the dealer when the dialog runs modally. The price is already filled in from the
        // order, so only the quantity is typed. The cast to a reference throws if some other form
        // appears.
        answers.modalForm = [](qm::gui::Form& form) {
            auto& dialog = dynamic_cast<TfrmTradeOrder&>(form);
            EXPECT_EQ(dialog.txtTradePrice->text(), QStringLiteral("20100"));
            dialog.txtTradeQty->setText(QStringLiteral("2"));
            dialog.btnTrade->click();
            return dialog.ModalResult();
        };
        // The answers must be in place before the dialog opens, and the enclosing braces remove
        // them so that the next step can install its own.
        qm::gui::ScopedDialogAnswers scoped(std::move(answers));
        TfrmTradeOrder report;
        EXPECT_EQ(report.Execute("ACC1", working), 0);
    }
    // The account's trade log and the blotter are updated separately, so each gets its own wait.
    ASSERT_TRUE(PollUntil([this] { return Trades() == 1; })) << "the trade reaches the account";
    EXPECT_EQ(LastTrade().Order.Qty, 2);
    EXPECT_EQ(LastTrade().Order.Price, 20100);
    ASSERT_TRUE(PollUntil([this] { return BlotterEntry("ACC1") == "ACC1 Traded"; })) << BlotterEntry("ACC1");

    // Trade Input: origin Principal, hedge Hedging, short-sell Non shortselling.
    {
        qm::gui::DialogAnswers answers;
        answers.modalForm = [](qm::gui::Form& form) {
            auto& dialog = dynamic_cast<TfrmTradeInput&>(form);
            // The trade is a buy, so only the buy button is enabled, and clicking it submits the
            // change.
            EXPECT_TRUE(dialog.btnBuy->isEnabled());
            EXPECT_FALSE(dialog.btnSell->isEnabled());
            dialog.cboOrigin->setCurrentIndex(2);
            dialog.cboHedge->setCurrentIndex(2);
            dialog.cboShortSell->setCurrentIndex(1);
            dialog.btnBuy->click();
            return dialog.ModalResult();
        };
        qm::gui::ScopedDialogAnswers scoped(std::move(answers));
        EXPECT_EQ(qm::wm::ShowChangeTradeInfo(LastTrade()), 1);
    }
    // The picks at index 2, 2 and 1 come back from the broker as the three letters PEN.
    ASSERT_TRUE(PollUntil([this] { return Ref2() == "PEN"; })) << Ref2();

    // Reallocate Trade: moved to ACC2; the allocation the broker passed on shows nothing.
    popups_.clear();
    // A copy, because the log is about to change and the trade number is compared again after ACC2
    // has been loaded.
    const TTradeLogData trade = LastTrade();
    {
        qm::gui::DialogAnswers answers;
        answers.modalForm = [](qm::gui::Form& form) {
            auto& dialog = dynamic_cast<TfrmReallocTrade&>(form);
            dialog.txtNewAccNo->setText(QStringLiteral("ACC2"));
            dialog.btnAllocate->click();
            return dialog.ModalResult();
        };
        qm::gui::ScopedDialogAnswers scoped(std::move(answers));
        EXPECT_EQ(qm::wm::ShowReallocTrade("ACC1", trade.Order, trade.TradeNo, 1), 0);
    }
    ASSERT_TRUE(PollUntil([this] { return BlotterEntry("ACC2") == "ACC2 Traded"; }))
        << "the moved trade's order in the blotter";
    // The trade is not taken out of ACC1's log. Its record stays last and status 10 marks it,
    // while a refused move leaves it at 9.
    ASSERT_TRUE(PollUntil([this] { return LastTrade().Order.Status == 10; })) << "gone from ACC1";
    ASSERT_TRUE(PollUntil([this] { return popups_.size() == 1; }));
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // a prefix.
    EXPECT_EQ(popups_[0].rfind("Reallocate Trade", 0), 0u) << popups_[0];
    EXPECT_NE(popups_[0].find("Reallocate To: [ACC2]"), std::string::npos) << popups_[0];

    LogInToAccount("ACC2");
    // The count alone would not do, as a trade of ACC1 could still satisfy it. The account number
    // shows that the log now belongs to ACC2.
    ASSERT_TRUE(PollUntil([this] { return Trades() >= 1 && std::string(LastTrade().AccNo, 4) == "ACC2"; }))
        << "the trade reaches the new account: " << Trades();
    EXPECT_EQ(LastTrade().TradeNo, trade.TradeNo);
    EXPECT_EQ(std::string(LastTrade().AccNo, 4), "ACC2");
}

TEST_F(TradeDialogs, ARefusedReallocationShowsTheBrokersText)
{
    std::vector<qm::sim::SimFrame> unsent; // nobody is logged in yet
    // Fills the whole quantity of 2 at the broker. The frames meant for clients are dropped, and
    // the trade reaches the dealer when ACC1 is loaded.
    ASSERT_TRUE(trade_->Logic().Accounts().FillPart("ACC1", kWorkingOrder, 2, 0, unsent));
    Login("DEALER1", "dealer01");
    LogInToAccount("ACC1");
    ASSERT_TRUE(PollUntil([this] { return Trades() == 1; }));
    popups_.clear();
    const TTradeLogData trade = LastTrade();
    qm::gui::DialogAnswers answers;
    answers.modalForm = [](qm::gui::Form& form) {
        auto& dialog = dynamic_cast<TfrmReallocTrade&>(form);
        // Asks whether the button would show if the dialog did, so the answer does not depend on
        // the dialog being on screen.
        EXPECT_FALSE(dialog.btnReject->isVisibleTo(&dialog)) << "without the reject right";
        dialog.txtNewAccNo->setText(QStringLiteral("ACC9"));
        dialog.btnAllocate->click();
        return dialog.ModalResult();
    };
    qm::gui::ScopedDialogAnswers scoped(std::move(answers));
    // The result is 0 just as for an accepted move. The refusal comes later as a reply, hence the
    // wait for a pop-up.
    EXPECT_EQ(qm::wm::ShowReallocTrade("ACC1", trade.Order, trade.TradeNo, 0), 0);
    ASSERT_TRUE(PollUntil([this] { return !popups_.empty(); }));
    EXPECT_EQ(popups_, std::vector<std::string>{"Reallocate Trade Error -1005:Target account not found!"});
    EXPECT_EQ(LastTrade().Order.Status, 9) << "the trade stays";
}

} // namespace
