/*
 * Puts the relay master's settings, state and client list on screen; the master itself holds all
 * three, and the window looks it up afresh in each method and copes with there being none. Showing
 * the window copies the settings into the edits, and both Start and Stop first pass through
 * CheckAndSave, which copies them back. After either action the status text and the enabling are
 * derived again from what the master reports. The master redraws the grid through a callback that
 * lives as long as the window.
 */
#include "api/ui/Relayserverctrl.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

#include "api/Relayterminal.h"
#include "api/ui/Relaycontrols.h"
#include "core/Commonio.h"
#include "core/Textids.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Grid.h"
#include "platform/gui/Statusbar.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Sharedwindows.h"
#include "shell/ui/Windowfactory.h"

using namespace qm::gui;

void TfrmReqApiSvrCtrl::InstallSharedWindow(qm::Installation& program)
{
    AddRelayControl(program, kSharedName,
                    {.place = {.follows = {"AETradeRepConf"}},
                     .closeWithAll = qm::wm::TCloseWithAll::Always,
                     .staysOnTop = true});
}

void TfrmReqApiSvrCtrl::Register()
{
    RegisterRelayControl<TfrmReqApiSvrCtrl>(kSharedName);
}

TfrmReqApiSvrCtrl::TfrmReqApiSvrCtrl(QWidget* owner) : Form(RelayControlStyle(), owner)
{
    auto* layout = new QVBoxLayout(this);
    grpSettings = new QGroupBox(this);
    auto* grid = new QGridLayout(grpSettings);
    AddRelayEdit(grid, 0, lblPort, txtPort, "txtPort", 9, 1);
    AddRelayEdit(grid, 1, lblMaxLink, txtMaxLink, "txtMaxLink", 9, 1);
    AddRelayEdit(grid, 2, lblAddr, txtAddr, "txtAddr", 9, 1);
    // The listen address is a setting of its own ("MasterApiServer"/"Address").
    lblAddr->hide();
    txtAddr->hide();
    layout->addWidget(grpSettings);
    AddRelayButtons(this, layout, {{&btnStart, "btnStart"}, {&btnStop, "btnStop"}},
                    {{&btnLogoutClient, "btnLogoutClient"}});
    tblUser = new Grid(this);
    tblUser->setObjectName("tblUser");
    tblUser->SetColCount(4);
    tblUser->SetRowCount(2);
    tblUser->SetFixedRows(1);
    tblUser->SetFixedCols(0);
    tblUser->SetRowSelect(true);
    layout->addWidget(tblUser, 1);
    StatusBar1 = AddRelayStatusBar(layout);

    connect(btnStart, &QPushButton::clicked, this, [this] { btnStartClick(); });
    connect(btnStop, &QPushButton::clicked, this, [this] { btnStopClick(); });
    connect(btnLogoutClient, &QPushButton::clicked, this, [this] { btnLogoutClientClick(); });
    // The callback captures this window, so the destructor has to take it back before the window
    // is gone.
    if (TRelayMaster* master = RelayMaster())
        master->SetRefresh([this] { RefreshGrid(); });
    SetBounds(Left(), Top(), 460, 360);
    // Runs last because it writes into the labels, buttons, grid header and status bar, which must
    // all exist by then.
    UpdateLanguage();
}

TfrmReqApiSvrCtrl::~TfrmReqApiSvrCtrl()
{
    // The window can outlive the master, so the master is looked up again instead of being
    // remembered from the constructor.
    if (TRelayMaster* master = RelayMaster())
        master->SetRefresh(nullptr);
}

void TfrmReqApiSvrCtrl::UpdateLanguage()
{
    SetCaption(LangText(txt::MasterApiServerControl));
    lblPort->setText(LangText(txt::RelayPort));
    lblMaxLink->setText(LangText(txt::RelayMaxConnection));
    lblAddr->setText(LangText(txt::RelayIpAddress));
    btnStart->setText(LangText(txt::RelayStart));
    btnStop->setText(LangText(txt::RelayStop));
    btnLogoutClient->setText(LangText(txt::RelayLogoutClient));
    tblUser->SetCell(0, 0, LangText(txt::RelayClientColumn));
    tblUser->SetCell(1, 0, LangText(txt::RelayStatusColumn));
    tblUser->SetCell(2, 0, LangText(txt::RelayAccountColumn));
    tblUser->SetCell(3, 0, LangText(txt::RelayIpColumn));
    ShowStatus();
}

void TfrmReqApiSvrCtrl::FormShow()
{
    ShowStatus();
    if (TRelayMaster* master = RelayMaster()) {
        // Reloading on every show replaces text that was typed earlier but never saved.
        master->LoadSettings();
        txtPort->setText(QString::number(master->Settings().port));
        txtMaxLink->setText(QString::number(master->Settings().maxLink));
    }
    RefreshGrid();
    UpdateControls();
}

void TfrmReqApiSvrCtrl::ShowStatus()
{
    const TRelayMaster* master = RelayMaster();
    const bool started = master != nullptr && master->Started();
    StatusBar1->SetPanelText(0, LangText(started ? txt::RelayServerStarted : txt::RelayServerStopped));
}

bool TfrmReqApiSvrCtrl::CheckAndSave()
{
    TRelayMaster* master = RelayMaster();
    if (master == nullptr)
        return false;
    // A negative result marks refused text. The upper limit of 65535 also means the later cast to
    // uint16_t loses nothing.
    const int32_t port = ParseRelayNumber(txtPort->text().trimmed().toStdString(), 1, 65535);
    const int32_t maxLink =
        ParseRelayNumber(txtMaxLink->text().trimmed().toStdString(), 1, KvtSockSvr::kSelectGroup);
    // One message per attempt: when both fields are wrong, only the port is reported. Returning
    // here leaves the master's settings untouched, as neither value has been stored yet.
    if (port < 0 || maxLink < 0) {
        MessageBox(LangText(port < 0 ? txt::RelayInvalidPort : txt::RelayInvalidMaxConnection), Caption(),
                   MB_OK);
        return false;
    }
    master->Settings().port = static_cast<uint16_t>(port);
    master->Settings().maxLink = maxLink;
    master->SaveSettings();
    return true;
}

void TfrmReqApiSvrCtrl::btnStartClick()
{
    // A true result also proves that the master exists, which is why it is used below without a
    // null test.
    if (!CheckAndSave())
        return;
    // A failed start goes to the debug output only; the status and the buttons then follow
    // Started(), not this result.
    if (const int32_t result = RelayMaster()->Start(); result != 0)
        DebugPrint("Ras start failed: %d", result);
    ShowStatus();
    UpdateControls();
}

void TfrmReqApiSvrCtrl::btnStopClick()
{
    // A refused field leaves the master running when Stop is clicked; on closing, StopRelayOnClose
    // stops it regardless.
    if (!CheckAndSave())
        return;
    RelayMaster()->Stop();
    ShowStatus();
    UpdateControls();
}

void TfrmReqApiSvrCtrl::btnLogoutClientClick()
{
    // Row() counts the header, so it is subtracted to get the position in the master's user list,
    // which RefreshGrid shows in the same order. With one fixed row, grid row 3 is user 2.
    if (TRelayMaster* master = RelayMaster())
        master->DisconnectUser(tblUser->Row() - tblUser->FixedRows());
}

void TfrmReqApiSvrCtrl::FormClose(CloseAction& action)
{
    StopRelayOnClose(&RelayMaster, [this] { btnStopClick(); });
    // Hiding keeps the window object and its refresh callback alive for the next opening.
    action = CloseAction::Hide;
}

// Start and Stop are never enabled together, and neither is without a login. The settings are
// locked while the master runs.
void TfrmReqApiSvrCtrl::UpdateControls()
{
    const TRelayMaster* master = RelayMaster();
    const bool logged = IsUserLoggedIn();
    const bool started = master != nullptr && master->Started();
    btnStart->setEnabled(logged && !started);
    btnStop->setEnabled(logged && started);
    btnLogoutClient->setEnabled(logged && started);
    grpSettings->setEnabled(logged && !started);
    txtPort->setEnabled(logged && !started);
    // isEnabled() also takes the group box into account, so this must come after both calls above.
    lblPort->setEnabled(txtPort->isEnabled());
    // The connection count is display only, yet CheckAndSave still parses and stores the text that
    // FormShow put here.
    txtMaxLink->setEnabled(false);
    lblMaxLink->setEnabled(false);
    ShowStatus();
}

void TfrmReqApiSvrCtrl::RefreshGrid()
{
    const TRelayMaster* master = RelayMaster();
    // Gives the reference below something to bind to when there is no master, so the rest needs no
    // separate path.
    const std::vector<TReqApiUser> none;
    const std::vector<TReqApiUser>& users = master != nullptr ? master->Users() : none;
    const int fixed = tblUser->FixedRows();
    // At least one row stays under the header: no users give 1 + 1 = 2 rows, three users give 1 +
    // 3 = 4. The grid lines are switched off for the empty case, so the blank row does not look
    // like an entry.
    tblUser->SetRowCount(fixed + (users.empty() ? 1 : static_cast<int>(users.size())));
    tblUser->SetGridLineWidth(users.empty() ? 0 : 1);
    // Rows kept from the previous list still hold its text, which would otherwise remain in the
    // blank row once the last user has gone.
    tblUser->ClearRows(fixed, tblUser->RowCount() - fixed);
    // A non-empty list can only have come from a master, so the body may use the pointer without
    // testing it.
    for (size_t i = 0; i < users.size(); ++i) {
        const TReqApiUser& u = users[i];
        const int row = fixed + static_cast<int>(i);
        // Both names are cut at 100 bytes, so the longest text is 100 + 1 + 100 plus the
        // terminator, 202 bytes in all.
        char client[220];
        if (u.serverName.empty())
            std::snprintf(client, sizeof client, "%.100s", u.userId.c_str());
        else
            std::snprintf(client, sizeof client, "%.100s@%.100s", u.userId.c_str(), u.serverName.c_str());
        tblUser->SetCell(0, row, FromUtf8(client));
        // Authorization is tested first, so a client that is authorized shows as such even if its
        // login request flag is still set.
        tblUser->SetCell(1, row,
                         LangText(u.authorized       ? txt::RelayAuthorized
                                  : u.loginRequested ? txt::RelayWaitForAuthorization
                                                     : txt::RelayNotLoggedIn));
        tblUser->SetCell(2, row, FromUtf8(u.account));
        tblUser->SetCell(3, row, FromUtf8(master->PeerText(u.clientId)));
    }
    tblUser->AutoSizeColumns(true, 8);
}
