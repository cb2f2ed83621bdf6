// The single price page: the broker's web price page or the outside quote
// service's page, in a window inside the main window. In single-window mode
// it fills the room between the toolbar and the bottom panel, without a
// caption bar.
#pragma once

#include "platform/gui/Form.h"

#include <cstdint>
#include <string>
#include <string_view>

class TRegIniFile;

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
    // Under `valueName` of `section` the desktop type of the single window's
    // main view `singleKey` (4 web price, 5 outside quote), then "Mode";
    // nothing at all for any other view.
    void SaveDesktop(TRegIniFile& file, std::string_view section, std::string_view valueName,
                     int32_t singleKey) const;

    qm::web::TCppWebBrowser* CppWebBrowser1;

  protected:
    void FormClose(qm::gui::CloseAction& action) override { action = qm::gui::CloseAction::Free; }

  private:
    void PlaceInSingleWindow();
    void ShowPage();
    std::string pageAddress_;
    int32_t mode_ = 0;
};
