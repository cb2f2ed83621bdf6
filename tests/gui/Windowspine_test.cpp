// The window manager's spine: classes registered from their own folder open
// through the factory, answer the walks of their exact class only, and
// repaint what changed once per frame.
#include "core/Commondata.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Grid.h"
#include "platform/gui/Registry.h"
#include "shell/Datachg.h"
#include "shell/Datachgtestkit.h"
#include "shell/ui/Clockwin.h"
#include "shell/ui/Entrypoints.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Framepacer.h"
#include "shell/ui/Windowfactory.h"
#include "tests/support/Programstate.h"
#include "tests/watchwin/Install.h"
#include "tests/watchwin/Watchwin.h"

#include <QAction>
#include <QCoreApplication>
#include <QMdiArea>
#include <QPointer>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace qm::gui;
using namespace qm::wm;

// A class derived from the watch list: a class of its own for every walk.
class TfrmWatchList2 : public TfrmWatchList {
    Q_OBJECT

  public:
    using TfrmWatchList::TfrmWatchList;
};

// A window that needs a login, refused by right byte 114 bit 4, and of which
// one stays open (restored when asked again).
class TfrmGuarded : public Form {
    Q_OBJECT

  public:
    explicit TfrmGuarded(QWidget* owner = nullptr) : Form({.style = FormStyle::MdiChild}, owner) {}
    int setUps = 0;
    int founds = 0;

  protected:
    void FormClose(CloseAction& action) override { action = CloseAction::Free; }
};

// A keep-one window that counts the changes of language it saw.
class TfrmKept : public Form {
    Q_OBJECT

  public:
    explicit TfrmKept(QWidget* owner = nullptr) : Form({.style = FormStyle::TopLevel}, owner) {}
    int languageUpdates = 0;
};

// What an installation keeps for a folder, which its windows are handed.
struct TDeskFolder {
    std::string name;
};

// A window made with its folder's object.
class TfrmHanded : public Form {
    Q_OBJECT

  public:
    TfrmHanded(TDeskFolder& folder, QWidget* owner)
        : Form({.style = FormStyle::MdiChild}, owner), folder(folder)
    {
    }
    TDeskFolder& folder;
};

class WindowSpineTest : public qm::testsupport::ProgramStateTest {
  protected:
    qm::Installation installed_;
    qm::testing::DataChgWalk walk_;
    void SetUp() override
    {
        area_ = std::make_unique<QMdiArea>();
        area_->resize(1000, 800);
        area_->show();
        SetMdiArea(area_.get());
        SetMainForm(area_.get());
        qm::wm::testing::ClearWindowClasses();
        EntryPoints<PollDataChgEvent>::Clear();
        EntryPoints<FillOrderEntryEvent>::Clear();
        EntryPoints<LanguageEvent>::Clear();
        InstallWatchWindows(installed_);
        RegisterWindowClass<TfrmWatchList2>({.needsLogin = false});
        Answer<LanguageEvent, TfrmWatchList2>(
            [](TfrmWatchList2& window, LanguageEvent&) { ++window.frames; });
        ASSERT_EQ(quotes_.CreateLists(), 0);
        TfrmWatchList::SetQuotes(&quotes_);
        qm::testing::ClearDataChgSteps();
        walk_.Install(PollWindowsDataChg);
        // The quote list stands in for the product store.
        AddDataChgSharedStep(installed_, "ClearPriceList", {}, [this] { quotes_.ClearAllFlags(); });
        UserRights.Clear();
    }
    void TearDown() override
    {
        area_.reset();
        SetMdiArea(nullptr);
        SetMainForm(nullptr);
        FlushDeletes();
        TfrmWatchList::SetQuotes(nullptr);
        // Back to what the shell installs, for the window tests that follow.
        qm::wm::testing::ClearWindowClasses();
        EntryPoints<PollDataChgEvent>::Clear();
        EntryPoints<FillOrderEntryEvent>::Clear();
        EntryPoints<LanguageEvent>::Clear();
        TfrmClock::Register();
        qm::testing::RestoreDataChgSteps();
        UserRights.Clear();
    }

    static void FlushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    static void Settle()
    {
        qm::wm::testing::RunFrameNow();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    // A shared quote list of `count` products.
    struct Quotes : TWatchQuoteList {
        Quotes() : TWatchQuoteList(64, 0) {}
        int CreateLists()
        {
            for (int i = 0; i < 20; ++i) {
                TWatchQuote* quote = AppendEmpty();
                if (!quote)
                    return -1;
                std::snprintf(quote->code, sizeof(quote->code), "%05d", i + 1);
                quote->last = 1000 + i;
            }
            ClearAllFlags();
            return 0;
        }
    };

    std::unique_ptr<QMdiArea> area_;
    Quotes quotes_;
};

TEST_F(WindowSpineTest, ClassesKeepTheTerminalsOrderAndUnbuiltOnesOpenNothing)
{
    const auto classes = WindowClasses();
    auto position = [&](const char* id) {
        return std::find_if(classes.begin(), classes.end(),
                            [id](const auto& info) { return info.id == id; }) -
               classes.begin();
    };
    // Registered last, listed at their own place: the terminal's classes
    // first in their order, then the others as they registered.
    EXPECT_LT(position("TfrmTreePriceBox"), position("TfrmPriceDepth"));
    EXPECT_LT(position("TfrmWebOrderEntry"), position("TfrmWatchList"));
    EXPECT_LT(position("TfrmWatchList"), position("TfrmWatchList2"));
    EXPECT_EQ(position("TfrmWatchList2"), static_cast<long>(classes.size()) - 1);

    EXPECT_FALSE(IsWindowClassBuilt("TfrmPriceDepth"));
    EXPECT_EQ(OpenWindow("TfrmPriceDepth"), nullptr);
    EXPECT_EQ(MdiChildCount(), 0);
    QAction depth(nullptr);
    BindOpener(&depth, "TfrmPriceDepth");
    EXPECT_FALSE(depth.isEnabled());
    QAction watch(nullptr);
    BindOpener(&watch, "TfrmWatchList");
    EXPECT_TRUE(watch.isEnabled());
    watch.trigger();
    EXPECT_NE(FindMdiChild<TfrmWatchList>(), nullptr);
}

TEST_F(WindowSpineTest, OpenersGuardThenRestoreAnOpenWindowThenCreate)
{
    int setUps = 0;
    int founds = 0;
    RegisterWindowClass<TfrmGuarded>({.needsLogin = false,
                                      .forbiddenBy = {Right::NoAccountWindow},
                                      .instances = Instances::Restore,
                                      .setUp = [&](Form&) { ++setUps; },
                                      .onFound = [&](Form&) { ++founds; }});
    SetRight(Right::NoAccountWindow, true);
    EXPECT_EQ(OpenWindow<TfrmGuarded>(), nullptr);
    UserRights.Clear();

    TfrmGuarded* first = OpenWindow<TfrmGuarded>();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(LatestWindow<TfrmGuarded>(), first);
    first->SetWindowState(wsMinimized);
    EXPECT_EQ(OpenWindow<TfrmGuarded>(), first);
    EXPECT_EQ(first->WindowState(), wsNormal);
    EXPECT_EQ(setUps, 1);
    EXPECT_EQ(founds, 1);

    // A window on its way out is never brought back: a new one is made.
    ASSERT_TRUE(first->Close());
    TfrmGuarded* second = OpenWindow<TfrmGuarded>();
    EXPECT_NE(second, first);
    EXPECT_EQ(setUps, 2);

    RegisterWindowClass<TfrmGuarded>({.needsLogin = true});
    EXPECT_EQ(OpenWindow<TfrmGuarded>(), nullptr); // nobody is logged in
}

// A menu item whose window the user's rights refuse says so; without the
// refusing right it opens the window silently.
TEST_F(WindowSpineTest, AMenuItemTheRightsRefuseSaysSo)
{
    RegisterWindowClass<TfrmGuarded>({.needsLogin = false, .required = {Right::Strategies}});
    std::vector<std::string> boxes;
    ScopedDialogAnswers answers({.messageBox = [&boxes](const MessageBoxRequest& request) {
        boxes.push_back(request.caption.toStdString() + "|" + request.text.toStdString());
        return int(mrOk);
    }});
    QAction editor(QStringLiteral("Strategy &Editor"), nullptr);
    BindOpener(&editor, "TfrmGuarded");
    editor.trigger();
    EXPECT_EQ(boxes, std::vector<std::string>{"Strategy Editor|Current User Not Allowed"});
    EXPECT_EQ(FindMdiChild<TfrmGuarded>(), nullptr);

    SetRight(Right::Strategies, true);
    editor.trigger();
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_NE(FindMdiChild<TfrmGuarded>(), nullptr);
    UserRights.Clear();
}

TEST_F(WindowSpineTest, WalksReachExactlyTheRegisteredClassAndClosingWindowsOutsideThePoll)
{
    auto* base = OpenWindow<TfrmWatchList>();
    auto* derived = OpenWindow<TfrmWatchList2>();
    ASSERT_TRUE(base && derived);

    BroadcastLanguage();
    EXPECT_EQ(base->languageUpdates, 1);
    EXPECT_EQ(derived->languageUpdates, 0); // not its base class's entry point
    EXPECT_EQ(derived->frames, 1);          // its own

    // A clicked quantity reaches the tickets only with the option or when
    // the caller keeps it.
    const bool snapQtyByMax = std::exchange(OrderRequest.SnapQtyByMax, false);
    FillOrderEntries("00700", 3855, 400, 'B', false);
    EXPECT_EQ(base->lastClick.product.Text(), "00700");
    EXPECT_EQ(base->lastClick.price, 3855);
    EXPECT_EQ(base->lastClick.quantity, 0);
    EXPECT_EQ(base->lastClick.side, 'B');
    EXPECT_EQ(derived->lastClick.price, 0);
    FillOrderEntries("00700", 3855, 400, 'S', true);
    EXPECT_EQ(base->lastClick.quantity, 400);
    OrderRequest.SnapQtyByMax = true;
    FillOrderEntries("00700", 3855, 300, 'B', false);
    EXPECT_EQ(base->lastClick.quantity, 300);
    OrderRequest.SnapQtyByMax = snapQtyByMax;

    // Closed in this tick, freed later: no poll, but still the other fan-outs.
    base->Watch({0});
    Settle();
    const int frames = base->frames;
    ASSERT_TRUE(base->Close());
    quotes_.MarkUpdated(0);
    PollDataChg();
    EXPECT_FALSE(FramePending(base));
    EXPECT_EQ(base->frames, frames);
    BroadcastLanguage();
    EXPECT_EQ(base->languageUpdates, 2);
}

TEST_F(WindowSpineTest, TheChangeOfLanguageReachesAKeptWindowOnceWhetherItShowsOrNot)
{
    RegisterWindowClass<TfrmKept>({.needsLogin = false, .instances = Instances::KeepOne});
    Answer<LanguageEvent, TfrmKept>([](TfrmKept& window, LanguageEvent&) { ++window.languageUpdates; });
    BroadcastLanguage(); // none made yet: the broadcast makes none
    EXPECT_TRUE(KeptWindows().empty());

    auto* kept = OpenWindow<TfrmKept>();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(KeptWindows(), std::vector<Form*>{kept});
    BroadcastLanguage();
    EXPECT_EQ(kept->languageUpdates, 1) << "on the screen";
    kept->Hide();
    BroadcastLanguage();
    EXPECT_EQ(kept->languageUpdates, 2) << "hidden";

    delete kept;
    EXPECT_TRUE(KeptWindows().empty());
    BroadcastLanguage();
}

// An entry point an installation owns answers once however many
// installations added it, with the newest one's function, and goes with the
// last of them; one registered without an installation stays.
TEST_F(WindowSpineTest, AnInstallationsEntryPointAnswersOnceAndGoesWithTheLastInstallation)
{
    TfrmKept window;
    std::vector<std::string> heard;
    auto answer = [&heard](qm::Installation& program, std::string who) {
        Answer<LanguageEvent, TfrmKept>(program,
                                        [&heard, who](TfrmKept&, LanguageEvent&) { heard.push_back(who); });
    };
    auto deliver = [&] {
        heard.clear();
        LanguageEvent event;
        Deliver(window, event);
        return heard;
    };
    using Heard = std::vector<std::string>;
    Answer<LanguageEvent, TfrmKept>([&heard](TfrmKept&, LanguageEvent&) { heard.push_back("unowned"); });
    {
        qm::Installation first;
        answer(first, "first");
        EXPECT_EQ(deliver(), (Heard{"unowned", "first"}));
        {
            qm::Installation second;
            answer(second, "second");
            EXPECT_EQ(deliver(), (Heard{"unowned", "second"}));
        }
        EXPECT_EQ(deliver(), (Heard{"unowned", "first"}));
    }
    EXPECT_EQ(deliver(), (Heard{"unowned"}));
}

// A window made from an installation's registration is handed the object
// that installation keeps for its folder; the newest installation's makes
// the windows, and the class with its windows goes with the last.
TEST_F(WindowSpineTest, AWindowReachesItsInstallationsObjectAndGoesWithIt)
{
    QAction opener(nullptr);
    BindOpener(&opener, "TfrmHanded");
    auto open = [] { return static_cast<TfrmHanded*>(OpenWindow("TfrmHanded")); };
    auto listed = [] {
        const auto classes = WindowClasses();
        return std::any_of(classes.begin(), classes.end(),
                           [](const WindowClassInfo& info) { return info.id == "TfrmHanded"; });
    };
    QPointer<TfrmHanded> firsts, seconds;
    {
        qm::Installation first;
        TDeskFolder& firstFolder = first.Make<TDeskFolder>("first");
        RegisterWindowClass<TfrmHanded>(first, firstFolder, {.needsLogin = false});
        {
            qm::Installation second;
            RegisterWindowClass<TfrmHanded>(second, second.Make<TDeskFolder>("second"),
                                            {.needsLogin = false});
            seconds = open();
            ASSERT_NE(seconds, nullptr);
            EXPECT_EQ(seconds->folder.name, "second");
        }
        EXPECT_TRUE(seconds.isNull()) << "a window outliving the object it was handed";
        EXPECT_TRUE(opener.isEnabled());
        firsts = open();
        ASSERT_NE(firsts, nullptr);
        EXPECT_EQ(&firsts->folder, &firstFolder);
    }
    EXPECT_TRUE(firsts.isNull());
    EXPECT_FALSE(IsWindowClassBuilt("TfrmHanded"));
    EXPECT_FALSE(listed());
    EXPECT_FALSE(opener.isEnabled());
    EXPECT_EQ(open(), nullptr);
    EXPECT_EQ(MdiChildCount(), 0);
}

TEST_F(WindowSpineTest, ABurstRepaintsOnlyTheChangedRowsOnceAFrame)
{
    auto* window = OpenWindow<TfrmWatchList>();
    ASSERT_NE(window, nullptr);
    window->Watch({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    Settle();
    std::map<int, int> painted;
    window->onRowPainted = [&](int row, const TWatchQuote&) { ++painted[row]; };
    const int frames = window->frames;

    // Nothing changed: polls repaint nothing.
    for (int i = 0; i < 10; ++i)
        PollDataChg();
    Settle();
    EXPECT_EQ(window->frames, frames);
    EXPECT_TRUE(painted.empty());

    // Thirty polls, each with changes to records 3 and 7, before one frame.
    for (int i = 0; i < 30; ++i) {
        quotes_.AtForUpdate(3)->last += 1;
        quotes_.AtForUpdate(7)->volume += 100;
        PollDataChg();
    }
    EXPECT_FALSE(quotes_.IsChanged()); // the poll cleared the flags
    Settle();
    EXPECT_EQ(window->frames, frames + 1);
    EXPECT_EQ(window->repaintedRows, (std::vector<int>{4, 8}));
    // Once each; the grid may touch a neighbour's edge while it paints.
    EXPECT_EQ(painted[4], 1);
    EXPECT_EQ(painted[8], 1);
    EXPECT_TRUE(std::all_of(painted.begin(), painted.end(), [](auto row) { return row.second == 1; }));
    EXPECT_LE(painted.size(), 4u);
    EXPECT_EQ(window->Grid()->OnGetCellText(1, 4), QString::number(1003 + 30));
}

} // namespace

#include "Windowspine_test.moc"
