// The desktop saved on the loopback broker's web and loaded back: the
// user's desktop settings go to the desktop page of the account and return
// from it, and a refused or failing page shows its failure text.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "base/registry/Regtestdir.h"
#include "core/Commonio.h"
#include "core/Kvtsslsock.h"
#include "core/Langtext.h"
#include "core/Regini.h"
#include "links/Clientacc.h"
#include "services/Weblinks.h"
#include "session/Loginreq.h"
#include "shell/Webdesktop.h"
#include "sim/Simweb.h"
#include "tests/support/Pollwait.h"
#include "tests/support/Programstate.h"
#include "tests/support/Testpki.h"

namespace {

// Counts the saves and opens of the windows and keeps the texts shown.
class DesktopWindows : public TWebDesktopHost {
  public:
    void SaveOpenWindows() override { ++saved; }
    void OpenSavedWindows() override { ++opened; }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    int saved = 0;
    int opened = 0;
    std::vector<std::string> messages;
};

// Gives each test a logged-in user id, an account number and a desktop page address that points at
// the local web server. A test starts a save or load, waits in Answered until the operation is
// idle again, then reads the outcome from the recorded messages, the window counters and the
// user's ini.
class WebDesktopRoad : public qm::testsupport::ProgramStateTest {
  protected:
    qm::SeamToken webDesktopToken_;
    void SetUp() override
    {
        SetRegRoot("quelmont");
        SetRegUser("U1@srv");
        SetDataFolder(temp_.Path());
        SetLanguage(LANG_ENGLISH);
        cert_ = pki_.IssueLoopbackServer();
        SetBrokerCaFile(pki_.CaFile().c_str());
        qm::sim::SimWebOptions web;
        web.certFile = cert_.certFile;
        web.keyFile = cert_.keyFile;
        ASSERT_EQ(web_.Start(web), "");
        WebCategoryLinks[kWebDesktopBase] = web_.Base();
        std::strcpy(LoginSession.userId, "USER1");
        // The memcpy below brings four characters and no terminator, so the field is zeroed first
        // to leave nothing of an older account number behind them.
        std::memset(ClientAcc.AccNo, 0, sizeof ClientAcc.AccNo);
        std::memcpy(ClientAcc.AccNo, "ACC1", 4);
        webDesktopToken_ = WebDesktopHost.Install(windows_);
    }
    void TearDown() override
    {
        // windows_ is declared after the token and so is destroyed before it; releasing here ends
        // the installation while the host object still exists.
        webDesktopToken_.Release();
        std::memset(ClientAcc.AccNo, 0, sizeof ClientAcc.AccNo);
        LoginSession = TLoginSession();
        WebCategoryLinks[kWebDesktopBase].clear();
        SetBrokerCaFile("");
        SetDataFolder("");
        SetRegUser("");
    }
    // Idle means the operation has ended, not that it succeeded: the failing cases pass through
    // here too, and only the message tells them apart. Server and client share this thread, so
    // each step polls both.
    bool Answered()
    {
        return qm::testsupport::PollUntil([] { return WebDesktopOperation() == kWebDesktopIdle; },
                                          [this] {
                                              web_.Poll();
                                              PollWebDesktop();
                                          },
                                          30);
    }
    static std::string Read(const char* section, const char* name)
    {
        return OpenUserIni()->ReadString(section, name, "<none>");
    }

    qm::testing::TempSettingsDir temp_;
    qm::testsupport::TestPki pki_;
    qm::testsupport::TestCert cert_;
    qm::sim::SimWebServer web_;
    DesktopWindows windows_;
};

TEST_F(WebDesktopRoad, TheSavedDesktopComesBackFromTheWeb)
{
    OpenUserIni()->WriteString("DesktopForms", "Count", "1");
    // The value holds a colon, a question mark, equals signs and an ampersand, so the round trip
    // also shows that such characters come back unchanged.
    OpenUserIni()->WriteString("DesktopForms\\Form1", "Page", "https://web.example:8443/price.php?a=1&b=2");
    ASSERT_EQ(SaveDesktopToWeb(), 0);
    EXPECT_EQ(WebDesktopOperation(), kWebDesktopSaving);
    ASSERT_TRUE(Answered());
    EXPECT_EQ(windows_.saved, 1);
    EXPECT_EQ(windows_.messages, std::vector<std::string>{"Save Desktop To Cloud Done"});

    // With the count gone locally, the "1" read after the load can only have come from the web.
    OpenUserIni()->EraseSection("DesktopForms");
    ASSERT_EQ(Read("DesktopForms", "Count"), "<none>");
    ASSERT_EQ(LoadDesktopFromWeb(), 0);
    ASSERT_TRUE(Answered());
    // The save's message is still first in the list, so the load's is looked up at the end.
    EXPECT_EQ(windows_.messages.back(), "Load Desktop From Cloud Done");
    EXPECT_EQ(Read("DesktopForms", "Count"), "1");
    EXPECT_EQ(Read("DesktopForms\\Form1", "Page"), "https://web.example:8443/price.php?a=1&b=2");
    EXPECT_EQ(windows_.opened, 1);
    EXPECT_FALSE(std::ifstream(WebDesktopTempFile()).good()) << "the passing file is gone";
}

TEST_F(WebDesktopRoad, ARefusedFailedOrUnaddressedPageShowsItsFailureText)
{
    const struct {
        const char* name;
        // Runs just before the load, to set the page's answer or take its address away; an empty
        // body leaves the server as it started, with no desktop saved.
        std::function<void(qm::sim::SimWebServer&)> arrange;
        const char* text;
    } cases[] = {
        {"nothing saved for the account", [](qm::sim::SimWebServer&) {}, "Load Desktop From Cloud Failed"},
        {"access denied",
         [](qm::sim::SimWebServer& web) {
             web.SetSwitch("/desktop.php", qm::sim::TextAnswer("Access Denied"));
         },
         "Load Desktop From Cloud Failed"},
        {"the page fails",
         [](qm::sim::SimWebServer& web) { web.SetSwitch("/desktop.php", qm::sim::StatusAnswer(500)); },
         "This service is not avaliable!"},
        {"no desktop page named", [](qm::sim::SimWebServer&) { WebCategoryLinks[kWebDesktopBase].clear(); },
         "This service is not avaliable!"},
    };
    for (const auto& c : cases) {
        windows_.messages.clear();
        c.arrange(web_);
        // Starting returns 0 even when no page address is set; that failure too is seen only in
        // the message text.
        ASSERT_EQ(LoadDesktopFromWeb(), 0) << c.name;
        ASSERT_TRUE(Answered()) << c.name;
        EXPECT_EQ(windows_.messages, std::vector<std::string>{c.text}) << c.name;
        // The counter is not reset between cases, so 0 here also covers the cases before.
        EXPECT_EQ(windows_.opened, 0) << c.name;
        // Undoes what the case arranged, both the page's answer and the cleared address, so that
        // no case depends on its place in the table.
        web_.ClearSwitches();
        WebCategoryLinks[kWebDesktopBase] = web_.Base();
    }
}

} // namespace
