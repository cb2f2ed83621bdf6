// The second factor and the device list against the loopback broker: a
// challenged login shows the dialog, a wrong code is refused with the
// server's text and a right one logs in and registers the device, which then
// answers the next challenge by itself; giving up logs out. The device list
// shows the account's devices, or only the all-devices line.
#include "session/ui/Challengebox.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "core/Regini.h"
#include "links/Replymsg.h"
#include "links/Tcclink.h"
#include "session/Challenge.h"
#include "session/Devicelist.h"
#include "session/ui/Devicelistbox.h"
#include "tests/gui/Securitysim.h"
#include "tests/gui/Textfit.h"

namespace {

using namespace qm::gui;

// Runs the challenged login and the device list against a simulated server whose users come from
// the text below. LoginAnswering presses the login button and hands the challenge dialog to a
// callback that plays the user. The fixture also installs itself as reply message host and
// challenge note, so server refusals collect in errors_ and challenges answered without the dialog
// are counted in authenticating_. Replies arrive while PollUntil waits, so each step that needs
// the server waits before it checks. DeviceListTest adds the list window to the same fixture and
// has to log in before Open.
constexpr const char* kChallengeSimData = R"(
[server]
system_id = SYS2FA
[user CHAL01]
password = secret01
rights = 0x00000004
challenge = 246810
device = PHONE-0001-ABCD MODEL:Pixel 8,NAME:Anna's phone
[user PLAIN]
password = plain01
rights = 0x00000004
)";

// The fixture keeps the texts of the pop-ups.
class ChallengeTest : public qm::testsupport::SecuritySimTest, public TReplyMsgHost, public TChallengeNote {
  protected:
    qm::Installation installed_;
    qm::SeamToken deviceListToken_;
    qm::SeamToken replyMsgToken_;
    qm::SeamToken noteToken_;
    // Counts the challenges that the registered device answers itself; LoginAnswering also takes
    // it as a sign that the wait is over.
    void Authenticating() override { ++authenticating_; }
    ChallengeTest() : SecuritySimTest(kChallengeSimData) {}

    void SetUp() override
    {
        SecuritySimTest::SetUp();
        SetRegUser("CHAL01@test");
        InstallUserChallenge(installed_);
        InstallDeviceList(installed_);
        // The seams point at this fixture from here on, so TearDown must release them before the
        // object is destroyed.
        noteToken_ = ChallengeNote.Install(*this);
        replyMsgToken_ = ReplyMsgHost.Install(*this);
    }

    void TearDown() override
    {
        replyMsgToken_.Release();
        noteToken_.Release();
        deviceListToken_.Release();
        SecuritySimTest::TearDown();
        SetRegUser("");
    }

    // Logs in while `user` acts on the challenge dialog when it is shown.
    bool LoginAnswering(const std::function<void(TfrmUserChallenge&)>& user)
    {
        // Starts from a copy of the base answers, so message boxes are still answered as the base
        // fixture does and only modal forms are replaced.
        DialogAnswers answers = answers_;
        answers.modalForm = [&](Form& form) {
            ++dialogsShown_;
            user(static_cast<TfrmUserChallenge&>(form));
            // Passes on whatever the user left: mrOk after an accepted code, or the untouched
            // result when the callback did nothing, which counts as giving up.
            return form.ModalResult();
        };
        ScopedDialogAnswers scope(answers);
        PressLogin("CHAL01", "secret01");
        EXPECT_TRUE(PollUntil([this] { return sink_.Ended(); }));
        // The challenge follows the login reply; wait for it to be answered.
        PollUntil([this] {
            // Any one of three outcomes ends the wait: the dialog was shown, the device answered
            // by itself, or the login was dropped.
            return dialogsShown_ > 0 || authenticating_ > 0 || UserLoginStatus != UserStatus::LoggedIn;
        });
        return UserLoginStatus == UserStatus::LoggedIn;
    }

    static void Enter(TfrmUserChallenge& dialog, const char* digits)
    {
        // The digit's distance from '0' is the button's index, so '6' presses btnNumPos[6]. The
        // string must hold digits only.
        for (const char* d = digits; *d; ++d)
            dialog.btnNumPos[static_cast<size_t>(*d - '0')]->click();
    }

    bool WaitForResult(TfrmUserChallenge& dialog, size_t errors)
    {
        // The caller passes the number of refusals already seen, so an old one cannot end the
        // wait: 0 for the first submit, 1 after one refusal.
        return PollUntil([&] { return dialog.ModalResult() == mrOk || errors_.size() > errors; });
    }

    int dialogsShown_ = 0;
    int authenticating_ = 0;

    void QueueMessage(std::string_view text, std::string_view, int32_t, int32_t, int32_t) override
    {
        // Copies the text, since the view need not outlive the call.
        errors_.emplace_back(text);
    }

    std::vector<std::string> errors_;
};

TEST_F(ChallengeTest, WrongCodeIsRefusedAndTheRightOneRegistersTheDevice)
{
    const bool loggedIn = LoginAnswering([this](TfrmUserChallenge& dialog) {
        EXPECT_EQ(dialog.txtChlgQuestion->text(),
                  QStringLiteral("Please enter the authentication code sent to you"));
        EXPECT_EQ(dialog.txtChallenge->text(), QStringLiteral("Enter Authentication Code")) << "the hint";
        // Each text that does not fit its widget is reported as a failure of its own.
        for (const std::string& cut : qm::testing::CutTexts(&dialog))
            ADD_FAILURE() << cut;
        Enter(dialog, "1112");
        dialog.btnNumBack->click();
        EXPECT_EQ(dialog.txtChallenge->text(), QStringLiteral("111")) << "typing starts from an empty code";
        dialog.btnSubmit->click();
        ASSERT_TRUE(WaitForResult(dialog, 0));
        ASSERT_EQ(errors_.size(), 1u);
        EXPECT_NE(errors_[0].find("-1008:Invalid authentication code!"), std::string::npos) << errors_[0];
        EXPECT_NE(dialog.ModalResult(), mrOk) << "the dialog stays for another try";

        // The refused 111 is still in the box; without clearing it the new digits would be added
        // after it.
        dialog.txtChallenge->clear();
        Enter(dialog, "246810");
        dialog.btnSubmit->click();
        ASSERT_TRUE(WaitForResult(dialog, 1));
        EXPECT_EQ(dialog.ModalResult(), mrOk);
    });
    EXPECT_TRUE(loggedIn);
    EXPECT_EQ(dialogsShown_, 1);
    EXPECT_FALSE(TakeChallengeClosed());

    // The registration is kept sealed; the code itself is nowhere in the key.
    std::string code;
    uint32_t time = 0;
    ASSERT_EQ(ReadDeviceRegistration(code, time), 0);
    // Ties the stored registration to the challenge just answered.
    EXPECT_EQ(time, static_cast<uint32_t>(CurrentChallenge().challengeTime));
    EXPECT_EQ(code.size(), 128u);
    TRegIniPtr ini = OpenUserIni();
    ASSERT_TRUE(ini);
    // Reads the stored values directly, because ReadDeviceRegistration gives back the opened code
    // and would not show how it is kept.
    EXPECT_TRUE(qm::SecretStore::IsSealed(ini->ReadString("General", "RC", "")));
    EXPECT_TRUE(qm::SecretStore::IsSealed(ini->ReadString("General", "RT", "")));
    (void)CloseIni(std::move(ini));

    // The next challenge names that registration: answered without asking.
    Logout();
    // Taken after the logout, so the loop at the end looks only at messages of the second login.
    const size_t receivedBefore = server_->Logic().Received().size();
    // The first login already sent such replies, so the test waits for the count to rise above
    // this one.
    const int answersBefore = Received(kMsgChallengeState, kMsgClassReply);
    EXPECT_TRUE(LoginAnswering([](TfrmUserChallenge&) { ADD_FAILURE() << "asked again"; }));
    EXPECT_EQ(authenticating_, 1);
    ASSERT_TRUE(PollUntil([&] { return Received(kMsgChallengeState, kMsgClassReply) > answersBefore; }));
    const auto& received = server_->Logic().Received();
    for (size_t i = receivedBefore; i < received.size(); ++i)
        EXPECT_TRUE(received[i].refusal.empty()) << received[i].id << " " << received[i].refusal;
}

TEST_F(ChallengeTest, GivingUpLogsOutAndAsksForTheLoginAgain)
{
    // The callback presses nothing, so the dialog ends without an accepted code.
    EXPECT_FALSE(LoginAnswering([](TfrmUserChallenge&) {}));
    EXPECT_EQ(dialogsShown_, 1);
    ASSERT_TRUE(PollUntil([] { return UserLoginStatus == UserStatus::Idle; }));
    EXPECT_TRUE(TakeChallengeClosed());
    // Reading the flag clears it: the first call gives true, the second false.
    EXPECT_FALSE(TakeChallengeClosed()) << "the login dialog is asked for once";
    std::string code;
    uint32_t time = 0;
    // Success with an empty code means that no device is registered, so the code has to be checked
    // as well as the return value.
    ASSERT_EQ(ReadDeviceRegistration(code, time), 0);
    EXPECT_TRUE(code.empty()) << "nothing registered";
}

class DeviceListTest : public ChallengeTest {
  protected:
    // Opens the window and waits for the server's list.
    TfrmDeviceList& Open()
    {
        window_ = std::make_unique<TfrmDeviceList>();
        window_->RequestDeviceList();
        // Even an account without devices gets the all-devices line, so a count of 0 means the
        // reply has not come yet.
        EXPECT_TRUE(PollUntil([this] { return window_->lbDeviceList->count() > 0; }));
        return *window_;
    }

    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        for (int i = 0; i < window_->lbDeviceList->count(); ++i)
            lines.push_back(window_->lbDeviceList->item(i)->text().toStdString());
        return lines;
    }

    std::unique_ptr<TfrmDeviceList> window_;
};

TEST_F(DeviceListTest, AnEmptyListHasOnlyTheAllDevicesLine)
{
    // PLAIN has no challenge entry in the server data, so the ordinary login is enough.
    ASSERT_TRUE(Login("PLAIN", "plain01"));
    Open();
    EXPECT_EQ(Lines(), std::vector<std::string>{"All Devices"});
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("Remove Account Access Right (DblClick Remove)"));
}

TEST_F(DeviceListTest, DevicesAreListedMaskedAndOneCanBeRemoved)
{
    // Answering the challenge also registers this device, which gives the list its second line.
    ASSERT_TRUE(LoginAnswering([this](TfrmUserChallenge& dialog) {
        Enter(dialog, "246810");
        dialog.btnSubmit->click();
        WaitForResult(dialog, 0);
    }));
    Open();
    // This device's identifier depends on the machine, so the expected text is built with the same
    // masking. The phone's is fixed: PHONE-0001-ABCD shows as xxxxx-xxxx-ABCD.
    const std::string self = MaskDeviceId(LoginDeviceId());
    EXPECT_EQ(Lines(), (std::vector<std::string>{" Pixel 8 (Anna's phone) (xxxxx-xxxx-ABCD)",
                                                 "[In Use] Sim (Terminal) (" + self + ")", "All Devices"}));
    EXPECT_EQ(window_->sbBottom->text().toStdString(), "Current Device Identifier: " + self);

    // Set before the double click, because the confirmation is answered inside that call.
    boxAnswer_ = mrYes;
    window_->lbDeviceList->setCurrentRow(0);
    window_->lbDeviceListDblClick();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0],
              "Remove the account access right of \"Pixel 8 (Anna's phone)\"?\n The removed device(s) will "
              "no longer be able to access the account until perform authentication again!");
    // The removal goes through the server, so the list is polled until its three lines have become
    // two.
    ASSERT_TRUE(PollUntil([this] { return window_->lbDeviceList->count() == 2; }));
    EXPECT_EQ(UserLoginStatus, UserStatus::LoggedIn) << "another device's removal keeps the session";

    // The identifier's length is the device's (and the text's width the font's): the box shows it whole.
    QFont large = window_->font();
    large.setPointSize(large.pointSize() * 2);
    window_->setFont(large);
    // An empty list is enough to lay the window out again in the doubled font, with no request to
    // the server.
    window_->ShowDevices({});
    const QLabel& bottom = *window_->sbBottom;
    // The label must be at least as wide as its text needs, and its right edge must still lie
    // inside the window.
    EXPECT_GE(bottom.width(), bottom.sizeHint().width());
    EXPECT_LE(bottom.geometry().right(), window_->ClientWidth());
}

} // namespace
