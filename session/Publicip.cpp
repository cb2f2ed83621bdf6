/*
 * Fetches a small web page on a worker thread, saves it to a cache file and takes the text between
 * the first brackets out of it. Start launches the worker, which writes fetched_ and then sets
 * done_; TakeResult polls done_, joins the thread and only then reads the saved page. The joinable
 * thread doubles as the busy mark, so a result has to be taken before the next fetch can start.
 */
#include "session/Publicip.h"

#include <curl/curl.h>

#include <cstdio>

#include "core/Commonio.h"
#include "core/Regini.h"

namespace qm {
namespace {

constexpr size_t kPageReadSize = 256;
constexpr curl_off_t kMaxPageSize = 64 * 1024;

bool Download(const std::string& url, const std::string& path, long timeout_ms)
{
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0)
        return false;
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    CURL* curl = curl_easy_init();
    bool ok = curl != nullptr;
    if (ok) {
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 3L);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeout_ms);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeout_ms);
        // Needed off the main thread: libcurl must not use signals for its time-outs here.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, kMaxPageSize);
        curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
        // With no write callback set, libcurl writes the body to this FILE with fwrite.
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, file);
        ok = curl_easy_perform(curl) == CURLE_OK;
        curl_easy_cleanup(curl);
    }
    // The close stands first in the test so that it runs even after a failed fetch; it also
    // flushes, so a late write error counts as a failure.
    ok = fclose(file) == 0 && ok;
    return ok;
}

} // namespace

PublicIpLookup::~PublicIpLookup()
{
    if (thread_.joinable())
        thread_.join();
}

bool PublicIpLookup::Start(const std::string& url, const std::string& cache_file, long timeout_ms)
{
    if (thread_.joinable())
        return false;
    cache_file_ = cache_file;
    fetched_ = false;
    done_ = false;
    if (url.empty()) {
        done_ = true; // nothing to fetch: the result is "error url" at once
        return true;
    }
    thread_ = std::thread([this, url, cache_file, timeout_ms] {
        fetched_ = Download(url, cache_file, timeout_ms);
        done_ = true;
    });
    return true;
}

bool PublicIpLookup::TakeResult(std::string* address)
{
    if (!done_)
        return false;
    if (thread_.joinable())
        thread_.join();
    // Hands out each result once; the next call returns false until another Start.
    done_ = false;
    *address = fetched_ ? ReadPublicIpFile(cache_file_) : "error url";
    return true;
}

std::string ReadPublicIpFile(const std::string& path)
{
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        return "error ini";
    char page[kPageReadSize];
    size_t size = fread(page, 1, sizeof page, file);
    fclose(file);
    std::string text(page, size);
    size_t open = text.find('[');
    if (open == std::string::npos)
        return "";
    size_t close = text.find(']', open + 1);
    if (close == std::string::npos)
        return text.substr(open + 1);
    remove(path.c_str());
    return text.substr(open + 1, close - open - 1);
}

std::string PublicIpUrlSetting()
{
    TRegIniPtr ini = OpenRootIni();
    return ini ? ini->ReadString("General", "PublicIpUrl", "") : "";
}

std::string PublicIpCachePath()
{
    return GetDataFolder() + "/" + kPublicIpCacheName;
}

} // namespace qm
