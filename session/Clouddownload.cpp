/*
 * Starts the cloud downloads and works up their answers. The catalogue, broker list and disclaimer
 * steps first look for a current copy on disk; failing that, they build a URL and start it on the
 * caller's CurlRequest, and the matching Save or Analyze function takes the answer text. Done
 * trades are asked for with a POST body and handed to a hook without being stored. CloudState
 * carries the links and progress flags the steps share, and the stored md5 ties the catalogue
 * request to the cached file. The names used for saving must match those the cache-name functions
 * return.
 */
#include "session/Clouddownload.h"

#include <openssl/crypto.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>

#include "core/Brokerlist.h"
#include "core/Cipherkeys.h"
#include "core/Clock.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Options.h"
#include "core/Regini.h"
#include "core/Rights.h"
#include "core/Vqexception.h"
#include "links/Loginstate.h"
#include "links/Pricedata.h"
#include "session/Cloudstate.h"
#include "session/Cryptoutils.h"
#include "session/Curlrequest.h"
#include "session/Jsonhelp.h"
#include "session/Loginreq.h"
#include "session/Pswcipher.h"

namespace {

// Result code for a catalogue that has not changed; AnalyzeCatalog then leaves the lists, the
// cache file and the md5 alone.
constexpr int32_t kCatalogueUnchanged = 40031;
constexpr size_t kCatalogueCacheMax = 500000;
// A disclaimer page younger than this is used as it stands.
constexpr int64_t kDisclaimerMaxAge = 86000;

std::string DataPath(const std::string& name)
{
    return GetDataFolder() + "/" + name;
}

// The file's text, at most `limit` bytes; false when missing or too long.
bool ReadCacheFile(const std::string& path, size_t limit, std::string& text)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    // Filled to the limit first so that read() can write straight into the string; gcount() then
    // cuts it to the bytes really read.
    text.assign(limit, '\0');
    file.read(text.data(), static_cast<std::streamsize>(limit));
    text.resize(static_cast<size_t>(file.gcount()));
    // A file that fills the whole buffer counts as too long, since more may follow: with the
    // catalogue's limit, 499,999 bytes pass and 500,000 are refused.
    return text.size() < limit;
}

// Takes the name without its extension. When encryption throws, nothing is written, so the file of
// an earlier answer stays as it was.
bool SaveEncrypted(const std::string& name, std::string_view plain)
{
    const qm::CipherKeys& keys = qm::GetCipherKeys();
    try {
        const std::string cipher =
            VQCryptoUtils::AesEncryptToBase64(plain, keys.program_key, keys.program_iv);
        return SaveTextFile(name.c_str(), cipher.c_str(), 1) == 0;
    } catch (const VQException& e) {
        WriteLog("AESEncrypt>%s:%s", name.c_str(), e.what());
        return false;
    }
}

// The id may fill all 16 bytes without a terminator, so its length is bounded here, as it is by
// the width of 16 in the URLs.
std::string UserId()
{
    return std::string(LoginSession.userId, strnlen(LoginSession.userId, 16));
}

double AppRelease()
{
    return kTerminalRelease;
}

// Common to both sides of the cache: AnalyzeCatalog saves under this stem and CatalogueCacheName
// adds ".txt" for reading. Changing one side alone would leave the file unfound.
std::string CatalogueFileStem()
{
    return qm::SafeSystemId(LoginSystemId) + "_product_json";
}

// The options field is set first and the registry is written from it, so both hold the same
// cleaned and possibly shortened value. If the registry cannot be opened, the value is kept in
// memory only.
void SetCatalogueMd5(const std::string& md5)
{
    qm::CopyText(MachineOptions.CataLogReqMD5, sizeof MachineOptions.CataLogReqMD5,
                 qm::CleanProfileValue(md5));
    if (TRegIniPtr registry = OpenRootIni()) {
        registry->WriteString("General", "CataLogReqMD5", MachineOptions.CataLogReqMD5);
        (void)CloseIni(std::move(registry));
    }
}

// The catalogue cache's text; false (with the decrypt message shown) when
// it cannot be had. `label` names the caller in the log texts.
bool ReadCatalogueCache(const char* label, std::string& text)
{
    // A missing or overlong cache ends quietly; the pop-up is kept for a failed decryption.
    if (!ReadCacheFile(DataPath(CatalogueCacheName()), kCatalogueCacheMax, text))
        return false;
    WriteLog("AESDecrypt>%s.", label);
    if (!DecodeCacheText(text)) {
        // After a failure DecodeCacheText has put the error message in text, so this logs the
        // reason and not the file's content.
        WriteLog("AESDecrypt>%s:%s", label, text.c_str());
        // The label also picks the pop-up: anything other than "LoadCatalogJson" gets the verify
        // wording.
        QueuePopupMsg(std::strcmp(label, "LoadCatalogJson") == 0
                          ? "Decrypt Error(load catalog), Please Contact Broker(provide log)!"
                          : "Decrypt Error(verify product), Please Contact Broker(provide log)!",
                      "Catalogue");
        return false;
    }
    WriteLog("AESDecrypt>%s End.", label);
    return true;
}

} // namespace

std::string CatalogueCacheName()
{
    return CatalogueFileStem() + ".txt";
}

std::string BrokerListCacheName()
{
    return "broker_json" + std::to_string(qm::CloudLanguage()) + ".txt";
}

std::string DisclaimerCacheName()
{
    return qm::SafeSystemId(LoginSystemId) + "_disclaimer" + std::to_string(qm::CloudLanguage()) + ".html";
}

bool DecodeCacheText(std::string& text)
{
    // Plain JSON opens with "{"; the program cipher's base64 never does.
    const size_t first = text.find_first_not_of(" \t\r\n");
    // Blank text also counts as decoded and is left for the JSON parser to judge.
    if (first == std::string::npos || text[first] == '{')
        return true;
    const qm::CipherKeys& keys = qm::GetCipherKeys();
    try {
        text = VQCryptoUtils::AesDecryptFromBase64(text, keys.program_key, keys.program_iv);
        return true;
    } catch (const VQException& e) {
        text = e.what();
        return false;
    }
}

// Works in a fixed order: result code, cache file, md5, then the lists. A refused answer returns
// before the save, so it cannot overwrite an earlier cache or its md5.
int AnalyzeCatalog(std::string_view answer, bool fromCache)
{
    qm::JsonPtr root = qm::ParseJson(answer);
    if (!root)
        return -1;
    const int32_t code = static_cast<int32_t>(qm::JsonInteger(root.get(), "resultCode", -1));
    const std::string message = qm::JsonString(root.get(), "resultMsg");
    if (code == kCatalogueUnchanged) {
        // The -1 below means only that this answer filled no list; the flag is what tells this
        // case from an error.
        CloudState.catalogueReload = true;
        WriteLog("AnalyzeCatalog SKIP : %d : %s", code, message.c_str());
        return -1;
    }
    if (code != 0) {
        WriteLog("AnalyzeCatalog Error: %d : %s", code, message.c_str());
        return -1;
    }
    // The raw answer is saved, not the parsed tree, so LoadCatalogJson can later run it through
    // this same function. Text that came from the cache is not written back.
    if (!fromCache)
        SaveEncrypted(CatalogueFileStem(), answer);
    const cJSON* data = cJSON_GetObjectItem(root.get(), "data");
    SetCatalogueMd5(qm::JsonString(data, "md5").substr(0, 100));
    // Before the lists exist, the answer has still been cached and its md5 kept; 0 is returned
    // without the ready broadcast.
    if (!CataGroupDataList || !CatagoryDataList)
        return 0;
    // Only the group list is emptied. CatagoryDataList keeps its rows, and the loop replaces those
    // with the same Cid.
    CataGroupDataList->Clear();
    const int language = qm::CloudLanguage();
    const cJSON* category = nullptr;
    // cJSON_GetObjectItem gives null for a null parent and the loop runs zero times on null, so an
    // answer lacking "data", "indexData" or "list" needs no check of its own and leaves the group
    // list empty.
    cJSON_ArrayForEach(category, cJSON_GetObjectItem(cJSON_GetObjectItem(data, "indexData"), "list"))
    {
        const std::string titles[3] = {qm::JsonString(category, "title0"), qm::JsonString(category, "title1"),
                                       qm::JsonString(category, "title2")};
        TCataGroupData group{};
        // Numbered from 1 after the clear; a category skipped for its empty cid uses up no number.
        group.Seq = CataGroupDataList->Count() + 1;
        qm::CopyText(group.Kind, sizeof group.Kind, "group");
        qm::CopyText(group.Cid, sizeof group.Cid, qm::JsonString(category, "cid"));
        // The language indexes the three titles, so it must stay within 0 to 2.
        qm::CopyText(group.Title, sizeof group.Title, titles[language]);
        qm::CopyText(group.Title0, sizeof group.Title0, titles[0]);
        qm::CopyText(group.Title1, sizeof group.Title1, titles[1]);
        qm::CopyText(group.Title2, sizeof group.Title2, titles[2]);
        if (group.Cid[0] == '\0' || CataGroupDataList->AddRecord(group) < 0)
            continue;
        TCatagoryData record{};
        qm::CopyText(record.Cid, sizeof record.Cid, group.Cid);
        qm::CopyText(record.Kind, sizeof record.Kind, "group");
        // The size copied is that of the target, so the group's title fields must be at least as
        // large as the record's.
        std::memcpy(record.Title, group.Title, sizeof record.Title);
        std::memcpy(record.Title0, group.Title0, sizeof record.Title0);
        std::memcpy(record.Title1, group.Title1, sizeof record.Title1);
        std::memcpy(record.Title2, group.Title2, sizeof record.Title2);
        if (CatagoryDataList->ReplaceByKey(record.Cid, record) < 0)
            CatagoryDataList->AddRecord(record);
    }
    if (CloudHooks.broadcastCatalogueReady)
        CloudHooks.broadcastCatalogueReady();
    return 0;
}

int LoadCatalogJson()
{
    std::string text;
    if (!ReadCatalogueCache("LoadCatalogJson", text))
        return -1;
    return AnalyzeCatalog(text, true);
}

// Gives 0 for every failure alike, from an unreadable file to a refused answer, because
// DownloadMenu asks only whether the stored md5 may still be sent.
int VerifyCataLogJson()
{
    std::string text;
    if (!ReadCatalogueCache("VerifyCataLogJson", text))
        return 0;
    qm::JsonPtr root = qm::ParseJson(text);
    if (!root)
        return 0;
    const int64_t code = qm::JsonInteger(root.get(), "resultCode", -1);
    if (code != 0) {
        WriteLog("VerifyCataLogJson Error: %d : %s", static_cast<int>(code),
                 qm::JsonString(root.get(), "resultMsg").c_str());
        return 0;
    }
    return cJSON_GetObjectItem(cJSON_GetObjectItem(root.get(), "data"), "catalogData") ? 1 : 0;
}

void DownloadMenu(qm::CurlRequest& web, qm::CurlAnswers answers)
{
    // The stamp is checked before the file is read, and the request is spared only when the cached
    // catalogue also loads. This path sets doneTradePending itself, since no catalogue answer will
    // follow.
    if (qm::DownloadIsCurrent(DownloadStamps.CataMenuLastUpdate) && LoadCatalogJson() == 0) {
        CloudState.catalogueWanted = false;
        CloudState.doneTradePending = true;
        CloudState.catalogueState = CatalogueState::FailedOrCached;
        return;
    }
    // Reset ahead of the busy check, so a call turned away there has already dropped the stamp.
    DownloadStamps.CataMenuLastUpdate = 0;
    if (web.Busy())
        return;
    // Administrators ask under their own user id; others use the AE id from the hook, or an empty
    // one when no hook is installed.
    const std::string aeId =
        HasRight(Right::Administrator) ? UserId() : (CloudHooks.accountAeId ? CloudHooks.accountAeId() : "");
    // The md5 lets the server answer that nothing changed. Without a usable catalogue on disk that
    // answer would leave nothing to load, so an empty md5 is sent. Only the copy in memory is
    // emptied, not the registry value.
    if (VerifyCataLogJson() != 1)
        MachineOptions.CataLogReqMD5[0] = '\0';
    std::string token = DecryptPSW();
    char url[4096];
    // The format puts no slash before "catalog", so the base has to end in one.
    std::snprintf(
        url, sizeof url,
        "%scatalog/downloadMenu?system_id=%.100s&sso_token=%s&sso_time=%d&ae_id=%.16s&user_id=%.*s&app_id=%d&"
        "app_rel=%g&app_ver=%g&md5=%s",
        qm::CloudHttpsBase(CloudState.link3001, true).c_str(), LoginSystemId, token.c_str(),
        LoginSession.serverLoginTime, aeId.c_str(), 16, LoginSession.userId, kAppId, AppRelease(),
        kTerminalVersion, MachineOptions.CataLogReqMD5);
    // Wiped once its text is in the URL. The URL now holds the token, so the debug lines print it
    // through RedactToken.
    OPENSSL_cleanse(token.data(), token.size());
    DebugPrint("DownloadMenu : %s", qm::RedactToken(url).c_str());
    CloudState.catalogueWanted = false;
    CloudState.catalogueState = CatalogueState::Requested;
    web.url = url;
    const int result = web.Start(std::move(answers));
    DebugPrint("Load Catagory Group:%s", qm::RedactToken(url).c_str());
    WriteLog("Load Catagory Group Request!");
    if (result != 0)
        WriteLog("Load Catagory Group Request Connection Error");
}

void RequestBrokerList(qm::CurlRequest& web, qm::CurlAnswers answers)
{
    // With this right no broker list is fetched or loaded here; the step just counts as done.
    if (HasRight(Right::Derivatives)) {
        CloudState.brokerListDone = true;
        return;
    }
    // A current stamp is not enough: the cached list must also load with a positive result,
    // otherwise it is fetched anew.
    if (qm::DownloadIsCurrent(DownloadStamps.BrokerLastUpdate) && LoadJSONBrokerNo() > 0) {
        CloudState.brokerListDone = true;
        return;
    }
    DownloadStamps.BrokerLastUpdate = 0;
    // Without the public-data link there is nowhere to ask: wait for the profile.
    if (web.Busy() || CloudState.link3001.empty())
        return;
    // Set before the start, so a request that fails to start is logged and the step still counts
    // as done.
    CloudState.brokerListDone = true;
    char url[2048];
    std::snprintf(url, sizeof url,
                  "%sbrokerList/1/%d?system_id=%.100s&user_id=%.*s&app_id=%d&app_rel=%g&app_ver=%g",
                  qm::CloudHttpsBase(CloudState.link3001, true).c_str(), qm::CloudLanguage(), LoginSystemId,
                  16, LoginSession.userId, kAppId, AppRelease(), kTerminalVersion);
    web.url = url;
    const int result = web.Start(std::move(answers));
    // This URL carries no token, so it is printed without RedactToken.
    DebugPrint("Broker:%s", url);
    WriteLog("Broker Request!");
    if (result != 0)
        WriteLog("Broker Request Up Error");
}

void RequestDisclaimer(qm::CurlRequest& web, qm::CurlAnswers answers)
{
    struct stat info {};
    const std::string path = DataPath(DisclaimerCacheName());
    // A page 85,999 seconds old is kept and one of 86,000 is fetched again; a missing file makes
    // stat fail and leads to a request as well.
    if (stat(path.c_str(), &info) == 0 && qm::NowSeconds() - info.st_mtime < kDisclaimerMaxAge) {
        CloudState.disclaimerPending = false;
        return;
    }
    if (web.Busy())
        return;
    CloudState.disclaimerPending = false;
    std::string base = qm::CloudHttpsBase(CloudState.disclaimerLink, false);
    // The path below brings its own slash, so trailing ones are cut: a base ending in "/x//" gives
    // "/x/disclaimer.php".
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    char url[2048];
    std::snprintf(url, sizeof url, "%s/disclaimer.php?langid=%d", base.c_str(), qm::CloudLanguage());
    web.url = url;
    const int result = web.Start(std::move(answers));
    DebugPrint("Disclaimer:%s", url);
    WriteLog("Disclaimer Query!");
    if (result != 0)
        WriteLog("Disclaimer Query Connection Error : %d", result);
}

void RequestDoneTrade(qm::CurlRequest& web, qm::CurlAnswers answers)
{
    // Each of these conditions leaves doneTradePending as it was, so the step can be tried again
    // later. The time check holds it back after a failed start.
    if (!HasRight(Right::DoneTradeReport) || !HasRight(Right::Administrator) || web.Busy() ||
        qm::NowSeconds() < CloudState.doneTradeRetryAt)
        return;
    // Dropped before the link is checked, so a missing link shows its pop-up and leaves no request
    // pending.
    CloudState.doneTradePending = false;
    if (CloudState.link2029.empty()) {
        QueuePopupMsg("AE Trade Download Link Error! Please check the Profile 2029!", "AE Trade DownLoad");
        return;
    }
    std::string base = qm::CloudHttpsBase(CloudState.link2029, false);
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    std::string token = DecryptPSW();
    // One byte more than the longest body, for the terminator.
    char body[qm::kCurlPostBodyMax + 1];
    const int length =
        std::snprintf(body, sizeof body,
                      "{\"system_id\": \"%s\", \"user_id\": \"%s\", "
                      "\"sso_token\":\"%s\",\"sso_time\":\"%d\", \"useBusDate\": 1, "
                      "\"initiatorMode\":2, \"filterMode\":%d, \"limit\":%d}",
                      LoginSystemId, UserId().c_str(), token.c_str(), LoginSession.serverLoginTime, 0,
                      CloudHooks.doneTradeLimit ? CloudHooks.doneTradeLimit() : 200);
    OPENSSL_cleanse(token.data(), token.size());
    web.url = base + "/ssoApi/reporting/doneTrade";
    // snprintf returns the length the full text would have had, or a negative value on error. The
    // clamp keeps assign() within what the buffer really holds: an overlong result becomes
    // kCurlPostBodyMax and an error becomes 0.
    web.postBody.assign(body, static_cast<size_t>(std::max(0, std::min<int>(length, qm::kCurlPostBodyMax))));
    web.hasPostBody = true;
    DebugPrint("doneTrade:%s", web.url.c_str());
    DebugPrint("doneTrade JSON:%s", qm::RedactToken(web.postBody).c_str());
    const int result = web.Start(std::move(answers));
    // The body carries the token: it never rides along on a later request.
    OPENSSL_cleanse(web.postBody.data(), web.postBody.size());
    // Must come after the wipe, which needs the old size: once cleared, size() is 0 and nothing
    // would be overwritten.
    web.postBody.clear();
    web.hasPostBody = false;
    OPENSSL_cleanse(body, sizeof body);
    // A failed start queues the step again, but not before the retry pause is over, so a dead
    // connection is not hammered on every call.
    if (result != 0) {
        WriteLog("web api post ae trader Error");
        CloudState.doneTradePending = true;
        CloudState.doneTradeRetryAt = qm::NowSeconds() + qm::kCloudRetryPause;
    }
}

// The stem must stay in step with BrokerListCacheName: for language 1 it is "broker_json1" here
// and "broker_json1.txt" there.
void SaveBrokerList(std::string_view answer)
{
    SaveEncrypted("broker_json" + std::to_string(qm::CloudLanguage()), answer);
}

// Stored unencrypted, under the name whose age RequestDisclaimer checks. The copy into a string
// supplies the terminator that a string_view does not promise.
void SaveDisclaimer(std::string_view page)
{
    const std::string stem =
        qm::SafeSystemId(LoginSystemId) + "_disclaimer" + std::to_string(qm::CloudLanguage());
    SaveTextFile(stem.c_str(), std::string(page).c_str(), 2);
}

void AnalyzeDoneTrade(std::string_view answer)
{
    qm::JsonPtr root = qm::ParseJson(answer);
    if (!root) {
        WriteLog("Web API Done Trade data Error(NULL)!");
        return;
    }
    // This answer spells its fields "result_code" and "result_msg", unlike the catalogue's
    // "resultCode" and "resultMsg". A missing code reads as -1 and is refused.
    const int64_t code = qm::JsonInteger(root.get(), "result_code", -1);
    if (code != 0) {
        WriteLog("Web API Done Trade data Error: %d : %s", static_cast<int>(code),
                 qm::JsonString(root.get(), "result_msg").c_str());
        return;
    }
    const cJSON* list = cJSON_GetObjectItem(cJSON_GetObjectItem(root.get(), "data"), "recordData");
    // An answer without its list says nothing of the day's trades: the
    // report keeps what it has rather than showing none.
    if (!cJSON_IsArray(list)) {
        WriteLog("Web API Done Trade data Error: no recordData list");
        return;
    }
    std::vector<TDoneTradeRecord> records;
    int index = 0;
    const cJSON* item = nullptr;
    cJSON_ArrayForEach(item, list)
    {
        // Skipped items count too, so the number in the log is the item's place in the list,
        // starting from 1.
        ++index;
        // The log number keys the record: without one it cannot be listed.
        if (!cJSON_IsObject(item) || qm::JsonInteger(item, "recNo", -1) < 0) {
            WriteLog("Web API Done Trade data Error: record %d has no recNo", index);
            continue;
        }
        // Zeroed first, so a field left unfilled, such as extOrderNo when orderNo is 0, reads as
        // empty.
        TDoneTradeRecord r{};
        r.recNo = static_cast<int32_t>(qm::JsonInteger(item, "recNo"));
        // Divided while still 64 bits wide: 1700000000123 becomes 1700000000, which fits an
        // int32_t, while the undivided value would not.
        r.tradeTime = static_cast<int32_t>(qm::JsonInteger(item, "doneTradeTime") / 1000);
        qm::CopyText(r.accNo, sizeof r.accNo, qm::JsonString(item, "accNo"));
        r.accOrderNo = qm::JsonInteger(item, "accOrderNo");
        r.tradeNo = qm::JsonInteger(item, "tradeNo");
        qm::CopyText(r.tradeRef, sizeof r.tradeRef, qm::JsonString(item, "tradeRef"));
        // For an empty string c_str()[0] is the terminator, so a missing side becomes '\0'.
        r.buySell = qm::JsonString(item, "buySell").c_str()[0];
        qm::CopyText(r.prodCode, sizeof r.prodCode, qm::JsonString(item, "ProdCode"));
        r.tradeQty = qm::JsonInteger(item, "tradeQty");
        r.orderNo = qm::JsonInteger(item, "orderNo");
        if (r.orderNo != 0)
            qm::CopyText(r.extOrderNo, sizeof r.extOrderNo, qm::JsonString(item, "extOrderNo"));
        qm::CopyText(r.ref, sizeof r.ref, qm::JsonString(item, "ref"));
        r.tradeDate = static_cast<int32_t>(qm::JsonInteger(item, "doneTradeDate") / 1000);
        qm::CopyText(r.initiator, sizeof r.initiator, qm::JsonString(item, "initiator"));
        r.status = static_cast<uint8_t>(qm::JsonInteger(item, "status"));
        qm::CopyText(r.gatewayCode, sizeof r.gatewayCode, qm::JsonString(item, "gatewayCode"));
        r.decInPrc = static_cast<uint8_t>(qm::JsonInteger(item, "decInPrc"));
        r.timeStamp = qm::JsonNumber(item, "timeStamp");
        r.remarked = qm::JsonInteger(item, "remarked") != 0 ? 1 : 0;
        r.tradePrice = qm::JsonInteger(item, "tradePrice");
        records.push_back(r);
    }
    // An empty list is passed on as no trades, unlike a missing one, which returned above.
    if (CloudHooks.doneTrades)
        CloudHooks.doneTrades(records);
}
