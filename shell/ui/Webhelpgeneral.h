// The general web window: the broker's admin page or the customer-service
// page of an account, in a window inside the main window. Its pages may
// switch the account or send trade marks through their title.
#pragma once

#include "platform/gui/Form.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qm::web {
class TCppWebBrowser;
}
struct TWebGeneralPage;
class TRegIniFile;

class TfrmWebHelpGeneral : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmWebHelpGeneral(QWidget* owner = nullptr);
    static void Register();

    void Admin(const char* user, const char* account);
    void CustomerService(const char* user, const char* account);
    // Reloads the page of its kind for the logged-in user and the current account.
    void Refresh();
    int32_t WebHelpId() const { return webHelpId_; }
    const std::string& PageAddress() const { return pageAddress_; }
    void HandleTitle(const std::string& text);
    // Place, size, the customer-service address and the page kind; loading
    // them loads no page.
    void SaveDesktop(TRegIniFile& file, std::string_view section);
    void LoadDesktop(TRegIniFile& file, std::string_view section);

    qm::web::TCppWebBrowser* CppWebBrowser1;

  protected:
    void FormClose(qm::gui::CloseAction& action) override { action = qm::gui::CloseAction::Free; }

  private:
    void ShowPage(const TWebGeneralPage& page, const char* debugLabel);
    std::string pageAddress_;
    int32_t webHelpId_ = 0;
    std::string lastTitle_;
};

// The customer-service page in the open customer-service window, or in a new one.
void ShowCustomerServicePage(const char* user, const char* account);
