// The chart's dialogs on a loaded chart widget, offscreen: the candlestick
// search lists the bars where a pattern ends and marks them on the chart, a
// chosen bar file's bars replace the chart's, the auto-save choice is taken
// when confirmed, the other settings change the interval or the last-price
// line, the line dialog hands back the chosen item, and the combination
// dialog sets the tool that draws the chosen shapes together.
#include "charts/Chartcnls.h"
#include "charts/ui/Chartautosave.h"
#include "charts/ui/Chartcnls.h"
#include "charts/ui/Chartcombination.h"
#include "charts/ui/Chartline.h"
#include "charts/ui/Chartothersetting.h"
#include "charts/ui/Filedatabox.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Grid.h"
#include "tests/gui/Chartwidgetsim.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <fstream>
#include <unistd.h>

namespace {

// Drives the chart's dialogs through their own controls and reads the results back from the chart.
// The candlestick search stays open beside the chart, so its tests click it directly. The other
// dialogs are modal: their show call does not return until they close, so a scripted answer is
// installed first and does the clicking from inside that call. A ScopedDialogAnswers holds the
// script, and the objects its lambdas refer to must outlive it.
class ChartDialogsTest : public ChartWidgetTest {
  protected:
    // The listed pattern that ends on the most bars of the loaded chart.
    int BusiestPattern(std::vector<int32_t>& found)
    {
        // Stays 0, with found empty, when no listed pattern ends on a bar, so callers that need
        // results must check found themselves.
        int busiest = 0;
        found.clear();
        // Patterns are numbered from 1 because index 0 of the pattern box is "None"; the number
        // returned can therefore go straight to setCurrentIndex.
        for (int32_t item = 1; item <= kCnlsPatternCount; ++item) {
            std::vector<int32_t> bars = FindCandlePattern(Chart().Graph->Bars, CnlsPatternName(item));
            // The strict comparison keeps the earliest of equal patterns: counts of 3, 5 and 5
            // give pattern 2.
            if (bars.size() > found.size()) {
                found = std::move(bars);
                busiest = item;
            }
        }
        return busiest;
    }
    void Search(TfrmChartCnls& dialog, int item)
    {
        // Callers pass a different item from the one last searched, since Qt reports no index
        // change when the same index is set again and the button is disabled after a search.
        dialog.CnlsPatternBox->setCurrentIndex(item);
        // A failed ASSERT returns from this helper only; the calling test goes on with the search
        // not run.
        ASSERT_TRUE(dialog.btSearch->isEnabled());
        dialog.btSearch->click();
    }
};

TEST_F(ChartDialogsTest, ASearchListsTheFoundBarsAndMarksThemOnTheChart)
{
    TfrmChartCnls dialog;
    dialog.ShowFor(widget_);
    EXPECT_FALSE(dialog.btSearch->isEnabled());
    std::vector<int32_t> found;
    const int item = BusiestPattern(found);
    // Two bars are the least the test needs: the later click on row 2 reads found[1] and must land
    // on another bar than row 1.
    ASSERT_GE(found.size(), 2u);
    Search(dialog, item);
    EXPECT_FALSE(dialog.btSearch->isEnabled());
    const fmBars& bars = Chart().Graph->Bars;
    // Row 0 is the header, so found[i] stands in row i + 1, and three found bars would make four
    // rows.
    ASSERT_EQ(dialog.ReportTbl->RowCount(), int(found.size()) + 1);
    for (size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(dialog.RowBarNumber(int(i) + 1), found[i]);
        EXPECT_EQ(dialog.ReportTbl->Cell(1, int(i) + 1).toStdString(), CnlsBarTime(bars.date.data[found[i]]));
    }

    // A row marks its bar and brings it into view; the header row does nothing.
    dialog.ReportTbl->OnClickCell(1, 1);
    // The header click follows a real one on purpose: the single mark must still be on found[0]
    // afterwards.
    dialog.ReportTbl->OnClickCell(0, 0);
    ASSERT_EQ(Chart().GetCandleMarkCount(), 1);
    EXPECT_EQ(Price().marks.items[0].bar, found[0]);
    Repaint();
    EXPECT_LE(Chart().Graph->Graph.firstBar, found[0]);
    EXPECT_GE(Chart().Graph->Graph.lastBar, found[0]);

    // Mark All marks every bar; a click then moves the first mark only.
    dialog.btMarkAll->click();
    EXPECT_EQ(Chart().GetCandleMarkCount(), int(found.size()));
    // The arguments are column, then row, so this is the second found bar. An unchanged mark count
    // shows that an existing mark was moved and none added.
    dialog.ReportTbl->OnClickCell(0, 2);
    EXPECT_EQ(Price().marks.items[0].bar, found[1]);
    EXPECT_EQ(Chart().GetCandleMarkCount(), int(found.size()));

    // "None" only clears the report, and Mark All then marks nothing.
    Search(dialog, 0);
    // An empty report still has two rows, the header and one blank row, and the blank row answers
    // -1 as its bar number.
    EXPECT_EQ(dialog.ReportTbl->RowCount(), 2);
    EXPECT_EQ(dialog.RowBarNumber(1), -1);
    dialog.btMarkAll->click();
    EXPECT_EQ(Chart().GetCandleMarkCount(), 0);

    Search(dialog, item);
    dialog.btMarkAll->click();
    // Without marks on the chart at this point, the zero expected after Close would prove nothing.
    ASSERT_GT(Chart().GetCandleMarkCount(), 0);
    dialog.Close();
    EXPECT_FALSE(dialog.Visible());
    EXPECT_EQ(Chart().GetCandleMarkCount(), 0);
}

TEST_F(ChartDialogsTest, TheSearchDialogLeavesAClosedChartAlone)
{
    TfrmChartCnls dialog;
    dialog.ShowFor(widget_);
    std::vector<int32_t> found;
    const int item = BusiestPattern(found);
    Search(dialog, item);
    // The chart goes while the dialog is still open and filled with results. The fixture's pointer
    // is cleared as well, since it would otherwise point at a deleted widget.
    delete widget_;
    widget_ = nullptr;
    // The dialog must have dropped its chart by itself; the row click, Mark All and the search
    // that follow then run with no chart to act on.
    EXPECT_EQ(dialog.Window(), nullptr);
    dialog.ReportTbl->OnClickCell(0, 1);
    dialog.btMarkAll->click();
    // Takes a pattern other than the one just searched, so that the box's index really changes:
    // after 5 it picks 1, after 1 it picks 2.
    Search(dialog, item == 1 ? 2 : 1);
    dialog.Close();
    // A search without a chart ends in the same two-row empty report as "None".
    EXPECT_EQ(dialog.ReportTbl->RowCount(), 2);
}

// Adds a bar file on disk to the chart fixture, written afresh for each test, and collects the
// messages the box shows so that a test can tell a quiet load from a refused one.
class BarFileDialogTest : public ChartWidgetTest {
  protected:
    void SetUp() override
    {
        ChartWidgetTest::SetUp();
        // The process number in the name keeps test processes that run at the same time out of
        // each other's folder.
        folder_ = std::filesystem::temp_directory_path() / ("qm_chartdialogs_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
        std::ofstream out(folder_ / "bars.csv", std::ios::binary);
        // Writes one bar a minute from 10:00, the fifth field being the close: 100 for the first
        // bar and 139 for the fortieth.
        for (int i = 0; i < kBars; ++i)
            out << "2024/01/05/10/" << (i < 10 ? "0" : "") << i << "/00; 100.5; 101; 100; " << 100 + i
                << "; 1000\r\n";
    }
    void TearDown() override
    {
        std::filesystem::remove_all(folder_);
        ChartWidgetTest::TearDown();
    }
    // Answers the open-file dialog with the bar file, and the box as a user
    // who does `act` and presses OK.
    qm::gui::DialogAnswers Pressing(TFileDataBox& box, std::function<void()> act)
    {
        qm::gui::DialogAnswers answers;
        answers.file = [this](qm::gui::FileRequest& request) {
            request.fileName = QString::fromStdString((folder_ / "bars.csv").string());
            return true;
        };
        // The box is held by reference and must outlive the installed answers, while act is copied
        // because this lambda is used after Pressing has returned.
        answers.modalForm = [&box, act](qm::gui::Form&) {
            act();
            box.btnOK->click();
            // When OK is refused the box has no mrOk result, and answering mrCancel ends the modal
            // call. A test that gets mrCancel here has seen OK turned down.
            return box.ModalResult() == qm::gui::mrOk ? qm::gui::mrOk : qm::gui::mrCancel;
        };
        answers.messageBox = [this](const qm::gui::MessageBoxRequest& request) {
            messages_.push_back(request.text.toStdString());
            return qm::gui::mrOk;
        };
        return answers;
    }

    // The loop index is written as the minute of the hour, so this must not go above 60.
    static constexpr int kBars = 40;
    std::filesystem::path folder_;
    std::vector<std::string> messages_;
};

TEST_F(BarFileDialogTest, AChosenFilesBarsReplaceTheChartsBars)
{
    TFileDataBox box;
    {
        qm::gui::ScopedDialogAnswers scope(Pressing(box, [&] { box.btnChoose->click(); }));
        ASSERT_EQ(box.ShowModalFor(widget_), qm::gui::mrOk);
    }
    // Only the file's name is shown, although the dialog was answered with the full path.
    EXPECT_EQ(box.txtPath->text().toStdString(), "bars.csv");
    ASSERT_EQ(Chart().Graph->BarCount(), kBars);
    // The last close is 100 + 40 - 1 = 139, which shows that the bars came from the file and in
    // its order.
    EXPECT_DOUBLE_EQ(LastClose(), 100 + kBars - 1);
    EXPECT_EQ(widget_->ScrollBar()->maximum(), kBars + kRightMarginBars);
    EXPECT_FALSE(Repaint().isNull());
    EXPECT_TRUE(messages_.empty());
}

TEST_F(BarFileDialogTest, AFileThatCannotBeReadKeepsTheBoxOpenAndTheChartsBars)
{
    TFileDataBox box;
    qm::gui::ScopedDialogAnswers scope(Pressing(box, [&] { box.btnChoose->click(); }));
    ASSERT_EQ(box.ShowModalFor(widget_), qm::gui::mrOk);
    std::filesystem::remove(folder_ / "bars.csv");
    // The second run chooses no file: the box still holds the path from the first run, and OK
    // tries that path again now that the file is gone.
    qm::gui::ScopedDialogAnswers missing(Pressing(box, [] {}));
    EXPECT_EQ(box.ShowModalFor(widget_), qm::gui::mrCancel);
    // Both runs write to the same list, so exactly one message also shows that the first load
    // raised none.
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_NE(messages_[0].find((folder_ / "bars.csv").string()), std::string::npos) << messages_[0];
    EXPECT_EQ(Chart().Graph->BarCount(), kBars);
}

TEST_F(ChartDialogsTest, TheAutoSaveChoiceIsTakenOnlyWhenConfirmed)
{
    TfrmNewVQChartSetting dialog;
    bool confirm = true;
    bool ticked = false;
    qm::gui::DialogAnswers answers;
    answers.modalForm = [&](qm::gui::Form&) {
        // Read before the click, so it holds the tick the dialog opened with, which is Execute's
        // second argument.
        ticked = dialog.chkAutoSave->isChecked();
        if (confirm)
            dialog.btnConfirm->click();
        // With mrNone the dialog's own state decides what Execute returns: mrOk after the confirm
        // click, mrCancel without it.
        return qm::gui::mrNone; // else closed with the close box
    };
    qm::gui::ScopedDialogAnswers scope(answers);
    EXPECT_EQ(dialog.Execute(0, true), qm::gui::mrOk);
    EXPECT_TRUE(ticked);
    EXPECT_TRUE(dialog.AutoSave);
    EXPECT_EQ(dialog.Caption().toStdString(), GetLangText(txt::AutoSaveChartData));
    // The installed lambda refers to this variable, so changing it is enough to alter the next
    // run.
    confirm = false;
    EXPECT_EQ(dialog.Execute(0, false), qm::gui::mrCancel);
    EXPECT_FALSE(ticked);
    // AutoSave keeps the true of the first run, though the box was opened unticked the second
    // time.
    EXPECT_TRUE(dialog.AutoSave);
}

class OtherSettingsTest : public ChartDialogsTest {
  protected:
    // Opens the dialog in `mode` as a user who does `act` and presses OK.
    int Run(int32_t mode, std::function<void()> act)
    {
        qm::gui::DialogAnswers answers;
        answers.modalForm = [&](qm::gui::Form&) {
            // The period and its unit are noted before act changes them, so they show what the
            // dialog opened with.
            shownPeriod_ = dialog_.txtPeriod->text().toStdString();
            shownInMinutes_ = dialog_.tbMinute->isChecked();
            act();
            dialog_.btnOK->click();
            // A period that is turned down leaves the result unset, which is passed on as mrCancel
            // to end the modal call.
            return dialog_.ModalResult() == qm::gui::mrOk ? qm::gui::mrOk : qm::gui::mrCancel;
        };
        qm::gui::ScopedDialogAnswers scope(answers);
        return dialog_.ShowModalFor(widget_, mode);
    }
    void Type(bool seconds, const char* number)
    {
        (seconds ? dialog_.tbSecond : dialog_.tbMinute)->click();
        dialog_.txtPeriod->setText(QString::fromUtf8(number));
    }

    TfrmVQChartOtherSetting dialog_;
    std::string shownPeriod_;
    bool shownInMinutes_ = false;
};

TEST_F(OtherSettingsTest, ACheckedPeriodBecomesTheChartsInterval)
{
    // Seconds must be a multiple of 5, so 12 is refused: the title turns into the error text, the
    // field is emptied and the chart starts no load.
    EXPECT_EQ(Run(1, [&] { Type(true, "12"); }), qm::gui::mrCancel);
    EXPECT_EQ(shownPeriod_, "1");
    EXPECT_TRUE(shownInMinutes_);
    EXPECT_EQ(dialog_.lblPeriodTitle->text().toStdString(),
              std::string(GetLangText(txt::InputError)) + " > " + GetLangText(txt::SecondsEnterMultipleOf5));
    EXPECT_TRUE(dialog_.txtPeriod->text().isEmpty());
    EXPECT_EQ(Chart().LoadState, ChartLoadState::Idle);

    // 61 is one past the largest number of minutes, and the title names the allowed range.
    EXPECT_EQ(Run(1, [&] { Type(false, "61"); }), qm::gui::mrCancel);
    EXPECT_EQ(dialog_.lblPeriodTitle->text().toStdString(),
              std::string(GetLangText(txt::InputError)) + " : (1-60)");

    // 15 seconds passes the check. The value is looked for in ReqInterval, the interval asked for,
    // and it is held in seconds.
    EXPECT_EQ(Run(1, [&] { Type(true, "15"); }), qm::gui::mrOk);
    EXPECT_EQ(Chart().ReqInterval, 15);
}

TEST_F(OtherSettingsTest, TheLastPriceLinesLookChangesOnlyWhileItIsShown)
{
    const int32_t remembered = Chart().Graph->TickLineColor;
    // While the line is hidden the dialog opens with colour 0 and no width chosen. OK must not
    // write these over the chart's remembered colour, nor take the pattern picked here.
    EXPECT_EQ(Run(0,
                  [&] {
                      EXPECT_EQ(dialog_.LineColor(), 0);
                      EXPECT_EQ(dialog_.cbeLineWidth->currentIndex(), -1);
                      EXPECT_EQ(dialog_.cbeLinePattern->currentIndex(), 0);
                      dialog_.cbeLinePattern->setCurrentIndex(2);
                  }),
              qm::gui::mrOk);
    EXPECT_EQ(Chart().Graph->TickLineColor, remembered);
    EXPECT_EQ(Chart().Graph->TickLineType, 1);

    Chart().ShowTickLine(true);
    EXPECT_EQ(Run(0,
                  [&] {
                      EXPECT_EQ(dialog_.LineColor(), remembered);
                      dialog_.cbeLineWidth->setCurrentIndex(2);
                      dialog_.cbeLinePattern->setCurrentIndex(2);
                  }),
              qm::gui::mrOk);
    int32_t color = 0, width = 0, penStyle = 0;
    ASSERT_EQ(Chart().GetLastPriceLineStyle(color, width, penStyle), 0);
    EXPECT_EQ(color, remembered);
    // The width is the chosen index plus one, so index 2 gives 3 pixels, while the pattern index
    // is used as the pen style unchanged.
    EXPECT_EQ(width, 3);
    EXPECT_EQ(penStyle, 2);
}

TEST(ChartLineDialog, OKTakesTheChosenItemOfTheModesListOnly)
{
    TfrmVQChartLine dialog;
    qm::gui::DialogAnswers answers;
    int32_t preselected = -1;
    answers.modalForm = [&](qm::gui::Form&) {
        // Mode 0 offers the line widths and mode 1 the patterns; the second argument of
        // ShowModalFor is the item selected at opening.
        QComboBox* shown = dialog.DialogMode == 0 ? dialog.LineWeightBox : dialog.LinePatternBox;
        EXPECT_TRUE(shown->isVisible());
        preselected = shown->currentIndex();
        shown->setCurrentIndex(4);
        dialog.btnOK->click();
        return qm::gui::mrNone;
    };
    qm::gui::ScopedDialogAnswers scope(answers);
    EXPECT_EQ(dialog.ShowModalFor(0, 2), qm::gui::mrOk);
    EXPECT_EQ(preselected, 2);
    EXPECT_EQ(dialog.LineWidthIndex, 4);
    // The first run was in width mode, so the pattern index keeps its starting value.
    EXPECT_EQ(dialog.LinePatternIndex, 0);
    EXPECT_EQ(dialog.ShowModalFor(1, 3), qm::gui::mrOk);
    EXPECT_EQ(preselected, 3);
    EXPECT_EQ(dialog.LinePatternIndex, 4);
    EXPECT_EQ(dialog.LineWidthIndex, 4);
}

TEST_F(ChartDialogsTest, TheCombinationDialogSetsTheToolOfTheCheckedShapes)
{
    TfrmCombinationShape dialog;
    const auto run = [&](bool fibonacci, bool zones, bool fan, bool ok) {
        qm::gui::DialogAnswers answers;
        answers.modalForm = [&](qm::gui::Form&) {
            // All three boxes are set on each run because the one dialog serves every run and
            // could still carry earlier ticks.
            dialog.ChkBoxFibo->setChecked(fibonacci);
            dialog.ChkBoxFiboTime->setChecked(zones);
            dialog.ChkBoxGannfan->setChecked(fan);
            (ok ? dialog.btnOK : dialog.btnCancel)->click();
            return dialog.ModalResult() == qm::gui::mrOk ? qm::gui::mrOk : qm::gui::mrCancel;
        };
        qm::gui::ScopedDialogAnswers scope(answers);
        return dialog.ShowModalFor(widget_);
    };
    ASSERT_EQ(run(true, true, true, true), qm::gui::mrOk);
    EXPECT_EQ(dialog.Caption().toStdString(), GetLangText(txt::Tool));
    EXPECT_EQ(dialog.ChkBoxGannfan->text().toStdString(), GetLangText(txt::GannFan));
    ASSERT_EQ(Chart().Graph->DrawMode, kDrawGannFibonacciFibTime);

    // The chosen shapes are drawn together with the pointer.
    const int32_t last = Chart().Graph->BarCount() - 1;
    const double close = LastClose();
    // Draws from 40 to 30 bars before the last one, rising by 2, so both ends lie on loaded bars.
    Drag(At(last - 40.0, close), At(last - 30.0, close + 2));
    ASSERT_EQ(Chart().Graph->Combinations(0).size(), 1u);
    const TVQChartCombinationShape& shape = Chart().Graph->Combinations(0)[0];
    EXPECT_EQ(shape.Kind, kDrawGannFibonacciFibTime);
    EXPECT_EQ(shape.LineCount, kFibonacciLevels);
    EXPECT_GT(shape.ShapeCount, kGannFanShapes + 1) << "with its time zones";
    // The tool is used up by one drawing, after which the chart goes back to selecting.
    EXPECT_EQ(Chart().Graph->DrawMode, kDrawSelect);

    // Cancel changes no tool; OK with no box checked is the select tool.
    Chart().SetDrawMode(kDrawSegment);
    // Two boxes are ticked before Cancel, so the segment tool could only survive if the ticks were
    // ignored.
    EXPECT_EQ(run(false, true, true, false), qm::gui::mrCancel);
    EXPECT_EQ(Chart().Graph->DrawMode, kDrawSegment);
    EXPECT_EQ(run(false, false, false, true), qm::gui::mrOk);
    EXPECT_EQ(Chart().Graph->DrawMode, kDrawSelect);
}

} // namespace
