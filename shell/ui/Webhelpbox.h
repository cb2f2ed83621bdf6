// The help and report window: a stay-on-top window with one browser per
// request. Each opener makes a new window, so several pages can be open at
// once; a window of a page that needs a login closes once nobody is logged
// in.
#pragma once

#include "platform/gui/Form.h"

#include <string>

namespace qm::gui {
class Timer;
}
namespace qm::web {
class TCppWebBrowser;
}
struct TWebHelpPage;

class TfrmWebHelp : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmWebHelp(QWidget* owner = nullptr);
    static void Register();

    // Sets the caption, writes the address to the debug output, shows the
    // window and loads the page.
    void ShowPage(const TWebHelpPage& page);
    const std::string& PageAddress() const { return pageAddress_; }

    qm::web::TCppWebBrowser* CppWebBrowser1;
    qm::gui::Timer* Timer1;

  protected:
    void FormClose(qm::gui::CloseAction& action) override { action = qm::gui::CloseAction::Free; }

  private:
    void Timer1Timer();
    std::string pageAddress_;
};

// The openers of the help and report pages; those of the reports need the
// administrator right.
void OpenWebHelp(const char* helpId);
void OpenPosDistPage(const char* user, const char* aeId);
void OpenTradeReportPage(const char* user);
void OpenMarginCallReport(const char* user);
void OpenWhatIfCallReport(const char* user);
