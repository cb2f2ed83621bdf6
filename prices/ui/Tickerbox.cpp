/*
 * Shows the trades of one product as a running list and can save them to a text or CSV file.
 * Incoming ticks go into rows_ without touching the grid; the data-change poll then grows the
 * grid, fits the columns and trims surplus rows, in that order. A product change goes through
 * ChangeProduct, which moves the ticker subscription and renews the caption. The lock decides
 * whether the window follows products shown elsewhere. Product, lock, mode and column widths are
 * saved and restored with the desktop.
 */
#include "prices/ui/Tickerbox.h"

#include "base/registry/Reginifile.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Desktopprop.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Textids.h"
#include "links/Linktable.h"
#include "links/Loginstate.h"
#include "links/Pricedata.h"
#include "links/Pricewatch.h"
#include "platform/gui/Captionbtns.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Convert.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Formplace.h"
#include "platform/gui/Grid.h"
#include "services/Shareddlgs.h"
#include "services/Webopeners.h"
#include "shell/ui/Desktopanswers.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Windowfactory.h"

#include <QAction>
#include <QMenu>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <ctime>

using namespace qm::wm;
using qm::gui::clBlack;
using qm::gui::clGreen;
using qm::gui::clLime;
using qm::gui::clMaroon;
using qm::gui::clRed;
using qm::gui::clSilver;
using qm::gui::clWhite;

namespace {

// Caption buttons, in their order on the strip.
enum : int { kTickerboxBtnInputProduct, kTickerboxBtnHelp };

constexpr TColor kHeaderText = clMaroon;
constexpr TColor kHeaderBackground = clSilver;
constexpr TColor kOwnTradeColor = clGreen;
// The shortest time between two automatic fits in TimerStep, which keeps a busy ticker from
// measuring the whole grid at each poll.
constexpr auto kSizingInterval = std::chrono::milliseconds(500);
constexpr const char* kHelpId = "help=04020000";

} // namespace

// --- Grid model ------------------------------------------------------------------

TTicker2Tbl::TTicker2Tbl(qm::gui::Grid* grid) : TBaseTbl(grid) {}

// Gives back the subscription that SetProduct took for the current product.
TTicker2Tbl::~TTicker2Tbl()
{
    UnbindGrid();
    if (!rows_.Product().empty())
        ReleaseTicker(rows_.Product().c_str());
}

void TTicker2Tbl::SetupGrid()
{
    qm::gui::Grid* grid = Grid();
    grid->SetColCount(tcColumnCount);
    grid->SetFixedRows(1);
    grid->SetFixedCols(0);
    // The header and one blank row, the same state SetProduct returns to.
    grid->SetRowCount(2);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    grid->SetColumnSizing(true);
    grid->SetRowSelect(false);
    grid->SetRangeSelect(false);
    grid->SetHintsForLongTexts(true);
    grid->SetClipboardKeys(true);
    BindPainter(TCellAlign::Left);
    // Example: for a header text 40 pixels wide, a new width of 50 is taken as the gesture and
    // replaced by the width AutoColumnWidth finds; 51 is kept as dragged.
    grid->OnColumnResized = [this](int col, int width) {
        // A width of the header text + 10 is the grid's "fit" gesture.
        if (width == Grid()->TextWidth(Grid()->Cell(col, 0), true) + 10)
            Grid()->SetColWidth(col, AutoColumnWidth(col));
    };
    SetHeaders();
}

void TTicker2Tbl::SetHeaders()
{
    // The position in this array is the grid column, so the order must match the tc column
    // constants.
    const TextId ids[tcColumnCount] = {txt::NoText,      txt::TickerProduct, txt::TickerQty,
                                       txt::TickerPrice, txt::LogTime,       txt::DealSrc};
    for (int32_t col = 0; col < tcColumnCount; ++col)
        Grid()->SetCell(col, 0, qm::gui::LangText(ids[col]));
}

void TTicker2Tbl::ApplyColours()
{
    qm::gui::Grid* grid = Grid();
    grid->SetFontColor(traditional_ ? DesktopColors.foreground : clWhite);
    grid->SetFixedFontColor(kHeaderText);
    grid->SetFixedColor(kHeaderBackground);
    const qm::gui::VclFont font = qm::gui::ToVclFont(DesktopFonts.ticker);
    grid->SetGridFont(font);
    grid->SetFixedFont(font);
    grid->SetBands(traditional_, DesktopColors.background, DesktopColors.background2);
    grid->SetGridLineWidth(traditional_ ? 1 : 0);
    // The grid's background depends on mode and link state together, so the link state is read
    // afresh and applied after a mode or colour change.
    SetLinkState(IsLinkLoggedIn(kLinkPrice));
    // A new font changes the text widths; the fit itself waits for TimerStep.
    autoSizePending_ = true;
}

// Paints the empty part of the grid and the selection in the same background, which turns to the
// link-down colour while the link is down.
void TTicker2Tbl::SetLinkState(bool up)
{
    linkUp_ = up;
    const TColor normal = traditional_ ? DesktopColors.background : clBlack;
    Grid()->SetColor(up ? normal : kLinkDownColor);
    Grid()->SetSelectionColors(up ? normal : kLinkDownColor,
                               traditional_ ? DesktopColors.foreground : clWhite);
    Grid()->RepaintAll();
}

// Both the last reported state and the current login must be up; one of them down is enough for
// CellStyle to use the link-down colour.
bool TTicker2Tbl::LinkShownUp() const
{
    return linkUp_ && IsLinkLoggedIn(kLinkPrice);
}

void TTicker2Tbl::SetProduct(const std::string& code)
{
    // A copy, since rows_.SetProduct replaces the code and the old one is still needed for the
    // release.
    const std::string previous = rows_.Product();
    if (!rows_.SetProduct(code))
        return;
    Grid()->SetRowCount(2);
    Grid()->ClearRows(1, 1);
    // No lines around the blank row; SyncRows brings them back in traditional mode once there are
    // trades.
    Grid()->SetGridLineWidth(0);
    // An empty code is allowed on either side: the first product has nothing to release, and
    // clearing the product just ends the subscription.
    if (!previous.empty())
        ReleaseTicker(previous.c_str());
    if (!rows_.Product().empty())
        SubscribeTicker(rows_.Product().c_str());
    // Makes the first rows of the new product ask for a fit.
    autoSized_ = false;
}

void TTicker2Tbl::AddTicker(const TTickerData& tick)
{
    // The record's code field may fill all its bytes without an end mark; the extra zero byte here
    // ends the string.
    char code[kCodeSize + 1] = {};
    std::memcpy(code, tick.ProdCode, kCodeSize);
    rows_.Add(tick, IsProductEnabled(code));
}

// Brings the grid up to the records collected since the last poll; an empty result means there is
// nothing to show. For 12 records the grid gets 13 rows, and row 12, the last, becomes current.
void TTicker2Tbl::SyncRows()
{
    const std::optional<int32_t> rows = rows_.SyncRows();
    if (!rows)
        return;
    qm::gui::Grid* grid = Grid();
    grid->SetRowCount(*rows + 1);
    grid->SetGridLineWidth(traditional_ ? 1 : 0);
    grid->SetRow(grid->RowCount() - 1);
    grid->RepaintAll();
    const int32_t n = rows_.ShownCount();
    // Fitting at every fourth count limits the work. With auto-size on and a first fit done, 8
    // shown rows ask for one and 9 do not, unless the machine option asks at each change.
    if (n == 1 || (autoSizeOn_ && n % 4 == 0) || !autoSized_ || MachineOptions.AutoSize)
        autoSizePending_ = true;
}

// Called from the poll. A fit asked for 200 ms after the last one stays pending and is done by a
// poll after the interval has passed; trimming does not wait for it.
void TTicker2Tbl::TimerStep()
{
    const auto now = std::chrono::steady_clock::now();
    if (autoSizePending_ && now - lastSizing_ >= kSizingInterval) {
        lastSizing_ = now;
        Grid()->SetRow(Grid()->RowCount() - 1);
        AutoSize(true);
        autoSizePending_ = false;
        autoSized_ = true;
    }
    TrimRows();
}

void TTicker2Tbl::TrimRows()
{
    const int32_t dropped = rows_.TrimRows();
    if (dropped == 0)
        return;
    // Removal starts below the header and is capped to spare it: with 21 grid rows and 30 dropped
    // records, 20 rows go. The row count is then set from the records still shown.
    Grid()->RemoveRows(1, std::min(dropped, Grid()->RowCount() - 1));
    Grid()->SetRowCount(rows_.ShownCount() + 1);
    Grid()->SetRow(Grid()->RowCount() - 1);
    Grid()->RepaintAll();
}

// Does nothing while auto-size is off, so callers need not check. Row heights are touched just on
// request.
void TTicker2Tbl::AutoSize(bool rows)
{
    if (!autoSizeOn_)
        return;
    Grid()->AutoSizeColumns(true, WindowOptions.AutoColumnPadding + 8);
    if (rows)
        Grid()->AutoSizeRows(WindowOptions.AutoRowPadding);
    if (rows_.ShownCount() == 0)
        Grid()->RepaintAll();
}

void TTicker2Tbl::SetShowId(bool on)
{
    showId_ = on;
    if (on)
        Grid()->UnHideColumn(tcProduct);
    else
        Grid()->HideColumn(tcProduct);
    AutoSize(on);
}

// Switching off leaves the columns at their present widths, because AutoSize returns at once;
// switching on fits them immediately.
void TTicker2Tbl::SetAutoSize(bool on)
{
    autoSizeOn_ = on;
    AutoSize(on);
}

// The flag is turned round here: the window's mode 0 is traditional, and this parameter is true
// for the other one.
void TTicker2Tbl::SetMode(bool classic)
{
    traditional_ = !classic;
    ApplyColours();
}

// Grid row 1 shows record 0. Records can arrive between two polls, so the shown count may be
// behind the stored count; both are checked. A row number is passed on when the test menu is
// enabled.
std::optional<std::string> TTicker2Tbl::CellText(int32_t col, int32_t row)
{
    const int32_t index = row - 1;
    if (index < 0 || index >= rows_.ShownCount() || index >= rows_.Count())
        return std::nullopt;
    const std::optional<int32_t> rowNumber =
        MachineOptions.EnableTestMenu ? std::optional(row) : std::nullopt;
    return TickerCellText(rows_.At(index), col, rowNumber);
}

void TTicker2Tbl::CellStyle(int32_t, int32_t row, TCellColors& colors)
{
    const int32_t index = row - 1;
    if (index < 0 || index >= rows_.Count())
        return;
    const TTickerData& tick = rows_.At(index);
    // Outside traditional mode the side of the trade sets the text colour: red for 'B', lime for
    // 'S', white for no such mark.
    if (!traditional_) {
        const char mark = TickerSideMark(tick);
        colors.text = mark == 'B' ? clRed : mark == 'S' ? clLime : clWhite;
        colors.background = clBlack;
        return;
    }
    // Own trades stand out by text colour. Rows alternate, row 1 white and row 2 in the second
    // background, until a lost link overrides both.
    colors.text = tick.OwnTrade ? kOwnTradeColor : DesktopColors.foreground;
    colors.background = row % 2 == 1 ? clWhite : DesktopColors.background2;
    if (!LinkShownUp())
        colors.background = kLinkDownColor;
}

// Writes the stored records, including those the grid has not shown yet. The headings start with
// the time and add the buy/sell side, so their order differs from the grid's. A result other than
// 0 is treated by SaveRecords as a failure.
int TTicker2Tbl::SaveToFile(const std::string& path, bool universalTime, bool csv) const
{
    std::vector<TTickerData> ticks;
    for (int32_t i = 0; i < rows_.Count(); ++i)
        ticks.push_back(rows_.At(i));
    std::vector<std::string> headers;
    for (TextId id :
         {txt::LogTime, txt::TickerProduct, txt::TickerPrice, txt::BuySell, txt::TickerQty, txt::DealSrc})
        headers.emplace_back(GetLangText(id));
    return WriteTickerFile(path, TickerFileText(ticks, headers, universalTime, csv));
}

// --- Window ----------------------------------------------------------------------

void TfrmTicker2::Register()
{
    RegisterWindowClass<TfrmTicker2>();
    // Opening for a product locks the window to it, while the show event below is ignored by a
    // locked window.
    Answer<OpenForProductEvent, TfrmTicker2>(
        [](TfrmTicker2& w, OpenForProductEvent& e) { w.OpenFor(e.product.Text()); });
    Answer<ShowProductEvent, TfrmTicker2>(
        [](TfrmTicker2& w, ShowProductEvent& e) { w.ShowProduct(e.product.Text()); });
    Answer<TickerEvent, TfrmTicker2>([](TfrmTicker2& w, TickerEvent& e) {
        if (e.ticker)
            w.OnTicker(*e.ticker);
    });
    Answer<PollDataChgEvent, TfrmTicker2>([](TfrmTicker2& w, PollDataChgEvent&) { w.RefreshData(); });
    Answer<PriceReadyEvent, TfrmTicker2>([](TfrmTicker2& w, PriceReadyEvent&) { w.PriceReadyUpdate(); });
    Answer<LanguageEvent, TfrmTicker2>([](TfrmTicker2& w, LanguageEvent&) { w.UpdateLanguage(); });
    Answer<DisplaySettingsEvent, TfrmTicker2>(
        [](TfrmTicker2& w, DisplaySettingsEvent&) { w.ApplyDisplaySettings(); });
    Answer<LinkStateEvent<LinkKind::Ticker>, TfrmTicker2>(
        [](TfrmTicker2& w, LinkStateEvent<LinkKind::Ticker>& e) { w.SetLinkState(e.up); });
    AnswerDesktop<TfrmTicker2>();
}

TfrmTicker2::TfrmTicker2(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::MdiChild, .border = qm::gui::BorderStyle::Sizeable}, owner)
{
    setObjectName(QStringLiteral("frmTicker2"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    captionButtons = new qm::gui::CaptionButtons(this);
    // Added in the order of the button enum, because OnClick reports the position.
    captionButtons->Add(QStringLiteral("*"), QString());
    captionButtons->Add(QStringLiteral("?"), QString());
    captionButtons->OnClick = [this](int index, bool) {
        if (index == kTickerboxBtnInputProduct)
            InputProduct();
        else if (index == kTickerboxBtnHelp)
            OpenWebHelp(kHelpId);
    };
    layout->addWidget(captionButtons, 0, Qt::AlignRight);
    tblTicker = new qm::gui::Grid(this);
    tblTicker->setObjectName(QStringLiteral("tblTicker"));
    // Qt emits the entered signal, which Init uses to note user activity, just when mouse tracking
    // is on.
    tblTicker->setMouseTracking(true);
    layout->addWidget(tblTicker, 1);
    // The menu comes before the table and Init: its handlers use table_ when triggered, and Init
    // sets the check marks.
    BuildMenu();
    table_ = std::make_unique<TTicker2Tbl>(tblTicker);
    resize(360, 300);
    Init();
}

// Members are destroyed before the QWidget base deletes the child widgets, so the grid still
// exists when table_ unbinds from it.
TfrmTicker2::~TfrmTicker2() = default;

void TfrmTicker2::BuildMenu()
{
    PopupMenu1 = new QMenu(this);
    // Items start without text; ApplyTexts fills them in the current language.
    const auto item = [this](const char* name, auto handler) {
        QAction* action = PopupMenu1->addAction(QString(), this, handler);
        action->setObjectName(QString::fromUtf8(name));
        return action;
    };
    // Qt flips the check before it calls the handler, so isChecked() is already the new state.
    mnuShowId = item("mnuShowId", [this] { table_->SetShowId(mnuShowId->isChecked()); });
    mnuShowId->setCheckable(true);
    // The same code is set again for the caption, which shows the lock mark.
    mnuLockproduct = item("mnuLockproduct", [this] {
        lockId_ = !lockId_;
        mnuLockproduct->setChecked(lockId_);
        ChangeProduct(prodCode_);
    });
    mnuLockproduct->setCheckable(true);
    mnuAutoSize = item("mnuAutoSize", [this] {
        isAutoSize_ = mnuAutoSize->isChecked();
        table_->SetAutoSize(isAutoSize_);
    });
    mnuAutoSize->setCheckable(true);
    mnuSave = item("mnuSave", [this] { SaveRecords(false); });
    mnuSaveIntern = item("mnuSaveIntern", [this] { SaveRecords(true); });
    PopupMenu1->addSeparator();
    mnuTrddition = item("mnuTrddition", [this] { SetMode(mnuTrddition->isChecked() ? 0 : 1); });
    mnuTrddition->setCheckable(true);
    mnuClassics = item("mnuClassics", [] {});
    mnuClassics->setCheckable(true);
    mnuClassics->setVisible(false);
    PopupMenu1->addSeparator();
    mnuShowTool = item("mnuShowTool", [this] { SetShowTool(mnuShowTool->isChecked()); });
    mnuShowTool->setCheckable(true);
    mnuHelp = item("mnuHelp", [] { OpenWebHelp(kHelpId); });
    tblTicker->SetPopupMenu(PopupMenu1);
}

void TfrmTicker2::Init()
{
    ApplyTexts();
    table_->SetupGrid();
    table_->ApplyColours();
    // setChecked() does not trigger the menu handlers, so the calls below apply the tool button,
    // Id column and auto-size states themselves.
    for (QAction* check : {mnuAutoSize, mnuShowId, mnuShowTool, mnuTrddition})
        check->setChecked(true);
    SetShowTool(true);
    table_->SetShowId(mnuShowId->isChecked());
    table_->SetAutoSize(mnuAutoSize->isChecked());
    connect(tblTicker, &QAbstractItemView::entered, this, [] { IdleTime.NoteAction(); });
}

void TfrmTicker2::FormClose(qm::gui::CloseAction& action)
{
    // Closing destroys the window, and with its table the ticker subscription ends.
    action = qm::gui::CloseAction::Free;
}

void TfrmTicker2::OpenFor(const std::string& product)
{
    // The lock is set first, so that the caption made by ChangeProduct already carries its mark.
    lockId_ = true;
    mnuLockproduct->setChecked(true);
    ChangeProduct(product);
}

void TfrmTicker2::ShowProduct(const std::string& product)
{
    if (!lockId_)
        ChangeProduct(product);
}

// The one path for a new product: the code is cut to the code size, then rows and subscription
// follow, then the caption.
void TfrmTicker2::ChangeProduct(const std::string& product)
{
    prodCode_ = product.substr(0, kCodeSize);
    table_->SetProduct(prodCode_);
    UpdateCaption();
}

void TfrmTicker2::OnTicker(const TTickerData& tick)
{
    table_->AddTicker(tick);
}

void TfrmTicker2::RefreshData()
{
    // SyncRows comes before TimerStep, so a fit that new rows ask for can be done in the same
    // poll.
    RetitleIfUnknown();
    table_->SyncRows();
    table_->TimerStep();
}

void TfrmTicker2::PriceReadyUpdate()
{
    UpdateCaption();
}

void TfrmTicker2::UpdateLanguage()
{
    ApplyTexts();
    table_->SetHeaders();
    table_->AutoSize(true);
}

void TfrmTicker2::ApplyDisplaySettings()
{
    table_->ApplyColours();
    // Fits at once, without waiting for the interval in TimerStep.
    table_->AutoSize(true);
}

void TfrmTicker2::SetLinkState(bool up)
{
    table_->SetLinkState(up);
}

// The mark is " * " when locked and " - " when not. If the name cannot be found, the bare code is
// shown and prodUnknown_ makes the poll try again.
void TfrmTicker2::UpdateCaption()
{
    std::string caption = GetLangText(txt::TickerTitle);
    caption += lockId_ ? " * " : " - ";
    prodUnknown_ = AppendProductCodeAndName(caption, prodCode_.c_str()) != 0;
    if (prodUnknown_)
        caption += prodCode_;
    SetCaption(QString::fromUtf8(caption.c_str()));
}

void TfrmTicker2::RetitleIfUnknown()
{
    if (prodUnknown_ && ProductUpdated(prodCode_))
        UpdateCaption();
}

void TfrmTicker2::ApplyTexts()
{
    UpdateCaption();
    mnuShowId->setText(qm::gui::LangText(txt::ShowId));
    mnuLockproduct->setText(qm::gui::LangText(txt::LockId));
    mnuHelp->setText(qm::gui::LangText(txt::WebHelpHelp));
    mnuShowTool->setText(qm::gui::LangText(txt::TitleToolBar));
    mnuTrddition->setText(qm::gui::LangText(txt::TraditionalModel));
    mnuClassics->setText(qm::gui::LangText(txt::ClassicModel));
    mnuSave->setText(qm::gui::LangText(txt::SaveTickerRecordLocalTime));
    mnuSaveIntern->setText(qm::gui::LangText(txt::SaveTickerRecordUtc));
    mnuAutoSize->setText(qm::gui::LangText(txt::AutoSizeColumn));
    captionButtons->SetHint(kTickerboxBtnHelp, qm::gui::LangText(txt::WebHelpHelp));
}

// Hides or shows the product button alone; the help button stays.
void TfrmTicker2::SetShowTool(bool on)
{
    titleToolBar_ = on;
    mnuShowTool->setChecked(on);
    captionButtons->SetVisible(kTickerboxBtnInputProduct, on);
}

void TfrmTicker2::SetMode(int32_t mode)
{
    // Values other than 0 count as 1, so a stored 5 gives the same mode as 1.
    isTrdditionOrClassice_ = mode == 0 ? 0 : 1;
    mnuTrddition->setChecked(isTrdditionOrClassice_ == 0);
    mnuClassics->setChecked(!mnuTrddition->isChecked());
    table_->SetMode(isTrdditionOrClassice_ != 0);
}

void TfrmTicker2::InputProduct()
{
    // The prompt starts with the present product and lock. A result other than 0 leaves both as
    // they were.
    Code16 code{};
    std::memcpy(code, prodCode_.data(), std::min(prodCode_.size(), sizeof code));
    bool lock = lockId_;
    if (InputProductId(code, &lock) != 0)
        return;
    lockId_ = lock;
    mnuLockproduct->setChecked(lockId_);
    ChangeProduct(qm::CodeText(code));
}

void TfrmTicker2::SaveRecords(bool universalTime)
{
    qm::gui::FileRequest request;
    request.save = true;
    request.filter = QStringLiteral("Text files (*.txt)|*.TXT|CSV files (*.csv)|*.CSV");
    request.fileName = QString::fromStdString(
        TickerFileName(GetLangText(txt::TickerTitle), prodCode_, std::time(nullptr), universalTime));
    if (!qm::gui::FileDialog(request))
        return;
    // Filter numbers start at 1, so 2 is the CSV entry; it decides both the file's extension and
    // its format.
    const bool csv = request.filterIndex == 2;
    const std::string path = TickerSavePath(request.fileName.toStdString(), csv);
    if (table_->SaveToFile(path, universalTime, csv) != 0)
        WriteLog("Ticker records not saved: %s", path.c_str());
}

// Feeds the records already in the shared list through the same path as live ticks. The product
// must be set before, and the rows appear at the next poll.
void TfrmTicker2::ListTapeRecords()
{
    if (!TickerList)
        return;
    for (int32_t i = 0; i < TickerList->Count(); ++i)
        table_->AddTicker(*static_cast<const TTickerData*>(TickerList->At(i)));
}

void TfrmTicker2::SaveDesktop(TRegIniFile& file, const std::string& section)
{
    SaveFormBounds(*this, file, section);
    file.WriteString(section, "Product", prodCode_);
    file.WriteBool(section, "LockId", lockId_);
    file.WriteBool(section, "ShowId", mnuShowId->isChecked());
    file.WriteBool(section, "TitleToolBar", titleToolBar_);
    file.WriteInteger(section, "IsTrdditionOrClassice", isTrdditionOrClassice_);
    file.WriteBool(section, "IsAutoSize", isAutoSize_);
    // Widths are stored by visible position, not by column number. With one column hidden, the
    // later ones move down a key and the last key keeps the 0 written here, which also clears
    // widths of an earlier save.
    for (int32_t col = 0; col < tcColumnCount; ++col)
        file.WriteInteger(section, "Col" + std::to_string(col), 0);
    int32_t shown = 0;
    for (int32_t col = 0; col < tcColumnCount; ++col)
        if (!tblTicker->IsHiddenColumn(col))
            file.WriteInteger(section, "Col" + std::to_string(shown++), tblTicker->ColWidth(col));
}

// The order matters: the lock before the product for the caption, the product before the listed
// records, and the Id column before the widths, which are stored by visible position. Missing keys
// mostly keep the present settings.
void TfrmTicker2::LoadDesktop(TRegIniFile& file, const std::string& section)
{
    mnuShowId->setChecked(file.ReadBool(section, "ShowId", true));
    lockId_ = file.ReadBool(section, "LockId", lockId_);
    mnuLockproduct->setChecked(lockId_);
    isAutoSize_ = file.ReadBool(section, "IsAutoSize", isAutoSize_);
    mnuAutoSize->setChecked(isAutoSize_);
    ChangeProduct(file.ReadString(section, "Product", ""));
    ListTapeRecords();
    table_->SetShowId(mnuShowId->isChecked());
    table_->SetAutoSize(isAutoSize_);
    LoadFormBounds(*this, file, section);
    // Saved widths count just without auto-size, which would replace them; a width that is missing
    // becomes 20.
    if (!isAutoSize_) {
        int32_t shown = 0;
        for (int32_t col = 0; col < tcColumnCount; ++col)
            if (!tblTicker->IsHiddenColumn(col))
                tblTicker->SetColWidth(col, file.ReadInteger(section, "Col" + std::to_string(shown++), 20));
    }
    SetShowTool(file.ReadBool(section, "TitleToolBar", titleToolBar_));
    SetMode(file.ReadInteger(section, "IsTrdditionOrClassice", isTrdditionOrClassice_));
}

// Returns the window locked to the product, or null when none could be opened.
TfrmTicker2* OpenTicker2For(const std::string& product)
{
    auto* window = OpenWindow<TfrmTicker2>();
    if (window)
        window->OpenFor(product);
    return window;
}
