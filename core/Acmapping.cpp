#include "core/Acmapping.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "core/Commonio.h"
#include "core/Vqlib.h"

namespace {

constexpr int kLineSize = 1000;  // lines of at most 998 characters

// A list of fixed records kept sorted by their first 16 characters, compared
// without regard to case; a repeated key is refused.
template <typename Record>
class SortedList {
public:
    explicit SortedList(size_t capacity) : capacity_(capacity) {}
    void Clear() { records_.clear(); }
    size_t Count() const { return records_.size(); }
    const std::vector<Record>& Records() const { return records_; }
    bool Add(const Record& record) {
        if (records_.size() >= capacity_) return false;
        auto at = Position(reinterpret_cast<const char*>(&record));
        if (at != records_.end() && Compare(reinterpret_cast<const char*>(&*at),
                                            reinterpret_cast<const char*>(&record)) == 0)
            return false;
        records_.insert(at, record);
        return true;
    }
    const Record* Find(const char* key) const {
        char field[16] = {};
        strncpy(field, key, sizeof field);
        auto at = Position(field);
        if (at == records_.end() || Compare(reinterpret_cast<const char*>(&*at), field) != 0)
            return nullptr;
        return &*at;
    }

private:
    static int Compare(const char* a, const char* b) { return strncasecmp(a, b, 16); }
    typename std::vector<Record>::const_iterator Position(const char* key) const {
        return std::lower_bound(records_.begin(), records_.end(), key,
                                [](const Record& record, const char* k) {
                                    return Compare(reinterpret_cast<const char*>(&record), k) < 0;
                                });
    }

    size_t capacity_;
    std::vector<Record> records_;
};

std::unique_ptr<SortedList<TAcMapRec>> g_acMapping;
std::unique_ptr<SortedList<TPayoutRec>> g_payout;
std::string g_folderOverride;

std::string ProgramFile(const char* name) {
    return (g_folderOverride.empty() ? GetExePath() : g_folderOverride) + name;
}

// Copies at most 16 characters into a zero-padded field.
void CopyField(char field[16], const char* text, size_t length) {
    memset(field, 0, 16);
    memcpy(field, text, std::min<size_t>(length, 16));
}

// Calls `line_handler` for every line after the header, trimmed on the right,
// until it answers false. -1 when the file cannot be opened.
template <typename Handler>
int ReadCsvLines(const char* name, Handler line_handler) {
    FILE* file = fopen(ProgramFile(name).c_str(), "r");
    if (file == nullptr) return -1;
    char line[kLineSize];
    bool header = true;
    while (fgets(line, sizeof line, file) != nullptr) {
        if (header) {
            header = false;
            continue;
        }
        TrimRight(line);
        if (!line_handler(line)) break;
    }
    fclose(file);
    return 0;
}

}  // namespace

int InitAcMapping() {
    g_acMapping = std::make_unique<SortedList<TAcMapRec>>(kAcMappingCapacity);
    return 0;
}

void FreeAcMapping() { g_acMapping.reset(); }

int LoadAcMapping() {
    if (!g_acMapping) InitAcMapping();
    g_acMapping->Clear();
    return ReadCsvLines("acmapping.csv", [](const char* line) {
        const char* comma = strchr(line, ',');
        if (comma == nullptr) return false;
        TAcMapRec record;
        CopyField(record.account, line, size_t(comma - line));
        CopyField(record.mapped, comma + 1, strlen(comma + 1));
        g_acMapping->Add(record);
        return true;
    });
}

int MapAccountNo(char account_out[16], const char* account) {
    if (account == nullptr) account = "";
    const TAcMapRec* record = g_acMapping ? g_acMapping->Find(account) : nullptr;
    if (record == nullptr) {
        CopyField(account_out, account, strnlen(account, 16));
        return 0;
    }
    memcpy(account_out, record->mapped, 16);
    return 1;
}

int InitPayout() {
    g_payout = std::make_unique<SortedList<TPayoutRec>>(kPayoutCapacity);
    LoadPayout();
    return 0;
}

void FreePayout() { g_payout.reset(); }

int LoadPayout() {
    if (!g_payout) g_payout = std::make_unique<SortedList<TPayoutRec>>(kPayoutCapacity);
    g_payout->Clear();
    return ReadCsvLines("payout.csv", [](const char* line) {
        const char* first = strchr(line, ',');
        const char* second = first ? strchr(first + 1, ',') : nullptr;
        if (second == nullptr) return false;
        TPayoutRec record;
        CopyField(record.code, line, size_t(first - line));
        CopyField(record.code2, first + 1, size_t(second - first - 1));
        record.value = atof(second + 1);
        g_payout->Add(record);
        return true;
    });
}

int PayoutCount() { return g_payout ? static_cast<int>(g_payout->Count()) : 0; }

const TPayoutRec* FindPayout(const char* code) {
    if (!g_payout || code == nullptr) return nullptr;
    for (const TPayoutRec& record : g_payout->Records()) {
        if (strncmp(record.code, code, 16) == 0 || strncmp(record.code2, code, 16) == 0)
            return &record;
    }
    return nullptr;
}

namespace qm {

void SetAcMappingFolderForTesting(const std::string& folder) { g_folderOverride = folder; }

}  // namespace qm
