/*
 * Fills the account box of order forms, turns its text into an account number and asks for a
 * switch to that account. The item list comes from the user's settings or from the multi-account
 * list, and either filler puts the typed text back afterwards. SwitchToBoxAccount returns the
 * account it asked for, or an empty string when it asked for none. That result suits
 * TAccountRefusalWatch::Asked, which ignores an empty string and so keeps the pending account.
 * When the login hooks report a refusal for that account, the watch shows it on its own form.
 */
#include "orders/ui/Accountlist.h"

#include "base/registry/Reginifile.h"
#include "core/Acmapping.h"
#include "core/Codemask.h"
#include "core/Commondata.h"
#include "core/Regini.h"
#include "core/Rights.h"
#include "links/Clientacc.h"
#include "links/Loginstate.h"
#include "links/Pricedata.h"
#include "orders/Orderchecks.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Form.h"
#include "services/Shareddlgs.h"
#include "session/Loginhooks.h"
#include "session/Multiswitch.h"

#include <QComboBox>
#include <QPointer>
#include <QTimer>

#include <cstdlib>
#include <string>
#include <vector>

// The opener is a function-local static, so it exists from the first call on, whichever code
// installs or reads it first. Callers assign through the reference.
TAccInfoPageOpener& AccInfoPageOpener()
{
    static TAccInfoPageOpener opener;
    return opener;
}

void OpenAccInfoPageFor(QComboBox* box, std::function<void()> switchAccount, const std::string& allAccounts)
{
    const TAccInfoPageOpener& opener = AccInfoPageOpener();
    if (!opener)
        return;
    // The page may call back long after this function has returned, so the callback holds a
    // guarded pointer that turns null when the box is destroyed.
    QPointer<QComboBox> guarded(box);
    const std::string typed = box->currentText().toStdString();
    // The comparison uses the full typed text, before the cut to kCodeSize, so a long label for
    // all accounts still matches. The opener then gets an empty account.
    const bool all = !allAccounts.empty() && typed == allAccounts;
    opener(all ? std::string() : typed.substr(0, kCodeSize),
           [guarded, switchAccount = std::move(switchAccount)](const std::string& account) {
               if (!guarded)
                   return;
               // The text must be in the box before switchAccount runs, as the switch may read the
               // account from there.
               guarded->setCurrentText(qm::gui::FromUtf8(account));
               switchAccount();
               guarded->setFocus();
           });
}

// Without the settings file both the mask and the box stay as they were. Otherwise the mask is
// replaced first; a missing length reads as "" and becomes 0.
void LoadSavedAccounts(QComboBox* box)
{
    TRegIniPtr ini = OpenUserIni();
    if (!ini)
        return;
    SetAccountMask({ini->ReadString("General", "AccMaskPrefix", "").substr(0, 100),
                    ini->ReadString("General", "AccMaskSuffix", "").substr(0, 100),
                    std::atoi(ini->ReadString("General", "AccMaskLength", "").c_str())});
    // Clearing the box also clears its edit text, so the text is kept here and put back after the
    // items are added.
    const QString typed = box->currentText();
    box->clear();
    const int32_t count = ini->ReadInteger("AccountList", "Count", 0);
    // Entries are keyed from "1" up to Count, and empty ones are skipped: Count 3 with an empty
    // entry "2" gives two items.
    for (int32_t n = 1; n <= count; ++n)
        if (const std::string account = ini->ReadString("AccountList", std::to_string(n), "");
            !account.empty())
            box->addItem(qm::gui::FromUtf8(account));
    (void)CloseIni(std::move(ini));
    box->setCurrentText(typed);
}

// An exact, case-sensitive match in the list wins and is returned untouched, so neither mapping
// nor mask can alter a saved number. Otherwise a result of 0 from MapAccountNo leads to the
// account mask being applied to the typed text.
std::string NormalizedAccountText(const QComboBox* box)
{
    const QString typed = box->currentText();
    if (box->findText(typed, Qt::MatchFixedString | Qt::MatchCaseSensitive) >= 0)
        return typed.toStdString();
    const std::string text = typed.toStdString();
    char account[kCodeSize] = {};
    if (MapAccountNo(account, text.c_str()) == 0)
        ApplyAccountMask(account, text.c_str());
    return qm::CodeText(account);
}

void FillClientAccountItems(QComboBox* box)
{
    if (HasRight(Right::Administrator))
        return;
    std::vector<std::string> accounts;
    MultiClientAcc.FillStrings(accounts);
    const QString typed = box->currentText();
    box->clear();
    for (const std::string& account : accounts)
        box->addItem(qm::gui::FromUtf8(account));
    box->setCurrentText(typed);
}

std::string SwitchToBoxAccount(QComboBox* box)
{
    // The account this box asked for last; Enter reaches both the box's list
    // and its line edit, and the second must not ask again while the broker
    // has not answered the first.
    static constexpr char kAskedAccount[] = "qmAskedAccount";
    std::string typed = box->currentText().toStdString().substr(0, kCodeSize);
    // For text of blanks alone the search gives npos, and npos + 1 wraps to 0, so the whole string
    // is erased and the next test returns.
    typed.erase(typed.find_last_not_of(" \t\r\n") + 1);
    if (typed.empty() || typed == qm::CodeText(ClientAcc.AccNo))
        return "";
    // Both conditions are needed: the property alone would block a later retry of the same
    // account, and the status alone would block a switch to a different one.
    if (AccLoginStatus == AccStatus::Requested &&
        box->property(kAskedAccount).toString().toStdString() == typed)
        return "";
    box->setProperty(kAskedAccount, qm::gui::FromUtf8(typed));
    qm::wm::SwitchAccount(typed.c_str(), 0);
    return typed;
}

// The callback captures this, so the connection must not outlive the object; the destructor
// disconnects it by its token.
TAccountRefusalWatch::TAccountRefusalWatch(qm::gui::Form& form) : form_(form)
{
    token_ = LoginAccountHooks.accessRefused.Connect(
        [this](const std::string& account, const std::string& refusal) { Refused(account, refusal); });
}

TAccountRefusalWatch::~TAccountRefusalWatch()
{
    LoginAccountHooks.accessRefused.Disconnect(token_);
}

// An empty account comes from a switch that asked for nothing, such as the second signal of one
// Enter. Overwriting asked_ with it would lose the refusal still to come.
void TAccountRefusalWatch::Asked(const std::string& account)
{
    if (!account.empty())
        asked_ = account;
}

// With "abc1" asked for, a refusal of "ABC1" matches and one of "ABC2" is left alone. Clearing
// asked_ means a repeated refusal is not shown twice.
void TAccountRefusalWatch::Refused(const std::string& account, const std::string& refusal)
{
    // The broker upper-cases the account it answers for.
    if (asked_.empty() || QString::fromStdString(asked_).toUpper().toStdString() != account)
        return;
    asked_.clear();
    // Not inside the link's reply handling: the box waits for the user.
    QTimer::singleShot(0, &form_, [form = &form_, refusal] {
        TCheckPrompt{form->Caption().toStdString(), false}.Refuse(refusal);
    });
}
