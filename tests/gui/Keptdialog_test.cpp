/*
 * Checks the lookup that keeps one dialog per owner and key: a request makes the dialog at first
 * and then hands back the same object, while a find alone never makes one.
 */
#include "platform/gui/Keptdialog.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace qm::gui {
namespace {

class Box : public QWidget {
  public:
    explicit Box(QWidget* owner = nullptr) : QWidget(owner) {}
};

TEST(KeptDialogs, OneOfEachKeyUnderItsOwnerUntilItGoes)
{
    QWidget owner;
    QWidget other;
    Box& box = KeptDialog<Box>(&owner);
    EXPECT_EQ(&KeptDialog<Box>(&owner), &box);
    EXPECT_EQ(FindKeptDialog<Box>(&owner), &box);
    EXPECT_EQ(box.parentWidget(), &owner);

    Box& keyed = KeptDialog<Box>(&owner, "second");
    EXPECT_NE(&keyed, &box);
    EXPECT_EQ(FindKeptDialog<Box>(&owner, "second"), &keyed);
    EXPECT_EQ(FindKeptDialog<Box>(&other), nullptr); // another owner has none

    // Deleting the dialog directly must also end its entry, or the next find would return a
    // dangling pointer.
    delete &box;
    EXPECT_EQ(FindKeptDialog<Box>(&owner), nullptr);
    EXPECT_EQ(FindKeptDialog<Box>(&owner, "second"), &keyed);
    EXPECT_NE(&KeptDialog<Box>(&owner), nullptr); // made again
}

TEST(KeptDialogs, ADialogTheCallerMadeIsNotTakenForTheKeptOne)
{
    QWidget owner;
    // Same class and same owner, so a search through the owner's children by type alone would
    // wrongly return this one.
    auto* own = new Box(&owner);
    EXPECT_EQ(FindKeptDialog<Box>(&owner), nullptr);
    EXPECT_NE(&KeptDialog<Box>(&owner), own);
}

TEST(KeptDialogs, WithoutAnOwnerTheDialogIsAWindowOfItsOwn)
{
    const std::unique_ptr<Box> own = std::make_unique<Box>();
    EXPECT_EQ(FindKeptDialog<Box>(nullptr), nullptr);
    // No parent deletes this dialog, so the test takes ownership.
    const std::unique_ptr<Box> kept(&KeptDialog<Box>(nullptr));
    EXPECT_EQ(kept->parentWidget(), nullptr);
    EXPECT_NE(kept.get(), own.get());
    EXPECT_EQ(&KeptDialog<Box>(nullptr), kept.get());
    EXPECT_EQ(FindKeptDialog<Box>(nullptr), kept.get());
}

} // namespace
} // namespace qm::gui
