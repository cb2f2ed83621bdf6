// The login dialog against the loopback broker (in-process): a login from a
// profile and one from a typed host end logged in and report their progress;
// a wrong password and the other failures show why and leave the dialog
// usable; the profile file follows the user's choices.
#include "services/Profile.h"
#include "session/ui/Loginbox.h"
#include "shell/ui/Webinstall.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "base/ini/Inifile.h"
#include "base/registry/Regtestdir.h"
#include "base/seam/Installation.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Httport.h"
#include "core/Kvtsslsock.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Regini.h"
#include "core/Rights.h"
#include "links/Clicall.h"
#include "links/Loginstate.h"
#include "platform/gui/Dialogs.h"
#include "platform/web/Webbrowser.h"
#include "session/Cloudstate.h"
#include "session/Loginreq.h"
#include "session/Loginsettings.h"
#include "session/Servernav.h"
#include "session/Sessionreset.h"
#include "session/ui/Logininfo.h"
#include "session/ui/Loginprofile.h"
#include "sim/Simserver.h"
#include "sim/Simweb.h"
#include "tests/gui/Textfit.h"
#include "tests/support/Pollwait.h"
#include "tests/support/Programstate.h"
#include "tests/support/Testpki.h"

namespace {

using namespace qm::gui;

// The accounts decide which answer a login gets. USER01 is let in with secret01; REFUSED has a
// matching password but is turned away with the code and text given here, which the dialog must
// show unchanged; a user with no section, such as NOBODY, gets the same answer as a wrong
// password.
constexpr const char* kLoginboxSimData = R"(
[server]
system_id = SYSDLG
[user USER01]
password = secret01
rights = 0x00000004
[user REFUSED]
password = refused
login = refuse -11460001 Account suspended
)";

// Passes every report on to the dialog and keeps the steps for the test.
class RecordingSink : public TLoginStatusSink {
  public:
    // The sink holds a plain reference, so the dialog has to outlive it, and a new dialog needs a
    // new sink.
    explicit RecordingSink(TfrmLoginBox& dialog) : dialog_(dialog) {}
    void SetStatus(const char* text, int32_t code) override
    {
        // The text is copied into a std::string here, so the record stays valid after the caller's
        // buffer is gone.
        statuses.emplace_back(text, code);
        dialog_.SetStatus(text, code);
    }
    void SetProgress(TLoginStep step) override
    {
        // Recorded before it is passed on, so the step is already in the list while the dialog
        // reacts to it.
        steps.push_back(step);
        dialog_.SetProgress(step);
    }
    void CloseLoggedIn() override { dialog_.CloseLoggedIn(); }
    bool ShowLogin(const char* user, bool autoRelogin, bool port80) override
    {
        return dialog_.ShowLogin(user, autoRelogin, port80);
    }
    void OnLoginRequest() override { dialog_.OnLoginRequest(); }
    // Answered here and not passed on, so a test that wants to know whether the trial account is
    // in use has to ask the dialog itself.
    bool IsDemoLogin() const override { return false; }

    // Looks at the last step alone: Connecting, Connected, LoginSent is still running, and the
    // same list followed by Failed or LoggedIn has ended. An empty list counts as running, so a
    // wait that begins right after the list was cleared does not stop at once.
    bool Ended() const
    {
        return !steps.empty() && (steps.back() == TLoginStep::Failed || steps.back() == TLoginStep::LoggedIn);
    }

    std::vector<std::pair<std::string, int32_t>> statuses;
    std::vector<TLoginStep> steps;

  private:
    TfrmLoginBox& dialog_;
};

class LoginBoxTest : public qm::testsupport::ProgramStateTest {
  protected:
    qm::SeamToken webToken_;
    qm::SeamToken commonioToken_;
    qm::Installation loginReq_;
    // Builds the client side first and the broker last. The dialog comes before the sink that
    // refers to it, and the sink before LoginStatusSink points to it. The broker's certificate is
    // issued by the same test authority whose file the client is given for its check of the
    // broker.
    void SetUp() override
    {
        SetRegRoot("quelmont");
        cert_ = pki_.IssueLoopbackServer();
        SetBrokerCaFile(pki_.CaFile().c_str());
        commonioToken_.Release();
        SetLanguage(0);
        qm::testing::ResetSession();
        dialog_ = std::make_unique<TfrmLoginBox>();
        sink_ = std::make_unique<RecordingSink>(*dialog_);
        LoginStatusSink = sink_.get();
        InstallLoginReq(loginReq_);
        CliCallInit();

        qm::sim::SimData data;
        ASSERT_EQ(qm::sim::ParseSimData(kLoginboxSimData, data), "");
        server_ = std::make_unique<qm::sim::SimTradeServer>(data);
        qm::sim::SimServerOptions options;
        options.certFile = cert_.certFile;
        options.keyFile = cert_.keyFile;
        ASSERT_EQ(server_->Start(options), "");
    }

    // Stops the client before the servers it may still be talking to, and drops the sink before
    // the dialog, since the sink keeps a reference to that dialog. Language and CA file are set
    // back because they are program-wide and would carry over into the next test.
    void TearDown() override
    {
        CliCallFree();
        qm::testing::ResetSession();
        SetLanguage(0);
        SetBrokerCaFile("");
        webToken_.Release();
        web_.reset();
        server_.reset();
        sink_.reset();
        dialog_.reset();
    }

    // The port is asked of the running server, since no port is set in its options. Call this
    // after SetUp has started the broker.
    std::string Host() const { return "127.0.0.1:" + std::to_string(server_->Port()); }
    std::string ProfilePath() const { return LoginProfilePath(LoginSettings.loginProfileIni); }

    void WriteProfiles(const std::string& text)
    {
        // The folder may not exist yet, and an ofstream does not create one; the write would then
        // fail without a word.
        std::filesystem::create_directories(std::filesystem::path(ProfilePath()).parent_path());
        // Opening the stream truncates the file, so each call replaces all profiles. The temporary
        // stream closes at the end of the statement, which puts the text on disk before a dialog
        // reads it.
        std::ofstream(ProfilePath()) << text;
    }

    // A demo broker profile whose second server is the loopback broker.
    void WriteSimProfile()
    {
        // HostList and HostNameList belong together by position: entry 0 is the closed port named
        // Closed, entry 1 the broker named Loopback. Host names the address to preselect, so the
        // dialog opens on Loopback. OTHER has no host at all and serves as the profile to switch
        // to.
        WriteProfiles("[SYSDLG Sim]\nName=Sim Broker\nLoginSysName=SYSDLG\nHostList=[\"127.0.0.1:1\",\"" +
                      Host() + "\"]\nHostNameList=[\"Closed\",\"Loopback\"]\nHost=" + Host() +
                      "\nCLOUD1=https://cloud1.test\n\n[OTHER]\nName=Other\n");
    }

    // One poll of the program and of the broker, as the main loop runs it.
    void Poll()
    {
        // Client and broker take turns in this one thread, so a wait that does not poll both would
        // never see an answer. The web service takes part only in the fixtures that make one, and
        // processEvents delivers what Qt has queued.
        CliPoll();
        server_->Poll();
        if (web_)
            web_->Poll();
        QCoreApplication::processEvents();
    }

    bool PollUntil(const std::function<bool()>& done)
    {
        // The result is false when the condition does not come true before the helper gives up, so
        // callers have to check it.
        return qm::testsupport::PollUntil(
            done, [this] { Poll(); }, 30);
    }

    // Sets the texts directly, without key events. Tests about what typing does to the text, such
    // as the change to capitals, use QTest::keyClicks instead.
    void Type(const QString& user, const QString& password)
    {
        dialog_->cboUserId->setEditText(user);
        dialog_->txtPassword->setText(password);
    }

    // For a login whose inputs the dialog accepts. A press that is refused with a message box
    // leaves the form enabled and would fail the checks here, so those tests click btnLogin
    // themselves.
    void PressLogin()
    {
        // Without this a second attempt would find the first one's Failed at the end of the list,
        // and WaitForTheEnd would return before the new login had begun.
        sink_->steps.clear();
        sink_->statuses.clear();
        dialog_->btnLogin->click();
        EXPECT_TRUE(dialog_->txtPassword->text().isEmpty()) << "the typed password stays in the form";
        EXPECT_FALSE(dialog_->pnlBottom->isEnabled()) << "a second press while the login runs";
    }

    void WaitForTheEnd()
    {
        // ASSERT_TRUE returns from this helper only; the test that called it goes on with its next
        // check after a hang.
        ASSERT_TRUE(PollUntil([this] { return sink_->Ended(); })) << "the login hangs";
    }

    // Presses Login and polls until the login has ended one way or the other.
    void LoginAndWait()
    {
        PressLogin();
        WaitForTheEnd();
    }

    // Shows the dialog the way the login tick does and lets `user` act on it.
    bool ShowWith(std::function<void()> user)
    {
        DialogAnswers answers;
        // Runs in place of the dialog's modal loop, with the dialog already filled from the
        // profile file and the settings. It returns mrNone, which names no button, so a true
        // result from ShowLogin stems from the login itself.
        answers.modalForm = [&](Form&) {
            user();
            return mrNone;
        };
        // Answers each message box with OK so that none blocks the test. The texts pile up in
        // boxes over the whole test, so a check either clears the list first or reads its last
        // entry.
        answers.messageBox = [this](const MessageBoxRequest& request) {
            boxes.push_back(request.text.toStdString());
            return mrOk;
        };
        // The answers apply until this scope ends, so ShowLogin has to run inside it.
        ScopedDialogAnswers scope(answers);
        return dialog_->ShowLogin(LoginSettings.userId.c_str(), true, false);
    }

    // The dialog takes input again.
    void ExpectUsable()
    {
        EXPECT_TRUE(dialog_->pnlBottom->isEnabled());
        EXPECT_TRUE(dialog_->btnLogin->isEnabled());
        // A code other than zero means the status line still shows an error, so this check fits
        // after a failed login and not on a freshly opened dialog.
        EXPECT_NE(dialog_->StatusCode(), 0);
    }

    qm::testing::TempSettingsDir settingsDir_;
    qm::testsupport::TestPki pki_;
    qm::testsupport::TestCert cert_;
    std::unique_ptr<qm::sim::SimTradeServer> server_;
    std::unique_ptr<qm::sim::SimWebServer> web_;
    std::unique_ptr<TfrmLoginBox> dialog_;
    std::unique_ptr<RecordingSink> sink_;
    std::vector<std::string> boxes;
};

TEST_F(LoginBoxTest, ProfileLoginReportsProgressAndEndsLoggedIn)
{
    WriteSimProfile();
    // Choosing a profile writes its cloud links into this program-wide state, so the test keeps a
    // copy and puts it back at the end.
    const TCloudState cloudBefore = CloudState;
    const bool loggedIn = ShowWith([this] {
        // Other stands second in the file and yet is the one shown first, so the tests find a
        // profile by its name and not by its place.
        EXPECT_EQ(dialog_->cboProfile->currentText(), QStringLiteral("Other"));
        dialog_->cboProfile->setCurrentIndex(dialog_->cboProfile->findText(QStringLiteral("Sim Broker")));
        // Qt sends activated when a user picks an entry, not when setCurrentIndex is called, so
        // the test emits it to make the dialog load the profile.
        emit dialog_->cboProfile->activated(dialog_->cboProfile->currentIndex());
        EXPECT_EQ(LoginRequest, kLoginRequestProfileReady);
        // The probes after the login race the profile's cloud link, the
        // broker's own where it names none.
        EXPECT_EQ(CloudState.cloudLinks[0], "https://cloud1.test");
        EXPECT_EQ(CloudState.cloudLinks[1], kCloudProfileServers[1]);
        EXPECT_TRUE(dialog_->cboNewHost->isVisibleTo(dialog_.get()));
        EXPECT_FALSE(dialog_->txtNewHost->isVisibleTo(dialog_.get()));
        EXPECT_EQ(dialog_->lblNewHost->text(), QStringLiteral("Server"));
        EXPECT_EQ(dialog_->cboNewHost->count(), 2);
        // The saved Host equals the second HostList entry, and the combo shows the name at the
        // same position instead of the address.
        EXPECT_EQ(dialog_->cboNewHost->currentText(), QStringLiteral("Loopback"));
        Type("USER01", "secret01");
        LoginAndWait();
        // With the variable set, the dialog is saved as a picture at that path after the login;
        // without it this does nothing.
        if (const char* path = std::getenv("QM_LOGIN_SCREENSHOT"))
            dialog_->grab().save(QString::fromUtf8(path));
    });
    EXPECT_TRUE(loggedIn);
    // The whole list is compared, so a step that is missing, repeated or out of order fails as
    // well.
    EXPECT_EQ(sink_->steps, (std::vector<TLoginStep>{TLoginStep::Connecting, TLoginStep::Connected,
                                                     TLoginStep::LoginSent, TLoginStep::LoggedIn}));
    ASSERT_FALSE(sink_->statuses.empty());
    EXPECT_EQ(sink_->statuses.front().first, "Logging In ...");
    EXPECT_EQ(dialog_->StatusText(), QStringLiteral("Login OK!"));
    EXPECT_EQ(UserLoginStatus, UserStatus::LoggedIn);
    EXPECT_STREQ(LoginSession.userId, "USER01");

    // The choice is kept for the next login.
    const TIniFile ini(ProfilePath());
    EXPECT_EQ(ini.ReadString("SYSDLG Sim", "UserId", ""), "USER01");
    EXPECT_EQ(ini.ReadString("SYSDLG Sim", "Host", ""), Host());
    // The default of 0 differs from the expected -1, so a key that was never written cannot pass
    // as the right value.
    EXPECT_EQ(ini.ReadInteger("SYSDLG Sim", "ManualServerIndex", 0), -1);
    EXPECT_EQ(LoginSettings.saveProfileName, "SYSDLG Sim");
    EXPECT_EQ(LoginSettings.profileSystemId, "SYSDLG");
    CloudState = cloudBefore;
}

TEST_F(LoginBoxTest, TypedHostWithoutProfileLogsIn)
{
    const bool loggedIn = ShowWith([this] {
        // No profile file was written, so the list is empty and the dialog offers the free host
        // field in place of the server combo.
        EXPECT_EQ(dialog_->cboProfile->count(), 0);
        EXPECT_TRUE(dialog_->txtNewHost->isVisibleTo(dialog_.get()));
        EXPECT_FALSE(dialog_->cboNewHost->isVisibleTo(dialog_.get()));
        EXPECT_EQ(dialog_->lblNewHost->text(), QStringLiteral("Host"));
        EXPECT_EQ(LoginRequest, kLoginRequestNone);
        // The proxy choice and its settings need the tunnelling library.
        EXPECT_EQ(dialog_->chkUseProxy->isVisibleTo(dialog_.get()), HttportLoaded());
        EXPECT_EQ(dialog_->btnProxy->isVisibleTo(dialog_.get()), HttportLoaded());
        EXPECT_FALSE(dialog_->pnlServer->isVisibleTo(dialog_.get()));
        dialog_->txtNewHost->setText(QString::fromStdString(Host()));
        Type("USER01", "secret01");
        PressLogin();
        // Without a profile the login first waits for the hosts to be prepared.
        EXPECT_EQ(dialog_->StatusText(), QStringLiteral("Loading ..."));
        // The press only leaves a pending request; the connection follows from the polling in
        // WaitForTheEnd once the hosts are ready. This check must therefore come before that wait.
        EXPECT_EQ(LoginRequest, kLoginRequestPending);
        WaitForTheEnd();
    });
    EXPECT_TRUE(loggedIn);
    EXPECT_EQ(sink_->steps.back(), TLoginStep::LoggedIn);
    EXPECT_EQ(UserLoginStatus, UserStatus::LoggedIn);
    EXPECT_FALSE(std::filesystem::exists(ProfilePath())) << "nothing to save without a profile";
}

TEST_F(LoginBoxTest, ServerRowOffersTheProfileGroupsAndLoginTakesTheChoice)
{
    // The navigation choice is program-wide state. It is reset here so that an earlier choice
    // cannot enable the manual mode, and again at the end for the tests that follow.
    ServerNav = TServerNavigation();
    // The groups are reached in two steps: GroupNo#0=4 says that the first row is group 4, and the
    // keys of that group then end in #4. The second row is group 9, so its name stands under
    // GroupNameEng#9, not under #1.
    WriteProfiles("[SYSDLG Sim]\nName=Sim Broker\nHost=" + Host() +
                  "\nShowManualNavBox=1\nCount=2\nGroupNo#0=4\nGroupNameEng#4=East\nQPCount#4=1\n"
                  "QPHostGroupHost#4#0=127.0.0.1\nQPHostGroupPort#4#0=1\nGroupNo#1=9\nGroupNameEng#9=West\n"
                  "\n[OTHER]\nName=Other\nCount=0\n");
    const bool loggedIn = ShowWith([this] {
        dialog_->cboProfile->setCurrentIndex(dialog_->cboProfile->findText(QStringLiteral("Sim Broker")));
        emit dialog_->cboProfile->activated(dialog_->cboProfile->currentIndex());
        // An ASSERT inside the lambda leaves only the lambda. ShowWith still returns, and the
        // checks after it run.
        ASSERT_TRUE(dialog_->pnlServer->isVisibleTo(dialog_.get()));
        ASSERT_EQ(dialog_->cboChangeServer->count(), 2);
        // Row 1 is group 9, whose name is West in the file and is shown in capitals.
        EXPECT_EQ(dialog_->cboChangeServer->itemText(1), QStringLiteral("WEST"));
        EXPECT_FALSE(dialog_->cboChangeServer->isEnabled()) << "automatic navigation is the default";

        // Manual mode without a group is refused.
        dialog_->chkAutoNav->click();
        Type("USER01", "secret01");
        // Clicked directly, because PressLogin expects a login to start and this press must end in
        // a message box.
        dialog_->btnLogin->click();
        EXPECT_EQ(UserLoginStatus, UserStatus::Idle);
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.back(), "Please select a server first");

        dialog_->cboChangeServer->setCurrentIndex(1);
        Type("USER01", "secret01");
        LoginAndWait();
    });
    EXPECT_TRUE(loggedIn);
    EXPECT_TRUE(ServerNav.useManualServer);
    // What is kept is the row in the combo, 1, and not the group number 9.
    EXPECT_EQ(ServerNav.manualServerIndex, 1);
    const TIniFile ini(ProfilePath());
    // Read back with defaults opposite to the expected values, so both checks fail if the login
    // did not write the keys.
    EXPECT_TRUE(ini.ReadBool("SYSDLG Sim", "UseManualServer", false));
    EXPECT_EQ(ini.ReadInteger("SYSDLG Sim", "ManualServerIndex", -1), 1);

    // A profile without groups hides the row again.
    ShowWith([this] {
        dialog_->cboProfile->setCurrentIndex(dialog_->cboProfile->findText(QStringLiteral("Other")));
        emit dialog_->cboProfile->activated(dialog_->cboProfile->currentIndex());
        EXPECT_FALSE(dialog_->pnlServer->isVisibleTo(dialog_.get()));
        EXPECT_FALSE(dialog_->chkAutoNav->isChecked());
    });
    ServerNav = TServerNavigation();
}

TEST_F(LoginBoxTest, WrongPasswordIsShownAndTheNextTryLogsIn)
{
    WriteSimProfile();
    const bool loggedIn = ShowWith([this] {
        dialog_->cboProfile->setCurrentIndex(dialog_->cboProfile->findText(QStringLiteral("Sim Broker")));
        emit dialog_->cboProfile->activated(dialog_->cboProfile->currentIndex());
        Type("USER01", "wrong");
        PressLogin();
        // Right after a profile was chosen the login connects at once.
        EXPECT_EQ(dialog_->StatusText(), QStringLiteral("Logging In ..."));
        WaitForTheEnd();
        EXPECT_EQ(dialog_->StatusText(), QStringLiteral("Login Error -1002:Invalid user id or password!"));
        EXPECT_EQ(dialog_->lblStatus->palette().color(QPalette::WindowText), QColor(Qt::red));
        ExpectUsable();
        // A failed login must leave the modal result unset, or the dialog would close before the
        // user can try again.
        EXPECT_EQ(dialog_->ModalResult(), mrNone);

        Type("USER01", "secret01");
        PressLogin();
        // After a failed attempt the hosts are prepared again first.
        EXPECT_EQ(dialog_->StatusText(), QStringLiteral("Loading ..."));
        WaitForTheEnd();
    });
    EXPECT_TRUE(loggedIn);
    EXPECT_EQ(UserLoginStatus, UserStatus::LoggedIn);
}

TEST_F(LoginBoxTest, EveryFailureLeavesTheDialogUsable)
{
    // The rows run one after the other in a single showing, so each also proves that the failure
    // before it left the dialog able to log in. The status is put together from the broker's code
    // and text: -11460001 and Account suspended become "Login Error -11460001:Account suspended!".
    const struct {
        bool toBroker; // else to a port where nothing listens
        const char* user;
        const char* password;
        const char* status;
    } cases[] = {
        {false, "USER01", "secret01", "Unable to connect: Error -61!"},
        {true, "REFUSED", "refused", "Login Error -11460001:Account suspended!"},
        {true, "NOBODY", "secret01", "Login Error -1002:Invalid user id or password!"},
    };
    const bool loggedIn = ShowWith([&] {
        for (const auto& c : cases) {
            dialog_->txtNewHost->setText(QString::fromStdString(c.toBroker ? Host() : "127.0.0.1:1"));
            Type(c.user, c.password);
            LoginAndWait();
            EXPECT_EQ(dialog_->StatusText().toStdString(), c.status) << c.user;
            ExpectUsable();
            // The dialog can report the failure while the session still stands at LoginSent.
            // Starting the next row before that has passed would mix two attempts.
            ASSERT_TRUE(PollUntil([] { return UserLoginStatus != UserStatus::LoginSent; }));
        }
    });
    EXPECT_FALSE(loggedIn);
}

TEST_F(LoginBoxTest, MissingInputsAreNamedAndNothingIsSent)
{
    WriteSimProfile();
    // Each row leaves exactly one field empty, so the box it brings up can be tied to that field.
    const struct {
        const char* host;
        const char* user;
        const char* password;
        const char* box;
    } cases[] = {
        {"", "USER01", "secret01", "Invalid Host!"},
        {"h:1", "", "secret01", "Invalid User Id!"},
        {"h:1", "USER01", "", "Invalid Password!"},
    };
    ShowWith([&] {
        // Adding a profile drops the chosen one and its request, which the login would otherwise
        // go on to use. It also leaves the host to be typed, as the rows below do.
        emit dialog_->imgAdd->clicked();
        EXPECT_EQ(LoginRequest, kLoginRequestNone) << "a new profile forgets the chosen one";
        for (const auto& c : cases) {
            boxes.clear();
            dialog_->txtNewHost->setText(c.host);
            Type(c.user, c.password);
            dialog_->btnLogin->click();
            // Compares the whole list, so a second box after the first would fail too. This is why
            // boxes is cleared for each row.
            EXPECT_EQ(boxes, std::vector<std::string>{c.box});
            EXPECT_TRUE(dialog_->pnlBottom->isEnabled());
            EXPECT_EQ(LoginRequest, kLoginRequestNone);
        }
    });
    EXPECT_EQ(UserLoginStatus, UserStatus::Idle);
}

TEST_F(LoginBoxTest, SavedUserIdsComeFromTheProfile)
{
    // The list is split at its semicolons, with blanks around an entry and its quotes removed: U1;
    // "U 2";U2 gives the three ids U1, U 2 and U2. UserId names the one to preselect, here the
    // third, index 2.
    WriteProfiles("[P]\nName=Main\nHostList=[\"h:1\"]\nHostNameList=[\"One\"]\nUserId=U2\n"
                  "UserIdList=U1; \"U 2\";U2\n");
    // Set before the showing, because the dialog takes the check box and the saved ids from the
    // settings when it is shown.
    LoginSettings.loadSaveUserId = true;
    ShowWith([this] {
        EXPECT_TRUE(dialog_->chkLoadUserId->isChecked());
        ASSERT_EQ(dialog_->cboUserId->count(), 3);
        EXPECT_EQ(dialog_->cboUserId->itemText(1), QStringLiteral("U 2"));
        EXPECT_EQ(dialog_->cboUserId->currentText(), QStringLiteral("U2"));
        EXPECT_EQ(dialog_->cboUserId->currentIndex(), 2);
        // Real key events this time: the x lands behind the preselected U2 and is turned into a
        // capital, which gives U2X.
        QTest::keyClicks(dialog_->cboUserId->lineEdit(), QStringLiteral("x"));
        EXPECT_EQ(dialog_->cboUserId->currentText(), QStringLiteral("U2X"));
        dialog_->chkLoadUserId->click();
        EXPECT_FALSE(LoginSettings.loadSaveUserId);
    });
}

TEST_F(LoginBoxTest, ProfilesAndHostsAreDeletedFromTheFile)
{
    WriteSimProfile();
    // The saved section name decides which profile the dialog opens on; without it the first
    // deletion would hit another one.
    LoginSettings.saveProfileName = "SYSDLG Sim";
    ShowWith([this] {
        EXPECT_EQ(dialog_->cboProfile->currentText(), QStringLiteral("Sim Broker"));
        // Selects the entry that is not preselected, since the menu deletes the current one. The
        // combo then has to move to the host that is left.
        dialog_->cboNewHost->setCurrentIndex(dialog_->cboNewHost->findText(QStringLiteral("Closed")));
        dialog_->mnuDeleteHost->trigger();
        EXPECT_EQ(dialog_->cboNewHost->count(), 1);
        EXPECT_EQ(dialog_->cboNewHost->currentText(), QStringLiteral("Loopback"));

        dialog_->mnuDeleteProfile->trigger();
        EXPECT_EQ(dialog_->cboProfile->count(), 1);
        EXPECT_EQ(dialog_->cboProfile->currentText(), QStringLiteral("Other"));
        // With the last profile gone the dialog falls back to the typed host, as it does when no
        // file exists.
        dialog_->mnuDeleteProfile->trigger();
        EXPECT_EQ(dialog_->cboProfile->count(), 0);
        EXPECT_TRUE(dialog_->txtNewHost->isVisibleTo(dialog_.get()));
    });
    // A new TIniFile reads the file again, so this shows that the deletions reached the disk and
    // not just the combo.
    EXPECT_TRUE(TIniFile(ProfilePath()).ReadSections().empty());
    EXPECT_EQ(LoginSettings.saveProfileName, "");
}

TEST_F(LoginBoxTest, EscapeClosesTheMainWindow)
{
    // A QPointer turns null if the form is deleted, so the check below can tell a form that was
    // asked to close from one that is already gone.
    QPointer<Form> main = new Form({.style = FormStyle::TopLevel});
    SetMainForm(main);
    const bool loggedIn = ShowWith([this] { QTest::keyClick(dialog_->txtPassword, Qt::Key_Escape); });
    // The program must not keep a pointer to the form, which is deleted at the end of this test.
    SetMainForm(nullptr);
    EXPECT_FALSE(loggedIn);
    EXPECT_EQ(dialog_->ModalResult(), mrCancel);
    ASSERT_TRUE(main);
    EXPECT_TRUE(main->Closing());
    delete main.data();
}

TEST_F(LoginBoxTest, LanguageTabRecaptionsTheDialog)
{
    WriteProfiles("[P]\nName=Main\nTChineseName=主要\nSChineseName=主要简\nHostList=[\"h:1\"]\nHostNameList=["
                  "\"甲\"]\n");
    ShowWith([this] {
        EXPECT_EQ(dialog_->Caption(), QStringLiteral("SSL Login"));
        // The tab's index is the language number itself, which is why CurrentLanguage is 1 after
        // this. The profile list changes with it: Name is used for language 0, TChineseName for 1
        // and SChineseName for 2.
        dialog_->tbcLang->setCurrentIndex(1);
        EXPECT_EQ(CurrentLanguage(), 1);
        EXPECT_EQ(dialog_->Caption(), QString::fromUtf8("SSL 登入"));
        EXPECT_EQ(dialog_->cboProfile->currentText(), QString::fromUtf8("主要"));
        dialog_->tbcLang->setCurrentIndex(2);
        EXPECT_EQ(dialog_->cboProfile->currentText(), QString::fromUtf8("主要简"));
        EXPECT_EQ(dialog_->btnLogin->text(), QString::fromUtf8("接受并登录"));
    });
}

// A language switch reloads the chosen profile; the user id typed over the
// saved one must still go with the typed password.
TEST_F(LoginBoxTest, TypedUserIdAndPasswordOutliveALanguageSwitch)
{
    WriteSimProfile();
    TIniFile ini(ProfilePath());
    // The profile text holds no user id, so the saved ones are added to the section here, before
    // the dialog reads the file.
    ASSERT_TRUE(ini.WriteString("SYSDLG Sim", "UserId", "SAVED1"));
    ASSERT_TRUE(ini.WriteString("SYSDLG Sim", "UserIdList", "SAVED1;USER01"));
    LoginSettings.loadSaveUserId = true;
    LoginSettings.saveProfileName = "SYSDLG Sim";
    const bool loggedIn = ShowWith([this] {
        ASSERT_EQ(dialog_->cboUserId->currentText(), QStringLiteral("SAVED1"));
        // Selected first so that the keys replace SAVED1 instead of being added to it.
        dialog_->cboUserId->lineEdit()->selectAll();
        QTest::keyClicks(dialog_->cboUserId->lineEdit(), QStringLiteral("user01"));
        QTest::keyClicks(dialog_->txtPassword, QStringLiteral("secret01"));
        for (const int32_t language : {LANG_TRADITIONAL, LANG_SIMPLIFIED, LANG_ENGLISH}) {
            dialog_->tbcLang->setCurrentIndex(language);
            EXPECT_EQ(dialog_->cboUserId->currentText(), QStringLiteral("USER01")) << language;
            // USER01 is the second entry of SAVED1;USER01. A reload that went back to the saved id
            // would give index 0 and would log in the wrong user with the typed password.
            EXPECT_EQ(dialog_->cboUserId->currentIndex(), 1) << language;
            EXPECT_EQ(dialog_->txtPassword->text(), QStringLiteral("secret01")) << language;
        }
        LoginAndWait();
    });
    EXPECT_TRUE(loggedIn) << dialog_->StatusText().toStdString();
    EXPECT_STREQ(LoginSession.userId, "USER01");
}

// Every text of the dialog shows whole in each language, whichever language
// the dialog was made and first shown in.
TEST_F(LoginBoxTest, TextsFitInEveryLanguageWhicheverItStartedIn)
{
    WriteSimProfile();
    for (const int32_t start : {LANG_ENGLISH, LANG_TRADITIONAL, LANG_SIMPLIFIED}) {
        // Has to be set before the dialog is made, since the test is about the language it is
        // built in. The dialog from SetUp is replaced for this reason.
        SetLanguage(start);
        // Cleared before the old dialog is destroyed. Until the new sink is in place the old one
        // refers to a deleted dialog, and a report in between would reach it.
        LoginStatusSink = nullptr;
        dialog_ = std::make_unique<TfrmLoginBox>();
        sink_ = std::make_unique<RecordingSink>(*dialog_);
        LoginStatusSink = sink_.get();
        ShowWith([&] {
            // Ends with the starting language again, to catch a text that fits at first and no
            // longer does after a round of switches. A start in English is shown in English,
            // Traditional, Simplified and English.
            for (const int32_t shown :
                 std::vector<int32_t>{LANG_ENGLISH, LANG_TRADITIONAL, LANG_SIMPLIFIED, start}) {
                dialog_->tbcLang->setCurrentIndex(shown);
                for (const std::string& cut : qm::testing::CutTexts(dialog_.get()))
                    ADD_FAILURE() << "made in " << start << ", shown in " << shown << ": " << cut;
            }
        });
    }
}

TEST_F(LoginBoxTest, LoginInformationNamesTheServerCertificateAfterTheLogin)
{
    // The login calls this hook when it is done, which is how the information form comes to exist.
    // It is a program-wide pointer and is cleared again right after the showing.
    LoginMainHooks.showLoginInfo = ShowLoginInfo;
    WriteSimProfile();
    LoginSettings.saveProfileName = "SYSDLG Sim";
    const bool loggedIn = ShowWith([this] {
        Type("USER01", "secret01");
        LoginAndWait();
    });
    LoginMainHooks.showLoginInfo = nullptr;
    ASSERT_TRUE(loggedIn);
    ASSERT_TRUE(frmLoginInfo);
    // Takes ownership of the form the hook made, so it is deleted when the test returns, before
    // TearDown.
    const std::unique_ptr<TfrmLoginInfo> info(frmLoginInfo.data());
    EXPECT_TRUE(info->isVisible());
    EXPECT_EQ(info->Caption(), QStringLiteral("Login Information"));
    EXPECT_EQ(info->pnlCompanyName->text(), QStringLiteral("USER01@Quelmont Test Broker"));
    EXPECT_EQ(info->mmoText->toPlainText().toStdString(),
              "Common Name: tradesrv.test\nCountry: HK\nProvince: Hong Kong Island\nLocality: Central\n"
              "Organization: Quelmont Test Broker\nEmail: ops@tradesrv.test");

    // The right that hides the server's details leaves the place only.
    SetRight(Right::HideServerDetails, true);
    // The form works out its texts anew on each call, so the right takes effect without another
    // login. The broker's name, common name and e-mail go, and country, province and locality
    // stay.
    info->ShowLoginInfo();
    EXPECT_EQ(info->pnlCompanyName->text(), QStringLiteral("USER01"));
    EXPECT_EQ(info->mmoText->toPlainText().toStdString(),
              "Country: HK\nProvince: Hong Kong Island\nLocality: Central");

    // Skipped from the next login on.
    info->chkSkipInfo->click();
    info->btnOK->click();
    EXPECT_FALSE(info->isVisible());
    info->ShowLoginInfo();
    EXPECT_FALSE(info->isVisible());
    // The choice is written to the settings file, so it also holds for the next start of the
    // program.
    EXPECT_TRUE(OpenRootIni()->ReadBool("Login", "SkipInfo", false));
    // The rights belong to the whole program; left in place, HideServerDetails would change what
    // later tests see.
    UserRights.Clear();
}

// Keeps the addresses handed to the desktop's browser.
class LoginboxDesktopBrowser : public qm::web::TWebHost {
  public:
    void OpenExternal(const std::string& url) override { opened.push_back(url); }
    std::vector<std::string> opened;
};

// The broker's demo service on the loopback broker's web service, handing
// out USER01 on the loopback trade server.
class LoginBoxTrialTest : public LoginBoxTest {
  protected:
    qm::SeamToken webToken_;
    // Runs the base set-up first, because the web service shares its certificate and hands out the
    // address of its broker. The demo account has to be one the broker's data knows, or the trial
    // would end with a refused login.
    void SetUp() override
    {
        LoginBoxTest::SetUp();
        web_ = std::make_unique<qm::sim::SimWebServer>();
        qm::sim::SimWebOptions options;
        options.certFile = cert_.certFile;
        options.keyFile = cert_.keyFile;
        options.systemId = "SYSDLG";
        options.tradeHost = Host();
        options.demoUserId = "USER01";
        options.demoPassword = "secret01";
        ASSERT_EQ(web_->Start(options), "");
        // From here on addresses meant for the desktop's browser go into the opened list of
        // desktop_, and no browser starts.
        webToken_ = qm::web::WebHost.Install(desktop_);
    }

    // The sim profile with its home values.
    void WriteTrialProfile(const std::string& help)
    {
        // The help address is a parameter so that a test can put in one that is no web address.
        // The other two always point to the loopback web service.
        WriteProfiles("[SYSDLG Sim]\nName=Sim Broker\nLoginSysName=SYSDLG\nHost=" + Host() +
                      "\nDemoLogin=" + web_->Base() + "/demo\nHomeHelp=" + help +
                      "\nResetPsw=" + web_->Base() + "/reset\n\n[OTHER]\nName=Other\n");
        LoginSettings.saveProfileName = "SYSDLG Sim";
    }

    // Does both halves of a user's choice, as setCurrentIndex alone changes the entry without the
    // activated signal that loads the profile.
    void Choose(const char* name)
    {
        dialog_->cboProfile->setCurrentIndex(dialog_->cboProfile->findText(QString::fromUtf8(name)));
        emit dialog_->cboProfile->activated(dialog_->cboProfile->currentIndex());
    }

    // isVisibleTo tells whether the widget would show if the dialog did, so the answer does not
    // depend on the dialog being on the screen.
    bool Shown(QWidget* widget) const { return widget->isVisibleTo(dialog_.get()); }

    LoginboxDesktopBrowser desktop_;
};

TEST_F(LoginBoxTrialTest, TrialFetchesTheDemoAccountAndLogsIn)
{
    WriteTrialProfile(web_->Base() + "/help");
    const bool loggedIn = ShowWith([this] {
        ASSERT_TRUE(Shown(dialog_->btnDemoLogin));
        EXPECT_EQ(dialog_->btnDemoLogin->text(), QStringLiteral("Trial"));
        dialog_->btnDemoLogin->click();
        EXPECT_EQ(dialog_->StatusText(), QStringLiteral("Demo Login Req..."));
        // A second press while the request runs is refused.
        dialog_->btnDemoLogin->click();
        EXPECT_EQ(dialog_->StatusText(), QStringLiteral("Demo Login Req Error:-2"));
        // The refused second press changes the status line but does not stop the first request,
        // which still leads to the login.
        WaitForTheEnd();
    });
    EXPECT_TRUE(loggedIn);
    EXPECT_EQ(sink_->steps.back(), TLoginStep::LoggedIn);
    EXPECT_STREQ(LoginSession.userId, "USER01");
    EXPECT_TRUE(dialog_->IsDemoLogin());
    EXPECT_EQ(LoginSettings.demoUserId, "USER01");
    EXPECT_EQ(LoginSettings.profileSystemId, "SYSDLG");
    // Exactly one request proves that the refused press sent nothing to the service.
    ASSERT_EQ(web_->Received().size(), 1u);
    EXPECT_EQ(web_->Received()[0].path, "/demo");
    EXPECT_EQ(web_->Received()[0].body, R"({"systemId": "SYSDLG", "userId": "", "langid":"0"})");
}

TEST_F(LoginBoxTrialTest, FailingDemoAnswerIsShownAndTheDialogStaysUsable)
{
    WriteTrialProfile(web_->Base() + "/help");
    // The answers fail at successive depths: text that is no JSON, a good result code without the
    // account data, a result code other than zero, whose code and message are shown as "7 : No
    // trial today", and an HTTP error without a usable answer.
    const struct {
        qm::sim::SimWebSwitch answer;
        const char* status;
    } cases[] = {
        {qm::sim::FaultAnswer(qm::sim::SimWebFault::BadJson), "Demo AccInfo Analyze Error!"},
        {qm::sim::TextAnswer(R"({"resultCode":0,"resultMsg":"OK","data":{},"expiry":""})"),
         "Demo AccInfo Size Error!"},
        {qm::sim::TextAnswer(R"({"resultCode":7,"resultMsg":"No trial today","data":{}})"),
         "7 : No trial today"},
        {qm::sim::StatusAnswer(500), "Demo AccInfo For Fail:-22"},
    };
    ShowWith([&] {
        for (const auto& c : cases) {
            web_->SetSwitch("/demo", c.answer);
            dialog_->btnDemoLogin->click();
            // WaitForTheEnd would not do, as no login starts and no step is reported. From the
            // second row on this relies on the press setting the status code back to zero;
            // otherwise the previous error would end the wait at once.
            ASSERT_TRUE(PollUntil([this] { return dialog_->StatusCode() != 0; })) << c.status << ": hangs";
            EXPECT_EQ(dialog_->StatusText().toStdString(), c.status);
            EXPECT_EQ(dialog_->lblStatus->palette().color(QPalette::WindowText), QColor(Qt::red));
            EXPECT_TRUE(dialog_->pnlBottom->isEnabled());
            EXPECT_FALSE(dialog_->IsDemoLogin());
            EXPECT_EQ(LoginRequest, kLoginRequestProfileReady) << "no login follows";
        }
    });
    EXPECT_EQ(UserLoginStatus, UserStatus::Idle);
}

TEST_F(LoginBoxTrialTest, HomeValuesPlaceTheButtonsAndLinksOpenOnlyWebAddresses)
{
    WriteTrialProfile("file:///etc/passwd");
    ShowWith([this] {
        // A help page that is no web address is offered but never opened.
        ASSERT_TRUE(Shown(dialog_->btnSeekHelp));
        EXPECT_EQ(dialog_->btnDemoLogin->y(), 3);
        dialog_->btnSeekHelp->click();
        EXPECT_TRUE(desktop_.opened.empty());
        ASSERT_TRUE(Shown(dialog_->aclForgotPsw));
        emit dialog_->aclForgotPsw->linkActivated(QString());
        ASSERT_EQ(desktop_.opened.size(), 1u);
        // Only the start of the address is compared, because the value behind app_rel is not fixed
        // by the test.
        EXPECT_TRUE(desktop_.opened[0].starts_with(web_->Base() +
                                                   "/reset?system_id=SYSDLG&langid=0&app_id=3&app_rel="))
            << desktop_.opened[0];

        // A profile without home values offers neither the trial nor the pages.
        Choose("Other");
        EXPECT_FALSE(Shown(dialog_->btnDemoLogin));
        EXPECT_FALSE(Shown(dialog_->btnSeekHelp));
        EXPECT_FALSE(Shown(dialog_->aclForgotPsw));
    });
    WriteTrialProfile(web_->Base() + "/help");
    ShowWith([this] {
        // The list still holds the reset page from the first showing, which would spoil the count
        // below.
        desktop_.opened.clear();
        dialog_->btnSeekHelp->click();
        ASSERT_EQ(desktop_.opened.size(), 1u);
        EXPECT_TRUE(desktop_.opened[0].starts_with(web_->Base() + "/help?system_id=SYSDLG&langid=0"))
            << desktop_.opened[0];
    });
}

// The shell's answer: the profile's disclaimer address.
class ProfileDisclaimerHost : public TLoginBoxHost {
  public:
    // Reads the link anew on each call, so a test can change ProfileLinks between two showings.
    std::string DisclaimerBaseAddress() override { return ProfileLinks.disclaimerLink; }
};

// The login page above the inputs and the disclaimer below them, by the
// main window's height; the page and the disclaimer come from the profile,
// the data folder or the text file in the working folder.
class LoginBoxPagesTest : public LoginBoxTrialTest {
  protected:
    qm::Installation installed_;
    qm::SeamToken webToken_;
    qm::SeamToken loginBoxToken_;
    // Moves the program into an empty folder of its own, so that the disclaimer file is present
    // only when a test writes it. The main window is 721 high, one more than the largest height
    // treated as a small screen, so the tests begin with the full layout.
    void SetUp() override
    {
        LoginBoxTrialTest::SetUp();
        // An array and not a pointer to the literal, because mkdtemp writes the chosen name over
        // the X characters.
        char pattern[] = "/tmp/qm-loginpages-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        saved_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_);
        main_.resize(800, 721);
        SetMainForm(&main_);
        InstallWebWindows(installed_);
        // The program's one login dialog, whose page the navigation admits.
        frmLoginBox = dialog_.get();
    }
    // Clears the pointers to the dialog and the main window before either is destroyed, and goes
    // back to the old working folder before the temporary one is removed. The base fixture comes
    // last, since it deletes the dialog and the servers.
    void TearDown() override
    {
        frmLoginBox = nullptr;
        webToken_.Release();
        ProfileLinks.disclaimerLink.clear();
        loginBoxToken_.Release();
        SetMainForm(nullptr);
        std::filesystem::current_path(saved_);
        std::filesystem::remove_all(folder_);
        LoginBoxTrialTest::TearDown();
    }
    void WritePageProfile(const std::string& page)
    {
        WriteProfiles("[SYSDLG Sim]\nName=Sim Broker\nLoginSysName=SYSDLG\nHost=" + Host() +
                      "\nLoginLogo=" + page + "\n\n[OTHER]\nName=Other\n");
        LoginSettings.saveProfileName = "SYSDLG Sim";
    }
    int Height() const { return dialog_->ClientHeight(); }

    std::filesystem::path folder_;
    std::filesystem::path saved_;
    QWidget main_;
    ProfileDisclaimerHost disclaimerHost_;
};

TEST_F(LoginBoxPagesTest, TheProfilesLoginPageShowsAboveTheInputs)
{
    WritePageProfile(web_->Base() + "/web/login.php");
    ShowWith([this] {
        ASSERT_NE(dialog_->webLogin, nullptr);
        EXPECT_TRUE(Shown(dialog_->webLogin));
        // The inputs start where the page ends, so the two neither overlap nor leave a gap.
        EXPECT_EQ(dialog_->pnlLogin->y(), dialog_->webLogin->height());
        // The page loads while the program is polled; its title shows that it has arrived, and the
        // address is checked after that.
        ASSERT_TRUE(PollUntil([this] { return dialog_->webLogin->DocumentTitle() == "Sim login.php"; }));
        EXPECT_TRUE(dialog_->webLogin->LocationURL().starts_with(
            web_->Base() + "/web/login.php?system_id=SYSDLG&langid=0&app_id=3&app_rel="))
            << dialog_->webLogin->LocationURL();
        // Searched for and not compared in place, since it follows the app_rel value, whose length
        // is not known here.
        EXPECT_NE(dialog_->webLogin->LocationURL().find("&app_ver=1"), std::string::npos);
        // Only the page's own site is admitted beside the broker's.
        EXPECT_EQ(qm::web::DecideNavigation(WebNavPolicy(), "https://outside.invalid/login.php", false),
                  qm::web::TNavDecision::Refuse);
        const int withPage = Height();

        // A profile without a page hides it, and the dialog shrinks by its height.
        Choose("Other");
        EXPECT_FALSE(Shown(dialog_->webLogin));
        EXPECT_EQ(dialog_->pnlLogin->y(), 0);
        // The hidden page keeps its height, so it can still be subtracted: the dialog loses
        // exactly that much and nothing else moves.
        EXPECT_EQ(Height(), withPage - dialog_->webLogin->height());
    });
}

TEST_F(LoginBoxPagesTest, TheDisclaimerFollowsTheScreenAndItsSource)
{
    // A large screen without any disclaimer names the missing file.
    ShowWith([this] {
        EXPECT_FALSE(Shown(dialog_->pnlMinMeno));
        EXPECT_TRUE(Shown(dialog_->mmoDisclaimer));
        EXPECT_EQ(dialog_->mmoDisclaimer->toPlainText(),
                  QStringLiteral("Disclaimer file is missing, please contact your AE!"));
    });
    // The relative name lands in the folder SetUp made current. The next showing must pick the
    // file up, so the source is looked for each time the dialog is shown.
    std::ofstream("disclaimer0.txt") << "Trading carries risk.";
    ShowWith([this] {
        EXPECT_EQ(dialog_->mmoDisclaimer->toPlainText(), QStringLiteral("Trading carries risk."));
    });

    // The broker's address comes before the text file.
    ProfileLinks.disclaimerLink = web_->Base() + "/web";
    // Held in a local token so that the host stays installed for the rest of this test.
    qm::SeamToken loginBoxToken = LoginBoxHost.Install(disclaimerHost_);
    ShowWith([this] {
        EXPECT_FALSE(Shown(dialog_->mmoDisclaimer));
        ASSERT_TRUE(Shown(dialog_->pnlWeb));
        ASSERT_TRUE(
            PollUntil([this] { return dialog_->webDisclaimer->DocumentTitle() == "Sim disclaimer.php"; }));
    });

    // A main window of 720 is a small screen: one line, no disclaimer loaded.
    int large = 0;
    // Measured while the main window is still 721 high, to compare with the small layout.
    ShowWith([&] { large = Height(); });
    // One pixel less than before, which tests the exact limit: 721 gives the full layout and 720
    // the small one.
    main_.resize(800, 720);
    ShowWith([&] {
        EXPECT_TRUE(Shown(dialog_->pnlMinMeno));
        EXPECT_FALSE(Shown(dialog_->mmoDisclaimer));
        // The broker's address and the text file are both still there, so it is the screen's size
        // that hides the disclaimer and not a missing source.
        EXPECT_FALSE(Shown(dialog_->pnlWeb));
        EXPECT_LT(Height(), large);
    });
}

} // namespace
