/*
 * Keeps the column chooser's state as two lists of names, shown_ and hidden_, with the first
 * lockCount_ shown rows forming the locked block. Fill turns ids into names and ResultIds turns
 * them back; the operations between them only move names about. The key column is known by the "*"
 * before its name, so the mark travels with the row.
 */
#include "shell/Editcol.h"

#include <algorithm>
#include <strings.h>

namespace {

bool SameName(const std::string& a, const std::string& b)
{
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

bool InRange(int32_t row, size_t size)
{
    return row >= 0 && size_t(row) < size;
}

} // namespace

TEditColState::TEditColState(std::vector<std::string> titles, const std::vector<int32_t>& shownIds,
                             int32_t keyColumnId, int32_t lockCount, std::vector<int32_t> defaultIds,
                             bool noLock)
    : titles_(std::move(titles)), keyColumnId_(keyColumnId), lockCount_(lockCount),
      defaultIds_(std::move(defaultIds)), noLock_(noLock)
{
    if (defaultIds_.size() > kMaxDefaultIds)
        defaultIds_.resize(kMaxDefaultIds);
    Fill(shownIds);
}

// Shown names from the ids (valid, titled), the other titled names hidden in
// id order, and the key column marked with "*".
void TEditColState::Fill(const std::vector<int32_t>& ids)
{
    shown_.clear();
    hidden_.clear();
    for (int32_t id : ids)
        if (InRange(id, titles_.size()) && !titles_[size_t(id)].empty())
            shown_.push_back(titles_[size_t(id)]);
    for (const std::string& title : titles_) {
        // Case is ignored, so showing "Name" also keeps a second title "name" out of the hidden
        // list.
        const bool isShown = std::any_of(shown_.begin(), shown_.end(),
                                         [&](const std::string& s) { return SameName(s, title); });
        if (!title.empty() && !isShown)
            hidden_.push_back(title);
    }
    // Marking comes last: the loop above compares plain titles, and "*Id" would not match "Id",
    // leaving the key column in both lists.
    if (InRange(keyColumnId_, titles_.size())) {
        const std::string& key = titles_[size_t(keyColumnId_)];
        auto it = std::find(shown_.begin(), shown_.end(), key);
        if (!key.empty() && it != shown_.end())
            it->insert(0, "*");
    }
}

bool TEditColState::IsKeyRow(int32_t row) const
{
    return InRange(row, shown_.size()) && !shown_[size_t(row)].empty() && shown_[size_t(row)][0] == '*';
}

int32_t TEditColState::Insert(int32_t hiddenRow, int32_t shownRow)
{
    if (!InRange(hiddenRow, hidden_.size()))
        return -1;
    // A shownRow of -1 becomes 1 with one locked row and 0 with none; a row past the end, such as
    // 7 in a list of two, becomes 2 and appends.
    int32_t target = std::max(shownRow, lockCount_);
    if (target < 0 || target > int32_t(shown_.size()))
        target = int32_t(shown_.size());
    shown_.insert(shown_.begin() + target, hidden_[size_t(hiddenRow)]);
    hidden_.erase(hidden_.begin() + hiddenRow);
    return target;
}

bool TEditColState::Hide(int32_t row)
{
    if (!InRange(row, shown_.size()) || IsKeyRow(row))
        return false;
    hidden_.push_back(shown_[size_t(row)]);
    shown_.erase(shown_.begin() + row);
    // Without this the first unlocked row would slide into the locked block.
    if (row < lockCount_)
        --lockCount_;
    return true;
}

int32_t TEditColState::MoveUp(int32_t row)
{
    // Row lockCount_ is the first unlocked one; swapping it upward would exchange it with a locked
    // row.
    if (!InRange(row, shown_.size()) || row == 0 || row == lockCount_)
        return row;
    std::swap(shown_[size_t(row)], shown_[size_t(row - 1)]);
    return row - 1;
}

int32_t TEditColState::MoveDown(int32_t row)
{
    // Here row + 1 == lockCount_ marks the last locked row, the same edge seen from the other
    // side.
    if (!InRange(row, shown_.size()) || row + 1 == int32_t(shown_.size()) || row + 1 == lockCount_)
        return row;
    std::swap(shown_[size_t(row)], shown_[size_t(row + 1)]);
    return row + 1;
}

int32_t TEditColState::SetLocked(int32_t row, bool locked)
{
    if (!InRange(row, shown_.size()) || locked == (row < lockCount_))
        return row;
    // The name is taken out first, so target counts places in the shortened list. Unlocking row 0
    // of {*Id, Ask, Bid} with two locked leaves {Ask, Bid}; inserting at 1 gives {Ask, *Id, Bid}
    // with one locked.
    std::string name = shown_[size_t(row)];
    shown_.erase(shown_.begin() + row);
    // Checking moves the row to the end of the locked block; clearing moves
    // it to the first place after the smaller block.
    const int32_t target = locked ? lockCount_ : lockCount_ - 1;
    shown_.insert(shown_.begin() + target, std::move(name));
    lockCount_ += locked ? 1 : -1;
    return target;
}

void TEditColState::Default()
{
    lockCount_ = noLock_ ? 0 : 1;
    Fill(defaultIds_);
}

std::vector<int32_t> TEditColState::ResultIds(int32_t maxShown) const
{
    // Works on a copy, so the key mark stays in shown_.
    std::vector<std::string> names = shown_;
    auto marked = std::find_if(names.begin(), names.end(),
                               [](const std::string& name) { return name.find('*') != std::string::npos; });
    if (marked != names.end())
        marked->erase(0, 1);
    std::vector<int32_t> ids;
    for (size_t i = 0; i < names.size() && int32_t(i) < maxShown; ++i) {
        // The first matching title wins: if ids 1 and 5 are "Name" and "name", both come back as
        // 1. A name without a title yields -1 and keeps its place.
        auto it = std::find_if(titles_.begin(), titles_.end(),
                               [&](const std::string& title) { return SameName(title, names[i]); });
        ids.push_back(it == titles_.end() ? -1 : int32_t(it - titles_.begin()));
    }
    return ids;
}
