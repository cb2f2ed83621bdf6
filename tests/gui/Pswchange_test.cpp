// Changing the password and the proxy settings against the loopback broker:
// a refused change shows the server's text and keeps the old password, an
// accepted one lets only the new password in at the next login; the proxy
// settings take the next login through the proxy, and a proxy that is down
// fails the login with its text.
#include "session/ui/Pswchangebox.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "core/Commondata.h"
#include "core/Textids.h"
#include "links/Tcclink.h"
#include "platform/tunnel/Httunnel.h"
#include "session/Loginsettings.h"
#include "session/Pswchange.h"
#include "session/ui/Proxysettingbox.h"
#include "tests/gui/Securitysim.h"
#include "tests/gui/Textfit.h"
#include "tests/support/Fakeproxy.h"
#include "tests/support/Loopbackpeer.h"

namespace {

using namespace qm::gui;

// Login() of the fixture below signs in as USER01, and secret01 is the old password the tests
// type, so both must stay in step with them.
constexpr const char* kPswchangeSimData = R"(
[server]
system_id = SYSPSW
[user USER01]
password = secret01
rights = 0x00000004
)";

class SecurityDialogTest : public qm::testsupport::SecuritySimTest {
  protected:
    qm::Installation installed_;
    qm::SeamToken pswChangeToken_;
    SecurityDialogTest() : SecuritySimTest(kPswchangeSimData) {}

    void SetUp() override
    {
        SecuritySimTest::SetUp();
        InstallPswChange(installed_);
    }
    void TearDown() override
    {
        pswChangeToken_.Release();
        SecuritySimTest::TearDown();
    }

    bool Login(const char* password) { return SecuritySimTest::Login("USER01", password); }

    // Only fills the fields; the test clicks OK itself, so it can look at the form before and
    // after the click.
    static void Type(TfrmPswChg& dialog, const char* oldPassword, const char* newPassword,
                     const char* confirmation)
    {
        dialog.txtOldPsw->setText(QString::fromUtf8(oldPassword));
        dialog.txtNewPsw->setText(QString::fromUtf8(newPassword));
        dialog.txtConfirmPsw->setText(QString::fromUtf8(confirmation));
    }

    // Counts what reached the broker, so 0 shows that a change was stopped in the dialog.
    int ChangesReceived() const { return Received(kMsgPasswordChange, kMsgClassRequest); }

    // The tunnelling library is loaded when the login module starts.
    void LoadTunnel(qm::testsupport::FakeProxy& proxy)
    {
        // The login module has to be taken down and started again around HttportProvide(), because
        // it picks the library up only when it starts. pollAlso_ keeps a reference, so the proxy
        // must live as long as the test polls.
        CliCallFree();
        HttportProvide(qm::tunnel::Exports());
        CliCallInit();
        pollAlso_ = [&proxy] { proxy.Poll(); };
        LoginSettings.useProxyTunnel = true;
    }

    // The proxy dialog, filled and confirmed by `user`; its modal result.
    int EditProxy(const std::function<int(TfrmProxyTunnel&)>& user)
    {
        TfrmProxyTunnel box;
        DialogAnswers answers = answers_;
        // Runs in place of the user once the box is shown modally, and what it returns becomes the
        // modal result. The callback works on the captured box, because the plain Form it is
        // handed lacks the proxy fields.
        answers.modalForm = [&](Form&) { return user(box); };
        ScopedDialogAnswers scope(answers);
        return box.ShowProxyTunnel();
    }
};

TEST_F(SecurityDialogTest, RefusedChangeShowsTheServersTextAndKeepsThePassword)
{
    ASSERT_TRUE(Login("secret01"));
    // Set before the dialog opens, since the warning text is checked straight afterwards, and put
    // back to 0 at the end.
    UserOptionBits = 1;
    TfrmPswChg* dialog = ShowPswChange();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->lblWarnMsg->text().toStdString(), GetLangText(txt::NoTradingUntilPasswordRenewed));
    // Reports each text that does not fit without stopping the test.
    for (const std::string& cut : qm::testing::CutTexts(dialog))
        ADD_FAILURE() << cut;

    // A typing mistake is caught before anything is sent.
    Type(*dialog, "secret01", "n3wpass", "n3wpasx");
    dialog->btnOK->click();
    EXPECT_EQ(boxes_, std::vector<std::string>{"Confirm Password Incorrect!"});
    EXPECT_EQ(ChangesReceived(), 0);

    // The two new passwords agree, so this attempt passes the dialog's own check and it is the
    // broker that refuses it.
    Type(*dialog, "wrong", "n3wpass", "n3wpass");
    dialog->btnOK->click();
    EXPECT_TRUE(dialog->txtOldPsw->text().isEmpty()) << "the typed passwords stay in the form";
    // The box from the typing mistake is still in the list, so the refusal is the second one.
    ASSERT_TRUE(PollUntil([this] { return boxes_.size() == 2; }));
    EXPECT_EQ(boxes_.back(), "-1007:Invalid old password!");
    EXPECT_TRUE(dialog->isVisible()) << "the user may try again";
    Logout();
    // Logging in afresh with the old password shows that the broker kept it, not just the dialog.
    EXPECT_TRUE(Login("secret01"));
    UserOptionBits = 0;
    dialog->close();
}

TEST_F(SecurityDialogTest, AcceptedChangeLetsOnlyTheNewPasswordIn)
{
    ASSERT_TRUE(Login("secret01"));
    // The dialog frees itself when it closes.
    QPointer<TfrmPswChg> dialog = ShowPswChange();
    ASSERT_TRUE(dialog);
    Type(*dialog, "secret01", "n3wpass", "n3wpass");
    dialog->btnOK->click();
    // The pointer turns null once the dialog has been deleted, so it is tested before isVisible()
    // is called.
    ASSERT_TRUE(PollUntil([&dialog] { return !dialog || !dialog->isVisible(); }))
        << "the accepted change closes the dialog";
    char kept[32];
    // The session holds the password encrypted, so it is decrypted for the comparison; a negative
    // result means that failed.
    ASSERT_GE(DecryptPassword(kept, sizeof kept, LoginSession.password.c_str()), 0);
    EXPECT_STREQ(kept, "n3wpass") << "the next relogin sends the new password";

    Logout();
    EXPECT_FALSE(Login("secret01"));
    EXPECT_TRUE(Login("n3wpass"));
}

TEST_F(SecurityDialogTest, ProxySettingsTakeTheNextLoginThroughTheProxy)
{
    qm::testsupport::FakeProxy proxy("puser", "ppass");
    LoadTunnel(proxy);
    const std::string port = std::to_string(proxy.Port());
    // The port is passed as text so that a test can also type one that is out of range.
    auto fill = [&](TfrmProxyTunnel& box, const std::string& proxyPort) {
        box.txtProxyHost->setText(QStringLiteral("127.0.0.1"));
        box.txtProxyPort->setText(QString::fromStdString(proxyPort));
        box.txtUserName->setText(QStringLiteral("puser"));
        box.txtPassword->setText(QStringLiteral("ppass"));
        box.txtTunnelHost->clear();
        box.txtTunnelPort->setText(QStringLiteral("0"));
    };

    // Cancel keeps what was there.
    const uint16_t before = LoginSettings.proxyPort;
    EXPECT_EQ(EditProxy([&](TfrmProxyTunnel& box) {
                  fill(box, port);
                  return mrCancel;
              }),
              mrCancel);
    EXPECT_EQ(LoginSettings.proxyPort, before);

    EXPECT_EQ(EditProxy([&](TfrmProxyTunnel& box) {
                  // 65536 is one above the highest TCP port, 65535. The refusal leaves the box
                  // usable, so the second OK with the real port gives mrOk. The exact comparison
                  // of boxes_ also shows that the cancelled edit raised no message.
                  fill(box, "65536");
                  box.btnOKClick();
                  EXPECT_EQ(boxes_, std::vector<std::string>{"Invalid proxy port!"});
                  fill(box, port);
                  box.btnOKClick();
                  return box.ModalResult();
              }),
              mrOk);
    EXPECT_EQ(LoginSettings.proxyPort, proxy.Port());
    EXPECT_EQ(LoginSettings.proxyPassword, "ppass");
    ASSERT_TRUE(Login("secret01"));
    ASSERT_EQ(proxy.Requests().size(), 1u);
    // rfind() from position 0 matches only at the start, so this checks that the request opens
    // with CONNECT and the broker's address.
    EXPECT_EQ(proxy.Requests()[0].rfind("CONNECT " + Host(), 0), 0u);
    Logout();

    // A proxy that is down: the login fails and says so.
    const size_t throughWorkingProxy = proxy.Requests().size();
    // Nothing listens on this port, so the connection to the proxy cannot be made.
    const std::string down = std::to_string(qm::testsupport::UnusedLoopbackPort());
    EditProxy([&](TfrmProxyTunnel& box) {
        fill(box, down);
        box.btnOKClick();
        return box.ModalResult();
    });
    // The broker is still running and the password is right, so the dead proxy is what makes this
    // login fail. The request count of the first proxy, taken before, must not grow: the login
    // neither falls back to it nor keeps its old port.
    EXPECT_FALSE(Login("secret01"));
    EXPECT_EQ(sink_.steps.back(), TLoginStep::Failed);
    // Must hold before back() is used below, which is undefined on an empty list. Each status
    // pairs the text with a code, and a failure carries a code other than 0.
    ASSERT_FALSE(sink_.statuses.empty());
    const std::string text = sink_.statuses.back().first;
    EXPECT_NE(sink_.statuses.back().second, 0) << text;
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(proxy.Requests().size(), throughWorkingProxy) << "the other proxy is no longer used";
}

} // namespace
