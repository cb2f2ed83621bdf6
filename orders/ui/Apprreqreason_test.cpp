// The approval reason dialog offscreen: what reaches the request, the saved
// reasons file, and the buttons that must not close or change anything.
#include "orders/ui/Apprreqreason.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <functional>

#include "core/Commonio.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Vcltypes.h"
#include "tests/support/Programstate.h"

namespace {

// Records the pop-ups' texts; questions get the fixture's answer.
class ApprReqReasonIoHost final : public qm::TCommonioHost {
  public:
    // Holds references to the fixture's members, so a test can change the answer while the dialog
    // is running and read the texts afterwards.
    ApprReqReasonIoHost(std::vector<std::string>& popups, int& answer) : popups_(popups), answer_(answer) {}
    void QueuePopup(const std::string& text, const std::string&) override { popups_.push_back(text); }
    int AskYesNoPopup(const std::string&, const std::string&) override { return answer_; }

  private:
    std::vector<std::string>& popups_;
    int& answer_;
};

class ApprReqReason : public qm::testsupport::ProgramStateTest {
  protected:
    qm::SeamToken commonioToken_;
    // Points both the working directory and the data folder at the temporary directory, so the
    // reasons file is created there and not among real user data.
    void SetUp() override
    {
        previous_ = QDir::currentPath();
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(QDir::setCurrent(dir_.path()));
        SetDataFolder(dir_.path().toStdString());
        commonioToken_ = qm::CommonioHost.Install(io_);
    }
    // Leaves the temporary directory before dir_ is destroyed with the fixture, since some systems
    // refuse to remove a directory that is still current.
    void TearDown() override
    {
        commonioToken_.Release();
        QDir::setCurrent(previous_);
    }

    // Runs AskReason with `act` standing in for the user; the dialog ends
    // with whatever result the buttons gave, else Cancel.
    bool Ask(const std::function<void(TfrmApprReqReason&)>& act, char (&reason)[1000])
    {
        qm::gui::DialogAnswers answers;
        // Stands in for the modal loop, so `act` runs after AskReason has loaded the list and
        // before it reads the result. A result of 0 means no button closed the dialog, and it is
        // turned into mrCancel so that AskReason returns false.
        answers.modalForm = [&](qm::gui::Form& form) {
            act(dialog_);
            return form.ModalResult() != 0 ? form.ModalResult() : int(qm::gui::mrCancel);
        };
        qm::gui::ScopedDialogAnswers scoped(answers);
        return dialog_.AskReason(reason);
    }

    // QLineEdit::setText does not emit textEdited, so the signal is sent by hand. Without it
    // picked_ would keep an earlier index and the typed text would pass for a picked one.
    static void Type(TfrmApprReqReason& d, const QString& text)
    {
        d.cboReason->lineEdit()->setText(text);
        emit d.cboReason->lineEdit()->textEdited(text);
    }
    // setCurrentIndex does not emit activated, the signal through which the dialog learns the
    // picked index, so it is emitted here as a user's choice would do.
    static void Pick(TfrmApprReqReason& d, int index)
    {
        d.cboReason->setCurrentIndex(index);
        emit d.cboReason->activated(index);
    }
    // The marker text tells a missing file from an empty one. Reading without text mode keeps
    // "\r\n" visible to the comparisons.
    static QByteArray File()
    {
        QFile file(TfrmApprReqReason::ReasonFilePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir dir_;
    QString previous_;
    TfrmApprReqReason dialog_;
    std::vector<std::string> popups_;
    // Declared before io_, which binds references to popups_ and answer_. The default of no means
    // an abort is declined unless a test says otherwise.
    int answer_ = kIdNo;
    ApprReqReasonIoHost io_{popups_, answer_};
    char reason_[1000] = {};
};

TEST_F(ApprReqReason, ALongReasonReachesTheRequestCutTo999Characters)
{
    // Constructing the dialog does not touch the file; it first appears when AskReason loads the
    // list.
    EXPECT_EQ(File(), "<missing>");
    EXPECT_TRUE(Ask(
        [](TfrmApprReqReason& d) {
            EXPECT_EQ(d.cboReason->count(), 0);
            Type(d, QString(1200, QLatin1Char('r')));
            d.btnOK->click();
        },
        reason_));
    EXPECT_EQ(std::string(reason_), std::string(999, 'r'));
    EXPECT_EQ(File(), ""); // created empty when missing
}

// Follows one dialog through a refused send, a declined abort and a confirmed one. The modal
// result has to stay 0 until the yes, and the typed text has to survive the no.
TEST_F(ApprReqReason, AnEmptyReasonCannotBeSentAndCancelNeedsAYes)
{
    EXPECT_FALSE(Ask(
        [this](TfrmApprReqReason& d) {
            d.btnOK->click();
            EXPECT_EQ(d.ModalResult(), 0);
            Type(d, QStringLiteral("typed"));
            answer_ = kIdNo;
            d.btnAbort->click();
            EXPECT_EQ(d.ModalResult(), 0);
            EXPECT_EQ(d.cboReason->currentText(), QStringLiteral("typed"));
            answer_ = kIdYes;
            d.btnAbort->click();
            EXPECT_EQ(d.ModalResult(), int(qm::gui::mrCancel));
        },
        reason_));
    // The single entry belongs to the refused send. The abort questions go through AskYesNoPopup,
    // which answers without recording its text.
    EXPECT_EQ(popups_, std::vector<std::string>{"Reason must be provided!"});
}

// The first dialog saves two reasons and the second reloads them from the file, so both writing
// and reading are covered. Neither dialog is closed by a button, which shows that saving and
// removing do not wait for OK.
TEST_F(ApprReqReason, SavedReasonsAreKeptOneALineAndCanBeRemoved)
{
    Ask(
        [](TfrmApprReqReason& d) {
            d.btnSaveReason->click();   // nothing typed: nothing saved
            d.btnRemoveReason->click(); // nothing picked: nothing removed
            Type(d, QStringLiteral("Client call"));
            d.btnSaveReason->click();
            Type(d, QStringLiteral("Hedge"));
            d.btnSaveReason->click();
            // Picking sets the index to 0, so the save that follows returns early and the file
            // still holds two lines.
            Pick(d, 0);
            d.btnSaveReason->click(); // a picked reason is not added again
        },
        reason_);
    EXPECT_EQ(File(), "Client call\r\nHedge\r\n");
    Ask(
        [](TfrmApprReqReason& d) {
            EXPECT_EQ(d.cboReason->count(), 2);
            EXPECT_EQ(d.cboReason->currentText(), QString()); // every ask starts empty
            // Item 0 is "Client call", so removing it leaves "Hedge" alone in the rewritten file.
            // The box must then be blank and not show the neighbour that moved up.
            Pick(d, 0);
            d.btnRemoveReason->click();
            EXPECT_EQ(d.cboReason->currentText(), QString());
        },
        reason_);
    EXPECT_EQ(File(), "Hedge\r\n");
}

} // namespace
