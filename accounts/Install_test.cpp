#include "accounts/Install.h"

#include <gtest/gtest.h>

#include <memory>

#include "accounts/Postbl.h"
#include "links/Clicall.h"
#include "links/Tbclink.h"
#include "links/Tcclink.h"

namespace {

// The order/trade log hears each trade link's replies and done trades
// through listeners its installation owns: taking the accounts folder out
// leaves the trade list's own listener on the link, and a link freed before
// the installation goes is left alone.
TEST(AccountsInstallation, TheLogsTradeLinkListenersGoWithTheInstallation)
{
    auto accounts = std::make_unique<qm::Installation>();
    InstallAccounts(*accounts);
    TTccLink link;
    int listed = 0;
    const qm::SignalToken tradeList = link.Data().addClearTrade.Connect(
        [&listed](const TTradeLogData&) { ++listed; }, TLinkSetHooks::kRankTradeServices);
    LinkSetHooks.attachTradeLink.Emit(link);
    {
        TTccLink freedFirst;
        LinkSetHooks.attachTradeLink.Emit(freedFirst);
        EXPECT_FALSE(freedFirst.Data().addClearTrade.Empty());
        EXPECT_FALSE(freedFirst.Data().logOrderReply.Empty());
    }

    accounts.reset();
    link.Data().addClearTrade.Emit(TTradeLogData{});
    EXPECT_EQ(listed, 1);
    link.Data().addClearTrade.Disconnect(tradeList);
    EXPECT_TRUE(link.Data().addClearTrade.Empty());
    EXPECT_TRUE(link.Data().logOrderReply.Empty());
    // What the installation does not take back yet.
    SetPosOpenInfoSource(nullptr);
    TbcHooks() = {};
}

} // namespace
