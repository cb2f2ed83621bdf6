// The spread engine against the loopback broker. Both legs on the own
// trading system and no futures login: buying the spread waits until the
// price difference is reached, then sells X at its bid and buys Y at its
// ask, both fill at the broker's quote and the spread completes with the
// difference it traded at; with Y first, X waits. An own X with a futures
// Y at the loopback futures front, the session from the gateway's own
// installation: the Y leg part-filled, cancelled after its break when the
// price moved and sent again ends with exactly its quantity, and the
// difference counts the trades of both futures orders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Clock.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Msgdata.h"
#include "core/Textids.h"
#include "core/Wiretags.h"
#include "ctp/Ctparb.h"
#include "ctp/Ctparbengine.h"
#include "ctp/Ctparbentry.h"
#include "ctp/Ctplookup.h"
#include "ctp/Ctpsession.h"
#include "ctp/Ctpstore.h"
#include "ctp/Ctpsubscribe.h"
#include "ctp/Install.h"
#include "links/Clientacc.h"
#include "links/Clientlog.h"
#include "links/Loginstate.h"
#include "links/Multireq.h"
#include "links/Pricedata.h"
#include "links/Tcclink.h"
#include "links/Updateacc.h"
#include "session/Loginkey.h"
#include "session/Sessionreset.h"
#include "sim/Simserver.h"
#include "tests/integration/Ctpdemofront.h"
#include "tests/support/Pollwait.h"

namespace {

constexpr int kSpreadWaitSeconds = 30;

// LogIn and the password reader repeat this user and password. BADX6 is left out on purpose, so
// that one test can trade a product the broker does not know.
constexpr const char* kSpreadSimData = R"(
[server]
system_id = SYSSPR
[user TRADER1]
password = secret01
rights = 0x18600000, 0, 0x04000000
accounts = ACC1
open_account = ACC1
[account ACC1]
name = Spreads
cash = 10000000
orders = 500
[product HSIF6]
name = Index Future
instrument = HSI
decimals = 0
last_price = 20000
[product MHIF6]
name = Mini Index Future
instrument = MHI
decimals = 0
last_price = 20100
)";

// The pop-ups the engine queues.
class SpreadPopups final : public qm::TCommonioHost {
  public:
    std::vector<std::string> popups;
    void QueuePopup(const std::string& text, const std::string& caption) override
    {
        // The caption comes first, so an expected entry reads "Error: " followed by the text.
        popups.push_back(caption + ": " + text);
    }
};

// Each test sets quotes, adds a spread and polls. The result is then checked from two sides: the
// engine's store tells what it counts as traded, and the messages the server received tell what
// was really sent.
class SpreadRoad : public ::testing::Test {
  protected:
    void SetUp() override
    {
        qm::sim::SimData data;
        ASSERT_EQ(qm::sim::ParseSimData(kSpreadSimData, data), "");
        server_ = std::make_unique<qm::sim::SimTradeServer>(data);
        qm::sim::SimServerOptions options;
        options.tls = false;
        ASSERT_EQ(server_->Start(options), "");
        ioToken_ = qm::CommonioHost.Install(io_);
        spreadToken_ = CtpSpreadHost.Install(engine_);

        // The price list must exist before AddProduct can write to it.
        ASSERT_EQ(InitPriceData(), 0);
        AddProduct("HSIF6");
        AddProduct("MHIF6");
        ASSERT_EQ(InitUpdateAcc(), 0);
        ASSERT_EQ(InitMultiReq(), 0);
        ASSERT_EQ(InitClientLogData(), 0);
        UserRights.Clear();

        link_.AllowUnencryptedPassword(true); // plain loopback in this test only
        link_.SetPasswordReader([](char(&field)[16]) { std::memcpy(field, "secret01", 8); });
        // Sizes the account lists from the counts in the broker's answer and fills in
        // ClientAcc.AccNo, which Spread later copies into both legs.
        link_.Session().onAccAccessResult = [](const TAccAccessResult& access) {
            ASSERT_EQ(ClientAcc.CreateLists(access.balanceCount, access.positionCount, access.orderCount), 0);
            std::memcpy(ClientAcc.AccNo, access.account, sizeof(ClientAcc.AccNo));
            AccLoginStatus = AccStatus::Accessed;
        };
        AttachClientLogData(link_.Data());
        // Assigned after the attach call, so this recorder is the handler that stays. It keeps the
        // reply codes for the tests to check.
        link_.Data().showOrderReply = [this](uint8_t, const char*, const TAccOrder&, int32_t code,
                                             const char*) { shownReplies_.push_back(code); };
        AttachSpreadEngine(link_, linked_);
        SetOrderLink(&link_);
        // Comes last because it polls the engine, the queue and the link, which need the data,
        // handlers and order link set up above.
        ASSERT_TRUE(LogIn());
    }

    void TearDown() override
    {
        // The order link is a global pointer to a member of this fixture, so it is withdrawn
        // before anything is freed.
        SetOrderLink(nullptr);
        FreeClientLogData();
        FreeMultiReq();
        FreeUpdateAcc();
        qm::testing::ResetSession();
        FreePriceData();
        // The engine and the pop-up host stay installed until the data and the session are gone,
        // so the clean-up above still finds them.
        spreadToken_.Release();
        ioToken_.Release();
    }

    static void AddProduct(const char* code)
    {
        TProduct product{};
        qm::CopyCode(product.ProductCode, code);
        product.LotSize = 1;
        product.TickSize = 1;
        product.ProductType = 1;
        product.ContractSize = 50;
        // A failed ASSERT leaves this helper alone; the caller runs on unless it checks for the
        // failure itself.
        ASSERT_EQ(PriceList->AddRecord(product), 0);
    }

    // The broker's quote of the product, and the terminal's.
    void Quote(const char* code, int32_t bid, int32_t ask)
    {
        // The engine decides on the terminal's prices while the broker fills at its own, so both
        // are set to the same values. With one of them stale, a spread could trigger at one
        // difference and trade at another. The product must already have been added.
        TProduct* product = FindProduct(code);
        product->BidPrice[0] = bid;
        product->AskPrice[0] = ask;
        product->TradePrice[0] = bid;
        ASSERT_TRUE(server_->SetLastPrice(code, bid, {bid, ask, 1}));
    }

    // One round of the program: the engine, the request queue, the link and
    // the broker.
    virtual void Poll()
    {
        (void)CtpArbEngineStep();
        // Runs after the engine's step and before the link's, so an order queued in this round can
        // leave in the same round.
        PollMRList();
        link_.Poll();
        server_->Poll();
    }
    bool PollUntil(const std::function<bool()>& done)
    {
        // Poll is virtual, so in the futures fixture this same wait drives the futures session as
        // well.
        return qm::testsupport::PollUntil(
            done, [this] { Poll(); }, kSpreadWaitSeconds);
    }
    // More rounds, so that anything sent twice would have arrived.
    void Settle()
    {
        // Runs for a fixed half second instead of waiting for a condition, because it is used to
        // show that nothing more happens.
        const int64_t until = qm::NowMilliseconds() + 500;
        while (qm::NowMilliseconds() < until)
            Poll();
    }

    // Connects, sends the login and returns true once the account data has arrived. Any step that
    // fails or times out gives false.
    bool LogIn()
    {
        // Cleared first, so that an earlier connect event is not taken for this connection's.
        link_.LinkEvent = kLinkEventNone;
        if (link_.ConnectIp(TextToIp("127.0.0.1"), server_->Port(), 0) != 0 ||
            !PollUntil([this] { return link_.LinkEvent == kLinkEventConnected; }))
            return false;
        // The key is made from the user and this time, so the request has to carry the same value.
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
        // Waits for the margin flag and the balance list, not just for the accepted login, because
        // the tests place orders on the account right away.
        return link_.SendUserLogin(request) == 0 &&
               PollUntil([] { return AccLoadFlags.margin && ClientAcc.AccBalList != nullptr; });
    }

    struct SentOrder {
        uint8_t type;
        std::string product;
        char side;
        int32_t qty, price;
        std::string ref;
    };
    // Decodes the order messages from everything the broker has received so far, in order of
    // arrival. Other messages, such as the login, are skipped. The list is rebuilt on each call,
    // so a later call can return more.
    std::vector<SentOrder> SentOrders() const
    {
        std::vector<SentOrder> sent;
        for (const auto& received : server_->Logic().Received()) {
            if (received.id != kMsgOrder)
                continue;
            const TMsgData body(static_cast<const void*>(received.body.data()),
                                static_cast<uint32_t>(received.body.size()));
            SentOrder order{};
            // One byte longer than the 16 that are read, and zeroed, so a code that fills its
            // whole field still ends in a zero.
            char ref[17] = {};
            char product[17] = {};
            int8_t type = 0;
            body.GetInt8(tag::Action, &type);
            order.type = static_cast<uint8_t>(type);
            body.GetBytes(tag::ProdCode, product, 16);
            body.GetBytes(tag::BuySell, &order.side, 1);
            body.GetInt32(tag::Qty, &order.qty);
            body.GetInt32(tag::Price, &order.price);
            body.GetBytes(tag::Ref, ref, 16);
            order.product = product;
            order.ref = ref;
            sent.push_back(order);
        }
        return sent;
    }

    // Builds a spread of two lots a leg on the own system, which tests then adjust. It must be
    // called after the login, since both account numbers come from ClientAcc.
    TCTPArbOrder Spread(int32_t no, double pd)
    {
        TCTPArbOrder o{};
        std::snprintf(o.Pair.XProdCode, sizeof o.Pair.XProdCode, "HSIF6");
        std::snprintf(o.Pair.YProdCode, sizeof o.Pair.YProdCode, "MHIF6");
        o.Pair.XCodeType = kArbSourceOwn;
        o.Pair.YCodeType = kArbSourceOwn;
        // X's price is multiplied by this before it is taken from Y's. With 1, a Y ask of 20106
        // and an X bid of 20000 give 106; the futures tests use 0.1, which turns 20000 into
        // 2000.0.
        o.Pair.MValue = 1;
        o.Pair.ExchangeRate = 1;
        // Start and end both name the whole day, so the result does not depend on when the test
        // runs.
        o.Pair.TimeZone[0][0] = o.Pair.TimeZone[0][1] = kArbWholeDay;
        o.Pair.XQty = 2;
        o.Pair.YQty = 2;
        // Long enough that no leg is cancelled for its break here; the futures test shortens Y's
        // to 200 to bring that on.
        o.Pair.XTimeBreak = o.Pair.YTimeBreak = 60000;
        o.OrderNo = no;
        o.State = kArbNew;
        // This side buys the spread, which means selling X and buying Y.
        o.Side = '0';
        o.OrderPD = pd;
        std::memcpy(o.XAccNo, ClientAcc.AccNo, sizeof o.XAccNo);
        std::memcpy(o.YAccNo, ClientAcc.AccNo, sizeof o.YAccNo);
        return o;
    }
    TCtpArbStore& Store() { return *engine_.ArbStore(); }
    // Looks among the open orders. A completed spread has moved to TradeList, and then the result
    // is null.
    TCTPArbOrder* Find(int32_t no) { return Store().OrderList->FindRecord(&no); }

    std::unique_ptr<qm::sim::SimTradeServer> server_;
    SpreadPopups io_;
    // Declared after the object it installs, so the token is destroyed first. The engine's token
    // below follows the same rule.
    qm::SeamToken ioToken_;
    TCtpSpreadEngine engine_;
    qm::SeamToken spreadToken_;
    TTccLink link_;
    // Declared after link_, so these connections end before the link they belong to.
    qm::Connections linked_;
    std::vector<int32_t> shownReplies_;
};

TEST_F(SpreadRoad, BuyingTheSpreadWaitsForItsDifferenceThenTradesBothLegsOnTheOwnSystem)
{
    // The difference is 20106 - 20000 = 106, above the limit of 100, so the spread has to wait.
    Quote("HSIF6", 20000, 20001);
    Quote("MHIF6", 20105, 20106); // buying costs 106
    TCTPArbOrder spread = Spread(NextArbOrderNo(), 100);
    ASSERT_GE(CtpArbAddOrder(spread), 0);
    Settle();
    EXPECT_EQ(Find(spread.OrderNo)->State, kArbWorking);
    EXPECT_TRUE(SentOrders().empty());

    // Now 20100 - 20000 = 100, exactly the limit: reaching it is enough, it need not be beaten.
    Quote("MHIF6", 20099, 20100); // buying costs 100 now
    ASSERT_TRUE(PollUntil([this] { return Store().TradeList->Count() == 1; }));
    // Gives a second order or a second trade time to show before the counts are checked.
    Settle();
    EXPECT_EQ(Store().OrderList->Count(), 0);
    const TCTPArbOrder& done = Store().TradeList->At(0)->Order;
    EXPECT_EQ(done.XTraded, 2);
    EXPECT_EQ(done.YTraded, 2);
    EXPECT_DOUBLE_EQ(done.TradedPD, 100);

    // Both legs carry the spread's number in their reference, which ties the broker's orders back
    // to it.
    const std::string ref = "@CTP_" + std::to_string(spread.OrderNo);
    const auto sent = SentOrders();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].product, "HSIF6");
    EXPECT_EQ(sent[0].side, 'S');
    EXPECT_EQ(sent[0].price, 20000);
    EXPECT_EQ(sent[0].qty, 2);
    EXPECT_EQ(sent[0].ref, ref);
    EXPECT_EQ(sent[1].product, "MHIF6");
    EXPECT_EQ(sent[1].side, 'B');
    EXPECT_EQ(sent[1].price, 20100);
    EXPECT_EQ(sent[1].ref, ref);
    // Whether a reply is shown at all is left open; what must not appear is a code other than 0.
    EXPECT_TRUE(shownReplies_.empty() || shownReplies_ == std::vector<int32_t>(shownReplies_.size(), 0));
}

TEST_F(SpreadRoad, WithTheFirstLegFirstTheSecondWaitsUntilItTraded)
{
    // The difference is 100 from the start, so it cannot be what holds X back.
    Quote("HSIF6", 20000, 20001);
    Quote("MHIF6", 20099, 20100);
    TCTPArbOrder spread = Spread(NextArbOrderNo(), 100);
    // With 1 it is Y, here MHIF6, that goes out first, and X is the leg that waits.
    spread.Pair.OrderFirst = 1;
    // At a tick of 1 the order goes in near 20050, well below the ask of 20100, so it is not
    // filled and X's turn does not come.
    spread.Pair.YOffset = -50; // Y rests under the market
    ASSERT_GE(CtpArbAddOrder(spread), 0);
    ASSERT_TRUE(PollUntil([this] { return SentOrders().size() == 1; }));
    // X gets half a second in which it could wrongly follow; one order must still be the count
    // afterwards.
    Settle();
    ASSERT_EQ(SentOrders().size(), 1u);
    EXPECT_EQ(SentOrders()[0].product, "MHIF6");
    EXPECT_EQ(Find(spread.OrderNo)->State, kArbTriggered);
}

TEST_F(SpreadRoad, ALegTheBrokerRefusesStopsTheSpreadWithItsMessage)
{
    AddProduct("BADX6"); // the terminal knows it, the broker does not
    Quote("MHIF6", 20099, 20100);
    TProduct* bad = FindProduct("BADX6");
    // Written straight into the terminal's list, because Quote would also ask the broker to price
    // a product it does not have.
    bad->BidPrice[0] = 20000;
    bad->AskPrice[0] = 20001;
    TCTPArbOrder spread = Spread(NextArbOrderNo(), 100);
    std::snprintf(spread.Pair.XProdCode, sizeof spread.Pair.XProdCode, "BADX6");
    ASSERT_GE(CtpArbAddOrder(spread), 0);
    ASSERT_TRUE(PollUntil([&] { return Find(spread.OrderNo)->State == kArbError; }));
    Settle();
    EXPECT_EQ(Find(spread.OrderNo)->State, kArbError) << "only a delete leaves the error state";
    // The whole list is compared, so a second pop-up for the same refusal would fail the test.
    EXPECT_EQ(io_.popups,
              std::vector<std::string>{"Error: (2)(BADX6) Order error to be Stopped, Please check "
                                       "and try to minimize your loss"});
    EXPECT_EQ(std::count(shownReplies_.begin(), shownReplies_.end(), -1101), 1)
        << "the refusal's own pop-up shows too";
}

// The own system as above beside a futures session that ran its login at
// the demo's futures front; the session poll steps the engine.
class SpreadFuturesRoad : public SpreadRoad {
  protected:
    // The gateway and the futures front stand before the own system is set up, and the futures
    // session starts last. TearDown shuts the session down first and frees its data at the very
    // end.
    void SetUp() override
    {
        data_ = gateway_.Install();
        ASSERT_NE(data_, nullptr);
        ASSERT_EQ(kit_.Start("spreadfutures", 0), ""); // the test moves the prices
        kit_.front->SetConfirmed(true);
        // A failed ASSERT in the base only returns from the base, so the check below stops this
        // SetUp from going on without a login.
        SpreadRoad::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(kit_.StartSession(*data_), 0) << data_->Bridge.Error();
        // The instruments must have arrived too, since the tests trade one of them as soon as
        // SetUp returns.
        ASSERT_TRUE(PollUntil([this] {
            return data_->SessionState == 17 && data_->InstrumentList->Count() > 0;
        })) << "state "
            << static_cast<int>(data_->SessionState);
    }
    void TearDown() override
    {
        CtpShutdown();
        SpreadRoad::TearDown();
        kit_.Stop();
        CtpDataFree();
    }
    void Poll() override
    {
        // Takes the place of CtpArbEngineStep in the base; calling both would step the engine
        // twice a round.
        CtpSessionPoll();
        PollMRList();
        link_.Poll();
        server_->Poll();
    }

    qm::testsupport::CtpGatewayInstall gateway_;
    TCtpDataLink* data_ = nullptr;
    qm::testsupport::CtpDemoFront kit_;
};

TEST_F(SpreadFuturesRoad, AFuturesLegPartFilledCancelledAndResentEndsWithItsQuantity)
{
    Quote("HSIF6", 20000, 20001);
    // Bid 3500.0 for ten lots, ask 3500.2 for one. Y wants two lots, so its order fills one and
    // the other stays open.
    ASSERT_TRUE(kit_.front->SetDepth("IF2601", 3500.0, 10, 3500.2, 1, 3500.2)); // one lot offered
    // The limit equals 3500.2 - 20000 * 0.1 = 1500.2, so the spread triggers at once.
    TCTPArbOrder spread = Spread(NextArbOrderNo(), 1500.2);
    std::snprintf(spread.Pair.YProdCode, sizeof spread.Pair.YProdCode, "IF2601");
    spread.Pair.YCodeType = kArbSourceCtp;
    spread.Pair.MValue = 0.1; // buying costs 3500.2 - 2000.0
    spread.Pair.YTimeBreak = 200;
    ASSERT_GE(CtpArbAddOrder(spread), 0);
    const int32_t no = spread.OrderNo;
    // The point to catch is X complete and Y half done. The null check covers a spread that has
    // already left the open orders.
    ASSERT_TRUE(PollUntil([&] {
        const TCTPArbOrder* o = Find(no);
        return o && o->XTraded == 2 && o->YTraded == 1;
    })) << "state "
        << (Find(no) ? static_cast<int>(Find(no)->State) : -1);

    // The offer moves up: after its break the Y order is cancelled and the
    // lot it still lacks goes out again at the new price.
    ASSERT_TRUE(kit_.front->SetDepth("IF2601", 3500.2, 10, 3500.4, 5, 3500.4));
    // The new difference is 3500.4 - 2000.0 = 1500.4, above the limit of 1500.2. The missing lot
    // is bought all the same, because X has traded and the spread must be completed.
    ASSERT_TRUE(PollUntil([this] { return Store().TradeList->Count() == 1; }));
    Settle();
    const TCTPArbOrder& done = Store().TradeList->At(0)->Order;
    EXPECT_EQ(done.YTraded, 2);
    EXPECT_EQ(done.XTraded, 2);
    // The value adds up price times lots over both futures orders: 3500.2 + 3500.4 = 7000.6. Over
    // two lots that averages 3500.3, and less X's 2000.0 it gives the 1500.3 below.
    EXPECT_DOUBLE_EQ(done.YTradedValue, 3500.2 + 3500.4);
    EXPECT_DOUBLE_EQ(done.TradedPD, 1500.3) << "one decimal, the futures tick's";
    // Counts the lots from the futures trade log, apart from the engine's own figures. A cancelled
    // order that still filled beside its replacement would make this more than 2.
    int32_t volume = 0;
    for (int32_t i = 0; i < data_->TradeLogList->Count(); ++i)
        volume += data_->TradeLogList->At(i)->Trade.Volume;
    EXPECT_EQ(volume, 2) << "never more than the leg's quantity";
}

TEST_F(SpreadFuturesRoad, TheAutoSpreadersBuyAndHitBuyTradeBothLegs)
{
    Quote("HSIF6", 20000, 20001);
    // Ten lots are offered, enough for both one-lot orders without setting the depth again.
    ASSERT_TRUE(kit_.front->SetDepth("IF2601", 3500.0, 10, 3500.2, 10, 3500.2));
    TCTPArbPrice pair{};
    std::snprintf(pair.XProdCode, sizeof pair.XProdCode, "HSIF6");
    std::snprintf(pair.YProdCode, sizeof pair.YProdCode, "IF2601");
    pair.XCodeType = kArbSourceOwn;
    pair.YCodeType = kArbSourceCtp;
    pair.MValue = 0.1; // buying costs 3500.2 - 2000.0
    pair.ExchangeRate = 1;
    pair.TimeZone[0][0] = pair.TimeZone[0][1] = kArbWholeDay;
    // The boxes hold text as it would be typed; quantities, limit and hit distance are read from
    // here, not from the pair.
    TArbEntryBoxes boxes;
    boxes.yCode = "IF2601";
    boxes.xCode = "HSIF6";
    boxes.yQty = "1";
    boxes.xQty = "1";
    boxes.buyPD = "1500.2";
    boxes.hitTicks = "0.4";
    // The window holds its pair's prices from the choice on.
    SubscribeArbLegPrice("IF2601", kArbSourceCtp);
    // The ask must have arrived before anything is placed, because follow mode prices its order
    // from the live difference.
    ASSERT_TRUE(PollUntil([] { return CtpAskPriceOf("IF2601") == 3500.2; }));

    // NoText means there is no complaint to show, so the order was taken.
    ASSERT_EQ(PlaceSpreadOrder(pair, boxes, '0', TArbEntryKind::Typed, "Auto Spreader"), txt::NoText);
    ASSERT_TRUE(PollUntil([this] { return Store().TradeList->Count() == 1; }));
    const TCTPArbOrder& typed = Store().TradeList->At(0)->Order;
    EXPECT_EQ(typed.XTraded, 1);
    EXPECT_EQ(typed.YTraded, 1);
    EXPECT_DOUBLE_EQ(typed.OrderPD, 1500.2);

    // In follow mode the hit buy is priced at the live difference plus the
    // hit distance, and trades as well.
    boxes.follow = true;
    // Text that is no number shows that follow mode does not take its price from this box.
    boxes.buyPD = "locked";
    ASSERT_EQ(PlaceSpreadOrder(pair, boxes, '0', TArbEntryKind::HitBuy, "Auto Spreader"), txt::NoText);
    // Checked before any polling, while the order is still open; a few rounds later it may already
    // have moved to the trades.
    ASSERT_EQ(Store().OrderList->Count(), 1);
    // The live difference is 3500.2 - 2000.0 = 1500.2, and the hit distance of 0.4 is added as it
    // stands, which makes 1500.6.
    EXPECT_DOUBLE_EQ(Store().OrderList->At(0)->OrderPD, 1500.6);
    // Completed spreads stay in the list, so the second one brings the count to 2 and is found at
    // index 1.
    ASSERT_TRUE(PollUntil([this] { return Store().TradeList->Count() == 2; }));
    Settle();
    EXPECT_EQ(Store().TradeList->At(1)->Order.YTraded, 1);
    EXPECT_EQ(Store().TradeList->At(1)->Order.XTraded, 1);
    EXPECT_TRUE(io_.popups.empty());
    // Gives back the subscription the test took in the window's place.
    ReleaseArbLegPrice("IF2601", kArbSourceCtp);
}

} // namespace
