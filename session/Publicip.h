// The public address of the machine, as an outside what-is-my-address page
// shows it between "[" and "]". The page is fetched on a worker thread with a
// short time-out; the poll that started it takes the result at a later poll,
// so no poll ever waits on the network.
#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace qm {

class PublicIpLookup {
  public:
    PublicIpLookup() = default;
    ~PublicIpLookup();
    PublicIpLookup(const PublicIpLookup&) = delete;
    PublicIpLookup& operator=(const PublicIpLookup&) = delete;

    // Starts fetching `url` (http or https only) into `cache_file`. False when
    // a fetch is still running.
    bool Start(const std::string& url, const std::string& cache_file, long timeout_ms = 5000);
    bool Busy() const { return thread_.joinable(); }

    // When the fetch has ended: true and the address, "" when the page had no
    // "[", "error url" when the page could not be fetched or "error ini" when
    // the saved page cannot be read. False while it runs or when none ran.
    bool TakeResult(std::string* address);

  private:
    std::thread thread_;
    std::atomic<bool> done_{false};
    bool fetched_ = false; // written by the worker before done_
    std::string cache_file_;
};

// Reads the saved page: the text after the first "[" up to the next "]" (to
// the end of the first 256 bytes when none follows); the file is deleted
// when the "]" was found. "error ini" when it cannot be opened.
std::string ReadPublicIpFile(const std::string& path);

// The page address from the settings (General/PublicIpUrl of the root key);
// empty when none is set.
std::string PublicIpUrlSetting();

// The saved page, in the data folder.
constexpr char kPublicIpCacheName[] = "ZAviRudOzudu.ini";
std::string PublicIpCachePath();

} // namespace qm
