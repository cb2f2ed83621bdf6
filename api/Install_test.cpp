#include "api/Install.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/seam/Installation.h"
#include "links/Clicall.h"
#include "links/Tcclink.h"
#include "session/Loginhooks.h"

namespace {

// Another folder's listeners on what the Trader API listens to: the login
// results, the done trades and each trade link's order replies and updates.
void ConnectOther(qm::Installation& other, std::vector<std::string>& heard)
{
    other.Connect(LoginModuleHooks.traderApiLoginReply,
                  [&heard](int32_t result) { heard.push_back("login " + std::to_string(result)); });
    other.Connect(LoginModuleHooks.traderApiDoneTrade, [&heard](const TTradeLogData& trade) {
        heard.push_back("trade " + std::to_string(trade.TradeNo));
    });
    auto& linked = other.Make<qm::Connections>();
    other.Connect(LinkSetHooks.attachTradeLink, [&linked, &heard](TTccLink& link) {
        linked.Connect(link.Lifetime(), link.Data().logOrderReply,
                       [&heard](int32_t requestNo, uint8_t, const char*, const TAccOrder&, int32_t,
                                const char*) { heard.push_back("reply " + std::to_string(requestNo)); });
        linked.Connect(link.Lifetime(), link.Data().orderUpdateApplied,
                       [&heard](int32_t requestNo, uint8_t, const char*, const TAccOrder&) {
                           heard.push_back("update " + std::to_string(requestNo));
                       });
    });
}

void EmitEach(TTccLink& link)
{
    LoginModuleHooks.traderApiLoginReply.Emit(0);
    TTradeLogData trade{};
    trade.TradeNo = 7;
    LoginModuleHooks.traderApiDoneTrade.Emit(trade);
    const TAccOrder order{};
    link.Data().logOrderReply.Emit(3, 1, "ACC", order, 0, "");
    link.Data().orderUpdateApplied.Emit(4, 1, "ACC", order);
}

bool AllEmpty(TTccLink& link)
{
    return LoginModuleHooks.traderApiLoginReply.Empty() && LoginModuleHooks.traderApiDoneTrade.Empty() &&
           LinkSetHooks.attachTradeLink.Empty() && link.Data().logOrderReply.Empty() &&
           link.Data().orderUpdateApplied.Empty();
}

// Taking the Trader API out, whichever of the two installed first, leaves
// the other's listeners connected; once both are gone nothing is left.
TEST(ApiInstallation, UninstallingTheApiKeepsEveryOtherListener)
{
    for (const bool apiFirst : {true, false}) {
        SCOPED_TRACE(apiFirst ? "the Trader API installed first" : "the Trader API installed last");
        std::vector<std::string> heard;
        auto api = std::make_unique<qm::Installation>();
        qm::Installation other;
        if (apiFirst)
            InstallApi(*api);
        ConnectOther(other, heard);
        if (!apiFirst)
            InstallApi(*api);
        TTccLink link;
        LinkSetHooks.attachTradeLink.Emit(link);

        api.reset();
        EmitEach(link);
        EXPECT_EQ(heard, (std::vector<std::string>{"login 0", "trade 7", "reply 3", "update 4"}));

        other.Clear();
        EXPECT_TRUE(AllEmpty(link));
    }
}

// A trade link freed before the installation goes takes its listeners with
// it; the installation then leaves the freed link alone.
TEST(ApiInstallation, ALinkFreedFirstIsNotTouchedWhenTheApiGoes)
{
    qm::Installation api;
    InstallApi(api);
    for (int links = 0; links < 2; ++links) {
        auto link = std::make_unique<TTccLink>();
        LinkSetHooks.attachTradeLink.Emit(*link);
        EXPECT_FALSE(link->Data().logOrderReply.Empty());
    }
    api.Clear();
    TTccLink link;
    EXPECT_TRUE(AllEmpty(link));
}

} // namespace
