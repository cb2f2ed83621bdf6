// The quick-mode ticket: a stay-on-top copy of the Advance Order ticket for
// quick keyboard trading. One exists for the whole run, created hidden when
// the orders folder is installed, outside the main window's MDI area; closing
// it releases its tabs' prices and hides it, keeping its tabs for the next
// show. While it is visible the data-change poll reaches it as the shared
// window "HotKeyOrderTicket".
#pragma once

#include "orders/ui/Neworderentry.h"

inline constexpr const char* kHotKeyOrderTicket = "HotKeyOrderTicket";

class TfrmNewOrderEntry1 : public TfrmNewOrderEntry {
    Q_OBJECT

  public:
    explicit TfrmNewOrderEntry1(QWidget* owner = nullptr);
    static void Register();

  protected:
    // Neither the ticket's layout step nor its account list runs here; the
    // quick-mode button stays hidden.
    void FormShow() override;
    void FormClose(qm::gui::CloseAction& action) override;
};

// Shows the quick-mode ticket 48 pixels below the top of `ticket` (whose
// place is inside the main window) and 1 pixel right of its left, with its
// tabs rebuilt from its own items.
void ShowQuickModeBox(const qm::gui::Form& ticket);
