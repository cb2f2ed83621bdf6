/*
 * Builds and drives the futures account window as six pairs of a grid view and a grid model.
 * Register ties it to the shell: a new window runs Setup, one already open renews its caption, and
 * the data-change poll leads to RefreshAll. The constructor creates the widgets and the pairs but
 * leaves the texts empty; Setup then prepares the grids, sets the captions and loads the first
 * rows. The session's store, fetched through CtpData, may be absent, so the code here tests the
 * pointer before reading it.
 */
#include "ctp/ui/Ctpmain.h"

#include "base/registry/Reginifile.h"
#include "core/Desktopprop.h"
#include "core/Textids.h"
#include "ctp/Ctpgrids.h"
#include "ctp/Ctpstore.h"
#include "ctp/ui/Ctpclosepos.h"
#include "ctp/ui/Ctpgridcontrol.h"
#include "platform/gui/Captionbtns.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Formplace.h"
#include "platform/gui/Grid.h"
#include "platform/gui/Statusbar.h"
#include "services/Webopeners.h"
#include "shell/ui/Desktopanswers.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Windowfactory.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>

#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>
#include <utility>

using qm::gui::LangText;

namespace {

// The callbacks through which the order and position models reach the user interface. Messages
// arrive as text ids and are looked up when shown, so they appear in the language set at that
// moment.
TCtpGridActions CtpMainActions()
{
    return {.openCloseBox = [](const TCtpCloseBoxRequest& request) { OpenCtpCloseBox(request); },
            .message = [](TextId message,
                          TextId caption) { qm::gui::MessageBox(LangText(message), LangText(caption)); }};
}

// A missing store counts as logged out. The test is a threshold, not an equality: state 15 is
// logged out, 16 and anything above it logged in.
bool CtpLoggedIn()
{
    const TCtpDataLink* data = CtpData();
    return data && data->SessionState >= 16;
}

// A column of controls without margins.
QVBoxLayout* NewColumn(QWidget* parent)
{
    auto* column = new QVBoxLayout(parent);
    column->setContentsMargins(0, 0, 0, 0);
    return column;
}

// Returns the panel and hands its row back through the reference. The constructor passes the same
// variable for both panels, so a panel's controls must be added before the next call redirects it.
QWidget* NewToolPanel(QWidget* parent, QHBoxLayout*& row)
{
    auto* panel = new QWidget(parent);
    row = new QHBoxLayout(panel);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(4);
    return panel;
}

} // namespace

void TfrmCTPMain::Register()
{
    using namespace qm::wm;
    // The futures session, not the own system's login, decides what it shows.
    // Opened or brought forward, the spread entries take the futures account.
    RegisterWindowClass<TfrmCTPMain>({.needsLogin = false,
                                      .instances = Instances::Restore,
                                      .setUp =
                                          [](qm::gui::Form& window) {
                                              static_cast<TfrmCTPMain&>(window).Setup();
                                              NotifyCtpAccount();
                                          },
                                      .onFound =
                                          [](qm::gui::Form& window) {
                                              static_cast<TfrmCTPMain&>(window).ShowStatus();
                                              NotifyCtpAccount();
                                          }});
    // The poll is the window's regular refresh. Logout has its own answer, so the caption changes
    // without waiting for the next poll.
    Answer<PollDataChgEvent, TfrmCTPMain>([](TfrmCTPMain& w, PollDataChgEvent&) { w.RefreshAll(); });
    Answer<LanguageEvent, TfrmCTPMain>([](TfrmCTPMain& w, LanguageEvent&) { w.UpdateLanguage(); });
    Answer<CtpLogoutEvent, TfrmCTPMain>([](TfrmCTPMain& w, CtpLogoutEvent&) { w.ShowStatus(); });
    AnswerDesktop<TfrmCTPMain>();
}

// Tabs, buttons and the check box are made without text; SetCaptions fills them in later, which
// keeps the language handling in one place.
TfrmCTPMain::TfrmCTPMain(QWidget* owner) : Form({.style = qm::gui::FormStyle::MdiChild}, owner)
{
    auto* layout = NewColumn(this);
    layout->setSpacing(0);
    btnHelp = new qm::gui::CaptionButtons(this);
    btnHelp->Add("?", QString());
    btnHelp->OnClick = [](int, bool) { OpenWebHelp("help=16010001"); };
    layout->addWidget(btnHelp, 0, Qt::AlignRight);

    splOrder = new QSplitter(Qt::Horizontal, this);
    pgcCtpMain = new QTabWidget(splOrder);

    QHBoxLayout* tools = nullptr;
    tabOrder = new QWidget(pgcCtpMain);
    auto* orderPage = NewColumn(tabOrder);
    pnlOrderTool = NewToolPanel(tabOrder, tools);
    btnDeleteOrder = new QPushButton(pnlOrderTool);
    btnDeleteAll = new QPushButton(pnlOrderTool);
    btnChangeOrder = new QPushButton(pnlOrderTool);
    chkMsgPopup = new QCheckBox(pnlOrderTool);
    tools->addWidget(btnDeleteOrder);
    tools->addWidget(btnDeleteAll);
    tools->addWidget(btnChangeOrder);
    tools->addWidget(chkMsgPopup);
    tools->addStretch(1);
    splCom = new QSplitter(Qt::Vertical, tabOrder);
    tblOrder = new qm::gui::Grid(splCom);
    tblComTrade = new qm::gui::Grid(splCom);
    orderPage->addWidget(pnlOrderTool);
    orderPage->addWidget(splCom, 1);

    tabPos = new QWidget(pgcCtpMain);
    auto* posPage = NewColumn(tabPos);
    Panel1 = NewToolPanel(tabPos, tools);
    btnClosePos = new QPushButton(Panel1);
    tools->addWidget(btnClosePos);
    tools->addStretch(1);
    tblPos = new qm::gui::Grid(tabPos);
    posPage->addWidget(Panel1);
    posPage->addWidget(tblPos, 1);

    tabTrade = new QWidget(pgcCtpMain);
    auto* tradePage = NewColumn(tabTrade);
    tblTrade = new qm::gui::Grid(tabTrade);
    tradePage->addWidget(tblTrade);

    pgcCtpMain->addTab(tabOrder, QString());
    pgcCtpMain->addTab(tabPos, QString());
    pgcCtpMain->addTab(tabTrade, QString());

    Panel2 = new QWidget(splOrder);
    auto* side = NewColumn(Panel2);
    splNet = new QSplitter(Qt::Vertical, Panel2);
    tblNetPos = new qm::gui::Grid(splNet);
    tblMkt = new qm::gui::Grid(splNet);
    side->addWidget(splNet);
    splOrder->addWidget(pgcCtpMain);
    splOrder->addWidget(Panel2);
    // Index 0 is the tab book and 1 the side panel. Of the width gained in a resize the tabs take
    // about three parts and the side panel one.
    splOrder->setStretchFactor(0, 3);
    splOrder->setStretchFactor(1, 1);
    layout->addWidget(splOrder, 1);

    sbrCtpMain = new qm::gui::StatusBar(this);
    // Panel 0 must exist before SetStatusText or StatusText addresses it.
    sbrCtpMain->AddPanel(0);
    layout->addWidget(sbrCtpMain);

    // The order matters: a view wraps an existing grid, and a model is built on an existing view.
    orderView_ = std::make_unique<TCtpGridControl>(tblOrder);
    comTradeView_ = std::make_unique<TCtpGridControl>(tblComTrade);
    tradeView_ = std::make_unique<TCtpGridControl>(tblTrade);
    posView_ = std::make_unique<TCtpGridControl>(tblPos);
    mktView_ = std::make_unique<TCtpGridControl>(tblMkt);
    netPosView_ = std::make_unique<TCtpGridControl>(tblNetPos);
    orderTbl_ = std::make_unique<TCtpOrderTbl>(*orderView_, CtpMainActions());
    comTradeTbl_ = std::make_unique<TCtpComTradeTbl>(*comTradeView_);
    tradeTbl_ = std::make_unique<TCtpTradeLogTbl>(*tradeView_);
    posTbl_ = std::make_unique<TCtpPosTbl>(*posView_, CtpMainActions());
    summaryTbl_ = std::make_unique<TCtpSummaryTbl>(*mktView_);
    netPosTbl_ = std::make_unique<TCtpNetPosTbl>(*netPosView_);
    ApplyColors();

    connect(btnDeleteOrder, &QPushButton::clicked, this, [this] { btnDeleteOrderClick(); });
    connect(btnDeleteAll, &QPushButton::clicked, this, [this] { btnDeleteAllClick(); });
    connect(btnChangeOrder, &QPushButton::clicked, this, [this] { btnChangeOrderClick(); });
    connect(btnClosePos, &QPushButton::clicked, this, [this] { btnClosePosClick(); });
    connect(chkMsgPopup, &QCheckBox::clicked, this, [this] { chkMsgPopupClick(); });
    // A double click on an order row goes to the same model as the Change button, but names the
    // row instead of using the selection.
    tblOrder->OnDblClickCell = [this](int, int row) { orderTbl_->ChangeOrderOfRow(row); };
    // A click on a column title sorts the orders and the trades by it.
    for (auto [grid, model] : {std::pair<qm::gui::Grid*, TCtpGridModel*>{tblOrder, orderTbl_.get()},
                               {tblComTrade, comTradeTbl_.get()},
                               {tblTrade, tradeTbl_.get()}})
        grid->OnClickCell = [model](int col, int row) {
            // Row 0 is the title row; clicks on data rows fall through without sorting. The
            // handler holds a plain pointer to a model that the window owns.
            if (row == 0)
                model->SortByColumn(col);
        };
    resize(900, 420);
}

TfrmCTPMain::~TfrmCTPMain()
{
    // The models go before the views they were built on. The views follow as members, and the
    // grids last, as child widgets of the window.
    orderTbl_.reset();
    comTradeTbl_.reset();
    tradeTbl_.reset();
    posTbl_.reset();
    summaryTbl_.reset();
    netPosTbl_.reset();
}

void TfrmCTPMain::ApplyColors()
{
    orderView_->ApplyColors(DesktopColors.orderGrid);
    comTradeView_->ApplyColors(DesktopColors.tradeGrid);
    tradeView_->ApplyColors(DesktopColors.tradeGrid);
    posView_->ApplyColors(DesktopColors.positionGrid);
    netPosView_->ApplyColors(DesktopColors.positionGrid);
    // The figures' grid takes its colours directly instead of through its view: entries 0 and 1
    // for the ordinary cells, 3 and 4 for the fixed ones.
    tblMkt->SetFontColor(DesktopColors.accountGrid.colors[0]);
    tblMkt->SetColor(DesktopColors.accountGrid.colors[1]);
    tblMkt->SetFixedFontColor(DesktopColors.accountGrid.colors[3]);
    tblMkt->SetFixedColor(DesktopColors.accountGrid.colors[4]);
}

// Runs once for a new window, from Register. The views and grids are prepared first, then the rows
// are loaded, and the column widths are fitted last so that they can take the loaded texts into
// account.
void TfrmCTPMain::Setup()
{
    for (TCtpGridControl* view :
         {orderView_.get(), comTradeView_.get(), tradeView_.get(), posView_.get(), netPosView_.get()})
        view->SetupList();
    // The figures read as label and value, so this grid has a fixed first column and no title row.
    // That is why it is left out of the SetupList loop above.
    tblMkt->SetFixedCols(1);
    tblMkt->SetFixedRows(0);
    tblMkt->SetGridLineWidth(0);
    tblMkt->SetHintsForLongTexts(true);
    mktView_->KeepColumnsWhole();
    orderTbl_->SetupGrid();
    comTradeTbl_->SetupGrid();
    tradeTbl_->SetupGrid();
    posTbl_->SetupGrid();
    summaryTbl_->SetupGrid();
    netPosTbl_->SetupGrid();
    SetCaptions();
    ReloadAll();
    // Empty grids show their whole titles too.
    orderTbl_->AutoSize();
    comTradeTbl_->AutoSize();
    tradeTbl_->AutoSize();
    posTbl_->AutoSize();
    netPosTbl_->AutoSize();
    ShowStatus();
    const TCtpDataLink* data = CtpData();
    // Without a store the box starts ticked, the same default that LoadDesktop falls back to.
    chkMsgPopup->setChecked(!data || data->ShowOrderTradeMsg);
}

// The tab numbers follow the order of the addTab calls in the constructor; moving a tab there
// means changing its number here.
void TfrmCTPMain::SetCaptions()
{
    pgcCtpMain->setTabText(0, LangText(txt::Order));
    pgcCtpMain->setTabText(1, LangText(txt::Position));
    pgcCtpMain->setTabText(2, LangText(txt::ClearTrade));
    btnDeleteOrder->setText(LangText(txt::CtpDeleteOrder));
    btnDeleteAll->setText(LangText(txt::DeleteAll));
    btnChangeOrder->setText(LangText(txt::ChangeOrder));
    chkMsgPopup->setText(LangText(txt::CtpShowOrderTradeMessage));
    btnClosePos->setText(LangText(txt::CtpClosePos));
    btnHelp->SetHint(0, LangText(txt::Help));
}

void TfrmCTPMain::ReloadAll()
{
    orderTbl_->Reload();
    comTradeTbl_->Reload();
    tradeTbl_->Reload();
    posTbl_->Reload();
    summaryTbl_->Reload();
    netPosTbl_->Reload();
}

void TfrmCTPMain::UpdateLanguage()
{
    SetCaptions();
    ShowStatus();
    // A status set by id is looked up again in the new language. One set as plain text has no id
    // and stays as it was written.
    if (statusTextId_ != txt::NoText)
        sbrCtpMain->SetPanelText(0, qm::gui::LangText(statusTextId_));
    orderTbl_->UpdateLanguage();
    comTradeTbl_->UpdateLanguage();
    tradeTbl_->UpdateLanguage();
    posTbl_->UpdateLanguage();
    summaryTbl_->UpdateLanguage();
    netPosTbl_->UpdateLanguage();
    // The rows are reloaded after the models have switched language, so texts inside the cells are
    // rendered anew as well.
    ReloadAll();
}

// Runs on each data-change poll, so it compares the login state with the one last shown and
// rebuilds the caption only when they differ.
void TfrmCTPMain::RefreshAll()
{
    // The caption follows the session across a login and a logout.
    if (CtpLoggedIn() != loggedInShown_)
        ShowStatus();
    orderTbl_->UpdateChanged();
    comTradeTbl_->Refresh();
    tradeTbl_->Refresh();
    posTbl_->UpdateChanged();
    posTbl_->RefreshIfDue();
    summaryTbl_->UpdateChanged();
    summaryTbl_->RefreshIfDue();
    netPosTbl_->UpdateChanged();
}

void TfrmCTPMain::ShowStatus()
{
    // Remembers the state this caption is built for; without it RefreshAll would rebuild the
    // caption on every poll after a login.
    loggedInShown_ = CtpLoggedIn();
    SetCaption(qm::gui::FromUtf8(CtpMainCaption()));
    btnHelp->update();
}

void TfrmCTPMain::SetStatusText(const QString& text)
{
    // Dropping the id keeps a later language change from replacing this text with an older one
    // from the table.
    statusTextId_ = txt::NoText;
    sbrCtpMain->SetPanelText(0, text);
}

void TfrmCTPMain::SetStatusText(TextId id)
{
    statusTextId_ = id;
    sbrCtpMain->SetPanelText(0, qm::gui::LangText(id));
}

QString TfrmCTPMain::StatusText() const
{
    return sbrCtpMain->PanelText(0);
}

void TfrmCTPMain::SaveDesktop(TRegIniFile& file, std::string_view section)
{
    SaveFormBounds(*this, file, section);
    // Saved from the box rather than from the store, so the choice is kept even when no store
    // exists.
    file.WriteBool(section, "ShowOrderTradeMsg", chkMsgPopup->isChecked());
}

void TfrmCTPMain::LoadDesktop(TRegIniFile& file, std::string_view section)
{
    LoadFormBounds(*this, file, section);
    TCtpDataLink* data = CtpData();
    // The file's value wins, then the store's current flag, then true. With no entry in the file
    // and a store flag of false, the box ends up clear.
    const bool show = file.ReadBool(section, "ShowOrderTradeMsg", data ? data->ShowOrderTradeMsg : true);
    // The store has to be set here as well: setChecked does not emit clicked, so chkMsgPopupClick
    // does not run for the change below.
    if (data)
        data->ShowOrderTradeMsg = show;
    chkMsgPopup->setChecked(show);
}

// The buttons carry no order logic of their own; the selection and what may be done with it are
// left to the model.
void TfrmCTPMain::btnDeleteOrderClick()
{
    orderTbl_->DeleteSelectedOrder();
}

void TfrmCTPMain::btnDeleteAllClick()
{
    orderTbl_->DeleteAllOrders();
}

void TfrmCTPMain::btnChangeOrderClick()
{
    orderTbl_->ChangeSelectedOrder();
}

void TfrmCTPMain::btnClosePosClick()
{
    posTbl_->ClosePosition();
}

// Passes the user's tick to the store at once. Without a store it stays in the box alone, from
// where SaveDesktop can still write it.
void TfrmCTPMain::chkMsgPopupClick()
{
    if (TCtpDataLink* data = CtpData())
        data->ShowOrderTradeMsg = chkMsgPopup->isChecked();
}
