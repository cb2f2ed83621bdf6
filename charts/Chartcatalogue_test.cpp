// The chart catalogue's cache reader and answer handlers on hostile input:
// wrong node shapes, oversized files, ids that would steer a URL or a
// settings key, answers for another catalogue; and the settings lists that
// spare a second query.
#include "charts/Chartcatalogue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/registry/Regtestdir.h"
#include "core/Cipherkeys.h"
#include "core/Regini.h"
#include "links/Pricedata.h"
#include "session/Cryptoutils.h"
#include "session/Jsonhelp.h"

namespace {

// G1 lists C1, which is a leaf, and C2, whose own node lists T1 and T2. TWO lacks "cid" and FOUR
// carries an extra "more", so both break the three-member rule, while their lists still hold an
// item that would show up if either were accepted.
constexpr const char kCatalogue[] =
    R"({"resultCode":0,"resultMsg":"","data":{"md5":"x","catalogData":{)"
    R"("G1":{"type":"catalog","cid":"G1","list":[)"
    R"({"cid":"C1","childCount":2,"parentCid":"G1","lastNode":1,"title0":"Futures","title1":"T1","title2":"S1"},)"
    R"({"cid":"C2","parentCid":"G1","lastNode":false,"title0":"Options"}]},)"
    R"("C2":{"type":"catalog","cid":"C2","list":[{"cid":"T1","parentCid":"C2","title0":"Calls"},)"
    R"({"cid":"T2","parentCid":"C2","title0":"Puts"}]},)"
    R"("TWO":{"type":"catalog","list":[{"cid":"X"}]},)"
    R"("FOUR":{"type":"catalog","cid":"FOUR","list":[{"cid":"X"}],"more":1}}}})";

// The settings root, the price data lists and the cache file are set up afresh for each test. The
// catalogues made here record into events_ through a captured this, so none may outlive its test
// body.
class ChartCatalogueTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        SetRegRoot("quelmont");
        InitPriceData();
        // G1 becomes the group at index 0, the one RequestCatalog(0) looks up.
        TCataGroupData group{};
        std::strcpy(group.Cid, "G1");
        CataGroupDataList->AddRecord(group);
        cacheFile_ = temp_.Path() + "/SIM_product_json.txt";
    }
    // The lists go while the test's settings root is still set; the root found at the start then
    // comes back for whatever runs next in the process.
    void TearDown() override
    {
        FreePriceData();
        SetRegRoot(rootBefore_);
    }

    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // catalogue opens the file. Binary mode keeps the "\r\n" of a test text as written, and
    // opening truncates what an earlier case left.
    void WriteCache(const std::string& text) { std::ofstream(cacheFile_, std::ios::binary) << text; }

    // A catalogue reading `text` as its cache, with its events recorded.
    std::unique_ptr<TChartCatalogue> Catalogue(const std::string& text)
    {
        WriteCache(text);
        auto catalogue = std::make_unique<TChartCatalogue>(
            TChartCatalogueSetup{.cacheFile = cacheFile_, .serviceBase = "https://127.0.0.1:9/"});
        // The events are hooked up before LoadProductData runs, so one fired during loading would
        // be recorded as well.
        catalogue->OnCatalogReady = [this] { events_.push_back("catalogs"); };
        catalogue->OnSubcatalogReady = [this] { events_.push_back("tabs"); };
        catalogue->OnProductList = [this](const std::vector<std::string>& codes) {
            // Every code ends with ";", so the codes A and B read "products:A;B;" and an empty
            // list would read "products:".
            std::string joined = "products:";
            for (const std::string& code : codes)
                joined += code + ";";
            events_.push_back(joined);
        };
        catalogue->OnStatus = [this](int32_t status) {
            events_.push_back("status " + std::to_string(status));
        };
        catalogue->OnCustomNode = [this](const std::string& kind, const std::string& id,
                                         const std::string& back) {
            events_.push_back("node " + kind + " " + id + " " + back);
        };
        catalogue->LoadProductData();
        return catalogue;
    }

    std::string CatalogueTitle(int index) const { return CataLogDataList->At(index)->Title0; }

    // Read while the fixture is constructed, which is before SetUp changes the root.
    const std::string rootBefore_ = GetRegRoot();
    qm::testing::TempSettingsDir temp_;
    std::string cacheFile_;
    std::vector<std::string> events_;
};

// Shows which cache texts are accepted by looking for "G1" in the reduced text. The closing check
// expects it at offset 2, straight after the opening brace and quote, so nothing may be printed
// around or before the node.
TEST_F(ChartCatalogueTest, TheCacheIsReadOnlyWhenItsTextAndSizeHoldUp)
{
    const qm::CipherKeys& keys = qm::GetCipherKeys();
    // The same catalogue encrypted with the program key and IV, so the plain and the sealed case
    // must lead to the same result.
    const std::string sealed =
        VQCryptoUtils::AesEncryptToBase64(kCatalogue, keys.program_key, keys.program_iv);
    struct Case {
        const char* name;
        std::string text;
        bool hasG1;
    };
    // The refused case does contain a G1 node, so its result code 7 is what has to keep the node
    // out.
    const Case cases[] = {
        {"plain", kCatalogue, true},
        {"plain after blanks", std::string("\r\n  ") + kCatalogue, true},
        {"sealed", sealed, true},
        {"empty", "", false},
        {"not JSON", "{\"data\":", false},
        {"refused", R"({"resultCode":7,"resultMsg":"no","data":{"catalogData":{"G1":{}}}})", false},
        {"5 MB", std::string(kCatalogueTextLimit, ' '), false},
        {"base64 that is no cipher", "ZGF0YQ==", false},
    };
    for (const Case& c : cases) {
        auto catalogue = Catalogue(c.text);
        EXPECT_EQ(catalogue->CatalogueText().find("\"G1\"") != std::string::npos, c.hasG1) << c.name;
    }
    // A cache without "catalogData" is kept whole.
    EXPECT_EQ(Catalogue(R"({"G1":{"type":"catalog","list":[],"cid":"G1"}})")->CatalogueText().find("G1"), 2u);
}

// Walks from a group to its catalogues and on to the tabs of one. A request fills the lists at
// once but only marks its event as pending, and Poll delivers it.
TEST_F(ChartCatalogueTest, CachedNodesFillTheCataloguesAndTabsAtTheNextPoll)
{
    auto catalogue = Catalogue(kCatalogue);
    catalogue->RequestCatalog(0);
    EXPECT_TRUE(events_.empty()); // the event waits for the poll
    catalogue->Poll();
    EXPECT_EQ(events_, std::vector<std::string>{"catalogs"});
    ASSERT_EQ(CataLogDataList->Count(), 2);
    const TCataLogData* leaf = CataLogDataList->At(0);
    EXPECT_EQ(std::string(leaf->Cid), "C1");
    EXPECT_EQ(leaf->ChildCount, 2);
    // C1 gives "lastNode" as the number 1 and C2 as the boolean false; both forms have to be read,
    // as 1 and 0.
    EXPECT_EQ(leaf->LastNode, 1);
    // The items carry no type of their own; "catalog" is the type of the node that lists them.
    EXPECT_EQ(std::string(leaf->Type), "catalog");
    // Fields are read for each item afresh: the second item names no count
    // and no Chinese titles of its own.
    const TCataLogData* options = CataLogDataList->At(1);
    EXPECT_EQ(options->ChildCount, 0);
    EXPECT_EQ(options->LastNode, 0);
    EXPECT_EQ(std::string(options->Title1), "");
    // Index counts from 1 while At counts from 0, so the second catalogue has Index 2 at position
    // 1.
    EXPECT_EQ(options->Index, 2);

    events_.clear();
    catalogue->RequestSubcatalog(1); // not a leaf: its tabs from the cache
    catalogue->Poll();
    EXPECT_EQ(events_, std::vector<std::string>{"tabs"});
    ASSERT_EQ(catalogue->Tabs().size(), 2u);
    EXPECT_EQ(catalogue->Tabs()[1].Cid, "T2");
    // The tab's kind is "subcatalog" although the cached node it came from has the type "catalog".
    EXPECT_EQ(catalogue->Tabs()[1].Kind, "subcatalog");
    EXPECT_EQ(catalogue->Tabs()[1].Title(), "Puts");
}

// Tries a node with too few members, one with too many and an id the cache does not hold. All
// three must leave the list empty and no event pending.
TEST_F(ChartCatalogueTest, NodesWithoutExactlyTheirThreeMembersYieldNothing)
{
    for (const char* cid : {"TWO", "FOUR", "MISSING"}) {
        auto catalogue = Catalogue(kCatalogue);
        // The lists are global and outlast the catalogue of each round. Both are emptied so that
        // index 0 names the id under test and no entry of an earlier round is counted.
        CataLogDataList->Clear();
        TCataGroupData group{};
        std::strcpy(group.Cid, cid);
        CataGroupDataList->Clear();
        CataGroupDataList->AddRecord(group);
        catalogue->RequestCatalog(0);
        catalogue->Poll();
        EXPECT_EQ(CataLogDataList->Count(), 0) << cid;
        EXPECT_TRUE(events_.empty()) << cid;
    }
}

// Feeds answers straight into HandleReply. What is accepted depends on the query sent before, so
// each refused case needs a query of its own.
TEST_F(ChartCatalogueTest, AnswersAreHandledByTheQueryThatWasSent)
{
    auto catalogue = Catalogue(kCatalogue);
    catalogue->RequestCatalog(0);
    catalogue->Poll();
    events_.clear();
    // The answer of a leaf catalogue's tab query; nothing listens on the port,
    // so the handler is fed the answer as the request would deliver it.
    catalogue->RequestSubcatalog(0);
    EXPECT_NE(catalogue->LastUrl().find("catalog/node?type=productlist&flag=1&cid=C1"), std::string::npos);
    catalogue->HandleReply(
        R"({"resultCode":0,"resultMsg":"","data":{"type":"product","cid":"C1","list":[)"
        R"({"prodCode":"0005.HK","prodName0":"Bank"},{"prodName0":"no code"},{"prodCode":"HSIZ6"}]}})");
    // Sending reports status 1, then come the tab and its products, and status 100 closes the
    // query. The item without "prodCode" is dropped and its neighbours are kept.
    EXPECT_EQ(events_,
              (std::vector<std::string>{"status 1", "tabs", "products:0005.HK;HSIZ6;", "status 100"}));
    ASSERT_EQ(catalogue->Tabs().size(), 1u);
    EXPECT_EQ(catalogue->Tabs()[0].Title(), "Futures");

    struct Case {
        const char* name;
        const char* reply;
    };
    // Each reply differs from an acceptable one in one respect: its result code, its catalogue id,
    // its member count, the type of its list or its JSON.
    const Case refused[] = {
        {"refusal",
         R"({"resultCode":40004,"resultMsg":"none","data":{"type":"product","cid":"C1","list":[]}})"},
        {"another catalogue",
         R"({"resultCode":0,"data":{"type":"product","cid":"C9","list":[{"prodCode":"X"}]}})"},
        {"two members", R"({"resultCode":0,"data":{"type":"product","list":[{"prodCode":"X"}]}})"},
        {"four members",
         R"({"resultCode":0,"data":{"type":"product","cid":"C1","x":1,"list":[{"prodCode":"X"}]}})"},
        {"list not an array", R"({"resultCode":0,"data":{"type":"product","cid":"C1","list":{}}})"},
        {"not JSON", R"({"resultCode":0,"data":)"},
    };
    for (const Case& c : refused) {
        {
            // The accepted answer above saved a list for C1. Left in place, it would serve the
            // next request without a query, and the reply under test would have nothing to answer.
            TRegIniPtr registry = OpenRootIni();
            registry->EraseSection("CataProdList");
            ASSERT_TRUE(CloseIni(std::move(registry)));
        }
        catalogue->RequestSubcatalog(0);
        // Cleared after sending, so the "status 1" of the request itself is not counted against
        // the reply.
        events_.clear();
        catalogue->HandleReply(c.reply);
        EXPECT_TRUE(events_.empty()) << c.name;
    }
    // An answer with no query running is dropped.
    events_.clear();
    // This answer is well formed and names C1, but the last refused reply already used up the
    // query, so it has nothing to match.
    catalogue->HandleReply(
        R"({"resultCode":0,"data":{"type":"product","cid":"C1","list":[{"prodCode":"X"}]}})");
    EXPECT_TRUE(events_.empty());
}

// The first answer leaves its list in the settings, and the same request is then served from
// there.
TEST_F(ChartCatalogueTest, ASavedListServesTheNextRequestWithoutAQuery)
{
    auto catalogue = Catalogue(kCatalogue);
    catalogue->RequestCatalog(0);
    catalogue->Poll();
    catalogue->RequestSubcatalog(0);
    catalogue->HandleReply(
        R"({"resultCode":0,"data":{"type":"product","cid":"C1","list":[{"prodCode":"HSIZ6"}]}})");
    events_.clear();
    const std::string url = catalogue->LastUrl();
    catalogue->RequestSubcatalog(0);
    // There is no "status 1", so nothing was sent, and the events arrive without a Poll.
    EXPECT_EQ(events_, (std::vector<std::string>{"tabs", "products:HSIZ6;"}));
    EXPECT_EQ(catalogue->LastUrl(), url);
    EXPECT_EQ(catalogue->Tabs()[0].Title(), "Futures");

    // Saved without a title (a tab's own products): the tab is "Def".
    {
        TRegIniPtr registry = OpenRootIni();
        // Erasing the section also removes the title saved with the answer; only the
        // comma-separated product list is written back.
        registry->EraseSection("CataProdList\\C1");
        registry->WriteString("CataProdList\\C1", "productlist", "A,B");
        ASSERT_TRUE(CloseIni(std::move(registry)));
    }
    events_.clear();
    catalogue->RequestSubcatalog(0);
    EXPECT_EQ(events_, (std::vector<std::string>{"tabs", "products:A;B;"}));
    EXPECT_EQ(catalogue->Tabs()[0].Title(), "Def");
}

// Ids holding URL or key separators must come out as one component. In "a&type=custom#x" the "&",
// "=" and "#" are encoded, so the id can neither add a parameter nor start a fragment.
TEST_F(ChartCatalogueTest, ServerIdsStayOneKeyAndOneQueryValue)
{
    struct Case {
        const char* cid;
        const char* key;
        const char* query;
    };
    // A backslash separates levels of a settings key, hence "%5C". The id ".." consists of
    // characters that stay as they are, so the key form is refused as empty while the query form
    // keeps it. The Chinese character is encoded as its three UTF-8 bytes.
    const Case cases[] = {
        {"C1", "C1", "C1"},
        {"a&type=custom#x", "a%26type%3Dcustom%23x", "a%26type%3Dcustom%23x"},
        {"..\\General", "..%5CGeneral", "..%5CGeneral"},
        {"..", "", ".."},
        {"", "", ""},
        {"中", "%E4%B8%AD", "%E4%B8%AD"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SavedListKey(c.cid), c.key) << c.cid;
        EXPECT_EQ(EncodeQueryValue(c.cid), c.query) << c.cid;
    }
    // The limit is inclusive and counts the encoded length: 100 plain letters still fit, while 34
    // slashes grow threefold and do not.
    EXPECT_EQ(SavedListKey(std::string(100, 'x')).size(), 100u);
    EXPECT_EQ(SavedListKey(std::string(34, '/')), ""); // 102 characters encoded
}

// The first action is answered from the cache within the call, so its events need no Poll and no
// "status 1" precedes them. It also puts T2 into the tree, which the product list query below
// relies on.
TEST_F(ChartCatalogueTest, BrowserNodesComeFromTheCacheOrTheService)
{
    auto catalogue = Catalogue(kCatalogue);
    catalogue->RequestCustomAction("C2", "catalog", "G1");
    EXPECT_EQ(events_, (std::vector<std::string>{"node catalog C2 G1", "status 100"}));
    TCatagoryData record{};
    ASSERT_GE(CatagoryDataList->GetByKey("T2", record), 0);
    EXPECT_EQ(std::string(record.ParentCid), "C2");
    EXPECT_EQ(std::string(record.Kind), "catalog");

    // A product list for a node the tree holds is kept as "code@name" lines.
    events_.clear();
    catalogue->RequestCustomAction("T2", "productlist", "C2");
    EXPECT_NE(catalogue->LastUrl().find("type=custom&action=productlist&cid=T2&upcid=C2"), std::string::npos);
    catalogue->HandleReply(R"({"resultCode":0,"data":{"type":"product","cid":"T2","list":[)"
                           R"({"prodCode":"HSI19000X7","prodName0":"Put"}]}})");
    // The event carries the action "productlist", not the answer's type "product", and returns the
    // "upcid" of the request as its back id.
    EXPECT_EQ(events_, (std::vector<std::string>{"status 1", "node productlist T2 C2", "status 100"}));
    // Stops the test on null, because the next line dereferences the pointer.
    ASSERT_NE(catalogue->NodeProducts("T2"), nullptr);
    EXPECT_EQ(catalogue->NodeProducts("T2")->front(), "HSI19000X7@Put");
}

// Each error code must give exactly one failure status, even with no query sent before, and the
// loaded catalogue text must survive all of them.
TEST_F(ChartCatalogueTest, FailedQueriesReportFailureAndKeepTheCache)
{
    auto catalogue = Catalogue(kCatalogue);
    for (const int code : {-60, -51, -28, -22}) {
        events_.clear();
        catalogue->HandleError(code, 0);
        EXPECT_EQ(events_, std::vector<std::string>{"status -1"}) << code;
    }
    EXPECT_NE(catalogue->CatalogueText().find("\"G1\""), std::string::npos);
}

} // namespace
