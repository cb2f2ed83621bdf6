// The single price page: the broker's web price page or the outside quote
// service's page, in a window inside the main window.
#pragma once

#include "platform/gui/Form.h"

#include <cstdint>
#include <string>

namespace qm::web {
class TCppWebBrowser;
}

class TfrmSinglePrice : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmSinglePrice(QWidget* owner = nullptr);
    static void Register();

    void LoadWebPrice();
    void LoadQuoteSite();
    int32_t Mode() const { return mode_; }
    const std::string& PageAddress() const { return pageAddress_; }

    qm::web::TCppWebBrowser* CppWebBrowser1;

  protected:
    void FormClose(qm::gui::CloseAction& action) override { action = qm::gui::CloseAction::Free; }

  private:
    void ShowPage();
    std::string pageAddress_;
    int32_t mode_ = 0;
};
