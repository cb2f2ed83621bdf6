// The chart settings dialog on a loaded chart widget, offscreen: an
// indicator added with a changed period is drawn and kept with the chart's
// settings, the lines of a double-clicked indicator are changed (a dashed
// style making them thin), and Cancel or a step that is no number leaves
// the chart as it was.
#include "charts/ui/Chartline.h"
#include "charts/ui/Chartsettingbox.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "platform/gui/Dialogs.h"
#include "tests/gui/Chartwidgetsim.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

namespace {

// Runs the settings dialog inside the chart command that opens it, then compares the chart with
// its state before. Run installs one answer for both the settings dialog and the line dialog
// opened from its grid. The test's act works the controls while the command is still waiting, and
// the dialog's result comes back as the command's. lineItem_ and pickedColor_ feed the nested
// dialogs: the colour must be set before Run, the line item at the latest before the cell is
// double-clicked.
class ChartSettingBoxTest : public ChartWidgetTest {
  protected:
    // Runs `command` as a user who does `act` in the settings dialog; the
    // line dialog, when it opens, picks `lineItem`.
    int Run(const std::function<int()>& command, const std::function<void(TfrmChartSettingBox&)>& act)
    {
        qm::gui::DialogAnswers answers;
        answers.modalForm = [&](qm::gui::Form& form) -> int {
            // The line dialog opens while the settings dialog's answer is still running, so this
            // lambda is entered a second time; the form's address tells which dialog is asking.
            if (&form == &ChartLineDialog()) {
                TfrmVQChartLine& line = ChartLineDialog();
                (line.DialogMode == 0 ? line.LineWeightBox : line.LinePatternBox)->setCurrentIndex(lineItem_);
                line.btnOK->click();
                return line.ModalResult();
            }
            TfrmChartSettingBox& box = ChartSettingDialog();
            act(box);
            // A dialog still open after act has result 0, which also becomes mrCancel, so an act
            // that confirms nothing closes the dialog without taking its values.
            return box.ModalResult() == qm::gui::mrOk ? qm::gui::mrOk : qm::gui::mrCancel;
        };
        // Decided once per Run: a colour put into pickedColor_ later, from inside act, would find
        // no colour answer installed if it was -1 at this point.
        if (pickedColor_ >= 0)
            answers.color = [this](TColor& color) {
                color = pickedColor_;
                return true;
            };
        answers.messageBox = [&](const qm::gui::MessageBoxRequest& request) -> int {
            messages_.push_back(request.text.toStdString());
            return qm::gui::mrOk;
        };
        qm::gui::ScopedDialogAnswers scope(answers);
        return command();
    }
    static void Type(TfrmChartSettingBox& box, int32_t row, TSettingColumn column, const char* text)
    {
        // The column is looked up by its meaning, since its position in the grid is the grid's own
        // affair.
        QTableWidgetItem* item = box.tblChartSetting->item(row, box.Grid().ColumnOf(column));
        ASSERT_TRUE(item);
        // setText would change even a read-only cell, so this check makes sure a user could have
        // typed here too.
        ASSERT_TRUE(item->flags() & Qt::ItemIsEditable);
        item->setText(QString::fromUtf8(text));
    }
    const TVQChartData* Line(TNewVQChart& chart, int32_t subwin, int32_t id) const
    {
        // Finds the first line of the indicator in the subwindow, or null if it has none. Look it
        // up again after a dialog has changed the chart instead of keeping the old pointer.
        for (const TVQChartData& r : chart.Graph->ChartData(subwin))
            if (r.ChartType == id)
                return &r;
        return nullptr;
    }

    int lineItem_ = 0;
    // The colour dialog's answer; -1 leaves it unanswered.
    TColor pickedColor_ = -1;
    std::vector<std::string> messages_;
};

TEST_F(ChartSettingBoxTest, AnAddedIndicatorIsDrawnAndKeptWithTheChartsSettings)
{
    // Subwindows count from 0, so the old count is also the index of the one about to be added:
    // with 2 present, the new one is number 2.
    const int32_t subwins = Chart().Graph->SubwinCount();
    const QImage before = Repaint();
    EXPECT_EQ(Run([&] { return Chart().ChartCommand(kIndRSI, true, 3); },
                  [&](TfrmChartSettingBox& box) {
                      EXPECT_EQ(box.windowTitle().toStdString(), GetLangText(txt::Rsi));
                      EXPECT_TRUE(box.pnlSubwinSelect->isVisibleTo(&box));
                      EXPECT_FALSE(box.pnlSettingsPrice->isVisibleTo(&box));
                      // The position box already points at a new subwindow below the existing
                      // ones.
                      EXPECT_EQ(box.cbxSetPosition->currentIndex(), subwins);
                      EXPECT_EQ(box.tblChartSetting->horizontalHeaderItem(1)->text().toStdString(),
                                GetLangText(txt::ChartSettingPeriod));
                      Type(box, 0, TSettingColumn::Parameter, "5");
                      box.btnConfirm->click();
                  }),
              qm::gui::mrOk);
    ASSERT_EQ(Chart().Graph->SubwinCount(), subwins + 1);
    // The indicator must be in the added subwindow with the typed period of 5, not the default
    // one.
    const TVQChartData* rsi = Line(Chart(), subwins, kIndRSI);
    ASSERT_TRUE(rsi);
    EXPECT_EQ(rsi->ChartPeriod, 5);
    EXPECT_NE(Repaint(), before);
    // The dialog closes with its grid emptied.
    EXPECT_EQ(ChartSettingDialog().tblChartSetting->item(0, 0), nullptr);

    // Saves and reopens through the same settings object, so the second chart can only have the
    // period of 5 from what the first one wrote.
    TRegIniFile ini{"Software\\quelmont\\User\\U1"};
    Chart().SaveSettings(ini, kChartSection);
    TChartWidget* restored = OpenChart(&ini);
    ASSERT_TRUE(restored);
    const TVQChartData* kept = Line(restored->Chart(), subwins, kIndRSI);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->ChartPeriod, 5);
}

TEST_F(ChartSettingBoxTest, ADoubleClickedIndicatorsLinesChangeAndADashMakesThemThin)
{
    const TVQChartData* first = Line(Chart(), 0, kIndSMA);
    ASSERT_TRUE(first);
    // Copied out while the pointer is fresh; the dialog will change the line it points to.
    const int32_t chartNo = first->ChartNo;
    const int32_t lines = Chart().Graph->CountIndicatorCharts(kIndSMA, 0);
    // These three fields stand in for a click on the line: the double click opens the settings of
    // whatever is selected.
    Chart().Graph->SelectedKind = kSelectIndicator;
    Chart().Graph->SelectedSubwin = 0;
    Chart().Graph->SelectedIndex = chartNo;
    Run(
        [&] {
            Chart().OnImageDblClick();
            // The double click gives no result to pass on, so Run's return value means nothing
            // here and is not checked.
            return 0;
        },
        [&](TfrmChartSettingBox& box) {
            EXPECT_FALSE(box.pnlSubwinSelect->isVisibleTo(&box));
            EXPECT_TRUE(box.pnlSettingsPrice->isVisibleTo(&box));
            // An indicator with several lines is edited as a whole, one row for each of its lines.
            EXPECT_EQ(box.tblChartSetting->rowCount(), lines);
            const int weight = box.Grid().ColumnOf(TSettingColumn::LineWeight);
            const int pattern = box.Grid().ColumnOf(TSettingColumn::LinePattern);
            lineItem_ = 2; // three pixels wide
            // The line dialog opens and closes within this emit, so the cell can be read on the
            // next line.
            emit box.tblChartSetting->cellDoubleClicked(0, weight);
            EXPECT_EQ(box.Grid().Cell(0, TSettingColumn::LineWeight), "2");
            lineItem_ = 1; // dash
            emit box.tblChartSetting->cellDoubleClicked(0, pattern);
            EXPECT_EQ(box.Grid().Cell(0, TSettingColumn::LinePattern), "5");
            // Choosing the dash puts the width back to index 0 and so undoes the three pixels
            // picked just before.
            EXPECT_EQ(box.Grid().Cell(0, TSettingColumn::LineWeight), "0");
            Type(box, 0, TSettingColumn::Parameter, "7");
            box.pricecombox->setCurrentIndex(1);
            box.btnConfirm->click();
        });
    const TVQChartData* changed = Line(Chart(), 0, kIndSMA);
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->ChartPeriod, 7);
    EXPECT_EQ(changed->Pattern, 1);
    // Index 0 means one pixel, so the dash ends up thin on the chart as well as in the grid.
    EXPECT_EQ(changed->Weight, 1);
    EXPECT_EQ(Chart().MAPriceType, 1);
    // The same number of lines as before shows that they were changed in place and not added a
    // second time.
    EXPECT_EQ(Chart().Graph->CountIndicatorCharts(kIndSMA, 0), lines);
}

TEST_F(ChartSettingBoxTest, CancelAndAStepThatIsNoNumberLeaveTheChartAsItWas)
{
    const int32_t subwins = Chart().Graph->SubwinCount();
    EXPECT_EQ(Run([&] { return Chart().ChartCommand(kIndSAR, true, 3); },
                  [&](TfrmChartSettingBox& box) {
                      // A step must be a number, so confirming this text shows the input error and
                      // leaves the dialog open for Cancel.
                      Type(box, 0, TSettingColumn::Step, "fast");
                      box.btnConfirm->click();
                      EXPECT_EQ(box.ModalResult(), 0); // still open
                      box.btnCancel->click();
                  }),
              qm::gui::mrCancel);
    // Comparing the whole list also shows that Cancel adds no message of its own.
    EXPECT_EQ(messages_, std::vector<std::string>{GetLangText(txt::InputError)});
    EXPECT_EQ(Chart().Graph->SubwinCount(), subwins);
}

TEST_F(ChartSettingBoxTest, AMainChartSettingTakesEffectAndIsKeptWithTheChartsSettings)
{
    // Has to be set before Run, which installs the colour answer only for a value of 0 or more.
    pickedColor_ = 0xFFFFFF;
    TChartSettings price;
    ASSERT_EQ(Chart().Graph->GetChartSettings(0, 0, price), 0);
    const int32_t style = price.style;
    const auto property = [&](TfrmChartSettingBox& box) {
        EXPECT_EQ(box.windowTitle().toStdString(), GetLangText(txt::MainChart));
        EXPECT_TRUE(box.PageControl1->isVisibleTo(&box));
        EXPECT_FALSE(box.pnlTop->isVisibleTo(&box));
        EXPECT_EQ(box.PageControl1->tabText(2).toStdString(), GetLangText(txt::Property));
        box.PageControl1->setCurrentIndex(2);
        // The click opens the colour dialog, which is answered with white before click returns.
        box.bgcpanel->click();
        box.xgridcheck->setChecked(true);
        // A dashed grid forces the width back to index 0 and locks its box; returning to index 0
        // of the style box unlocks it, and only then can a width be picked.
        box.gridComboBoxEx1->setCurrentIndex(1); // a dashed grid is one pixel wide
        EXPECT_EQ(box.gridComboBoxEx2->currentIndex(), 0);
        EXPECT_FALSE(box.gridComboBoxEx2->isEnabled());
        box.gridComboBoxEx1->setCurrentIndex(0);
        EXPECT_TRUE(box.gridComboBoxEx2->isEnabled());
        box.gridComboBoxEx2->setCurrentIndex(2);
        // Page 2 is the one showing when Confirm is pressed, and only that page's values are
        // taken, so the price style must come out unchanged.
        box.cbxMainStyle->setCurrentIndex(style == fmStyleLine ? 0 : 1); // on another page: dropped
        box.btnConfirm->click();
    };
    const QImage before = Repaint();
    ASSERT_EQ(Run([&] { return Chart().ChartCommand(kIndPrice, false, 3); }, property), qm::gui::mrOk);
    EXPECT_EQ(Chart().Graph->GetBackgroundColor(), 0xFFFFFF);
    // Width index 2 gives a 3 pixel grid, and style index 0 is stored as 0.
    EXPECT_EQ(Chart().Graph->Graph.vGridWidth, 3);
    EXPECT_EQ(Chart().Graph->Graph.vGridStyle, 0);
    ASSERT_EQ(Chart().Graph->GetChartSettings(0, 0, price), 0);
    EXPECT_EQ(price.style, style);
    EXPECT_NE(Repaint(), before);

    TRegIniFile ini{"Software\\quelmont\\User\\U1"};
    Chart().SaveSettings(ini, kChartSection);
    TChartWidget* restored = OpenChart(&ini);
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->Chart().Graph->GetBackgroundColor(), 0xFFFFFF);
    EXPECT_EQ(restored->Chart().Graph->Graph.vGridWidth, 3);

    // A period outside 1..60 keeps the dialog open and the interval.
    const int32_t interval = Chart().Interval;
    EXPECT_EQ(Run([&] { return Chart().ChartCommand(kIndPrice, false, 3); },
                  [&](TfrmChartSettingBox& box) {
                      // The period is on page 1, which has to be the current page for Confirm to
                      // look at it.
                      box.PageControl1->setCurrentIndex(1);
                      box.txtPeriod->setText(QStringLiteral("61"));
                      box.btnConfirm->click();
                  }),
              qm::gui::mrCancel);
    EXPECT_EQ(Chart().Interval, interval);
}

TEST_F(ChartSettingBoxTest, ADrawnObjectsPageChangesItsLookAndPoints)
{
    const int32_t last = Chart().Graph->BarCount() - 1;
    const double close = LastClose();
    Chart().SetDrawMode(kDrawSegment);
    // Both ends are drawn at the last close, from 40 to 30 bars before the last bar.
    Drag(At(last - 40.0, close), At(last - 30.0, close));
    // A new shape goes to the end of the list; with none drawn this would be -1, which the next
    // check catches.
    const int32_t segment = Price().shapes.count - 1;
    ASSERT_GE(segment, 0);
    Chart().Graph->SelectedSubwin = 0;
    Chart().Graph->SelectedIndex = segment;
    Chart().Graph->SelectedKind = kSelectShape;
    // Kept by value, to compare with the shape after its emptied field has been confirmed.
    const double y2 = Price().shapes.items[segment].y2;
    pickedColor_ = 0x00FF00;
    EXPECT_EQ(Run([&] { return Chart().ChartCommand(kSelectShape, false, 3); },
                  [&](TfrmChartSettingBox& box) {
                      EXPECT_TRUE(box.pnlShape->isVisibleTo(&box));
                      EXPECT_FALSE(box.PageControl1->isVisibleTo(&box));
                      EXPECT_TRUE(box.txtRight->isVisibleTo(&box));
                      // The field shows the last bar in view, not the last bar loaded.
                      EXPECT_EQ(box.maxVol->text().toInt(), Chart().Graph->Graph.lastBar);
                      box.pnlColor->click();
                      box.cmbWidth->setCurrentIndex(2);
                      // Moves the right end 10 bars on, from last - 30 to last - 20.
                      box.txtRight->setText(QString::number(last - 20));
                      box.txtBottom->clear(); // an emptied field keeps the value
                      box.btnConfirm->click();
                  }),
              qm::gui::mrOk);
    // Taken from the list after the dialog has closed, so it shows the shape as it now stands.
    const fmShape& s = Price().shapes.items[segment];
    EXPECT_EQ(s.color, 0x00FF00);
    EXPECT_EQ(s.width, 3);
    EXPECT_EQ(s.x2, last - 20);
    EXPECT_EQ(s.y2, y2);

    // A horizontal line shows only its value, with the chart's decimals.
    Chart().SetDrawMode(kDrawHorLine);
    // Press and release at the same point are enough, as a horizontal line needs only a price.
    Drag(At(last - 10.0, close), At(last - 10.0, close));
    Chart().Graph->SelectedSubwin = 0;
    Chart().Graph->SelectedIndex = Price().lines.count - 1;
    Chart().Graph->SelectedKind = kSelectHorLine;
    // Nothing is confirmed here: the act only reads the fields, and Run then answers mrCancel.
    Run([&] { return Chart().ChartCommand(kSelectHorLine, false, 3); },
        [&](TfrmChartSettingBox& box) {
            EXPECT_EQ(box.lblPos->text().toStdString(), GetLangText(txt::LineValue));
            EXPECT_FALSE(box.txtLeft->isVisibleTo(&box));
            EXPECT_FALSE(box.txtBottom->isVisibleTo(&box));
            const QString value = box.txtTop->text();
            const int dot = value.indexOf(QLatin1Char('.'));
            // Counts the digits after the point: "101.25" has 6 characters with the point at 3,
            // giving 6 - 3 - 1 = 2. A value without a point counts as 0 decimals.
            EXPECT_EQ(dot < 0 ? 0 : value.size() - dot - 1, Chart().Decimals) << value.toStdString();
        });
}

} // namespace
