#include "orders/ui/Accountlist.h"

#include "base/registry/Reginifile.h"
#include "core/Acmapping.h"
#include "core/Codemask.h"
#include "core/Commondata.h"
#include "core/Regini.h"
#include "core/Rights.h"
#include "links/Clientacc.h"
#include "links/Pricedata.h"
#include "platform/gui/Controls.h"
#include "services/Shareddlgs.h"
#include "session/Multiswitch.h"

#include <QComboBox>
#include <QPointer>

#include <cstdlib>
#include <string>
#include <vector>

TAccInfoPageOpener& AccInfoPageOpener()
{
    static TAccInfoPageOpener opener;
    return opener;
}

void OpenAccInfoPageFor(QComboBox* box, std::function<void()> switchAccount)
{
    const TAccInfoPageOpener& opener = AccInfoPageOpener();
    if (!opener)
        return;
    QPointer<QComboBox> guarded(box);
    opener(box->currentText().toStdString().substr(0, kCodeSize),
           [guarded, switchAccount = std::move(switchAccount)](const std::string& account) {
               if (!guarded)
                   return;
               guarded->setCurrentText(qm::gui::FromUtf8(account));
               switchAccount();
               guarded->setFocus();
           });
}

void LoadSavedAccounts(QComboBox* box)
{
    TRegIniPtr ini = OpenUserIni();
    if (!ini)
        return;
    SetAccountMask({ini->ReadString("General", "AccMaskPrefix", "").substr(0, 100),
                    ini->ReadString("General", "AccMaskSuffix", "").substr(0, 100),
                    std::atoi(ini->ReadString("General", "AccMaskLength", "").c_str())});
    const QString typed = box->currentText();
    box->clear();
    const int32_t count = ini->ReadInteger("AccountList", "Count", 0);
    for (int32_t n = 1; n <= count; ++n)
        if (const std::string account = ini->ReadString("AccountList", std::to_string(n), "");
            !account.empty())
            box->addItem(qm::gui::FromUtf8(account));
    (void)CloseIni(std::move(ini));
    box->setCurrentText(typed);
}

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

void SwitchToBoxAccount(QComboBox* box)
{
    std::string typed = box->currentText().toStdString().substr(0, kCodeSize);
    typed.erase(typed.find_last_not_of(" \t\r\n") + 1);
    if (!typed.empty() && typed != qm::CodeText(ClientAcc.AccNo))
        qm::wm::SwitchAccount(typed.c_str(), 0);
}
