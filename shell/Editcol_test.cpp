#include "shell/Editcol.h"

#include <gtest/gtest.h>

namespace {

using Names = std::vector<std::string>;
using Ids = std::vector<int32_t>;

// Ids 0..5; id 2 has no title, id 5 repeats the title of id 1.
const Names kTitles = {"Id", "Name", "", "Bid", "Ask", "name"};

TEditColState Make(const Ids& shown, int32_t lockCount = 1, bool noLock = false)
{
    return TEditColState(kTitles, shown, 0, lockCount, {0, 3, 4}, noLock);
}

TEST(EditColState, SplitsTitlesIntoShownAndHiddenAndMarksTheKeyColumn)
{
    TEditColState state = Make({3, 2, 1, 9, -1});
    EXPECT_EQ(state.Shown(), (Names{"Bid", "Name"})); // untitled and unknown ids are dropped
    EXPECT_EQ(state.Hidden(), (Names{"Id", "Ask"}));  // "name" equals "Name" ignoring case
    EXPECT_EQ(state.ResultIds(10), (Ids{3, 1}));
    EXPECT_EQ(Make({3, 0}).Shown(), (Names{"Bid", "*Id"}));
}

TEST(EditColState, SameTitleComesBackAsTheLowerId)
{
    EXPECT_EQ(Make({0, 5}).ResultIds(10), (Ids{0, 1}));
}

TEST(EditColState, InsertNeverGoesInsideTheLockedBlock)
{
    TEditColState state = Make({0, 3}, 1);
    EXPECT_EQ(state.Insert(0, 0), 1); // "Name" after the locked "Id"
    EXPECT_EQ(state.Shown(), (Names{"*Id", "Name", "Bid"}));
    EXPECT_EQ(state.Insert(0, -1), 1); // no current row: still after the block
    EXPECT_EQ(state.Insert(5, 0), -1); // no such hidden row

    TEditColState unlocked = Make({0}, 0);
    EXPECT_EQ(unlocked.Insert(0, -1), 0); // nothing current, nothing locked: the top
    EXPECT_EQ(unlocked.Insert(0, 7), 2);  // beyond the list: appended
    EXPECT_EQ(unlocked.Shown(), (Names{"Name", "*Id", "Bid"}));
}

TEST(EditColState, HideKeepsTheKeyColumnAndShrinksTheLockedBlock)
{
    TEditColState state = Make({0, 3, 4}, 2);
    EXPECT_FALSE(state.Hide(0));
    EXPECT_TRUE(state.Hide(1));
    EXPECT_EQ(state.LockCount(), 1);
    EXPECT_EQ(state.Hidden().back(), "Bid");
    EXPECT_FALSE(state.Hide(7));
}

TEST(EditColState, MovesStayOnTheirSideOfTheLockedBlock)
{
    TEditColState state = Make({0, 3, 4, 1}, 2);
    EXPECT_EQ(state.MoveUp(2), 2);   // first unlocked row
    EXPECT_EQ(state.MoveDown(1), 1); // last locked row
    EXPECT_EQ(state.MoveDown(2), 3);
    EXPECT_EQ(state.Shown(), (Names{"*Id", "Bid", "Name", "Ask"}));
    EXPECT_EQ(state.MoveDown(3), 3); // last row
    EXPECT_EQ(state.MoveUp(1), 0);
}

TEST(EditColState, LockingMovesRowsToTheEdgeOfTheBlock)
{
    TEditColState state = Make({0, 3, 4}, 1);
    EXPECT_EQ(state.SetLocked(2, true), 1); // "Ask" to the end of the block
    EXPECT_EQ(state.Shown(), (Names{"*Id", "Ask", "Bid"}));
    EXPECT_EQ(state.LockCount(), 2);
    EXPECT_EQ(state.SetLocked(0, false), 1); // first place after the smaller block
    EXPECT_EQ(state.Shown(), (Names{"Ask", "*Id", "Bid"}));
    EXPECT_EQ(state.SetLocked(0, false), 0);
    EXPECT_EQ(state.LockCount(), 0);
}

TEST(EditColState, DefaultRebuildsTheListsAndTheLock)
{
    TEditColState state = Make({1}, 0);
    state.Default();
    EXPECT_EQ(state.Shown(), (Names{"*Id", "Bid", "Ask"}));
    EXPECT_EQ(state.LockCount(), 1);
    TEditColState noLock = Make({1}, 1, true);
    noLock.Default();
    EXPECT_EQ(noLock.LockCount(), 0);
}

TEST(EditColState, ResultIsCutToTheCallersRoom)
{
    EXPECT_EQ(Make({0, 3, 4}).ResultIds(2), (Ids{0, 3}));
}

} // namespace
