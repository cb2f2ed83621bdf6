/*
 * Moves the account preferences between the settings store and memory, and reads and writes the
 * lookup table as a two-column CSV file. Writing the preferences takes effect at once, as the same
 * call sets the account mask and the global lookup file name. Reading them changes nothing in
 * memory.
 */
#include "accounts/Accpref.h"

#include "base/registry/Reginifile.h"
#include "core/Codemask.h"
#include "core/Commonio.h"
#include "core/Options.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {

constexpr const char* kGeneral = "General";
constexpr const char* kAccountList = "AccountList";

std::string OneLine(const std::string& text)
{
    std::string line;
    for (char c : text)
        if (c != '\r' && c != '\n')
            line += c;
    return line;
}

} // namespace

int AccMaskLengthOf(const std::string& typed)
{
    // Text that does not start with a number gives 0, and the clamp runs before the cast, so a
    // value too large for int still ends as 16.
    const long length = std::strtol(typed.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long>(length, 0, 16));
}

TAccPrefSettings ReadAccPrefSettings(const TRegIniFile& ini)
{
    TAccPrefSettings s;
    s.maskPrefix = ini.ReadString(kGeneral, "AccMaskPrefix", "");
    s.maskSuffix = ini.ReadString(kGeneral, "AccMaskSuffix", "");
    s.maskLength = ini.ReadString(kGeneral, "AccMaskLength", "");
    const int32_t count = ini.ReadInteger(kAccountList, "Count", 0);
    for (int32_t n = 1; n <= count; ++n) {
        std::string entry = ini.ReadString(kAccountList, std::to_string(n), "");
        // Skipping a gap renumbers what follows: "A1", "", "A3" is read as two entries, which the
        // next write stores as 1 and 2.
        if (!entry.empty())
            s.accounts.push_back(std::move(entry));
    }
    s.lookupFile = ini.ReadString(kGeneral, "AccNoLookupFile", WindowOptions.AccNoLookupFile);
    return s;
}

void WriteAccPrefSettings(TRegIniFile& ini, const TAccPrefSettings& s)
{
    TAccountMask mask;
    mask.prefix = s.maskPrefix.substr(0, 100);
    mask.suffix = s.maskSuffix.substr(0, 100);
    mask.length = AccMaskLengthOf(s.maskLength);
    SetAccountMask(mask);
    ini.WriteString(kGeneral, "AccMaskPrefix", mask.prefix);
    ini.WriteString(kGeneral, "AccMaskSuffix", mask.suffix);
    ini.WriteString(kGeneral, "AccMaskLength", s.maskLength);

    // Read before the new count overwrites it. With 5 old and 3 new entries the last loop then
    // deletes keys 4 and 5.
    const int32_t oldCount = ini.ReadInteger(kAccountList, "Count", 0);
    const int32_t count = static_cast<int32_t>(s.accounts.size());
    ini.WriteInteger(kAccountList, "Count", count);
    for (int32_t n = 1; n <= count; ++n)
        ini.WriteString(kAccountList, std::to_string(n), s.accounts[n - 1]);
    for (int32_t n = count + 1; n <= oldCount; ++n)
        ini.DeleteKey(kAccountList, std::to_string(n));

    // One byte is held back, so the zeroed buffer still ends in a null.
    const std::string file = s.lookupFile.substr(0, sizeof WindowOptions.AccNoLookupFile - 1);
    std::memset(WindowOptions.AccNoLookupFile, 0, sizeof WindowOptions.AccNoLookupFile);
    std::memcpy(WindowOptions.AccNoLookupFile, file.data(), file.size());
    ini.WriteString(kGeneral, "AccNoLookupFile", s.lookupFile.substr(0, 1000));
}

std::vector<TAcMapRow> ReadAcMapRows(const std::string& path)
{
    std::vector<TAcMapRow> rows;
    std::ifstream in(path);
    std::string line;
    bool heading = true;
    while (std::getline(in, line)) {
        // Rows are written with CR LF, and getline takes off only the LF.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (heading) {
            heading = false;
            continue;
        }
        const size_t comma = line.find(',');
        // A line without a comma, even a blank one, still becomes a row, with an empty account.
        if (comma == std::string::npos)
            rows.emplace_back(line, "");
        else
            rows.emplace_back(line.substr(0, comma), line.substr(comma + 1));
    }
    return rows;
}

bool WriteAcMapRows(const std::string& path, const std::vector<TAcMapRow>& rows)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    out << "input_acc_no,real_acc_no\r\n";
    for (const auto& [code, account] : rows)
        out << OneLine(code) << ',' << OneLine(account) << "\r\n";
    // Flushing before the test lets a late write error, such as a full disk, come back as false.
    return static_cast<bool>(out.flush());
}

std::string AcMapPath(const std::string& name)
{
    return !name.empty() && name.front() == '/' ? name : GetExePath() + name;
}
