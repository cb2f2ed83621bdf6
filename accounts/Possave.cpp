/*
 * Builds the file name proposed for a saved position list and gives the chosen path the extension
 * of its file type.
 */
#include "accounts/Possave.h"

#include <cstdio>

std::string PosSaveProposedName(const std::string& title, const std::string& account, const std::tm& local)
{
    char name[260];
    std::snprintf(name, sizeof name, "%.100s_%.50s_%04d%02d%02d_%02d%02d%02d", title.c_str(), account.c_str(),
                  local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                  local.tm_sec);
    return name;
}

std::string PosSavePath(const std::string& chosen, int filterIndex)
{
    const size_t nameStart = chosen.find_last_of('/') == std::string::npos ? 0 : chosen.find_last_of('/') + 1;
    // Without a dot the search gives npos, and substr then keeps the whole path.
    const size_t dot = chosen.find('.', nameStart);
    return chosen.substr(0, dot) + (filterIndex == 2 ? ".txt" : ".csv");
}
