// The browser engine itself, offscreen: page titles reach the title event,
// and the navigation policy holds for loads, page scripts and links.
#include "platform/web/Webbrowser.h"
#include "tests/gui/Eventwait.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace qm::web;

// The upper limit for one wait, 30 seconds.
constexpr int kLoadWaitMs = 30000;

// Admits the reports of a folder and keeps the addresses handed to the desktop.
class ReportHost : public TWebHost {
  public:
    // Admits only the reports subfolder. A page written directly into the test's folder lies
    // outside it and is refused.
    TNavPolicy Policy() override
    {
        TNavPolicy policy;
        policy.reportFolder = reportFolder;
        return policy;
    }
    void OpenExternal(const std::string& url) override { external.push_back(url); }
    std::string reportFolder;
    std::vector<std::string> external;
};

class WebbrowserTest : public testing::Test {
  protected:
    qm::SeamToken webToken_;
    void SetUp() override
    {
        // The process number in the name keeps test runs at the same time from sharing or deleting
        // each other's pages.
        folder_ = std::filesystem::temp_directory_path() / ("qm-web-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_ / "reports");
        host_.reportFolder = (folder_ / "reports").string();
        webToken_ = WebHost.Install(host_);
        browser_.OnTitleChange = [this](const std::string& text) { titles_.push_back(text); };
        browser_.OnDocumentComplete = [this](bool ok) { loads_.push_back(ok); };
        browser_.resize(400, 300);
        browser_.show();
    }
    void TearDown() override
    {
        webToken_.Release();
        std::filesystem::remove_all(folder_);
    }

    std::string WritePage(const std::string& relative, const std::string& body)
    {
        const std::filesystem::path path = folder_ / relative;
        // The stream is a temporary, so the file is written and closed at the end of this
        // statement, before the caller gets its address.
        std::ofstream(path) << "<html><head><meta charset='utf-8'></head><body>" << body << "</body></html>";
        return "file://" + path.string();
    }
    bool SawTitle(const std::string& title) const
    {
        // Looks through all titles received so far, so one that was replaced quickly is still
        // found. RefusedAddressesStayRefused needs this to rule out a brief LEAKED.
        return std::find(titles_.begin(), titles_.end(), title) != titles_.end();
    }
    bool WaitForTitle(const std::string& title)
    {
        return qm::test::WaitInEventLoop([&] { return SawTitle(title); }, kLoadWaitMs);
    }

    std::filesystem::path folder_;
    TCppWebBrowser browser_;
    std::vector<std::string> titles_;
    ReportHost host_;
    std::vector<bool> loads_;
};

TEST_F(WebbrowserTest, PageTitleReachesTheTitleEventAndTheTerminalCanSetIt)
{
    // The title holds quotes, braces and a semicolon, and must arrive unchanged.
    browser_.Navigate(WritePage("reports/a.html", "<script>document.title = 'VQ:1;{\"a\":1}';</script>"));
    ASSERT_TRUE(WaitForTitle("VQ:1;{\"a\":1}"));
    EXPECT_EQ(browser_.DocumentTitle(), "VQ:1;{\"a\":1}");

    // Quotes and script text from the terminal stay data.
    browser_.SetDocumentTitle("1:MSG:ADD_MESSAGE;'\";</script>|1|x");
    EXPECT_TRUE(WaitForTitle("1:MSG:ADD_MESSAGE;'\";</script>|1|x"));
}

TEST_F(WebbrowserTest, RefusedAddressesStayRefused)
{
    // Lies beside the reports folder, not in it. Its script would set the title LEAKED if it ever
    // ran.
    const std::string outside = WritePage("secret.html", "<script>document.title = 'LEAKED';</script>");
    browser_.Navigate(outside);
    // A page of the report folder that moves itself to a refused file and a
    // refused scheme, then reports that it is still here.
    browser_.Navigate(
        WritePage("reports/b.html", "<script>location.href = '" + outside +
                                        "'; setTimeout(function() { location.href = "
                                        "'data:text/html,<title>LEAKED</title>'; }, 50);"
                                        "setTimeout(function() { document.title = 'STILL'; }, 500);"
                                        "</script>"));
    // The page tries the file at once and the data address after 50 ms, and sets STILL at 500 ms
    // only if it is still loaded. Waiting for STILL therefore puts the checks below after both
    // attempts.
    ASSERT_TRUE(WaitForTitle("STILL"));
    EXPECT_FALSE(SawTitle("LEAKED"));
    EXPECT_TRUE(browser_.LocationURL().ends_with("/reports/b.html"));
    // Refused addresses are not passed on to the desktop's browser either.
    EXPECT_TRUE(host_.external.empty());
}

TEST_F(WebbrowserTest, FollowedLinkToAnOutsidePageOpensTheDesktopBrowser)
{
    // The page clicks its own link, so no mouse input is needed.
    browser_.Navigate(WritePage("reports/c.html", "<a id='l' href='https://outside.example/x'>x</a>"
                                                  "<script>document.getElementById('l').click();"
                                                  "document.title = 'CLICKED';</script>"));
    ASSERT_TRUE(WaitForTitle("CLICKED"));
    // The hand-over may come after the title change, so it has a wait of its own.
    ASSERT_TRUE(qm::test::WaitInEventLoop([&] { return !host_.external.empty(); }, kLoadWaitMs));
    EXPECT_EQ(host_.external, std::vector<std::string>{"https://outside.example/x"});
    EXPECT_TRUE(browser_.LocationURL().ends_with("/reports/c.html"));
}

TEST_F(WebbrowserTest, PopUpGoesToTheWindowTheOwnerHandsBackOrNowhere)
{
    TCppWebBrowser popup;
    std::vector<std::string> popupTitles;
    popup.OnTitleChange = [&](const std::string& text) { popupTitles.push_back(text); };
    int asked = 0;
    // Hands back the pop-up for the first request and nothing for the second, counting both.
    browser_.OnNewWindow = [&]() -> TCppWebBrowser* { return ++asked == 1 ? &popup : nullptr; };
    const std::string child = WritePage("reports/child.html", "<script>document.title = 'CHILD';</script>");
    browser_.Navigate(child, kNavOpenInNewWindow);
    // Compares the last title only, as others may arrive while the page loads.
    ASSERT_TRUE(qm::test::WaitInEventLoop(
        [&] { return !popupTitles.empty() && popupTitles.back() == "CHILD"; }, kLoadWaitMs));
    browser_.Navigate(child, kNavOpenInNewWindow); // refused by the owner: nothing loads
    // Checked without a wait: the owner is asked during the Navigate call itself.
    EXPECT_EQ(asked, 2);
}

} // namespace
