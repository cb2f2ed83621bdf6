/*
 * Shows the account value alerts in a grid and lets the user add, change and delete them. The
 * alerts live in the list behind FIAlertList; the table class keeps no copy and looks a node up by
 * grid row each time a cell or colour is asked for. Edits go through the FIAlert functions, and
 * Refresh then fits the grid to the list, as it also does when the data-change poll finds the list
 * changed. One entry form serves both adding and changing, with changingNumber_ telling the two
 * apart. Broadcasts reach the window under its shared name, which is set when the window is
 * opened.
 */
#include "dealer/ui/Finaninspectorbox.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <cstdlib>
#include <cstring>

#include "base/registry/Reginifile.h"
#include "core/Commondata.h"
#include "core/Datachgsteps.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "dealer/Accmgntbl.h"
#include "links/Clicall.h"
#include "links/Clientacc.h"
#include "links/Loginstate.h"
#include "links/Mcclink.h"
#include "orders/ui/Accountlist.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Convert.h"
#include "platform/gui/Formplace.h"
#include "platform/gui/Grid.h"
#include "services/Shareddlgs.h"
#include "shell/ui/Desktopanswers.h"
#include "shell/ui/Entrypoints.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Sharedwindows.h"
#include "shell/ui/Windowfactory.h"

namespace {

// The name ties the window, its broadcasts and its poll step together. dealer/ui/Install.cpp also
// spells it out as the step that the trade confirmation poll follows, so both places must change
// together.
constexpr char kFinanInspectorShared[] = "FinanInspector";

// Grid row 0 holds the titles, so row 1 is list index 0. With three alerts, row 3 gives At(2) and
// row 4 gives null. Null also covers a missing list and the blank row of an empty table, and
// callers must test for it.
const TFIAlertData* FINodeOfRow(int32_t row)
{
    TFIAlertList* list = FIAlertList();
    if (!list || row < 1 || row > list->Count())
        return nullptr;
    return list->At(row - 1);
}

QString FIText(const std::string& text)
{
    return QString::fromUtf8(text.c_str());
}

} // namespace

// --- Table ---------------------------------------------------------------------------

std::string TFinanInspectorTbl::Title(int32_t col)
{
    switch (col) {
    case kColAcc:
        return GetLangText(txt::Acc);
    case kColNav:
        return GetLangText(txt::Nav);
    case kColAlertValue:
        return GetLangText(txt::AlertValueColumn);
    case kColNo:
        return GetLangText(txt::ValueNo);
    default:
        return {};
    }
}

bool TFinanInspectorTbl::HasRows() const
{
    return FIAlertList() && FIAlertList()->Count() > 0;
}

// An empty or missing list still counts as one row. That row has no node behind it, so its cells
// come out blank.
int32_t TFinanInspectorTbl::DataRowCount() const
{
    return HasRows() ? FIAlertList()->Count() : 1;
}

std::string TFinanInspectorTbl::Cell(int32_t col, int32_t row) const
{
    if (row == 0)
        return Title(col);
    const TFIAlertData* node = FINodeOfRow(row);
    if (!node)
        return {};
    switch (col) {
    case kColAcc:
        // The length is bounded by the array's size, because an account number that fills the
        // field has no terminating zero.
        return std::string(node->AccNo, strnlen(node->AccNo, sizeof node->AccNo));
    case kColNav:
        // The NAV stays blank until the node has an update time, so an account still waiting for
        // its first figure does not show a zero.
        return node->UpdateTime != 0 ? MgnMoneyText(node->NAV) : std::string();
    case kColAlertValue:
        return MgnMoneyText(node->AlertNAV);
    case kColNo:
        return std::to_string(node->FinanInspectorNo);
    default:
        return {};
    }
}

// Reads the number from the list node, not from the grid's hidden column. Callers test for a
// number of at least 0 before they act on it.
int32_t TFinanInspectorTbl::NumberOfRow(int32_t row) const
{
    const TFIAlertData* node = FINodeOfRow(row);
    return node ? node->FinanInspectorNo : -1;
}

TFinanInspectorTbl::Shade TFinanInspectorTbl::ShadeOfRow(int32_t row) const
{
    const TFIAlertData* node = FINodeOfRow(row);
    // A NAV of 0 gives no shade, whatever the alert value is.
    if (!node || node->NAV == 0)
        return Shade::None;
    // Equality counts as reached: with an alert value of 1000, a NAV of 1000 is red and one of
    // 1000.01 is green.
    return node->NAV <= node->AlertNAV ? Shade::Red : Shade::Green;
}

// --- Window --------------------------------------------------------------------------

void ShowFinanInspector()
{
    (void)qm::wm::OpenWindow<TfrmFinanInspectorBox>(); // the opener checks the rights
}

void TfrmFinanInspectorBox::Register()
{
    using namespace qm::wm;
    RegisterWindowClass<TfrmFinanInspectorBox>({.required = {Right::AccountValueAlert, Right::Administrator},
                                                .instances = Instances::KeepOne,
                                                .onFound = [](qm::gui::Form& window) {
                                                    // Records the window under its shared name. The
                                                    // steps set up in InstallFinanInspectorWindow
                                                    // address it by that name alone, so without this
                                                    // they would not find it.
                                                    SetSharedWindow(kFinanInspectorShared, &window);
                                                    window.SetWindowState(qm::gui::wsNormal);
                                                    window.BringToFront();
                                                }});

    Answer<PollDataChgEvent, TfrmFinanInspectorBox>(
        [](TfrmFinanInspectorBox& w, PollDataChgEvent&) { w.PollDataChg(); });
    Answer<DisplaySettingsEvent, TfrmFinanInspectorBox>(
        [](TfrmFinanInspectorBox& w, DisplaySettingsEvent&) { w.ApplyDisplaySettings(); });
    Answer<LanguageEvent, TfrmFinanInspectorBox>(
        [](TfrmFinanInspectorBox& w, LanguageEvent&) { w.UpdateLanguage(); });
    AnswerDesktop<TfrmFinanInspectorBox>();
    Answer<AccountLoadedEvent, TfrmFinanInspectorBox>(
        [](TfrmFinanInspectorBox& w, AccountLoadedEvent&) { w.ShowCurrentAccount(); });
    // Clearing the data uses the same handler as loading an account: ShowCurrentAccount empties
    // the box when no account is accessed.
    Answer<ClearDataEvent, TfrmFinanInspectorBox>(
        [](TfrmFinanInspectorBox& w, ClearDataEvent&) { w.ShowCurrentAccount(); });
    Answer<ReloadAccountListEvent, TfrmFinanInspectorBox>(
        [](TfrmFinanInspectorBox& w, ReloadAccountListEvent&) { w.ReloadAccountList(); });
}

void InstallFinanInspectorWindow(qm::Installation& program)
{
    using namespace qm::wm;
    // Outside the MDI area: the broadcasts reach it as a shared window.
    AddSharedWindow(program, kFinanInspectorShared,
                    {.place = {.follows = {"LoanCallMRList"}, .precedes = {"ToolKit"}}});
    ReachSharedWindow<DisplaySettingsEvent>(program, kFinanInspectorShared);
    ReachSharedWindow<AccountLoadedEvent>(program, kFinanInspectorShared);
    ReachSharedWindow<ClearDataEvent>(program, kFinanInspectorShared);
    ReachSharedWindow<ReloadAccountListEvent>(program, kFinanInspectorShared);
    // The poll is ordered after the margin call lists and before the DDE price server's step. It
    // delivers the event by name instead of holding a window pointer.
    AddDataChgSharedStep(program, kFinanInspectorShared,
                         {.follows = {"MarginCallLists"}, .precedes = {"DdePrcSvrPoll"}},
                         [] { DeliverToSharedWindow(kFinanInspectorShared, PollDataChgEvent{}); });
}

TfrmFinanInspectorBox::TfrmFinanInspectorBox(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::StayOnTop,
            .position = qm::gui::FormPosition::MainFormCenter,
            .systemMenuOnly = true},
           owner)
{
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    LabelAcc = new QLabel(this);
    cboAccNo = new QComboBox(this);
    cboAccNo->setEditable(true);
    cboAccNo->setMinimumWidth(110);
    btnAccInfo = new QPushButton(QStringLiteral("*"), this);
    btnAccInfo->setFixedWidth(24);
    LabelAlertVlue = new QLabel(this);
    txtAlertValue = new QLineEdit(this);
    // Digits, '-' and '.' only.
    txtAlertValue->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.\\-]*")), txtAlertValue));
    btnAdd = new QPushButton(this);
    for (QWidget* w : std::initializer_list<QWidget*>{LabelAcc, cboAccNo, btnAccInfo, LabelAlertVlue,
                                                      txtAlertValue, btnAdd})
        row->addWidget(w);
    layout->addLayout(row);
    auto* options = new QHBoxLayout;
    chkSound = new QCheckBox(this);
    chkMsg = new QCheckBox(this);
    // Ticked before the toggled handlers are connected below, so these defaults do not overwrite
    // the settings in FIAlertStore.
    chkSound->setChecked(true);
    chkMsg->setChecked(true);
    options->addWidget(chkSound);
    options->addWidget(chkMsg);
    options->addStretch(1);
    layout->addLayout(options);
    tblFIAlert = new qm::gui::Grid(this);
    layout->addWidget(tblFIAlert, 1);
    pumFIAlert = new QMenu(this);
    // The row is read when the item is chosen, not when the menu is built. The right-click handler
    // in SetupGrid selects the clicked row first, so the action applies to that one.
    mnuDel = pumFIAlert->addAction(QString(), this, [this] { DeleteRow(tblFIAlert->Row()); });
    mnuChange = pumFIAlert->addAction(QString(), this, [this] { ChangeRow(tblFIAlert->Row()); });
    mnuDelAll = pumFIAlert->addAction(QString());
    mnuDelAll->setVisible(false);

    connect(btnAdd, &QPushButton::clicked, this, [this] { AddOrChange(); });
    connect(btnAccInfo, &QPushButton::clicked, this, [this] {
        OpenAccInfoPageFor(
            cboAccNo, [this] { ApplyAccountText(false); }, GetLangText(txt::All));
    });
    // Return raises editingFinished as well as returnPressed, so ApplyAccountText can run more
    // than once for one entry. Only the call from returnPressed moves the focus on.
    connect(cboAccNo->lineEdit(), &QLineEdit::returnPressed, this, [this] { ApplyAccountText(true); });
    connect(cboAccNo->lineEdit(), &QLineEdit::editingFinished, this, [this] { ApplyAccountText(false); });
    // textEdited reports the user's typing and not changes made by code, so setting the upper-case
    // text here does not trigger the handler again.
    connect(cboAccNo->lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString& text) { cboAccNo->setEditText(text.toUpper()); });
    connect(txtAlertValue, &QLineEdit::returnPressed, this, [this] { AddOrChange(); });
    connect(chkSound, &QCheckBox::toggled, this, [](bool on) { FIAlertStore->sound = on; });
    connect(chkMsg, &QCheckBox::toggled, this, [](bool on) { FIAlertStore->msg = on; });
    resize(460, 300);
}

TfrmFinanInspectorBox::~TfrmFinanInspectorBox() = default;

void TfrmFinanInspectorBox::SetTexts()
{
    using qm::gui::LangText;
    SetCaption(LangText(txt::FinancialInspector));
    LabelAcc->setText(LangText(txt::Acc));
    LabelAlertVlue->setText(LangText(txt::AlertValue));
    // The caption follows the current mode, so switching the language in the middle of a change
    // keeps the button on "change".
    btnAdd->setText(LangText(changingNumber_ == 0 ? txt::AddAlert : txt::ChangeAlertMenu));
    chkSound->setText(LangText(txt::SoundAlert));
    chkMsg->setText(LangText(txt::PopupMessageAlert));
    mnuDel->setText(LangText(txt::DeleteAlert));
    mnuChange->setText(LangText(txt::ChangeAlertMenu));
    mnuDelAll->setText(LangText(txt::BulkDelete));
}

// Runs at each show. The callbacks are assigned, not connected, so a repeated call replaces them
// instead of adding a second set.
void TfrmFinanInspectorBox::SetupGrid()
{
    tblFIAlert->SetFixedCols(0);
    tblFIAlert->SetFixedRows(1);
    tblFIAlert->SetColCount(TFinanInspectorTbl::kColumnCount);
    tblFIAlert->HideColumn(TFinanInspectorTbl::kColNo); // finds the node of a row
    tblFIAlert->SetRowSelect(true);
    tblFIAlert->OnGetCellText = [this](int col, int row) -> std::optional<QString> {
        return FIText(table_.Cell(col, row));
    };
    tblFIAlert->OnGetCellColor = [this](int, int row, qm::gui::CellStyle& style) {
        const TFinanInspectorTbl::Shade shade = table_.ShadeOfRow(row);
        // The title row and rows without a shade keep the grid's own colours, which
        // ApplyDisplaySettings sets.
        if (row < 1 || shade == TFinanInspectorTbl::Shade::None)
            return;
        // The red component sits in the low byte of the colour value, so 0x0000FF is red and
        // 0x008000 a green.
        style.background = shade == TFinanInspectorTbl::Shade::Red ? TColor{0x0000FF} : TColor{0x008000};
        style.fontColor = qm::gui::clWindow;
    };
    tblFIAlert->OnDblClickCell = [this](int, int row) {
        const std::string account = table_.Cell(TFinanInspectorTbl::kColAcc, row);
        // A double click on the titles or on the blank row of an empty table must not switch
        // accounts.
        if (row >= 1 && !account.empty())
            (void)qm::wm::SwitchAccount(account.c_str(), 0);
    };
    tblFIAlert->OnRightClickCell = [this](int col, int row) {
        if (row < 1)
            return;
        // The menu's actions work on the selected row, so the selection has to move before the
        // menu opens. On the blank row the menu still opens, but deleting or changing finds no
        // node there and alters no alert.
        tblFIAlert->SetRow(row);
        tblFIAlert->SetCol(col);
        pumFIAlert->popup(QCursor::pos());
    };
}

void TfrmFinanInspectorBox::Refresh()
{
    // One row is added for the titles: three alerts make 4 rows, and an empty list makes 2, the
    // second blank and drawn without grid lines.
    tblFIAlert->SetRowCount(table_.DataRowCount() + 1);
    tblFIAlert->SetGridLineWidth(table_.HasRows() ? 1 : 0);
    tblFIAlert->RepaintAll();
    tblFIAlert->AutoSizeColumns(true, 8); // the titles too, while no alert is listed
}

void TfrmFinanInspectorBox::FormShow()
{
    // The order matters: Refresh sizes the columns from their texts, so the column count and the
    // text callback from SetupGrid must be in place first.
    SetTexts();
    SetupGrid();
    Refresh();
    cboAccNo->setEditText(QString());
    txtAlertValue->clear();
    ReloadAccountList();
}

void TfrmFinanInspectorBox::FormClose(qm::gui::CloseAction& action)
{
    action = qm::gui::CloseAction::Hide; // the alerts stay, and so does the numbering
}

// Only changes made elsewhere, such as a new NAV, depend on this poll. Adding, changing and
// deleting in this window call Refresh themselves.
void TfrmFinanInspectorBox::PollDataChg()
{
    if (TFIAlertList* list = FIAlertList(); list && list->IsChanged())
        Refresh();
}

void TfrmFinanInspectorBox::ApplyDisplaySettings()
{
    tblFIAlert->SetColor(DesktopColors.background);
    tblFIAlert->SetFontColor(DesktopColors.foreground);
    Refresh();
}

void TfrmFinanInspectorBox::UpdateLanguage()
{
    SetTexts();
    Refresh();
}

// Puts the account in use into the entry box, replacing whatever was typed there. The number is
// read up to 16 characters, since a full field carries no terminating zero.
void TfrmFinanInspectorBox::ShowCurrentAccount()
{
    const bool accessed = AccLoginStatus == AccStatus::Accessed;
    cboAccNo->setEditText(
        accessed ? QString::fromUtf8(ClientAcc.AccNo, static_cast<int>(strnlen(ClientAcc.AccNo, 16)))
                 : QString());
}

void TfrmFinanInspectorBox::ReloadAccountList()
{
    LoadSavedAccounts(cboAccNo);
}

void TfrmFinanInspectorBox::ApplyAccountText(bool moveOn)
{
    // Cut to 16 characters, the same bound as the current account read below. Without the cut, a
    // longer text could never equal it and would ask for a switch each time.
    const std::string account = NormalizedAccountText(cboAccNo).substr(0, 16);
    cboAccNo->setEditText(FIText(account));
    const std::string current(ClientAcc.AccNo, strnlen(ClientAcc.AccNo, 16));
    // An empty box or the account already in use asks for no switch.
    if (!account.empty() && account != current)
        (void)qm::wm::SwitchAccount(account.c_str(), 0);
    if (moveOn) {
        cboAccNo->lineEdit()->selectAll();
        if (txtAlertValue->isEnabled())
            txtAlertValue->setFocus();
    }
}

// The field's validator limits the characters, not their order, so the text is parsed in full
// here. "12.50" gives 12.5, while "1-2" stops at the minus sign and gives 0; an empty field gives
// 0 too.
double TfrmFinanInspectorBox::AlertValue() const
{
    const std::string text = txtAlertValue->text().toStdString();
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    return end && *end == '\0' ? value : 0; // text that is no number reads as 0
}

// A changingNumber_ of 0 means add mode, which relies on alert numbers being other than 0. In both
// modes the fields are emptied and the grid is refreshed afterwards, whether or not the alert was
// accepted.
void TfrmFinanInspectorBox::AddOrChange()
{
    const double value = AlertValue();
    if (changingNumber_ == 0) {
        const std::string account = cboAccNo->currentText().toStdString().substr(0, 16);
        // A result of 0 means the alert was added, and only then is the account's margin data
        // subscribed to. Without a link the subscription is left out but the alert stays.
        if (FIAlertAdd(account.c_str(), value) == 0 && MccLink)
            (void)MccLink->SendAccMarginSubscribe(account.c_str(), 0); // the request pass asks again
    } else {
        // The new value goes to the alert whose number ChangeRow stored, not to the selected row.
        // If the change began on number 3 and the row of number 5 is now selected, number 3 is
        // changed. The selected row only has to hold some alert, and the account box is not read.
        if (table_.NumberOfRow(tblFIAlert->Row()) >= 0)
            (void)FIAlertChange(changingNumber_, value);
        changingNumber_ = 0;
        btnAdd->setText(qm::gui::LangText(txt::AddAlert));
    }
    cboAccNo->setEditText(QString());
    txtAlertValue->clear();
    Refresh();
}

// Starts change mode by loading the alert into the entry fields; nothing is stored until
// AddOrChange runs. A row without an alert leaves the fields and the mode as they were.
void TfrmFinanInspectorBox::ChangeRow(int row)
{
    const TFIAlertData* node = FINodeOfRow(row);
    if (!node)
        return;
    cboAccNo->setEditText(QString::fromUtf8(node->AccNo, static_cast<int>(strnlen(node->AccNo, 16))));
    // The value is shown with two decimals, and AddOrChange reads it back from this text. An alert
    // value of 1234.567 appears as 1234.57 and is saved so, even if the user does not touch it.
    txtAlertValue->setText(QString::asprintf("%.2f", node->AlertNAV));
    changingNumber_ = node->FinanInspectorNo;
    btnAdd->setText(qm::gui::LangText(txt::ChangeAlertMenu));
}

void TfrmFinanInspectorBox::DeleteRow(int row)
{
    // The row is turned into the alert's own number first, because FIAlertDelete works by number
    // and row positions shift as alerts go.
    const int32_t number = table_.NumberOfRow(row);
    if (number >= 0)
        (void)FIAlertDelete(number);
    Refresh();
}

void TfrmFinanInspectorBox::SaveDesktop(TRegIniFile& file, const std::string& section)
{
    SaveFormBounds(*this, file, section);
}

void TfrmFinanInspectorBox::LoadDesktop(TRegIniFile& file, const std::string& section)
{
    LoadFormBounds(*this, file, section);
    // Only the window's bounds come from the desktop file; the ticks come from FIAlertStore. If a
    // box changes here, its toggled handler writes the same value back to the store.
    chkSound->setChecked(FIAlertStore->sound);
    chkMsg->setChecked(FIAlertStore->msg);
}
