// The quote request form offscreen: the right, the checks before sending,
// what is sent and the two-second lock of Send.
#include <gtest/gtest.h>

#include "links/Tcctestkit.h" // first: it names ::testing inside qm

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <functional>
#include <string>
#include <vector>

#include "core/Commonio.h"
#include "core/Rights.h"
#include "orders/ui/Quotereqbox.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Vcltypes.h"

namespace {

// Records the boxes ("caption: text").
class QuoteReqBoxIoHost final : public qm::TCommonioHost {
  public:
    explicit QuoteReqBoxIoHost(std::vector<std::string>& boxes) : boxes_(boxes) {}
    int MessageBox(const std::string& text, const std::string& caption, int) override
    {
        boxes_.push_back(caption + ": " + text);
        // Answers at once with a fixed result, so a box does not hold up the test.
        return 1;
    }

  private:
    // The fixture's own vector, so a test reads and clears the recorded boxes directly.
    std::vector<std::string>& boxes_;
};

class QuoteReqBox : public qm::test::PriceStoreTest {
  protected:
    qm::SeamToken commonioToken_;
    void SetUp() override
    {
        PriceStoreTest::SetUp();
        TProduct product{};
        qm::CopyCode(product.ProductCode, "HSIF6");
        Add(product);
        SetRight(Right::QuoteRequest, true);
        SetOrderLink(&tcc_);
        commonioToken_ = qm::CommonioHost.Install(io_);
    }
    void TearDown() override
    {
        // The host and the link are members of this fixture, so both are taken out before the base
        // class tears down and the members are destroyed.
        commonioToken_.Release();
        SetOrderLink(nullptr);
        PriceStoreTest::TearDown();
    }
    // Opens the form for the product with `act` standing in for the user.
    int Open(const char* product, const std::function<void()>& act)
    {
        qm::gui::DialogAnswers answers;
        answers.modalForm = [&](qm::gui::Form& form) {
            act();
            // A form that `act` leaves without a result counts as cancelled. That is why a refused
            // Send gives mrCancel in the tests below, while an accepted one gives the mrOk set by
            // the form.
            return form.ModalResult() != 0 ? form.ModalResult() : int(qm::gui::mrCancel);
        };
        qm::gui::ScopedDialogAnswers scoped(answers);
        return form_.OpenQuoteRequest(product);
    }
    void Send(const QString& qty)
    {
        form_.txtQty->setText(qty);
        // A click rather than a direct call: a disabled button ignores it, just as it would for
        // the user.
        form_.btnSend->click();
    }

    qm::test::RecordingTccLink tcc_;
    TfrmQuoteReq form_;
    std::vector<std::string> boxes_;
    // Declared after boxes_, because members are built in order and the host binds a reference to
    // that vector.
    QuoteReqBoxIoHost io_{boxes_};
};

TEST_F(QuoteReqBox, OpensOnlyWithTheRightShowingTheProductAndBothSides)
{
    SetRight(Right::QuoteRequest, false);
    EXPECT_EQ(Open("HSIF6", [] {}), -1);

    SetRight(Right::QuoteRequest, true);
    EXPECT_EQ(Open("HSIF6",
                   [this] {
                       EXPECT_EQ(form_.Caption(), QStringLiteral("Quote Request"));
                       EXPECT_EQ(form_.txtProdCode->text(), QStringLiteral("HSIF6"));
                       EXPECT_TRUE(form_.rbBoth->isChecked());
                       EXPECT_EQ(form_.btnSend->text(), QStringLiteral("Send"));
                   }),
              qm::gui::mrCancel);
}

TEST_F(QuoteReqBox, BadQuantitiesAndUnknownProductsAreRefusedAndNothingIsSent)
{
    // A digit followed by a letter, a negative number and an empty field. A plain 0 is valid and
    // is sent in the next test.
    for (const char* qty : {"1a", "-1", ""}) {
        boxes_.clear();
        EXPECT_EQ(Open("HSIF6", [&] { Send(QString::fromLatin1(qty)); }), qm::gui::mrCancel);
        EXPECT_EQ(boxes_, std::vector<std::string>{"Quote Request: Invalid quantity!"}) << qty;
    }
    boxes_.clear();
    // The quantity 5 is valid, so the refusal comes from the product alone.
    EXPECT_EQ(Open("NOSUCH", [&] { Send(QStringLiteral("5")); }), qm::gui::mrCancel);
    EXPECT_EQ(boxes_, std::vector<std::string>{"Quote Request: Invalid product!"});
    EXPECT_TRUE(tcc_.sent.empty());
    // A refused request must not start the lock, or the user could not correct the entry and try
    // again.
    EXPECT_TRUE(form_.btnSend->isEnabled());
}

TEST_F(QuoteReqBox, ASentRequestLocksSendForTwoSeconds)
{
    EXPECT_EQ(Open("HSIF6",
                   [&] {
                       form_.rbBid->setChecked(true);
                       Send(QStringLiteral("0"));
                   }),
              qm::gui::mrOk);
    ASSERT_EQ(tcc_.sent.size(), 1u);
    EXPECT_EQ(tcc_.sent[0].id, kMsgTradeQuoteRequest);
    // The product code, then the quantity 0, then 'B' for the checked rbBid.
    EXPECT_EQ(tcc_.sent[0].body, qm::test::Wire().Fixed(16, "HSIF6", 16).I32(18, 0).I8(17, 'B').Bytes());
    EXPECT_FALSE(form_.btnSend->isEnabled());
    EXPECT_TRUE(form_.Timer1->Enabled());
    EXPECT_EQ(form_.Timer1->Interval(), 2000);

    // Runs the timer's handler directly, so the test does not wait.
    form_.Timer1->OnTimer(); // two seconds later
    EXPECT_TRUE(form_.btnSend->isEnabled());
    EXPECT_FALSE(form_.Timer1->Enabled());
}

} // namespace
