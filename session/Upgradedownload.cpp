/*
 * Starts the fetch of the setup program and, when the body has arrived, writes it to disk under a
 * partial name that is renamed only once complete, then reports through onDone or onFail.
 */
#include "session/Upgradedownload.h"

#include <unistd.h>

#include <cstdio>
#include <memory>

#include "session/Cloudstate.h"

namespace qm {
namespace {

struct FileClose {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

bool WriteWhole(const std::string& path, std::string_view body)
{
    std::unique_ptr<std::FILE, FileClose> file(std::fopen(path.c_str(), "wb"));
    if (!file)
        return false;
    if (std::fwrite(body.data(), 1, body.size(), file.get()) != body.size())
        return false;
    if (std::fflush(file.get()) != 0 || ::fsync(::fileno(file.get())) != 0)
        return false;
    // Closing can still report a write error, so release() takes the file from the guard and the
    // result is checked; on the earlier returns the guard closes it.
    return std::fclose(file.release()) == 0;
}

} // namespace

std::string SaveSetupFile(const std::string& folder, std::string_view body)
{
    if (body.empty() || body.size() > kSetupFileMax)
        return {};
    const std::string path = folder + "/" + kSetupFileName;
    const std::string partial = path + ".part";
    // Both names lie in the same folder, so the rename replaces an older file in one step.
    if (!WriteWhole(partial, body) || std::rename(partial.c_str(), path.c_str()) != 0) {
        std::remove(partial.c_str());
        return {};
    }
    return path;
}

bool UpgradeDownload::Start(std::string_view link, const std::string& folder)
{
    if (web_.Busy())
        return false;
    folder_ = folder;
    web_.url = CloudHttpsBase(link, false);
    web_.timeout = 600;
    web_.maxBody = kSetupFileMax;
    // The callbacks hold `this`, so the object must not move while a download runs.
    auto saved = [this](const char* body, size_t length) {
        const std::string path = SaveSetupFile(folder_, std::string_view(body, length));
        if (path.empty()) {
            if (onFail)
                onFail(0);
        } else if (onDone) {
            onDone(path);
        }
    };
    auto failed = [this](int code, long) {
        if (onFail)
            onFail(code);
    };
    return web_.Start({.done = saved, .error = failed}) == 0;
}

} // namespace qm
