/*
 * Runs the margin check window: a grid of accounts, a grid of AEs and a list of margin alerts,
 * with controls to access or release an account. Register ties program events to window methods,
 * so other code reaches open windows by walking an event. On a poll the two row models refresh
 * themselves and report no change, changed rows or a rebuild, and the grids repaint to match. The
 * grids hold no data: they ask the models for text and colour, so a model must be rebuilt before
 * its grid is shown again. Accessing an account ends in SwitchAccount, and choosing an AE comes
 * back as an event that loads it and renames the window.
 */
#include "dealer/ui/Accmgnbox.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "base/registry/Reginifile.h"
#include "core/Clock.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "core/ui/Basetbl.h"
#include "dealer/Accmgndata.h"
#include "dealer/Marginoptions.h"
#include "dealer/ui/Accmgnevents.h"
#include "links/Clicall.h"
#include "links/Clientacc.h"
#include "links/Loginstate.h"
#include "links/Mcclink.h"
#include "orders/ui/Accountlist.h"
#include "platform/gui/Captionbtns.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Formplace.h"
#include "platform/gui/Grid.h"
#include "platform/gui/Registry.h"
#include "services/Shareddlgs.h"
#include "services/Weblinks.h"
#include "services/Webopeners.h"
#include "session/Loginreply.h"
#include "session/Loginreq.h"
#include "shell/ui/Accountreset.h"
#include "shell/ui/Desktopanswers.h"
#include "shell/ui/Entrypoints.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Windowfactory.h"

namespace {

constexpr int kAccMgnEnterKey = 0x0D;

// Hands the column and row answers of a TMgnGridSizing call to the grid, so the decision when to
// size stays in the sizing object.
void SizeMgnGrid(TAEGrid& look, TMgnGridSizing::Sizes sizes)
{
    look.SizeNow(sizes.columns, sizes.rows);
}

constexpr char kAccMgnHelpPage[] = "help=07010000";
// The order of the two entries matters: SaveUserData takes filter index 2 as CSV and anything else
// as text.
constexpr char kExportFilter[] = "Text files (*.txt)|*.TXT|CSV files (*.csv)|*.CSV";

// Decodes UTF-8 up to the first zero byte, because the text passes through c_str().
QString MgnText(const std::string& text)
{
    return QString::fromUtf8(text.c_str());
}

// A cell without a font of its own gets clNone. The Default case is spelled out without a default
// label, so a compiler can warn when a new font is added and not handled.
TColor MgnFontColor(TMgnFont font)
{
    switch (font) {
    case TMgnFont::Navy:
        return qm::gui::clNavy;
    case TMgnFont::Green:
        return qm::gui::clGreen;
    case TMgnFont::Default:
        break;
    }
    return qm::gui::clNone;
}

// A caption button's XP style colour: yellow while down, else blue.
void ColourCaptionButton(qm::gui::CaptionButtons& buttons, int index)
{
    // The colour follows the button's stored state, so callers must set that state before calling
    // this.
    const bool down = buttons.IsDown(index);
    buttons.Button(index)->setStyleSheet(down ? QStringLiteral("background-color: yellow")
                                              : QStringLiteral("background-color: #6fa8dc"));
}

// Either right is enough to show the alert panel and its caption button.
bool AlertRights()
{
    return HasRight(Right::MarginAlert) || HasRight(Right::LoanAlert);
}

// The text between the first "[" and the first "]" of an alert line, when
// it can be an account.
std::string AccountOfAlertLine(const std::string& line)
{
    // In "x [A123] y" the brackets are at 2 and 7, so the four characters from position 3 are
    // taken.
    const size_t open = line.find('[');
    const size_t close = line.find(']');
    // A missing bracket, or a "]" that comes before the first "[", gives an empty string, which
    // the caller takes as no account.
    if (open == std::string::npos || close == std::string::npos || close <= open)
        return {};
    const std::string inside = line.substr(open + 1, close - open - 1);
    // Account numbers are handled as at most 16 characters throughout this window; longer text is
    // dropped whole, not cut to a number that could belong to another account.
    return inside.size() <= 16 ? inside : std::string();
}

std::vector<int32_t> ReadColumnIds(TRegIniFile& file, const std::string& key, int32_t max, int32_t& lock,
                                   int32_t defaultLock)
{
    // The saved count is forced into 0 to max, so a damaged entry cannot make the loop run long.
    // With nothing saved the list is empty.
    const int32_t count = std::clamp(file.ReadInteger(key, "ColCount", 0), 0, max);
    std::vector<int32_t> ids;
    // The entries are named Col1, Col2 and so on, counted from 1; a missing one is returned as -1.
    for (int32_t i = 1; i <= count; ++i)
        ids.push_back(file.ReadInteger(key, "Col" + std::to_string(i), -1));
    lock = file.ReadInteger(key, "LockColumnCount", defaultLock);
    return ids;
}

void WriteColumnIds(TRegIniFile& file, const std::string& key, const std::vector<int32_t>& ids, int32_t lock)
{
    // The count is what ends a later read. When five columns shrink to three, Col4 and Col5 are
    // not removed here, but ReadColumnIds stops at Col3.
    file.WriteInteger(key, "ColCount", static_cast<int32_t>(ids.size()));
    for (size_t i = 0; i < ids.size(); ++i)
        file.WriteInteger(key, "Col" + std::to_string(i + 1), ids[i]);
    file.WriteInteger(key, "LockColumnCount", lock);
}

} // namespace

TfrmAccMgn* frmAccMgn()
{
    return qm::wm::LatestWindow<TfrmAccMgn>();
}

void ShowMarginAlert(int64_t time, const char* text)
{
    // A null text becomes an empty one, since a std::string must not be built from a null pointer.
    qm::wm::Walk(qm::wm::ShowMarginAlertEvent{time, text ? text : ""});
}

void SelectAccMgnAE(const std::string& aeCode)
{
    // Goes out as an event, so the caller needs no pointer to the window and nothing has to be
    // open.
    qm::wm::Walk(qm::wm::SelectAccMgnAEEvent{aeCode});
}

// Lists the events that reach an open window and the method each one runs. A method that should
// react to something elsewhere in the program needs its entry here.
void TfrmAccMgn::Register()
{
    using namespace qm::wm;
    // The cast relies on this set-up being registered for TfrmAccMgn, so the form it is given is
    // one.
    RegisterWindowClass<TfrmAccMgn>(
        {.setUp = [](qm::gui::Form& window) { static_cast<TfrmAccMgn&>(window).OpenAccMgn(); }});
    Answer<PollDataChgEvent, TfrmAccMgn>([](TfrmAccMgn& w, PollDataChgEvent&) { w.PollDataChg(); });
    Answer<UserLoginEvent, TfrmAccMgn>([](TfrmAccMgn& w, UserLoginEvent&) { w.UserLoggedIn(); });
    Answer<DisplaySettingsEvent, TfrmAccMgn>(
        [](TfrmAccMgn& w, DisplaySettingsEvent&) { w.ApplyDisplaySettings(); });
    Answer<LanguageEvent, TfrmAccMgn>([](TfrmAccMgn& w, LanguageEvent&) { w.UpdateLanguage(); });
    // Clearing and loading an account share one method, because ShowCurrentAccount reads the login
    // state itself and either fills or empties the box.
    Answer<ClearDataEvent, TfrmAccMgn>([](TfrmAccMgn& w, ClearDataEvent&) { w.ShowCurrentAccount(); });
    Answer<AccountLoadedEvent, TfrmAccMgn>(
        [](TfrmAccMgn& w, AccountLoadedEvent&) { w.ShowCurrentAccount(); });
    AnswerDesktop<TfrmAccMgn>();
    Answer<ReloadAccountListEvent, TfrmAccMgn>(
        [](TfrmAccMgn& w, ReloadAccountListEvent&) { w.ReloadAccountList(); });
    Answer<LinkStateEvent<LinkKind::Margin>, TfrmAccMgn>(
        [](TfrmAccMgn& w, LinkStateEvent<LinkKind::Margin>& e) { w.MarginLinkState(e.up); });
    Answer<ShowAccountInAccMgnEvent, TfrmAccMgn>(
        [](TfrmAccMgn& w, ShowAccountInAccMgnEvent& e) { w.ShowAccMgnAccount(e.account); });
    // The report buttons show the alert levels in their captions, so changed preferences must
    // write them again.
    Answer<ApplyPreferencesEvent, TfrmAccMgn>(
        [](TfrmAccMgn& w, ApplyPreferencesEvent&) { w.CaptionCutReports(); });
    Answer<ShowMarginAlertEvent, TfrmAccMgn>(
        [](TfrmAccMgn& w, ShowMarginAlertEvent& e) { w.AddAlertLine(e.time, e.text); });
    Answer<SelectAccMgnAEEvent, TfrmAccMgn>(
        [](TfrmAccMgn& w, SelectAccMgnAEEvent& e) { w.SelectAccMgnAccount(e.aeCode); });
}

// Both grids exist before the body runs because accountLook_ and aeLook_ take their pointers.
// Members are initialised in the order the class declares them, so the grids must be declared
// ahead of the looks. The grids start as children of the form and move into their panels below.
TfrmAccMgn::TfrmAccMgn(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::MdiChild}, owner), tblAccMgn(new qm::gui::Grid(this)),
      tblAEMgn(new qm::gui::Grid(this)), aes_(HasRight(Right::ProjectedMargins)), accountLook_(tblAccMgn),
      aeLook_(tblAEMgn)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The outer splitter holds the inner splitter and then the alert panel; the inner one holds
    // the account panel and then the AE panel. LoadDesktop passes its sizes in this order of
    // creation.
    splMgnAlert = new QSplitter(Qt::Horizontal, this);
    splMgn = new QSplitter(Qt::Horizontal, splMgnAlert);
    const auto shape = [](QWidget* parent) {
        auto* frame = new QFrame(parent);
        frame->setFixedSize(16, 16);
        frame->setFrameShape(QFrame::Box);
        frame->setAutoFillBackground(true);
        return frame;
    };

    // The account part.
    pnlAccMargin = new QWidget(splMgn);
    auto* accLayout = new QVBoxLayout(pnlAccMargin);
    accLayout->setContentsMargins(0, 0, 0, 0);
    pnlTop = new QWidget(pnlAccMargin);
    auto* top = new QHBoxLayout(pnlTop);
    top->setContentsMargins(4, 2, 4, 2);
    shpAccMarginCall = shape(pnlTop);
    lblToAccNo = new QLabel(pnlTop);
    cboNewAccNo = new QComboBox(pnlTop);
    cboNewAccNo->setEditable(true);
    cboNewAccNo->setMinimumWidth(120);
    btnAccessAcc = new QPushButton(pnlTop);
    btnReleaseAcc = new QPushButton(pnlTop);
    chkLockAccCol = new QCheckBox(pnlTop);
    chkShowMgnAccName = new QCheckBox(pnlTop);
    captionButtons = new qm::gui::CaptionButtons(pnlTop);
    // The buttons are addressed by position, so the order of these calls must agree with kBtnHelp,
    // kBtnMgnAlert and kBtnAEChange.
    captionButtons->Add("?", QString());
    captionButtons->Add("W", QString(), true);
    captionButtons->Add("AE", QString(), true);
    for (QWidget* w : std::initializer_list<QWidget*>{shpAccMarginCall, lblToAccNo, cboNewAccNo, btnAccessAcc,
                                                      btnReleaseAcc, chkLockAccCol, chkShowMgnAccName})
        top->addWidget(w);
    top->addStretch(1);
    top->addWidget(captionButtons);
    accLayout->addWidget(pnlTop);
    tblAccMgn->setParent(pnlAccMargin);
    accLayout->addWidget(tblAccMgn, 1);

    // The AE part.
    pnlAEMargin = new QWidget(splMgn);
    auto* aeLayout = new QVBoxLayout(pnlAEMargin);
    aeLayout->setContentsMargins(0, 0, 0, 0);
    pnlTop2 = new QWidget(pnlAEMargin);
    auto* top2 = new QHBoxLayout(pnlTop2);
    top2->setContentsMargins(4, 2, 4, 2);
    shpAEMarginCall = shape(pnlTop2);
    btnSnapshotAE = new QPushButton(pnlTop2);
    top2->addWidget(shpAEMarginCall);
    top2->addWidget(btnSnapshotAE);
    top2->addStretch(1);
    aeLayout->addWidget(pnlTop2);
    tblAEMgn->setParent(pnlAEMargin);
    aeLayout->addWidget(tblAEMgn, 1);

    // The alert part.
    pnlMgnAlert = new QWidget(splMgnAlert);
    auto* alertLayout = new QVBoxLayout(pnlMgnAlert);
    alertLayout->setContentsMargins(0, 0, 0, 0);
    pnlTop3 = new QWidget(pnlMgnAlert);
    auto* top3 = new QHBoxLayout(pnlTop3);
    top3->setContentsMargins(4, 2, 4, 2);
    btnMarginCutReport1 = new QPushButton(pnlTop3);
    btnMarginCutReport2 = new QPushButton(pnlTop3);
    top3->addWidget(btnMarginCutReport1);
    top3->addWidget(btnMarginCutReport2);
    top3->addStretch(1);
    alertLayout->addWidget(pnlTop3);
    lbMgnAlert = new QListWidget(pnlMgnAlert);
    alertLayout->addWidget(lbMgnAlert, 1);
    layout->addWidget(splMgnAlert, 1);

    popAccMgn = new QMenu(this);
    mnuReloadAcc = popAccMgn->addAction(QString(), this, [this] { ReloadSelectedAccount(); });
    mnuSaveUserData = popAccMgn->addAction(QString(), this, [this] { SaveUserData(); });
    popEditColumn = new QMenu(this);
    // editColumnTag_ is read when the action runs, not now; the right-click handlers set it to 0
    // for accounts or 1 for AEs before they open this menu.
    mnuAEEditColumn = popEditColumn->addAction(QString(), this, [this] { EditColumns(editColumnTag_); });

    connect(btnAccessAcc, &QPushButton::clicked, this, [this] { AccessAccount(); });
    connect(btnReleaseAcc, &QPushButton::clicked, this, [this] { ReleaseAccount(); });
    connect(btnSnapshotAE, &QPushButton::clicked, this, [this] { SnapshotAE(); });
    connect(btnMarginCutReport1, &QPushButton::clicked, this, [this] { OpenCutReport(0); });
    connect(btnMarginCutReport2, &QPushButton::clicked, this, [this] { OpenCutReport(1); });
    connect(cboNewAccNo->lineEdit(), &QLineEdit::returnPressed, this, [this] { AccessAccount(); });
    // Qt sends activated for a choice made by the user, so filling the box from code does not
    // start an access.
    connect(cboNewAccNo, qOverload<int>(&QComboBox::activated), this, [this](int) { AccessAccount(); });
    connect(lbMgnAlert, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { AlertLineChosen(lbMgnAlert->row(item)); });
    cboNewAccNo->lineEdit()->installEventFilter(this);
    // Without mouse tracking Qt reports moves only while a button is held. The filter sits on the
    // viewport because that is the widget the mouse events go to.
    for (qm::gui::Grid* grid : {tblAccMgn, tblAEMgn}) {
        grid->viewport()->setMouseTracking(true);
        grid->viewport()->installEventFilter(this);
    }
    // The show methods set the button's state again themselves, which lets code call them without
    // a click.
    captionButtons->OnClick = [this](int index, bool down) {
        if (index == kBtnHelp)
            OpenWebHelp(kAccMgnHelpPage);
        else if (index == kBtnMgnAlert)
            ShowAlertPart(down);
        else if (index == kBtnAEChange)
            ShowAEPart(down);
    };
    resize(1000, 400);
}

TfrmAccMgn::~TfrmAccMgn() = default;

bool TfrmAccMgn::eventFilter(QObject* watched, QEvent* event)
{
    // A double click in the account box opens the account preferences while a user is logged in.
    // Mouse moves over the grids count as user activity for the idle time.
    if (event->type() == QEvent::MouseButtonDblClick && watched == cboNewAccNo->lineEdit() &&
        UserLoginStatus == UserStatus::LoggedIn)
        qm::wm::ShowAccPreference();
    else if (event->type() == QEvent::MouseMove && watched != cboNewAccNo->lineEdit())
        IdleTime.NoteAction();
    // Nothing is swallowed here: the event goes on, so a double click still selects text in the
    // box as usual.
    return Form::eventFilter(watched, event);
}

// --- Entry points ------------------------------------------------------------------

void TfrmAccMgn::OpenAccMgn()
{
    ApplyDisplaySettings();
    CaptionCutReports();
    // A new window starts with the AE part shown; LoadDesktop can change that from the saved
    // desktop.
    ShowAEPart(true);
}

void TfrmAccMgn::FormShow()
{
    // The grids get their callbacks and rows here, and the rights are applied before the alert
    // part is shown.
    SetTexts();
    SetupAccountGrid();
    SetupAEGrid();
    ApplyRights();
    // Passing the button's own state changes nothing on the button but tests the rights again for
    // the panel.
    ShowAlertPart(captionButtons->IsDown(kBtnMgnAlert));
    ShowCurrentAccount();
}

void TfrmAccMgn::FormClose(qm::gui::CloseAction& action)
{
    // A closed window is given up, not hidden for later use, so ask frmAccMgn() again instead of
    // keeping its pointer.
    action = qm::gui::CloseAction::Free;
}

void TfrmAccMgn::SetTexts()
{
    using qm::gui::LangText;
    const std::string title = GetLangText(txt::MarginCheck);
    // The longest caption is 100 + 3 + 100 bytes and the closing zero, 204 in all, so it fits.
    char caption[210];
    if (aeCode_.empty())
        std::snprintf(caption, sizeof caption, "%.100s", title.c_str());
    else
        std::snprintf(caption, sizeof caption, "%.100s - %.100s", title.c_str(), aeCode_.c_str());
    SetCaption(QString::fromUtf8(caption));
    captionButtons->SetHint(kBtnHelp, LangText(txt::Help));
    captionButtons->SetHint(kBtnMgnAlert, LangText(txt::MarginWatchdog));
    lblToAccNo->setText(LangText(txt::MarginCheckTo));
    btnAccessAcc->setText(LangText(txt::MarginCheckAccess));
    btnReleaseAcc->setText(LangText(txt::MarginCheckRelease));
    btnSnapshotAE->setText(LangText(txt::PortfolioDistributionButton));
    mnuReloadAcc->setText(LangText(txt::ReloadAccount));
    chkLockAccCol->setText(LangText(txt::LockAccCol));
    chkShowMgnAccName->setText(LangText(txt::ShowMarginCheckAccountName));
    mnuAEEditColumn->setText(LangText(txt::EditColumns));
    mnuSaveUserData->setText(LangText(txt::SaveUserData));
    // The captions of the report buttons end in translated text, so a change of language must
    // renew them too.
    CaptionCutReports();
}

void TfrmAccMgn::CaptionCutReports()
{
    // Levels are fractions shown as percentages: 0.8 gives "M<80%" and a loan level of 1.2 gives
    // "L>120%". A user with both rights sees both parts before the suffix; a user with neither
    // sees the suffix alone.
    const auto caption = [](double level, double loanLevel, TextId suffix) {
        char margin[220] = {};
        char loan[220] = {};
        if (HasRight(Right::MarginAlert))
            std::snprintf(margin, sizeof margin, "M<%g%%", level * 100);
        if (HasRight(Right::LoanAlert))
            std::snprintf(loan, sizeof loan, "L>%g%%", loanLevel * 100);
        // Three parts of at most 200 bytes and the closing zero need 601 bytes.
        char text[620];
        std::snprintf(text, sizeof text, "%.200s%.200s%.200s", margin, loan, GetLangText(suffix));
        return QString::fromUtf8(text);
    };
    btnMarginCutReport1->setText(caption(MarginAlert.Level1, MarginAlert.LoanAlertLevel1, txt::CutReport1));
    btnMarginCutReport2->setText(caption(MarginAlert.Level2, MarginAlert.LoanAlertLevel2, txt::CutReport2));
}

// Runs when the window is shown and again at login, because the rights depend on the user.
void TfrmAccMgn::ApplyRights()
{
    btnSnapshotAE->setVisible(HasRight(Right::PortfolioDistribution));
    captionButtons->SetVisible(kBtnMgnAlert, AlertRights());
    // The help button and the two check boxes below stay hidden whatever the rights are, although
    // they are built and given texts.
    captionButtons->SetVisible(kBtnHelp, false);
    chkLockAccCol->setVisible(false);
    chkShowMgnAccName->setVisible(false);
}

void TfrmAccMgn::UserLoggedIn()
{
    ApplyRights();
    ShowAlertPart(captionButtons->IsDown(kBtnMgnAlert));
}

void TfrmAccMgn::ShowAlertPart(bool down)
{
    captionButtons->SetDown(kBtnMgnAlert, down);
    ColourCaptionButton(*captionButtons, kBtnMgnAlert);
    // The button keeps its down state even when the user lacks the rights, so the panel can appear
    // after a login that brings them.
    pnlMgnAlert->setVisible(down && AlertRights());
}

void TfrmAccMgn::ShowAEPart(bool visible)
{
    // The button is set along with the panel because set-up and desktop loading call this without
    // a click.
    captionButtons->SetDown(kBtnAEChange, visible);
    ColourCaptionButton(*captionButtons, kBtnAEChange);
    pnlAEMargin->setVisible(visible);
}

void TfrmAccMgn::SetupAccountGrid()
{
    accountLook_.Setup();
    tblAccMgn->SetRangeSelect(false);
    tblAccMgn->SetRowSelect(true);
    // The grid asks for a cell's text as it needs it, so a change in the model shows up after a
    // repaint with nothing to copy.
    tblAccMgn->OnGetCellText = [this](int col, int row) -> std::optional<QString> {
        return MgnText(accounts_.Cell(col, row).text);
    };
    tblAccMgn->OnGetCellColor = [this](int col, int row, qm::gui::CellStyle& style) {
        // Title cells in row 0 keep the grid's own colours.
        if (row < 1)
            return;
        style.fontColor = MgnFontColor(accounts_.Cell(col, row).font);
        // The question is put to the whole table, not to the row, so all data rows turn red
        // together.
        if (accounts_.ShowsRed())
            style.background = qm::gui::clRed;
    };
    // Shared by double click and Enter. A blank row has no account and does nothing. Otherwise
    // margin data is asked for when there is a link, the box shows the account, and the switch is
    // started.
    const auto access = [this](int row) {
        const std::string account = accounts_.AccountOfRow(row);
        if (account.empty())
            return;
        if (MccLink)
            (void)MccLink->SendAccMarginSubscribe(account.c_str(), 1); // the rotation asks again
        cboNewAccNo->setEditText(MgnText(account));
        (void)qm::wm::SwitchAccount(account.c_str(), 0); // a refused switch reports itself
    };
    // A click on a title sorts. A click on a data row just puts its account in the box; access
    // takes a double click or Enter.
    tblAccMgn->OnClickCell = [this](int col, int row) {
        if (row == 0)
            SortAccounts(col);
        else if (const std::string account = accounts_.AccountOfRow(row); !account.empty())
            cboNewAccNo->setEditText(MgnText(account));
    };
    tblAccMgn->OnDblClickCell = [access](int, int row) { access(row); };
    tblAccMgn->OnKeyDown = [this, access](qm::gui::KeyCode& key) {
        if (key.code == kAccMgnEnterKey)
            access(tblAccMgn->Row());
    };
    tblAccMgn->OnRightClickCell = [this](int col, int row) {
        if (row == 0) {
            editColumnTag_ = 0;
            popEditColumn->popup(QCursor::pos());
            return;
        }
        // The clicked row is selected before the menu opens, because ReloadSelectedAccount works
        // on the grid's current row.
        tblAccMgn->SetRow(row);
        tblAccMgn->SetCol(col);
        popAccMgn->popup(QCursor::pos());
    };
    // The rows must be rebuilt first, since ShowAccounts takes its column and row counts from
    // them.
    accounts_.Rebuild();
    ShowAccounts(true);
}

// Follows SetupAccountGrid, but picking a row selects an AE instead of accessing an account, and a
// right click on a data row moves the selection without opening a menu.
void TfrmAccMgn::SetupAEGrid()
{
    aeLook_.Setup();
    tblAEMgn->SetRangeSelect(false);
    tblAEMgn->SetRowSelect(true);
    tblAEMgn->OnGetCellText = [this](int col, int row) -> std::optional<QString> {
        return MgnText(aes_.Cell(col, row).text);
    };
    tblAEMgn->OnGetCellColor = [this](int col, int row, qm::gui::CellStyle& style) {
        if (row < 1)
            return;
        style.fontColor = MgnFontColor(aes_.Cell(col, row).font);
        if (aes_.ShowsRed())
            style.background = qm::gui::clRed;
    };
    tblAEMgn->OnClickCell = [this](int col, int row) {
        if (row == 0)
            SortAEs(col);
    };
    tblAEMgn->OnDblClickCell = [this](int, int row) { SelectAERow(row); };
    tblAEMgn->OnKeyDown = [this](qm::gui::KeyCode& key) {
        if (key.code == kAccMgnEnterKey)
            SelectAERow(tblAEMgn->Row());
    };
    tblAEMgn->OnRightClickCell = [this](int col, int row) {
        if (row == 0) {
            editColumnTag_ = 1;
            popEditColumn->popup(QCursor::pos());
            return;
        }
        tblAEMgn->SetRow(row);
        tblAEMgn->SetCol(col);
    };
    aes_.Rebuild();
    ShowAEs(true);
}

// Fits the grid to the account model. Pass true after a rebuild or a change of columns; false
// repaints just the rows the model noted as changed.
void TfrmAccMgn::ShowAccounts(bool all)
{
    tblAccMgn->SetColCount(static_cast<int>(accounts_.Columns().size()));
    accountLook_.ShowRowCount(accounts_.DataRowCount(), accounts_.HasRows());
    tblAccMgn->SetFixedCols(accounts_.FixedColumns());
    // Everything is painted anyway, so the noted row changes are taken and dropped; left in place,
    // they would be painted again next time.
    if (all) {
        (void)accounts_.TakeChangedRows();
        tblAccMgn->RepaintAll();
        SizeMgnGrid(accountLook_, accountSizing_.Rebuilt(accounts_.HasRows()));
        return;
    }
    for (int32_t row : accounts_.TakeChangedRows())
        tblAccMgn->RepaintRow(row);
    // After changed rows the AutoSize option has a say in the sizing, which the rebuild branch
    // does not ask.
    SizeMgnGrid(accountLook_, accountSizing_.RowsChanged(MachineOptions.AutoSize));
}

// The AE counterpart of ShowAccounts, with its own look and sizing state; keep the two in step.
void TfrmAccMgn::ShowAEs(bool all)
{
    tblAEMgn->SetColCount(static_cast<int>(aes_.Columns().size()));
    aeLook_.ShowRowCount(aes_.DataRowCount(), aes_.HasRows());
    tblAEMgn->SetFixedCols(aes_.FixedColumns());
    if (all) {
        (void)aes_.TakeChangedRows();
        tblAEMgn->RepaintAll();
        SizeMgnGrid(aeLook_, aeSizing_.Rebuilt(aes_.HasRows()));
        return;
    }
    for (int32_t row : aes_.TakeChangedRows())
        tblAEMgn->RepaintRow(row);
    SizeMgnGrid(aeLook_, aeSizing_.RowsChanged(MachineOptions.AutoSize));
}

void TfrmAccMgn::SortAccounts(int col)
{
    // A second click on the same title reverses the order, and another title starts ascending:
    // column 3, 3, 5 gives ascending, descending, ascending.
    accountSortAscending_ = col == accountSortCol_ ? !accountSortAscending_ : true;
    accountSortCol_ = col;
    // The selected account is passed in so that its new row comes back and the selection follows
    // the account, not the row number. A result below 1 leaves the selection alone.
    const int32_t row = accounts_.Sort(col, accountSortAscending_, accounts_.AccountOfRow(tblAccMgn->Row()));
    tblAccMgn->RepaintAll();
    if (row >= 1)
        tblAccMgn->SetRow(row);
}

void TfrmAccMgn::SortAEs(int col)
{
    aeSortAscending_ = col == aeSortCol_ ? !aeSortAscending_ : true;
    aeSortCol_ = col;
    // Here the AE code identifies the selected row across the sort.
    const int32_t row = aes_.Sort(col, aeSortAscending_, aes_.AECodeOfRow(tblAEMgn->Row()));
    tblAEMgn->RepaintAll();
    if (row >= 1)
        tblAEMgn->SetRow(row);
}

void TfrmAccMgn::SelectAERow(int row)
{
    const std::string ae = aes_.AECodeOfRow(row);
    // Blank rows carry no AE code and must not send a selection.
    if (ae.empty())
        return;
    tblAEMgn->SetRow(row);
    // The choice goes through the event, so it takes the same path as a selection made by other
    // code and returns to SelectAccMgnAccount.
    SelectAccMgnAE(ae);
}

void TfrmAccMgn::SelectAccMgnAccount(const std::string& aeCode)
{
    // Choosing the AE already shown does not load it again.
    if (aeCode == aeCode_)
        return;
    aeCode_ = aeCode.substr(0, 16);
    LoadAE(aeCode_);
    SetTexts();
}

void TfrmAccMgn::PollDataChg()
{
    // The flag falls at logout, so the account list loads once on the first poll after each login,
    // not on every poll.
    if (UserLoginStatus != UserStatus::LoggedIn)
        accountListLoaded_ = false;
    else if (!accountListLoaded_)
        ReloadAccountList();
    // None skips the display work, and a rebuild asks for a full repaint instead of single rows.
    const TRowsChange aeChange = aes_.Refresh();
    if (aeChange != TRowsChange::None)
        ShowAEs(aeChange == TRowsChange::Rebuilt);
    // Comes after the refresh, so that a saved AE whose row has just arrived can be found. A row
    // of 1 or more is then selected and named in the title.
    if (const int32_t row = aes_.ReselectSavedAE(); row >= 1) {
        tblAEMgn->SetRow(row);
        aeCode_ = aes_.AECodeOfRow(row);
        SetTexts();
    }
    const TRowsChange change = accounts_.Refresh();
    if (change != TRowsChange::None)
        ShowAccounts(change == TRowsChange::Rebuilt);
    // The sizing is asked on every poll, even when no row has changed.
    SizeMgnGrid(accountLook_, accountSizing_.Poll());
    SizeMgnGrid(aeLook_, aeSizing_.Poll());
    UpdateShapes();
}

// Turns the two boxes red when any account or any AE is in call, and green otherwise.
void TfrmAccMgn::UpdateShapes()
{
    bool accCall = false;
    // The loop ends at the first account in call. A null list gives no call, and a null entry is
    // passed over.
    for (int32_t i = 0; AccMgnList && i < AccMgnList->Count() && !accCall; ++i) {
        const TAccMgnData* r = AccMgnList->At(i);
        // The 0.01 keeps rounding from raising a call: against a CurMM of 100, equity of 99.995
        // raises none but 99.98 does.
        accCall = r && r->TotalEquity + 0.01 < r->CurMM;
    }
    bool aeCall = false;
    for (int32_t i = 0; AEMgnList && i < AEMgnList->Count() && !aeCall; ++i) {
        const TAEMgnData* r = AEMgnList->At(i);
        aeCall = r && r->CurrentCall > 0;
    }
    // Setting a style sheet makes Qt restyle the widget, so it is done just on a change.
    // shapesPainted_ forces the first painting, when the flags may already equal the result.
    if (shapesPainted_ && accCall == accMarginCall_ && aeCall == aeMarginCall_)
        return;
    accMarginCall_ = accCall;
    aeMarginCall_ = aeCall;
    shapesPainted_ = true;
    SetShape(shpAccMarginCall, accCall);
    SetShape(shpAEMarginCall, aeCall);
}

void TfrmAccMgn::SetShape(QFrame* shape, bool red)
{
    shape->setStyleSheet(red ? QStringLiteral("background-color: red")
                             : QStringLiteral("background-color: lime"));
}

void TfrmAccMgn::ApplyDisplaySettings()
{
    // Both grids take the account grid's colours; there is no separate setting for AEs here.
    accountLook_.ApplyColors(DesktopColors.accountGrid);
    aeLook_.ApplyColors(DesktopColors.accountGrid);
    // Must stay after ApplyColors, so that this is the last fixed colour set.
    tblAEMgn->SetFixedColor(0xF0CAA6); // sky blue whatever the desktop says
    accounts_.Rebuild();
    aes_.Rebuild();
    ShowAccounts(true);
    ShowAEs(true);
}

void TfrmAccMgn::UpdateLanguage()
{
    SetTexts();
    // Column titles come from the row models, so new window texts alone would not be enough.
    accounts_.Rebuild();
    aes_.Rebuild();
    ShowAccounts(true);
    ShowAEs(true);
}

void TfrmAccMgn::ShowCurrentAccount()
{
    // Without an accessed account the box is emptied, so text the user has typed there goes as
    // well.
    const bool accessed = AccLoginStatus == AccStatus::Accessed;
    // The length is bounded at 16 because an account number of full length may have no closing
    // zero.
    cboNewAccNo->setEditText(
        accessed ? QString::fromUtf8(ClientAcc.AccNo, static_cast<int>(strnlen(ClientAcc.AccNo, 16)))
                 : QString());
}

void TfrmAccMgn::ReloadAccountList()
{
    // Leaves the flag as it is when nobody is logged in, so the poll still loads the list later.
    if (UserLoginStatus != UserStatus::LoggedIn)
        return;
    LoadSavedAccounts(cboNewAccNo);
    accountListLoaded_ = true;
}

void TfrmAccMgn::MarginLinkState(bool up)
{
    // The AE choice is dropped when the link goes down and also when it comes up, and the title
    // falls back to its plain form.
    aeCode_.clear();
    SetTexts();
    accounts_.SetLinkState(up);
    aes_.SetLinkState(up);
    // The new link state changes how cells are drawn, not how many rows there are, so a repaint is
    // enough here.
    tblAccMgn->RepaintAll();
    tblAEMgn->RepaintAll();
}

void TfrmAccMgn::ShowAccMgnAccount(const std::string& account)
{
    // Fills the box and no more; the account is not accessed until the user asks for it.
    cboNewAccNo->setEditText(MgnText(account));
}

void TfrmAccMgn::AddAlertLine(int64_t time, const std::string& text)
{
    const time_t t = static_cast<time_t>(time);
    tm local{};
    // The dashes stay in the line when the time cannot be converted.
    char clock[16] = "--:--:--";
    if (localtime_r(&t, &local))
        std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    // The clock and the alert text are cut at 100 bytes each, so a full line needs at most 202
    // bytes.
    char line[220];
    std::snprintf(line, sizeof line, "%.100s %.100s", clock, text.c_str());
    lbMgnAlert->addItem(QString::fromUtf8(line));
    // The oldest lines go first. takeItem passes ownership to the caller, so the item must be
    // deleted here.
    while (lbMgnAlert->count() > kMaxAlertLines)
        delete lbMgnAlert->takeItem(0);
    lbMgnAlert->scrollToBottom();
}

// --- Actions -------------------------------------------------------------------------

void TfrmAccMgn::AccessAccount()
{
    if (cboNewAccNo->currentText().isEmpty())
        return;
    // The order matters: the text is normalised, cut to 16 characters and then stripped of
    // trailing blanks, so blanks left at the end by the cut go too. "A100  " becomes "A100", and
    // text of blanks alone ends at the second empty check.
    std::string account = NormalizedAccountText(cboNewAccNo);
    account = account.substr(0, 16);
    while (!account.empty() && account.back() == ' ')
        account.pop_back();
    if (account.empty())
        return;
    cboNewAccNo->setEditText(MgnText(account));
    // Selected whole, so the next account typed replaces this one.
    cboNewAccNo->lineEdit()->selectAll();
    (void)qm::wm::SwitchAccount(account.c_str(), 0); // the access reply reports a refusal
}

void TfrmAccMgn::ReleaseAccount()
{
    // The current account is cleared whether or not the request went out; a failed send is just
    // logged.
    if (SendAccReleaseReq() != 0)
        WriteLog("Account release not sent");
    ClearCurrentAccount();
}

void TfrmAccMgn::AlertLineChosen(int row)
{
    // Qt returns null for a row outside the list.
    QListWidgetItem* item = lbMgnAlert->item(row);
    if (!item)
        return;
    const std::string account = AccountOfAlertLine(item->text().toStdString());
    if (account.empty())
        return; // a frozen account's line holds more than the account
    cboNewAccNo->setEditText(MgnText(account));
    (void)qm::wm::SwitchAccount(account.c_str(), 0);
}

void TfrmAccMgn::ReloadSelectedAccount()
{
    // The right click that opened the menu has already made this the current row.
    const std::string account = accounts_.AccountOfRow(tblAccMgn->Row());
    if (account.empty())
        return;
    ReloadAccountAsk(account.c_str());
    // The account reload and the margin request are separate, and the second needs the margin link
    // to exist.
    if (MccLink)
        (void)MccLink->SendAccMarginSubscribe(account.c_str(), 1);
}

void TfrmAccMgn::SaveUserData()
{
    const time_t now = static_cast<time_t>(qm::NowSeconds());
    tm local{};
    (void)localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, hence the additions. The longest name takes 161
    // bytes with its closing zero; without an AE two underscores stand side by side.
    char name[260];
    std::snprintf(name, sizeof name, "%.100s_%.50s_%04d%02d%02d", GetLangText(txt::MarginCheck),
                  aeCode_.c_str(), local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    qm::gui::FileRequest request{.save = true,
                                 .caption = Caption(),
                                 .filter = QString::fromUtf8(kExportFilter),
                                 .filterIndex = 1,
                                 .fileName = QString::fromUtf8(name)};
    if (!qm::gui::FileDialog(request))
        return;
    std::string path = request.fileName.toStdString();
    const size_t slash = path.rfind('/');
    // The search starts after the last slash, so a dot in a folder name is not taken for the start
    // of an extension.
    const size_t dot = path.find('.', slash == std::string::npos ? 0 : slash + 1);
    // Everything from the first dot of the file name goes, and the chosen filter sets the ending:
    // "list.csv" saved under the text filter becomes "list.txt".
    if (dot != std::string::npos)
        path.resize(dot);
    path += request.filterIndex == 2 ? ".csv" : ".txt";
    if (!accounts_.SaveToFile(path, request.filterIndex)) {
        // errno is read straight after the failed save, before another call can change it, and
        // copied because strerror may reuse its buffer.
        const std::string reason = std::strerror(errno);
        qm::gui::MessageBox(qm::gui::LangText(txt::ExportNotSaved) + QStringLiteral(": ") + MgnText(reason),
                            Caption());
    }
}

void TfrmAccMgn::OpenCutReport(int entry)
{
    // Without a report address there is no page to open, so the click does nothing.
    if (WebLink(kWebReportBase).empty())
        return;
    // Must use the same pair of levels that CaptionCutReports shows on the clicked button.
    if (entry == 0)
        OpenMarginCutPage(LoginSession.userId, MarginAlert.Level1, MarginAlert.LoanAlertLevel1);
    else
        OpenMarginCutPage(LoginSession.userId, MarginAlert.Level2, MarginAlert.LoanAlertLevel2);
}

void TfrmAccMgn::SnapshotAE()
{
    // The button is hidden without this right; the check here holds for any other caller.
    if (!HasRight(Right::PortfolioDistribution))
        return;
    const std::string ae = aes_.AECodeOfRow(tblAEMgn->Row());
    OpenPosDistPage(LoginSession.userId, ae.c_str());
}

void TfrmAccMgn::EditColumns(int tag)
{
    TEditColumnsRequest request;
    // Tag 0 edits the account grid and any other tag the AE grid.
    if (tag == 0) {
        request.titles = accounts_.Captions();
        request.shownIds = accounts_.Columns();
        request.keyColumnId = kAccMgnAccountColumn;
        request.maxShown = kAccMgnColumnCount;
        request.lockCount = accounts_.LockColumnCount();
        request.defaultIds = accounts_.DefaultColumns();
        // Any answer but 1 leaves the columns as they were.
        if (RunEditColumnsDialog(request) != 1)
            return;
        accounts_.SetColumns(request.shownIds, request.lockCount);
        // The number of columns may have changed, so the grid is set up in full and not row by
        // row.
        ShowAccounts(true);
        return;
    }
    request.titles = aes_.Captions();
    request.shownIds = aes_.Columns();
    request.keyColumnId = 0;
    request.maxShown = kAEMgnColumnCount;
    request.lockCount = aes_.LockColumnCount();
    request.defaultIds = TAEMgnTbl::DefaultColumns();
    if (RunEditColumnsDialog(request) != 1)
        return;
    aes_.SetColumns(request.shownIds, request.lockCount);
    ShowAEs(true);
}

// --- Desktop -------------------------------------------------------------------------

void TfrmAccMgn::SaveDesktop(TRegIniFile& file, const std::string& section)
{
    SaveFormBounds(*this, file, section);
    file.WriteInteger(section, "AEHSplitPos", pnlAEMargin->width());
    file.WriteInteger(section, "AlertHSplitPos", pnlMgnAlert->width());
    // Stores the button's state, not the panel's visibility, since missing rights can hide the
    // panel while the button is down.
    file.WriteBool(section, "ShowAlert", captionButtons->IsDown(kBtnMgnAlert));
    file.WriteString(section, "SaveAECode", AEMgnSelection->savedAECode);
    // isVisibleTo asks whether the panel would show if the window did, so a window hidden at this
    // moment still saves the user's choice.
    file.WriteInteger(section, "ShowAEChange", pnlAEMargin->isVisibleTo(this) ? 1 : 0);
    WriteColumnIds(file, section + "\\Columns\\Columns", accounts_.Columns(), accounts_.LockColumnCount());
    WriteColumnIds(file, section + "\\Columns\\AEColumns", aes_.Columns(), aes_.LockColumnCount());
}

void TfrmAccMgn::LoadDesktop(TRegIniFile& file, const std::string& section)
{
    LoadFormBounds(*this, file, section);
    // The current widths serve as defaults, so a desktop without these entries keeps the present
    // layout.
    const int aeWidth = file.ReadInteger(section, "AEHSplitPos", pnlAEMargin->width());
    const int alertWidth = file.ReadInteger(section, "AlertHSplitPos", pnlMgnAlert->width());
    // With a window of 1000, an AE part of 300 and an alert part of 200, the inner splitter gets
    // 500 and 300 and the outer one 800 and 200. Widths too large for the window give 0 instead of
    // a negative size.
    splMgn->setSizes({std::max(0, Width() - aeWidth - alertWidth), std::max(0, aeWidth)});
    splMgnAlert->setSizes({std::max(0, Width() - alertWidth), std::max(0, alertWidth)});
    ShowAlertPart(file.ReadBool(section, "ShowAlert", captionButtons->IsDown(kBtnMgnAlert)));
    const std::string saved =
        file.ReadString(section, "SaveAECode", AEMgnSelection->savedAECode).substr(0, 16);
    AEMgnSelection->savedAECode = saved;
    // The AE rows may not have arrived yet, so this just leaves a request that PollDataChg carries
    // out through ReselectSavedAE.
    aes_.reselectSaved = !saved.empty();
    ShowAEPart(file.ReadBool(section, "ShowAEChange", pnlAEMargin->isVisibleTo(this)));
    // The starting value does not last: ReadColumnIds sets lock on each call, falling back to the
    // model's present count.
    int32_t lock = 1;
    std::vector<int32_t> ids = ReadColumnIds(file, section + "\\Columns\\Columns", kAccMgnColumnCount, lock,
                                             accounts_.LockColumnCount());
    accounts_.SetColumns(ids, lock);
    ids = ReadColumnIds(file, section + "\\Columns\\AEColumns", kAEMgnColumnCount, lock,
                        aes_.LockColumnCount());
    aes_.SetColumns(ids, lock);
    // Both column sets are in place before either grid is drawn.
    ShowAccounts(true);
    ShowAEs(true);
    // The AE grid shows in the margin mode of AEs only.
    const bool aeMode = MachineOptions.MarginMode == 1;
    // In a QSplitter, handle(1) is the divider before the second widget, here the one between
    // accounts and AEs. The grid and its box are switched one by one, while the panel around them
    // stays under ShowAEPart.
    splMgn->handle(1)->setVisible(aeMode);
    tblAEMgn->setVisible(aeMode);
    shpAEMarginCall->setVisible(aeMode);
    AccMgnQueryUser(LoginSession.userId); // the server sends the lists again
}
