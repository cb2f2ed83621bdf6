#include "shell/Userkey.h"

#include "core/Commonio.h"
#include "core/Regini.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace {

constexpr size_t kUserIdMax = 16;
// One cut for the name wherever the key is named or looked for: a longer
// certificate name must not move the settings to a key that is never opened.
constexpr size_t kCommonNameMax = 100;

std::string UserIdOf(const char* userId)
{
    return userId ? std::string(userId, strnlen(userId, kUserIdMax)) : "";
}

bool IsFolder(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Creates the folder and the levels above it that are missing (a fresh
// account may have no ~/.local/share yet).
void MakeFolders(const std::string& folder)
{
    for (size_t pos = 1; pos <= folder.size(); ++pos) {
        if (pos < folder.size() && folder[pos] != '/')
            continue;
        mkdir(folder.substr(0, pos).c_str(), 0700); // failures show in the check that follows
    }
}

} // namespace

std::string UserKeyName(std::string_view userId, std::string_view commonName)
{
    return SafeRegKeyName(userId, kUserIdMax) + "@" + SafeRegKeyName(commonName, kCommonNameMax);
}

void MigrateUserKey(const char* userId, const char* commonName)
{
    TRegIniPtr root = OpenRootIni();
    if (!root)
        return;
    std::string userKey = "User\\" + UserKeyName(UserIdOf(userId), commonName ? commonName : "");
    std::string oldKey = "User\\" + SafeRegKeyName(UserIdOf(userId), kUserIdMax);
    if (!root->SectionExists(userKey) && root->SectionExists(oldKey)) {
        root->MoveKey(oldKey, userKey);
        WriteLog("Settings moved from %s to %s", oldKey.c_str(), userKey.c_str());
    }
    (void)CloseIni(std::move(root)); // a failed save is in the program log
}

void SetUserKey(const char* userId)
{
    std::string commonName = qm::TradeServerName();
    MigrateUserKey(userId, commonName.c_str());
    SetRegUser(UserKeyName(UserIdOf(userId), commonName));
}

void EraseDemoUserSettings(const char* userId)
{
    const std::string commonName = qm::TradeServerName();
    MigrateUserKey(userId, commonName.c_str());
    TRegIniPtr root = OpenRootIni();
    if (!root)
        return;
    const std::string userKey = "User\\" + UserKeyName(UserIdOf(userId), commonName);
    if (root->SectionExists(userKey))
        root->EraseSection(userKey);
    (void)CloseIni(std::move(root)); // a failed save is in the program log
}

void InitDataFolder()
{
    const char* dataHome = getenv("XDG_DATA_HOME");
    const char* home = getenv("HOME");
    std::string base =
        (dataHome && dataHome[0] == '/') ? dataHome : std::string(home ? home : "") + "/.local/share";
    std::string folder = base + "/Quelmont";
    if (!IsFolder(folder))
        MakeFolders(folder);
    if (IsFolder(folder))
        SetDataFolder(folder);
    DebugPrint("PublicFolder:%s", GetDataFolder().c_str());
}
