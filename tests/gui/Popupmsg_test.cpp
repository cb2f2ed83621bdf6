#include "shell/ui/Popupmsg.h"

#include "platform/gui/Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace qm::gui;

// Records acknowledgements and user actions.
class RecordingHost : public TPopupMsgHost {
  public:
    void AckGeneralMessage(int32_t number) override { acks.push_back(number); }
    void NoteUserAction() override { ++userActions; }
    std::vector<int32_t> acks;
    int userActions = 0;
};

// A box whose host records acknowledgements and user actions.
class PopupMsgTest : public testing::Test {
  protected:
    qm::SeamToken popupMsgToken_;
    void SetUp() override { popupMsgToken_ = PopupMsgHost.Install(host); }
    void TearDown() override { popupMsgToken_.Release(); }

    TfrmPopupMsg box;
    RecordingHost host;
};

TEST_F(PopupMsgTest, QueuedNoticesShowOneAtATimeInArrivalOrder)
{
    box.QueueMessage("first", "Server", 0, -1, 0);
    box.QueueMessage("second", "Server", 0, -1, 0);
    box.ShowNextMessage();
    EXPECT_EQ(box.lblText->text(), QStringLiteral("first"));
    EXPECT_EQ(box.Caption(), QStringLiteral("Server"));
    EXPECT_TRUE(box.btnOK->isVisibleTo(&box));
    EXPECT_FALSE(box.btnYes->isVisibleTo(&box));
    box.ShowNextMessage(); // the next poll tick: the first is still on show
    EXPECT_EQ(box.lblText->text(), QStringLiteral("first"));
    EXPECT_EQ(box.QueueCount(), 1);

    box.btnOK->click();
    EXPECT_FALSE(box.Visible());
    EXPECT_EQ(host.userActions, 1);
    box.ShowNextMessage();
    EXPECT_EQ(box.lblText->text(), QStringLiteral("second"));
    EXPECT_EQ(box.QueueCount(), 0);
}

// A box in a side's colour (pure blue for a buy, red for a sell) shows its
// text and its buttons' captions in black or white, whichever reads on it.
TEST_F(PopupMsgTest, TheTextReadsOnTheSidesColour)
{
    struct Case {
        const char* what;
        TColor colour; // 0x00BBGGRR
        QColor text;
    } const cases[] = {
        {"pure blue", 0xFF0000, Qt::white}, {"navy", 0x800000, Qt::white}, {"red", 0x0000FF, Qt::black},
        {"yellow", 0x00FFFF, Qt::black},    {"the default", 0, Qt::black},
    };
    for (const Case& c : cases) {
        box.QueueMessage("Buy 1 @ 100", "Add Order Confirm", c.colour, -1, 0);
        box.ShowNextMessage();
        EXPECT_EQ(box.lblText->palette().color(QPalette::WindowText), c.text) << c.what;
        EXPECT_EQ(box.btnOK->palette().color(QPalette::ButtonText), c.text) << c.what;
        box.btnOK->click();
    }
}

TEST_F(PopupMsgTest, ClosingANoticeAcknowledgesItsServerMessageOnce)
{
    box.QueueMessage("with ack", "", 0, -1, 42);
    box.QueueMessage("without ack", "", 0, -1, 0);
    box.ShowNextMessage();
    EXPECT_EQ(box.AckNumber(), 42);
    EXPECT_TRUE(box.Close()); // the window's close box, not OK
    EXPECT_EQ(host.acks, std::vector<int32_t>{42});
    EXPECT_EQ(box.AckNumber(), 0);
    box.ShowNextMessage();
    box.btnOK->click();
    EXPECT_EQ(host.acks, std::vector<int32_t>{42});
}

TEST_F(PopupMsgTest, CloseAndClearQueueEmptiesTheQueueEvenWhileANoticeIsOnShow)
{
    box.QueueMessage("a", "", 0, -1, 0);
    box.QueueMessage("b", "", 0, -1, 0);
    box.QueueMessage("c", "", 0, -1, 0);
    box.ShowNextMessage();
    box.CloseAndClearQueue();
    EXPECT_FALSE(box.IsQueueShowing());
    EXPECT_EQ(box.QueueCount(), 0);
    EXPECT_FALSE(box.Visible());
}

TEST_F(PopupMsgTest, YesNoReturnsTheButtonsResult)
{
    struct Case {
        QPushButton* TfrmPopupMsg::*button;
        int result;
    };
    for (const Case c :
         {Case{&TfrmPopupMsg::btnYes, mrYes}, Case{&TfrmPopupMsg::btnNo, mrNo}, Case{nullptr, mrCancel}}) {
        DialogAnswers answers;
        answers.modalForm = [&](Form& form) {
            auto& shown = static_cast<TfrmPopupMsg&>(form);
            EXPECT_FALSE(shown.btnOK->isVisibleTo(&shown));
            if (c.button)
                (shown.*c.button)->click();
            else
                shown.Close();
            return mrNone;
        };
        ScopedDialogAnswers scope(answers);
        EXPECT_EQ(box.ShowYesNo("Send the order?", "Confirm", 0), c.result);
    }
    EXPECT_TRUE(host.acks.empty());
}

// Either answer of a question can be given with the mouse or the keys. A
// press repaints the box, which gives the focus to Yes: that must not take
// the press away from No.
TEST_F(PopupMsgTest, EachAnswerOfAQuestionTakesAClickOrASpace)
{
    struct Case {
        const char* how;
        QPushButton* TfrmPopupMsg::*button;
        bool mouse;
        int result;
    };
    for (const Case c : {Case{"No clicked", &TfrmPopupMsg::btnNo, true, mrNo},
                         Case{"Yes clicked", &TfrmPopupMsg::btnYes, true, mrYes},
                         Case{"No by Space", &TfrmPopupMsg::btnNo, false, mrNo}}) {
        DialogAnswers answers;
        answers.modalForm = [&](Form& form) {
            form.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&form)) << c.how;
            QPushButton* button = static_cast<TfrmPopupMsg&>(form).*c.button;
            if (c.mouse) {
                QTest::mouseClick(button, Qt::LeftButton);
            } else {
                button->setFocus();
                QTest::keyClick(button, Qt::Key_Space);
            }
            return mrNone;
        };
        ScopedDialogAnswers scope(answers);
        EXPECT_EQ(box.ShowYesNo("Send the order?", "Confirm", 0), c.result) << c.how;
    }
}

// Enter answers every kind of box with its default button, wherever the
// box put the focus.
TEST_F(PopupMsgTest, EnterAnswersEachBoxWithItsDefaultButton)
{
    struct Case {
        const char* box;
        std::function<int32_t(TfrmPopupMsg&)> show;
        int32_t result;
    } const cases[] = {
        {"yes/no", [](TfrmPopupMsg& b) { return b.ShowYesNo("Send the order?", "Confirm", 0); }, mrYes},
        {"exit", [](TfrmPopupMsg& b) { return b.ShowLogoutConfirm("Confirm to Exit?", "Exit"); }, mrYes},
        {"captions",
         [](TfrmPopupMsg& b) { return b.ShowYesNoCaptions("Adjust the clock?", "Clock", "Adjust", nullptr); },
         mrYes},
    };
    for (const Case& c : cases) {
        DialogAnswers answers;
        answers.modalForm = [](Form& form) {
            QWidget* focus = form.focusWidget();
            QTest::keyClick(focus ? focus : &form, Qt::Key_Return);
            return mrNone;
        };
        ScopedDialogAnswers scope(answers);
        EXPECT_EQ(c.show(box), c.result) << c.box;
    }

    box.QueueMessage("Order filled", "Server", 0, -1, 0);
    box.ShowNextMessage();
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_FALSE(box.Visible()) << "the notice closes with Enter";
}

// The polls go on while a question of this box waits (the exit question, a
// module's yes/no): a notice arriving then waits for the answer instead of
// taking the question's place.
TEST_F(PopupMsgTest, QueuedNoticeWaitsWhileAQuestionIsOpen)
{
    DialogAnswers answers;
    answers.modalForm = [&](Form& form) {
        auto& shown = static_cast<TfrmPopupMsg&>(form);
        box.QueueMessage("price link down", "Server", 0, -1, 7);
        box.ShowNextMessage(); // a poll tick while the question is open
        EXPECT_EQ(shown.lblMsg->text(), QStringLiteral("Exit?"));
        EXPECT_FALSE(shown.btnOK->isVisibleTo(&shown));
        shown.btnLogoutYes->click();
        return mrNone;
    };
    {
        ScopedDialogAnswers scope(answers);
        EXPECT_EQ(box.ShowLogoutConfirm("Exit?", "Quelmont"), mrYes);
    }
    EXPECT_TRUE(host.acks.empty()) << "the notice was not shown yet";
    box.ShowNextMessage();
    EXPECT_EQ(box.lblText->text(), QStringLiteral("price link down"));
    EXPECT_EQ(box.AckNumber(), 7);
}

// A question takes the box from a notice on show even under a modal dialog
// opened before it (the login box): it is the modal window then, answerable,
// and the notice comes back after it with its acknowledgement. A second
// question while the first waits is refused, not laid over it.
TEST_F(PopupMsgTest, AQuestionOverANoticeUnderAModalDialogIsTheOneAnswered)
{
    QDialog login;
    login.setWindowModality(Qt::ApplicationModal);
    login.show();
    box.QueueMessage("Still logged in", "Login", 0, -1, 9);
    box.ShowNextMessage();
    ASSERT_TRUE(box.Visible());

    DialogAnswers answers;
    answers.modalForm = [&](Form& form) {
        auto& shown = static_cast<TfrmPopupMsg&>(form);
        EXPECT_EQ(QApplication::activeModalWidget(), shown.window()) << "blocked by the dialog below it";
        EXPECT_EQ(shown.ShowYesNo("Send it twice?", "Confirm", 0), mrCancel);
        EXPECT_EQ(shown.lblMsg->text(), QStringLiteral("Exit?"));
        shown.btnLogoutNo->click();
        return mrNone;
    };
    {
        ScopedDialogAnswers scope(answers);
        EXPECT_EQ(box.ShowLogoutConfirm("Exit?", "Quelmont"), mrNo);
    }
    EXPECT_TRUE(host.acks.empty()) << "the question acknowledged the notice it set aside";
    box.ShowNextMessage();
    EXPECT_EQ(box.lblText->text(), QStringLiteral("Still logged in"));
    EXPECT_EQ(box.AckNumber(), 9);
    login.hide();
}

TEST_F(PopupMsgTest, YesNoCaptionsReplaceOnlyTheGivenCaptions)
{
    DialogAnswers answers;
    answers.modalForm = [](Form& form) {
        auto& shown = static_cast<TfrmPopupMsg&>(form);
        EXPECT_EQ(shown.btnYes->text(), QStringLiteral("Continue"));
        EXPECT_EQ(shown.btnNo->text(), QStringLiteral("No"));
        return mrYes;
    };
    ScopedDialogAnswers scope(answers);
    EXPECT_EQ(box.ShowYesNoCaptions("Server time differs", "Time", "Continue", nullptr), mrYes);
}

TEST_F(PopupMsgTest, LogoutConfirmIsACaptionLessBox)
{
    // A notice shown before leaves no text under the question, nor its
    // colour (a sell's red) behind it.
    const TColor plain = box.Color();
    box.QueueMessage("Order accepted by the exchange", "Server", clRed, -1, 0);
    box.ShowNextMessage();
    box.btnOK->click();
    DialogAnswers answers;
    answers.modalForm = [plain](Form& form) {
        auto& shown = static_cast<TfrmPopupMsg&>(form);
        EXPECT_EQ(shown.Color(), plain);
        EXPECT_TRUE(shown.lblText->text().isEmpty() || !shown.lblText->isVisibleTo(&shown));
        EXPECT_FALSE(shown.CaptionBarVisible());
        EXPECT_EQ(shown.ClientWidth(), 260);
        EXPECT_EQ(shown.ClientHeight(), 100);
        EXPECT_TRUE(shown.pnlLogout->isVisibleTo(&shown));
        EXPECT_FALSE(shown.btnYes->isVisibleTo(&shown));
        EXPECT_EQ(shown.lblMsg->text(), QStringLiteral("Leave Quelmont?"));
        shown.btnLogoutYes->click();
        return mrNone;
    };
    ScopedDialogAnswers scope(answers);
    EXPECT_EQ(box.ShowLogoutConfirm("Leave Quelmont?", "Quelmont"), mrYes);
    // The next notice has its caption bar again.
    box.QueueMessage("later", "", 0, -1, 0);
    box.ShowNextMessage();
    EXPECT_TRUE(box.CaptionBarVisible());
    EXPECT_FALSE(box.pnlLogout->isVisibleTo(&box));
}

TEST_F(PopupMsgTest, AuthenticatingNoticeClosesItselfAfterTwoSeconds)
{
    box.ShowAuthenticating();
    EXPECT_TRUE(box.Visible());
    EXPECT_EQ(box.ClientWidth(), 210);
    EXPECT_EQ(box.ClientHeight(), 300);
    EXPECT_EQ(box.Caption(), QStringLiteral("Two Factor Authentication"));
    EXPECT_EQ(box.lblOK->text(), QStringLiteral("Authenticating..."));
    ASSERT_TRUE(box.Timer1->Enabled());
    EXPECT_EQ(box.Timer1->Interval(), 2000);
    box.Timer1->OnTimer(); // the tick two seconds later
    EXPECT_FALSE(box.Visible());
    EXPECT_FALSE(box.Timer1->Enabled());
}

TEST_F(PopupMsgTest, LayoutKeepsTheBoxWideEnough)
{
    box.QueueMessage("x", "", 0, -1, 0);
    box.ShowNextMessage();
    EXPECT_GE(box.ClientWidth(), box.ClientHeight());
    EXPECT_GE(box.ClientWidth(), 16 + box.btnOK->width() + 16);
    box.btnOK->click();

    // Chinese in an English session: size 10, but the width measured at 12.
    const char* chinese = "\xE8\xA8\x82\xE5\x96\xAE\xE5\xB7\xB2\xE6\x88\x90\xE4\xBA\xA4"; // 訂單已成交
    QLabel measure;
    QFont at12 = box.lblText->font();
    at12.setPointSize(12);
    measure.setFont(at12);
    measure.setText(QString::fromUtf8(chinese));
    measure.adjustSize();
    box.QueueMessage(chinese, "", 0, -1, 0);
    box.ShowNextMessage();
    EXPECT_EQ(box.lblText->font().pointSize(), 10);
    EXPECT_EQ(box.lblText->width(), measure.width() + 35);
    box.btnOK->click();

    // With a colour of its own the font stays at 12.
    box.QueueMessage(chinese, "", clYellow, -1, 0);
    box.ShowNextMessage();
    EXPECT_EQ(box.lblText->font().pointSize(), 12);
    EXPECT_EQ(box.Color(), clYellow);
}

TEST_F(PopupMsgTest, TextsAreShownAsPlainTextAndConvertedFromTheServerLanguage)
{
    box.QueueMessage("<b>bold</b>", "", 0, -1, 0);
    box.ShowNextMessage();
    EXPECT_EQ(box.lblText->textFormat(), Qt::PlainText);
    EXPECT_EQ(box.lblText->text(), QStringLiteral("<b>bold</b>"));
    box.btnOK->click();

    box.QueueMessage("\xA4\xA4", "", 0, 1, 0); // Big5 for the character "middle"
    box.ShowNextMessage();
    EXPECT_EQ(box.lblText->text(), QString::fromUtf8("\xE4\xB8\xAD"));
}

TEST_F(PopupMsgTest, PlainBoxHasNoButton)
{
    EXPECT_EQ(box.ShowPlain("Please wait"), 0);
    EXPECT_TRUE(box.Visible());
    EXPECT_EQ(box.Caption(), QStringLiteral("Quelmont"));
    EXPECT_FALSE(box.btnOK->isVisibleTo(&box));
    EXPECT_FALSE(box.btnYes->isVisibleTo(&box));
}

} // namespace
