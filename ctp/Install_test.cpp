#include "ctp/Install.h"

#include <gtest/gtest.h>

#include <memory>

#include "links/Clicall.h"
#include "links/Tcclink.h"

namespace {

bool SpreadEngineListens(TTccLink& link)
{
    const TTccDataHooks& data = link.Data();
    return !data.offerOrderReply.Empty() && !data.ownTradeDone.Empty() && !data.orderUpdateApplied.Empty();
}

// The spread engine hears each trade link's replies, own trades and order
// updates through listeners its installation owns: taking the futures
// folder out leaves another listener that took the replies first, and a
// link freed before the installation goes is left alone.
TEST(CtpInstallation, TheSpreadEnginesTradeLinkListenersGoWithTheInstallation)
{
    auto ctp = std::make_unique<qm::Installation>();
    InstallCtp(*ctp);
    TTccLink link;
    int offered = 0;
    const qm::SignalToken other = link.Data().offerOrderReply.Connect(
        [&offered](uint8_t, const char*, const TAccOrder&, int32_t, const char*, bool& handled) {
            ++offered;
            handled = true;
        });
    LinkSetHooks.attachTradeLink.Emit(link);
    EXPECT_TRUE(SpreadEngineListens(link));
    {
        TTccLink freedFirst;
        LinkSetHooks.attachTradeLink.Emit(freedFirst);
        EXPECT_TRUE(SpreadEngineListens(freedFirst));
    }

    ctp.reset();
    bool handled = false;
    link.Data().offerOrderReply.Emit(1, "ACC1", TAccOrder{}, 0, "", handled);
    EXPECT_EQ(offered, 1);
    EXPECT_TRUE(handled);
    link.Data().offerOrderReply.Disconnect(other);
    EXPECT_TRUE(link.Data().offerOrderReply.Empty());
    EXPECT_TRUE(link.Data().ownTradeDone.Empty());
    EXPECT_TRUE(link.Data().orderUpdateApplied.Empty());
}

} // namespace
