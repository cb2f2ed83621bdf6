#include "platform/gui/Captionbtns.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Form.h"
#include "platform/gui/Guard.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Registry.h"
#include "platform/gui/Statusbar.h"
#include "platform/gui/Timer.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace qm::gui {
namespace {

class TestChild : public Form {
    Q_OBJECT

  public:
    TestChild() : Form({.style = FormStyle::MdiChild}) {}
    bool refuseClose = false;
    CloseAction closeAction = CloseAction::Free;

  protected:
    bool FormCloseQuery() override { return !refuseClose; }
    void FormClose(CloseAction& action) override { action = closeAction; }
};

// A derived window class is a class of its own for the class test.
class DerivedChild : public TestChild {
    Q_OBJECT
};

// An MDI area as the main window would have it.
class MdiFixture : public ::testing::Test {
  protected:
    void SetUp() override
    {
        area_ = std::make_unique<QMdiArea>();
        area_->resize(800, 600);
        area_->show();
        SetMdiArea(area_.get());
        SetMainForm(area_.get());
    }
    void TearDown() override
    {
        area_.reset(); // deletes the children still open
        SetMdiArea(nullptr);
        SetMainForm(nullptr);
        ASSERT_EQ(MdiChildCount(), 0);
    }
    static void FlushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    static std::vector<Form*> Listed()
    {
        std::vector<Form*> forms;
        for (int i = 0; i < MdiChildCount(); ++i)
            forms.push_back(MdiChildAt(i));
        return forms;
    }

    std::unique_ptr<QMdiArea> area_;
};

using RegistryTest = MdiFixture;

TEST_F(RegistryTest, NewestAndActivatedChildrenComeFirst)
{
    auto* a = new TestChild;
    auto* b = new TestChild;
    auto* c = new DerivedChild;
    for (Form* form : {static_cast<Form*>(a), static_cast<Form*>(b), static_cast<Form*>(c)})
        form->Show();
    EXPECT_EQ(Listed(), (std::vector<Form*>{c, b, a}));

    a->BringToFront();
    EXPECT_EQ(Listed(), (std::vector<Form*>{a, c, b}));
    EXPECT_EQ(MdiChildAt(3), nullptr);
    EXPECT_EQ(MdiChildAt(-1), nullptr);
}

TEST_F(RegistryTest, ClassTestIsExact)
{
    auto* derived = new DerivedChild;
    EXPECT_EQ(FindMdiChild<TestChild>(), nullptr);
    EXPECT_EQ(FindMdiChild<DerivedChild>(), derived);
    EXPECT_FALSE(IsExactly<TestChild>(derived));
    auto* base = new TestChild;
    EXPECT_EQ(FindMdiChild<TestChild>(), base);
    EXPECT_TRUE(IsExactly<TestChild>(base));
    EXPECT_FALSE(IsExactly<DerivedChild>(base));
}

TEST_F(RegistryTest, ClosedChildStaysListedUntilTheEventLoopDeletesIt)
{
    auto* a = new TestChild;
    auto* b = new TestChild;
    a->Show();
    b->Show();
    ASSERT_TRUE(b->Close());
    // A walk that closed b still finds both at their indices.
    EXPECT_EQ(Listed(), (std::vector<Form*>{b, a}));
    EXPECT_TRUE(b->Closing());
    EXPECT_EQ(FindMdiChild<TestChild>(), a);
    FlushDeletes();
    EXPECT_EQ(Listed(), (std::vector<Form*>{a}));
}

// A window that sizes itself in its constructor opens at that size, and
// bounds set before the first show still win.
TEST_F(RegistryTest, AChildOpensAtTheSizeItsConstructorGave)
{
    auto* sized = new TestChild;
    sized->resize(420, 120);
    sized->Show();
    EXPECT_EQ(sized->ClientWidth(), 420);
    EXPECT_EQ(sized->ClientHeight(), 120);
    EXPECT_GT(sized->Height(), 120) << "the frame holds the caption bar too";

    auto* placed = new TestChild;
    placed->resize(420, 120);
    placed->SetBounds(10, 20, 300, 200);
    placed->Show();
    EXPECT_EQ(placed->Width(), 300);
    EXPECT_EQ(placed->Height(), 200);
}

// Children without a place of their own cascade from the area's corner and
// never open past its edges; bounds set past an edge are pulled inside.
TEST_F(RegistryTest, ChildrenCascadeInsideTheArea)
{
    const auto open = [](int width, int height) {
        auto* child = new TestChild;
        child->resize(width, height);
        child->Show();
        return child;
    };
    const QRect area = area_->viewport()->rect();
    TestChild* first = open(300, 200);
    TestChild* second = open(300, 200);
    TestChild* third = open(300, 200);
    EXPECT_EQ(first->Frame()->pos(), area.topLeft());
    const QPoint step = second->Frame()->pos() - first->Frame()->pos();
    EXPECT_GT(step.x(), 0);
    EXPECT_EQ(step.x(), step.y());
    EXPECT_EQ(third->Frame()->pos() - second->Frame()->pos(), step);

    TestChild* wide = open(area.width() - step.x(), 150);
    EXPECT_EQ(wide->Frame()->pos(), area.topLeft()) << "a cascade step past the edge starts at the corner";

    auto* placed = new TestChild;
    placed->SetBounds(area.width() - 100, area.height() - 50, 300, 200);
    placed->Show();
    EXPECT_TRUE(area.contains(placed->Frame()->geometry()));

    TestChild* larger = open(area.width() + 200, area.height() + 100);
    EXPECT_EQ(larger->Frame()->pos(), area.topLeft());
}

// A child larger than the area (a small screen) opens fitted to it, not
// below the least size its layout allows; a smaller one keeps its size.
TEST_F(RegistryTest, AChildLargerThanTheAreaIsFittedToIt)
{
    const QRect area = area_->viewport()->rect();
    const auto open = [](QSize size, QSize least) {
        auto* child = new TestChild;
        auto* layout = new QVBoxLayout(child);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* content = new QWidget(child);
        content->setMinimumSize(least);
        layout->addWidget(content);
        child->resize(size);
        child->Show();
        return child;
    };
    TestChild* probe = open(QSize(200, 100), QSize(10, 10));
    const QSize border = probe->Frame()->size() - probe->size();
    probe->Close();
    struct Case {
        const char* what;
        QSize size;
        QSize least; // of the child's layout
        QSize shown; // the child's size as it opens
    } const cases[] = {
        {"larger both ways", area.size() + QSize(200, 100), QSize(100, 100), area.size() - border},
        {"taller than the area and its least height too", QSize(300, area.height() + 200),
         QSize(100, area.height() + 50), QSize(300, area.height() + 50)},
        {"smaller than its least size", QSize(120, 80), QSize(300, 200), QSize(120, 80)},
    };
    for (const Case& c : cases) {
        TestChild* child = open(c.size, c.least);
        EXPECT_EQ(child->size(), c.shown) << c.what;
        EXPECT_EQ(child->Frame()->pos(), area.topLeft()) << c.what;
        child->Close();
    }
}

// Counts the paints one widget receives.
class WidgetPaints : public QObject {
  public:
    explicit WidgetPaints(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

// A label taking a new text in a child's layout repaints itself; the request
// to lay out again that climbs to the area must not move or repaint the
// area's scroll bars (a price label streaming into a child that reaches
// past the area repainted them at every change).
TEST_F(RegistryTest, ALabelsNewTextLeavesTheAreasScrollBarsAlone)
{
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded); // as the main window has them
    area_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* child = new TestChild;
    auto* layout = new QVBoxLayout(child);
    auto* label = new QLabel(QStringLiteral("P/L 100"), child);
    layout->addWidget(label);
    WidgetPaints labelPaints(label);
    WidgetPaints horizontal(area_->horizontalScrollBar());
    WidgetPaints vertical(area_->verticalScrollBar());
    const QRect area = area_->viewport()->rect();
    child->Show();
    // Made larger than the area once open (it opens fitted to the area).
    child->SetBounds(0, 0, area.width() + 200, area.height() + 100);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return labelPaints.paints > 0 && horizontal.paints > 0 && vertical.paints > 0; }, 30000))
        << "the child past the area shows both scroll bars";
    const auto showPL = [&](int value) {
        const int before = labelPaints.paints;
        label->setText(QStringLiteral("P/L %1").arg(value));
        ASSERT_TRUE(QTest::qWaitFor([&] { return labelPaints.paints > before; }, 30000));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    };
    showPL(101); // the paints the show left pending go with this one
    horizontal.paints = vertical.paints = 0;
    for (int value = 102; value <= 104; ++value)
        showPL(value);
    EXPECT_EQ(horizontal.paints, 0);
    EXPECT_EQ(vertical.paints, 0);
}

// A top-level window placed past the screen's edge, or centred on a smaller
// owner, opens inside the screen's available area.
TEST(TopLevelPlacementTest, WindowsOpenInsideTheScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* what;
        QRect bounds;
    } const cases[] = {
        {"above and left", QRect(screen.left() - 50, screen.top() - 80, 200, 100)},
        {"below and right", QRect(screen.right() - 20, screen.bottom() - 10, 200, 100)},
    };
    for (const Case& c : cases) {
        Form window({.style = FormStyle::TopLevel});
        window.SetBounds(c.bounds.x(), c.bounds.y(), c.bounds.width(), c.bounds.height());
        window.Show();
        EXPECT_TRUE(screen.contains(window.frameGeometry())) << c.what;
    }
    QWidget owner;
    owner.setGeometry(screen.left(), screen.top(), 100, 60);
    Form centred({.style = FormStyle::Dialog, .position = FormPosition::OwnerFormCenter}, &owner);
    centred.resize(300, 200);
    centred.Show();
    EXPECT_TRUE(screen.contains(centred.frameGeometry()));
}

// A window of its own widens to show a long caption whole in its title bar,
// beside the bar's icon and buttons, and never narrows for a short one.
TEST(TopLevelPlacementTest, AWindowWidensToItsCaption)
{
    const QString longCaption = QStringLiteral("Change/Delete Order #1003 - Index Future Dec");
    struct Case {
        const char* what;
        FormOptions options;
        QString caption;
        bool widens;
    } const cases[] = {
        {"dialog, long", {.style = FormStyle::Dialog, .systemMenuOnly = true}, longCaption, true},
        {"stay-on-top, long",
         {.style = FormStyle::StayOnTop, .border = BorderStyle::Single, .systemMenuOnly = true},
         longCaption,
         true},
        {"window, short", {.style = FormStyle::TopLevel}, QStringLiteral("Help"), false},
    };
    for (const Case& c : cases) {
        Form window(c.options);
        window.resize(200, 150);
        window.SetCaption(c.caption);
        const int text = QFontMetrics(window.font()).horizontalAdvance(c.caption);
        if (c.widens)
            EXPECT_GT(window.width(), text) << c.what;
        else
            EXPECT_EQ(window.width(), 200) << c.what;
        EXPECT_EQ(window.height(), 150) << c.what;
    }
}

// A top-level window that its constructor only sized, or left at the
// screen's corner where it would cover the main menu, opens centred on the
// main window; a place of its own wins.
TEST(TopLevelPlacementTest, UnplacedWindowsOpenOnTheMainWindow)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget main;
    main.setGeometry(screen.left() + 40, screen.top() + 30, 600, 500);
    main.show();
    SetMainForm(&main);
    struct Case {
        const char* what;
        FormPosition position;
        std::function<void(Form&)> setUp;
        bool centred;
    } const cases[] = {
        {"centred, sized where it stands", FormPosition::MainFormCenter,
         [](Form& form) { form.SetBounds(form.Left(), form.Top(), 200, 100); }, true},
        {"default, never placed", FormPosition::Default, [](Form& form) { form.resize(200, 100); }, true},
        {"default, at the corner", FormPosition::Default, [](Form& form) { form.SetBounds(0, 0, 200, 100); },
         true},
        {"default, placed", FormPosition::Default,
         [&screen](Form& form) { form.SetBounds(screen.left() + 70, screen.top() + 90, 200, 100); }, false},
    };
    for (const Case& c : cases) {
        Form window({.style = FormStyle::TopLevel, .position = c.position});
        c.setUp(window);
        window.Show();
        const QPoint offset = window.frameGeometry().center() - main.frameGeometry().center();
        if (c.centred)
            EXPECT_LE(offset.manhattanLength(), 2) << c.what;
        else
            EXPECT_EQ(window.frameGeometry().topLeft(), QPoint(screen.left() + 70, screen.top() + 90))
                << c.what;
    }
    SetMainForm(nullptr);
}

// A kept window first shown before the main window was on screen is centred
// on it when it shows again, not left over the main menu.
TEST(TopLevelPlacementTest, AWindowShownBeforeTheMainWindowIsCentredAtItsNextShow)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (const bool mainFormSet : {false, true}) {
        QWidget main;
        main.setGeometry(screen.left() + 40, screen.top() + 30, 600, 500);
        SetMainForm(mainFormSet ? &main : nullptr);
        Form window({.style = FormStyle::TopLevel, .position = FormPosition::MainFormCenter});
        window.SetBounds(window.Left(), window.Top(), 200, 100);
        window.Show();
        window.Hide();
        main.show();
        SetMainForm(&main);
        window.Show();
        const QPoint offset = window.frameGeometry().center() - main.frameGeometry().center();
        EXPECT_LE(offset.manhattanLength(), 2) << (mainFormSet ? "a hidden main window" : "no main window");
        SetMainForm(nullptr);
    }
}

// A kept window centred once on a small main window at the screen's corner
// (and pushed inside the screen, over where the menu bar comes) is centred
// again on the main window as it stands at its next show. One the user
// moved keeps that place, and so does one the program placed on purpose,
// even partly past the screen's edge (a box beside another window).
TEST(TopLevelPlacementTest, AKeptWindowShownAgainIsCentredOnTheMainWindowUnlessMovedOrPlaced)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint userPlace(screen.left() + 70, screen.top() + 90);
    const QPoint besideAnother(screen.right() - 150, screen.top() + 90);
    const auto nothing = [](Form&) {};
    struct Case {
        const char* what;
        FormPosition position;
        std::function<void(Form&)> whileShown;
        std::function<void(Form&)> beforeNextShow;
        std::optional<QPoint> keptAt; // none: centred on the main window
    } const cases[] = {
        {"centred, left alone", FormPosition::MainFormCenter, nothing, nothing, std::nullopt},
        {"default, left alone", FormPosition::Default, nothing, nothing, std::nullopt},
        {"centred, moved by the user", FormPosition::MainFormCenter,
         [&](Form& form) { form.Frame()->move(userPlace); }, nothing, userPlace},
        {"placed by the program past the edge", FormPosition::MainFormCenter, nothing,
         [&](Form& form) {
             form.SetBounds(besideAnother.x(), besideAnother.y(), form.Width(), form.Height());
         },
         besideAnother},
    };
    for (const Case& c : cases) {
        QWidget main;
        main.setGeometry(screen.left(), screen.top(), 300, 200);
        main.show();
        SetMainForm(&main);
        Form window({.style = FormStyle::TopLevel, .position = c.position});
        window.resize(400, 300);
        window.Show();
        ASSERT_EQ(window.frameGeometry().topLeft(), screen.topLeft()) << c.what << ": kept inside the screen";
        c.whileShown(window);
        window.Hide();
        main.setGeometry(screen.left() + 60, screen.top() + 50, 640, 480);
        c.beforeNextShow(window);
        window.Show();
        const QRect frame = window.frameGeometry();
        if (c.keptAt)
            EXPECT_EQ(frame.topLeft(), *c.keptAt) << c.what;
        else
            EXPECT_LE((frame.center() - main.frameGeometry().center()).manhattanLength(), 2) << c.what;
        SetMainForm(nullptr);
    }
}

// A window's show handler runs as it comes to show, not again as it is
// maximised, restored or minimised inside the main window (windows reset
// their fields there).
TEST_F(RegistryTest, MaximisingAChildDoesNotRunItsShowHandlerAgain)
{
    class ShowCounter : public TestChild {
      public:
        int shown = 0;

      protected:
        void FormShow() override { ++shown; }
    };
    auto* child = new ShowCounter;
    child->Show();
    ASSERT_EQ(child->shown, 1);
    for (int32_t state : {wsMaximized, wsNormal, wsMinimized, wsNormal, wsMaximized}) {
        child->SetWindowState(state);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(child->shown, 1);
    child->Hide();
    child->Show();
    EXPECT_EQ(child->shown, 2) << "shown again after it was hidden";
    delete child;
    FlushDeletes();
}

TEST_F(RegistryTest, DeletingAChildRemovesItsFrame)
{
    auto* child = new TestChild;
    child->Show();
    ASSERT_EQ(area_->subWindowList().size(), 1);
    delete child;
    FlushDeletes();
    EXPECT_TRUE(area_->subWindowList().isEmpty());
    EXPECT_EQ(MdiChildCount(), 0);
}

TEST_F(RegistryTest, CloseQueryAndCloseActionDecide)
{
    auto* child = new TestChild;
    child->Show();
    child->refuseClose = true;
    EXPECT_FALSE(child->Close());
    EXPECT_TRUE(child->Visible());

    child->refuseClose = false;
    child->closeAction = CloseAction::Hide;
    EXPECT_TRUE(child->Close());
    FlushDeletes();
    EXPECT_FALSE(child->Visible());
    EXPECT_EQ(MdiChildCount(), 1); // hidden, not freed
}

class OkCancelDialog : public Form {
  public:
    OkCancelDialog() : Form({.style = FormStyle::Dialog, .position = FormPosition::MainFormCenter})
    {
        edit = new QLineEdit(this);
        ok = new QPushButton(QStringLiteral("OK"), this);
        cancel = new QPushButton(QStringLiteral("Cancel"), this);
        SetButtonResult(ok, mrOk);
        SetButtonResult(cancel, mrCancel);
        SetDefaultButton(ok);
        SetCancelButton(cancel);
    }
    QLineEdit* edit;
    QPushButton* ok;
    QPushButton* cancel;
    int shown = 0;

  protected:
    void FormShow() override { ++shown; }
};

TEST(ModalTest, InjectedAnswerSetsControlsAndResult)
{
    OkCancelDialog dialog;
    DialogAnswers answers;
    answers.modalForm = [](Form& form) {
        auto& d = static_cast<OkCancelDialog&>(form);
        d.edit->setText(QStringLiteral("typed"));
        d.ok->click();
        return mrNone;
    };
    ScopedDialogAnswers scope(answers);
    EXPECT_EQ(dialog.ShowModal(), mrOk);
    EXPECT_EQ(dialog.edit->text(), QStringLiteral("typed"));
    EXPECT_EQ(dialog.shown, 1);
    EXPECT_FALSE(dialog.Visible());
}

TEST(ModalTest, NestedLoopKeepsOtherTimersTicking)
{
    OkCancelDialog dialog;
    Timer poll(nullptr, 1);
    int ticks = 0;
    poll.OnTimer = [&] {
        if (++ticks == 5)
            dialog.cancel->click();
    };
    poll.SetEnabled(true);
    EXPECT_EQ(dialog.ShowModal(), mrCancel);
    EXPECT_GE(ticks, 5);
}

// Enter from an edit or a check box presses the default button, Enter on a
// push button presses that button, Escape presses the cancel button.
TEST(ModalTest, EnterPressesDefaultOrFocusedButtonAndEscapeTheCancelButton)
{
    struct Case {
        const char* focus;
        int key;
        int result;
    } const cases[] = {
        {"edit", Qt::Key_Return, mrOk},     {"check", Qt::Key_Return, mrOk},
        {"ok", Qt::Key_Return, mrOk},       {"cancel", Qt::Key_Return, mrCancel},
        {"edit", Qt::Key_Escape, mrCancel}, {"ok", Qt::Key_Escape, mrCancel},
    };
    for (const Case& c : cases) {
        OkCancelDialog dialog;
        auto* check = new QCheckBox(&dialog);
        const std::map<std::string, QWidget*> targets = {
            {"edit", dialog.edit}, {"check", check}, {"ok", dialog.ok}, {"cancel", dialog.cancel}};
        DialogAnswers answers;
        answers.modalForm = [&](Form&) {
            QTest::keyClick(targets.at(c.focus), Qt::Key(c.key));
            return mrNone;
        };
        ScopedDialogAnswers scope(answers);
        EXPECT_EQ(dialog.ShowModal(), c.result) << c.focus << " " << c.key;
    }
}

class KeyPreviewForm : public Form {
  public:
    KeyPreviewForm() : Form({.style = FormStyle::TopLevel}) { edit = new QLineEdit(this); }
    QLineEdit* edit;
    std::vector<KeyCode> downs;

  protected:
    void FormKeyDown(KeyCode& key) override
    {
        downs.push_back(key);
        if (key.code == vk::F1)
            key.code = 0; // swallowed
    }
    void FormKeyPress(char16_t& ch) override
    {
        if (ch == u'x')
            ch = 0;
    }
};

TEST(KeyPreviewTest, FormSeesItsControlsKeysFirstAndMaySwallowThem)
{
    KeyPreviewForm form;
    form.Show();
    form.edit->setFocus();
    QTest::keyClicks(form.edit, QStringLiteral("axb"));
    QTest::keyClick(form.edit, Qt::Key_F1);
    QTest::keyClick(form.edit, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(form.edit->text(), QStringLiteral("ab+"));
    ASSERT_EQ(form.downs.size(), 5u);
    EXPECT_EQ(form.downs[0], (KeyCode{'A', 0}));
    EXPECT_EQ(form.downs[3], (KeyCode{vk::F1, 0}));
    EXPECT_EQ(form.downs[4], (KeyCode{vk::Add, 0}));
}

// An enabled action takes its shortcut before the form's key handler; a
// disabled one, or a key with other modifiers, travels on.
TEST(KeyPreviewTest, ActionsTakeTheirShortcutsFirst)
{
    KeyPreviewForm form;
    int delLast = 0;
    int second = 0;
    form.Actions().Add("delLast", [&] { ++delLast; }).SetShortCut(vk::F1 + 10); // F11
    Action& off = form.Actions().Add("actOff", [&] { ++second; });
    off.SetShortCut(scCtrl | 'Q');
    off.SetEnabled(false);
    form.Show();
    form.edit->setFocus();
    QTest::keyClick(form.edit, Qt::Key_F11);
    QTest::keyClick(form.edit, Qt::Key_F11, Qt::ShiftModifier);
    QTest::keyClick(form.edit, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(delLast, 1);
    EXPECT_EQ(second, 0) << "disabled";
    const auto seen = [&form](KeyCode key) { return std::count(form.downs.begin(), form.downs.end(), key); };
    EXPECT_EQ(seen({122, 0}), 0) << "the taken key never reaches the form";
    EXPECT_EQ(seen({122, ssShift}), 1);
    EXPECT_EQ(seen({'Q', ssCtrl}), 1);
    form.Actions().Find("delLast")->SetEnabled(false);
    QTest::keyClick(form.edit, Qt::Key_F11);
    EXPECT_EQ(delLast, 1);
    EXPECT_EQ(seen({122, 0}), 1);
}

// A key whose handler opens a dialog and leaves it unspent reaches the form
// once, though the dialog's own keys (here the key's release) went through
// the preview while the key was still on its way up to the form.
TEST(KeyPreviewTest, AKeyLeftUnspentByAHandlerThatOpenedADialogIsPreviewedOnce)
{
    class DialogKeyForm : public Form {
      public:
        DialogKeyForm() : Form({.style = FormStyle::TopLevel})
        {
            auto* panel = new QWidget(this);
            edit = new QLineEdit(panel);
        }
        QLineEdit* edit;
        int f2 = 0;

      protected:
        void FormKeyDown(KeyCode& key) override
        {
            if (key.code != vk::F1 + 1)
                return;
            ++f2;
            QTest::keyRelease(edit, Qt::Key_F2); // as while a modal dialog is open
        }
    } form;
    form.Show();
    form.edit->setFocus();
    QTest::keyPress(form.edit, Qt::Key_F2);
    EXPECT_EQ(form.f2, 1);
}

// Every key press is a new event, even where Qt reuses the event's memory: a
// key for the form itself, after one for its control, is previewed too.
TEST(KeyPreviewTest, KeyForTheFormAfterOneForItsControlIsPreviewed)
{
    KeyPreviewForm form;
    form.Show();
    form.edit->setFocus();
    QTest::keyClick(form.windowHandle(), Qt::Key_A);
    form.setFocus();
    QTest::keyClick(form.windowHandle(), Qt::Key_B);
    ASSERT_EQ(form.downs.size(), 2u);
    EXPECT_EQ(form.downs[1], (KeyCode{'B', 0}));
}

TEST(UserActionTest, InputInAnyWindowCountsAsUserAction)
{
    int actions = 0;
    const qm::SignalToken token = UserActions().Connect([&] { ++actions; });
    KeyPreviewForm form;
    form.Show();
    QTest::mouseMove(form.windowHandle(), QPoint(5, 5));
    QTest::keyClick(form.windowHandle(), Qt::Key_A);
    EXPECT_GE(actions, 2);
    UserActions().Disconnect(token);
}

TEST(TimerTest, DisabledHandlerIsNotReenteredWhileAModalBoxIsOpen)
{
    Timer guarded(nullptr, 1);
    Timer other(nullptr, 1);
    int guardedRuns = 0;
    int otherTicks = 0;
    int runsSeenInBox = 0;
    int ticksSeenInBox = 0;
    other.OnTimer = [&] { ++otherTicks; };
    guarded.OnTimer = [&] {
        guarded.SetEnabled(false);
        ++guardedRuns;
        const int ticksAtOpen = otherTicks;
        OkCancelDialog dialog;
        QTimer::singleShot(30, dialog.ok, [&] {
            runsSeenInBox = guardedRuns;
            ticksSeenInBox = otherTicks - ticksAtOpen;
            dialog.ok->click();
        });
        dialog.ShowModal();
    };
    guarded.SetEnabled(true);
    other.SetEnabled(true);
    QTRY_COMPARE_WITH_TIMEOUT(runsSeenInBox, 1, 30000);
    EXPECT_GT(ticksSeenInBox, 0); // the poll timer kept ticking under the box
    EXPECT_EQ(guardedRuns, 1);
}

TEST(TimerTest, ExceptionsReachTheExceptionHandlerNotQt)
{
    struct TShown : TExceptionDisplay {
        void ShowException(const QString& message) override { texts << message; }
        QStringList texts;
    } display;
    const qm::SeamToken displayToken = ExceptionDisplay.Install(display);
    QStringList& shown = display.texts;
    Timer timer(nullptr, 1);
    timer.OnTimer = [&] {
        timer.SetEnabled(false);
        throw std::runtime_error("poll failed");
    };
    timer.SetEnabled(true);
    QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, 30000);
    EXPECT_EQ(shown.front(), QStringLiteral("poll failed"));
}

// With no display installed in its place, an escaped exception is shown in
// an error box with its text; one of no known type says so.
TEST(GuardTest, ExceptionsWithoutADisplayAreShownInAnErrorBox)
{
    std::vector<MessageBoxRequest> boxes;
    DialogAnswers answers;
    answers.messageBox = [&](const MessageBoxRequest& request) {
        boxes.push_back(request);
        return mrOk;
    };
    ScopedDialogAnswers scope(answers);
    RunGuarded([] { throw std::runtime_error("poll failed"); });
    RunGuarded([] { throw 7; });
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("poll failed"));
    EXPECT_EQ(boxes[1].text, QStringLiteral("Unknown exception"));
    for (const MessageBoxRequest& box : boxes)
        EXPECT_EQ(box.flags, uint32_t(MB_OK | MB_ICONERROR));
}

TEST(TimerTest, IntervalChangeKeepsEnabledState)
{
    Timer timer(nullptr, 1000);
    EXPECT_FALSE(timer.Enabled());
    timer.SetEnabled(true);
    timer.SetInterval(2000);
    EXPECT_TRUE(timer.Enabled());
    EXPECT_EQ(timer.Interval(), 2000);
}

TEST(DialogTest, MessageBoxAndInputAnswersAreInjected)
{
    std::vector<MessageBoxRequest> seen;
    DialogAnswers answers;
    answers.messageBox = [&](const MessageBoxRequest& request) {
        seen.push_back(request);
        return mrNo;
    };
    answers.input = [](InputRequest& request) {
        if (request.prompt == QStringLiteral("cancel"))
            return false;
        request.value += QStringLiteral("!");
        return true;
    };
    ScopedDialogAnswers scope(answers);
    EXPECT_EQ(MessageBox(QStringLiteral("<b>Sure?</b>"), QStringLiteral("Quelmont"), MB_YESNO), mrNo);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].flags, uint32_t(MB_YESNO));
    EXPECT_EQ(seen[0].text, QStringLiteral("<b>Sure?</b>"));

    QString value = QStringLiteral("abc");
    EXPECT_TRUE(InputQuery(QStringLiteral("Name"), QStringLiteral("Name"), value));
    EXPECT_EQ(value, QStringLiteral("abc!"));
    EXPECT_FALSE(InputQuery(QStringLiteral("Name"), QStringLiteral("cancel"), value));
    EXPECT_EQ(value, QStringLiteral("abc!"));
}

TEST(DialogTest, FileFiltersInTheClassLibrarysFormBecomeQtFilters)
{
    EXPECT_EQ(QtFileFilters(QStringLiteral("Text files (*.txt)|*.TXT|CSV files (*.csv)|*.CSV")),
              (QStringList{QStringLiteral("Text files (*.txt)"), QStringLiteral("CSV files (*.csv)")}));
    EXPECT_EQ(QtFileFilters(QStringLiteral("Pictures|*.bmp;*.png")),
              QStringList{QStringLiteral("Pictures (*.bmp *.png)")});
}

TEST(MenuTest, ClickRunsHandlerButNeverTogglesTheMark)
{
    QMenu menu;
    int clicks = 0;
    QAction* item = AddMenuItem(&menu, QStringLiteral("&Auto size"), [&] { ++clicks; });
    SetMenuItemChecked(item, true);
    item->trigger();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(item->isChecked());
    SetMenuItemChecked(item, false);
    item->trigger();
    EXPECT_FALSE(item->isChecked());
}

TEST(StatusBarTest, PanelsHoldPlainTextAndIgnoreUnknownIndices)
{
    StatusBar bar;
    const int fixed = bar.AddPanel(120);
    const int rest = bar.AddPanel(0);
    bar.SetPanelText(fixed, QStringLiteral("<i>Tcc</i> up"));
    bar.SetPanelText(rest, QStringLiteral("ready"));
    bar.SetPanelText(7, QStringLiteral("ignored"));
    EXPECT_EQ(bar.PanelText(fixed), QStringLiteral("<i>Tcc</i> up"));
    EXPECT_EQ(bar.PanelText(7), QString());
    for (QLabel* panel : bar.findChildren<QLabel*>())
        EXPECT_EQ(panel->textFormat(), Qt::PlainText);
    EXPECT_EQ(bar.PanelCount(), 2);
}

TEST(CaptionButtonsTest, PressButtonsStayDownUntilClickedAgain)
{
    CaptionButtons strip;
    std::vector<std::pair<int, bool>> clicks;
    strip.OnClick = [&](int index, bool down) { clicks.emplace_back(index, down); };
    const int help = strip.Add(QStringLiteral("?"), QStringLiteral("Help"));
    const int top = strip.Add(QStringLiteral("T"), QStringLiteral("Always on top"), true);
    strip.Click(top);
    EXPECT_TRUE(strip.IsDown(top));
    strip.Click(help);
    EXPECT_FALSE(strip.IsDown(help));
    strip.Click(top);
    EXPECT_EQ(clicks, (std::vector<std::pair<int, bool>>{{top, true}, {help, false}, {top, false}}));
    strip.SetDown(top, true); // set by code: no click
    EXPECT_EQ(clicks.size(), 3u);
    strip.SetVisible(help, false);
    EXPECT_FALSE(strip.IsVisible(help));
    EXPECT_EQ(strip.Button(top)->toolTip(), QStringLiteral("Always on top"));
    EXPECT_EQ(strip.Button(5), nullptr);
}

} // namespace
} // namespace qm::gui

#include "Form_test.moc"
