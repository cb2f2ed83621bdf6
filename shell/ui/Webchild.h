// A window a broker page opens for itself: a pop-up of the web box or of
// another pop-up. At most five are open at once; the page's own close
// request closes it, and pop-ups of a web box close with it. Its page hands
// products to the order tickets as the web box's page does, while it stays
// on the broker's site that opened it.
#pragma once

#include "platform/gui/Form.h"
#include "shell/ui/Webproducthold.h"

#include <string>

namespace qm::web {
class TCppWebBrowser;
}

class TfrmWebChild : public qm::gui::Form {
    Q_OBJECT

  public:
    static constexpr int kMaxOpen = 5;

    explicit TfrmWebChild(QWidget* owner = nullptr);
    static void Register();

    // The browser of a new pop-up for a page opened from `openerAddress`,
    // shown with `caption`; null when five are open. A pop-up given an
    // owner closes with it.
    static qm::web::TCppWebBrowser* OpenFor(QWidget* owner, const QString& caption,
                                            std::string openerAddress);
    // The pop-ups open and not closing.
    static int OpenCount();

    void PollDataChg();
    const std::string& HeldProduct() const { return hold_.Product(); }

    qm::web::TCppWebBrowser* CppWebBrowser1;

  protected:
    void FormClose(qm::gui::CloseAction& action) override;

  private:
    void HandleTitle(const std::string& text);

    std::string openerAddress_;
    TWebProductHold hold_;
};
