// A logged-in session against the loopback broker for the login-security
// dialogs: the broker runs in-process with the given data, the login is made
// as the login dialog makes it (one typed host), message boxes are recorded
// and answered OK, and the installation's secret store is open.
#pragma once

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/registry/Regtestdir.h"
#include "base/seam/Installation.h"
#include "core/Commonio.h"
#include "core/Httport.h"
#include "core/Kvtsslsock.h"
#include "core/Langtext.h"
#include "core/Regini.h"
#include "links/Clicall.h"
#include "links/Loginstate.h"
#include "platform/gui/Dialogs.h"
#include "session/Loginhooks.h"
#include "session/Loginreq.h"
#include "session/Pswcipher.h"
#include "session/Secretstore.h"
#include "session/Sessionreset.h"
#include "sim/Simserver.h"
#include "tests/support/Pollwait.h"
#include "tests/support/Programstate.h"
#include "tests/support/Testpki.h"

namespace qm::testsupport {

// Stands in for the login dialog: it keeps the statuses and steps the login reports, in order, and
// shows nothing. The fixture waits on it to learn when a login attempt is over.
class SecuritySink : public TLoginStatusSink {
  public:
    void SetStatus(const char* text, int32_t code) override { statuses.emplace_back(text, code); }
    void SetProgress(TLoginStep step) override { steps.push_back(step); }
    void CloseLoggedIn() override {}
    bool ShowLogin(const char*, bool, bool) override { return false; }
    void OnLoginRequest() override {}
    bool IsDemoLogin() const override { return false; }
    bool Ended() const
    {
        // Only the latest step counts, and the empty test comes first because back() on an empty
        // vector is undefined.
        return !steps.empty() && (steps.back() == TLoginStep::Failed || steps.back() == TLoginStep::LoggedIn);
    }

    std::vector<std::pair<std::string, int32_t>> statuses;
    std::vector<TLoginStep> steps;
};

class SecuritySimTest : public qm::testsupport::ProgramStateTest {
  protected:
    qm::SeamToken commonioToken_;
    // Keeps only the pointer, which SetUp reads later, so the text has to outlive the constructor
    // call; a string literal does.
    explicit SecuritySimTest(const char* simData) : simData_(simData) {}

    qm::Installation loginReq_;
    void SetUp() override
    {
        SetRegRoot("quelmont");
        std::string error;
        ASSERT_TRUE(store_.Open(qm::DefaultSecretKeyPath(), &error)) << error;
        qm::SetPasswordSecretStore(&store_);
        // The server's certificate comes from the same test CA that is set as the broker's CA
        // next, so the login can verify the loopback server over TLS.
        cert_ = pki_.IssueLoopbackServer();
        SetBrokerCaFile(pki_.CaFile().c_str());
        commonioToken_.Release();
        SetLanguage(0);
        qm::testing::ResetSession();
        LoginStatusSink = &sink_;
        InstallLoginReq(loginReq_);
        CliCallInit();

        qm::sim::SimData data;
        ASSERT_EQ(qm::sim::ParseSimData(simData_, data), "");
        server_ = std::make_unique<qm::sim::SimTradeServer>(data);
        qm::sim::SimServerOptions options;
        options.certFile = cert_.certFile;
        options.keyFile = cert_.keyFile;
        // The port is known only once the server runs, so Host and PressLogin may be used only
        // after this.
        ASSERT_EQ(server_->Start(options), "");

        answers_.messageBox = [this](const qm::gui::MessageBoxRequest& request) {
            boxes_.push_back(request.text.toStdString());
            // Read when the box appears, so a test can change boxAnswer_ between two boxes.
            return boxAnswer_;
        };
        scope_ = std::make_unique<qm::gui::ScopedDialogAnswers>(answers_);
    }

    void TearDown() override
    {
        scope_.reset();
        // The client side is shut down while the server still exists, and the secret store is
        // withdrawn last, before the member it points to is destroyed.
        CliCallFree();
        HttportProvide(nullptr);
        qm::testing::ResetSession();
        SetBrokerCaFile("");
        server_.reset();
        qm::SetPasswordSecretStore(nullptr);
    }

    void Poll()
    {
        // One turn runs the client first and the broker after it, so a request sent in this turn
        // can be picked up at once and its reply read in the next.
        CliPoll();
        HttportPoll();
        if (pollAlso_)
            pollAlso_();
        server_->Poll();
        QCoreApplication::processEvents();
    }

    bool PollUntil(const std::function<bool()>& done)
    {
        // Gives up after 30 seconds and then returns false.
        return qm::testsupport::PollUntil(
            done, [this] { Poll(); }, 30);
    }

    std::string Host() const { return "127.0.0.1:" + std::to_string(server_->Port()); }

    // Presses Login for `user` with one typed host.
    void PressLogin(const char* user, const char* password)
    {
        // Cleared before each attempt; otherwise Ended would see the final step of the previous
        // login and report the new one as over at once.
        sink_.steps.clear();
        sink_.statuses.clear();
        char typed[32];
        // The buffer takes at most 31 characters, and a longer password is cut.
        std::snprintf(typed, sizeof typed, "%s", password);
        SetLoginHosts(Host().c_str(), "", "", user, typed, false, false, "", -1, false);
        // This only marks the request as pending. The login itself proceeds in the polls that
        // follow, so a test that calls PressLogin directly has to keep polling.
        LoginRequest = kLoginRequestPending;
    }

    // A login that ends one way or the other; true when it is accepted.
    bool Login(const char* user, const char* password)
    {
        PressLogin(user, password);
        EXPECT_TRUE(PollUntil([this] { return sink_.Ended(); })) << "the login hangs";
        // The outcome is taken from the program's login status, not from the sink, which only
        // tells that the attempt is over.
        return UserLoginStatus == UserStatus::LoggedIn;
    }

    void Logout()
    {
        ASSERT_EQ(CliLogout(), 0);
        ASSERT_TRUE(PollUntil([] { return UserLoginStatus == UserStatus::Idle; }));
    }

    // The messages of `id` and class the broker received.
    int Received(uint16_t id, uint8_t msgClass) const
    {
        int count = 0;
        // Each comparison adds 1 or 0, and both the id and the class have to match.
        for (const auto& received : server_->Logic().Received())
            count += received.id == id && received.msgClass == msgClass;
        return count;
    }

    const char* simData_;
    qm::testing::TempSettingsDir settingsDir_;
    qm::SecretStore store_;
    TestPki pki_;
    TestCert cert_;
    std::unique_ptr<qm::sim::SimTradeServer> server_;
    // An optional extra step for a test, run in each Poll after the client's polls and before the
    // broker's; empty by default.
    std::function<void()> pollAlso_;
    SecuritySink sink_;
    qm::gui::DialogAnswers answers_;
    std::unique_ptr<qm::gui::ScopedDialogAnswers> scope_;
    std::vector<std::string> boxes_;
    int boxAnswer_ = qm::gui::mrOk;
};

} // namespace qm::testsupport
