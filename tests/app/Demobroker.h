// DEMO1 (or the user a test names) logged in to the demo broker (quelmont-sim on the demo's data)
// through the program's main loop, in an MDI area of the test's own; the
// windows a test leaves open are closed at its end. The test files that
// include it define QM_SIM_PROGRAM and QM_SIM_DEMO_DATA.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Folders.h"
#include "base/registry/Regtestdir.h"
#include "base/seam/Installation.h"
#include "core/Kvtsslsock.h"
#include "links/Loginstate.h"
#include "platform/gui/Form.h"
#include "platform/gui/Registry.h"
#include "session/Loginreq.h"
#include "session/Sessionreset.h"
#include "shell/Mainloop.h"
#include "shell/ui/Fanout.h"
#include "tests/app/Programfixture.h"
#include "tests/integration/Simbroker.h"
#include "tests/support/Pollwait.h"
#include "tests/support/Programstate.h"
#include "tests/support/Simprocess.h"
#include "tests/support/Testpki.h"

namespace qm::apptest {

class DemoBrokerProgram : public qm::testsupport::ProgramStateTest {
  protected:
    void SetUp() override
    {
        const qm::testsupport::TestCert cert = pki_.IssueLoopbackServer();
        SetBrokerCaFile(pki_.CaFile().c_str());
        commands_ = settings_.Path() + "/sim-commands.txt";
        std::ofstream(commands_).flush();
        sim_ = std::make_unique<qm::testsupport::SimProcess>(
            QM_SIM_PROGRAM, std::vector<std::string>{"--data", QM_SIM_DEMO_DATA, "--cert", cert.certFile,
                                                     "--key", cert.keyFile, "--trade-port", "0", "--web-port",
                                                     "0", "--price-rate", "0", "--commands", commands_});
        unsigned port = 0;
        const std::string line = sim_->ReadLine();
        ASSERT_EQ(std::sscanf(line.c_str(), "quelmont-sim listening trade=127.0.0.1:%u", &port), 1) << line;
        if (const size_t web = line.find(" web="); web != std::string::npos)
            webHost_ = line.substr(web + 5, line.find(' ', web + 5) - web - 5);
        const std::string host = "127.0.0.1:" + std::to_string(port);
        InstallProgramOnce();
        programArea_ = qm::gui::MdiArea();
        area_.resize(1200, 800);
        area_.show();
        qm::gui::SetMdiArea(&area_);
        qm::testing::ResetSession();
        LoginStatusSink = &dialog_;
        InstallFolders(reinstalled_);
        Reinstalled();
        MainLoopInit();
        std::string password = Password();
        SetLoginHosts(host.c_str(), "", "", User(), password.data(), false, false, "", -1, false);
        LoginRequest = kLoginRequestPending;
        ASSERT_TRUE(PollProgram([this] { return LoggedIn(); })) << "the program's login to quelmont-sim";
    }
    void TearDown() override
    {
        for (QMdiSubWindow* sub : area_.subWindowList())
            if (auto* window = qobject_cast<qm::gui::Form*>(sub->widget()))
                window->Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The broker's word that the last account's trades wait for their
        // confirmation went with the session.
        OnTradeConfNotice(false);
        qm::gui::SetMdiArea(programArea_);
        MainLoopFree();
        LoginStatusSink = nullptr;
        qm::testing::ResetSession();
        SetBrokerCaFile("");
    }
    // A line for the sim's command file (sim/Simcommand.h).
    void SimCommand(const std::string& line) const
    {
        std::ofstream file(commands_, std::ios::app);
        file << line << '\n';
    }
    // After the folders were installed again, before the login.
    virtual void Reinstalled() {}
    // The login is through: the user's, and the account it opens at once.
    virtual bool LoggedIn() const
    {
        return UserLoginStatus == UserStatus::LoggedIn && AccLoginStatus == AccStatus::Accessed;
    }
    // The user who logs in, and the password.
    virtual const char* User() const { return "DEMO1"; }
    virtual std::string Password() const { return "demo1"; }

    // The main loop's polls until `done`, at most a minute.
    static bool PollProgram(const std::function<bool()>& done)
    {
        return qm::testsupport::PollUntil(
            done,
            [] {
                MainLoopPoll();
                MainLoopReqPoll();
                QCoreApplication::processEvents();
            },
            60);
    }

    qm::Installation reinstalled_;
    qm::testing::TempSettingsDir settings_;
    qm::testsupport::TestPki pki_;
    std::unique_ptr<qm::testsupport::SimProcess> sim_;
    std::string commands_;
    std::string webHost_; // "127.0.0.1:P" of the sim's web service
    qm::testsupport::QuietLoginDialog dialog_;
    QMdiArea area_;
    QMdiArea* programArea_ = nullptr;
};

} // namespace qm::apptest
