/*
 * Loads two comma-separated files into lists kept in one file-wide object and answers lookups from
 * them. Both loaders create their list when it is missing, empty it, and pass the file through
 * ReadCsvLines with a handler that cuts a line into zero-padded 16-character fields. InitPayout
 * loads its file at once, while InitAcMapping only creates an empty list, so a load has to follow.
 * Without a list an account maps to itself and a pay-out is not found. A pointer from FindPayout
 * belongs to the list and is stale after the next load or free.
 */
#include "core/Acmapping.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "core/Commonio.h"
#include "core/Keylist.h"
#include "core/Vqlib.h"

namespace {

constexpr int kLineSize = 1000; // lines of at most 998 characters

// Both lists: sorted by their first 16 characters compared as text without
// regard to case, each key once, no viewers.
constexpr uint8_t kCodeKey = kKeyCompareTextNoCase | kKeyUnique | kKeySorted | kKeyBinaryInsert;
using TAcMapList = __TSingleKeyList<TAcMapRec, 32, char, 16, 0, kCodeKey, 0>;
using TPayoutList = __TSingleKeyList<TPayoutRec, 40, char, 16, 0, kCodeKey, 0>;

// The account mapping and the pay-out table as loaded, and the folder a
// test reads their files from instead of the program's.
struct AcMapping {
    std::unique_ptr<TAcMapList> accounts;
    std::unique_ptr<TPayoutList> payout;
    std::string folderOverride;
};
AcMapping g_acMapping;

std::string ProgramFile(const char* name)
{
    return (g_acMapping.folderOverride.empty() ? GetExePath() : g_acMapping.folderOverride) + name;
}

// Copies at most 16 characters into a zero-padded field.
void CopyField(char field[16], const char* text, size_t length)
{
    // A text of 16 characters or more fills the field and leaves no terminator, so readers must
    // limit themselves to 16.
    memset(field, 0, 16);
    memcpy(field, text, std::min<size_t>(length, 16));
}

// Calls `line_handler` for every line after the header, trimmed on the right,
// until it answers false. -1 when the file cannot be opened.
template <typename Handler> int ReadCsvLines(const char* name, Handler line_handler)
{
    FILE* file = fopen(ProgramFile(name).c_str(), "r");
    if (file == nullptr)
        return -1;
    char line[kLineSize];
    bool header = true;
    while (fgets(line, sizeof line, file) != nullptr) {
        if (header) {
            header = false;
            continue;
        }
        // fgets keeps the line end, which would otherwise become part of the last field.
        TrimRight(line);
        // A refused line ends the reading, but the records before it stay and the result is still
        // 0.
        if (!line_handler(line))
            break;
    }
    fclose(file);
    return 0;
}

} // namespace

int InitAcMapping()
{
    g_acMapping.accounts = std::make_unique<TAcMapList>(kAcMappingCapacity, 0);
    return 0;
}

void FreeAcMapping()
{
    g_acMapping.accounts.reset();
}

int LoadAcMapping()
{
    if (!g_acMapping.accounts)
        InitAcMapping();
    g_acMapping.accounts->Clear();
    return ReadCsvLines("acmapping.csv", [](const char* line) {
        const char* comma = strchr(line, ',');
        if (comma == nullptr)
            return false;
        TAcMapRec record;
        CopyField(record.account, line, size_t(comma - line));
        CopyField(record.mapped, comma + 1, strlen(comma + 1));
        g_acMapping.accounts->AddRecord(record);
        return true;
    });
}

int MapAccountNo(char account_out[16], const char* account)
{
    if (account == nullptr)
        account = "";
    char key[16];
    // The lookup gets a full 16-character field, while the caller's text may be shorter.
    CopyField(key, account, strnlen(account, 16));
    const TAcMapRec* record = g_acMapping.accounts ? g_acMapping.accounts->FindRecord(key) : nullptr;
    if (record == nullptr) {
        // The output is zeroed before the copy, so it must not overlap `account`.
        CopyField(account_out, account, strnlen(account, 16));
        return 0;
    }
    memcpy(account_out, record->mapped, 16);
    return 1;
}

int InitPayout()
{
    g_acMapping.payout = std::make_unique<TPayoutList>(kPayoutCapacity, 0);
    LoadPayout();
    return 0;
}

void FreePayout()
{
    g_acMapping.payout.reset();
}

int LoadPayout()
{
    if (!g_acMapping.payout)
        g_acMapping.payout = std::make_unique<TPayoutList>(kPayoutCapacity, 0);
    g_acMapping.payout->Clear();
    return ReadCsvLines("payout.csv", [](const char* line) {
        const char* first = strchr(line, ',');
        const char* second = first ? strchr(first + 1, ',') : nullptr;
        if (second == nullptr)
            return false;
        TPayoutRec record;
        CopyField(record.code, line, size_t(first - line));
        // In "HSI24000C,HSI24000P,1.25" the commas are at 9 and 19, so the length is 19 - 9 - 1 =
        // 9.
        CopyField(record.code2, first + 1, size_t(second - first - 1));
        record.value = atof(second + 1);
        g_acMapping.payout->AddRecord(record);
        return true;
    });
}

int PayoutCount()
{
    return g_acMapping.payout ? static_cast<int>(g_acMapping.payout->Count()) : 0;
}

const TPayoutRec* FindPayout(const char* code)
{
    if (!g_acMapping.payout || code == nullptr)
        return nullptr;
    // Either code may match and the list is ordered by the first one, so this scans from the
    // start. Unlike the list's key, strncmp heeds case: "mhi" does not find "MHI".
    for (int32_t i = 0; i < g_acMapping.payout->Count(); ++i) {
        const TPayoutRec* record = g_acMapping.payout->At(i);
        if (strncmp(record->code, code, 16) == 0 || strncmp(record->code2, code, 16) == 0)
            return record;
    }
    return nullptr;
}

namespace qm {

void SetAcMappingFolderForTesting(const std::string& folder)
{
    g_acMapping.folderOverride = folder;
}

} // namespace qm
