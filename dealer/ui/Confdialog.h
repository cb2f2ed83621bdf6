// The frame both trade confirmation dialogs share: the client's information
// page on top, the order's one-row summary and its trades below, and the
// buttons that mark all, unmark all, open the order log and close. A
// dialog adds its own buttons, reads its own rows and is made once, as the
// shared window of its name.
#pragma once

#include <string>

#include "dealer/Tradeconf.h"
#include "dealer/ui/Aegrid.h"
#include "platform/gui/Form.h"
#include "shell/ui/Sharedwindows.h"

class QHBoxLayout;
class QPushButton;
class QWidget;

namespace qm::gui {
class Grid;
}
namespace qm::web {
class TCppWebBrowser;
}

class TConfDialog : public qm::gui::Form {
    Q_OBJECT

  public:
    ~TConfDialog() override;

    const std::string& CustomerPage() const { return customerPage_; }

    qm::web::TCppWebBrowser* webCustInfo = nullptr;
    QWidget* pnlTable = nullptr;
    qm::gui::Grid* tblSmry = nullptr;
    qm::gui::Grid* tblConf = nullptr;
    QWidget* pnlBottom = nullptr;
    QPushButton* btnMarkAll = nullptr;
    QPushButton* btnUnmarkAll = nullptr;
    QPushButton* btnOrderLog = nullptr;
    QPushButton* btnExit = nullptr;

    virtual void btnMarkAllClick() = 0;
    virtual void btnUnmarkAllClick() = 0;
    virtual void btnOrderLogClick() = 0;

  protected:
    explicit TConfDialog(QWidget* owner);

    // The dialog of `name`, made at its first use.
    template <class Dialog> static Dialog& SharedInstance(const char* name)
    {
        if (auto* dialog = static_cast<Dialog*>(qm::wm::SharedWindow(name)))
            return *dialog;
        auto* dialog = new Dialog(qm::gui::MainForm());
        qm::wm::SetSharedWindow(name, dialog);
        return *dialog;
    }

    // A button of the dialog's own, after "unmark all" in place and in the
    // tab order.
    QPushButton* AddOwnButton();
    // The shared buttons' texts and the caption.
    void SetTexts();
    // Opens the account's information page; the address as the log may see
    // it (its token and key masked).
    std::string OpenCustomerPage(const std::string& account);
    void ShowSummary(const TTradeConfSummary& summary);
    void ShowTrades(int32_t rowCount);
    // Mark all and unmark all as the trades allow; the order log with an
    // order only.
    void UpdateSharedButtons(bool unreported, bool reported, bool orderLog);

    TAEGrid look_;

  private:
    virtual std::string TradeCell(int col, int row) const = 0;
    virtual void DoubleClickTrade(int col, int row) = 0;

    QHBoxLayout* buttons_ = nullptr;
    TTradeConfSummary summary_{};
    std::string customerPage_;
};
