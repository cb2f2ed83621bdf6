// The broker's product catalogue as a chart window's category panel walks
// it: the cached catalogue menu the cloud client saved at login, the product
// lists earlier answers left in the settings, and the catalogue web service
// for what neither holds. One object per window; it tells its window what
// arrived through its events, on the GUI thread from its Poll.
//
// The cache file and every answer are outside input: sizes and JSON are
// checked strictly, a node must have exactly its three members, and an
// answer is taken only for the query this object sent last (its own record
// of that query, never the text of the URL). Server ids go into URLs
// percent-encoded and into settings key names as one encoded component.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qm {
class CurlRequest;
struct CurlAnswers;
} // namespace qm

// A cache file this large or larger is not read.
constexpr size_t kCatalogueTextLimit = 5000000;
constexpr int32_t kCatalogueTabLimit = 300;
constexpr int32_t kCatalogueColumnIds = 97;
// A settings key made from a server id is at most this long.
constexpr size_t kSavedListKeyLimit = 100;

// One product tab of a window's catalogue page.
struct TTabCatagroyItem {
    int32_t Index = 0;
    std::string Kind; // "subcatalog" for tabs from the cache, else empty
    std::string Cid;
    std::string ParentCid;
    std::array<std::string, 3> Titles; // English, Traditional, Simplified
    std::vector<std::string> Products;
    std::array<int32_t, kCatalogueColumnIds> Columns{};
    int32_t ColumnCount = 0;
    int32_t LockColumnCount = 0;
    // The title in the current language.
    const std::string& Title() const;
};

// The catalogue query states OnStatus reports.
enum TCatalogueStatus : int32_t {
    csSent = 1,
    csHandled = 100,
    csFailed = -1,
};

// What a window hands its catalogue: where the cache file and the service
// are, how long a query may take. Defaults come from the login.
struct TChartCatalogueSetup {
    std::string cacheFile;   // empty: the logged-in system's cache
    std::string serviceBase; // empty: the cloud profile's catalogue link
    int32_t timeoutSeconds = 10;
};

class TChartCatalogue {
  public:
    explicit TChartCatalogue(TChartCatalogueSetup setup = {});
    ~TChartCatalogue();
    TChartCatalogue(const TChartCatalogue&) = delete;
    TChartCatalogue& operator=(const TChartCatalogue&) = delete;

    // --- Operations the window calls --------------------------------------
    void LoadProductData();
    // The catalogues of a group (index in CataGroupDataList), from the cache.
    void RequestCatalog(int32_t groupIndex);
    // The tabs of a catalogue (index in CataLogDataList): saved list, cached
    // sub-catalogues, or the tab query for a leaf.
    void RequestSubcatalog(int32_t catalogueIndex);
    // The products of a tab: saved list or the product-list query.
    void RequestCatalogProducts(int32_t tabIndex);
    // Catalogue browser nodes: "productlist" asks the service, any other
    // action reads the cached node.
    void RequestCustomAction(const std::string& cid, const std::string& action, const std::string& upcid);
    // Delivers a finished query, then the events the cache parse left pending.
    void Poll();

    // --- Events (each skipped while unset) ----------------------------------
    std::function<void()> OnCatalogReady;
    std::function<void()> OnSubcatalogReady;
    std::function<void(const std::vector<std::string>& codes)> OnProductList;
    std::function<void(const std::string& kind, const std::string& id, const std::string& backId)>
        OnCustomNode;
    std::function<void(int32_t status)> OnStatus;

    // --- State ----------------------------------------------------------
    const std::string& CatalogueText() const { return catalogueText_; }
    std::vector<TTabCatagroyItem>& Tabs() { return tabs_; }
    const std::vector<TTabCatagroyItem>& Tabs() const { return tabs_; }
    TTabCatagroyItem* TabAt(int32_t index);
    bool QueryRunning() const;
    // The product lines ("code@name") a browser node received; null until then.
    const std::vector<std::string>* NodeProducts(const std::string& cid) const;
    // The URL of the last query sent, for the log and the tests.
    const std::string& LastUrl() const { return lastUrl_; }

    // --- Answers (the request delivers them; tests call them directly) -----
    void HandleReply(std::string_view body);
    void HandleError(int code, long responseCode);

  private:
    enum class QueryKind { None, TabProducts, LeafTab, BrowserNode };
    struct Query {
        QueryKind kind = QueryKind::None;
        std::string cid;
        std::string upcid;
    };

    void ParseCachedNode(const std::string& cid, bool catalogues);
    void ParseCachedCustomNode(const std::string& cid, const std::string& upcid);
    // Stores a browser node's "type" and "list" and fires its events.
    void StoreCustomNode(const std::string& cid, const std::string& upcid, const void* data);
    void ProductListReply(const std::string& cid, const void* data);
    void LeafTabReply(const std::string& cid, const void* data);
    // Cancels what runs and starts the query; false when it cannot start.
    bool SendCategoryRequest(const std::string& url, Query query);
    // Where a query's answer goes: HandleReply or HandleError.
    qm::CurlAnswers Answers();
    bool LoadSavedProductList(const std::string& cid, bool asTab);
    void SaveProductList(const std::string& cid, const std::vector<std::string>& codes, bool withTitle);
    std::string QueryUrl(std::string_view query) const;
    void Status(int32_t status);

    TChartCatalogueSetup setup_;
    std::unique_ptr<qm::CurlRequest> request_;
    Query running_;
    std::string lastUrl_;
    std::string catalogueText_;
    std::vector<TTabCatagroyItem> tabs_;
    std::map<std::string, std::vector<std::string>> productLines_;
    bool catalogReadyPending_ = false;
    bool subcatalogReadyPending_ = false;
};

// A server id as one settings key component: letters, digits, "-", "_" and
// "." stay, every other byte becomes "%XX". Empty when the id is empty or
// its key would pass kSavedListKeyLimit.
std::string SavedListKey(std::string_view cid);
// A query value percent-encoded (RFC 3986 unreserved characters stay).
std::string EncodeQueryValue(std::string_view value);
// True for text the cache holds as plain JSON (first non-blank "{"); any
// other text is the program cipher's base64.
bool IsPlainCatalogueText(std::string_view text);
// The cache file's text reduced to the printed "catalogData" object; empty
// when it does not parse, carries a non-zero "resultCode" or passes the limit.
std::string CatalogueTextFromCache(std::string text);
