/*
 * Runs the approval windows, each listing one kind of request in a grid. TfrmOrderApprove holds
 * the menu, caption and event entry points and passes the work to its TOrderApprTbl, which draws
 * cells from a TApprovalRows and starts the dialog through ConfirmApproval. The grid gets its
 * columns, handlers and rows in SetKind, so that must run before the window is of use; the
 * registered set-up calls it with 'O', and the cash opener calls it again with its own letter.
 * Later, poll events bring in changed rows, while display and language events redraw the whole
 * list.
 */
#include "dealer/ui/Orderapprove.h"

#include <QVBoxLayout>

#include "base/registry/Reginifile.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "dealer/ui/Orderapproval.h"
#include "platform/gui/Captionbtns.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Formplace.h"
#include "platform/gui/Grid.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Registry.h"
#include "services/Shareddlgs.h"
#include "services/Webopeners.h"
#include "session/Loginreq.h"
#include "shell/ui/Desktopanswers.h"
#include "shell/ui/Entrypoints.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Windowfactory.h"

namespace {

constexpr int kReasonColumnWidth = 200;
constexpr int kApprovalEnterKey = 0x0D;

} // namespace

// --- The grid --------------------------------------------------------------

TOrderApprTbl::TOrderApprTbl(qm::gui::Grid* grid) : grid_(grid), look_(grid) {}

void TOrderApprTbl::SetKind(char kind)
{
    rows_.SetKind(kind);
}

void TOrderApprTbl::ApplyColors()
{
    look_.ApplyColors(DesktopColors.orderGrid);
    ShowRows(true);
}

void TOrderApprTbl::SetupGrid()
{
    // The column count comes from the rows, so their kind must be set first. Running this again
    // for another kind replaces the handlers and puts the Reason column back to its starting
    // width.
    look_.Setup();
    grid_->SetColCount(rows_.ColumnCount());
    grid_->OnGetCellText = [this](int col, int row) -> std::optional<QString> {
        return QString::fromUtf8(rows_.Cell(col, row).c_str());
    };
    grid_->OnDblClickCell = [this](int col, int row) {
        // Data rows count from 1, so a double click above them does nothing.
        if (row < 1)
            return;
        // The account is switched before the dialog opens. Both steps work on the grid's current
        // row, not on the row passed in.
        SwitchToRowAccount();
        if (col != rows_.IndexOf(TApprovalColumn::Acc))
            ApproveReject();
    };
    grid_->OnKeyDown = [this](qm::gui::KeyCode& key) {
        if (key.code != kApprovalEnterKey || grid_->Row() < 1)
            return;
        SwitchToRowAccount();
        if (grid_->Col() != rows_.IndexOf(TApprovalColumn::Acc))
            ApproveReject();
    };
    ShowRows(true);
    // Set before AutoSize, which saves the width of column 0 and puts it back.
    grid_->SetColWidth(0, kReasonColumnWidth);
    AutoSize();
}

void TOrderApprTbl::ShowRows(bool all)
{
    look_.ShowRowCount(rows_.DataRowCount(), rows_.HasRows());
    if (all) {
        grid_->RepaintAll();
        return;
    }
    for (int32_t row : rows_.TakeChangedRows())
        grid_->RepaintRow(row);
}

void TOrderApprTbl::FollowRow(int32_t row)
{
    if (WindowOptions.ApprovalAutoFollow && row >= 1)
        grid_->SetRow(row);
}

void TOrderApprTbl::AutoSize()
{
    // The sizing call covers this column too, so its width is saved and restored. Row heights come
    // last, when the column widths are settled.
    const int reasonWidth = grid_->ColWidth(0);
    grid_->AutoSizeColumns(true, WindowOptions.AutoColumnPadding);
    grid_->SetColWidth(0, reasonWidth);
    grid_->AutoSizeRows(WindowOptions.AutoRowPadding);
}

void TOrderApprTbl::Refresh()
{
    rows_.Refresh();
    (void)rows_.TakeChangedRows();
    // The list of changed rows was just taken and dropped, since a full repaint covers them.
    ShowRows(true);
    // With Auto Follow on, the cursor goes to the last row: with 5 data rows, row 5.
    if (rows_.HasRows())
        FollowRow(rows_.DataRowCount());
    AutoSize();
}

TRowsChange TOrderApprTbl::UpdateChanged()
{
    // A rebuilt list is redrawn whole, changed rows are repainted one by one, and any other result
    // draws nothing. The result is returned so that the window knows when to renew its caption.
    const TRowsChange change = rows_.UpdateChanged();
    if (change == TRowsChange::Rebuilt) {
        (void)rows_.TakeChangedRows();
        ShowRows(true);
        if (rows_.HasRows())
            FollowRow(rows_.DataRowCount());
        AutoSize();
    } else if (change == TRowsChange::Rows) {
        // Taken once and kept, because the list is needed twice: for repainting and for the row to
        // follow. ShowRows(false) would take it for itself.
        std::vector<int32_t> changed = rows_.TakeChangedRows();
        look_.ShowRowCount(rows_.DataRowCount(), rows_.HasRows());
        for (int32_t row : changed)
            grid_->RepaintRow(row);
        // Follows the last entry of the list: after changes to rows 2 and then 7, the cursor goes
        // to row 7.
        if (!changed.empty())
            FollowRow(changed.back());
        if (MachineOptions.AutoSize)
            AutoSize();
    }
    return change;
}

void TOrderApprTbl::UpdateLanguage()
{
    rows_.Refresh();
    ShowRows(true);
    AutoSize();
}

void TOrderApprTbl::ApproveReject()
{
    rows_.ApproveReject(grid_->Row(), ConfirmApproval);
}

void TOrderApprTbl::SwitchToRowAccount()
{
    // A row without an account leaves the current account as it is.
    const std::string account = rows_.AccountOfRow(grid_->Row());
    if (!account.empty())
        (void)qm::wm::SwitchAccount(account.c_str(), 0); // a refused switch reports itself
}

// --- The window --------------------------------------------------------------

void TfrmOrderApprove::Register()
{
    using namespace qm::wm;
    // The set-up makes a window opened by its class name alone an order window.
    RegisterWindowClass<TfrmOrderApprove>(
        {.setUp = [](qm::gui::Form& w) { static_cast<TfrmOrderApprove&>(w).SetKind('O'); }});
    Answer<PollDataChgEvent, TfrmOrderApprove>(
        [](TfrmOrderApprove& w, PollDataChgEvent&) { w.PollDataChg(); });
    Answer<DisplaySettingsEvent, TfrmOrderApprove>(
        [](TfrmOrderApprove& w, DisplaySettingsEvent&) { w.ApplyDisplaySettings(); });
    Answer<LanguageEvent, TfrmOrderApprove>([](TfrmOrderApprove& w, LanguageEvent&) { w.UpdateLanguage(); });
    AnswerDesktop<TfrmOrderApprove>();
}

TfrmOrderApprove::TfrmOrderApprove(QWidget* owner) : Form({.style = qm::gui::FormStyle::MdiChild}, owner)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    captionButtons = new qm::gui::CaptionButtons(this);
    btnApprovalLog_ = captionButtons->Add(QStringLiteral("L"), {});
    captionButtons->OnClick = [this](int index, bool) {
        if (index == btnApprovalLog_)
            OpenApprovalLog();
    };
    layout->addWidget(captionButtons);
    Tbl = new qm::gui::Grid(this);
    layout->addWidget(Tbl, 1);
    table_ = std::make_unique<TOrderApprTbl>(Tbl);

    popApproval = new qm::gui::PopupMenu(this);
    mnuApproveReject = qm::gui::AddMenuItem(popApproval, {}, [this] { table_->ApproveReject(); });
    mnuLButton = qm::gui::AddMenuItem(popApproval, {}, [this] { OpenApprovalLog(); });
    // Qt toggles a checkable item before it reports the click, so isChecked already gives the new
    // state. The member is read through this at click time, when the assignment made here is long
    // done.
    mnuAutoPopup =
        qm::gui::AddMenuItem(popApproval, {}, [this] { SetApprovalAutoPopup(mnuAutoPopup->isChecked()); });
    mnuAutoFollow =
        qm::gui::AddMenuItem(popApproval, {}, [this] { SetApprovalAutoFollow(mnuAutoFollow->isChecked()); });
    mnuAutoPopup->setCheckable(true);
    // Only a starting value; SetKind sets both ticks from the stored options.
    mnuAutoPopup->setChecked(true);
    mnuAutoFollow->setCheckable(true);
    Tbl->SetPopupMenu(popApproval);
    resize(860, 300);
}

TfrmOrderApprove::~TfrmOrderApprove() = default;

void TfrmOrderApprove::SetKind(char kind)
{
    // The kind comes first, because the columns, rows and caption all follow from it. The whole
    // sequence may run again on an open window, as LoadDesktop does.
    table_->SetKind(kind);
    SetMenuTexts();
    table_->ApplyColors();
    table_->SetupGrid();
    table_->Refresh();
    UpdateCaption();
    // The option is stored the other way round: ApprovalNotPopup true shows as an unticked item.
    mnuAutoPopup->setChecked(!WindowOptions.ApprovalNotPopup);
    mnuAutoFollow->setChecked(WindowOptions.ApprovalAutoFollow);
}

void TfrmOrderApprove::SetMenuTexts()
{
    using qm::gui::LangText;
    mnuApproveReject->setText(LangText(txt::ApproveOrReject));
    captionButtons->SetHint(btnApprovalLog_, LangText(txt::ApprovalLogHint));
    mnuLButton->setText(LangText(txt::ApprovalLogMenu));
    mnuAutoPopup->setText(LangText(txt::AutoPopup));
    mnuAutoFollow->setText(LangText(txt::AutoFollowMenu));
    UpdateCaption();
}

void TfrmOrderApprove::UpdateCaption()
{
    SetCaption(QString::fromUtf8(table_->Rows().Caption().c_str()));
}

void TfrmOrderApprove::PollDataChg()
{
    // The caption is renewed only when the list was rebuilt, not for changes to single rows.
    if (table_->UpdateChanged() == TRowsChange::Rebuilt)
        UpdateCaption();
}

void TfrmOrderApprove::ApplyDisplaySettings()
{
    table_->ApplyColors();
    table_->Refresh();
}

void TfrmOrderApprove::UpdateLanguage()
{
    SetMenuTexts();
    table_->UpdateLanguage();
    ApplyDisplaySettings();
    // SetMenuTexts already set the caption, but before the rows were refreshed, so it is taken
    // from them once more.
    UpdateCaption();
}

// The leading :: in the body reaches the free function of the same name. Without it the call would
// find this member, which takes no arguments, and would not compile.
void TfrmOrderApprove::OpenApprovalLog()
{
    ::OpenApprovalLog(LoginSession.userId, Kind());
}

void TfrmOrderApprove::FormClose(qm::gui::CloseAction& action)
{
    action = qm::gui::CloseAction::Free;
}

void TfrmOrderApprove::SaveDesktop(TRegIniFile& file, const std::string& section)
{
    SaveFormBounds(*this, file, section);
    file.WriteString(section, "ReqType", std::string(1, Kind()));
}

void TfrmOrderApprove::LoadDesktop(TRegIniFile& file, const std::string& section)
{
    LoadFormBounds(*this, file, section);
    // Only the first letter counts, matching the single letter SaveDesktop writes. SetKind then
    // sets up and refills the grid, even if the kind is unchanged.
    const std::string kind = file.ReadString(section, "ReqType", "");
    if (!kind.empty())
        SetKind(kind[0]);
}

// --- Openers -------------------------------------------------------------------

namespace {

TfrmOrderApprove* OpenApprovalWindow(char kind)
{
    auto* window = qobject_cast<TfrmOrderApprove*>(qm::wm::OpenWindow("TfrmOrderApprove"));
    // 'O' needs no second call, as the registered set-up has already applied it. The window is
    // null when none was opened or it is of another class.
    if (window && kind != 'O')
        window->SetKind(kind);
    return window;
}

} // namespace

void PopupApprovalWindow(char kind)
{
    if (!IsUserLoggedIn())
        return;
    // 'C' and 'U' share the cash list, so windows are matched by list and not by letter.
    const bool orders = kind == 'O';
    for (int i = 0; i < qm::gui::MdiChildCount(); ++i) {
        auto* window = qobject_cast<TfrmOrderApprove*>(qm::gui::MdiChildAt(i));
        // The cast gives null for other kinds of child window, which are passed over. If several
        // windows show the same list, only the first one found comes forward.
        if (window && window->IsOrderKind() == orders) {
            if (window->WindowState() == qm::gui::wsMinimized)
                window->SetWindowState(qm::gui::wsNormal);
            window->Show();
            window->BringToFront();
            return;
        }
    }
    // No window of this list is open. A 'U' request opens the cash list under 'C'.
    OpenApprovalWindow(orders ? 'O' : 'C');
}

void OpenCashApproval()
{
    // Unlike PopupApprovalWindow, this does not look for an open cash window first.
    OpenApprovalWindow('C');
}
