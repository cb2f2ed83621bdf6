// The Switch System window against two trading systems of the loopback
// broker: the system list's rows with the one in use marked, and a double
// click on the other system's row that ends with the user logged in there.
#include "session/ui/Switchsystembox.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include "links/Loginstate.h"
#include "platform/gui/Grid.h"
#include "tests/integration/Twosystems.h"

namespace {

using namespace qm::gui;

// Drives one switch window with real mouse events and reads its grid back as text. The test logs
// in on system A, checks the rows, double clicks both of them, then polls until the login status
// and the switch state have settled. Only then does it compare the login's system and the
// refreshed marks.
class SwitchSystemBoxTest : public qm::testsupport::TwoSystemsTest {
  protected:
    std::string Cell(int col, int row) const
    {
        return window_->tblSwitchSystem->Cell(col, row).toStdString();
    }

    void DoubleClick(int col, int row)
    {
        qm::gui::Grid* grid = window_->tblSwitchSystem;
        // The model index takes row before column, the reverse of Cell(col, row).
        const QRect cell = grid->visualRect(grid->model()->index(row, col));
        // A full click comes first, so the grid gets the order a user's double click gives: press,
        // release, double click, release.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QMouseEvent twice(QEvent::MouseButtonDblClick, cell.center(),
                          grid->viewport()->mapToGlobal(cell.center()), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &twice);
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }

    std::unique_ptr<TfrmSwitchSystem> window_;
};

TEST_F(SwitchSystemBoxTest, RowsOfTheSystemListAndADoubleClickSwitches)
{
    StartWeb(HostOf(*systemB_));
    LogInOnSystemA();
    window_ = std::make_unique<TfrmSwitchSystem>();
    window_->show();
    EXPECT_EQ(window_->windowTitle().toStdString(), "Switch System #");
    // One header row plus one row for each of the two systems.
    ASSERT_EQ(window_->tblSwitchSystem->RowCount(), 3);
    EXPECT_EQ(Cell(0, 0), "System Name");
    EXPECT_EQ(Cell(0, 1), "Sim Broker(Securities)");
    EXPECT_EQ(Cell(1, 1), "SWITCH1");
    EXPECT_EQ(Cell(2, 1), "In Use");
    EXPECT_EQ(window_->tblSwitchSystem->StyleOf(2, 1).fontColor, clRed);
    // Masking with fsBold lets other style bits be set without failing the check.
    EXPECT_EQ(window_->tblSwitchSystem->StyleOf(2, 1).fontStyle & fsBold, fsBold);
    EXPECT_EQ(Cell(0, 2), "Sim Broker(Futures)");
    EXPECT_EQ(Cell(2, 2), "Switch");
    EXPECT_EQ(window_->tblSwitchSystem->StyleOf(0, 2).fontColor, clBlack);

    // The row in use goes first, while the state is still None; after the other row's double click
    // it reads Requested.
    DoubleClick(0, 1);
    EXPECT_EQ(SwitchSystemState, SwitchState::None) << "the row in use switches nowhere";
    DoubleClick(0, 2);
    EXPECT_EQ(SwitchSystemState, SwitchState::Requested);
    // LoggedIn alone could still be the login on system A, so the wait also needs the switch state
    // back at None.
    ASSERT_TRUE(PollUntil([] {
        return UserLoginStatus == UserStatus::LoggedIn && SwitchSystemState == SwitchState::None;
    })) << "the switch hangs at "
        << static_cast<int>(SwitchSystemState);
    EXPECT_STREQ(LoginSystemId, "SYSB");

    window_->Refresh();
    EXPECT_EQ(Cell(2, 1), "Switch");
    EXPECT_EQ(Cell(2, 2), "In Use");
}

} // namespace
