// The chart's commands: which settings dialog each id opens and when, the
// refresh that follows OK only, the picture's file name, the day lines
// and the controller's own settings values.
#include "charts/Chartportkit.h"
#include "charts/Newvqchart.h"

#include "base/registry/Reginifile.h"
#include "base/registry/Regtestdir.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr time_t kChartcommandsTen = 1765677600; // 2025-12-14 10:00:00 in Hong Kong

// What a command opened: "indicator id/isNew/field", "object kind" or
// "tickline".
class ChartCommandTest : public ::testing::Test {
  protected:
    // Also called from inside a test to put back hooks that it removed. Every dialog hook notes
    // its call and returns `answer`, so a test chooses how the dialog was closed: 1 is OK, which
    // alone leads to a refresh.
    void SetUp() override
    {
        chart.Init();
        chart.OnRefresh = [this](bool full) { refreshes.push_back(full); };
        chart.OnExecuteIndicator = [this](int32_t id, bool isNew, int32_t field) {
            opened.push_back("indicator " + std::to_string(id) + "/" + std::to_string(isNew) + "/" +
                             std::to_string(field));
            return answer;
        };
        chart.OnExecuteObject = [this](int32_t kind) {
            opened.push_back("object " + std::to_string(kind));
            return answer;
        };
        chart.OnLastPriceLineSettings = [this] {
            opened.push_back("tickline");
            return answer;
        };
    }
    void ShowBars()
    {
        // 100 bars one minute apart. They must be there before AddBaseChart, and the base chart
        // before any command, since ChartCommand does nothing until it has been added.
        for (int32_t i = 0; i < 100; ++i)
            chart.Graph->SetBar(i, 100, 110, 90, 100 + (i % 10), 10 + i,
                                ChartTimeToDate(kChartcommandsTen + 60 * i), 0);
        chart.Graph->ResizeBars(100);
        chart.Graph->AddBaseChart(2, 5); // volume, MACD and five averages
    }
    // Selects chart 1 of the price sub-window: the first of five SMA lines.
    void SelectAverage()
    {
        chart.Graph->SelectedKind = kSelectIndicator;
        chart.Graph->SelectedSubwin = 0;
        chart.Graph->SelectedIndex = 1;
    }

    TNewVQChart chart{std::make_unique<qm::test::NoChartPort>()};
    std::vector<std::string> opened;
    std::vector<bool> refreshes;
    int answer = 1;
};

TEST_F(ChartCommandTest, EachIdOpensItsDialogAndOkRefreshes)
{
    struct Case {
        int32_t id;
        bool isNew;
        bool selected;
        int32_t hollow;
        const char* opened; // "" nothing
        bool full;
    };
    // The price chart, and the volume chart while the candle mode is -1, get field 3 whatever the
    // caller passes; other indicators get the caller's 0. A change needs a selected indicator, a
    // new one does not, hence the two kIndEMA rows. Id 47 opens nothing for another reason than
    // its neighbours: it goes to the order, not to a dialog.
    const Case cases[] = {
        {kIndPrice, false, false, -1, "indicator 1/0/3", true},
        {kIndVolume, false, false, -1, "indicator 2/0/3", false},
        // With filled bars the volume chart counts as any indicator.
        {kIndVolume, false, false, 1, "", false},
        {kIndVolume, true, false, 1, "indicator 2/1/0", false},
        {kIndEMA, true, false, -1, "indicator 5/1/0", false},
        {kIndEMA, false, false, -1, "", false},
        {kIndSMA, false, true, -1, "indicator 3/0/0", false},
        {kIndRSI, false, true, -1, "indicator 6/0/0", false},
        {21, true, true, -1, "", false},
        {20, true, false, -1, "", false},
        {kSelectFibTime, false, false, -1, "", false},
        {43, false, false, -1, "", false},
        {47, false, false, -1, "", false},
        {48, false, false, -1, "", false},
        {kSelectTickLine, false, false, -1, "tickline", false},
        {kSelectHorLine, false, false, -1, "object 34", false},
        {kSelectShape, false, false, -1, "object 31", false},
    };
    ShowBars();
    for (const Case& c : cases) {
        opened.clear();
        refreshes.clear();
        // All cases share one chart, so the selection and the candle mode are set again for each;
        // otherwise a case would depend on the one before it.
        chart.Graph->SelectedKind = -1;
        if (c.selected)
            SelectAverage();
        // Written straight into the field, because the chart's own SetHollowBar would add a
        // refresh to the record.
        chart.Graph->Graph.candleMode = c.hollow;
        const int result = chart.ChartCommand(c.id, c.isNew, 0);
        const std::string what = std::to_string(c.id) + (c.isNew ? " new" : " change");
        if (*c.opened == 0) {
            EXPECT_EQ(result, 0) << what;
            // The text after << is built only when the check fails, so front() is not called on an
            // empty list.
            EXPECT_TRUE(opened.empty()) << what << ": " << opened.front();
            EXPECT_TRUE(refreshes.empty()) << what;
            continue;
        }
        EXPECT_EQ(result, 1) << what;
        EXPECT_EQ(opened, std::vector<std::string>{c.opened}) << what;
        EXPECT_EQ(refreshes, std::vector<bool>{c.full}) << what;
    }
}

TEST_F(ChartCommandTest, NothingOpensBeforeThePriceChartOrWithoutTheDialogAndCancelKeepsTheChart)
{
    // No bars and no base chart yet, so the command gives up before any hook is called.
    EXPECT_EQ(chart.ChartCommand(kIndRSI, true, 3), 0);
    ShowBars();
    // The indicator hook is the gate for every command: without it even the tick line, which has a
    // hook of its own, opens nothing.
    chart.OnExecuteIndicator = nullptr;
    EXPECT_EQ(chart.ChartCommand(kSelectTickLine, false, 3), 0);
    EXPECT_TRUE(opened.empty());

    // Puts the removed hook back. The answer 2 is then handed on to the caller, but as it is not 1
    // the chart is not refreshed.
    SetUp();
    ShowBars();
    answer = 2;
    EXPECT_EQ(chart.ChartCommand(kIndRSI, true, 3), 2);
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_TRUE(refreshes.empty());
}

TEST_F(ChartCommandTest, ADoubleClickOpensTheSettingsOfWhatIsSelected)
{
    ShowBars();
    SelectAverage();
    chart.OnImageDblClick();
    // The double click asks for a change, not a new indicator, and passes field 3, hence "3/0/3"
    // for the selected SMA.
    EXPECT_EQ(opened, std::vector<std::string>{"indicator 3/0/3"});

    opened.clear();
    chart.Graph->SelectedKind = kSelectHorLine;
    chart.OnImageDblClick();
    EXPECT_EQ(opened, std::vector<std::string>{"object 34"});

    // With nothing selected the cross-hair comes on instead.
    opened.clear();
    chart.Graph->SelectedKind = -1;
    chart.OnImageDblClick();
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(chart.Graph->CrossHair());
}

TEST(ChartPicturePath, TheExtensionBecomesPng)
{
    // Only the last extension of the file name is replaced: "a.b.c" keeps "a.b", and the dot in
    // the folder "v1.2" does not count. A name without an extension gets one added.
    const std::pair<const char*, const char*> cases[] = {
        {"/tmp/chart.PNG", "/tmp/chart.png"}, {"/tmp/chart.bmp", "/tmp/chart.png"},
        {"/tmp/chart", "/tmp/chart.png"},     {"/tmp/v1.2/chart", "/tmp/v1.2/chart.png"},
        {"/tmp/a.b.c", "/tmp/a.b.png"},
    };
    for (const auto& [chosen, saved] : cases)
        EXPECT_EQ(PicturePath(chosen), saved) << chosen;
}

TEST_F(ChartCommandTest, ThePictureIsSavedThroughTheWindowUnderItsPngName)
{
    // OnSavePicture is still empty here. SaveBitmap tests it before the call, since calling an
    // empty std::function would throw.
    EXPECT_EQ(chart.SaveBitmap("/tmp/x.bmp"), -1); // no window to paint it
    std::string saved;
    bool writable = true;
    // The hook refers to locals of this test, so it may be called only while the test body runs.
    chart.OnSavePicture = [&](const std::string& path) {
        saved = path;
        return writable;
    };
    EXPECT_EQ(chart.SaveBitmap("/tmp/x.bmp"), 0);
    EXPECT_EQ(saved, "/tmp/x.png");
    writable = false;
    EXPECT_EQ(chart.SaveBitmap("/tmp/x.bmp"), -1);
}

TEST_F(ChartCommandTest, DayLinesClearedForNowComeBackWithTheSwitchOn)
{
    ShowBars();
    ASSERT_TRUE(chart.ShowDayLine);
    // Clearing hides the lines but leaves the switch on. The next call therefore turns the switch
    // off and the lines stay hidden; only the third turns both on. Each of the three calls
    // refreshes the chart.
    chart.ToggleDayLine(true);
    EXPECT_TRUE(chart.ShowDayLine);
    EXPECT_EQ(chart.Graph->Graph.dayDividers, 0);
    chart.ToggleDayLine(false);
    EXPECT_FALSE(chart.ShowDayLine);
    EXPECT_EQ(chart.Graph->Graph.dayDividers, 0);
    chart.ToggleDayLine(false);
    EXPECT_TRUE(chart.ShowDayLine);
    EXPECT_EQ(chart.Graph->Graph.dayDividers, 1);
    EXPECT_EQ(refreshes.size(), 3u);
}

TEST_F(ChartCommandTest, SettingsKeepTheUniqueCodeAndDayLinesOrTheirCurrentValues)
{
    // Declared before ini, so the temporary settings are in place when ini is made and go away
    // after it.
    qm::testing::TempSettingsDir temp;
    TRegIniFile ini{"Software\\quelmont\\User\\U1"};
    const int32_t made = chart.UniqueCode;
    // Nothing was saved under this key, so loading must leave the generated code and the switch as
    // they are.
    chart.LoadSettings(ini, "Empty\\Chart");
    EXPECT_EQ(chart.UniqueCode, made);
    EXPECT_TRUE(chart.ShowDayLine);

    chart.UniqueCode = 1234;
    chart.ShowDayLine = false;
    chart.SaveSettings(ini, "Saved\\Chart");
    // Both values are changed after saving, or the checks would pass even if LoadSettings read
    // nothing.
    chart.UniqueCode = 1;
    chart.ShowDayLine = true;
    chart.LoadSettings(ini, "Saved\\Chart");
    EXPECT_EQ(chart.UniqueCode, 1234);
    EXPECT_FALSE(chart.ShowDayLine);
}

TEST_F(ChartCommandTest, ARightClickOpensTheChartsMenuOrTheSelectedObjectsOne)
{
    EXPECT_EQ(chart.PopupMenuFor(), kPopupNone); // no price chart yet
    ShowBars();
    // Kinds -1 and 0 both count as nothing selected and give the chart's own menu. Kind 48 is a
    // selection without settings, and it gets no menu at all.
    const std::pair<int32_t, int32_t> cases[] = {
        {-1, kPopupStyle},
        {0, kPopupStyle},
        {kSelectIndicator, kPopupProperty},
        {kSelectHorLine, kPopupProperty},
        {kSelectTickLine, kPopupProperty},
        {48, kPopupNone},
    };
    for (const auto& [kind, popup] : cases) {
        chart.Graph->SelectedKind = kind;
        EXPECT_EQ(chart.PopupMenuFor(), popup) << kind;
    }
}

} // namespace
