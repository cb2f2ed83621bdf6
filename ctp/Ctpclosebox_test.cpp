// The close-position and change-order ticket as logic: what it shows when it
// opens, the checks of Send in their order, and the order or cancel it sends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Debuglines.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "ctp/Ctpclosebox.h"
#include "ctp/Ctptestkit.h"

namespace {

using qm::ctpapi::SetText;
using qm::ctptest::CtpStoreTest;

// Joins the store fixture, which supplies data_, with a recorder whose inserts, openCloses and
// cancels show what the box sent. GoogleTest builds a new fixture for each test, so every test
// starts with a fresh box.
class CtpCloseBoxTest : public CtpStoreTest, public qm::ctptest::RecordedSends {
  protected:
    void SetUp() override
    {
        // The base goes first because the lines below already work on data_.
        CtpStoreTest::SetUp();
        SetText(data_->UserId, "DEMOF1");
        RecordFrom(*data_);
        // One instrument of each kind: '2' closes both days together, '1' splits them and shows
        // the close types.
        Instrument("ag2602", '2');
        Instrument("IF2601", '1');
    }
    void Instrument(const char* code, char positionDateType)
    {
        TCtpInstCodeData record{};
        SetText(record.Code, code);
        SetText(record.Instrument.InstrumentID, code);
        record.Instrument.PositionDateType = positionDateType;
        // This tick gives prices one decimal, which the step and same-price checks below rely on.
        record.Instrument.PriceTick = 0.2;
        // A failed ASSERT leaves only this helper; the calling test runs on.
        ASSERT_GE(data_->InstrumentList->AddRecord(record), 0);
    }
    // Stores a buy order of two lots at 3800.4 together with a price record, because SendChange
    // gives up when either is missing.
    void WorkingOrder(int32_t seq, char status)
    {
        TCtpAccOrder record{};
        // The sequence is the key by which SendChange finds the order, and later the pending copy.
        record.BrokerOrderSeq = seq;
        SetText(record.Code, "IF2601");
        SetText(record.Order.InstrumentID, "IF2601");
        SetText(record.Order.OrderSysID, "SYS9");
        record.Order.BrokerOrderSeq = seq;
        record.Order.Direction = '0';
        record.Order.CombOffsetFlag[0] = '0';
        record.Order.LimitPrice = 3800.4;
        record.Order.VolumeTotal = 2;
        record.Order.OrderStatus = status;
        ASSERT_GE(data_->AccOrderList->AddRecord(record), 0);
        TCtpProduct price{};
        SetText(price.Code, "IF2601");
        // The price is added once, so a test can store several orders on the same instrument.
        if (!data_->PriceList->FindRecord(price.Code)) {
            ASSERT_GE(data_->PriceList->AddRecord(price), 0);
        }
    }

    TCtpCloseBox box;
};

TEST_F(CtpCloseBoxTest, ClosingSendsTheQuantityOfTheChosenDaysWithItsOffset)
{
    // Each case opens on 3 lots from yesterday and 2 from today. Without a split that makes 5 with
    // code 1; with one, today's 2 go with code 3 and yesterday's 3 with code 1.
    const struct {
        const char* what;
        const char* code;
        int32_t closeType; // -2 leaves the opening's choice
        const char* qty;
        char openClose;
    } cases[] = {
        {"no split: both days, close", "ag2602", -2, "5", 1},
        {"split: today's lots, close today", "IF2601", -2, "2", 3},
        {"split: Close Prev, close", "IF2601", 1, "3", 1},
    };
    // Show prints the code and position date type, and the loop reads that line back.
    DebugLines().ShowDebug();
    for (const auto& c : cases) {
        // Emptied for each case, so that the size check below counts one order and index 0 belongs
        // to this case.
        inserts.clear();
        openCloses.clear();
        box.ShowFor(c.code, '1', 3612.2, 3, 2, '3');
        EXPECT_EQ(box.closeTypeShown, std::string(c.code) == "IF2601") << c.what;
        ASSERT_FALSE(DebugLines().Lines().empty());
        // For IF2601 the line is "IF2601:1", for ag2602 it is "ag2602:2".
        EXPECT_EQ(DebugLines().Lines().back(), std::string(c.code) + (box.closeTypeShown ? ":1" : ":2"))
            << "the code and its position date type";
        if (c.closeType != -2)
            box.SelectCloseType(c.closeType);
        EXPECT_EQ(box.qty, c.qty) << c.what;
        EXPECT_EQ(box.acc, "DEMOF1");
        EXPECT_EQ(box.sendCaption, "SELL");
        EXPECT_EQ(box.caption, "Close Position Order");
        const TCtpCloseBox::TSendResult result = box.Send();
        EXPECT_TRUE(result.close) << c.what;
        ASSERT_EQ(inserts.size(), 1u) << c.what;
        // openCloses runs parallel to inserts, so index 0 is the flag of the order checked below.
        EXPECT_EQ(openCloses[0], c.openClose) << c.what;
        EXPECT_EQ(inserts[0].Direction, '1');
        EXPECT_EQ(inserts[0].VolumeTotalOriginal, std::stoi(c.qty));
        EXPECT_DOUBLE_EQ(inserts[0].LimitPrice, 3612.2);
        EXPECT_STREQ(inserts[0].InstrumentID, c.code);
    }
    DebugLines().HideDebug();
}

TEST_F(CtpCloseBoxTest, SendChecksTheFieldsInOrderAndKeepsTheBoxOpen)
{
    box.ShowFor("ag2602", '0', 3600, 1, 0, '3');
    // The box opened with 1 + 0 lots, so this step would reach 0 and is ignored.
    box.StepQty(false);
    EXPECT_EQ(box.qty, "1") << "never below one lot";
    box.StepPrice(true);
    EXPECT_EQ(box.price, "3600.2");
    box.qty.clear();
    EXPECT_FALSE(box.SendEnabled());
    // The first empty field is the one reported.
    const struct {
        // A pointer to member lets the table name a text of the box, so one loop can fill and
        // empty all four.
        std::string TCtpCloseBox::*field;
        const char* valid;
        TextId message;
    } checks[] = {
        {&TCtpCloseBox::acc, "DEMOF1", txt::AccountNotLoggedIn},
        {&TCtpCloseBox::prodCode, "ag2602", txt::InvalidProduct},
        {&TCtpCloseBox::price, "3600", txt::InvalidPrice},
        {&TCtpCloseBox::qty, "1", txt::OrderInvalidQuantity},
    };
    for (size_t i = 0; i < std::size(checks); ++i) {
        // Fields before i are valid, field i and those after it are empty. At i = 2 account and
        // product are filled while price and quantity are not, and InvalidPrice must win; this
        // pins the order of the checks.
        for (size_t k = 0; k < std::size(checks); ++k)
            box.*checks[k].field = k < i ? checks[k].valid : "";
        const TCtpCloseBox::TSendResult result = box.Send();
        EXPECT_EQ(result.message, checks[i].message) << i;
        EXPECT_FALSE(result.close);
    }
    EXPECT_TRUE(inserts.empty());
}

TEST_F(CtpCloseBoxTest, ChangeCancelsAndLeavesTheOrderAtItsNewPriceForTheReentry)
{
    // SendChange returns at once unless CtpSessionReady holds, so the state is set before anything
    // is sent.
    data_->SessionState = 17;
    WorkingOrder(123, '3');
    box.ShowForOrder(123, "IF2601", '0', 3800.4, 2, '0');
    EXPECT_EQ(box.sendCaption, "Change BUY(ORDERS:123)");
    EXPECT_EQ(box.offsetLabel, "CombOffsetFlag:Open");
    EXPECT_FALSE(box.qtyEnabled);
    EXPECT_EQ(box.qty, "2");

    // At one decimal this is still 3800.4, so no cancel may go out and the box stays open.
    box.price = "3800.41";
    TCtpCloseBox::TSendResult result = box.Send();
    EXPECT_FALSE(result.close) << "the same price on the tick's decimals";
    EXPECT_TRUE(cancels.empty());

    box.price = "3801";
    result = box.Send();
    EXPECT_TRUE(result.close);
    // The cancel names the order by its OrderSysID, while the pending copy below is found by its
    // sequence.
    EXPECT_EQ(cancels, std::vector<std::string>{"SYS9"});
    int32_t seq = 123;
    const TCtpAccOrder* pending = data_->ChangeOrderList->FindRecord(&seq);
    ASSERT_NE(pending, nullptr);
    EXPECT_DOUBLE_EQ(pending->Order.LimitPrice, 3801);
    EXPECT_TRUE(inserts.empty()) << "the new order waits for the cancel";
}

TEST_F(CtpCloseBoxTest, ChangeOnAnOrderThatNoLongerQueuesClosesWithoutSending)
{
    data_->SessionState = 17;
    // Differs from the test above only in the status: '3' can be cancelled, '2' cannot.
    WorkingOrder(124, '2');
    box.ShowForOrder(124, "IF2601", '0', 3800.4, 2, '0');
    box.price = "3801";
    const TCtpCloseBox::TSendResult result = box.Send();
    // Closing is still reported, although neither a cancel nor a pending copy was made.
    EXPECT_TRUE(result.close);
    EXPECT_TRUE(cancels.empty());
    EXPECT_EQ(data_->ChangeOrderList->Count(), 0);
}

} // namespace

TEST_F(CtpCloseBoxTest, ItsCaptionsTakeTheLanguageInUseWhenTheKeptBoxOpensAgain)
{
    data_->SessionState = 17;
    WorkingOrder(125, '3');
    box.ShowForOrder(125, "IF2601", '0', 3800.4, 2, '0');
    const std::string english = box.sendCaption;
    const int32_t before = CurrentLanguage();
    // Switching the language does not touch texts the box already holds; UpdateTexts has to
    // rebuild them.
    SetLanguage(LANG_TRADITIONAL);
    box.UpdateTexts();
    const std::string caption = box.caption;
    const std::string sendCaption = box.sendCaption;
    // Put back before the checks, which name their language explicitly and so do not depend on the
    // current one.
    SetLanguage(before);
    EXPECT_EQ(caption, FindLangText(LANG_TRADITIONAL, txt::ChangeOrderTitle));
    EXPECT_NE(sendCaption, english);
    EXPECT_NE(sendCaption.find(FindLangText(LANG_TRADITIONAL, txt::Change)), std::string::npos)
        << sendCaption;
    EXPECT_NE(sendCaption.find("125"), std::string::npos) << "the order stays named: " << sendCaption;
}
