// The chart catalogue's queries against the sim's catalogue service over
// TLS: a leaf catalogue's products arrive as its tab, and every way the
// service can fail leaves the window with a failure report or nothing,
// never with another catalogue's products or an unverified answer.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/registry/Regtestdir.h"
#include "charts/Chartcatalogue.h"
#include "core/Kvtsslsock.h"
#include "links/Pricedata.h"
#include "session/Curlrequest.h"
#include "sim/Simweb.h"
#include "tests/support/Pollwait.h"
#include "tests/support/Testpki.h"

namespace {

using qm::sim::SimWebServer;

// Longer than the 10 seconds which is the longest query time-out used here, so a silent service
// ends in the catalogue's own failure report before this limit fails the test.
constexpr int kCatalogueWaitSeconds = 30;
constexpr const char kNodePath[] = "/catalog/node";

// Only the future is expected back for catalogue C11. The stock is served beside it so that an
// answer which ignored the catalogue would show up as a second code.
std::map<std::string, qm::sim::SimProduct> CatalogueProducts()
{
    qm::sim::SimProduct future;
    future.code = "HSIZ6";
    future.name = "Index Future Dec";
    future.type = 1;
    qm::sim::SimProduct stock;
    stock.code = "0005.HK";
    stock.name = "Demo Bank";
    stock.type = 4;
    stock.market = "SEHK";
    return {{future.code, future}, {stock.code, stock}};
}

class ChartCatalogueSimTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        SetBrokerCaFile(pki_.CaFile().c_str());
        // The price data has to be set up before the record can be added to CataLogDataList. This
        // is the only record, the one RequestSubcatalog(0) opens, and its Cid is what the query
        // carries as cid=C11.
        InitPriceData();
        TCataLogData leaf{};
        leaf.Index = 1;
        std::strcpy(leaf.Cid, "C11");
        std::strcpy(leaf.Title0, "Index Futures");
        leaf.LastNode = 1;
        CataLogDataList->AddRecord(leaf);
    }
    void TearDown() override
    {
        FreePriceData();
        SetBrokerCaFile("");
    }

    // The service with `cert`, and `otherName` for its host-name switch.
    std::unique_ptr<SimWebServer> Serve(const qm::testsupport::TestCert& cert,
                                        const qm::testsupport::TestCert* otherName = nullptr)
    {
        auto server = std::make_unique<SimWebServer>();
        qm::sim::SimWebOptions options;
        options.certFile = cert.certFile;
        options.keyFile = cert.keyFile;
        if (otherName) {
            options.otherNameCertFile = otherName->certFile;
            options.otherNameKeyFile = otherName->keyFile;
        }
        options.products = CatalogueProducts();
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a
        // function that returns one. After a failed start the caller still gets the server object,
        // with the test already marked as failed.
        EXPECT_EQ(server->Start(options), "");
        return server;
    }

    // productEvent tells an empty product list that was delivered from no delivery at all, which
    // products alone cannot. lastStatus keeps just the latest report, so earlier ones are
    // overwritten.
    struct Outcome {
        std::vector<std::string> products;
        bool productEvent = false;
        int32_t lastStatus = 0;
    };

    // Opens the leaf catalogue through `server` and polls until the query
    // is over; what the window was told.
    Outcome OpenLeaf(SimWebServer& server, int timeoutSeconds = 10)
    {
        // Declared before the catalogue and so destroyed after it: the temporary settings
        // directory is there for the catalogue's whole life.
        qm::testing::TempSettingsDir settings; // no saved list answers first
        TChartCatalogue catalogue(TChartCatalogueSetup{
            .cacheFile = "", .serviceBase = server.Base() + "/", .timeoutSeconds = timeoutSeconds});
        Outcome outcome;
        // The callbacks are set before the request, since the first status already arrives inside
        // RequestSubcatalog.
        catalogue.OnSubcatalogReady = [] {};
        catalogue.OnProductList = [&outcome](const std::vector<std::string>& codes) {
            outcome.products = codes;
            outcome.productEvent = true;
        };
        catalogue.OnStatus = [&outcome](int32_t status) { outcome.lastStatus = status; };
        catalogue.RequestSubcatalog(0);
        // csSent is reported before any polling. A final csSent in an outcome therefore means that
        // no later status followed, and the failure cases rely on this.
        EXPECT_EQ(outcome.lastStatus, csSent);
        // The wait is for the end of the query and not for a product event, because most failures
        // bring no event and some bring no further status either.
        EXPECT_TRUE(qm::testsupport::PollUntil([&] { return !catalogue.QueryRunning(); },
                                               [&] {
                                                   server.Poll();
                                                   catalogue.Poll();
                                               },
                                               kCatalogueWaitSeconds));
        return outcome;
    }

    qm::testsupport::TestPki pki_;
};

TEST_F(ChartCatalogueSimTest, ALeafCataloguesProductsArriveAsItsTab)
{
    auto server = Serve(pki_.IssueLoopbackServer());
    const Outcome outcome = OpenLeaf(*server);
    EXPECT_EQ(outcome.products, std::vector<std::string>{"HSIZ6"});
    EXPECT_EQ(outcome.lastStatus, csHandled);
    // Exactly one request may reach the service, so a repeated query would fail here even if the
    // product list came out right.
    ASSERT_EQ(server->Received().size(), 1u);
    EXPECT_EQ(server->Received()[0].query, "type=productlist&flag=1&cid=C11");
}

TEST_F(ChartCatalogueSimTest, EveryFailureOfTheServiceIsReportedOrIgnored)
{
    struct Case {
        const char* name;
        qm::sim::SimWebSwitch answer;
        int timeoutSeconds;
        bool productEvent;
        int32_t status;
    };
    // The expected status falls into two groups. A 404, a 500 or a time-out ends in csFailed,
    // while an answer that arrives but cannot be used, or belongs to another catalogue, leaves
    // csSent standing. SlowAnswer(3000) is paired with a time-out of 1 second, where the other
    // rows keep 10.
    const Case cases[] = {
        {"refusal", qm::sim::TextAnswer(R"({"resultCode":40004,"resultMsg":"none","data":{}})"), 10, false,
         csSent},
        {"empty body", qm::sim::FaultAnswer(qm::sim::SimWebFault::Empty), 10, false, csSent},
        {"not JSON", qm::sim::FaultAnswer(qm::sim::SimWebFault::BadJson), 10, false, csSent},
        {"404", qm::sim::StatusAnswer(404), 10, false, csFailed},
        {"500", qm::sim::StatusAnswer(500), 10, false, csFailed},
        {"slower than the time-out", qm::sim::SlowAnswer(3000), 1, false, csFailed},
        {"another catalogue", qm::sim::FaultAnswer(qm::sim::SimWebFault::OtherCid), 10, false, csSent},
    };
    for (const Case& c : cases) {
        // Each case gets its own server, so a switch set for one case cannot answer the next.
        auto server = Serve(pki_.IssueLoopbackServer());
        server->SetSwitch(kNodePath, c.answer);
        const Outcome outcome = OpenLeaf(*server, c.timeoutSeconds);
        EXPECT_EQ(outcome.productEvent, c.productEvent) << c.name;
        EXPECT_EQ(outcome.lastStatus, c.status) << c.name;
    }
}

TEST_F(ChartCatalogueSimTest, AServerThatCannotBeVerifiedIsNeverAsked)
{
    // This certificate comes from the same test PKI as the CA file, so what is wrong with it is
    // the name: it is issued for elsewhere.test and not for the loopback host.
    qm::testsupport::LeafSpec otherName;
    otherName.subject.commonName = "elsewhere.test";
    otherName.dnsNames = {"elsewhere.test"};
    const qm::testsupport::TestCert otherNameCert = pki_.Issue("other", otherName);
    auto mismatch = Serve(pki_.IssueLoopbackServer(), &otherNameCert);
    ASSERT_TRUE(mismatch->QueueOtherName(true));
    auto untrusted = Serve(pki_.IssueLoopbackServer());
    untrusted->QueueUntrusted(true);
    for (SimWebServer* server : {mismatch.get(), untrusted.get()}) {
        // Asked twice: the second query is verified as the first was.
        for (int turn = 0; turn < 2; ++turn) {
            // OpenLeaf builds a new catalogue each time, so the second turn inherits nothing from
            // the first through that object; what could carry over is state shared by the process.
            const Outcome outcome = OpenLeaf(*server);
            EXPECT_FALSE(outcome.productEvent);
            EXPECT_EQ(outcome.lastStatus, csFailed);
        }
        // A failure status alone could also come from a request that was sent and then rejected.
        // The empty list shows that the query text never reached the service.
        EXPECT_TRUE(server->Received().empty());
    }
}

} // namespace
