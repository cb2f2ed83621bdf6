// The chart settings dialog on a loaded chart widget, offscreen: an
// indicator added with a changed period is drawn and kept with the chart's
// settings, the lines of a double-clicked indicator are changed (a dashed
// style making them thin), and Cancel or a step that is no number leaves
// the chart as it was.
#include "charts/ui/Chartline.h"
#include "charts/ui/Chartsettingbox.h"
#include "core/Langtext.h"
#include "platform/gui/Dialogs.h"
#include "tests/gui/Chartwidgetsim.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

namespace {

class ChartSettingBoxTest : public ChartWidgetTest {
  protected:
    // Runs `command` as a user who does `act` in the settings dialog; the
    // line dialog, when it opens, picks `lineItem`.
    int Run(const std::function<int()>& command, const std::function<void(TfrmChartSettingBox&)>& act)
    {
        qm::gui::DialogAnswers answers;
        answers.modalForm = [&](qm::gui::Form& form) -> int {
            if (&form == &ChartLineDialog()) {
                TfrmVQChartLine& line = ChartLineDialog();
                (line.DialogMode == 0 ? line.LineWeightBox : line.LinePatternBox)->setCurrentIndex(lineItem_);
                line.btnOK->click();
                return line.ModalResult();
            }
            TfrmChartSettingBox& box = ChartSettingDialog();
            act(box);
            return box.ModalResult() == qm::gui::mrOk ? qm::gui::mrOk : qm::gui::mrCancel;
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
        QTableWidgetItem* item = box.tblChartSetting->item(row, box.Grid().ColumnOf(column));
        ASSERT_TRUE(item);
        ASSERT_TRUE(item->flags() & Qt::ItemIsEditable);
        item->setText(QString::fromUtf8(text));
    }
    const TVQChartData* Line(TNewVQChart& chart, int32_t subwin, int32_t id) const
    {
        for (const TVQChartData& r : chart.Graph->ChartData(subwin))
            if (r.ChartType == id)
                return &r;
        return nullptr;
    }

    int lineItem_ = 0;
    std::vector<std::string> messages_;
};

TEST_F(ChartSettingBoxTest, AnAddedIndicatorIsDrawnAndKeptWithTheChartsSettings)
{
    const int32_t subwins = Chart().Graph->SubwinCount();
    const QImage before = Repaint();
    EXPECT_EQ(Run([&] { return Chart().ChartCommand(kIndRSI, true, 3); },
                  [&](TfrmChartSettingBox& box) {
                      EXPECT_EQ(box.windowTitle().toStdString(), GetLangText(1955));
                      EXPECT_TRUE(box.pnlSubwinSelect->isVisibleTo(&box));
                      EXPECT_FALSE(box.pnlSettingsPrice->isVisibleTo(&box));
                      EXPECT_EQ(box.cbxSetPosition->currentIndex(), subwins);
                      EXPECT_EQ(box.tblChartSetting->horizontalHeaderItem(1)->text().toStdString(),
                                GetLangText(1999));
                      Type(box, 0, TSettingColumn::Parameter, "5");
                      box.btnConfirm->click();
                  }),
              qm::gui::mrOk);
    ASSERT_EQ(Chart().Graph->SubwinCount(), subwins + 1);
    const TVQChartData* rsi = Line(Chart(), subwins, kIndRSI);
    ASSERT_TRUE(rsi);
    EXPECT_EQ(rsi->ChartPeriod, 5);
    EXPECT_NE(Repaint(), before);
    // The dialog closes with its grid emptied.
    EXPECT_EQ(ChartSettingDialog().tblChartSetting->item(0, 0), nullptr);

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
    const int32_t chartNo = first->ChartNo;
    const int32_t lines = Chart().Graph->CountIndicatorCharts(kIndSMA, 0);
    Chart().Graph->SelectedKind = kSelectIndicator;
    Chart().Graph->SelectedSubwin = 0;
    Chart().Graph->SelectedIndex = chartNo;
    Run(
        [&] {
            Chart().OnImageDblClick();
            return 0;
        },
        [&](TfrmChartSettingBox& box) {
            EXPECT_FALSE(box.pnlSubwinSelect->isVisibleTo(&box));
            EXPECT_TRUE(box.pnlSettingsPrice->isVisibleTo(&box));
            EXPECT_EQ(box.tblChartSetting->rowCount(), lines);
            const int weight = box.Grid().ColumnOf(TSettingColumn::LineWeight);
            const int pattern = box.Grid().ColumnOf(TSettingColumn::LinePattern);
            lineItem_ = 2; // three pixels wide
            emit box.tblChartSetting->cellDoubleClicked(0, weight);
            EXPECT_EQ(box.Grid().Cell(0, TSettingColumn::LineWeight), "2");
            lineItem_ = 1; // dash
            emit box.tblChartSetting->cellDoubleClicked(0, pattern);
            EXPECT_EQ(box.Grid().Cell(0, TSettingColumn::LinePattern), "5");
            EXPECT_EQ(box.Grid().Cell(0, TSettingColumn::LineWeight), "0");
            Type(box, 0, TSettingColumn::Parameter, "7");
            box.pricecombox->setCurrentIndex(1);
            box.btnConfirm->click();
        });
    const TVQChartData* changed = Line(Chart(), 0, kIndSMA);
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->ChartPeriod, 7);
    EXPECT_EQ(changed->Pattern, 1);
    EXPECT_EQ(changed->Weight, 1);
    EXPECT_EQ(Chart().MAPriceType, 1);
    EXPECT_EQ(Chart().Graph->CountIndicatorCharts(kIndSMA, 0), lines);
}

TEST_F(ChartSettingBoxTest, CancelAndAStepThatIsNoNumberLeaveTheChartAsItWas)
{
    const int32_t subwins = Chart().Graph->SubwinCount();
    EXPECT_EQ(Run([&] { return Chart().ChartCommand(kIndSAR, true, 3); },
                  [&](TfrmChartSettingBox& box) {
                      Type(box, 0, TSettingColumn::Step, "fast");
                      box.btnConfirm->click();
                      EXPECT_EQ(box.ModalResult(), 0); // still open
                      box.btnCancel->click();
                  }),
              qm::gui::mrCancel);
    EXPECT_EQ(messages_, std::vector<std::string>{GetLangText(2002)});
    EXPECT_EQ(Chart().Graph->SubwinCount(), subwins);
}

} // namespace
