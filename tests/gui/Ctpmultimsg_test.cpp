// The paged message window against the futures store as the program
// installs it: pages, buttons and captions, the 100-message limit, and the
// order details read each time a page shows.
#include "ctp/ui/Ctpmultimsg.h"

#include <QLabel>
#include <QPushButton>

#include <string>

#include "ctp/Ctptestkit.h"

namespace {

using qm::ctpapi::SetText;

// Puts the window on top of the store that the base fixture sets up, so the order details come
// from records added through StoreOrder.
class MultiMsgTest : public qm::ctptest::CtpStoreTest {
  protected:
    // The sequence number is what ties an order to a message, and it is written in the record and
    // in its inner order alike. The character '0' shows as Buy in the direction and as Open in the
    // offset flag. AddRecord gives a negative result when it fails.
    void StoreOrder(int32_t seq)
    {
        TCtpAccOrder record{};
        record.BrokerOrderSeq = seq;
        SetText(record.Code, "IF2601");
        record.Order.BrokerOrderSeq = seq;
        record.Order.Direction = '0';
        record.Order.CombOffsetFlag[0] = '0';
        record.Order.LimitPrice = 3510.2;
        record.Order.VolumeTotalOriginal = 3;
        ASSERT_GE(data_->AccOrderList->AddRecord(record), 0);
    }
    std::string Caption() const { return window.Caption().toStdString(); }

    TfrmMultiMsg window;
};

TEST_F(MultiMsgTest, PagesHoldAHundredMessagesAndReadTheOrderAtEachShow)
{
    window.AddCtpMessage("refused", "CTP", 7, '1');
    EXPECT_TRUE(window.Visible());
    EXPECT_EQ(Caption(), "(1/1)CTP");
    EXPECT_FALSE(window.btnNext->isEnabled());
    EXPECT_FALSE(window.btnPrevious->isEnabled());
    EXPECT_EQ(window.lblText->text().toStdString(), "refused");
    EXPECT_TRUE(window.lblOrderId->text().isEmpty())
        << "the drain shows the message before it stores the order";

    // The order arrives while page 1 already exists. The new message then moves the window to page
    // 2, so page 1 has to be shown again to pick the order up.
    StoreOrder(7);
    window.AddMessage("no right", "Request Price Error");
    EXPECT_EQ(Caption(), "(2/2)Request Price Error");
    EXPECT_TRUE(window.btnPrevious->isEnabled());
    EXPECT_FALSE(window.btnNext->isEnabled());
    // A message added without an order leaves the order labels blank.
    EXPECT_TRUE(window.lblProdCode->text().isEmpty());

    window.btnPreviousClick();
    EXPECT_EQ(Caption(), "(1/2)CTP");
    EXPECT_FALSE(window.btnPrevious->isEnabled());
    EXPECT_TRUE(window.btnNext->isEnabled());
    struct Line {
        QLabel* label;
        const char* text;
    } lines[] = {
        {window.lblOrderId, "ORDERS:7"},      {window.lblProdCode, "ProdCode:IF2601"},
        {window.lblBuySell, "Direction:Buy"}, {window.lblOffSetFlag, "CombOffsetFlag:Open"},
        {window.lblPrice, "Price:3510.2"},    {window.lblQty, "Qty:3"},
    };
    for (const Line& line : lines)
        EXPECT_EQ(line.label->text().toStdString(), line.text);

    // Closing keeps the messages: the next one is page 3 of 3.
    window.Close();
    EXPECT_FALSE(window.Visible());
    window.AddMessage("again", "T");
    EXPECT_EQ(Caption(), "(3/3)T");

    // Three messages are held by now, so 97 more fill the window to its limit of 100.
    while (window.MessageCount() < TfrmMultiMsg::kCapacity)
        window.AddMessage("more", "M");
    // One message past the limit is dropped: the count stays, and the caption still shows the last
    // message that was accepted.
    window.AddMessage("lost", "X");
    EXPECT_EQ(window.MessageCount(), TfrmMultiMsg::kCapacity);
    EXPECT_EQ(Caption(), "(100/100)M");

    // OK empties the window as well as hiding it, unlike Close above, so the next message starts
    // again at page 1 of 1.
    window.btnOKClick();
    EXPECT_EQ(window.MessageCount(), 0);
    EXPECT_FALSE(window.Visible());
    window.AddMessage("fresh", "F");
    EXPECT_EQ(Caption(), "(1/1)F");
}

} // namespace
