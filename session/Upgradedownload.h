// The upgrade offer's setup program, fetched over the HTTP worker into the
// data folder. The file is never started: the terminal tells the user where
// it lies and leaves running it to them.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "session/Curlrequest.h"

namespace qm {

// The one name the setup program is saved under, so that nothing in the
// offer's address can choose where it lands.
constexpr const char* kSetupFileName = "quelmont_setup.exe";
// A larger answer is refused before it fills the memory or the disk.
constexpr size_t kSetupFileMax = size_t{256} << 20;

// Writes `body` as kSetupFileName in `folder`, first under a temporary name
// and renamed over an older file only when whole. The full path, or empty
// when it could not be written (the temporary file is then removed).
std::string SaveSetupFile(const std::string& folder, std::string_view body);

// What the profile offers: the version, the upgrade action ("A" lets the
// user postpone it to the next working day) and the setup program's address.
struct TUpgradeOffer {
    std::string version;
    std::string action;
    std::string link;
};

class UpgradeDownload {
  public:
    using DoneFn = std::function<void(const std::string& path)>;
    // The worker's code (see Curlrequest.h), or 0 when the file could not be
    // written.
    using FailFn = std::function<void(int code)>;

    // Fetches `link` (moved to https) into `folder`; false while one runs.
    bool Start(std::string_view link, const std::string& folder);
    // Runs onDone or onFail on the calling thread once the transfer ended.
    bool Poll() { return web_.Deliver(); }
    bool Busy() const { return web_.Busy(); }
    // Stops a running download; its result is dropped.
    void Cancel() { (void)web_.Cancel(); }
    int64_t Received() const { return web_.Received(); }
    int64_t Total() const { return web_.Total(); }

    DoneFn onDone;
    FailFn onFail;

  private:
    CurlRequest web_;
    std::string folder_;
};

} // namespace qm
