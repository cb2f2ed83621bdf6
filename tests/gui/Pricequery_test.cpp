// The Insert Product dialog against the loopback broker's price server:
// the catalogue browsed from the markets down to the products, a product
// picked and a code typed reaching the owner's result, Back and Home, and a
// price link that is not ready sending nothing.
#include "prices/ui/Pricequerydlg.h"

#include "links/Qpchooks.h"
#include "tests/gui/Pricewindowsim.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

constexpr uint16_t kQuery = 4122;

class PriceQueryDialog : public qm::test::PriceWindowSimTest {
  protected:
    void SetUp() override
    {
        PriceWindowSimTest::SetUp();
        repliesToken_ = ProductQueryReplies.Install(replies_);
        dialog_ = new TfrmPriceQuery;
        dialog_->Show();
    }
    void TearDown() override
    {
        delete dialog_.data();
        repliesToken_.Release();
        PriceWindowSimTest::TearDown();
    }
    QStringList Lines() const
    {
        QStringList lines;
        for (int i = 0; i < dialog_->lbSelectCode->count(); ++i)
            lines << dialog_->lbSelectCode->item(i)->text();
        return lines;
    }
    // Sends through `step` and waits for the list to become `expected`.
    bool Answered(const std::function<int32_t()>& step, const QStringList& expected)
    {
        if (step() != 0)
            return false;
        return PollUntil([&] { return Lines() == expected; });
    }

    TPriceQueryReplies replies_;
    qm::SeamToken repliesToken_;
    QPointer<TfrmPriceQuery> dialog_;
};

TEST_F(PriceQueryDialog, BrowsesTheCatalogueDownToAProduct)
{
    TPriceQuery& query = dialog_->Query();
    ASSERT_TRUE(Answered([&] { return query.Home(); }, {"FUTX"}));
    dialog_->lbSelectCode->setCurrentRow(0);
    // The instruments the terminal trades; the index futures among them.
    ASSERT_EQ(query.Pick(0), 0);
    ASSERT_TRUE(PollUntil([&] { return Lines().contains(QStringLiteral("HSI")); }));
    ASSERT_TRUE(
        Answered([&] { return query.Pick(size_t(Lines().indexOf(QStringLiteral("HSI")))); }, {"Future"}));
    ASSERT_TRUE(Answered([&] { return query.Pick(0); }, {"HSIZ6 - Index Future Dec"}));
    EXPECT_EQ(dialog_->txtQueryLevel->text(), QStringLiteral("FUTX >> HSI >> Future"));
    EXPECT_TRUE(query.ProductLevel());

    dialog_->lbSelectCode->setFocus();
    dialog_->lbSelectCode->setCurrentRow(0);
    dialog_->Pick();
    EXPECT_EQ(query.Result(), TQueryResult::CodesAdded);
    EXPECT_EQ(query.ResultCodes(), (std::vector<std::string>{"HSIZ6"}));

    ASSERT_TRUE(Answered([&] { return query.Back(); }, {"Future"}));
    ASSERT_TRUE(Answered([&] { return query.Home(); }, {"FUTX"}));

    // Not logged in: nothing goes out and the list stays.
    const size_t sent = ReceivedCount(kQuery);
    LinkLoginStatus[kLinkPrice] = LinkStatus::Idle;
    EXPECT_EQ(query.Home(), -1);
    EXPECT_EQ(query.Pick(0), -1);
    LinkLoginStatus[kLinkPrice] = LinkStatus::LoggedIn;
    EXPECT_EQ(ReceivedCount(kQuery), sent);
    EXPECT_EQ(Lines(), QStringList{"FUTX"});

    dialog_->Exit();
    EXPECT_EQ(query.Result(), TQueryResult::Closed);
    EXPECT_TRUE(query.ResultCodes().empty());
}

} // namespace
