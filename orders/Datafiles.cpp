/*
 * Finds a user's file in the data folder, first bringing over one left in the working directory,
 * and narrows its rights before handing back the path.
 */
#include "orders/Datafiles.h"

#include "core/Commonio.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <fstream>

namespace {

bool FileExists(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// rename() cannot cross file systems: the copy is the fallback.
bool MoveFile(const std::string& from, const std::string& to)
{
    if (std::rename(from.c_str(), to.c_str()) == 0)
        return true;
    if (errno != EXDEV)
        return false;
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    if (!in || !out || !(out << in.rdbuf()) || !out.flush())
        return false;
    out.close();
    // The source is removed once the copy has been flushed, so a failed copy leaves it in place.
    return std::remove(from.c_str()) == 0;
}

} // namespace

std::string UserDataFile(const char* name)
{
    const std::string& folder = GetDataFolder();
    if (folder.empty())
        return name;
    std::string path = folder;
    if (path.back() != '/')
        path += '/';
    path += name;
    // A file already in the data folder wins; the one in the working directory is then left alone.
    if (!FileExists(path) && FileExists(name)) {
        if (MoveFile(name, path))
            WriteLog("Moved %s into the data folder", name);
        else
            WriteLog("Could not move %s into the data folder", name);
    }
    if (FileExists(path))
        ::chmod(path.c_str(), S_IRUSR | S_IWUSR);
    return path;
}
