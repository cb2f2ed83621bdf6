// The web box's pop-ups, offscreen against the loopback broker's pop-up
// page: only pop-ups of the broker's own site open, at most five, each
// hands its product over as the box does, and they close with the box or
// when their page asks.
#include "core/Commondata.h"
#include "platform/gui/Registry.h"
#include "services/Weblinks.h"
#include "session/Loginreq.h"
#include "shell/Webbox.h"
#include "shell/ui/Webbox.h"
#include "shell/ui/Webchild.h"
#include "shell/ui/Webinstall.h"
#include "tests/gui/Simwebservice.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<TfrmWebChild*> OpenPopUps()
{
    std::vector<TfrmWebChild*> children;
    for (const QPointer<qm::gui::Form>& window : qm::gui::MdiChildren())
        if (auto* child = qobject_cast<TfrmWebChild*>(window.data()); child != nullptr && !child->Closing())
            children.push_back(child);
    return children;
}

void FreeClosedWindows()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class WebPopUps : public testing::Test {
  protected:
    qm::Installation installed_;
    void SetUp() override
    {
        qm::testing::ResetWebLinks();
        InstallWebWindows(installed_);
        std::strcpy(LoginSession.userId, "USER1");
        ASSERT_EQ(web_.Start(), "");
    }
    void TearDown() override
    {
        // A case that failed half-way leaves its box open, and the next
        // test would find it among the windows.
        for (const QPointer<qm::gui::Form>& window : qm::gui::MdiChildren())
            if (auto* box = qobject_cast<TfrmWebBox*>(window.data()); box != nullptr && !box->Closing())
                box->Close();
        FreeClosedWindows();
        for (TfrmWebChild* child : OpenPopUps())
            child->Close();
        FreeClosedWindows();
        LoginSession.userId[0] = '\0';
        qm::testing::ResetWebLinks();
    }
    // A web price box on the pop-up page with this query.
    TfrmWebBox* OpenBox(const std::string& query)
    {
        OnWebCategory((web_.Base() + "/web/popup.php?" + query + "&uname=").c_str(), kWebPricePage);
        auto* box = new TfrmWebBox;
        box->Show();
        box->SetMode(kWebBoxPrice);
        return box;
    }
    // Serves half a second longer, so that a pop-up too many would show.
    void ServeOn()
    {
        QElapsedTimer timer;
        timer.start();
        web_.ServeUntil([&] { return timer.elapsed() > 500; });
    }

    SimWebService web_;
};

TEST_F(WebPopUps, OnlyPopUpsOfTheBrokersSiteOpenAndNoMoreThanFive)
{
    const struct {
        const char* query;
        size_t opened;
    } cases[] = {{"count=2", 2}, {"count=7", 5}};
    for (const auto& c : cases) {
        TfrmWebBox* box = OpenBox(c.query);
        ASSERT_TRUE(web_.ServeUntil([&] {
            const std::vector<TfrmWebChild*> children = OpenPopUps();
            return children.size() == c.opened &&
                   std::all_of(children.begin(), children.end(),
                               [](TfrmWebChild* child) { return child->HeldProduct() == "0005.HK"; });
        })) << c.query
            << ": " << OpenPopUps().size() << " pop-ups";
        ServeOn();
        EXPECT_EQ(OpenPopUps().size(), c.opened) << c.query;
        for (TfrmWebChild* child : OpenPopUps())
            EXPECT_EQ(child->windowTitle(), box->windowTitle()) << c.query;
        box->Close();
        FreeClosedWindows();
        EXPECT_TRUE(OpenPopUps().empty()) << c.query << ": the pop-ups close with their box";
    }
}

TEST_F(WebPopUps, APopUpClosesWhenItsPageAsks)
{
    TfrmWebBox* box = OpenBox("count=2&close=1");
    size_t mostOpen = 0;
    ASSERT_TRUE(web_.ServeUntil([&] {
        mostOpen = std::max(mostOpen, OpenPopUps().size());
        return mostOpen == 2 && OpenPopUps().empty();
    })) << mostOpen;
    box->Close();
    FreeClosedWindows();
}

} // namespace
