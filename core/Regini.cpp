/*
 * Builds settings paths from a root name and a user name held in one shared record and opens an
 * ini object on them. The setters only store the names; the path is put together at each open, so
 * a changed name takes effect from the next open on. SafeRegKeyName stands apart and uses none of
 * that record.
 */
#include "core/Regini.h"

#include "core/Commonio.h"

namespace {

// The settings' root: the program's key and the user the user settings are
// kept for.
struct SettingsRoot {
    std::string key;
    std::string user;
};
SettingsRoot g_root;

// The widths the key paths were always formatted with.
constexpr size_t kRootPathMax = 99;
constexpr int kPartMax = 500;

// Counts bytes, not characters; a shorter text comes back whole, since substr stops at its end.
std::string Cut(std::string_view text, size_t max)
{
    return std::string(text.substr(0, max));
}

std::string UserKeyPath()
{
    return "Software\\" + Cut(g_root.key, kPartMax) + "\\User\\" + Cut(g_root.user, kPartMax);
}

// A cut inside a UTF-8 character would leave a broken name; drop its remains.
void DropCutCharacter(std::string& text)
{
    size_t lead = text.size();
    int continuation = 0;
    while (lead > 0 && continuation < 3 && (static_cast<unsigned char>(text[lead - 1]) & 0xC0) == 0x80) {
        --lead;
        ++continuation;
    }
    if (lead == 0)
        return;
    unsigned char first = static_cast<unsigned char>(text[lead - 1]);
    // The lead byte tells how many continuation bytes belong to it. For "ab" E8 A1 the walk back
    // counted one and E8 needs two, so the text shrinks to "ab".
    int needed = first >= 0xF0 ? 3 : first >= 0xE0 ? 2 : first >= 0xC0 ? 1 : 0;
    if (first >= 0xC0 && continuation < needed)
        text.resize(lead - 1);
}

} // namespace

void SetRegRoot(std::string_view root)
{
    g_root.key = root;
}
void SetRegUser(std::string_view user)
{
    g_root.user = user;
}
const std::string& GetRegRoot()
{
    return g_root.key;
}
const std::string& GetRegUser()
{
    return g_root.user;
}

TRegIniPtr OpenRootIni()
{
    if (g_root.key.empty())
        return nullptr;
    // The cut covers the whole path: "Software\" takes 9 of the 99 bytes and leaves 90 for the
    // root name, while UserKeyPath cuts each part alone.
    return std::make_unique<TRegIniFile>(Cut("Software\\" + g_root.key, kRootPathMax));
}

TRegIniPtr OpenUserIni()
{
    if (g_root.key.empty() || g_root.user.empty())
        return nullptr;
    return std::make_unique<TRegIniFile>(UserKeyPath());
}

TRegIniPtr OpenUserSubIni(std::string_view subKey)
{
    if (g_root.key.empty() || g_root.user.empty())
        return nullptr;
    return std::make_unique<TRegIniFile>(UserKeyPath() + "\\" + Cut(subKey, kPartMax));
}

TRegIniPtr OpenRegIni(std::string_view path)
{
    return std::make_unique<TRegIniFile>("Software" + std::string(path));
}

bool CloseIni(TRegIniPtr ini)
{
    // The pointer is taken by value, so the object is freed whether or not Commit succeeded.
    return !ini || ini->Commit();
}

std::string SafeRegKeyName(std::string_view text, size_t maxLength)
{
    std::string name(text.substr(0, maxLength));
    DropCutCharacter(name);
    for (char& c : name) {
        unsigned char u = static_cast<unsigned char>(c);
        if (c == '\\' || u < 0x20 || u == 0x7F)
            c = '_';
    }
    return name;
}
