// The order windows' tests against the loopback broker: a broker with one
// account and the index future HSIF6 (bid 20140, ask and last 20150), the
// terminal's trade link logged in and the account loaded, the order queue
// sending on it and the change forms' slots hearing it. Message boxes and
// pop-ups are recorded and answered Yes.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Clock.h"
#include "core/Codemask.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Options.h"
#include "core/Regini.h"
#include "core/Rights.h"
#include "links/Clientacc.h"
#include "links/Clientlog.h"
#include "links/Loginstate.h"
#include "links/Multireq.h"
#include "links/Pricedata.h"
#include "links/Tcclink.h"
#include "links/Updateacc.h"
#include "orders/Orderchange.h"
#include "session/Loginkey.h"
#include "session/Sessionreset.h"
#include "sim/Simserver.h"
#include "tests/support/Pollwait.h"
#include "tests/support/Programstate.h"
#include "tests/support/Recordingio.h"

namespace qm::test {

constexpr const char* kOrderSimData = R"(
[server]
system_id = SYSORD
[user TRADER1]
password = secret01
rights = 0x18600000, 0, 0x04000000
accounts = ACC1
open_account = ACC1
[account ACC1]
name = Order Entry
cash = 1000000
orders = 500
[product HSIF6]
name = Index Future
instrument = HSI
decimals = 0
last_price = 20150
)";

class OrderSimTest : public qm::testsupport::ProgramStateTest {
  protected:
    qm::SeamToken commonioToken_;
    void SetUp() override
    {
        regRoot_ = GetRegRoot();
        regUser_ = GetRegUser();
        qm::sim::SimData data;
        ASSERT_EQ(qm::sim::ParseSimData(kOrderSimData, data), "");
        server_ = std::make_unique<qm::sim::SimTradeServer>(data);
        qm::sim::SimServerOptions options;
        options.tls = false;
        ASSERT_EQ(server_->Start(options), "");

        qm::testing::ResetOptions();
        WindowOptions.OrderConfirm = false;
        ASSERT_EQ(InitPriceData(), 0);
        TProduct future{};
        qm::CopyCode(future.ProductCode, "HSIF6");
        std::memcpy(future.ProductName, "Index Future", 12);
        future.LotSize = 1;
        future.TickSize = 1;
        future.GatewayType = 1;
        future.ProductType = 1;
        future.BidPrice[0] = 20140;
        future.AskPrice[0] = 20150;
        future.TradePrice[0] = 20150;
        ASSERT_EQ(PriceList->AddRecord(future), 0);
        ASSERT_EQ(InitUpdateAcc(), 0);
        ASSERT_EQ(InitMultiReq(), 0);
        UserRights.Clear();
        SetRight(Right::SentOrderMatching, true);

        commonioToken_ = qm::CommonioHost.Install(io_);

        link_.AllowUnencryptedPassword(true); // plain loopback in these tests only
        link_.SetPasswordReader([](char(&field)[16]) { std::memcpy(field, "secret01", 8); });
        link_.Session().onAccAccessResult = [](const TAccAccessResult& access) {
            ASSERT_EQ(ClientAcc.CreateLists(access.balanceCount, access.positionCount, access.orderCount), 0);
            std::memcpy(ClientAcc.AccNo, access.account, sizeof(ClientAcc.AccNo));
            AccLoginStatus = AccStatus::Accessed;
        };
        ASSERT_EQ(InitClientLogData(), 0);
        AttachClientLogData(link_.Data());
        SetOrderLink(&link_);
        changeFeed_.Connect(&link_);
        ASSERT_TRUE(LogIn());
    }

    void TearDown() override
    {
        changeFeed_.Connect(nullptr);
        SetOrderLink(nullptr);
        commonioToken_.Release();
        FreeMultiReq();
        FreeClientLogData();
        FreeUpdateAcc();
        FreePriceData();
        qm::testing::ResetSession();
        // A test may name a settings user and load its account list and mask;
        // the windows of later tests would read them.
        SetAccountMask({});
        SetRegUser(regUser_);
        SetRegRoot(regRoot_);
    }

    // One main-loop turn: the queue, the link, the broker, then the windows'
    // own poll.
    void Poll()
    {
        PollMRList();
        link_.Poll();
        server_->Poll();
        if (afterPoll_)
            afterPoll_();
    }
    bool PollUntil(const std::function<bool()>& done)
    {
        return qm::testsupport::PollUntil(
            done, [this] { Poll(); }, 30);
    }

    bool LogIn()
    {
        link_.LinkEvent = kLinkEventNone;
        if (link_.ConnectIp(TextToIp("127.0.0.1"), server_->Port(), 0) != 0 ||
            !PollUntil([this] { return link_.LinkEvent == kLinkEventConnected; }))
            return false;
        const int32_t now = static_cast<int32_t>(qm::NowSeconds());
        char key[101] = {};
        if (LoginKey("TRADER1", now, key, sizeof(key)) != 0)
            return false;
        TUserLoginRequest request{};
        std::snprintf(request.userId, sizeof(request.userId), "TRADER1");
        request.readPassword = [](char(&field)[16]) { std::memcpy(field, "secret01", 8); };
        request.terminalInfo = "T";
        request.macAddress = "M";
        request.publicIp = "1.1.1.1";
        request.localIp = "1.1.1.1";
        request.time = now;
        request.loginKey = key;
        request.deviceId = "D";
        return link_.SendUserLogin(request) == 0 &&
               PollUntil([] { return AccLoadFlags.margin && ClientAcc.AccBalList != nullptr; });
    }

    // A Hong Kong stock of the terminal's store in lots of 100, priced in
    // three decimals with tick table 01, in the account's currency.
    static TProduct OrderSimStock(const char* code)
    {
        TProduct stock{};
        qm::CopyCode(stock.ProductCode, code);
        stock.Decimals = 3;
        stock.LotSize = 100;
        stock.ProductType = 4;
        stock.TickTableId[0] = '0', stock.TickTableId[1] = '1';
        stock.ContractSize = 1;
        std::memcpy(stock.Currency, "HKD", 3);
        return stock;
    }

    // The account's order of this number, or null.
    static const TAccOrder* ListedOrder(int32_t orderNo)
    {
        return ClientAcc.AccOrderList ? ClientAcc.AccOrderList->FindRecord(&orderNo) : nullptr;
    }
    // The number of the account's newest order, 0 when none.
    static int32_t NewestOrderNo()
    {
        int32_t newest = 0;
        for (int32_t i = 0; ClientAcc.AccOrderList && i < ClientAcc.AccOrderList->Count(); ++i)
            newest = std::max(newest, ClientAcc.AccOrderList->At(i)->OrderNo);
        return newest;
    }

    std::unique_ptr<qm::sim::SimTradeServer> server_;
    TTccLink link_;
    TOrderChangeFeed changeFeed_;
    std::function<void()> afterPoll_;
    std::vector<std::string> messages_;
    qm::test::RecordingIo io_{messages_, qm::test::RecordingIo::kPopups | qm::test::RecordingIo::kBoxes};

  private:
    std::string regRoot_;
    std::string regUser_;
};

} // namespace qm::test
