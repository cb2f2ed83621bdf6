/*
 * Judges whether a library file may be loaded, and keeps one dlopen handle for as long as its
 * owner wants it. The two parts are separate: Open does not ask LibraryLoadRefusal, so a caller
 * that wants the check makes it first. The handle is null whenever nothing is loaded, and Close,
 * Symbol and the moves rely on that.
 */
#include "base/os/Dynlib.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace qm::os {

namespace {

// Why the file or folder at `path` is not this user's alone to change.
std::string ForeignWriterReason(const std::string& path, bool folder)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return path + ": " + std::strerror(errno);
    if (folder ? !S_ISDIR(info.st_mode) : !S_ISREG(info.st_mode))
        return path + (folder ? ": not a folder" : ": not a regular file");
    if (info.st_uid != geteuid() && info.st_uid != 0)
        return path + ": belongs to another user";
    // Mode 0775 has the group's write bit and is refused, while 0755 passes.
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return path + ": group or others may write it";
    return {};
}

} // namespace

std::string LibraryLoadRefusal(const std::string& path)
{
    if (path.empty() || path.front() != '/')
        return "not an absolute path: " + path;
    std::string reason = ForeignWriterReason(path, false);
    if (!reason.empty())
        return reason;
    // The path is known to start with a slash, so one is found. For "/libx.so" it is at 0 and the
    // cut would leave an empty name, hence the explicit "/".
    const size_t slash = path.rfind('/');
    return ForeignWriterReason(slash == 0 ? "/" : path.substr(0, slash), true);
}

Dynlib::~Dynlib()
{
    Close();
}

// The source is left with a null handle, so its destructor does not close the library that now
// belongs here.
Dynlib::Dynlib(Dynlib&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), error_(std::move(other.error_))
{
}

Dynlib& Dynlib::operator=(Dynlib&& other) noexcept
{
    // Moving an object onto itself would otherwise close the library it is meant to keep.
    if (this != &other) {
        Close();
        handle_ = std::exchange(other.handle_, nullptr);
        error_ = std::move(other.error_);
    }
    return *this;
}

bool Dynlib::Open(const std::string& path)
{
    Close();
    error_.clear();
    // dlopen would search the library path for a name without a slash: only
    // the file the caller names is ever loaded.
    struct stat info {};
    if (path.find('/') == std::string::npos || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        error_ = "no such file: " + path;
        return false;
    }
    // RTLD_LOCAL keeps the library's exports from resolving symbols of libraries loaded later.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* reason = dlerror();
        error_ = reason ? reason : "cannot load " + path;
        return false;
    }
    return true;
}

void Dynlib::Close()
{
    if (handle_)
        dlclose(std::exchange(handle_, nullptr));
}

void* Dynlib::Symbol(const char* name) const
{
    if (!handle_ || !name)
        return nullptr;
    dlerror();
    void* address = dlsym(handle_, name);
    if (!address)
        return nullptr;
    // dlsym also searches the library's dependencies.
    link_map* own = nullptr;
    link_map* found = nullptr;
    Dl_info where{};
    // Each loaded object has one link map, so the address is the library's own only if both
    // lookups give the same pointer.
    if (dlinfo(handle_, RTLD_DI_LINKMAP, &own) != 0 ||
        dladdr1(address, &where, reinterpret_cast<void**>(&found), RTLD_DL_LINKMAP) == 0 || found != own)
        return nullptr;
    return address;
}

} // namespace qm::os
