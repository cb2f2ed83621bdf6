// The bulk order groups file as the bulk order window reads it at every
// showing: any bytes as the file, then every group and its accounts as the
// window shows them, an account added to the first group and the file read
// back. Whatever the bytes, the store either holds the groups it read or
// none, and what it saved reads back with as many groups (a character the
// file's character set lacks is saved as "?").
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/Commonio.h"
#include "fuzz/Fuzzkit.h"
#include "orders/Bulkordertbl.h"

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// The window's side, kept only as far as the checks need it.
struct FuzzBulkView final : TBulkOrderView {
    void SetGroupNames(const std::vector<std::string>& list) override { names = list; }
    void SetGroupText(const std::string&) override {}
    void ShowRows(const std::vector<TBulkRow>& list) override { rows = list; }
    void SwitchAccount(const std::string&) override {}
    void SetEdits(const std::string&, const std::string&) override {}
    std::vector<std::string> names;
    std::vector<TBulkRow> rows;
};

const std::string& FilePath()
{
    static const std::string path = qm::fuzz::FuzzHome("bulkgroups") + "/" + TBulkOrderTbl::kFileName;
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::ofstream(FilePath(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    FuzzBulkView view;
    TBulkOrderTbl store(view, FilePath());
    store.Init();
    for (const std::string& name : view.names) {
        Check(!name.empty());
        std::vector<std::string> entries;
        Check(store.GetGroupAccounts(name, entries) == 1);
        store.ShowGroup(name);
        Check(view.rows.size() == entries.size());
    }
    if (view.names.empty())
        return 0;
    const std::vector<std::string> before = view.names;
    store.AddAccount(before.front(), "FUZZ1", "1,000");
    FuzzBulkView again;
    TBulkOrderTbl reread(again, FilePath());
    reread.Init();
    Check(again.names.size() == before.size());
    return 0;
}
