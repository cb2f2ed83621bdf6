// The broker's message page: the general messages fed one at a time into a
// web page inside the main window, and the tool page: a small stay-on-top
// web window whose page opens the terminal's windows.
#pragma once

#include "platform/gui/Form.h"
#include "shell/Webmsgfeed.h"

#include <string>

namespace qm::web {
class TCppWebBrowser;
}

class TfrmNewSysMsgBox : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmNewSysMsgBox(QWidget* owner = nullptr);
    static void Register();

    // Writes the page's title for the messages due (terminal to page).
    void PollDataChg();
    const TWebMsgFeed& Feed() const { return feed_; }
    const std::string& PageAddress() const { return pageAddress_; }

    qm::web::TCppWebBrowser* CppWebBrowser1;

  protected:
    void FormShow() override;
    void FormClose(qm::gui::CloseAction& action) override { action = qm::gui::CloseAction::Free; }

  private:
    TWebMsgFeed feed_;
    std::string pageAddress_;
};

class TfrmToolKit : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmToolKit(QWidget* owner = nullptr);
    static void Register();

    void UpdateLanguage();
    void HandleTitle(const std::string& text);
    // Opens the window of a function code of the page.
    void GotoFunction(const std::string& code);
    void ResizeClient(int width, int height);
    const std::string& PageAddress() const { return pageAddress_; }

    qm::web::TCppWebBrowser* CppWebBrowser1;

  protected:
    void FormShow() override;
    void FormClose(qm::gui::CloseAction& action) override { action = qm::gui::CloseAction::Free; }

  private:
    std::string pageAddress_;
    std::string lastTitle_;
};

// The tool page for a logged-in user when the profile names an admin base:
// the open one restored, else a new one.
void OpenToolKit();
// Change Password, which the demo login is refused with a box.
void ChangePasswordUnlessDemo();
// The message page for a logged-in user whose profile names the
// administrator base: the open one is restored, else a new one opens.
void OpenNewSysMsgBox();
