// The column chooser every grid shares: which column names are shown, in
// which order, how many of the first ones are locked, and which are hidden.
// It knows nothing of grids: names and column ids only. The dialog
// (shell/ui/Editcol) shows this state and calls its operations.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TEditColState {
  public:
    static constexpr size_t kMaxDefaultIds = 200;

    // titles: index = column id; an empty title is never offered.
    TEditColState(std::vector<std::string> titles, const std::vector<int32_t>& shownIds, int32_t keyColumnId,
                  int32_t lockCount, std::vector<int32_t> defaultIds, bool noLock);

    const std::vector<std::string>& Shown() const { return shown_; }
    const std::vector<std::string>& Hidden() const { return hidden_; }
    int32_t LockCount() const { return lockCount_; }

    // Moves hidden name `hiddenRow` into the shown list at the current shown
    // row, never inside the locked block; a negative target appends.
    // Returns the shown row it went to, or -1 when nothing moved.
    int32_t Insert(int32_t hiddenRow, int32_t shownRow);
    // Hides shown row `row` unless it is the key column; false when nothing moved.
    bool Hide(int32_t row);
    // Moves a shown row one place, never across the locked block's edge;
    // returns the row it is on afterwards.
    int32_t MoveUp(int32_t row);
    int32_t MoveDown(int32_t row);
    // Locks or unlocks a shown row; returns the row it moved to.
    int32_t SetLocked(int32_t row, bool locked);
    void Default();

    // What OK gives back: the ids of the shown names (at most maxShown).
    std::vector<int32_t> ResultIds(int32_t maxShown) const;

  private:
    void Fill(const std::vector<int32_t>& ids);
    bool IsKeyRow(int32_t row) const;

    std::vector<std::string> titles_;
    std::vector<std::string> shown_; // the key column's name starts with "*"
    std::vector<std::string> hidden_;
    int32_t keyColumnId_;
    int32_t lockCount_;
    std::vector<int32_t> defaultIds_;
    bool noLock_;
};
