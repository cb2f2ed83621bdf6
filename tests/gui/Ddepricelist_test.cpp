// The DDE-linked price list against the loopback broker: the list's products
// are served on the local DDE service, a client reads a product's last price
// and receives its changes, and closing the window leaves the service without
// a product source.
#include "base/dde/Ddeclient.h"
#include "core/Ddeservice.h"
#include "core/Options.h"
#include "platform/gui/Registry.h"
#include "prices/Ddeprcsvr.h"
#include "prices/ui/Install.h"
#include "prices/ui/Treepricebox.h"
#include "shell/ui/Mainwin.h"
#include "tests/gui/Pricewindowsim.h"

#include <QTabBar>

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace {

class DdePriceList : public qm::test::PriceWindowSimTest {
  protected:
    void SetUp() override
    {
        runtime_ = std::filesystem::temp_directory_path() / ("qm-ddelist-" + std::to_string(::getpid()));
        std::filesystem::create_directories(runtime_);
        std::filesystem::permissions(runtime_, std::filesystem::perms::owner_all);
        setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
        PriceWindowSimTest::SetUp();
        if (HasFatalFailure())
            return;
        MachineOptions.InternalDdePrice = true;
        ASSERT_EQ(DdeServiceInit(), 0);
        ASSERT_EQ(DdePrcSvrInit(), 0);
        // The data-change poll's order: the server before the windows.
        pollWindows = [this] {
            DdePrcSvrPoll();
            DdeServicePoll();
            if (window_)
                window_->PollDataChg();
        };
    }
    void TearDown() override
    {
        delete window_;
        pollWindows = nullptr;
        DdePrcSvrClose();
        DdePrcSvrFree();
        DdeServiceFree();
        MachineOptions.InternalDdePrice = false;
        PriceWindowSimTest::TearDown();
        std::filesystem::remove_all(runtime_);
    }
    std::filesystem::path runtime_;
    TfrmTreePriceBox* window_ = nullptr;
};

TEST_F(DdePriceList, AClientReadsAPriceAndReceivesItsChanges)
{
    window_ = new TfrmTreePriceBox;
    window_->SetListMode(1);
    window_->ApplyDisplaySettings();
    window_->ShowFirstPage();
    window_->Show();
    window_->InsertProduct("HSIZ6", "");
    ASSERT_TRUE(PollUntil([] {
        const TProduct* product = FindProduct("HSIZ6");
        return product && product->TradePrice[0] != 0;
    }));
    ASSERT_EQ(DdePriceServer()->LinkedWindow(), window_);
    ASSERT_EQ(DdePriceServer()->Codes(), std::vector<std::string>{"HSIZ6"});

    qm::dde::Client client;
    ASSERT_EQ(client.Connect(qm::dde::DefaultSocketPath("quelmont")), "");
    ASSERT_EQ(client.Send(qm::dde::Verb::Request, "last", "vqHSIZ6"), 0);
    std::optional<qm::dde::Reply> reply;
    // The first poll after the link publishes; until then the item is empty.
    ASSERT_TRUE(PollUntil([&] {
        if (!(reply = client.Next(0)))
            return false;
        if (reply->value.empty())
            client.Send(qm::dde::Verb::Request, "last", "vqHSIZ6");
        return !reply->value.empty();
    }));
    EXPECT_EQ(reply->kind, qm::dde::ReplyKind::Data);

    ASSERT_EQ(client.Send(qm::dde::Verb::Advise, "price", "vqHSIZ6"), 0);
    std::set<std::string> seen;
    ASSERT_TRUE(PollUntil([&] {
        if (std::optional<qm::dde::Reply> update = client.Next(0))
            seen.insert(update->value);
        return seen.size() >= 3;
    })) << "updates keep coming while the prices move";
    EXPECT_NE(seen.rbegin()->find("\t0\t0\t"), std::string::npos) << *seen.rbegin();

    delete window_;
    window_ = nullptr;
    EXPECT_EQ(DdePriceServer()->LinkedWindow(), nullptr);
    EXPECT_TRUE(DdePriceServer()->Codes().empty());
}

// The menu's opener: one DDE-linked list, brought forward when asked again;
// it needs DDE price serving.
TEST_F(DdePriceList, TheMenuOpensOneLinkedListAndBringsItForward)
{
    qm::Installation installed;
    InstallPricesUi(installed);
    const auto& open = MainWindowHooks().openDdePriceInfo;
    ASSERT_TRUE(open);
    MachineOptions.InternalDdePrice = false;
    open();
    EXPECT_EQ(qm::gui::FindMdiChild<TfrmTreePriceBox>(), nullptr);

    MachineOptions.InternalDdePrice = true;
    open();
    window_ = qm::gui::FindMdiChild<TfrmTreePriceBox>();
    ASSERT_NE(window_, nullptr);
    EXPECT_EQ(window_->Mode(), 1);
    EXPECT_EQ(window_->tbcPrice->tabText(0), QStringLiteral("DDE Program Price"));
    EXPECT_EQ(DdePriceServer()->LinkedWindow(), window_);
    open();
    EXPECT_EQ(qm::gui::MdiChildCount(), 1);
}

} // namespace
