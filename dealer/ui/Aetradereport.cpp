/*
 * Lists trades for confirmation in a report window and opens a modal dialog on one of them, where
 * they can be marked as reported or not through a web request. A double click leads through
 * OpenConfirmation to ShowTrade, and the dialog's buttons lead to PostMarkedTrade, whose answer
 * closes the dialog or leaves it open. Both windows read the list from ReportList, which can be
 * null. While the dialog is open, the report window's PollDataChg also polls it, so
 * confirmationOpen_ must stay set for as long as it shows.
 */
#include "dealer/ui/Aetradereport.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <openssl/crypto.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "base/registry/Reginifile.h"
#include "core/Commonio.h"
#include "core/Desktopprop.h"
#include "core/Kvttimer.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "dealer/Aeorderrows.h"
#include "dealer/ui/Tradeconfbox.h"
#include "links/Loginstate.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Formplace.h"
#include "platform/gui/Grid.h"
#include "platform/gui/Menus.h"
#include "services/Shareddlgs.h"
#include "services/Webopeners.h"
#include "services/Websession.h"
#include "session/Cloudstate.h"
#include "session/Curlrequest.h"
#include "session/Jsonhelp.h"
#include "session/Loginreq.h"
#include "session/Pswcipher.h"
#include "shell/ui/Desktopanswers.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Sharedwindows.h"
#include "shell/ui/Windowfactory.h"

namespace {

constexpr const char* kRepConfWindow = "AETradeRepConf";
constexpr int32_t kMarkTimeout = 10;
constexpr double kNewRecordInterval = 0.5;
constexpr double kDelayedReloadSeconds = 5.0;
// libcurl's "peer certificate cannot be authenticated" (older and newer code).
constexpr int kCurlOldPeerCertificate = -51;

// Gives null while there are no trade reports, so code that reads the list directly has to test it
// first.
TConfTradeList* ReportList()
{
    TTradeReports* reports = TradeReportHost->Reports();
    return reports ? &reports->list : nullptr;
}

std::string LoggedInUser()
{
    // The length is bounded by the field, which need not end in a zero when the id fills it.
    return std::string(LoginSession.userId, strnlen(LoginSession.userId, sizeof LoginSession.userId));
}

// The single-sign-on service's base address, without a trailing "/".
std::string SsoApiBaseUrl()
{
    // All trailing slashes go, since the path added in PostMarkedTrade begins with one. An empty
    // base ends the loop at once and stays empty.
    std::string base = qm::CloudHttpsBase(CloudState.link2029, false);
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base;
}

} // namespace

// --- Trade Confirmation Details ------------------------------------------------

TfrmAETradeRepConf& TfrmAETradeRepConf::Instance()
{
    // One dialog serves every report window, so ShowTrade has to reset everything a former trade
    // left behind.
    return SharedInstance<TfrmAETradeRepConf>(kRepConfWindow);
}

TfrmAETradeRepConf::TfrmAETradeRepConf(QWidget* owner) : TConfDialog(owner) {}

TfrmAETradeRepConf::~TfrmAETradeRepConf() = default;

void TfrmAETradeRepConf::ShowRows()
{
    ShowTrades(rows_.RowCount());
}

void TfrmAETradeRepConf::ShowSummary()
{
    // The qualified name is needed: the base method that takes the text has the same name, and
    // this one hides it. The summary uses the account and order number chosen in ShowTrade, which
    // can differ from those of the rows.
    TConfDialog::ShowSummary(TradeReportSummary(list_, account_, orderNo_));
}

void TfrmAETradeRepConf::UpdateButtons()
{
    UpdateSharedButtons(rows_.HasUnreported(), rows_.HasReported(), orderNo_ != 0);
}

std::string TfrmAETradeRepConf::TradeCell(int col, int row) const
{
    return rows_.Cell(col, row);
}

void TfrmAETradeRepConf::DoubleClickTrade(int col, int row)
{
    // Nothing opens for the header, for the report column, without the report right or for a row
    // whose log number is 0.
    if (row >= 1 && col != tcReport && HasRight(Right::TradeConfirmationReport) && rows_.LogNoOfRow(row) != 0)
        OpenTradeConfirmReport(LoginSession.userId, rows_.Account().c_str(), rows_.LogNoOfRow(row),
                               rows_.OrderNo());
}

// Loads the dialog for one trade and blocks until it closes, returning the modal result. The rows
// are set from the first account and order number, while the summary and the order log prefer the
// second pair.
int TfrmAETradeRepConf::ShowTrade(const std::string& account, const std::string& product, int32_t orderNo,
                                  int32_t logNo, const std::string& account2, int32_t orderNo2)
{
    list_ = ReportList();
    // Each half of the second pair is judged alone. With account2 empty and orderNo2 of 7, the
    // first account is kept and order 7 is used. Accounts are cut to 16 characters.
    account_ = (account2.empty() ? account : account2).substr(0, 16);
    orderNo_ = orderNo2 != 0 ? orderNo2 : orderNo;
    rows_ = TAETradeRepConfRows(list_);
    rows_.SetTrade(account, product, orderNo, logNo);
    SetTexts();
    // The customer page call sits inside the log line's argument, so removing the line would
    // remove the call too.
    DebugPrint("AETradeRepConf URL:%s", OpenCustomerPage(account).c_str());
    // A request of its own for each showing: an answer to an earlier one
    // can never close this one.
    web_ = std::make_unique<qm::CurlRequest>();
    web_->timeout = kMarkTimeout;
    // Applied at each showing, because the shared dialog gets no colour change from this file
    // while it is hidden.
    look_.ApplyColors(DesktopColors.tradeGrid);
    ShowSummary();
    rows_.LoadAll();
    ShowRows();
    UpdateButtons();
    const int result = ShowModal();
    // From here on Poll leaves the list alone until the next ShowTrade sets it again.
    list_ = nullptr;
    return result;
}

bool TfrmAETradeRepConf::Posting() const
{
    return web_ && web_->Busy();
}

// Called by the report window during the modal loop. It runs the delayed sizing, takes over list
// changes and moves the web request along.
void TfrmAETradeRepConf::Poll()
{
    look_.Poll();
    if (list_ && list_->IsChanged()) {
        // A changed structure makes the loaded rows stale, so they are read from the start;
        // otherwise the rows are only continued.
        if (list_->IsStructureChanged())
            rows_.LoadAll();
        else
            (void)rows_.LoadMore();
        ShowRows();
        ShowSummary();
        UpdateButtons();
    }
    // Stands outside the list test, so an answer does not have to wait for the list to change.
    if (web_)
        (void)web_->Deliver();
}

void TfrmAETradeRepConf::btnMarkAllClick()
{
    // Any listed trade not yet reported is worth the request.
    if (rows_.HasUnreported())
        PostMarkedTrade(true);
}

void TfrmAETradeRepConf::btnUnmarkAllClick()
{
    // Mirrors the mark button: the request is sent only if a listed trade is already reported.
    if (rows_.HasReported())
        PostMarkedTrade(false);
}

void TfrmAETradeRepConf::btnOrderLogClick()
{
    // Uses the account and order number chosen in ShowTrade, so the log matches the summary when a
    // second account was given.
    OpenSingleOrderLog(LoginSession.userId, account_.c_str(), orderNo_);
}

// Sends one request that sets or clears the mark for the order's trades. The password-derived
// token exists in two places, the local string and the request body, and each is wiped as soon as
// it is no longer needed.
void TfrmAETradeRepConf::PostMarkedTrade(bool reported)
{
    // One request at a time: a click while an answer is outstanding does nothing.
    if (!web_ || web_->Busy())
        return;
    web_->url = SsoApiBaseUrl() + "/ssoApi/tradingOperation/markedTrade";
    std::string token = DecryptPSW();
    web_->postBody = MarkedTradeBody(LoginSystemId, LoggedInUser(), token, LoginSession.serverLoginTime,
                                     rows_.Account(), rows_.OrderNo(), reported);
    // OPENSSL_cleanse is used because the compiler may drop a plain memset on memory that is not
    // read again.
    OPENSSL_cleanse(token.data(), token.size());
    web_->hasPostBody = true;
    const int result =
        web_->Start({.done = [this](const char* body, size_t length) { MarkAnswered(body, length); },
                     .error = [this](int code, long) { MarkFailed(code); }});
    // The body carries the token: it never rides along on a later request.
    OPENSSL_cleanse(web_->postBody.data(), web_->postBody.size());
    // The wipe leaves the length unchanged, so the string is emptied separately. This happens
    // right after Start returns, so Start must not depend on postBody later.
    web_->postBody.clear();
    web_->hasPostBody = false;
    WriteLog("web api post marked trade Query!");
    DebugPrint("web api post marked trade url:%s", web_->url.c_str());
    // A failed start is only logged; the dialog stays open.
    if (result != 0)
        WriteLog("web api post marked trade Error");
}

// Handles the service's reply. Just one outcome closes the dialog, a JSON object with a numeric
// result_code of 0; every other reply is logged and the dialog stays.
void TfrmAETradeRepConf::MarkAnswered(const char* body, size_t length)
{
    // The length is passed along, so the reply need not end in a zero.
    const qm::JsonPtr root = qm::ParseJson(std::string_view(body, length));
    if (!root || !cJSON_IsObject(root.get())) {
        WriteLog("Web API marked Trade data Error(NULL)!");
        return;
    }
    // Only the service's own 0 is taken as done.
    const cJSON* code = cJSON_GetObjectItemCaseSensitive(root.get(), "result_code");
    // A missing code, or one sent as text such as "0", becomes -1 and counts as an error.
    const int64_t result = cJSON_IsNumber(code) ? static_cast<int64_t>(code->valuedouble) : -1;
    if (result != 0) {
        WriteLog("Web API marked Trade data Error: %d : %s", static_cast<int>(result),
                 qm::JsonString(root.get(), "result_msg").c_str());
        return;
    }
    // The report shows the mark after its next download.
    CloudState.doneTradePending = true;
    // Ends the modal loop, and ShowTrade returns mrOk.
    SetModalResult(qm::gui::mrOk);
}

void TfrmAETradeRepConf::MarkFailed(int code)
{
    // The request is never sent again without the certificate check: the
    // dialog stays, and the user hears why.
    if (code == qm::kCurlPeerFailedVerification || code == kCurlOldPeerCertificate)
        WriteLog("AETrade curl certificate not trusted: %s", web_ ? web_->url.c_str() : "");
    // Every failure reaches the user, with or without a certificate problem; code 28, for example,
    // reads "markedTrade ErrCode:28".
    char text[64];
    std::snprintf(text, sizeof text, "markedTrade ErrCode:%d", code);
    QueuePopupMsg(text, "Trade Report");
}

// --- Trade Confirmation (the report) --------------------------------------------

void TfrmAETradeReport::Register()
{
    using namespace qm::wm;
    // An open report window is brought back instead of opening a second one, unless it is already
    // closing and about to be freed.
    RegisterWindowClass<TfrmAETradeReport>(
        {.required = {Right::Administrator},
         .instances = Instances::Restore,
         .reusable = [](qm::gui::Form& window) { return !window.Closing(); }});
    Answer<PollDataChgEvent, TfrmAETradeReport>(
        [](TfrmAETradeReport& w, PollDataChgEvent&) { w.PollDataChg(); });
    Answer<DisplaySettingsEvent, TfrmAETradeReport>(
        [](TfrmAETradeReport& w, DisplaySettingsEvent&) { w.ApplyDisplaySettings(); });
    Answer<LanguageEvent, TfrmAETradeReport>(
        [](TfrmAETradeReport& w, LanguageEvent&) { w.UpdateLanguage(); });
    AnswerDesktop<TfrmAETradeReport>();
}

// Builds the controls and connects them. look_ starts with a null grid because the grid is created
// only in the body, so look_ must not be used before it is replaced further down.
TfrmAETradeReport::TfrmAETradeReport(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::MdiChild}, owner), rows_(ReportList()), look_(nullptr)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* top = new QWidget(this);
    auto* panel = new QHBoxLayout(top);
    panel->setContentsMargins(4, 2, 4, 2);
    btnReload = new QPushButton(top);
    btnReloadMraked = new QPushButton(top);
    lblLimit = new QLabel(top);
    txtLimit = new QLineEdit(top);
    txtLimit->setMaximumWidth(80);
    chkAutoFollow = new QCheckBox(top);
    chkOwn = new QCheckBox(top);
    for (QWidget* w : std::initializer_list<QWidget*>{btnReload, btnReloadMraked, lblLimit, txtLimit,
                                                      chkAutoFollow, chkOwn})
        panel->addWidget(w);
    panel->addStretch(1);
    layout->addWidget(top);
    tblTradeReport = new qm::gui::Grid(this);
    layout->addWidget(tblTradeReport, 1);
    stbDoneTrade = new QLabel(this);
    stbDoneTrade->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(stbDoneTrade);
    connect(btnReload, &QPushButton::clicked, this, [this] { mnuReloadClick(); });
    connect(btnReloadMraked, &QPushButton::clicked, this, [this] { btnReloadMrakedClick(); });
    connect(txtLimit, &QLineEdit::editingFinished, this, [this] { txtLimitExit(); });
    connect(chkAutoFollow, &QCheckBox::toggled, this, [this](bool on) { autoFollow_ = on; });
    // The filter lives in rows_, but the check box is the lasting record of it: PollDataChg reads
    // the box when it replaces rows_.
    connect(chkOwn, &QCheckBox::toggled, this, [this](bool on) {
        rows_.own = on;
        Reload();
    });
    popTrade = new qm::gui::PopupMenu(this);
    mnuTradeChgAcc = qm::gui::AddMenuItem(popTrade, {}, [this] {
        const std::string account = rows_.AccountOfRow(tblTradeReport->Row());
        // A row without an account, such as the header or an empty one, leaves the current account
        // as it is.
        if (!account.empty())
            (void)qm::wm::SwitchAccount(account.c_str(), 0);
    });
    mnuReload = qm::gui::AddMenuItem(popTrade, {}, [this] { mnuReloadClick(); });
    tblTradeReport->SetPopupMenu(popTrade);

    // Must come before ApplyColors and everything else that goes through look_, now that the grid
    // exists.
    look_ = TAEGrid(tblTradeReport);
    look_.ApplyColors(DesktopColors.tradeGrid);
    newRecordTimer_.Start(kNewRecordInterval);
    reloadTimer_.Init();
    if (TTradeReports* reports = TradeReportHost->Reports())
        txtLimit->setText(QString::number(reports->limit));
    resize(900, 420);
}

TfrmAETradeReport::~TfrmAETradeReport() = default;

void TfrmAETradeReport::SetTexts()
{
    using qm::gui::LangText;
    SetCaption(LangText(txt::TradeConfirmation));
    btnReload->setText(LangText(txt::UnMarkedButton));
    btnReloadMraked->setText(LangText(txt::MarkedButton));
    lblLimit->setText(LangText(txt::PreloadLabel));
    chkAutoFollow->setText(LangText(txt::AutoFollowMenu));
    chkOwn->setText(LangText(txt::BlotterOwn));
    mnuTradeChgAcc->setText(LangText(txt::ChangeAcc));
    // The menu entry's text depends on the mode, so it is set there instead of in this list.
    ShowMode();
}

// Makes the current mode's button bold and names the other mode in the menu, since that entry
// switches. In Marked mode btnReloadMraked is bold and the entry reads UnMarkedButton.
void TfrmAETradeReport::ShowMode()
{
    const bool marked = rows_.Mode() == TTradeReportMode::Marked;
    QFont bold = btnReload->font();
    bold.setBold(true);
    QFont plain = bold;
    plain.setBold(false);
    btnReload->setFont(marked ? plain : bold);
    btnReloadMraked->setFont(marked ? bold : plain);
    mnuReload->setText(qm::gui::LangText(marked ? txt::UnMarkedButton : txt::MarkedButton));
}

void TfrmAETradeReport::FormShow()
{
    // Set before SetTexts, which reads the mode for the bold button and the menu text.
    rows_.SetMode(TTradeReportMode::UnMarked);
    SetTexts();
    look_.Setup();
    tblTradeReport->SetColCount(kTradeReportColumnCount);
    for (int col = 0; col < kTradeReportColumnCount; ++col)
        if (TAETradeReportRows::IsHiddenColumn(col))
            tblTradeReport->HideColumn(col);
    // The handlers reach rows_ through `this`, so they stay valid when PollDataChg puts a new
    // object in its place.
    tblTradeReport->OnGetCellText = [this](int col, int row) -> std::optional<QString> {
        return QString::fromUtf8(rows_.Cell(col, row).c_str());
    };
    tblTradeReport->OnDblClickCell = [this](int, int row) {
        if (row >= 1)
            OpenConfirmation(row);
    };
    Reload();
}

void TfrmAETradeReport::FormClose(qm::gui::CloseAction& action)
{
    action = qm::gui::CloseAction::Free;
}

void TfrmAETradeReport::Reload()
{
    rows_.Reload();
    DrawRows();
}

// Brings grid, cursor and status line in line with rows_. It does not load anything, so callers
// first reload or scan.
void TfrmAETradeReport::DrawRows()
{
    look_.ShowRowCount(rows_.DataRowCount(), rows_.HasRows());
    tblTradeReport->RepaintAll();
    // With at most one data row the cells are fitted at once; from two rows on the sizing waits
    // until the rows are quiet, so a stream of new trades does not resize the grid each time.
    if (rows_.DataRowCount() > 1)
        look_.StartAutoSize();
    else
        look_.AutoSizeNow();
    // Row 0 is the header, so the data row count is the index of the newest line at the bottom.
    if (autoFollow_ && rows_.HasRows())
        tblTradeReport->SetRow(rows_.DataRowCount());
    const time_t now = std::time(nullptr);
    uint16_t hour = 0, minute = 0, second = 0;
    SplitTime(now, &hour, &minute, &second);
    stbDoneTrade->setText(QString::fromUtf8(rows_.StatusText(hour, minute, second).c_str()));
}

void TfrmAETradeReport::PollDataChg()
{
    // Fetched anew on each poll, because the reports may appear or vanish while the window is
    // open.
    TConfTradeList* list = ReportList();
    if (list && list->IsChanged()) {
        // Every download replaces the list: the rows start again.
        const TTradeReportMode mode = rows_.Mode();
        // The new object starts with its own defaults, so the mode is saved before and set again
        // after, and the own filter is taken from the check box.
        rows_ = TAETradeReportRows(list);
        rows_.SetMode(mode);
        rows_.own = chkOwn->isChecked();
        Reload();
    }
    look_.Poll();
    // The order of the tests matters: the timer comes first, so new records are looked for at most
    // every half second, and the grid is drawn only if the scan found something to show.
    if (newRecordTimer_.CheckDue() && rows_.HasNew() && rows_.ScanNew())
        DrawRows();
    if (reloadPending_ && reloadTimer_.IsDue()) {
        // Cleared before the reload, so one closed dialog leads to one delayed reload.
        reloadPending_ = false;
        Reload();
    }
    // The flag belongs to this window, so the shared dialog is polled only by the window that
    // opened it.
    if (confirmationOpen_)
        TfrmAETradeRepConf::Instance().Poll();
}

void TfrmAETradeReport::ApplyDisplaySettings()
{
    look_.ApplyColors(DesktopColors.tradeGrid);
    // The reload redraws the rows, which also hands the new selection colours to the grid.
    Reload();
}

void TfrmAETradeReport::UpdateLanguage()
{
    // Includes the mode texts. The header is repainted on its own, because its cells are asked for
    // their text only when drawn.
    SetTexts();
    tblTradeReport->RepaintRow(0);
    look_.AutoSizeNow();
    ApplyDisplaySettings();
}

void TfrmAETradeReport::mnuReloadClick()
{
    rows_.ToggleMode();
    ShowMode();
    Reload();
}

void TfrmAETradeReport::btnReloadMrakedClick()
{
    // Sets the mode outright instead of toggling, so a second click just loads the marked trades
    // again.
    rows_.SetMode(TTradeReportMode::Marked);
    ShowMode();
    Reload();
}

void TfrmAETradeReport::txtLimitExit()
{
    TTradeReports* reports = TradeReportHost->Reports();
    if (!reports)
        return;
    // The parser works on a copy, so a refused entry leaves the limit in force untouched.
    int32_t limit = reports->limit;
    const TextId refusal = ParseDoneTradeLimit(txtLimit->text().trimmed().toStdString(), limit);
    if (refusal == txt::NoText) {
        reports->limit = limit;
        return;
    }
    // The old value goes back before the box opens. If losing the focus to the box ends the
    // editing a second time, the field then holds the valid limit and not the refused text.
    txtLimit->setText(QString::number(reports->limit));
    qm::gui::MessageBox(qm::gui::LangText(refusal), Caption());
}

// Opens the dialog for a row's trade. With AutoChangeAcc on, the account switch comes first and
// does not depend on whether the dialog then opens.
void TfrmAETradeReport::OpenConfirmation(int32_t row)
{
    if (AutoChangeAcc) {
        const std::string account = rows_.AccountOfRow(row);
        if (!account.empty())
            (void)qm::wm::SwitchAccount(account.c_str(), 0);
    }
    TTradeRepLogData trade{};
    // The modal dialog leaves the program's events running, so a second double click could arrive;
    // the flag turns it away.
    if (!rows_.RowTrade(row, trade) || confirmationOpen_)
        return;
    // The fields are read up to 16 characters and need not end in a zero.
    const auto text16 = [](const char* field) { return std::string(field, strnlen(field, 16)); };
    // Set before the call and cleared after it, because ShowTrade returns only when the dialog
    // closes and PollDataChg needs the flag in between.
    confirmationOpen_ = true;
    (void)TfrmAETradeRepConf::Instance().ShowTrade(text16(trade.AccNo), text16(trade.ProdCode),
                                                   trade.AccOrderNo, trade.Sequence, text16(trade.AccNo2),
                                                   trade.AccOrderNo);
    confirmationOpen_ = false;
    // Starts the delayed reload however the dialog was closed, so the rows are read again 5 s
    // later, after the next download has had time to arrive.
    if (hideConfirmed_) {
        reloadTimer_.Start(kDelayedReloadSeconds);
        reloadPending_ = true;
    }
}

void TfrmAETradeReport::SaveDesktop(TRegIniFile& file, const std::string& section)
{
    SaveFormBounds(*this, file, section);
    file.WriteBool(section, "AutoChangeAcc", AutoChangeAcc);
    file.WriteBool(section, "HideConfirmedTrade", hideConfirmed_);
    file.WriteInteger(section, "AutoDoneTrdInterval", doneTradeInterval_);
    const TTradeReports* reports = TradeReportHost->Reports();
    // Without trade reports there is no limit to read, so the default is stored.
    file.WriteInteger(section, "AutoDoneTrdLimit", reports ? reports->limit : kDefaultDoneTradeLimit);
    file.WriteBool(section, "AutoFollow", autoFollow_);
}

void TfrmAETradeReport::LoadDesktop(TRegIniFile& file, const std::string& section)
{
    LoadFormBounds(*this, file, section);
    // The same switch that the AE trade windows save and load, so whichever window is loaded last
    // decides it for all.
    AutoChangeAcc = file.ReadBool(section, "AutoChangeAcc", true);
    doneTradeInterval_ = file.ReadInteger(section, "AutoDoneTrdInterval", doneTradeInterval_);
    if (TTradeReports* reports = TradeReportHost->Reports()) {
        // A saved limit below 0 is refused as a typed one is.
        reports->limit = std::max(0, file.ReadInteger(section, "AutoDoneTrdLimit", reports->limit));
        // Shows the limit after the correction: a stored -5 becomes 0 in the field and in the
        // reports.
        txtLimit->setText(QString::number(reports->limit));
    }
    hideConfirmed_ = file.ReadBool(section, "HideConfirmedTrade", hideConfirmed_);
    autoFollow_ = file.ReadBool(section, "AutoFollow", false);
    // A change of the box runs its toggled handler, which writes the same value back to
    // autoFollow_, so field and box agree.
    chkAutoFollow->setChecked(autoFollow_);
}
