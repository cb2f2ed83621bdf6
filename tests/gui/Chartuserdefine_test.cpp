// The plug-in dialog on a loaded chart widget, offscreen: a chosen library
// runs on the chart with OK (again at the next opening without choosing
// again), OK without a library runs nothing, and the function grid keeps
// its rows, colours and line pictures as the user edits them.
#include "charts/ui/Chartuserdefine.h"

#include "Sampleplugins.h"
#include "charts/ui/Chartline.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "platform/gui/Dialogs.h"
#include "tests/gui/Chartwidgetsim.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <filesystem>
#include <functional>

namespace {

// The answers from Pressing run while dialog_ is open, so a test's checks of the open dialog
// belong in `act` and its checks of the result after ShowModalFor. dialog_ is a member, so
// openings within one test share what it remembers, while the next test gets a new fixture and a
// new dialog.
class UserDefineDialogTest : public ChartWidgetTest {
  protected:
    // Answers the open dialog with the sample plug-in, and the box as a user
    // who does `act` and then presses OK (or Cancel).
    qm::gui::DialogAnswers Pressing(std::function<void()> act, bool ok = true)
    {
        qm::gui::DialogAnswers answers;
        // Reached only when something asks for a file, as a click on btnChooseDll does; true
        // counts as a file chosen.
        answers.file = [](qm::gui::FileRequest& request) {
            request.fileName = QString::fromUtf8(kSamplePlugin);
            return true;
        };
        // Forms other than dialog_ get no press here. The handler returns mrNone either way, so
        // the mrOk or mrCancel a test sees comes from the clicked button.
        answers.modalForm = [this, act, ok](qm::gui::Form& form) {
            if (&form == &dialog_) {
                act();
                (ok ? dialog_.btnOK : dialog_.btnCancel)->click();
            }
            return qm::gui::mrNone;
        };
        return answers;
    }
    // Counts over all sub-windows, so a test need not know where the library put its records.
    size_t Records(int32_t type)
    {
        size_t n = 0;
        for (int32_t sub = 0; sub < Chart().Graph->SubwinCount(); ++sub)
            for (const TVQChartData& r : Chart().Graph->ChartData(sub))
                n += r.ChartType == type;
        return n;
    }
    QString Cell(int row, int column) { return dialog_.CustomGrid->item(row, column)->text(); }
    // toInt gives 0 for a cell without this data too, so a 0 here does not tell an unset picture
    // from the first one.
    int Picture(int row, int column)
    {
        return dialog_.CustomGrid->item(row, column)->data(Qt::UserRole).toInt();
    }

    TNewVQChartUserDefine dialog_;
};

TEST_F(UserDefineDialogTest, TheChosenLibraryRunsWithEveryOk)
{
    bool traderOffered = false;
    {
        // The block ends the life of these answers before the next opening installs its own. The
        // trader box is read before the library is chosen, as the opening itself left it.
        qm::gui::ScopedDialogAnswers scope(Pressing([&] {
            traderOffered = dialog_.cbTrader->isEnabled() && dialog_.cbTrader->isChecked();
            dialog_.btnChooseDll->click();
        }));
        ASSERT_EQ(dialog_.ShowModalFor(widget_), qm::gui::mrOk);
    }
    EXPECT_TRUE(traderOffered);
    EXPECT_EQ(dialog_.txtDllName->text().toStdString(),
              std::filesystem::path(kSamplePlugin).filename().string());
    // The edit shows the bare file name, while DllPath keeps the whole path that a later run
    // needs.
    EXPECT_EQ(dialog_.DllPath(), kSamplePlugin);
    // One run of the sample adds one trade signal record and three user defined ones. Runs add up
    // instead of replacing each other, hence 2 and 6 after the second OK.
    EXPECT_EQ(Records(kIndTradeSignal), 1u);
    EXPECT_EQ(Records(kIndUserDefined), 3u);
    EXPECT_FALSE(Repaint().isNull());

    // The next opening runs the same library again without a new choice.
    {
        // With || a false result means the box is neither enabled nor checked; && would also pass
        // with just one of them off.
        qm::gui::ScopedDialogAnswers scope(Pressing(
            [&] { traderOffered = dialog_.cbTrader->isEnabled() || dialog_.cbTrader->isChecked(); }));
        ASSERT_EQ(dialog_.ShowModalFor(widget_), qm::gui::mrOk);
    }
    EXPECT_FALSE(traderOffered);
    EXPECT_EQ(Records(kIndTradeSignal), 2u);
    EXPECT_EQ(Records(kIndUserDefined), 6u);

    // Cancel runs nothing.
    qm::gui::ScopedDialogAnswers scope(Pressing([] {}, false));
    EXPECT_EQ(dialog_.ShowModalFor(widget_), qm::gui::mrCancel);
    EXPECT_EQ(Records(kIndTradeSignal), 2u);
}

TEST_F(UserDefineDialogTest, OkWithoutALibraryRunsNothingAndClosesWithOk)
{
    // The dialog is new in this test, so no library is remembered from an earlier choice.
    qm::gui::ScopedDialogAnswers scope(Pressing([] {}));
    EXPECT_EQ(dialog_.ShowModalFor(widget_), qm::gui::mrOk);
    EXPECT_EQ(Records(kIndTradeSignal), 0u);
    EXPECT_EQ(Records(kIndUserDefined), 0u);
}

TEST_F(UserDefineDialogTest, TheGridTakesOneToFiveRowsAndStartsAgainAtEveryOpening)
{
    const int32_t subwins = Chart().GetSubwinCount();
    ASSERT_GT(subwins, 0);
    auto act = [&] {
        EXPECT_EQ(dialog_.Caption().toStdString(), GetLangText(txt::UserDefineFunctionBox));
        EXPECT_EQ(dialog_.CustomGrid->horizontalHeaderItem(0)->text().toStdString(),
                  GetLangText(txt::Function));
        EXPECT_EQ(dialog_.CustomGrid->horizontalHeaderItem(3)->text().toStdString(),
                  GetLangText(txt::LineType));
        // One entry more than there are sub-windows, with the last one preselected: for 3
        // sub-windows the list has 4 entries and index 3 is current.
        EXPECT_EQ(dialog_.cbxSetSubwinPos->count(), subwins + 1);
        EXPECT_EQ(dialog_.cbxSetSubwinPos->currentIndex(), subwins);
        EXPECT_EQ(dialog_.cbxSetSubwinPos->itemText(0).toStdString(),
                  GetLangText(txt::AddIndicatorMainWindow));
        EXPECT_EQ(dialog_.cbxSetSubwinPos->itemText(1).toStdString(),
                  GetLangText(txt::AddIndicatorSubWindow) + std::string(" 1"));
        // A failed ASSERT leaves only this lambda; Pressing still clicks Cancel afterwards, so the
        // dialog closes.
        ASSERT_EQ(dialog_.CustomGrid->rowCount(), 1);
        EXPECT_EQ(Cell(0, 0), "1");
        // Colours are kept as decimal text, so 0x000080 reads "128".
        EXPECT_EQ(Cell(0, 1), QString::number(0x000080));
        EXPECT_EQ(Picture(0, 2), 0);
        EXPECT_EQ(Picture(0, 3), 0);
        // Six clicks on top of the first row would make seven; the grid stops at five.
        for (int i = 0; i < 6; ++i)
            dialog_.btnAddNewChart->click();
        ASSERT_EQ(dialog_.CustomGrid->rowCount(), 5);
        EXPECT_EQ(Cell(4, 0), "5");
        EXPECT_EQ(Cell(4, 1), QString::number(0x808000));
        EXPECT_TRUE(dialog_.CustomGrid->item(4, 0)->flags().testFlag(Qt::ItemIsEditable));
        EXPECT_FALSE(dialog_.CustomGrid->item(4, 1)->flags().testFlag(Qt::ItemIsEditable));
        // Six removals from five rows still leave one, so the grid is not empty while the dialog
        // is open.
        for (int i = 0; i < 6; ++i)
            dialog_.btnRemoveRow->click();
        EXPECT_EQ(dialog_.CustomGrid->rowCount(), 1);
        // Leaves two rows at closing. The second opening runs the same checks and would fail on
        // its row count if rows were carried over.
        dialog_.btnAddNewChart->click();
    };
    qm::gui::ScopedDialogAnswers scope(Pressing(act, false));
    EXPECT_EQ(dialog_.ShowModalFor(widget_), qm::gui::mrCancel);
    EXPECT_EQ(dialog_.CustomGrid->rowCount(), 0);
    EXPECT_EQ(dialog_.ShowModalFor(widget_), qm::gui::mrCancel); // one row again
}

TEST_F(UserDefineDialogTest, DoubleClicksPickColoursWidthsAndStylesOfThinLinesOnly)
{
    TfrmVQChartLine& lines = ChartLineDialog();
    int lineDialogs = 0;
    // The style is picked before the width on purpose: once the width picture is 2, a double click
    // on the style column changes nothing.
    qm::gui::DialogAnswers answers = Pressing([&] {
        emit dialog_.CustomGrid->cellDoubleClicked(0, 1);
        EXPECT_EQ(Cell(0, 1), QString::number(0x123456));
        emit dialog_.CustomGrid->cellDoubleClicked(0, 3); // dash-dot
        // The chosen style index 3 is stored with 4 added, giving 7, whereas a width index is
        // stored as it is.
        EXPECT_EQ(Picture(0, 3), 3 + 4);
        emit dialog_.CustomGrid->cellDoubleClicked(0, 2); // the third width
        EXPECT_EQ(Picture(0, 2), 2);
        emit dialog_.CustomGrid->cellDoubleClicked(0, 3); // a wide line keeps its style
        EXPECT_EQ(Picture(0, 3), 3 + 4);
    });
    answers.color = [](TColor& color) {
        color = 0x123456;
        return true;
    };
    // A copy of the handler from Pressing, taken before modalForm is replaced, so that the new
    // handler can pass dialog_ on to it.
    const auto pressDialog = answers.modalForm;
    // Entered a second time while still running: pressing dialog_ runs the double clicks, and
    // those open the line dialog. It holds references to the locals above, which outlive `scope`
    // because they are declared before it.
    answers.modalForm = [&](qm::gui::Form& form) -> int {
        if (&form != &lines)
            return pressDialog(form);
        // DialogMode 0 asks for a width and gets index 2; otherwise a style is asked for and gets
        // index 3.
        ++lineDialogs;
        (lines.DialogMode == 0 ? lines.LineWeightBox : lines.LinePatternBox)
            ->setCurrentIndex(lines.DialogMode == 0 ? 2 : 3);
        lines.btnOK->click();
        return qm::gui::mrNone;
    };
    qm::gui::ScopedDialogAnswers scope(answers);
    EXPECT_EQ(dialog_.ShowModalFor(widget_), qm::gui::mrOk);
    // Three double clicks went to the width and style columns, but the last one opened no line
    // dialog.
    EXPECT_EQ(lineDialogs, 2);
}

} // namespace
