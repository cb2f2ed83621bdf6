/*
 * Tests the close and reverse commands of the position table against a small account with one
 * tradable future. The fixture logs in, creates the account and request lists, and installs two
 * recording hosts, so that forms, deletions, pop-ups and questions end up in vectors instead of on
 * screen. A test adds positions and orders, calls Select to build the table and pick a row, runs a
 * command, and compares those vectors and the request list with what it expects. Time comes from a
 * fake clock, which lets the deferred close expire without waiting.
 */
#include "accounts/Posclose.h"
#include "accounts/Postbl.h"

#include "core/Clock.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "links/Clientacc.h"
#include "links/Loginstate.h"
#include "links/Multireq.h"
#include "links/Pricetestkit.h"
#include "links/Pricetext.h"
#include "services/Shareddlgs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using qm::test::MakeProduct;

// Records the order forms and deletions the commands ask for.
class RecordingDialogs : public qm::wm::TSharedDialogHost {
  public:
    // The fields are logged in argument order, with the flag as a number; the last argument is
    // left out. The product may fill its 16 bytes without a terminator, hence strnlen.
    void MarketOrderEntryShowMode(int32_t mode, const char* product, char side, int32_t price,
                                  int32_t quantity, int32_t flag, int32_t) override
    {
        forms.push_back("market " + std::to_string(mode) + " " + std::string(product, strnlen(product, 16)) +
                        " " + side + " " + std::to_string(price) + " " + std::to_string(quantity) + " " +
                        std::to_string(flag));
    }
    // Here the flag is logged as a character, so a side reads as S or B, unlike the number in the
    // market form's text.
    void TargetPositionEntryShowMode(int32_t mode, const char* product, int32_t value, int32_t flag) override
    {
        forms.push_back("target " + std::to_string(mode) + " " + std::string(product, strnlen(product, 16)) +
                        " " + std::to_string(value) + " " + static_cast<char>(flag));
    }
    int32_t OrderChange2DeleteOrder(const TAccOrder& order) override { return Delete(order); }
    int32_t OrderChange3DeleteOrder(const TAccOrder& order) override { return Delete(order); }

    std::vector<std::string> forms;
    std::vector<int32_t> deleted;

  private:
    // Only the number is noted and success returned. The order stays in AccOrderList, so a test
    // must remove it itself to play the finished cancellation.
    int32_t Delete(const TAccOrder& order)
    {
        deleted.push_back(order.OrderNo);
        return 0;
    }
};

// Records the pop-ups ("caption: text") and the questions, which get the
// fixture's answer.
class PositionCloseIoHost final : public qm::TCommonioHost {
  public:
    PositionCloseIoHost(std::vector<std::string>& messages, std::vector<std::string>& questions, int& answer)
        : messages_(messages), questions_(questions), answer_(answer)
    {
    }
    void QueuePopup(const std::string& text, const std::string& caption) override
    {
        messages_.push_back(caption + ": " + text);
    }
    // The answer is read through a reference at the time of the question, so a test can change it
    // between two commands.
    int MessageBox(const std::string& text, const std::string&, int) override
    {
        questions_.push_back(text);
        return answer_;
    }

  private:
    std::vector<std::string>& messages_;
    std::vector<std::string>& questions_;
    int& answer_;
};

class PositionClose : public qm::test::PriceStoreTest {
  protected:
    qm::SeamToken sharedDialogsToken_;
    qm::SeamToken commonioToken_;
    void SetUp() override
    {
        PriceStoreTest::SetUp();
        qm::SetClockSource(&clock);
        ASSERT_EQ(ClientAcc.CreateLists(10, 10, 10), 0);
        std::memcpy(ClientAcc.AccNo, "ACC001", 6);
        ASSERT_EQ(InitMultiReq(), 0);
        AccLoginStatus = AccStatus::Accessed;
        WindowOptions.OrderConfirm = false;
        sharedDialogsToken_ = qm::wm::SharedDialogs.Install(dialogs);
        commonioToken_ = qm::CommonioHost.Install(io_);
        // With a tick of 1 and two hit ticks, a sale aims at 20140 - 2 = 20138, the price the
        // tests below expect.
        TProduct future = MakeProduct("HSIZ6", 0);
        future.ProductType = 1;
        future.TickSize = 1;
        future.BidPrice[0] = 20140;
        future.AskPrice[0] = 20150;
        Add(future);
    }
    void TearDown() override
    {
        // The hosts are released while the recorders they point to still exist, and the clock
        // source is reset below because the fake clock dies with the fixture.
        commonioToken_.Release();
        sharedDialogsToken_.Release();
        AccLoginStatus = AccStatus::Released;
        FreeMultiReq();
        ClientAcc.FreeLists();
        std::memset(ClientAcc.AccNo, 0, sizeof ClientAcc.AccNo);
        WindowOptions.NewOneKeyClose = false;
        WindowOptions.OrderConfirm = true;
        qm::SetClockSource(nullptr);
        PriceStoreTest::TearDown();
    }
    static void AddPosition(const char* code, int32_t qty)
    {
        TAccPos pos{};
        // The sign picks the side: 10 becomes a day long of 10, and -4 a day short of 4.
        qm::CopyCode(pos.ProdCode, code);
        (qty >= 0 ? pos.DayLong : pos.DayShort) = qty >= 0 ? qty : -qty;
        ASSERT_EQ(ClientAcc.AccPosList->AddRecord(pos), 0);
    }
    static void AddOrder(int32_t number, char side, int32_t qty)
    {
        TAccOrder order{};
        qm::CopyCode(order.ProdCode, "HSIZ6");
        order.OrderNo = number;
        order.BuySell = side;
        order.Qty = qty;
        ASSERT_EQ(ClientAcc.AccOrderList->AddRecord(order), 0);
    }
    // The table with the product's row selected and two hit ticks.
    void Select(const char* code)
    {
        // The rows must be filled before the lookup, because the product is found by the text of
        // its id cell.
        table.SetupGrid();
        table.Refresh();
        table.currentRow = table.FindRowOfProduct(qm::test::Key(code));
        table.hitTicks = 2;
        table.hitTicksEnabled = true;
    }
    std::vector<TAccOrder> Requests() const
    {
        std::vector<TAccOrder> orders;
        for (int32_t i = 0; i < GetMRListCount(); ++i)
            orders.push_back(MRList->At(i)->Order);
        return orders;
    }

    qm::FakeClock clock;
    RecordingDialogs dialogs;
    TPosTbl table;
    std::vector<std::string> messages;
    std::vector<std::string> questions;
    int answer = kIdYes;
    // Members are built in declaration order, so the host comes after the two vectors and the
    // answer it refers to.
    PositionCloseIoHost io_{messages, questions, answer};
};

TEST_F(PositionClose, QuickCloseSendsOneOrderAtTheHitPrice)
{
    struct Case {
        bool newOneKeyClose;
        int32_t bid;
        const char* ref; // null: nothing sent
        int32_t price;
    };
    const Case cases[] = {
        {false, 20140, "@CLOSEPOS", 20138},
        {true, 20140, "@CLOSEPOS_OOK", 20138},
        {false, 1, nullptr, 0}, // the price would fall below 0
    };
    AddPosition("HSIZ6", 10);
    for (const Case& c : cases) {
        // Requests of the previous case would otherwise be counted again, and the check for
        // exactly one order would fail.
        ClearMRList();
        WindowOptions.NewOneKeyClose = c.newOneKeyClose;
        // A bid of 1 less two ticks of 1 gives -1, which is the case where nothing may be sent.
        FindProduct(qm::test::Key("HSIZ6"))->BidPrice[0] = c.bid;
        Select("HSIZ6");
        QuickClose(table);
        const std::vector<TAccOrder> sent = Requests();
        if (c.ref == nullptr) {
            EXPECT_TRUE(sent.empty());
            continue;
        }
        ASSERT_EQ(sent.size(), 1u) << c.ref;
        EXPECT_EQ(sent[0].BuySell, 'S');
        EXPECT_EQ(sent[0].Qty, 10);
        EXPECT_EQ(sent[0].Price, c.price);
        EXPECT_EQ(std::string(sent[0].Ref, strnlen(sent[0].Ref, 16)), c.ref);
    }
    // No working order competes with the close here, so there is nothing to ask about.
    EXPECT_TRUE(questions.empty());
}

TEST_F(PositionClose, CompetingOrdersAreDeletedFirstAndTheCloseFollows)
{
    AddPosition("HSIZ6", 10);
    AddOrder(7, 'S', 3);
    AddOrder(8, 'B', 2); // a buy on a long position does not compete
    Select("HSIZ6");

    // A No must leave everything as it was: no deletion, and no close left waiting for a later
    // poll.
    answer = kIdNo;
    QuickClose(table);
    EXPECT_EQ(questions.size(), 1u);
    EXPECT_TRUE(dialogs.deleted.empty());
    EXPECT_FALSE(table.deferredQuickClose);

    answer = kIdYes;
    QuickClose(table);
    EXPECT_EQ(dialogs.deleted, std::vector<int32_t>{7});
    EXPECT_TRUE(table.deferredQuickClose);
    EXPECT_TRUE(Requests().empty());

    // The count of 2 is one question for the No and one for the Yes; the poll itself adds none.
    PollDeferred(table); // still working: waits again without a question
    EXPECT_TRUE(table.deferredQuickClose);
    EXPECT_EQ(questions.size(), 2u);

    // The list is searched by order number, and the recorder's first entry supplies the 7 that was
    // deleted.
    ClientAcc.AccOrderList->DeleteByKey(&dialogs.deleted[0]);
    PollDeferred(table);
    EXPECT_FALSE(table.deferredQuickClose);
    const std::vector<TAccOrder> sent = Requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(std::string(sent[0].Ref, strnlen(sent[0].Ref, 16)), "@CLOSEPOS");
}

TEST_F(PositionClose, AWaitingCloseIsDroppedWhenItsOrdersStayOrTheAccountChanges)
{
    AddPosition("HSIZ6", 10);
    AddOrder(7, 'S', 3);
    Select("HSIZ6");
    QuickClose(table);
    ASSERT_TRUE(table.deferredQuickClose);
    // One millisecond past the limit is enough to drop the close, and the single message reports
    // it.
    clock.AdvanceMilliseconds(kDeferredCloseLimitMs + 1);
    PollDeferred(table);
    EXPECT_FALSE(table.deferredQuickClose);
    ASSERT_EQ(messages.size(), 1u);
    // With the competing order gone, a close that was still waiting would now be sent; an empty
    // request list proves that it was really dropped.
    ClientAcc.AccOrderList->Clear();
    PollDeferred(table);
    EXPECT_TRUE(Requests().empty()); // never fires later

    AddOrder(7, 'S', 3);
    QuickClose(table);
    // The order is still working and the limit has not passed, so only the new account number can
    // cause this second message.
    std::memcpy(ClientAcc.AccNo, "ACC002", 6);
    PollDeferred(table);
    EXPECT_FALSE(table.deferredQuickClose);
    EXPECT_EQ(messages.size(), 2u);
}

TEST_F(PositionClose, FormsAndMessagesOfTheOtherCommands)
{
    TProduct index = MakeProduct("HSI", 0);
    index.ProductType = 0;
    Add(index);
    AddPosition("HSI", 1);
    AddPosition("HSIZ6", -4);

    Select("HSI");
    ClosePosition(table);
    EXPECT_EQ(messages, std::vector<std::string>{"Close Position: This product is not tradable"});
    EXPECT_FALSE(CloseButtonsState(table).closeEnabled);

    Select("HSIZ6");
    EXPECT_TRUE(CloseButtonsState(table).closeEnabled);
    // Reversing a short of 4 takes a buy of 8, 4 to close and 4 to open, while closing it takes a
    // buy of 4.
    ReversePosition(table);
    ClosePosition(table);
    SetRight(Right::TargetPosition, true);
    // A buy competes with closing a short position, so the empty vectors below show that the
    // target form skips both the question and the deletion.
    AddOrder(9, 'B', 1);
    ClosePosition(table); // the target form, without cancelling
    EXPECT_EQ(dialogs.forms, (std::vector<std::string>{"market 3 HSIZ6 B 0 8 0", "market 0 HSIZ6 B 0 4 67",
                                                       "target 0 HSIZ6 4 S"}));
    EXPECT_TRUE(dialogs.deleted.empty());
    EXPECT_TRUE(questions.empty());
}

TEST_F(PositionClose, QuickCloseCaptionNamesTheProductAndPrice)
{
    AddPosition("HSIZ6", 4);
    Select("HSIZ6");
    // The caption carries the hit price 20138, while the side is that of the long position, not of
    // the sell order that would close it.
    const TCloseButtons state = CloseButtonsState(table);
    EXPECT_EQ(state.quickCaption, "Quick Close HSIZ6 at Market 20138");
    EXPECT_EQ(state.side, 'B');
    ClientAcc.AccPosList->Clear();
    TPosTbl empty;
    empty.SetupGrid();
    empty.Refresh();
    EXPECT_EQ(CloseButtonsState(empty).quickCaption, "No position to close");
    EXPECT_FALSE(CloseButtonsState(empty).quickEnabled);
}

} // namespace
