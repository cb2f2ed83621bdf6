// "Enter Order(Test)": the inland ticket run with its test switches on. It
// opens only from its hidden menu item, no broadcast of the window manager
// reaches it, it is never saved with a desktop, and it shows the ticket font
// that its "Font" item edits.
#pragma once

#include "orders/ui/Orderentry4.h"
#include "platform/gui/Vcltypes.h"

#include <memory>

// The font the open test tickets show: a new ticket starts it afresh at 8
// points, and it lives while any test ticket holds it.
class TTicket5Font {
  public:
    std::shared_ptr<qm::gui::VclFont> Fresh();

  private:
    std::weak_ptr<qm::gui::VclFont> font_;
};

class TfrmOrderEntry5 : public TfrmOrderEntry4 {
    Q_OBJECT

  public:
    TfrmOrderEntry5(QWidget* owner, TTicket5Font& fonts);
    // Registers the class with the font its windows share.
    static void Register();

    // The colours, then the test ticket's font.
    void ApplyDisplayStep();
    // "Font": the dialog edits the shared font; OK shows it.
    void ChooseFont();
    const qm::gui::VclFont& TicketFont() const { return *font_; }

    QAction* mnuFont;

  private:
    std::shared_ptr<qm::gui::VclFont> font_;
};
