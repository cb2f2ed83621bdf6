// The daily chart window on a port of its own: the panes it lays out and
// draws into an image, the last trade's label on its axis, the preference
// dialog's OK and Cancel, its printed page, and its settings kept with a
// desktop.
#include "base/registry/Reginifile.h"
#include "base/registry/Regtestdir.h"
#include "charts/ui/Childprefer.h"
#include "charts/ui/Dailychartform.h"
#include "core/Langtext.h"
#include "platform/chart/Serieschart.h"
#include "platform/gui/Dialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int32_t kGuiDailyToday = 86400 * 20000;

class GuiDailyPort final : public TDailyChartPort {
  public:
    explicit GuiDailyPort(DoneFn& done) : done_(done) {}
    bool HasFullChartRight() override { return true; }
    std::string ChartLink() override { return "https://charts.test"; }
    int StartHttp(const std::string&, DoneFn done, ErrorFn) override
    {
        done_ = std::move(done);
        return 0;
    }
    bool FindProduct(const std::string&, Product& product) override
    {
        product.lastPrice = 105;
        product.lastQuantity = 7;
        return true;
    }
    time_t Today() override { return kGuiDailyToday; }

  private:
    DoneFn& done_;
};

// Forty one-minute bars rising from 100 to 139.
std::string GuiDailyAnswer()
{
    std::string body;
    for (int i = 0; i < 40; ++i) {
        const int close = 100 + i;
        body += std::to_string(close - 1) + "," + std::to_string(close + 2) + "," +
                std::to_string(close - 2) + "," + std::to_string(close) + ",10," +
                std::to_string(kGuiDailyToday + 60 * i) + ",0,1\n";
    }
    return body;
}

class DailyChartWindow : public ::testing::Test {
  protected:
    DailyChartWindow() : window_(std::make_unique<GuiDailyPort>(done_), nullptr)
    {
        window_.resize(800, 600);
        window_.ChartWidget()->resize(800, 560);
        window_.SetProduct("HSIZ6");
        done_(GuiDailyAnswer());
    }

    TDailyChartPort::DoneFn done_;
    TfrmDailyChart window_;
};

TEST_F(DailyChartWindow, PanesStackByWeightAndTheLastTradeIsLabelledAtItsPrice)
{
    using W = TfrmDailyChart;
    qm::chart::SeriesChart& chart = *window_.ChartWidget();
    ASSERT_EQ(chart.SeriesAt(W::kSerCandle).points.size(), 40u);
    const QRect price = chart.AxisRect(W::kAxisPrice);
    const QRect volume = chart.AxisRect(W::kAxisVolume);
    const QRect plot = chart.PlotRect();
    EXPECT_NEAR(price.height(), plot.height() * 0.8, 2);
    EXPECT_NEAR(volume.top(), price.bottom(), 2);
    EXPECT_FALSE(chart.AxisAt(W::kAxisRsi).visible);
    ASSERT_EQ(chart.AxisAt(W::kAxisLast).labels.size(), 1u);
    EXPECT_EQ(chart.AxisAt(W::kAxisLast).labels[0].second, "105(7)");
    EXPECT_EQ(chart.Range(W::kAxisLast), chart.Range(W::kAxisPrice))
        << "the label axis copies the price axis";

    // RSI and MACD take a fifth each of what the price pane gave up.
    window_.Chart().Settings().ShowRsi = true;
    window_.Chart().Settings().ShowMacd = true;
    window_.Chart().ApplyAndRefresh();
    EXPECT_NEAR(chart.AxisRect(W::kAxisPrice).height(), plot.height() * 4 / 7.0, 2);
    EXPECT_TRUE(chart.AxisAt(W::kAxisRsi).visible);
    EXPECT_TRUE(chart.SeriesAt(W::kSerRsi).visible);

    // The drawn image: a candle's body (a rise, in the up colour) stands at
    // its bar inside the price pane.
    QImage image(chart.size(), QImage::Format_RGB32);
    chart.render(&image);
    const qm::chart::Point& last = chart.SeriesAt(W::kSerCandle).points[30];
    const int x = int(chart.PixelOf(W::kAxisBottom, last.x)) + 1;
    const int y = int(chart.PixelOf(W::kAxisPrice, (last.open + last.y) / 2));
    EXPECT_TRUE(chart.AxisRect(W::kAxisPrice).contains(x, y));
    EXPECT_EQ(image.pixelColor(x, y), chart.SeriesAt(W::kSerCandle).upColour);
}

// At any width the dates under the bars show whole inside the chart and
// apart, the first bar's date among them, and the last trade's box covers no
// label nor title of another axis.
TEST_F(DailyChartWindow, ItsPaintedTextsShowWholeAndUncovered)
{
    using W = TfrmDailyChart;
    qm::chart::SeriesChart& chart = *window_.ChartWidget();
    ASSERT_FALSE(window_.Chart().BottomLabels().empty());
    ASSERT_EQ(window_.Chart().BottomLabels().front().first, 0.0);
    for (int width : {800, 420, 260}) {
        SCOPED_TRACE(width);
        chart.resize(width, 400);
        const auto dates = chart.ValueLabels(W::kAxisBottom);
        ASSERT_FALSE(dates.empty());
        EXPECT_EQ(dates.front(), window_.Chart().BottomLabels().front()) << "the first bar's date stands";
        std::vector<QRectF> rects;
        for (const auto& [value, text] : dates) {
            const QRectF rect = chart.LabelRect(W::kAxisBottom, value, text);
            EXPECT_TRUE(rect.left() >= 0 && rect.right() <= width) << text;
            for (const QRectF& other : rects)
                EXPECT_FALSE(other.intersects(rect)) << text;
            rects.push_back(rect);
        }
        const auto& last = chart.AxisAt(W::kAxisLast).labels;
        ASSERT_EQ(last.size(), 1u);
        const QRectF box = chart.LabelBoxRect(W::kAxisLast, last[0].first, last[0].second);
        for (int axis : {W::kAxisPrice, W::kAxisVolume}) {
            for (const auto& [value, text] : chart.ValueLabels(axis))
                EXPECT_FALSE(box.intersects(chart.LabelRect(axis, value, text))) << text;
            EXPECT_FALSE(box.intersects(chart.TitleRect(axis)));
        }
    }
}

// The bar under the cross-hair is written in the plot's upper left corner in
// each language: at a narrow width on more lines, each whole inside the plot,
// on the plot's background over the candles, with nothing left out and the
// legend below it.
TEST_F(DailyChartWindow, TheCrossHairsValuesShowWholeInThePlot)
{
    using W = TfrmDailyChart;
    qm::chart::SeriesChart& chart = *window_.ChartWidget();
    chart.SetLegendVisible(true);
    const int32_t found = CurrentLanguage();
    for (int32_t language : {LANG_ENGLISH, LANG_TRADITIONAL, LANG_SIMPLIFIED}) {
        qm::testing::RestoreLanguage(language);
        window_.UpdateLanguage();
        for (int width : {800, 420, 260}) {
            SCOPED_TRACE(testing::Message() << "language " << language << ", width " << width);
            chart.resize(width, 400);
            chart.MoveCursor(0, 39);
            const QString annotation = QString::fromStdString(chart.Annotation());
            ASSERT_FALSE(annotation.isEmpty());
            const auto lines = chart.AnnotationLines();
            ASSERT_FALSE(lines.empty());
            QStringList texts;
            for (size_t i = 0; i < lines.size(); ++i) {
                EXPECT_TRUE(chart.PlotRect().contains(lines[i].rect)) << lines[i].text.toStdString();
                if (i > 0)
                    EXPECT_FALSE(lines[i].rect.intersects(lines[i - 1].rect)) << lines[i].text.toStdString();
                EXPECT_FALSE(lines[i].rect.intersects(chart.LegendRect())) << lines[i].text.toStdString();
                texts.push_back(lines[i].text);
            }
            EXPECT_EQ(texts.join(QLatin1Char(' ')), annotation.simplified());
            if (width == 800)
                EXPECT_EQ(lines.size(), 1u) << "one line where it fits";
            if (width == 260)
                EXPECT_GT(lines.size(), 1u);

            QImage image(chart.size(), QImage::Format_RGB32);
            chart.render(&image);
            const qm::chart::Series& candles = chart.SeriesAt(W::kSerCandle);
            for (const auto& line : lines)
                for (int y = line.rect.top(); y <= line.rect.bottom(); ++y)
                    for (int x = line.rect.left(); x <= line.rect.right(); ++x)
                        ASSERT_NE(image.pixelColor(x, y), candles.upColour) << "a candle over the values";
        }
    }
    qm::testing::RestoreLanguage(found);
    window_.UpdateLanguage();
}

// A zoom narrows the price axis; the label axis follows it shortly after,
// and the next load shows all the bars again.
TEST_F(DailyChartWindow, TheLabelAxisFollowsAZoomAndANewLoadUndoesIt)
{
    using W = TfrmDailyChart;
    qm::chart::SeriesChart& chart = *window_.ChartWidget();
    chart.ZoomX(10, 20);
    EXPECT_NE(chart.Range(W::kAxisPrice), (std::pair<double, double>{98, 141}));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return chart.Range(W::kAxisLast) == chart.Range(W::kAxisPrice); }, 5000));
    window_.Chart().SetPeriodKind(kDailyPeriodMinute);
    done_(GuiDailyAnswer());
    EXPECT_FALSE(chart.Zoomed());
    EXPECT_EQ(chart.Range(W::kAxisPrice), (std::pair<double, double>{98, 141})) << "lowest low, highest high";
}

TEST_F(DailyChartWindow, PreferencesWriteBackOnOkAndNothingOnCancel)
{
    TfrmChildPrefer dialog;
    const TDailySettings before = window_.Chart().Settings();
    struct Case {
        const char* name;
        int button;
        bool changed;
    };
    for (const Case& c : {Case{"cancel", qm::gui::mrCancel, false}, Case{"ok", qm::gui::mrOk, true}}) {
        qm::gui::ScopedDialogAnswers answers({.modalForm = [&](qm::gui::Form& form) {
            auto& prefer = static_cast<TfrmChildPrefer&>(form);
            QTableWidget& grid = *prefer.Inspector();
            EXPECT_EQ(grid.rowCount(), 5) << "without the full functions: candle, its colours and volume";
            qobject_cast<QCheckBox*>(grid.cellWidget(3, 1))->setChecked(!before.ShowVolume);
            (c.button == qm::gui::mrOk ? prefer.OkButton() : prefer.CancelButton())->click();
            return prefer.ModalResult();
        }});
        EXPECT_EQ(window_.EditPreferences(dialog), c.changed) << c.name;
        EXPECT_EQ(window_.Chart().Settings().ShowVolume, c.changed ? !before.ShowVolume : before.ShowVolume)
            << c.name;
    }
    EXPECT_FALSE(window_.ChartWidget()->SeriesAt(TfrmDailyChart::kSerVolume).visible);

    // The dialog holds at most 100 items.
    int32_t value = 0;
    dialog.ClearItems();
    for (int i = 0; i < kPreferItemsMax; ++i)
        ASSERT_EQ(dialog.AddItem(kPreferInteger, "n", &value), 0);
    EXPECT_EQ(dialog.AddItem(kPreferInteger, "n", &value), -1);
}

// Save Record writes one line a bar to the chosen name cut at its first dot
// and given ".txt", whichever filter was chosen.
TEST_F(DailyChartWindow, SaveRecordWritesTheBarsToATextFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString proposed;
    qm::gui::ScopedDialogAnswers answers({.file = [&](qm::gui::FileRequest& request) {
        proposed = request.fileName;
        request.filterIndex = 2;
        request.fileName = dir.path() + QStringLiteral("/bars.2.csv");
        return true;
    }});
    window_.SaveRecords();
    EXPECT_TRUE(proposed.startsWith(QStringLiteral("1 Minute Chart_HSIZ6_"))) << proposed.toStdString();
    QFile file(dir.path() + QStringLiteral("/bars.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 40);
    EXPECT_TRUE(lines.back().endsWith(QStringLiteral("; 138.000000; 141.000000; 137.000000; 139.000000; 10")))
        << lines.back().toStdString();
}

// The popup's Print: cancelled, nothing is printed; confirmed, the chart's
// picture lands 5 mm and 80 mm in, 2400 dots wide and 2.5 times its height
// tall; a job that cannot begin shows "Print Abort!".
TEST_F(DailyChartWindow, PrintStretchesThePictureIntoItsPlaceOnThePage)
{
    QAction* print = window_.PopupMenu()->findChild<QAction*>(QStringLiteral("mnuPrint"));
    ASSERT_NE(print, nullptr);
    const QColor paper(Qt::magenta);
    struct Case {
        const char* name;
        bool confirm;
        bool pageBegins;
        bool printed;
        bool aborted;
    };
    const Case cases[] = {
        {"cancelled", false, true, false, false},
        {"confirmed", true, true, true, false},
        {"the job cannot begin", true, false, false, true},
    };
    for (const Case& c : cases) {
        QImage page(2600, 2500, QImage::Format_RGB32);
        page.setDotsPerMeterX(11811); // 300 dpi
        page.setDotsPerMeterY(11811);
        page.fill(paper);
        QImage unusable;
        QStringList messages;
        qm::gui::ScopedDialogAnswers answers({.messageBox =
                                                  [&](const qm::gui::MessageBoxRequest& r) {
                                                      messages << r.text;
                                                      return qm::gui::mrOk;
                                                  },
                                              .print =
                                                  [&](qm::gui::PrintRequest& request) {
                                                      request.device = c.pageBegins ? &page : &unusable;
                                                      return c.confirm;
                                                  }});
        print->trigger();
        QRect inked;
        for (int y = 0; y < page.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(page.constScanLine(y));
            for (int x = 0; x < page.width(); ++x)
                if (line[x] != paper.rgb())
                    inked |= QRect(x, y, 1, 1);
        }
        // 300 dpi: 5 mm is 59 dots, 80 mm 944.
        const QRect placed(74, 959, 2400, window_.ChartWidget()->height() * 5 / 2);
        EXPECT_EQ(inked, c.printed ? placed : QRect()) << c.name;
        EXPECT_EQ(messages, c.aborted ? QStringList{QStringLiteral("Print Abort!")} : QStringList{})
            << c.name;
    }
}

// The period buttons, in toolbar order, that show checked.
std::vector<QString> CheckedPeriods(const TfrmDailyChart& window)
{
    std::vector<QString> checked;
    for (const QAction* action : window.ToolBar()->actions())
        if (action->isChecked() && QStringList{"T", "1'", "5'", "15'", "D"}.contains(action->text()))
            checked.push_back(action->text());
    return checked;
}

// One period button is checked, the one of the period in force, whether the
// period is chosen from the menu or the buttons, before the bars come; a
// choice refused while bars are awaited leaves the buttons as they were.
TEST_F(DailyChartWindow, ThePeriodButtonsFollowThePeriodChosen)
{
    const auto action = [](const QList<QAction*>& actions, const QString& text) {
        const auto found = std::find_if(actions.begin(), actions.end(), [&](QAction* a) {
            return a->text() == text || a->objectName() == text;
        });
        return found == actions.end() ? nullptr : *found;
    };
    const QList<QAction*> buttons = window_.ToolBar()->actions();
    const QList<QAction*> items = window_.PopupMenu()->actions();
    ASSERT_EQ(CheckedPeriods(window_), std::vector<QString>{"1'"});
    struct Case {
        const char* what;
        QAction* trigger;
        bool answered; // the bars of the period before came
        const char* checked;
    } const cases[] = {
        {"menu, 5 minutes", action(items, "mnuPeriodSet2"), true, "5'"},
        {"button, 15 minutes, bars awaited", action(buttons, "15'"), false, "5'"},
        {"button, 15 minutes", action(buttons, "15'"), true, "15'"},
        {"the checked button again", action(buttons, "15'"), true, "15'"},
        {"menu, 1 minute", action(items, "mnuPeriodSet1"), true, "1'"},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.trigger, nullptr) << c.what;
        if (c.answered && window_.Chart().QueryPending())
            done_(GuiDailyAnswer());
        c.trigger->trigger();
        EXPECT_EQ(CheckedPeriods(window_), std::vector<QString>{c.checked}) << c.what;
    }
}

TEST_F(DailyChartWindow, SettingsComeBackFromTheDesktop)
{
    qm::testing::TempSettingsDir settings;
    TDailySettings& s = window_.Chart().Settings();
    s.ShowMa2 = true;
    s.Ma2Period = 45;
    s.MacdHistogramColor = 1234;
    window_.Chart().SetPeriodKind(kDailyPeriodFiveMinutes);
    done_(GuiDailyAnswer());
    {
        TRegIniFile file("DailyChartTest");
        window_.SaveDesktop(file, "Window1");
        EXPECT_EQ(file.ReadString("Window1", "Product", ""), "HSIZ6");
        EXPECT_EQ(file.ReadInteger("Window1", "ChartPeriodSet", 0), kDailyPeriodFiveMinutes);
    }
    TDailyChartPort::DoneFn done;
    TfrmDailyChart copy(std::make_unique<GuiDailyPort>(done), nullptr);
    TRegIniFile file("DailyChartTest");
    copy.LoadDesktop(file, "Window1");
    EXPECT_EQ(copy.Chart().Product(), "HSIZ6");
    EXPECT_TRUE(copy.Chart().LockId());
    EXPECT_EQ(copy.Chart().PeriodKind(), kDailyPeriodFiveMinutes);
    EXPECT_TRUE(copy.Chart().Settings().ShowMa2);
    EXPECT_EQ(copy.Chart().Settings().Ma2Period, 45);
    EXPECT_EQ(copy.Chart().Settings().MacdHistogramColor, 1234);
    EXPECT_TRUE(copy.Chart().QueryPending()) << "the product read loads";
}

} // namespace
