/*
 * Keeps the settings tree in one file that several programs may read and change. LoadRegistry
 * returns a shared read-only tree and parses the file again only when its identity differs from
 * the cached one. CommitRegistry takes the process mutex, then the file lock, reads the stored
 * tree afresh, applies the changes and replaces the file as a whole, so what others saved
 * meanwhile is kept. Both functions share one cache with a mutex of its own, and report failures
 * to RegistryErrorSink.
 */
#include "base/registry/Regstore.h"

#include "base/os/Atomicfile.h"
#include "base/os/Uniquefd.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {
namespace {

constexpr const char* kFileName = "settings";
// Locked in place of the settings file, because a commit renames a new file over that one, and a
// lock on the old file would not keep out those who open the new one.
constexpr const char* kLockName = "settings.lock";

struct FileIdentity {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = -1;
    int64_t mtimeNs = 0;
    bool operator==(const FileIdentity&) const = default;
};

FileIdentity IdentityOf(const struct stat& st)
{
    return {st.st_dev, st.st_ino, st.st_size, int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

struct Cache {
    std::mutex mutex;
    std::string path;
    FileIdentity identity;
    // Callers hold this same tree, so it is replaced by another and not changed once it is here.
    std::shared_ptr<const RegKey> tree;
};

Cache& TheCache()
{
    static Cache cache;
    return cache;
}

// Commits of one process are serialised here as well: flock() locks of two
// descriptors of one process would otherwise also exclude each other, but
// only after both threads had opened the lock file.
std::mutex g_commitMutex;

void ReportError(const std::string& what)
{
    // The reason comes from errno, so a caller with no system error behind it sets errno to 0
    // first.
    RegistryErrorSink->RegistryError(errno != 0 ? what + ": " + strerror(errno) : what);
}

enum class ReadResult { Ok, Missing, Failed };

ReadResult ReadWholeFile(const std::string& path, std::string& text, FileIdentity& identity)
{
    os::UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    struct stat st;
    if (fstat(fd.get(), &st) != 0)
        return ReadResult::Failed;
    // Taken from the open descriptor, so it belongs to the very file being read even if the path
    // is replaced meanwhile.
    identity = IdentityOf(st);
    text.clear();
    char buffer[65536];
    for (;;) {
        ssize_t n = read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return ReadResult::Failed;
        if (n == 0)
            return ReadResult::Ok;
        text.append(buffer, size_t(n));
    }
}

bool MakeFolders(const std::string& folder)
{
    // For "/a/b" this makes "/a" at pos 2 and "/a/b" at pos 4; starting at 1 passes over the root.
    for (size_t pos = 1; pos <= folder.size(); ++pos) {
        if (pos < folder.size() && folder[pos] != '/')
            continue;
        std::string part = folder.substr(0, pos);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

bool LockExclusive(int fd)
{
    while (flock(fd, LOCK_EX) != 0)
        if (errno != EINTR)
            return false;
    return true;
}

// Writes `text` beside the file and renames it over the file; the folder is
// synced so that the rename itself survives a power cut.
bool ReplaceFile(const std::string& folder, const std::string& path, const std::string& text)
{
    if (!os::ReplaceFile(path, text, 0600))
        return false;
    os::UniqueFd dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return dir.get() >= 0 && fsync(dir.get()) == 0;
}

} // namespace

std::string RegistryFolder()
{
    const char* config = getenv("XDG_CONFIG_HOME");
    // A relative value is passed over, since the folder would then depend on the current
    // directory.
    if (config && config[0] == '/')
        return std::string(config) + "/quelmont";
    const char* home = getenv("HOME");
    return std::string(home ? home : "") + "/.config/quelmont";
}

std::string RegistryFilePath()
{
    return RegistryFolder() + "/" + kFileName;
}

std::shared_ptr<const RegKey> LoadRegistry()
{
    Cache& cache = TheCache();
    std::string path = RegistryFilePath();
    std::lock_guard lock(cache.mutex);
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        if (errno != ENOENT)
            ReportError("Settings file " + path + " cannot be read");
        return std::make_shared<RegKey>();
    }
    if (cache.tree && cache.path == path && cache.identity == IdentityOf(st))
        return cache.tree;

    std::string text;
    FileIdentity identity;
    switch (ReadWholeFile(path, text, identity)) {
    case ReadResult::Missing:
        return std::make_shared<RegKey>();
    case ReadResult::Failed:
        ReportError("Settings file " + path + " cannot be read");
        return std::make_shared<RegKey>();
    case ReadResult::Ok:
        break;
    }
    auto tree = std::make_shared<RegKey>();
    // A text that is not complete raises no message here; the next commit reports it and keeps the
    // file aside.
    ParseRegTree(text, *tree);
    cache.path = path;
    cache.identity = identity;
    cache.tree = tree;
    return tree;
}

bool CommitRegistry(const std::vector<RegChange>& changes)
{
    if (changes.empty())
        return true;
    std::lock_guard processLock(g_commitMutex);
    std::string folder = RegistryFolder();
    std::string path = folder + "/" + kFileName;
    if (!MakeFolders(folder)) {
        ReportError("Settings folder " + folder + " cannot be created");
        return false;
    }
    // The lock lasts until lockFd closes on return, so it covers the reading, the writing and the
    // cache update below.
    os::UniqueFd lockFd(
        open((folder + "/" + kLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (lockFd.get() < 0 || !LockExclusive(lockFd.get())) {
        ReportError("Settings file " + path + " cannot be locked");
        return false;
    }

    std::string text;
    FileIdentity identity;
    auto tree = std::make_shared<RegKey>();
    // Read from the file and not from the cache; a missing file is no error and leaves the tree
    // empty.
    ReadResult read = ReadWholeFile(path, text, identity);
    if (read == ReadResult::Failed) {
        // Writing now would replace settings we could not read.
        ReportError("Settings file " + path + " cannot be read; changes not saved");
        return false;
    }
    if (read == ReadResult::Ok && !ParseRegTree(text, *tree)) {
        // Not written by us in full (damaged on disk or edited by hand): keep
        // it beside the new file, so that nothing in it is lost for good.
        std::string damaged = path + ".damaged";
        // link fails when the name is taken, so an earlier damaged copy gives way. The second name
        // keeps the old content when path is replaced below.
        unlink(damaged.c_str());
        if (link(path.c_str(), damaged.c_str()) != 0) {
            ReportError("Settings file " + path + " is damaged and cannot be kept; changes not saved");
            return false;
        }
        errno = 0;
        ReportError("Settings file " + path + " is damaged; kept as " + damaged);
    }
    for (const RegChange& change : changes) {
        // One refused change ends the commit before anything is written, so the changes are saved
        // together or not at all.
        if (!ApplyRegChange(*tree, change)) {
            errno = 0;
            ReportError("Settings key " +
                        JoinRegPath(change.kind == RegChange::MoveKey ? change.target : change.path) +
                        " would be nested deeper than " + std::to_string(kMaxRegDepth) +
                        " levels; changes not saved");
            return false;
        }
    }

    if (!ReplaceFile(folder, path, SerializeRegTree(*tree))) {
        ReportError("Settings file " + path + " cannot be written; changes not saved");
        return false;
    }
    struct stat st;
    // The file lock is still held, so no other commit has come between and this identity belongs
    // to the tree just written. The next LoadRegistry can then use it without reading the file.
    if (stat(path.c_str(), &st) == 0) {
        Cache& cache = TheCache();
        std::lock_guard lock(cache.mutex);
        cache.path = path;
        cache.identity = IdentityOf(st);
        cache.tree = tree;
    }
    return true;
}

} // namespace qm
