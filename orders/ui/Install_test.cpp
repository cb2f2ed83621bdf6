// The order queue's questions as the order windows install them: the split
// question is the user's to answer.
#include "orders/ui/Install.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Commonio.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "links/Multireq.h"
#include "links/Tcctestkit.h"

namespace {

// Takes the place of the Yes/No pop-up: it keeps each question's text and returns the preset
// answer, which starts as No.
class SplitQuestionPopup : public qm::TCommonioHost {
  public:
    int AskYesNoPopup(const std::string& text, const std::string&) override
    {
        asked.push_back(text);
        return answer;
    }
    std::vector<std::string> asked;
    int answer = kIdNo;
};

class OrdersUiInstall : public qm::test::AccountTest {
  protected:
    qm::Installation installed_;
    qm::SeamToken commonioToken_;
    void SetUp() override
    {
        AccountTest::SetUp();
        SetRight(Right::SentOrderMatching, true);
        // A limit of 10 lots puts the test's order of 25 over it, so a split has to be asked for.
        MachineOptions.SplitOrderMaxLots = 10;
        TProduct product = qm::test::MakeProduct("HSIF6", 0);
        product.GatewayType = 1;
        Add(product);
        commonioToken_ = qm::CommonioHost.Install(popup_);
        InstallOrderQueueQuestions(installed_);
    }
    void TearDown() override
    {
        // popup_ is declared after the token and so is destroyed before it; releasing here ends
        // the installation while popup_ still exists.
        commonioToken_.Release();
        // The options are global and outlive the fixture, so the small limit must not reach later
        // tests.
        MachineOptions.SplitOrderMaxLots = 3000;
        AccountTest::TearDown();
    }

    SplitQuestionPopup popup_;
};

TEST_F(OrdersUiInstall, ALargeOrderGoesOutInPartsOnlyWhenTheUserSaysYes)
{
    TAccOrder order = qm::test::MakeOrder("HSIF6", 'B', 25, 100);
    EXPECT_EQ(AddReq(kReqAddOrder, "ACC1", order, 0, 0, nullptr, 0), -1);
    ASSERT_EQ(popup_.asked.size(), 1u);
    EXPECT_NE(popup_.asked[0].find("10"), std::string::npos) << popup_.asked[0];
    EXPECT_EQ(GetMRListCount(), 0) << "No sends nothing";

    // With Yes the same order is accepted: 25 lots become 10 + 10 + 5, which is three queued
    // requests.
    popup_.answer = kIdYes;
    EXPECT_EQ(AddReq(kReqAddOrder, "ACC1", order, 0, 0, nullptr, 0), 0);
    EXPECT_EQ(popup_.asked.size(), 2u);
    EXPECT_EQ(GetMRListCount(), 3) << "parts of 10, 10 and 5";
}

} // namespace
