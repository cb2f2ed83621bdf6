// The account box of the order entry forms: a dealer's saved accounts with
// the broker's account mask, and what a typed account number becomes when
// the user leaves the box.
#pragma once

#include "core/Signal.h"

#include <functional>
#include <string>

class QComboBox;

namespace qm::gui {
class Form;
}

// Opens the account information page for an account; the page hands back an
// account the user picks there. Empty until a page opener is installed.
using TAccInfoPageOpener =
    std::function<void(const std::string& account, std::function<void(const std::string&)> picked)>;
TAccInfoPageOpener& AccInfoPageOpener();
// Opens the page for the box's typed account. An account the page hands
// back goes into the box, `switchAccount` makes it current and the box takes
// the focus; nothing happens when the box has gone in the meantime. A box
// that holds `allAccounts` (when given) opens the page for no one account.
void OpenAccInfoPageFor(QComboBox* box, std::function<void()> switchAccount,
                        const std::string& allAccounts = {});

// Reads the account mask and the saved account list of the user's settings
// into the box; the typed text stays.
void LoadSavedAccounts(QComboBox* box);
// The typed account as it is sent: an equal item of the list as it stands,
// else its account mapping, else the masked number.
std::string NormalizedAccountText(const QComboBox* box);
// A client's own accounts (of the multi-account user) as the box's items;
// nothing for a dealer, whose box keeps the saved list. The typed text stays.
void FillClientAccountItems(QComboBox* box);
// Makes the account typed in the box current (its first 16 characters,
// trailing blanks cut) when it is another one. The account asked for, or ""
// when none was.
std::string SwitchToBoxAccount(QComboBox* box);

// Tells the user of a form, in the form's own error box, that the broker
// refused the account the form last asked for; refusals of accounts other
// forms asked for are theirs. The box comes after the reply's handling.
class TAccountRefusalWatch {
  public:
    explicit TAccountRefusalWatch(qm::gui::Form& form);
    ~TAccountRefusalWatch();
    TAccountRefusalWatch(const TAccountRefusalWatch&) = delete;
    TAccountRefusalWatch& operator=(const TAccountRefusalWatch&) = delete;
    // The form asked for `account` (nothing when empty).
    void Asked(const std::string& account);

  private:
    void Refused(const std::string& account, const std::string& refusal);

    qm::gui::Form& form_;
    std::string asked_;
    qm::SignalToken token_ = 0;
};
