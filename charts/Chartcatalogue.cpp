/*
 * Fills the chart window's catalogue store, tabs, browser nodes and product lists from three
 * sources: a cached JSON text, lists saved in the root ini, and queries to the service.
 * LoadProductData comes first, since lookups in the cached text find nothing while catalogueText_
 * is empty. One request object serves all queries, and running_ records what the awaited answer is
 * for. Poll has to be called repeatedly: it delivers answers, which HandleReply routes by
 * running_, and it raises the ready callbacks that cached lookups leave pending.
 */
#include "charts/Chartcatalogue.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <utility>

#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Regini.h"
#include "links/Loginstate.h"
#include "links/Pricedata.h"
#include "session/Clouddownload.h"
#include "session/Cloudstate.h"
#include "session/Curlrequest.h"
#include "session/Jsonhelp.h"

namespace {

constexpr const char kSavedListsKey[] = "CataProdList";
// Codes are cut to this width both when read from a reply and when saved; the ids kept in a tab
// are cut to one less.
constexpr size_t kCodeWidth = 100;
constexpr size_t kBaseWidth = 500;

// The result indexes arrays of three, so any other language, such as -1 or 5, becomes 0.
int32_t CatalogueLanguage()
{
    const int32_t language = CurrentLanguage();
    return language >= 0 && language <= 2 ? language : 0;
}

// A node (or a reply's "data") is used only with exactly its three members,
// two of them "type" (text) and "list" (array).
bool IsCatalogueNode(const cJSON* node)
{
    // cJSON keeps the members of an object as a child list, so the array size is the member count
    // here.
    if (!cJSON_IsObject(node) || cJSON_GetArraySize(node) != 3)
        return false;
    return cJSON_IsString(cJSON_GetObjectItemCaseSensitive(node, "type")) &&
           cJSON_IsArray(cJSON_GetObjectItemCaseSensitive(node, "list"));
}

std::string NodeType(const cJSON* node)
{
    return qm::JsonString(node, "type");
}

// The fields of one list item, each read afresh: a member the item lacks
// counts as empty or 0, never as the previous item's value.
struct TCatalogueItem {
    std::string cid, parentCid, prodCode;
    std::array<std::string, 3> titles, names;
    int32_t childCount = 0;
    bool lastNode = false;
};

TCatalogueItem ReadItem(const cJSON* item)
{
    TCatalogueItem read;
    read.cid = qm::JsonString(item, "cid");
    read.parentCid = qm::JsonString(item, "parentCid");
    read.prodCode = qm::JsonString(item, "prodCode");
    read.childCount = static_cast<int32_t>(qm::JsonInteger(item, "childCount", 0));
    const cJSON* last = cJSON_GetObjectItemCaseSensitive(item, "lastNode");
    // The flag may arrive as a boolean or as a number: true and 1 both count, the text "1" does
    // not.
    read.lastNode = cJSON_IsTrue(last) || (cJSON_IsNumber(last) && last->valuedouble != 0);
    for (int language = 0; language < 3; ++language) {
        // Gives the member names "title0" to "title2" and "prodName0" to "prodName2". The joined
        // string lives until the call ends, which keeps its c_str() valid.
        const std::string suffix = std::to_string(language);
        read.titles[language] = qm::JsonString(item, ("title" + suffix).c_str());
        read.names[language] = qm::JsonString(item, ("prodName" + suffix).c_str());
    }
    return read;
}

std::vector<std::string> ProductCodes(const cJSON* list)
{
    std::vector<std::string> codes;
    const cJSON* item = nullptr;
    cJSON_ArrayForEach(item, list)
    {
        // Items without a code are dropped, so the result can be shorter than the list.
        const std::string code = qm::JsonString(item, "prodCode");
        if (!code.empty())
            codes.push_back(code.substr(0, kCodeWidth));
    }
    return codes;
}

// The "data" of a service reply, or null (logged) when the reply carries a
// non-zero result, does not parse, or names another catalogue than asked.
const cJSON* ReplyData(const cJSON* root, const char* label, const std::string& cid)
{
    if (!root)
        return nullptr;
    const int64_t code = qm::JsonInteger(root, "resultCode", 0);
    if (code != 0) {
        WriteLog("%s Error: %d : %s", label, static_cast<int>(code),
                 qm::JsonString(root, "resultMsg").c_str());
        return nullptr;
    }
    // A reply that names no catalogue is let through; only a different name is refused. The cJSON
    // lookups accept null, so a missing "data" gets as far as IsCatalogueNode and is turned down
    // there.
    const cJSON* data = cJSON_GetObjectItemCaseSensitive(root, "data");
    const cJSON* named = cJSON_GetObjectItemCaseSensitive(data, "cid");
    if (cJSON_IsString(named) && cid != named->valuestring) {
        WriteLog("%s Error: answer for %.100s, asked %.100s", label, named->valuestring, cid.c_str());
        return nullptr;
    }
    return IsCatalogueNode(data) ? data : nullptr;
}

std::string JoinCodes(const std::vector<std::string>& codes)
{
    std::string joined;
    for (const std::string& code : codes) {
        if (!joined.empty())
            joined += ',';
        joined += code.substr(0, kCodeWidth);
    }
    return joined;
}

// Empty text gives no codes and a trailing comma adds none, but a gap inside does: "A,,B" gives
// "A", "" and "B".
std::vector<std::string> SplitCodes(const std::string& text)
{
    std::vector<std::string> codes;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        codes.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return codes;
}

// `title` gets the language that is current now and does not follow a later change, while the
// other three keep one language each. The one size applies to all four buffers.
void CopyTitles(const std::array<std::string, 3>& titles, char* title, char* title0, char* title1,
                char* title2, size_t size)
{
    qm::CopyText(title, size, titles[CatalogueLanguage()]);
    qm::CopyText(title0, size, titles[0]);
    qm::CopyText(title1, size, titles[1]);
    qm::CopyText(title2, size, titles[2]);
}

} // namespace

// The language is looked up at each call, so a tab follows a language change without being
// rebuilt.
const std::string& TTabCatagroyItem::Title() const
{
    return Titles[CatalogueLanguage()];
}

// Escapes an id into a section name: "A/B" becomes "A%2FB". A "%" is escaped as well, to "%25", so
// two different ids cannot end up with the same key. A key over the limit is dropped rather than
// shortened, since shortened keys could collide. The empty result, which an empty id gives too,
// tells callers that this id has no saved list.
std::string SavedListKey(std::string_view cid)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string key;
    for (const char c : cid) {
        // isalnum is undefined for negative values, and the hex digits below need a byte from 0 to
        // 255.
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '-' || c == '_' || c == '.') {
            key += c;
        } else {
            key += '%';
            key += kHex[byte >> 4];
            key += kHex[byte & 15];
        }
    }
    // "." and ".." alone would read as path steps in some stores.
    if (key.size() > kSavedListKeyLimit || key.find_first_not_of('.') == std::string::npos)
        return {};
    return key;
}

// Keeps an id from ending or splitting its query parameter: "a&b" becomes "a%26b". It leaves "~"
// as it is, unlike SavedListKey, and sets no length limit.
std::string EncodeQueryValue(std::string_view value)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '-' || c == '_' || c == '.' || c == '~') {
            encoded += c;
        } else {
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 15];
        }
    }
    return encoded;
}

// The first character that is not blank tells JSON from encoded text. Blank text counts as plain,
// so LoadProductData does not try to decode it and CatalogueTextFromCache turns it into an empty
// catalogue.
bool IsPlainCatalogueText(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    return first == std::string_view::npos || text[first] == '{';
}

// Takes either a whole service reply, from which it lifts data.catalogData, or a bare catalogue,
// which it returns unchanged. The cached lookups then search the top-level members of the result
// by id. Each refusal gives empty text.
std::string CatalogueTextFromCache(std::string text)
{
    if (text.size() >= kCatalogueTextLimit)
        return {};
    if (text.find_first_not_of(" \t\r\n") == std::string::npos)
        return {};
    qm::JsonPtr root = qm::ParseJson(text);
    if (!root)
        return {};
    // A bare catalogue has no resultCode; that reads as 0 and passes.
    const int64_t code = qm::JsonInteger(root.get(), "resultCode", 0);
    if (code != 0) {
        WriteLog(" Error: %d : %s", static_cast<int>(code), qm::JsonString(root.get(), "resultMsg").c_str());
        return {};
    }
    const cJSON* catalogue =
        cJSON_GetObjectItemCaseSensitive(cJSON_GetObjectItemCaseSensitive(root.get(), "data"), "catalogData");
    if (!catalogue)
        return text;
    std::string printed = qm::PrintJson(catalogue);
    // The printed form can differ in length from the text it was parsed from, so the limit is
    // checked again.
    if (printed.size() >= kCatalogueTextLimit) {
        WriteLog("LoadProductData: catalogue of %zu bytes passes the limit", printed.size());
        return {};
    }
    return printed;
}

TChartCatalogue::TChartCatalogue(TChartCatalogueSetup setup)
    : setup_(std::move(setup)), request_(std::make_unique<qm::CurlRequest>())
{
    request_->timeout = setup_.timeoutSeconds;
    request_->maxBody = kCatalogueTextLimit;
}

// Both callbacks hold `this`, which is why the destructor cancels the request. The body is only
// viewed, so HandleReply has to be done with it when it returns.
qm::CurlAnswers TChartCatalogue::Answers()
{
    return {.done = [this](const char* body, size_t length) { HandleReply(std::string_view(body, length)); },
            .error = [this](int code, long responseCode) { HandleError(code, responseCode); }};
}

TChartCatalogue::~TChartCatalogue()
{
    (void)request_->Cancel();
}

// The pointer leads into tabs_ and is good only until the tabs are next rebuilt.
TTabCatagroyItem* TChartCatalogue::TabAt(int32_t index)
{
    return index >= 0 && index < static_cast<int32_t>(tabs_.size()) ? &tabs_[static_cast<size_t>(index)]
                                                                    : nullptr;
}

bool TChartCatalogue::QueryRunning() const
{
    return request_->Busy();
}

void TChartCatalogue::Status(int32_t status)
{
    if (OnStatus)
        OnStatus(status);
}

// Reads the cache file into catalogueText_, decoding it first when it is not plain JSON. A file
// that cannot be opened leaves the earlier text in place, while one that is too long or cannot be
// decoded clears it.
void TChartCatalogue::LoadProductData()
{
    const std::string path =
        setup_.cacheFile.empty() ? GetDataFolder() + "/" + CatalogueCacheName() : setup_.cacheFile;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return;
    // The buffer is exactly as long as the limit, so a read that fills it means the file has at
    // least that many bytes and is refused below. A shorter file is trimmed to the bytes read.
    std::string text(kCatalogueTextLimit, '\0');
    file.read(text.data(), static_cast<std::streamsize>(kCatalogueTextLimit));
    text.resize(static_cast<size_t>(file.gcount()));
    if (text.size() >= kCatalogueTextLimit) {
        WriteLog("LoadProductData: cache file passes %zu bytes", kCatalogueTextLimit);
        catalogueText_.clear();
        return;
    }
    if (!IsPlainCatalogueText(text)) {
        WriteLog("AESDecrypt>LoadProductData.");
        if (!DecodeCacheText(text)) {
            WriteLog("AESDecrypt>LoadProductData:%s", text.c_str());
            QueuePopupMsg("Decrypt Error(load product data), Please Contact Broker(provide log)!",
                          "Chart Analysis");
            catalogueText_.clear();
            return;
        }
        WriteLog("AESDecrypt>LoadProductData End.");
    }
    catalogueText_ = CatalogueTextFromCache(std::move(text));
}

// Looks up node `cid` in the cached text and replaces the catalogue store, or the tabs when
// `catalogues` is false, with the items of its list. The text is parsed anew at each call, and the
// item pointers live only as long as `root`.
void TChartCatalogue::ParseCachedNode(const std::string& cid, bool catalogues)
{
    qm::JsonPtr root = qm::ParseJson(catalogueText_);
    const cJSON* node = root ? cJSON_GetObjectItemCaseSensitive(root.get(), cid.c_str()) : nullptr;
    if (!IsCatalogueNode(node))
        return;
    const std::string type = NodeType(node);
    int32_t stored = 0;
    const cJSON* item = nullptr;
    cJSON_ArrayForEach(item, cJSON_GetObjectItemCaseSensitive(node, "list"))
    {
        const TCatalogueItem read = ReadItem(item);
        if (catalogues) {
            if (!CataLogDataList)
                return;
            // Clearing waits until a first item is at hand, so an unknown node or an empty list
            // leaves the old records alone. The tabs below are treated the same way.
            if (stored == 0)
                CataLogDataList->Clear();
            TCataLogData record{};
            // Read before the record is added, so numbering starts at 1.
            record.Index = CataLogDataList->Count() + 1;
            record.ChildCount = read.childCount;
            qm::CopyText(record.Type, sizeof record.Type, type);
            qm::CopyText(record.Cid, sizeof record.Cid, read.cid);
            qm::CopyText(record.ParentCid, sizeof record.ParentCid, read.parentCid);
            CopyTitles(read.titles, record.Title, record.Title0, record.Title1, record.Title2,
                       sizeof record.Title);
            record.LastNode = read.lastNode ? 1 : 0;
            if (CataLogDataList->AddRecord(record) >= 0)
                ++stored;
        } else {
            if (stored == 0)
                tabs_.clear();
            // Items past the limit are left out; the tabs gathered so far stay and are still
            // announced.
            if (static_cast<int32_t>(tabs_.size()) >= kCatalogueTabLimit)
                break;
            TTabCatagroyItem tab;
            tab.Index = static_cast<int32_t>(tabs_.size()) + 1;
            tab.Kind = "subcatalog";
            tab.Cid = read.cid.substr(0, kCodeWidth - 1);
            tab.ParentCid = read.parentCid.substr(0, kCodeWidth - 1);
            tab.Titles = read.titles;
            tabs_.push_back(std::move(tab));
            ++stored;
        }
    }
    // Only flagged here and raised by the next Poll, so whoever called RequestCatalog or
    // RequestSubcatalog is not called back before that call returns.
    if (stored > 0 && catalogues && OnCatalogReady)
        catalogReadyPending_ = true;
    if (stored > 0 && !catalogues && OnSubcatalogReady)
        subcatalogReadyPending_ = true;
}

// Sends no query: the catalogues of a group come from the cached text alone.
void TChartCatalogue::RequestCatalog(int32_t groupIndex)
{
    if (!CataGroupDataList || groupIndex < 0 || groupIndex >= CataGroupDataList->Count())
        return;
    const TCataGroupData* group = CataGroupDataList->At(groupIndex);
    ParseCachedNode(std::string(group->Cid, strnlen(group->Cid, sizeof group->Cid)), true);
}

// The path is appended directly, so the base has to end with a slash. Only the base is cut to
// kBaseWidth; the query is added whole.
std::string TChartCatalogue::QueryUrl(std::string_view query) const
{
    std::string base =
        setup_.serviceBase.empty() ? qm::CloudHttpsBase(CloudState.link3001, true) : setup_.serviceBase;
    base.resize(std::min(base.size(), kBaseWidth));
    return base + "catalog/node?" + std::string(query);
}

// Tries a list saved earlier for this id first, then the cached node if the catalogue has further
// levels, and a query if it is a leaf. A saved list therefore takes precedence over the service.
void TChartCatalogue::RequestSubcatalog(int32_t catalogueIndex)
{
    if (!CataLogDataList || catalogueIndex < 0 || catalogueIndex >= CataLogDataList->Count())
        return;
    const TCataLogData record = *CataLogDataList->At(catalogueIndex);
    const std::string cid(record.Cid, strnlen(record.Cid, sizeof record.Cid));
    if (LoadSavedProductList(cid, true))
        return;
    if (!record.LastNode) {
        ParseCachedNode(cid, false);
        return;
    }
    const std::string url = QueryUrl("type=productlist&flag=1&cid=" + EncodeQueryValue(cid));
    (void)SendCategoryRequest(url, {QueryKind::LeafTab, cid, {}});
    DebugPrint("Cata Tab:%s", url.c_str());
    Status(csSent);
}

// Differs from the leaf query in that tabs_ stays as it is: the answer is only announced through
// OnProductList and saved.
void TChartCatalogue::RequestCatalogProducts(int32_t tabIndex)
{
    const TTabCatagroyItem* tab = TabAt(tabIndex);
    // Tabs made by LeafTabReply or from a saved list have no Cid. Their products came with them,
    // so there is nothing to ask for.
    if (!tab || tab->Cid.empty())
        return;
    const std::string cid = tab->Cid;
    if (LoadSavedProductList(cid, false))
        return;
    const std::string url = QueryUrl("type=productlist&all_product=1&cid=" + EncodeQueryValue(cid));
    (void)SendCategoryRequest(url, {QueryKind::TabProducts, cid, {}});
    DebugPrint("Cata Product :%s", url.c_str());
    Status(csSent);
}

// Only "productlist" goes to the service. Any other action is looked up in the cached text, and
// OnCustomNode then runs inside this call instead of from Poll.
void TChartCatalogue::RequestCustomAction(const std::string& cid, const std::string& action,
                                          const std::string& upcid)
{
    if (action != "productlist") {
        ParseCachedCustomNode(cid, upcid);
        return;
    }
    // A browser query never cancels the running one; while that one runs it
    // is refused and the running query keeps its own answer.
    const std::string url = QueryUrl("type=custom&action=productlist&cid=" + EncodeQueryValue(cid) +
                                     "&upcid=" + EncodeQueryValue(upcid));
    if (request_->Busy()) {
        WriteLog("Catagroy Web Query Connection Error");
        return;
    }
    // Set only once the request is known to be idle, so a refused query does not overwrite the url
    // of the running one.
    request_->url = url;
    if (request_->Start(Answers()) != 0) {
        WriteLog("Catagroy Web Query Connection Error");
        return;
    }
    // Recorded after Start, so HandleReply can match the answer only when it arrives later,
    // through Deliver in Poll. An answer given inside Start would find no query and be dropped.
    running_ = {QueryKind::BrowserNode, cid, upcid};
    lastUrl_ = url;
    DebugPrint("Catagroy Web:%s", url.c_str());
    Status(csSent);
}

// Takes the place of whatever query is running, where RequestCustomAction gives way to it.
// running_ is emptied before the new start, so a start that fails leaves no query behind for an
// answer to be matched with.
bool TChartCatalogue::SendCategoryRequest(const std::string& url, Query query)
{
    (void)request_->Cancel();
    running_ = {};
    request_->url = url;
    lastUrl_ = url;
    if (request_->Start(Answers()) != 0) {
        WriteLog("curlCategoryReq Query Connection Error");
        return false;
    }
    running_ = std::move(query);
    return true;
}

void TChartCatalogue::Poll()
{
    (void)request_->Deliver();
    // Each flag is cleared before its callback runs, so a callback that asks for catalogues again
    // sets it anew for the next Poll. A subcatalogue flag set by the first callback is still
    // served in this one.
    if (catalogReadyPending_) {
        catalogReadyPending_ = false;
        if (OnCatalogReady)
            OnCatalogReady();
    }
    if (subcatalogReadyPending_) {
        subcatalogReadyPending_ = false;
        if (OnSubcatalogReady)
            OnSubcatalogReady();
    }
}

void TChartCatalogue::HandleReply(std::string_view body)
{
    // The query is taken out before any handler runs. A callback that starts a new query can then
    // record it in running_ without having it wiped afterwards.
    const Query query = std::exchange(running_, {});
    if (body.empty() || query.kind == QueryKind::None)
        return;
    // `root` owns the tree and the handlers only get pointers into it, so they must copy what they
    // keep. A body that does not parse gives a null root, which ReplyData passes on as null.
    qm::JsonPtr root = qm::ParseJson(body);
    switch (query.kind) {
    case QueryKind::TabProducts:
        ProductListReply(query.cid, ReplyData(root.get(), "UnparsedDataProductList2", query.cid));
        break;
    case QueryKind::LeafTab:
        LeafTabReply(query.cid, ReplyData(root.get(), "UnparsedDataProductList", query.cid));
        break;
    case QueryKind::BrowserNode:
        if (const cJSON* data = ReplyData(root.get(), "NewUnparsedData", query.cid))
            StoreCustomNode(query.cid, query.upcid, data);
        break;
    case QueryKind::None:
        break;
    }
}

void TChartCatalogue::HandleError(int code, long responseCode)
{
    // lastUrl_ is not cleared with the query, because the log lines below name it.
    running_ = {};
    // Certificate failures are failures like any other: the catalogue stays
    // as the cache has it and no query goes out unverified.
    WriteLog("Chart Category Error: %d: %s", code, lastUrl_.c_str());
    DebugPrint("Chart Category Error: %d: %s (HTTP %ld)", code, lastUrl_.c_str(), responseCode);
    Status(csFailed);
}

// `reply` is the cJSON node from ReplyData, passed as void. Null means the reply was refused, and
// then nothing is announced, saved or changed.
void TChartCatalogue::ProductListReply(const std::string& cid, const void* reply)
{
    const auto* data = static_cast<const cJSON*>(reply);
    if (!data)
        return;
    const std::vector<std::string> codes = ProductCodes(cJSON_GetObjectItemCaseSensitive(data, "list"));
    if (OnProductList)
        OnProductList(codes);
    if (!cid.empty())
        SaveProductList(cid, codes, false);
    Status(csHandled);
}

// The products of a leaf catalogue become a single tab, so the window can show them like a
// subcatalogue. An answer with an empty list leaves no tabs, yet both callbacks still run.
void TChartCatalogue::LeafTabReply(const std::string& cid, const void* reply)
{
    const auto* data = static_cast<const cJSON*>(reply);
    if (!data)
        return;
    const std::vector<std::string> codes = ProductCodes(cJSON_GetObjectItemCaseSensitive(data, "list"));
    tabs_.clear();
    if (cJSON_GetArraySize(cJSON_GetObjectItemCaseSensitive(data, "list")) > 0) {
        TTabCatagroyItem tab;
        tab.Index = 1;
        // These titles stay only if CataLogDataList does not hold the catalogue; otherwise the
        // loop replaces them.
        tab.Titles = {"1", "1", "1"};
        for (int32_t i = 0; CataLogDataList && i < CataLogDataList->Count(); ++i) {
            const TCataLogData* record = CataLogDataList->At(i);
            if (cid == std::string(record->Cid, strnlen(record->Cid, sizeof record->Cid))) {
                tab.Titles = {record->Title0, record->Title1, record->Title2};
                break;
            }
        }
        tab.Products = codes;
        tabs_.push_back(std::move(tab));
    }
    if (OnSubcatalogReady)
        OnSubcatalogReady();
    if (OnProductList)
        OnProductList(codes);
    // Comes after the tab is built, because SaveProductList takes the title from the last tab.
    SaveProductList(cid, codes, true);
    Status(csHandled);
}

// Feeds the browser's store and not the tabs, and ends in StoreCustomNode just as a service answer
// does.
void TChartCatalogue::ParseCachedCustomNode(const std::string& cid, const std::string& upcid)
{
    qm::JsonPtr root = qm::ParseJson(catalogueText_);
    const cJSON* node = root ? cJSON_GetObjectItemCaseSensitive(root.get(), cid.c_str()) : nullptr;
    if (IsCatalogueNode(node))
        StoreCustomNode(cid, upcid, node);
}

// Takes a node from the cached text or from a service answer alike. Type "catalog" puts its items
// into CatagoryDataList; type "product" turns them into "code@name" lines kept under `cid`. Any
// other type stores nothing and only reports csHandled.
void TChartCatalogue::StoreCustomNode(const std::string& cid, const std::string& upcid, const void* node)
{
    const auto* data = static_cast<const cJSON*>(node);
    const std::string type = NodeType(data);
    std::string lastParent;
    bool storedCatalogues = false;
    bool productList = false;
    std::vector<std::string> lines;
    const cJSON* item = nullptr;
    cJSON_ArrayForEach(item, cJSON_GetObjectItemCaseSensitive(data, "list"))
    {
        const TCatalogueItem read = ReadItem(item);
        // The last item decides. For catalogues this becomes the id of the level to show, which
        // relies on the items of one node sharing a parent.
        lastParent = read.parentCid;
        if (type == "catalog" && CatagoryDataList && !read.cid.empty()) {
            TCatagoryData record{};
            qm::CopyText(record.Cid, sizeof record.Cid, read.cid);
            qm::CopyText(record.Kind, sizeof record.Kind, "catalog");
            record.ChildCount = read.childCount;
            qm::CopyText(record.ParentCid, sizeof record.ParentCid, read.parentCid);
            CopyTitles(read.titles, record.Title, record.Title0, record.Title1, record.Title2,
                       sizeof record.Title);
            record.LastNode = read.lastNode ? 1 : 0;
            // Replaces first and adds only when the key is not there, so opening a node twice does
            // not double its children.
            if (CatagoryDataList->ReplaceByKey(record.Cid, record) < 0)
                CatagoryDataList->AddRecord(record);
            storedCatalogues = true;
        } else if (type == "product" && !read.prodCode.empty()) {
            // LineCode in the browser cuts at the same 16 characters, so it gets this code back
            // from the line as long as the code holds no "@" itself. The name is fixed in the
            // language current now.
            lines.push_back(read.prodCode.substr(0, 16) + "@" + read.names[CatalogueLanguage()]);
        }
    }
    if (type == "product") {
        productList = true;
        tabs_.clear();
        // Lines are kept only for a node that the browser's store knows. An answer without
        // products leaves the lines of an earlier one in place.
        if (!lines.empty() && CatagoryDataList && CatagoryDataList->FindRecord(cid.c_str()))
            productLines_[cid] = lines;
    }
    // The parent given by the caller comes first; without one, the way back is the parent read
    // from the items.
    const std::string back = upcid.empty() ? lastParent : upcid;
    if (storedCatalogues && OnCustomNode)
        OnCustomNode("catalog", lastParent, back);
    if (productList && OnCustomNode)
        OnCustomNode("productlist", cid, back);
    Status(csHandled);
}

// Null means that no lines were kept for this node. The pointer leads into productLines_, and a
// later answer for the same id changes the list behind it.
const std::vector<std::string>* TChartCatalogue::NodeProducts(const std::string& cid) const
{
    const auto found = productLines_.find(cid);
    return found == productLines_.end() ? nullptr : &found->second;
}

// True means the saved list has answered the request and the caller must not send a query. False
// means that no callback ran and the tabs are unchanged, so the caller can go on to its next
// source.
bool TChartCatalogue::LoadSavedProductList(const std::string& cid, bool asTab)
{
    const std::string key = SavedListKey(cid);
    if (key.empty())
        return false;
    TRegIniPtr registry = OpenRootIni();
    if (!registry)
        return false;
    const std::string section = std::string(kSavedListsKey) + "\\" + key;
    if (!registry->SectionExists(section)) {
        (void)CloseIni(std::move(registry));
        return false;
    }
    const std::vector<std::string> codes = SplitCodes(registry->ReadString(section, "productlist", ""));
    // A list saved without a title, as ProductListReply does, can lack this value; "Def" then
    // becomes the tab's title.
    const std::string title = registry->ReadString(section, "Showtitle", "Def");
    (void)CloseIni(std::move(registry));
    // The ini is closed before the callbacks run, so one that loads or saves another list does not
    // meet it still open.
    if (asTab && OnSubcatalogReady) {
        tabs_.clear();
        TTabCatagroyItem tab;
        tab.Index = 1;
        // One title was saved, in the language of that moment, so it has to serve all three.
        tab.Titles = {title, title, title};
        tab.Products = codes;
        tabs_.push_back(std::move(tab));
        OnSubcatalogReady();
    }
    if (OnProductList)
        OnProductList(codes);
    return true;
}

// Has to build the section name exactly as LoadSavedProductList does, or the saved list is not
// found again. An id without a usable key is not saved and is asked for again next time.
void TChartCatalogue::SaveProductList(const std::string& cid, const std::vector<std::string>& codes,
                                      bool withTitle)
{
    const std::string key = SavedListKey(cid);
    if (key.empty())
        return;
    TRegIniPtr registry = OpenRootIni();
    if (!registry)
        return;
    const std::string section = std::string(kSavedListsKey) + "\\" + key;
    registry->WriteString(section, "productlist", JoinCodes(codes));
    // Only LeafTabReply asks for the title, having just built the tab it is read from.
    if (withTitle && !tabs_.empty())
        registry->WriteString(section, "Showtitle", tabs_.back().Title());
    (void)CloseIni(std::move(registry));
}
