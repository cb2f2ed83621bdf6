// The user's account conveniences that every order and account window uses:
// the stored account list, the account mask and the account lookup file,
// as the Account Preference dialog reads and writes them; and the lookup
// file itself as the advanced account list edits it.
#pragma once

#include <string>
#include <utility>
#include <vector>

class TRegIniFile;

struct TAccPrefSettings {
    std::string maskPrefix;
    std::string maskSuffix;
    std::string maskLength; // as typed
    std::vector<std::string> accounts;
    std::string lookupFile;
};

// Section "General" (mask, lookup file) and "AccountList" ("Count", "1".."n";
// empty entries left out). The lookup file defaults to the one in memory.
TAccPrefSettings ReadAccPrefSettings(const TRegIniFile& ini);
// Writes every value, the list as "1".."n" with the old extra entries
// deleted, and puts the mask and the lookup file into memory.
void WriteAccPrefSettings(TRegIniFile& ini, const TAccPrefSettings& settings);
// The mask length in use: the typed number, 0 when it is none, at most 16.
int AccMaskLengthOf(const std::string& typed);

using TAcMapRow = std::pair<std::string, std::string>; // short code, account
// The rows below the heading line; each line's text before its first comma
// is the short code, the rest the account. A missing file has none.
std::vector<TAcMapRow> ReadAcMapRows(const std::string& path);
// The heading "input_acc_no,real_acc_no" and one line per row; line breaks
// inside a cell are dropped so that every row stays one line. False when the
// file cannot be written.
bool WriteAcMapRows(const std::string& path, const std::vector<TAcMapRow>& rows);
// A relative lookup-file name is found beside the program, as the reader does.
std::string AcMapPath(const std::string& name);
