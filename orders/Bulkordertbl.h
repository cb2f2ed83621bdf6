// The account groups of the bulk order window: each group a name and its
// accounts with their volume ratios, kept in "vqbulkgroup.xml" in the data
// folder. The store carries out the window's group and account commands,
// tells the user why a command is refused (pop-ups titled "Bulk Enter
// Order") and shows the result through the window's view.
//
// Group names are looked up without regard to letter case where the store
// checks that a group exists, and exactly where it finds the group in the
// file; account texts are always compared exactly.
#pragma once

#include "base/xml/Xmldoc.h"
#include "core/Textids.h"

#include <cstdint>
#include <string>
#include <vector>

// One account row of a group as the grid shows it.
struct TBulkRow {
    std::string account;
    std::string ratio;
    bool operator==(const TBulkRow&) const = default;
};

// What the store changes in the window: its group box, its account grid and
// its two edits, and the current account.
class TBulkOrderView {
  public:
    virtual ~TBulkOrderView() = default;
    // The box's items; its text stays.
    virtual void SetGroupNames(const std::vector<std::string>& names) = 0;
    virtual void SetGroupText(const std::string& text) = 0;
    // No rows: one blank row that does not stand out.
    virtual void ShowRows(const std::vector<TBulkRow>& rows) = 0;
    virtual void SwitchAccount(const std::string& account) = 0;
    virtual void SetEdits(const std::string& account, const std::string& ratio) = 0;
};

class TBulkOrderTbl {
  public:
    static constexpr const char* kFileName = "vqbulkgroup.xml";
    static constexpr int32_t kAccountColumn = 0;
    static constexpr int32_t kRatioColumn = 1;

    // `path` empty: the file in the data folder (moved there once from the
    // working directory).
    explicit TBulkOrderTbl(TBulkOrderView& view, std::string path = {});

    // Loads the file (created when missing) and fills the group box.
    void Init();
    // 0, or -1 when the file could not be read or parsed: no groups then.
    int LoadGroups();
    void ShowGroup(const std::string& group);
    void AddGroup(const std::string& name);
    void DeleteGroup(const std::string& name);
    void AddAccount(const std::string& group, const std::string& account, const std::string& ratio);
    // The accounts of the selected rows, one save per account.
    void DeleteAccounts(const std::string& group, const std::vector<std::string>& accounts);
    void DeleteAllAccounts(const std::string& group);
    // Replaces the ratio of the account in the group; no checks.
    void ChangeAccount(const std::string& group, const std::string& account, const std::string& ratio);
    // Appends "account,ratio" per account of the group, in file order; 1 when
    // the group was found, 0 when not, -1 when the file holds no groups.
    int GetGroupAccounts(const std::string& group, std::vector<std::string>& entries) const;
    std::vector<std::string> GetGroupNames() const;
    // A grid click on a data row: the account column makes the row's account
    // current, the ratio column copies the row into the edits.
    void ClickCell(int32_t column, const TBulkRow& row);

    // The text before the first comma and the text after it.
    static TBulkRow SplitEntry(const std::string& entry);
    // The 84 bytes of a new file.
    static const std::string& NewFileText();
    const std::string& Path() const { return path_; }

  private:
    qm::xml::Node* Groups() const;
    qm::xml::Node* FindGroup(const std::string& name) const;
    bool HasGroupName(const std::string& name) const;
    void Save();
    void FillGroupBox();
    void Refuse(TextId textId) const;

    TBulkOrderView& view_;
    std::string path_;
    qm::xml::Document doc_;
};
