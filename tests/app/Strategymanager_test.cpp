// Test > Strategy Program > Strategy Manager as the program installs it: a
// strategy added with its chart and script window back-tests on the chart's
// bars without an order, its report shows the run, and neither the manager
// nor the terminal closes while the strategy runs.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>

#include "base/registry/Regtestdir.h"
#include "charts/ui/Classicchartform.h"
#include "charts/ui/Classicindprowin.h"
#include "core/Regini.h"
#include "core/Rights.h"
#include "links/Loginstate.h"
#include "links/Multireq.h"
#include "platform/basic/Scripteditor.h"
#include "platform/gui/Captionbtns.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Registry.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Mainwin.h"
#include "shell/ui/Windowfactory.h"
#include "strategy/Functionscripter.h"
#include "strategy/Scriptercommonddata.h"
#include "strategy/Strategychart.h"
#include "strategy/Strategyfile.h"
#include "strategy/ui/Addstrategybox.h"
#include "strategy/ui/Btreportbox.h"
#include "strategy/ui/Riskmanagerbox.h"
#include "strategy/ui/Scripterbox.h"
#include "strategy/ui/Strategymanager.h"
#include "strategy/ui/Userfunctionform.h"
#include "ta/Fmarray.h"
#include "tests/app/Programfixture.h"
#include "tests/support/Recordingio.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// The indicator menu's "User Defined Function": `use` works on the
// indicator dialog's user indicator page; false when the dialog did not show.
bool UseSignalPage(TChartForm& chart, const std::function<void(TIndProWin&)>& use)
{
    // Without the menu item nothing is triggered and the caller gets false.
    auto* item = chart.IndicatorMenu()->findChild<QAction*>(QStringLiteral("mnuUserDefined"));
    if (item == nullptr)
        return false;
    bool shown = false;
    // Starts from the answers in force and replaces only the one for modal forms, so message boxes
    // raised by the dialog still reach the test's own recorder. The earlier answers return when
    // this function ends.
    qm::gui::DialogAnswers answers = qm::gui::CurrentDialogAnswers();
    answers.modalForm = [&shown, &use](qm::gui::Form& form) {
        auto* dialog = qobject_cast<TIndProWin*>(&form);
        // Some other form is cancelled and leaves `shown` false, so the caller's assertion fails
        // instead of passing on the wrong dialog.
        if (dialog == nullptr)
            return int(qm::gui::mrCancel);
        shown = true;
        EXPECT_TRUE(
            dialog->PageControl1->isTabVisible(dialog->PageControl1->indexOf(dialog->tabUserFunction)));
        // Runs while the dialog is showing. The button that `use` clicks sets the result handed
        // back here, so `use` has to end the dialog's work itself.
        use(*dialog);
        return dialog->ModalResult();
    };
    qm::gui::ScopedDialogAnswers scoped(answers);
    item->trigger();
    return shown;
}

// Looks a window up by its Qt class and gives null when none is open. It cannot choose between two
// windows of one class, which is why script windows are fetched by strategy number instead.
template <class W> W* OpenChild()
{
    return static_cast<W*>(qm::gui::FindMdiChild(W::staticMetaObject));
}

// Ten bars closing 10, 11, 12, 13, 12, 11, 10, 11, 12, 13.
void FillBars(TChartForm& chart)
{
    // Writes straight into the chart's own bars, so the chart needs no price data from a server.
    // The storage is allocated first, since the loops below only fill it.
    fmBars& bars = chart.Chart().Data().bars;
    ASSERT_EQ(fmReAllocBars(&bars, 10), 0);
    const double closes[] = {10, 11, 12, 13, 12, 11, 10, 11, 12, 13};
    // The six series are the date, open, high, low, close and volume filled below. Each keeps its
    // own size besides the one of the whole set, so both are set to 10.
    for (int k = 0; k < 6; ++k)
        fmBarSeries(&bars, k)->size = 10;
    for (int i = 0; i < 10; ++i) {
        // Dates rise by one per bar, from 46000 to 46009. Bar 3, for example, opens and closes at
        // 13 with a high of 14 and a low of 12.
        bars.date.data[i] = 46000 + i;
        bars.open.data[i] = closes[i];
        bars.high.data[i] = closes[i] + 1;
        bars.low.data[i] = closes[i] - 1;
        bars.close.data[i] = closes[i];
        bars.volume.data[i] = 1;
    }
    bars.size = 10;
}

// Runs one strategy through its life without a broker. The login state, rights and strategy lists
// are globals that outlive the test, so its end puts them back; the steps build on each other,
// each using the windows and records left by the one before.
TEST(StrategyManager, AStrategyBacktestsOnItsChartAndHoldsTheTerminalWhileItRuns)
{
    InstallProgramOnce();
    ASSERT_TRUE(qm::wm::IsWindowClassBuilt("TfrmStrategyManager"));
    ASSERT_TRUE(qm::wm::IsWindowClassBuilt("TfrmBTReport"));
    QAction* item = frmMain->MenuItem("mnuStrategyProgram");
    ASSERT_NE(item, nullptr);

    std::vector<std::string> boxes;
    qm::gui::ScopedDialogAnswers answers({
        .messageBox =
            [&](const qm::gui::MessageBoxRequest& r) {
                boxes.push_back(r.text.toStdString());
                return int(qm::gui::mrOk);
            },
        .modalForm =
            [](qm::gui::Form& form) {
                // Only the add dialog is filled in and accepted. Other forms are cancelled, among
                // them the settings dialog, so the test makes that record itself further down.
                if (auto* add = qobject_cast<TfrmAddStrategy*>(&form)) {
                    add->txtProdCode->setText(QStringLiteral("HSIZ6"));
                    add->txtRef->setText(QStringLiteral("Trend"));
                    add->txtConfirm->click();
                    return add->ModalResult();
                }
                return int(qm::gui::mrCancel);
            },
    });
    // The strategy lists, as the program's start makes them.
    const bool ownLists = !StrategyList;
    // Remembers whether the lists were made here, so the end of the test frees them only in that
    // case; the request queue below is handled the same way.
    if (ownLists) {
        ASSERT_EQ(ScripterCommonDataInit(), 0);
    }
    const bool ownQueue = !MRList;
    if (ownQueue) {
        ASSERT_EQ(InitMultiReq(), 0);
    }
    // Set by hand, as no login takes place; the state and both rights are in force before the menu
    // item is triggered.
    UserLoginStatus = UserStatus::LoggedIn;
    SetRight(Right::Strategies, true);
    SetRight(Right::Backtesting, true);
    item->trigger();
    auto* manager = OpenChild<TfrmStrategyManager>();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->tblStrategyManager->columnCount(), 10);

    // The add dialog is answered within the call, so the list already holds the strategy on
    // return.
    manager->mnuAddClick();
    ASSERT_EQ(StrategyList->Count(), 1);
    const int32_t no = StrategyList->At(0)->StrategyNo;
    // The manager counts by table row, where row 1 is the strategy at index 0 of the list.
    manager->ShowOrCreateChart(1);
    manager->ShowOrCreateScriptWindow(1);
    auto* chart = OpenChild<TChartForm>();
    auto* script = TfrmStrategyManager::ScriptWindow(no);
    ASSERT_NE(chart, nullptr);
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(chart->StrategyNo(), no);
    EXPECT_EQ(StrategyList->At(0)->ChartExists, 1);
    EXPECT_EQ(StrategyList->At(0)->ScripterExists, 1);
    // Its chart menu offers the back-test markers only while the user may back-test.
    ASSERT_GT(no, 0);
    QAction* backtestItem = chart->findChild<QAction*>(QStringLiteral("mnuBacktesting"));
    ASSERT_NE(backtestItem, nullptr);
    // The item's visibility is worked out when the menu is about to show, so emitting that signal
    // stands for opening it. Trying false first and true last leaves the right held for the
    // back-test below.
    for (const bool allowed : {false, true}) {
        SetRight(Right::Backtesting, allowed);
        emit chart->ChartMenu()->aboutToShow();
        EXPECT_EQ(backtestItem->isVisible(), allowed) << "right 102 held: " << allowed;
    }
    // Each window's title-bar button, in the strategy's colour (slot 0 is
    // blue), brings the other window back.
    qm::gui::CaptionButtons& chartButtons = *chart->TitleButtons();
    ASSERT_TRUE(chartButtons.IsVisible(chart->acbtnStrategy));
    ASSERT_TRUE(script->captionButtons->IsVisible(script->acbtnStrategy));
    EXPECT_TRUE(chartButtons.Button(chart->acbtnStrategy)->styleSheet().contains(QStringLiteral("#0000ff")));
    // Tried in both directions: each window is minimised in turn and restored by the button on the
    // other.
    chart->SetWindowState(qm::gui::wsMinimized);
    script->captionButtons->Click(script->acbtnStrategy);
    EXPECT_EQ(chart->WindowState(), qm::gui::wsNormal);
    script->SetWindowState(qm::gui::wsMinimized);
    chartButtons.Click(chart->acbtnStrategy);
    EXPECT_EQ(script->WindowState(), qm::gui::wsNormal);

    // The settings dialog was cancelled: the record the back-test reads.
    if (FindScriptOrder(no) == nullptr) {
        ASSERT_EQ(ScriptOrderList->AddRecord(MakeScriptOrder(no, "HSIZ6")), 0);
    }
    FindScriptOrder(no)->PosLimit = 1;
    FindScriptOrder(no)->DoAction = 1;
    FillBars(*chart);
    // Goes long when a bar closes above the one before it and short otherwise. The order calls at
    // the top are there to show that a back-test sends nothing: the request queue must be as long
    // after the run as before it.
    script->mmoSource->SetText("x = PlaceOrder(1, \"HSIZ6\", \"B\", 100, 1, False)\n"
                               "x = DeleteAllOrder()\n"
                               "If GetChartBarData(\"C\", 0) > GetChartBarData(\"C\", 1) Then\n"
                               "  OpenLong 0, 1\nElse\n  OpenShort 0, 1\nEnd If\n");
    const int32_t queued = MRList->Count();
    manager->RunBacktest(1);
    EXPECT_EQ(MRList->Count(), queued);
    // Found by strategy number, this is the strategy's link to its chart; the result series,
    // indicator lines and user signals below are all read through it.
    TStrategyChart* bound = StrategyChartWindows->Find(no);
    ASSERT_NE(bound, nullptr);
    const std::span<double> signal = bound->BacktestSeries(TBacktestSeries::Signal);
    ASSERT_EQ(signal.size(), 10u);
    // Closes rise from 10 to 13 over bars 0 to 3, so the first position is kept. Bar 4 closes at
    // 12 after 13 and turns it short, and bar 7 closes at 11 after 10 and turns it long again.
    EXPECT_EQ(signal[0], 1);  // the first bar has no bar before it
    EXPECT_EQ(signal[4], 10); // the first fall reverses
    EXPECT_EQ(signal[7], 5);  // and the next rise again
    // One trade for each of the two reversals. Bars 8 and 9 go on rising, so the last position is
    // not reversed.
    EXPECT_EQ(FindScriptOrder(no)->BtStats.Trades[kBtAll], 2);
    // The flag is already down when RunBacktest returns, so the whole run happens inside the call.
    EXPECT_EQ(FindScriptOrder(no)->Backtesting, 0);

    // Scripts read the indicators the chart shows: its volume below the prices.
    EXPECT_TRUE(bound->ShowsIndicator(1, TChartIndicator::Volume));
    EXPECT_FALSE(bound->ShowsIndicator(1, TChartIndicator::Rsi));
    EXPECT_EQ(bound->IndicatorLine(1, TChartIndicator::Volume, TChartLine::Main, 0).size(), 10u);
    // Asking for a line the indicator does not have gives an empty span, not a failure.
    EXPECT_TRUE(bound->IndicatorLine(1, TChartIndicator::Volume, TChartLine::Adx, 0).empty());

    // A new signal written in its editor and added to the chart fills its
    // line over every bar.
    ASSERT_TRUE(UseSignalPage(*chart, [](TIndProWin& dialog) {
        EXPECT_EQ(dialog.cbxSelectScript->count(), 0) << "no slot in use";
        dialog.btnAddScript->click();
    }));
    // The editor opens as a child window of its own, so it is looked up after the dialog has
    // returned.
    auto* box = OpenChild<TUserFunctionBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Caption().toStdString(), "User Defined Signal - UserDefinedSingal 0");
    // Doubles the close of each bar: 10 on bar 0 gives 20 and 13 on bar 9 gives 26, the two values
    // checked below.
    box->mmoSource->SetText(
        "ShowDataByNo 1, \"a\", \"b\"\ny = SetUDFData(0, 0, GetChartBarData(\"C\", 0) * 2)");
    box->btnConfirm->click();
    // The error list also carries the success message, so a good script leaves one entry and not
    // none.
    ASSERT_EQ(box->lbxError->count(), 1);
    EXPECT_EQ(box->lbxError->item(0)->text(), QStringLiteral("Done!"));
    // A reference to the chart's own slots, not a copy: the test fills the rest of them through it
    // later.
    UserDefinedFunction& udf = *bound->Signals();
    EXPECT_TRUE(udf.AddedFunction[0]);
    EXPECT_EQ(udf.FunctionName[0], "User Defined Signal 0");
    // The signal just confirmed is now on offer. Choosing it, ticking the box and pressing OK
    // computes its line before the call returns, so no polling is needed.
    ASSERT_TRUE(UseSignalPage(*chart, [](TIndProWin& dialog) {
        ASSERT_EQ(dialog.cbxSelectScript->count(), 1);
        EXPECT_EQ(dialog.cbxSelectScript->itemText(0), QStringLiteral("User Defined Signal 0"));
        dialog.cbxSelectScript->setCurrentIndex(0);
        dialog.cbxConfirm->setChecked(true);
        dialog.OKButton->click();
    }));
    const std::span<double> line = bound->UdfLine(0);
    ASSERT_EQ(line.size(), 10u);
    EXPECT_EQ(line[0], 20);
    EXPECT_EQ(line[9], 26);
    // and draws it over the prices under its name.
    const TClassicChartData& drawn = chart->Chart().Data();
    // The legend entry leads to the drawn series: it names the slot and holds the index of its
    // chart. Both the search result and that index are checked before use, since a missing entry
    // would otherwise be read past the end.
    const auto named = std::find_if(drawn.legends[0].begin(), drawn.legends[0].end(),
                                    [](const TLegendItem& item) { return item.udfSlot == 0; });
    ASSERT_NE(named, drawn.legends[0].end());
    EXPECT_EQ(named->text, "User Defined Signal 0");
    ASSERT_LT(named->chart, drawn.graph.subwins[0].charts.count);
    const fmArray& series = drawn.graph.subwins[0].charts.items[named->chart].series;
    ASSERT_EQ(series.size, 10);
    EXPECT_EQ(std::vector<double>(series.data, series.data + 10),
              std::vector<double>(line.begin(), line.end()));
    // Marks the remaining slots as used without writing scripts for them. Slot 0 is already taken,
    // so none is free for the next attempt.
    for (int32_t slot = 1; slot < kUdfSlotCount; ++slot)
        udf.AddedFunction[slot] = true;
    boxes.clear();
    ASSERT_TRUE(UseSignalPage(*chart, [](TIndProWin& dialog) {
        // With no free slot the click only brings up the message, so the test has to cancel the
        // dialog to get out of it.
        dialog.btnAddScript->click();
        EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open";
        dialog.Cancelbutton->click();
    }));
    EXPECT_EQ(boxes, std::vector<std::string>{"You have 5,can't add new!"});
    box->Close();

    manager->ShowReport(1);
    auto* report = OpenChild<TfrmBTReport>();
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->StrategyNo(), no);
    EXPECT_EQ(report->Table().Cell(1, 0), "Trades");

    // A running strategy holds the manager and the terminal, and its chart
    // locks its tools and refuses to close, from the next data-change poll.
    StrategyList->At(0)->Running = 1;
    boxes.clear();
    EXPECT_TRUE(MainWindowHooks().strategiesRunning());
    EXPECT_FALSE(manager->Close());
    // One message comes from asking the terminal's hook and the other from the manager's refused
    // close.
    EXPECT_EQ(boxes, std::vector<std::string>(2, "Please stop all strategy first!"));
    PollWindowsDataChg();
    EXPECT_TRUE(chart->StrategyRunning);
    EXPECT_FALSE(chart->Picture()->isEnabled());
    EXPECT_FALSE(chart->ProductBox()->isEnabled());
    std::vector<std::string> said;
    {
        // The chart's warning does not go through the message box answers above but through the
        // common I/O host, so a recorder stands in for that host within this block. The token is
        // declared after the recorder and so is released first.
        qm::test::RecordingIo io(said, qm::test::RecordingIo::kPopups, qm::test::RecordingIo::Caption::Kept);
        qm::SeamToken recording = qm::CommonioHost.Install(io);
        EXPECT_FALSE(chart->Close());
    }
    EXPECT_EQ(said, std::vector<std::string>{"Warning: Please stop the strategy first!"});
    // Cleared so the windows may close again; the chart unlocks only at the next poll.
    StrategyList->At(0)->Running = 0;
    EXPECT_FALSE(AnyStrategyRunning());
    PollWindowsDataChg();
    EXPECT_FALSE(chart->StrategyRunning);
    EXPECT_TRUE(chart->Picture()->isEnabled());

    report->Close();
    // Only the editor, the report and the manager are closed by name. The chart, the script window
    // and the strategy go with the manager, as the two zero counts show once the deferred deletes
    // have been delivered.
    EXPECT_TRUE(manager->Close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(StrategyList->Count(), 0);
    EXPECT_EQ(qm::gui::MdiChildCount(), 0);
    // Removes what the manager left in the user's settings, so a later test does not start from
    // it.
    if (TRegIniPtr ini = OpenUserIni())
        ini->EraseSection("StrategyManager");
    SetRight(Right::Backtesting, false);
    SetRight(Right::Strategies, false);
    UserLoginStatus = UserStatus::Idle;
    if (ownLists)
        ScripterCommonDataFree();
    if (ownQueue)
        FreeMultiReq();
}

// A strategy saved to a file and loaded again comes back with its script
// window and source under a new number; a file that is no strategy file, or
// reaches outside the strategy's sections, adds nothing and writes nothing.
TEST(StrategyManager, StrategyFilesRoundTripAndHostileFilesAreRefused)
{
    InstallProgramOnce();
    // Settings and the strategy file go into a temporary directory, under a root and user of the
    // test's own; the previous names are kept to be restored at the end.
    qm::testing::TempSettingsDir settings;
    const std::string root = GetRegRoot(), user = GetRegUser();
    SetRegRoot("quelmont");
    SetRegUser("SGYTEST@sim");
    const bool ownLists = !StrategyList;
    if (ownLists) {
        ASSERT_EQ(ScripterCommonDataInit(), 0);
    }
    std::vector<std::string> boxes;
    qm::gui::ScopedDialogAnswers answers({
        .messageBox =
            [&](const qm::gui::MessageBoxRequest& r) {
                boxes.push_back(r.text.toStdString());
                // No is the answer to the offer to save before deleting, so the file written
                // earlier stays as it is.
                return int(qm::gui::mrNo);
            },
        .modalForm =
            [](qm::gui::Form& form) {
                if (auto* add = qobject_cast<TfrmAddStrategy*>(&form)) {
                    add->txtProdCode->setText(QStringLiteral("HSIZ6"));
                    add->txtRef->setText(QStringLiteral("Trend"));
                    add->txtConfirm->click();
                    return add->ModalResult();
                }
                return int(qm::gui::mrCancel);
            },
    });
    UserLoginStatus = UserStatus::LoggedIn;
    SetRight(Right::Strategies, true);
    frmMain->MenuItem("mnuStrategyProgram")->trigger();
    auto* manager = OpenChild<TfrmStrategyManager>();
    ASSERT_NE(manager, nullptr);
    manager->mnuAddClick();
    ASSERT_EQ(StrategyList->Count(), 1);
    // Kept to show that loading hands out a new number and does not bring the old one back.
    const int32_t first = StrategyList->At(0)->StrategyNo;
    manager->ShowOrCreateScriptWindow(1);
    ASSERT_NE(TfrmStrategyManager::ScriptWindow(first), nullptr);
    TfrmStrategyManager::ScriptWindow(first)->mmoSource->SetText("x = 1");

    const QString path = QString::fromStdString(settings.Path() + "/Trend.vqs");
    manager->SaveStrategyFile(1, path);
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const std::string text = saved.readAll().toStdString();
    // In the file "!" opens a section, "@" names an entry and "#" gives its value, while the
    // script source follows a "$".
    EXPECT_NE(text.find("!StrategyInfo\n@SgyProdCode\n#HSIZ6\n@SgyName\n#Trend\n"), std::string::npos);
    EXPECT_NE(text.find("@ScriptSource\n$x = 1"), std::string::npos);

    // Deleting asks whether to save first (No), then closes its windows.
    manager->DeleteStrategy(1);
    // The script window must really be gone before it is looked up; delivering the deferred
    // deletes sees to that.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(StrategyList->Count(), 0);
    EXPECT_EQ(TfrmStrategyManager::ScriptWindow(first), nullptr);

    manager->LoadStrategyFile(path);
    ASSERT_EQ(StrategyList->Count(), 1);
    const int32_t loaded = StrategyList->At(0)->StrategyNo;
    EXPECT_NE(loaded, first);
    EXPECT_STREQ(StrategyList->At(0)->SgyName, "Trend");
    ASSERT_NE(TfrmStrategyManager::ScriptWindow(loaded), nullptr);
    // Searching backwards from position 0 is a test for the beginning of the text, so anything the
    // editor adds after the line does not matter.
    EXPECT_EQ(TfrmStrategyManager::ScriptWindow(loaded)->mmoSource->Text().rfind("x = 1", 0), 0u);
    boxes.clear();
    // The strategy loaded a moment ago still bears the name Trend, so the same file is now turned
    // down.
    manager->LoadStrategyFile(path);
    EXPECT_EQ(boxes, std::vector<std::string>{
                         "The same strategy exists,please delete the existing strategy first or "
                         "change the existing strategy's name!"});

    // Begins like a good file, with a product and a name, so the 100000 extra entries are what
    // gets it refused.
    std::string many = "!StrategyInfo\n@SgyProdCode\n#HSIZ6\n@SgyName\n#Many\n";
    for (int i = 0; i < 100000; ++i)
        many += "@V" + std::to_string(i) + "\n#1\n";
    // In order: an empty product code, a second section outside the strategy's own, a section name
    // that climbs out through "..", and far too many entries. None of them uses the name Trend, so
    // the refusal cannot come from the duplicate name check.
    const std::string hostile[] = {
        "!StrategyInfo\n@SgyProdCode\n#\n@SgyName\n#Empty\n",
        "!StrategyInfo\n@SgyProdCode\n#HSIZ6\n@SgyName\n#Other\n!Login\n@Password\n#x\n",
        "!StrategyInfo\n@SgyProdCode\n#HSIZ6\n@SgyName\n#Up\n!StrategyInfo\\..\\..\\Login\n@Password\n#x\n",
        many,
    };
    for (const std::string& body : hostile) {
        // Each body replaces the one before in the same file, which is closed before loading so
        // that its content has been written out.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(body.data(), static_cast<qint64>(body.size()));
        file.close();
        boxes.clear();
        manager->LoadStrategyFile(path);
        EXPECT_EQ(boxes, std::vector<std::string>{"The file is not valid!"});
        // Still only the strategy loaded before, and the settings have gained no Login section
        // from the files that name one.
        EXPECT_EQ(StrategyList->Count(), 1);
        EXPECT_FALSE(OpenUserIni()->SectionExists("Login"));
    }

    // A sixth strategy is refused.
    for (const char* name : {"B", "C", "D", "E"})
        manager->Table().AppendStrategy("HSIZ6", name);
    boxes.clear();
    // Both ways of adding meet the limit, hence two equal messages. The file still holds the last
    // refused body, yet the limit is reported, so it is checked before the content.
    manager->mnuAddClick();
    manager->LoadStrategyFile(path);
    EXPECT_EQ(boxes, std::vector<std::string>(2, "Have reached the limit!"));

    EXPECT_TRUE(manager->Close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(qm::gui::MdiChildCount(), 0);
    SetRight(Right::Strategies, false);
    UserLoginStatus = UserStatus::Idle;
    if (ownLists)
        ScripterCommonDataFree();
    // Restored last, so that closing the manager still ran under the test's own user and root.
    SetRegUser(user);
    SetRegRoot(root);
}

} // namespace
