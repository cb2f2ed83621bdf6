#include "base/os/Atomicfile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm::os {

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0) {
            // Nothing written and no error: retrying would loop for ever.
            errno = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool WriteSyncClose(UniqueFd& fd, std::string_view bytes)
{
    if (!WriteAll(fd.get(), bytes) || ::fsync(fd.get()) != 0) {
        const int error = errno;
        fd.reset();
        errno = error;
        return false;
    }
    return fd.close();
}

bool ReplaceFile(const std::string& target, std::string_view bytes, mode_t mode)
{
    std::string temp = target + ".tmpXXXXXX";
    UniqueFd fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (!fd.valid())
        return false;
    // mkostemp makes the file for its owner alone; the caller's mode is set
    // before any byte is written, and without the umask.
    if (::fchmod(fd.get(), mode) == 0 && WriteSyncClose(fd, bytes) &&
        std::rename(temp.c_str(), target.c_str()) == 0)
        return true;
    const int error = errno;
    fd.reset();
    ::unlink(temp.c_str());
    errno = error;
    return false;
}

} // namespace qm::os
