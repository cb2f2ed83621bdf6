/*
 * Shows accounts on margin or loan call in up to three windows, for lists 0, 2 and 3, each
 * coloured by six descending levels the user can edit. The rows, sorting and colours live in
 * table_; the form copies their shape into the grid through ShowTable and answers the grid's
 * callbacks from the table. ShowMgnCallWindow makes a window on first use, gives it its kind and
 * then loads its settings, in that order, because the settings section and default levels depend
 * on the kind. Later changes come by polling, through ListChanged or as display and language
 * events. Colour settings go to the user's ini, while position and columns go with the desktop.
 */
#include "accounts/ui/Mgncallbox.h"

#include "base/registry/Reginifile.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Datachgsteps.h"
#include "core/Desktopprop.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Regini.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "core/ui/Basetbl.h"
#include "dealer/Accmgndata.h"
#include "links/Clicall.h"
#include "links/Mcclink.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Grid.h"
#include "platform/gui/Menus.h"
#include "services/Shareddlgs.h"
#include "shell/ui/Desktop.h"
#include "shell/ui/Desktopanswers.h"
#include "shell/ui/Entrypoints.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Mainwin.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <utility>

namespace {

// One colour per level, at the same index as the level tables below. The low byte is red, so
// 0x0000FF is red and 0xFF0000 blue. With the margin defaults, green goes with 80 and red with 5.
// The cast is needed because the system colour has its top bit set.
constexpr std::array<TColor, 6> kDefaultColours = {
    0x008000, 0x008080, 0xFF0000, static_cast<TColor>(0x80000002u), 0x800080, 0x0000FF};
// Both level tables must run from high to low, as UpdateLevelRanges bounds each box by its
// neighbours.
constexpr std::array<int32_t, 6> kMarginLevels = {80, 50, 30, 20, 10, 5};
constexpr std::array<int32_t, 6> kLoanLevels = {500, 300, 150, 100, 50, 20};

// The colours a level's box offers: the class library's standard set and
// the active caption colour of the defaults.
const std::pair<TColor, const char*> kColourChoices[] = {
    {0x000000, "Black"},
    {0x000080, "Maroon"},
    {0x008000, "Green"},
    {0x008080, "Olive"},
    {0x800000, "Navy"},
    {0x800080, "Purple"},
    {0x808000, "Teal"},
    {0x808080, "Gray"},
    {0xC0C0C0, "Silver"},
    {0x0000FF, "Red"},
    {0x00FF00, "Lime"},
    {0x00FFFF, "Yellow"},
    {0xFF0000, "Blue"},
    {0xFF00FF, "Fuchsia"},
    {0xFFFF00, "Aqua"},
    {0xFFFFFF, "White"},
    {static_cast<TColor>(0x80000002u), "Active Caption"},
};

// Returns the slot by reference so that callers can fill or clear it. A number outside 0 to 3
// falls to slot 1, which ShowMgnCallWindow never fills, so asking for list 7 gives null.
TfrmMgnCallAccBox*& Instance(int list)
{
    static TfrmMgnCallAccBox* windows[4] = {};
    return windows[list < 0 || list > 3 ? 1 : list];
}

// The names given here must agree with the follows entries in AddMgnCallSharedWindows, which order
// the windows by them.
const char* SharedOf(int list)
{
    return list == 0 ? "MarginCallList" : list == 2 ? "LoanCallMVList" : "LoanCallMRList";
}

bool ListAllowed(int list)
{
    return list == 0   ? HasRight(Right::MarginCallList)
           : list == 2 ? HasRight(Right::LoanCallMvList)
                       : HasRight(Right::LoanCallMrList);
}

// A stored colour that is not among the choices is appended under its hex value, for example
// $00123456, so that opening the panel and confirming does not replace it with another colour.
void SelectColour(QComboBox* box, TColor colour)
{
    int index = box->findData(colour);
    if (index < 0) {
        char name[16];
        std::snprintf(name, sizeof name, "$%08X", static_cast<uint32_t>(colour));
        box->addItem(name, colour);
        index = box->count() - 1;
    }
    box->setCurrentIndex(index);
}

} // namespace

// Builds the hidden settings panel, the grid and its two popup menus. The grid holds no account
// data of its own; its callbacks ask table_ at paint time.
TfrmMgnCallAccBox::TfrmMgnCallAccBox(QWidget* owner) : Form({.style = qm::gui::FormStyle::StayOnTop}, owner)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pnlSettings = new QWidget(this);
    auto* panel = new QGridLayout(pnlSettings);
    for (int i = 0; i < 6; ++i) {
        panel->addWidget(new QLabel(QString::number(i + 1), pnlSettings), i, 0);
        txtLevel[i] = new QSpinBox(pnlSettings);
        // A wide first range only; UpdateLevelRanges narrows it as soon as the panel is filled.
        txtLevel[i]->setRange(0, 1000);
        cbxColour[i] = new QComboBox(pnlSettings);
        for (const auto& [colour, name] : kColourChoices)
            cbxColour[i]->addItem(name, colour);
        lblRange[i] = new QLabel(pnlSettings);
        panel->addWidget(txtLevel[i], i, 1);
        panel->addWidget(cbxColour[i], i, 2);
        panel->addWidget(lblRange[i], i, 3);
        // Changing one level moves the limits of its neighbours, so every change recomputes all
        // six ranges.
        connect(txtLevel[i], qOverload<int>(&QSpinBox::valueChanged), this, [this] { UpdateLevelRanges(); });
    }
    chkNoColor = new QCheckBox(pnlSettings);
    btnConfirm = new QPushButton(pnlSettings);
    btnCancel = new QPushButton(pnlSettings);
    btnDefault = new QPushButton(pnlSettings);
    auto* buttons = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{chkNoColor, btnDefault, btnConfirm, btnCancel})
        buttons->addWidget(w);
    panel->addLayout(buttons, 6, 0, 1, 4);
    connect(btnConfirm, &QPushButton::clicked, this, [this] { Confirm(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { CancelSettings(); });
    connect(btnDefault, &QPushButton::clicked, this, [this] { ResetToDefaults(); });
    layout->addWidget(pnlSettings);
    pnlSettings->hide();

    tblMgnCallAcc = new qm::gui::Grid(this);
    tblMgnCallAcc->SetFixedRows(1);
    tblMgnCallAcc->SetColumnSizing(true);
    tblMgnCallAcc->SetHintsForLongTexts(true);
    tblMgnCallAcc->SetClipboardKeys(true);
    layout->addWidget(tblMgnCallAcc, 1);
    tblMgnCallAcc->OnGetCellText = [this](int col, int row) -> std::optional<QString> {
        return QString::fromUtf8(table_.Cell(col, row).c_str());
    };
    tblMgnCallAcc->OnGetCellColor = [this](int col, int row, qm::gui::CellStyle& style) {
        // A result of -1 means the row has no level colour, and the grid's own background stays.
        const TColor band = table_.RowColour(row);
        if (band != -1) {
            style.background = band;
            style.fontColor = TMgnCallAccTbl::BandFontColour(band);
        }
        // Comes after the band so that a figure's own font colour wins over the one chosen to suit
        // the background.
        if (const TColor figure = table_.FigureFontColour(col, row); figure != -1)
            style.fontColor = figure;
    };
    tblMgnCallAcc->OnDblClickCell = [this](int, int row) { SwitchToRow(row); };
    tblMgnCallAcc->OnClickCell = [this](int col, int row) {
        if (row != 0)
            return;
        // Clicking the same header again flips the direction; a different column starts ascending.
        // A click on column 3 sorts it upwards, a second one downwards, and a click on column 5
        // then sorts that one upwards.
        sortAscending_ = sortColumn_ == col ? !sortAscending_ : true;
        sortColumn_ = col;
        // The sort is given the current row and returns where that row's record went, so the
        // selection stays with the account and not with the position. It is restored after
        // ShowTable has brought the grid up to date.
        const int selected = table_.SortByColumn(col, sortAscending_, tblMgnCallAcc->Row());
        ShowTable(true);
        if (selected >= 1)
            tblMgnCallAcc->SetRow(selected);
    };
    tblMgnCallAcc->OnColumnResized = [this](int col, int width) {
        // Only the name column's width is remembered. ShowTable puts it back after fitting the
        // columns, and SaveDesktop stores it.
        if (col == table_.PosOfColumn(mcName))
            table_.nameWidth = width;
    };

    popSettings = new qm::gui::PopupMenu(this);
    mnuSettings = qm::gui::AddMenuItem(popSettings, {}, [this] { ToggleSettings(); });
    mnuSettings->setCheckable(true);
    mnuCopyAllMgnCall = qm::gui::AddMenuItem(popSettings, {}, [this] { tblMgnCallAcc->CopyToClipboard(); });
    popEditColumn = new QMenu(this);
    mnuEditColumn = popEditColumn->addAction(QString(), this, [this] { EditColumns(); });
    tblMgnCallAcc->OnRightClickCell = [this](int, int row) {
        // The menu is chosen on each right click: column editing on the header, settings and
        // copying on the rows.
        tblMgnCallAcc->SetPopupMenu(row == 0 ? popEditColumn : popSettings);
    };
    resize(720, 320);
}

// Clears the window's slot, so that MgnCallWindow returns null and not a dangling pointer, and the
// next ShowMgnCallWindow makes a new one.
TfrmMgnCallAccBox::~TfrmMgnCallAccBox()
{
    for (int list : {0, 2, 3})
        if (Instance(list) == this)
            Instance(list) = nullptr;
}

// Closing only hides the window, so its slot, sorting and settings are still there when the list
// is asked for again.
void TfrmMgnCallAccBox::FormClose(qm::gui::CloseAction& action)
{
    action = qm::gui::CloseAction::Hide;
}

// Must come before LoadSettings, which reads the kind for its section and default levels.
void TfrmMgnCallAccBox::SetList(int32_t kind, bool follow)
{
    table_.SetList(kind, follow);
    UpdateCaption();
    ShowTable(true);
}

// Kinds up to 2 share one section, so a margin list that moves between them keeps its colours. The
// loan kinds have one each: window 2 shows kind 3 and window 3 shows kind 4.
std::string TfrmMgnCallAccBox::SettingsSection() const
{
    const int32_t kind = table_.Kind();
    return kind <= 2 ? "MarginCallAccBox" : kind == 3 ? "LOANCALLMVLIST" : "LOANCALLMRLIST";
}

std::array<int32_t, 6> TfrmMgnCallAccBox::DefaultLevels() const
{
    return table_.LoanKind() ? kLoanLevels : kMarginLevels;
}

void TfrmMgnCallAccBox::LoadSettings()
{
    // The defaults go in first, so the window has usable levels and colours even when the ini
    // cannot be opened.
    levels_ = DefaultLevels();
    colours_ = kDefaultColours;
    noColour_ = false;
    ReadSettings();
    ApplyDisplaySettings();
    FillPanelDefaults();
    pnlSettings->hide();
    mnuSettings->setChecked(false);
    FillPanel(levels_, colours_, noColour_);
    UpdateLanguage();
    ApplyColours();
}

// Each value has its own default, so a missing key affects that value alone. Closing is not
// checked, as nothing was written.
void TfrmMgnCallAccBox::ReadSettings()
{
    TRegIniPtr ini = OpenUserIni();
    if (!ini)
        return;
    const std::string section = SettingsSection();
    const std::array<int32_t, 6> defaults = DefaultLevels();
    for (int i = 0; i < 6; ++i) {
        colours_[i] = ini->ReadInteger(section, "RowColor" + std::to_string(i), kDefaultColours[i]);
        levels_[i] = ini->ReadInteger(section, "Level" + std::to_string(i), defaults[i]);
    }
    noColour_ = ini->ReadBool(section, "NoColor", false);
    (void)CloseIni(std::move(ini));
}

// Keys are numbered from 0 to 5, as ReadSettings expects. A failed close is only logged; the
// settings stay in force for this window.
void TfrmMgnCallAccBox::SaveSettings()
{
    TRegIniPtr ini = OpenUserIni();
    if (!ini)
        return;
    const std::string section = SettingsSection();
    for (int i = 0; i < 6; ++i) {
        ini->WriteInteger(section, "RowColor" + std::to_string(i), colours_[i]);
        ini->WriteInteger(section, "Level" + std::to_string(i), levels_[i]);
    }
    ini->WriteBool(section, "NoColor", noColour_);
    if (!CloseIni(std::move(ini)))
        WriteLog("Margin call list settings not saved");
}

// Works from the stored members, not from the panel, so edits have no effect until Confirm copies
// them over. The table must refresh before the grid is redrawn, since the painter takes its row
// colours from the table.
void TfrmMgnCallAccBox::ApplyColours()
{
    if (noColour_)
        table_.ClearLevelColours();
    else
        table_.SetLevelColours(colours_, levels_);
    table_.Refresh();
    ShowTable(true);
}

void TfrmMgnCallAccBox::FillPanel(const std::array<int32_t, 6>& levels, const std::array<TColor, 6>& colours,
                                  bool noColour)
{
    for (int i = 0; i < 6; ++i) {
        const QSignalBlocker block(txtLevel[i]);
        txtLevel[i]->setValue(levels[i]);
        SelectColour(cbxColour[i], colours[i]);
    }
    chkNoColor->setChecked(noColour);
    UpdateLevelRanges();
}

void TfrmMgnCallAccBox::FillPanelDefaults()
{
    FillPanel(DefaultLevels(), kDefaultColours, false);
}

// Limits each box to the span between its neighbours. With the margin defaults 80, 50, 30, 20, 10
// and 5, the first box may run from 50 to 100, the second from 30 to 80 and the last from 0 to 10.
void TfrmMgnCallAccBox::UpdateLevelRanges()
{
    std::array<int32_t, 6> level{};
    for (int i = 0; i < 6; ++i)
        level[i] = txtLevel[i]->value();
    for (int i = 0; i < 5; ++i)
        if (level[i] < level[i + 1])
            level[i] = level[i + 1];
    // Loan levels may go above 100 percent, the first default being 500, so their upper limit is
    // higher.
    const int32_t top = table_.LoanKind() ? 1000 : 100;
    for (int i = 0; i < 6; ++i) {
        // Setting a range can alter the value and raise valueChanged, which would call this method
        // again from inside its own loop.
        const QSignalBlocker block(txtLevel[i]);
        txtLevel[i]->setRange(i + 1 < 6 ? level[i + 1] : 0, i > 0 ? level[i - 1] : top);
    }
    char text[40];
    for (int i = 0; i < 5; ++i) {
        // The doubled percent signs print as one: levels 80 and 50 give (80%~50%). The last label
        // has no lower neighbour and reads (<5%) with the margin defaults.
        std::snprintf(text, sizeof text, "(%d%%~%d%%)", level[i], level[i + 1]);
        lblRange[i]->setText(text);
    }
    std::snprintf(text, sizeof text, "(<%d%%)", level[5]);
    lblRange[5]->setText(text);
}

void TfrmMgnCallAccBox::ToggleSettings()
{
    // Refilled on opening because CancelSettings hides the panel without undoing what was typed.
    if (pnlSettings->isHidden())
        FillPanel(levels_, colours_, noColour_);
    // isHidden tells the panel's own state, whereas isVisible would also be false whenever the
    // window itself is not showing.
    pnlSettings->setVisible(pnlSettings->isHidden());
    mnuSettings->setChecked(!pnlSettings->isHidden());
}

// Takes the panel into the members, recolours the table and only then saves, so a failed save does
// not hold back the new colours.
void TfrmMgnCallAccBox::Confirm()
{
    noColour_ = chkNoColor->isChecked();
    for (int i = 0; i < 6; ++i) {
        levels_[i] = txtLevel[i]->value();
        colours_[i] = cbxColour[i]->currentData().toInt();
    }
    ApplyColours();
    pnlSettings->hide();
    mnuSettings->setChecked(false);
    SaveSettings();
}

// Leaves the members and the table as they were; the typed values stay in the boxes until the
// panel is next opened.
void TfrmMgnCallAccBox::CancelSettings()
{
    pnlSettings->hide();
    mnuSettings->setChecked(false);
}

void TfrmMgnCallAccBox::ResetToDefaults()
{
    // Only the panel is filled with the defaults. The list keeps its colours, and nothing is
    // saved, until Confirm.
    if (AskYesNoPopup("Reset to Default Settings, Continue?", "Quelmont"))
        FillPanelDefaults();
}

void TfrmMgnCallAccBox::UpdateCaption()
{
    TextId id = txt::MarginCallList;
    switch (table_.Kind()) {
    case 1:
        id = txt::MarginCallListMarginLevel;
        break;
    case 2:
        // The caption of kind 2 depends on the user's rights as well as on the kind.
        id = HasRight(Right::ProjectedMargins) ? txt::MarginCallListPrjOvn : txt::MarginCallListRawMgn;
        break;
    case 3:
        id = txt::LoanCallListLoanMarket;
        break;
    case 4:
        id = txt::LoanCallListLoanMarginable;
        break;
    default:
        break;
    }
    SetCaption(qm::gui::LangText(id));
}

// Brings the grid in line with the table. With all set, everything is repainted and the columns
// are fitted; without it, only changed rows are repainted, unless the number of rows or columns
// differs.
void TfrmMgnCallAccBox::ShowTable(bool all)
{
    // A display fault in this grid is logged; it never ends the program.
    try {
        const int rows = table_.DataRowCount() + 1;
        const int cols = static_cast<int>(table_.Columns().size());
        const bool reshaped = tblMgnCallAcc->RowCount() != rows || tblMgnCallAcc->ColCount() != cols;
        tblMgnCallAcc->SetRowCount(rows);
        tblMgnCallAcc->SetColCount(cols);
        // At least one column must stay free to scroll: locking 5 of 5 columns fixes 4. An empty
        // list fixes none, and the max below catches the -1 that comes from having no columns.
        const int32_t lock = table_.RecordCount() == 0  ? 0
                             : table_.lockCount >= cols ? table_.lockCount - 1
                                                        : table_.lockCount;
        tblMgnCallAcc->SetFixedCols(std::max(0, lock));
        tblMgnCallAcc->SetGridLineWidth(table_.RecordCount() > 0 ? 1 : 0);
        tblMgnCallAcc->SetSelectionVisible(table_.RecordCount() > 0);
        const std::vector<int32_t> changed = table_.TakeChangedRows();
        if (all || reshaped) {
            tblMgnCallAcc->RepaintAll();
            tblMgnCallAcc->AutoSizeColumns(true, 2);
            // Has to follow the automatic fit, which would otherwise override the user's width.
            // Zero means no width has been stored.
            if (const int nameCol = table_.PosOfColumn(mcName); nameCol >= 0 && table_.nameWidth != 0)
                tblMgnCallAcc->SetColWidth(nameCol, table_.nameWidth);
        } else {
            for (int32_t row : changed)
                tblMgnCallAcc->RepaintRow(row);
        }
    } catch (const std::exception& e) {
        WriteLog("MgnCall ShowRow Exception: %.100s", e.what());
    }
}

// Used for news of the list and also when an existing window is asked for again. It does not bring
// a hidden window into view.
void TfrmMgnCallAccBox::ListChanged(int32_t kind)
{
    table_.Refresh();
    ShowTable(true);
    (void)kind; // a following table reads the type itself
    UpdateCaption();
}

// Draws nothing when the table reports no change, which keeps frequent polling cheap.
void TfrmMgnCallAccBox::PollDataChg()
{
    if (table_.UpdateChanged())
        ShowTable(false);
}

void TfrmMgnCallAccBox::ApplyDisplaySettings()
{
    tblMgnCallAcc->SetFontColor(DesktopColors.foreground);
    tblMgnCallAcc->SetColor(DesktopColors.background);
    tblMgnCallAcc->SetBands(true, DesktopColors.background, DesktopColors.background2);
    tblMgnCallAcc->SetFixedColor(qm::gui::clBtnFace);
    ShowTable(true);
}

void TfrmMgnCallAccBox::UpdateLanguage()
{
    UpdateCaption();
    chkNoColor->setText(qm::gui::LangText(txt::NoColor));
    btnDefault->setText(qm::gui::LangText(txt::Default));
    btnConfirm->setText(qm::gui::LangText(txt::Ok));
    btnCancel->setText(qm::gui::LangText(txt::Cancel));
    mnuSettings->setText(qm::gui::LangText(txt::Settings));
    mnuEditColumn->setText(qm::gui::LangText(txt::EditColumns));
    mnuCopyAllMgnCall->setText(qm::gui::LangText(txt::CopyAllMgnCallList));
    ShowTable(true);
}

void TfrmMgnCallAccBox::EditColumns()
{
    TEditColumnsRequest request;
    for (int32_t id = 0; id < table_.OfferedColumnCount(); ++id)
        request.titles.push_back(table_.Title(id));
    request.shownIds = table_.Columns();
    request.keyColumnId = mcAccount;
    request.maxShown = table_.OfferedColumnCount();
    request.lockCount = table_.lockCount;
    request.defaultIds = table_.DefaultColumnIds();
    // Any answer but 1 leaves the columns and the lock count untouched, as the dialog worked on
    // the request alone.
    if (RunEditColumnsDialog(request) != 1)
        return;
    table_.lockCount = request.lockCount;
    table_.ApplyColumns(request.shownIds);
    ShowTable(true);
}

// A row without an account is ignored. The margin subscription is sent first when the link exists,
// but its result is not checked, so the account switch goes ahead even if sending fails.
void TfrmMgnCallAccBox::SwitchToRow(int row)
{
    const std::string account = table_.AccountOfRow(row);
    if (account.empty())
        return;
    if (MccLink != nullptr)
        (void)MccLink->SendAccMarginSubscribe(account.c_str(), 1);
    qm::wm::SwitchAccount(account.c_str(), 0);
}

void TfrmMgnCallAccBox::SaveDesktop(TRegIniFile& file, const std::string& section)
{
    file.WriteInteger(section, "Left", Left());
    file.WriteInteger(section, "Top", Top());
    file.WriteInteger(section, "Width", Width());
    file.WriteInteger(section, "Height", Height());
    const std::string columns = section + "\\Columns";
    const std::vector<int32_t>& ids = table_.Columns();
    file.WriteInteger(columns, "ColCount", static_cast<int32_t>(ids.size()));
    // Column keys count from 1, so the first shown column is Col1; LoadDesktop reads them the same
    // way.
    for (size_t i = 0; i < ids.size(); ++i)
        file.WriteInteger(columns, "Col" + std::to_string(i + 1), ids[i]);
    file.WriteInteger(columns, "LockColumnCount", table_.lockCount);
    file.WriteInteger(section, "SaveColWidth", table_.nameWidth);
}

void TfrmMgnCallAccBox::LoadDesktop(TRegIniFile& file, const std::string& section)
{
    // The present position and size serve as defaults, so a desktop without these keys leaves the
    // window where it is.
    SetLeft(file.ReadInteger(section, "Left", Left()));
    SetTop(file.ReadInteger(section, "Top", Top()));
    SetWidth(file.ReadInteger(section, "Width", Width()));
    SetHeight(file.ReadInteger(section, "Height", Height()));
    table_.nameWidth = file.ReadInteger(section, "SaveColWidth", 100);
    const std::string columns = section + "\\Columns";
    // The count comes from storage and drives the loop below, so it is held between 0 and the
    // number of known columns: a stored -3 reads as none.
    const int32_t count =
        std::clamp(file.ReadInteger(columns, "ColCount", 0), 0, int32_t{kMgnCallColumnCount});
    std::vector<int32_t> ids;
    for (int32_t i = 1; i <= count; ++i)
        ids.push_back(file.ReadInteger(columns, "Col" + std::to_string(i), 0));
    table_.ApplyColumns(ids);
    // A stored count beyond the columns would fix columns the grid lacks.
    table_.lockCount = count == 0 ? 0 : std::clamp(file.ReadInteger(columns, "LockColumnCount", 0), 0, count);
    ShowTable(true);
}

// Never makes a window; null means the list has not been opened or its window has been destroyed.
TfrmMgnCallAccBox* MgnCallWindow(int list)
{
    return Instance(list);
}

TfrmMgnCallAccBox* ShowMgnCallWindow(int list)
{
    // Number 1 is not a window, so it is refused here along with anything outside the three lists.
    if (list != 0 && list != 2 && list != 3)
        return nullptr;
    // A reference to the slot, so the assignment below also registers the new window for later
    // calls.
    TfrmMgnCallAccBox*& window = Instance(list);
    if (window == nullptr) {
        window = new TfrmMgnCallAccBox(frmMain);
        qm::wm::SetSharedWindow(SharedOf(list), window);
        window->Show();
        // Window 0 takes the current margin-call kind and follows it; windows 2 and 3 are fixed to
        // kinds 3 and 4.
        window->SetList(list == 0 ? MgnCallListKind : list == 2 ? 3 : 4, list == 0);
        window->LoadSettings();
    } else {
        // A window hidden earlier is brought up to date before it shows. Its settings are not read
        // again, as they are still in its members.
        window->ListChanged(MgnCallListKind);
        window->Show();
    }
    window->BringToFront();
    return window;
}

namespace {

// The three lists are shared windows saved with the desktop, closed with
// the others and kept on top; a broadcast reaches those that show.
void AddMgnCallSharedWindows(qm::Installation& program)
{
    using namespace qm::wm;
    struct List {
        int list;
        const char* section;
        const char* flag;
        Right right;
        qm::TStepPlace place;
    };
    // The follows entries chain the three windows after one another, from FXFutHint to ToolKit, by
    // the names SharedOf returns.
    const List lists[] = {
        {0, "MARGINCALLLIST", "SaveMgnCallList", Right::MarginCallList, {.follows = {"FXFutHint"}}},
        {2, "LOANCALLMVLIST", "SaveLoanCallMV", Right::LoanCallMvList, {.follows = {"MarginCallList"}}},
        {3,
         "LOANCALLMRLIST",
         "SaveLoanCallMR",
         Right::LoanCallMrList,
         {.follows = {"LoanCallMVList"}, .precedes = {"ToolKit"}}},
    };
    auto showing = [](qm::gui::Form& window) { return window.Visible(); };
    for (const List& l : lists) {
        // Here a list needs the administrator right as well as its own, unlike in ListAllowed. The
        // callbacks copy the right and the list number, because the array they come from is gone
        // once this function returns.
        AddSharedWindow(
            program, SharedOf(l.list),
            {.place = l.place,
             .closeWithAll = TCloseWithAll::Always,
             .staysOnTop = true,
             .keepOne = TKeepOne{
                 .section = l.section,
                 .flagName = l.flag,
                 .allowed = [right = l.right] { return HasRight(Right::Administrator) && HasRight(right); },
                 .show = [list = l.list] { ShowMgnCallWindow(list); }}});
        ReachSharedWindow<DisplaySettingsEvent>(program, SharedOf(l.list), showing);
        ReachSharedWindow<LanguageEvent>(program, SharedOf(l.list), showing);
    }
    // Hidden lists are still polled while their right is held.
    AddDataChgSharedStep(program, "MarginCallLists",
                         {.follows = {"FXFutHint"}, .precedes = {"DdePrcSvrPoll"}}, [] {
                             for (const auto& [list, right] :
                                  {std::pair{0, Right::MarginCallList}, std::pair{2, Right::LoanCallMvList},
                                   std::pair{3, Right::LoanCallMrList}})
                                 if (HasRight(right))
                                     DeliverToSharedWindow(SharedOf(list), PollDataChgEvent{});
                         });
}

// The menu's margin-call items open the lists.
class TMgnCallListOpeners final : public TMarginCallListOpeners {
  public:
    void ShowMarginCallList() override { ShowMgnCallWindow(0); }
    void ShowLoanCallMVList() override { ShowMgnCallWindow(2); }
    void ShowLoanCallMRList() override { ShowMgnCallWindow(3); }
};

// An existing window is updated whether or not it shows, and without asking for the right. Only
// making a new window depends on ListAllowed.
class TMgnCallListWindows final : public TMarginCallWindows {
  public:
    void ShowList(int list, int32_t kind) override
    {
        if (TfrmMgnCallAccBox* window = MgnCallWindow(list))
            window->ListChanged(kind);
        else if (ListAllowed(list))
            ShowMgnCallWindow(list);
    }
};

} // namespace

void InstallMgnCallListWindows(qm::Installation& program)
{
    program.Install<TMgnCallListWindows>(MarginCallWindows);
}

// The answers are set once for the form type and serve all three windows; the poll step and the
// broadcasts registered in AddMgnCallSharedWindows arrive at the form's methods through them.
void InstallMgnCallWindows(qm::Installation& program)
{
    using namespace qm::wm;
    AddMgnCallSharedWindows(program);
    program.Install<TMgnCallListOpeners>(MarginCallListOpeners);
    Answer<PollDataChgEvent, TfrmMgnCallAccBox>(
        program, [](TfrmMgnCallAccBox& w, PollDataChgEvent&) { w.PollDataChg(); });
    Answer<DisplaySettingsEvent, TfrmMgnCallAccBox>(
        program, [](TfrmMgnCallAccBox& w, DisplaySettingsEvent&) { w.ApplyDisplaySettings(); });
    Answer<LanguageEvent, TfrmMgnCallAccBox>(
        program, [](TfrmMgnCallAccBox& w, LanguageEvent&) { w.UpdateLanguage(); });
    AnswerDesktop<TfrmMgnCallAccBox>(program);
}
