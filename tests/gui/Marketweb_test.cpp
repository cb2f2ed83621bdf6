// The market web tab of the Price Info window, offscreen against the
// loopback broker's market page: the tab loads the signed page, the page's
// title inserts products into the list shown, and a list replacement is
// asked first.
#include "base/registry/Regtestdir.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Debuglines.h"
#include "core/Regini.h"
#include "core/Rights.h"
#include "links/Pricetestkit.h"
#include "platform/gui/Registry.h"
#include "platform/web/Webbrowser.h"
#include "prices/ui/Pricetbl.h"
#include "prices/ui/Treepricebox.h"
#include "services/Weblinks.h"
#include "session/Webquery.h"
#include "shell/ui/Webinstall.h"
#include "tests/gui/Simwebservice.h"
#include "tests/support/Recordingio.h"

#include <QMdiArea>
#include <QTabBar>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using MarketwebCodes = std::vector<std::string>;

// Supplies the identity used when the page address is built; the AE7 given here comes back as
// ae_id in the logged address.
class SimSession : public qm::TWebQueryHost {
  public:
    std::string SystemId() override { return "SIM"; }
    std::string AeId() override { return "AE7"; }
};

class MarketWebTab : public qm::test::PriceStoreTest {
  protected:
    qm::Installation installed_;
    // The tokens are declared before session_ and io_, so they would be destroyed after them.
    // TearDown releases them by hand to end both installations while the installed objects still
    // exist.
    qm::SeamToken webQueryToken_;
    qm::SeamToken commonioToken_;
    void SetUp() override
    {
        PriceStoreTest::SetUp();
        qm::testing::ResetWebLinks();
        InstallWebWindows(installed_);
        commonioToken_ = qm::CommonioHost.Install(io_);
        webQueryToken_ = qm::WebQueryHost.Install(session_);
        SetRegRoot("quelmont");
        SetRegUser("MARKETWEB@sim");
        area_ = std::make_unique<QMdiArea>();
        area_->resize(1000, 700);
        area_->show();
        // Start reports failure as text; an empty string means the service is running.
        ASSERT_EQ(web_.Start(), "");
    }
    void TearDown() override
    {
        // The window was created on the area, so it is destroyed first, while the area still
        // exists.
        window_.reset();
        area_.reset();
        SetRegUser("");
        webQueryToken_.Release();
        commonioToken_.Release();
        qm::testing::ResetWebLinks();
        PriceStoreTest::TearDown();
    }
    // A second call builds a new window and then destroys the old one, so a reference from an
    // earlier call dangles. Rights and links that a test needs at opening have to be set before
    // this.
    TfrmTreePriceBox& Open()
    {
        window_ = std::make_unique<TfrmTreePriceBox>(area_.get());
        window_->SetListMode(0);
        window_->ShowFirstPage();
        window_->Show();
        return *window_;
    }
    // Needs Open first. Making the tab current is what starts the page load, so the tests set the
    // link beforehand.
    void ShowWebTab() { window_->PageControl1->setCurrentWidget(window_->tabWebSearch); }

    qm::testing::TempSettingsDir settings_;
    SimWebService web_;
    std::unique_ptr<QMdiArea> area_;
    std::unique_ptr<TfrmTreePriceBox> window_;
    std::vector<std::string> questions_;
    SimSession session_;
    // Holds a reference to questions_, which is therefore declared above it. Its answer field
    // decides how the next question is answered.
    qm::test::RecordingIo io_{questions_, qm::test::RecordingIo::kQuestions};
};

TEST_F(MarketWebTab, TheTabNeedsItsRightAndLoadsNothingWithoutItsLink)
{
    TfrmTreePriceBox& window = Open();
    EXPECT_FALSE(window.PageControl1->isTabVisible(window.PageControl1->indexOf(window.tabWebSearch)));
    SetRight(Right::MarketPage, true);
    // The right was granted after the first window opened, so a new one is opened to pick it up.
    // From here the test goes through window_, since its local reference is to the destroyed
    // window.
    Open();
    EXPECT_TRUE(window_->PageControl1->isTabVisible(window_->PageControl1->indexOf(window_->tabWebSearch)));
    EXPECT_EQ(window_->PageControl1->tabText(1), QStringLiteral("Category"));
    ShowWebTab();
    // No link was given through OnWebCategory, so showing the tab creates no browser at all.
    EXPECT_EQ(window_->CppWebBrowser1, nullptr);
}

TEST_F(MarketWebTab, ThePageInsertsItsProductsIntoTheListShown)
{
    SetRight(Right::MarketPage, true);
    OnWebCategory((web_.Base() + "/web/market.php?src=qm").c_str(), 20);
    TfrmTreePriceBox& window = Open();
    // Debug output is switched on just around the tab change, which is when the address is logged.
    // The lines remain readable after it is hidden.
    DebugLines().ShowDebug();
    ShowWebTab();
    DebugLines().HideDebug();
    ASSERT_NE(window.CppWebBrowser1, nullptr);
    // The products arrive through the page's title once it has loaded, so the local service has to
    // keep serving until both are in the table.
    ASSERT_TRUE(web_.ServeUntil([&] { return window.Table().Products().size() == 2; }));
    EXPECT_EQ(window.Pages()[0].products, (MarketwebCodes{"0005.HK", "0700.HK"}));

    // The debug window shows the address without the user's proofs.
    const std::vector<std::string> lines = DebugLines().Lines();
    const std::string prefix = "Market URL:" + web_.Base() + "/web/market.php?src=qm&action=vqproduct&lang=";
    // Searches within each line, so text in front of the prefix doesn't matter.
    const auto line = std::find_if(lines.begin(), lines.end(),
                                   [&](const std::string& l) { return l.find(prefix) != std::string::npos; });
    ASSERT_NE(line, lines.end());
    // The token, hash and key must appear as ***, while ae_id stays readable.
    EXPECT_NE(line->find("&sso_token=***&"), std::string::npos) << *line;
    EXPECT_NE(line->find("&ae_id=AE7&hash=***&key=***&admin_id=0"), std::string::npos) << *line;
}

TEST_F(MarketWebTab, AReplacementIsAskedAndTheSameTitleActsOnce)
{
    SetRight(Right::MarketPage, true);
    OnWebCategory((web_.Base() + "/web/market.php?src=qm").c_str(), 20);
    TfrmTreePriceBox& window = Open();
    ShowWebTab();
    ASSERT_TRUE(web_.ServeUntil([&] { return window.Table().Products().size() == 2; }));

    // The answer is set beforehand because the question is put and answered inside
    // MarketTitleChange.
    io_.answer = kIdNo;
    window.MarketTitleChange("x:VQ:REPLACE;Banks:0005,0011,2388");
    EXPECT_EQ(window.Pages()[0].products.size(), 2u);
    ASSERT_EQ(questions_, MarketwebCodes{"Replace all products, continue?"});
    // The title was refused, not applied, yet it still counts as seen: repeating it raises no
    // second question.
    window.MarketTitleChange("x:VQ:REPLACE;Banks:0005,0011,2388");
    EXPECT_EQ(questions_.size(), 1u) << "the same title again is ignored";

    io_.answer = kIdYes;
    // The changed code list makes this a new title, so it is acted on. Its codes are all empty,
    // which leaves a list with no products, and the name before the colon renames both the page
    // and its tab.
    window.MarketTitleChange("x:VQ:REPLACE;Banks:,,");
    EXPECT_TRUE(window.Pages()[0].products.empty());
    EXPECT_EQ(window.Pages()[0].name, "Banks");
    EXPECT_EQ(window.tbcPrice->tabText(0), QStringLiteral("Banks"));
}

} // namespace
