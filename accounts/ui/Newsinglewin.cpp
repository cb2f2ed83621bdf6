/*
 * Builds and runs a one-window desk around the order ticket it inherits: the ticket at the left, a
 * web page or the quote grids at the right, and the account tables below. The constructor makes
 * the widgets, then the tables that draw into them, then reads the settings; InitWindow must
 * follow, since it sets up the grids, fills them and only then sizes the window. From there
 * PollDataChg carries changed account and price data into the tables and follows the ticket's
 * product in the right pane. quoteMode_ records what that pane shows, while currentUrl_ holds the
 * loaded address and customUrl_ the one kept in the settings.
 */
#include "accounts/ui/Newsinglewin.h"

#include "accounts/Posclose.h"
#include "accounts/Singlewin.h"
#include "accounts/ui/Accbox.h"
#include "accounts/ui/Balactions.h"
#include "accounts/ui/Combtradetbl.h"
#include "accounts/ui/Posclicks.h"
#include "accounts/ui/Summaryactions.h"
#include "accounts/ui/Tradelogtbl.h"
#include "base/registry/Reginifile.h"
#include "core/Codemask.h"
#include "core/Commonio.h"
#include "core/Options.h"
#include "core/Regini.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Ccyrate.h"
#include "links/Clicall.h"
#include "links/Clientacc.h"
#include "links/Clientlog.h"
#include "links/Pricedata.h"
#include "links/Pricereq.h"
#include "links/Pricetick.h"
#include "links/Pricewatch.h"
#include "links/Tccdata.h"
#include "links/Updateacc.h"
#include "orders/Neworderitem.h"
#include "orders/ui/Hotkeydialogs.h"
#include "orders/ui/Ordertbl.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Flowlayout.h"
#include "platform/gui/Grid.h"
#include "platform/gui/Guard.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Timer.h"
#include "platform/web/Navpolicy.h"
#include "platform/web/Webbrowser.h"
#include "prices/Detailgrids.h"
#include "services/Shareddlgs.h"
#include "services/Weblinks.h"
#include "services/Webopeners.h"
#include "session/Loginreq.h"
#include "shell/Datachg.h"
#include "shell/Singlemode.h"
#include "shell/Webpages.h"
#include "shell/ui/Mainwin.h"
#include "shell/ui/Windowfactory.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTime>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace qm::gui;

namespace {

// The design's sizes in pixels, from which the first splits are worked out: the ticket starts with
// 1022 - 692 = 330 of the width beside the price panel, and the upper part with 726 - 271 = 455 of
// the height above the account tables.
constexpr int kSingleDesignWidth = 1022;
constexpr int kSingleDesignHeight = 726;
constexpr int kSingleToolbarLow = 31;
constexpr int kSinglePricePanelWidth = 692;
constexpr int kSingleAccountPanelHeight = 271;
constexpr int kSingleSummaryWidth = 256;
constexpr int kSingleQuoteLeftWidth = 153;
constexpr int kSingleQuoteGridWidth = 297;
constexpr int kSingleTopRowHeight = 106;
constexpr int kSingleNewsHeight = 70;
constexpr const char* kSingleSection = "SingleWindow";
// The streaming page of users with the second web price page right.
constexpr int32_t kStreamingCategory = 10;
constexpr int32_t kSecondStreamingCategory = 18;
constexpr int32_t kTradeLogCategory = 9;

// A list that does not exist yet counts as unchanged, so the poll can run before the data has been
// created.
bool SingleListChanged(const TBaseUpdatedList* list)
{
    return list != nullptr && list->IsChanged();
}

// The caption is a starting text in Latin letters; SetCaptions later puts the chosen language's
// text on the buttons it lists. The row's layout decides the width, since only the height is fixed
// here.
QPushButton* ToolButton(QWidget* parent, QLayout* row, const char* name, const char* caption)
{
    auto* button = new QPushButton(QString::fromLatin1(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedHeight(kSingleToolbarLow);
    row->addWidget(button);
    return button;
}

// The ticket's place in the desk: where the desk is lower than the ticket
// (the smallest screen, with the account tables below), the ticket scrolls
// rather than being cut at the splitter. It asks for the ticket's whole
// width, but gives way to the price panel beside it, whose grids show
// whole: in a desk narrower than both (a main window kept at its login
// size) the ticket scrolls sideways too.
class TTicketScroll : public QScrollArea {
  public:
    explicit TTicketScroll(QWidget* parent) : QScrollArea(parent)
    {
        setObjectName(QStringLiteral("scrTicket"));
        setFrameShape(QFrame::NoFrame);
        // The ticket follows the size of the visible area but does not go below its own minimum,
        // and that is the point at which the scroll bars appear.
        setWidgetResizable(true);
    }
    // The vertical bar's width is added so that a ticket which has to scroll downwards does not
    // lose that width and start to scroll sideways as well. The ticket must have been set with
    // setWidget first, since widget() is used without a test.
    QSize sizeHint() const override
    {
        return widget()->sizeHint() + QSize(verticalScrollBar()->sizeHint().width(), 0);
    }
};

// The ticket left, the price panel right: the ticket is whole where the
// price panel leaves it the room, as the window opens and as it grows (the
// login's main window maximises it), and the price panel takes the rest. A
// split the user has made by the handle stands.
class TTicketSplit : public QSplitter {
  public:
    explicit TTicketSplit(QWidget* parent) : QSplitter(Qt::Horizontal, parent)
    {
        // Qt emits this signal when the handle is dragged, not when setSizes is called, so
        // GiveTicketItsWidth cannot set the flag by its own work. Once set, the flag stays for the
        // window's life.
        connect(this, &QSplitter::splitterMoved, this, [this] { movedByUser_ = true; });
    }
    void GiveTicketItsWidth()
    {
        // A resize can arrive while the splitter is still being filled; with fewer than two
        // children widget(1) would be null below.
        if (movedByUser_ || count() < 2)
            return;
        const int across = width() - handleWidth();
        const int priceLeast = widget(1)->minimumSizeHint().width();
        // The ticket gets what the price panel's minimum leaves, between nothing and its own hint.
        // With a minimum of 692 and a hint of 400, a width of 1200 gives the ticket 400 and the
        // prices 800; 1000 gives 308 and 692; 600 would leave -92, so the ticket gets 0 and the
        // prices all 600.
        const int ticketShown = std::clamp(across - priceLeast, 0, widget(0)->sizeHint().width());
        setSizes({ticketShown, across - ticketShown});
    }

  protected:
    void resizeEvent(QResizeEvent* event) override
    {
        // The base class must lay the children out for the new size first, since its own sharing
        // of the space would otherwise replace the split chosen here.
        QSplitter::resizeEvent(event);
        GiveTicketItsWidth();
    }

  private:
    bool movedByUser_ = false;
};

// Lays out every layout in `root`, the innermost first: rows the set-up has
// just shown count in the hints of the panels around them only once their
// own layouts have run, which would otherwise wait for the event loop.
void ActivateLayoutsWithin(QWidget* root)
{
    // findChildren lists a parent before its own children, so walking the list backwards reaches
    // the inner widgets first. The root comes last and must have a layout, because it is used
    // without a test.
    const QList<QWidget*> inner = root->findChildren<QWidget*>();
    for (auto it = inner.crbegin(); it != inner.crend(); ++it)
        if (QLayout* layout = (*it)->layout())
            layout->activate();
    root->layout()->activate();
}

// A grid of the price panel that is never narrower than its columns, which
// grow to what it shows (the latest trades' times, quantities and prices,
// the linked securities): the panel keeps it whole and the ticket beside it
// gives way.
void KeepColumnsWhole(qm::gui::Grid& grid)
{
    // The frame counts on both sides: with a frame of 1 and columns of 40, 60 and 50 the minimum
    // is 152, and a visible scroll bar 17 wide makes it 169. The minimum is set afresh on each
    // call, so it can also fall again when columns or the bar go. The function has to be called
    // again after the texts change.
    int columns = 2 * grid.frameWidth();
    for (int col = 0; col < grid.ColCount(); ++col)
        columns += grid.ColWidth(col);
    if (grid.verticalScrollBar()->isVisible())
        columns += grid.verticalScrollBar()->width();
    grid.setMinimumWidth(columns);
}

// Cuts a product code to its first 16 characters and leaves a shorter one whole. quoteProduct_ and
// webProduct_ are filled from codes cut this way, so the ticket's code has to be cut before it is
// compared with them; a longer one would otherwise look like a new product on each poll.
std::string Code16(const std::string& code)
{
    return code.substr(0, 16);
}

} // namespace

// Ties the window class to the desk's events. The set-up step runs InitWindow on the finished
// object, which is why the constructor leaves the filling and sizing to it. A desktop save writes
// the same settings section as closing the window does.
void TfrmNewSingleWin::Register()
{
    using namespace qm::wm;
    using W = TfrmNewSingleWin;
    RegisterWindowClass<W>({.setUp = [](Form& form) { static_cast<W&>(form).InitWindow(); }});
    AnswerAsAdvanceOrderTicket<W>();
    Answer<ApplyPreferencesEvent, W>([](W& w, ApplyPreferencesEvent&) { w.ApplyPreferences(); });
    Answer<TradeResetEvent, W>([](W& w, TradeResetEvent&) { w.RedrawTradeLog(); });
    Answer<RefreshWebPaneEvent, W>([](W& w, RefreshWebPaneEvent&) { w.RefreshWebPane(); });
    Answer<SaveDesktopEvent, W>([](W& w, SaveDesktopEvent&) { w.SaveSettings(); });
}

// The base constructor has already built the ticket in this form, so the work here is to move it
// aside and build the desk around it. The panels must be built before the tables, which take the
// grids as arguments, and the settings are read last so that they replace the starting values.
TfrmNewSingleWin::TfrmNewSingleWin(QWidget* owner) : TfrmNewOrderEntry(owner)
{
    setObjectName(QStringLiteral("frmNewSingleWin"));
    // The ticket's own layout moves into the left of the desk.
    auto* ticketArea = new QWidget(this);
    ticketArea->setObjectName(QStringLiteral("pnlTicket"));
    // The ticket's logo panel spans the whole desk above it.
    layout()->removeWidget(pnlLogo);
    // Qt takes the layout off the form and gives its widgets to ticketArea, which leaves the form
    // free for the root layout below. The logo panel had to leave the layout before this line, or
    // it would have moved into the ticket's scrolling area with the rest.
    ticketArea->setLayout(layout());
    // In single-window mode the ticket laid itself out as it lost its caption,
    // and its layout fixed the form to the ticket's size: the desk, maximised
    // or not, takes its sizes from its own layout.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(pnlLogo);
    desk_ = new QSplitter(Qt::Vertical, this);
    auto* top = new TTicketSplit(desk_);
    ticketAndPrice_ = top;
    ticketScroll_ = new TTicketScroll(top);
    ticketScroll_->setWidget(ticketArea);
    top->addWidget(ticketScroll_);
    auto* pnlPrice = new QWidget(top);
    pnlPrice->setObjectName(QStringLiteral("pnlPrice"));
    BuildPricePanel(pnlPrice);
    top->addWidget(pnlPrice);
    // Only the price panel has a stretch factor, so the room gained as the window grows goes there
    // by default; TTicketSplit then corrects the split on each resize.
    top->setStretchFactor(1, 1);
    top->setSizes({kSingleDesignWidth - kSinglePricePanelWidth, kSinglePricePanelWidth});
    auto* pnlAccInfo = new QWidget(desk_);
    pnlAccInfo->setObjectName(QStringLiteral("pnlAccInfo"));
    BuildAccountPanel(pnlAccInfo);
    desk_->addWidget(top);
    desk_->addWidget(pnlAccInfo);
    desk_->setSizes({kSingleDesignHeight - kSingleAccountPanelHeight, kSingleAccountPanelHeight});
    root->addWidget(desk_, 1);

    // The tables, in the order the window's grids need them.
    orderTbl_ = std::make_unique<TOrderTbl>(tblOrder, nullptr, nullptr, nullptr);
    comTradeTbl_ = std::make_unique<TComTradeTbl>(tblComTrade, nullptr);
    const std::pair<qm::gui::Grid*, TDetailGrid> quote[] = {{tblDetail, TDetailGrid::Detail},
                                                            {tblBidAsk, TDetailGrid::BidAsk},
                                                            {tblLast, TDetailGrid::Last},
                                                            {tblOrderQ, TDetailGrid::OrderQ},
                                                            {tblRelatedLink, TDetailGrid::Related}};
    // Each view stands in the slot numbered by its kind. InitWindow and RefreshQuoteGrids use all
    // the slots without testing for null, so a new kind needs a grid in this list too.
    for (const auto& [grid, kind] : quote)
        quoteViews_[size_t(kind)] = std::make_unique<TDetailGridView>(grid, kind);
    // The position, balance and summary grids get their texts through callbacks like this one,
    // with the model's column and row. The models outlive no call on their own: they are members,
    // and the callbacks reach them through this window.
    tblPos->OnGetCellText = [this](int col, int row) -> std::optional<QString> {
        return QString::fromStdString(posTbl_.Cell(col, row));
    };
    // The clicked row is noted in the model because the close button passes only posTbl_ to
    // ClosePosition. The second callback is deliberately empty.
    WireCellClicks(
        tblPos, [this](int, int row) { posTbl_.currentRow = row; }, [](int, int) {});
    tblBal->OnGetCellText = [this](int col, int row) -> std::optional<QString> {
        return QString::fromStdString(balTbl_.Cell(col, row));
    };
    WireBalanceActions(tblBal, balTbl_);
    tblMkt->OnGetCellText = [this](int col, int row) -> std::optional<QString> {
        return QString::fromStdString(summaryTbl_.Cell(col, row));
    };
    WireSummaryActions(tblMkt, summaryTbl_);
    // The desk starts with the browser in place and the quote panel hidden, though the mode
    // already says panel. LoadSettings may replace the mode, and ShowPage in InitWindow makes the
    // display agree with it; when no settings can be opened, the panel mode set here stands.
    SetQuotePanelVisible(false);
    quoteMode_ = kQuoteModePanel;
    orderTbl_->ApplyColors();
    comTradeTbl_->ApplyColors();
    for (qm::gui::Grid* grid : {tblPos, tblBal, tblMkt})
        ApplyAccountGridColors(grid, qm::gui::clBtnFace);
    for (auto& view : quoteViews_)
        view->SetFontSize(kMinGridFont);
    tmrClock = new Timer(this, 1000);
    // The timer only raises a flag, and the next poll writes the time. Several ticks between two
    // polls therefore cost one repaint.
    tmrClock->OnTimer = [this] { clockDue_ = true; };
    tmrClock->SetEnabled(true);
    ConnectToolbar();
    ShowLogoPanel(true);
    LoadSettings();
}

TfrmNewSingleWin::~TfrmNewSingleWin()
{
    // quoteProduct_ is filled exactly while this window holds a full price subscription for it, so
    // the last one has to be given back here.
    if (!quoteProduct_.empty())
        ReleasePrice(quoteProduct_.c_str(), kPriceKindFull);
    if (waitingWebClick_)
        ReleasePrice(webClickProduct_.c_str(), kPriceKindFull);
}

// --- Layout -------------------------------------------------------------------------------

void TfrmNewSingleWin::BuildPricePanel(QWidget* panel)
{
    // Stacks the toolbar, the browser and the quote panel in one column. The last two have the
    // same stretch, but SetQuotePanelVisible shows one and hides the other, so the visible one
    // takes all the height below the toolbar.
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    tbTools = new QWidget(panel);
    tbTools->setObjectName(QStringLiteral("tbTools"));
    auto* rows = new QVBoxLayout(tbTools);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(4);
    // The buttons take their captions' widths and go on in a further row
    // where the panel is narrower than all of them; the clock stays right.
    auto* first = new QHBoxLayout;
    first->setSpacing(0);
    auto* buttons = new QWidget(tbTools);
    buttons->setObjectName(QStringLiteral("pnlToolButtons"));
    auto* flow = new qm::gui::FlowLayout(buttons);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->setSpacing(0);
    btnSettings = ToolButton(buttons, flow, "btnSettings", "Settings");
    btnKeySettings = ToolButton(buttons, flow, "btnKeySettings", "ShortKey");
    btnOrderLog = ToolButton(buttons, flow, "btnOrderLog", "Order Log");
    btnTradeLog = ToolButton(buttons, flow, "btnTradeLog", "Trader Log");
    btnSetWeb = ToolButton(buttons, flow, "btnSetWeb", "Web Price");
    btnAastock = ToolButton(buttons, flow, "btnAastock", "AAStock");
    btnQuote = ToolButton(buttons, flow, "btnQuote", "Quote");
    btnHelp = ToolButton(buttons, flow, "btnHelp", "Help");
    btnLogout = ToolButton(buttons, flow, "btnLogout", "Log Out");
    btnDevice = ToolButton(buttons, flow, "btnDevice", "Device");
    first->addWidget(buttons, 1);
    lblTime = new QLabel(tbTools);
    lblTime->setObjectName(QStringLiteral("lblTime"));
    first->addWidget(lblTime, 0, Qt::AlignRight | Qt::AlignTop);
    rows->addLayout(first);
    pnlWebSettings = new QWidget(tbTools);
    auto* second = new QHBoxLayout(pnlWebSettings);
    second->setContentsMargins(19, 0, 0, 0);
    // The four buttons share one parent, and Qt lets only one radio button of a parent be checked
    // at a time. Giving one of them another parent would break the choice.
    rbtQQ = new QRadioButton(QStringLiteral("QQ"), pnlWebSettings);
    rbtAAstock = new QRadioButton(QStringLiteral("AAStock"), pnlWebSettings);
    rbtGoogle = new QRadioButton(QStringLiteral("Google"), pnlWebSettings);
    rbtCustom = new QRadioButton(QStringLiteral("Custom"), pnlWebSettings);
    for (QRadioButton* radio : {rbtQQ, rbtAAstock, rbtGoogle, rbtCustom})
        second->addWidget(radio);
    lblUrl = new QLabel(QStringLiteral("URL"), pnlWebSettings);
    second->addWidget(lblUrl);
    txtUrl = new QLineEdit(pnlWebSettings);
    txtUrl->setObjectName(QStringLiteral("txtUrl"));
    second->addWidget(txtUrl, 1);
    btnGo = new QPushButton(QStringLiteral("Go"), pnlWebSettings);
    btnGo->setObjectName(QStringLiteral("btnGo"));
    second->addWidget(btnGo);
    btnDefault = new QPushButton(QStringLiteral("Home"), pnlWebSettings);
    btnDefault->hide();
    second->addWidget(btnDefault);
    rows->addWidget(pnlWebSettings);
    pnlWebSettings->hide();
    // As high as its rows (for its width): the buttons' rows and the web
    // settings when shown; the panes below it take what the panel has beyond.
    column->addWidget(tbTools);
    CppWebBrowser1 = new qm::web::TCppWebBrowser(panel);
    CppWebBrowser1->setObjectName(QStringLiteral("CppWebBrowser1"));
    column->addWidget(CppWebBrowser1, 1);
    pnlQuote = new QWidget(panel);
    pnlQuote->setObjectName(QStringLiteral("pnlQuote"));
    BuildQuotePanel(pnlQuote);
    column->addWidget(pnlQuote, 1);
}

// Puts the code box and the detail grid at the left, the depth above the broker queue in the
// middle, the latest trades above the linked securities at the right, and the news across the
// bottom. The fixed widths of the code box, the detail grid and the depth are only a start:
// FitQuoteDetail and FitQuoteDepth widen them to their contents.
void TfrmNewSingleWin::BuildQuotePanel(QWidget* panel)
{
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    auto* details = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    txtCode = new QLineEdit(panel);
    txtCode->setObjectName(QStringLiteral("txtCode"));
    txtCode->setReadOnly(true);
    txtCode->setEnabled(false);
    txtCode->setFixedWidth(kSingleQuoteLeftWidth);
    left->addWidget(txtCode);
    tblDetail = new qm::gui::Grid(panel);
    tblDetail->setFixedWidth(kSingleQuoteLeftWidth);
    left->addWidget(tblDetail, 1);
    details->addLayout(left);
    auto* right = new QVBoxLayout;
    auto* topRow = new QHBoxLayout;
    tblBidAsk = new qm::gui::Grid(panel);
    tblBidAsk->setFixedWidth(kSingleQuoteGridWidth);
    tblLast = new qm::gui::Grid(panel);
    topRow->addWidget(tblBidAsk);
    topRow->addWidget(tblLast, 1);
    // A layout cannot be given a fixed height, so the top row gets a widget of its own to hold it
    // at 106 while the row below takes the remaining height.
    auto* topHolder = new QWidget(panel);
    topHolder->setLayout(topRow);
    topRow->setContentsMargins(0, 0, 0, 0);
    topHolder->setFixedHeight(kSingleTopRowHeight);
    right->addWidget(topHolder);
    auto* bottomRow = new QHBoxLayout;
    tblOrderQ = new qm::gui::Grid(panel);
    tblOrderQ->setFixedWidth(kSingleQuoteGridWidth);
    tblRelatedLink = new qm::gui::Grid(panel);
    bottomRow->addWidget(tblOrderQ);
    bottomRow->addWidget(tblRelatedLink, 1);
    right->addLayout(bottomRow, 1);
    details->addLayout(right, 1);
    column->addLayout(details, 1);
    lbNewsMsg = new QListWidget(panel);
    lbNewsMsg->setObjectName(QStringLiteral("lbNewsMsg"));
    lbNewsMsg->setFixedHeight(kSingleNewsHeight);
    column->addWidget(lbNewsMsg);
    const std::pair<qm::gui::Grid*, const char*> names[] = {{tblDetail, "tblDetail"},
                                                            {tblBidAsk, "tblBidAsk"},
                                                            {tblLast, "tblLast"},
                                                            {tblOrderQ, "tblOrderQ"},
                                                            {tblRelatedLink, "tblRelatedLink"}};
    for (const auto& [grid, name] : names)
        grid->setObjectName(QString::fromLatin1(name));
}

// Builds the summary grid at the left and four tabs at the right. The tabs and the order buttons
// have no texts yet; SetCaptions gives them theirs, and runs again when the language changes.
void TfrmNewSingleWin::BuildAccountPanel(QWidget* panel)
{
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Horizontal, panel);
    tblMkt = NewAccountGrid(split);
    tblMkt->setObjectName(QStringLiteral("tblMkt"));
    split->addWidget(tblMkt);
    pgcAccInfo = new QTabWidget(split);
    pgcAccInfo->setObjectName(QStringLiteral("pgcAccInfo"));
    split->addWidget(pgcAccInfo);
    // The summary starts with 256 and the tabs with 1022 - 256 = 766; the splitter scales both to
    // the real width.
    split->setSizes({kSingleSummaryWidth, kSingleDesignWidth - kSingleSummaryWidth});
    row->addWidget(split);

    auto* tabOrder = new QWidget(pgcAccInfo);
    auto* orderColumn = new QVBoxLayout(tabOrder);
    orderColumn->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QHBoxLayout;
    const auto orderButton = [tabOrder, buttons](const char* name) {
        auto* button = new QPushButton(tabOrder);
        button->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(button);
        return button;
    };
    btnDeleteOrder = orderButton("btnDeleteOrder");
    btnActivateOrder = orderButton("btnActivateOrder");
    btnInactivateOrder = orderButton("btnInactivateOrder");
    btnDeleteAll = orderButton("btnDeleteAll");
    btnActivateAll = orderButton("btnActivateAll");
    btnInactivateAll = orderButton("btnInactivateAll");
    buttons->addStretch();
    orderColumn->addLayout(buttons);
    auto* orderSplit = new QSplitter(Qt::Vertical, tabOrder);
    tblOrder = NewAccountGrid(orderSplit);
    tblOrder->setObjectName(QStringLiteral("tblOrder"));
    tblComTrade = NewAccountGrid(orderSplit);
    tblComTrade->setObjectName(QStringLiteral("tblComTrade"));
    orderSplit->addWidget(tblOrder);
    orderSplit->addWidget(tblComTrade);
    orderColumn->addWidget(orderSplit, 1);

    auto* tabPos = new QWidget(pgcAccInfo);
    auto* posColumn = new QVBoxLayout(tabPos);
    posColumn->setContentsMargins(0, 0, 0, 0);
    btnClosePosition = new QPushButton(tabPos);
    btnClosePosition->setObjectName(QStringLiteral("btnClosePosition"));
    posColumn->addWidget(btnClosePosition, 0, Qt::AlignLeft);
    tblPos = NewAccountGrid(tabPos);
    tblPos->setObjectName(QStringLiteral("tblPos"));
    posColumn->addWidget(tblPos, 1);

    tabTrade = new TTradeLogTab(pgcAccInfo);
    tabTrade->setObjectName(QStringLiteral("tabTrade"));
    auto* tabBal = new QWidget(pgcAccInfo);
    tblBal = NewAccountGrid(tabBal);
    tblBal->setObjectName(QStringLiteral("tblBal"));
    auto* balColumn = new QVBoxLayout(tabBal);
    balColumn->setContentsMargins(0, 0, 0, 0);
    balColumn->addWidget(tblBal);
    // The order of this list fixes the tab numbers that SetCaptions uses: 0 orders, 1 positions, 2
    // trades, 3 cash. Moving a tab here means moving its caption there.
    for (QWidget* tab : {tabOrder, tabPos, static_cast<QWidget*>(tabTrade), tabBal})
        pgcAccInfo->addTab(tab, QString());

    popOrder = new qm::gui::PopupMenu(this);
    // orderTbl_ is still empty at this point, since the constructor creates it after the panels.
    // popupOrderNo_ gets its value from OpenOrderPopup each time the menu opens.
    const TOrderNoItems items = AddOrderNoItems(popOrder, orderTbl_, popupOrderNo_);
    mnuChangeOrder = items.change;
    mnuDeleteOrder = items.remove;
    mnuActivateOrder = items.activate;
    mnuInactivateOrder = items.inactivate;
    popOrder->OnPopup = [this] { OpenOrderPopup(); };
}

void TfrmNewSingleWin::ConnectToolbar()
{
    // Connects a button to an action that runs inside RunGuarded. The signal is clicked and not
    // toggled, so checking a radio button from code starts nothing.
    const auto on = [this](QAbstractButton* button, std::function<void()> action) {
        connect(button, &QAbstractButton::clicked, this,
                [action = std::move(action)] { RunGuarded(action); });
    };
    on(btnSettings, [] { qm::wm::ShowPreferences(); });
    on(btnKeySettings, [this] { HotKeyDialogs->ExecuteHotKeySettings(HotKeys()); });
    on(btnOrderLog, [] {
        if (ClientAcc.AccNo[0] != '\0')
            OpenAllOrderLog(LoginSession.userId, qm::CodeText(ClientAcc.AccNo).c_str());
    });
    on(btnTradeLog, [this] { OpenTradeLog(); });
    // The browser is brought up first, then the address is worked out and loaded. With a provider
    // chosen the address is built for the ticket's present product; with Custom it stays the one
    // last typed or read from the settings.
    on(btnSetWeb, [this] {
        SetQuotePanelVisible(false);
        UpdateWebModeUrl();
        ShowCustomUrl();
    });
    on(btnAastock, [this] {
        SetQuotePanelVisible(false);
        ShowStreamingPage();
    });
    on(btnQuote, [this] { SetQuotePanelVisible(true); });
    on(btnHelp, [] { OpenWebHelp("help=00000000"); });
    on(btnLogout, [this] { LogOut(); });
    on(btnDevice, [] { (void)qm::wm::OpenWindow("TfrmDeviceList"); });
    // The mode is read from the radio buttons before the typed address is taken, so the typed
    // address is the one that stays in customUrl_. EnableUrlInput leaves this button usable only
    // while Custom is checked.
    on(btnGo, [this] {
        UpdateWebModeUrl();
        GoToTypedUrl();
        quoteMode_ = kQuoteModeWeb;
    });
    connect(txtUrl, &QLineEdit::returnPressed, this, [this] {
        RunGuarded([this] {
            GoToTypedUrl();
            quoteMode_ = kQuoteModeWeb;
        });
    });
    on(btnDefault, [this] {
        currentUrl_ = kSingleDefaultCustomUrl;
        NavigateCurrentUrl();
        quoteMode_ = kQuoteModeWeb;
    });
    // Choosing a provider loads its page at once. Custom, connected below, only opens the address
    // box, because there is nothing new to load until the user has typed an address.
    for (QRadioButton* radio : {rbtQQ, rbtAAstock, rbtGoogle})
        on(radio, [this] {
            EnableUrlInput();
            SetQuotePanelVisible(false);
            UpdateWebModeUrl();
            ShowCustomUrl();
        });
    on(rbtCustom, [this] { EnableUrlInput(); });
    auto* setWebMenu = new qm::gui::PopupMenu(this);
    AddMenuItem(setWebMenu, LangText(txt::SetWeb), [this] { ToggleWebSettings(); });
    // With this policy Qt turns a right click into the signal connected below instead of handling
    // it itself. The signal's point is relative to the button and has to be mapped to the screen
    // for the menu.
    btnSetWeb->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(btnSetWeb, &QWidget::customContextMenuRequested, this,
            [this, setWebMenu](const QPoint& at) { setWebMenu->Popup(btnSetWeb->mapToGlobal(at)); });
    const std::pair<QPushButton*, std::function<void()>> orders[] = {
        {btnDeleteOrder, [this] { orderTbl_->DeleteSelectedOrders(); }},
        {btnActivateOrder, [this] { orderTbl_->ActivateSelectedOrders(); }},
        {btnInactivateOrder, [this] { orderTbl_->InactivateSelectedOrders(); }},
        {btnDeleteAll, [this] { orderTbl_->DeleteAllOrders(); }},
        {btnActivateAll, [this] { orderTbl_->ActivateAllOrders(); }},
        {btnInactivateAll, [this] { orderTbl_->InactivateAllOrders(); }},
        {btnClosePosition, [this] { ClosePosition(posTbl_); }},
    };
    for (const auto& [button, action] : orders)
        on(button, action);
    // A loaded page can pass a product to the ticket by changing its status text or its title.
    // Both go through one handler together with the page's present address, which HandOverFromPage
    // checks before it uses the text.
    const auto handOver = [this](const std::string& text) {
        HandOverFromPage(text, CppWebBrowser1->LocationURL());
    };
    CppWebBrowser1->OnStatusTextChange = handOver;
    CppWebBrowser1->OnTitleChange = handOver;
}

// --- Entry points ---------------------------------------------------------------------------

void TfrmNewSingleWin::InitWindow()
{
    // The order matters: the ticket first, then the columns of each grid, then the column widths,
    // then captions and data, then the page that is shown. SizeToTicket comes last because it
    // measures what all of these have put into the window.
    TfrmNewOrderEntry::InitWindow();
    orderTbl_->SetupGrid();
    orderTbl_->SetPopupMenus(nullptr, popOrder);
    posTbl_.SetupGrid();
    balTbl_.SetupGrid();
    summaryTbl_.SetupGrid();
    tabTrade->Table().SetupGrid();
    comTradeTbl_->SetupGrid();
    for (auto& view : quoteViews_)
        view->Setup();
    // The tables' titles are short in Chinese while names, prices and times
    // arrive after the window is laid out: their columns grow to whatever
    // they show. The detail grid starts from its titles.
    RefreshQuoteGrids();
    tblDetail->AutoSizeColumns(true, WindowOptions.AutoColumnPadding);
    // The depth starts spread over the design's width, bids left, asks right.
    const std::vector<int32_t> depthWidths =
        BidAskColumnWidths(kSingleQuoteGridWidth - 2 * tblBidAsk->frameWidth());
    for (int col = 0; col < tblBidAsk->ColCount() && col < int(depthWidths.size()); ++col)
        tblBidAsk->SetColWidth(col, depthWidths[size_t(col)]);
    // The broker queue's eight columns share the grid's width, bids left and
    // asks right, leaving room for the scroll bar a short grid shows.
    const int queueWidth = kSingleQuoteGridWidth - 2 * tblOrderQ->frameWidth() -
                           tblOrderQ->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, tblOrderQ);
    // Whole pixels are shared out. With a frame of 1 and a scroll bar of 17 the grid has 297 - 2 -
    // 17 = 278, which gives eight columns 34 each and leaves 6 over. A grid without columns skips
    // the loop, so nothing is divided by zero.
    for (int col = 0; col < tblOrderQ->ColCount(); ++col)
        tblOrderQ->SetColWidth(col, queueWidth / tblOrderQ->ColCount());
    // The latest trades and the linked securities start from their titles,
    // and ask no more room than that before the ticket is given its width.
    for (qm::gui::Grid* grid : {tblLast, tblRelatedLink}) {
        grid->AutoSizeColumns(true, WindowOptions.AutoColumnPadding);
        KeepColumnsWhole(*grid);
    }
    // The broker queue is left out of this list and keeps the equal shares set above.
    for (qm::gui::Grid* grid : {tblOrder, tblComTrade, tblDetail, tblBidAsk, tblLast, tblRelatedLink})
        grid->SetColumnsGrowToTexts(WindowOptions.AutoColumnPadding);
    UpdateLanguage();
    AccountLoaded();
    ApplyRights();
    CheckWebModeRadio();
    RefreshWebPane();
    ShowPage();
    SizeToTicket();
}

// Once, as the window opens with the ticket's rows in (a desktop restores
// its own size afterwards): the price panel and the toolbar show whole and
// the desk is never smaller, but for the main window's area, since a child's
// minimum sets the area's and would push the main window past the screen.
// It opens tall and wide enough for the whole ticket above the account
// tables and beside the price panel where the area has the room; in a
// smaller area the ticket scrolls.
void TfrmNewSingleWin::SizeToTicket()
{
    // The hints below are only right once the inner layouts have run, so they are brought up to
    // date before anything is measured.
    ActivateLayoutsWithin(this);
    QSize least = minimumSizeHint();
    // The upper part opens at least as high as in the design, 726 - 271 = 455, even when the
    // ticket asks for less.
    const int ticketHeight =
        std::max(ticketScroll_->sizeHint().height(), kSingleDesignHeight - kSingleAccountPanelHeight);
    const int ticketWidth = ticketScroll_->sizeHint().width();
    const int priceLeast = ticketAndPrice_->widget(1)->minimumSizeHint().width();
    // Above the desk stands the logo panel, whose fixed height its hint leaves out.
    const int aboveDesk = height() - desk_->height();
    const int besideDesk = width() - ticketAndPrice_->width();
    // With nothing beside the desk, a ticket of 380, a handle of 5 and a price panel of 692, the
    // whole width is 1077 and replaces the design's 1022. A narrower sum leaves the design's width
    // in force.
    const int wholeWidth = besideDesk + ticketWidth + ticketAndPrice_->handleWidth() + priceLeast;
    const int wholeHeight = aboveDesk + ticketHeight + desk_->handleWidth() + kSingleAccountPanelHeight;
    QSize opening = QSize(std::max(kSingleDesignWidth, wholeWidth), wholeHeight).expandedTo(least);
    if (QMdiArea* area = qm::gui::MdiArea()) {
        const int frame = area->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, area);
        const int title = area->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, area);
        // What a child window can use inside the area once its frame and title are taken off: an
        // area of 1000 by 700 with a frame of 4 and a title of 25 leaves 992 by 667. The minimum
        // is cut to this room before the opening size is raised to it, so the opening size cannot
        // leave the room again.
        const QSize room = area->viewport()->size() - QSize(2 * frame, 2 * frame + title);
        least = least.boundedTo(room);
        opening = opening.boundedTo(room).expandedTo(least);
    }
    setMinimumSize(least);
    SetClientSize(opening.width(), opening.height());
    // The desk must have its new height before it is split below; without this call the split
    // would be worked out from the old one.
    layout()->activate();
    // The account tables keep their height; the ticket takes the rest.
    desk_->setSizes({std::max(0, desk_->height() - desk_->handleWidth() - kSingleAccountPanelHeight),
                     kSingleAccountPanelHeight});
    // The cast holds because the constructor puts a TTicketSplit into ticketAndPrice_. The split
    // is made again here since the window now has its final width.
    static_cast<TTicketSplit*>(ticketAndPrice_)->GiveTicketItsWidth();
    KeepInsideArea();
}

void TfrmNewSingleWin::ApplyRights()
{
    // Quote and streaming stay visible but cannot be pressed without their rights, while the
    // device button is hidden unless the user has one of its two rights. InitWindow calls this
    // once, so the rights have to be known by then.
    btnQuote->setEnabled(HasRight(Right::PriceDetail));
    btnAastock->setEnabled(HasRight(Right::WebPrice));
    btnDevice->setVisible(HasRight(Right::BusinessDate) || HasRight(Right::DeviceSecurity));
}

void TfrmNewSingleWin::PollDataChg()
{
    // One pass over everything that may have changed. The change marks are gathered before a table
    // is touched, and SinglePollSteps turns them into the tables to update, since one list can
    // matter to several of them.
    TSinglePollChanges changed;
    changed.sentOrders = SingleListChanged(SentOrderList.get());
    changed.accountOrders = SingleListChanged(ClientAcc.AccOrderList.get());
    changed.positions = SingleListChanged(ClientAcc.AccPosList.get());
    changed.balances = SingleListChanged(ClientAcc.AccBalList.get());
    changed.rates = SingleListChanged(CcyRateList.get());
    // The tests run from left to right, so row 0 is asked for only when the list exists and has a
    // row.
    changed.accountInfo = ClientAcc.AccInfoList && ClientAcc.AccInfoList->Count() > 0 &&
                          ClientAcc.AccInfoList->IsUpdated(0) > 0;
    changed.accountControl = AccountControlChanged;
    changed.doneTrades = SingleListChanged(TradeLogList.get());
    const TSinglePollSteps steps = SinglePollSteps(changed);
    // Collects whether the balance or summary rows need drawing, so that ShowModelGrids runs at
    // most once in this part of the pass, however many of the steps changed them.
    bool grids = false;
    if (steps.orders)
        orderTbl_->RefreshChanged();
    if (steps.positions)
        posTbl_.UpdateChanged();
    if (steps.balances)
        grids |= balTbl_.UpdateChanged();
    if (steps.summary) {
        summaryTbl_.Refresh();
        grids = true;
    }
    if (steps.doneTrades)
        tabTrade->Table().UpdateChanged();
    // The price edge: the first complete product list repaints every table.
    if (ProductDataComplete != 0 && !priceReadySeen_) {
        ApplyDisplaySettings();
        priceReadySeen_ = true;
    } else if (ProductDataComplete == 0) {
        // The mark is cleared as soon as the product data is incomplete again. Readings of 0, 1,
        // 1, 0, 1 therefore repaint everything twice, at the second and at the last.
        priceReadySeen_ = false;
    }
    // A moved price changes the values of the positions and the summary even when neither list has
    // changed, so both are brought up to date here as well.
    if (SingleListChanged(PriceList.get())) {
        summaryTbl_.PriceChanged();
        posTbl_.UpdateChanged();
        grids = true;
    }
    tabTrade->Table().Poll();
    comTradeTbl_->Poll();
    // The trades' product names are filled in once their products load: the
    // grid shows them, and its columns grow to them.
    if (SingleListChanged(CompanyTradeList.get()))
        tblComTrade->RepaintAll();
    ShowPositionRows(posTbl_, tblPos, false);
    if (grids)
        ShowModelGrids();
    // The ticket polls before its product code is read below, so a product it changes in this call
    // is followed in the same pass.
    TfrmNewOrderEntry::PollDataChg();
    // With the quote panel up, a changed product moves the subscription, and new data for the same
    // product only redraws the grids. While the panel is hidden its product is not followed; the
    // first poll after it is shown again catches up.
    if (quotePanelShown_) {
        if (Code16(CurProdCode()) != quoteProduct_)
            SetQuoteProduct(CurProdCode());
        else if (!quoteProduct_.empty() && ProductUpdated(quoteProduct_))
            RefreshQuoteGrids();
        AppendNewsLines(lbNewsMsg, true);
    } else if (quoteMode_ == kQuoteModeWeb && webMode_ != kWebModeCustom &&
               webProduct_ != Code16(CurProdCode())) {
        // A provider's page is loaded again only when the ticket's product differs from
        // webProduct_, which UpdateWebModeUrl sets; without that comparison each poll would reload
        // the page. An address typed by the user does not depend on the product and is left alone.
        UpdateWebModeUrl();
        ShowCustomUrl();
    }
    // The second half of a hand-over from a page whose product was not known at the time.
    if (waitingWebClick_ && ProductUpdated(webClickProduct_))
        FinishWebHandOver();
    if (clockDue_) {
        clockDue_ = false;
        lblTime->setText(QTime::currentTime().toString());
    }
}

void TfrmNewSingleWin::AccountLoaded()
{
    // The web pane is tried again here because, for a user who is not an administrator, the logo
    // page waits until the account's information has loaded.
    TfrmNewOrderEntry::AccountLoaded();
    RefreshWebPane();
    RefreshAllTables();
}

void TfrmNewSingleWin::PriceReadyUpdate()
{
    TfrmNewOrderEntry::PriceReadyUpdate();
    RefreshAllTables();
    TfrmNewOrderEntry::UpdateControls();
}

void TfrmNewSingleWin::UpdateLanguage()
{
    // Captions and column titles are set before ApplyDisplaySettings draws the rows again. The
    // ticket's own texts come last, through the base class.
    SetCaptions();
    orderTbl_->SetCaptions();
    posTbl_.SetupGrid();
    tabTrade->Table().UpdateLanguage();
    comTradeTbl_->UpdateLanguage();
    RefreshQuoteGrids();
    ApplyDisplaySettings();
    TfrmNewOrderEntry::UpdateLanguage();
}

void TfrmNewSingleWin::ApplyDisplaySettings()
{
    // Refreshes each table in full, where the poll updates only what has changed. Use it when
    // something outside the data changes how rows look, such as the language, the preferences or
    // the arrival of the product list.
    orderTbl_->RefreshAll();
    posTbl_.Refresh();
    balTbl_.Refresh();
    summaryTbl_.Refresh();
    tabTrade->Table().Refresh();
    comTradeTbl_->Refresh();
    ShowPositionRows(posTbl_, tblPos, true);
    ShowModelGrids();
}

void TfrmNewSingleWin::ApplyPreferences()
{
    UpdateLanguage();
    TfrmNewOrderEntry::UpdateControls();
}

void TfrmNewSingleWin::RedrawTradeLog()
{
    tabTrade->Table().Refresh();
}

void TfrmNewSingleWin::RefreshAllTables()
{
    ApplyDisplaySettings();
    if (quotePanelShown_)
        RefreshQuoteGrids();
}

void TfrmNewSingleWin::ShowModelGrids()
{
    // The row counts come from the models, so these must have been refreshed before this is
    // called.
    ShowAccountRows(tblBal, balTbl_.DataRowCount(), static_cast<int32_t>(balTbl_.Columns().size()));
    ShowSummaryRows(tblMkt, summaryTbl_);
}

void TfrmNewSingleWin::SetCaptions()
{
    pgcAccInfo->setTabText(0, LangText(txt::Order));
    pgcAccInfo->setTabText(1, LangText(txt::Position));
    pgcAccInfo->setTabText(2, LangText(txt::ClearTrade));
    pgcAccInfo->setTabText(3, LangText(txt::Cash));
    const std::pair<QAction*, TextId> items[] = {{mnuChangeOrder, txt::AccountInfoChangeOrder},
                                                 {mnuDeleteOrder, txt::AccountInfoDeleteOrder},
                                                 {mnuActivateOrder, txt::AccountInfoActivateOrder},
                                                 {mnuInactivateOrder, txt::AccountInfoInactivateOrder}};
    for (const auto& [item, id] : items)
        item->setText(LangText(id));
    const std::pair<QAbstractButton*, TextId> buttons[] = {
        {btnDeleteOrder, txt::AccountInfoDelete},
        {btnActivateOrder, txt::Activate},
        {btnInactivateOrder, txt::Inactivate},
        {btnDeleteAll, txt::DeleteAll},
        {btnActivateAll, txt::ActivateAll},
        {btnInactivateAll, txt::InactivateAll},
        {btnClosePosition, txt::ClosePosition},
        {btnSettings, txt::Settings},
        {btnOrderLog, txt::OrderLogButton},
        {btnTradeLog, txt::TradeLog},
        {btnHelp, txt::HelpButton},
        {btnLogout, txt::LogoutButton},
        {btnSetWeb, txt::WebPriceButton},
        {btnQuote, txt::Quote},
        {btnAastock, txt::Streaming},
        {btnDevice, txt::Device},
    };
    for (const auto& [button, id] : buttons)
        button->setText(LangText(id));
    lblTime->setText(QTime::currentTime().toString());
}

// --- Quote area -----------------------------------------------------------------------------

void TfrmNewSingleWin::SetQuotePanelVisible(bool visible)
{
    // Showing the panel also records it as the mode. Hiding it leaves the mode alone, and
    // ShowCustomUrl or ShowStreamingPage sets it when they load a page. The quote product's
    // subscription is kept while the panel is hidden and ends when the product changes or the
    // window goes.
    quotePanelShown_ = visible;
    pnlQuote->setVisible(visible);
    CppWebBrowser1->setVisible(!visible);
    if (visible)
        quoteMode_ = kQuoteModePanel;
}

void TfrmNewSingleWin::ShowPage()
{
    // Puts the mode read from the settings on the screen. The two web modes need not hide the
    // quote panel, because the constructor has left the browser showing.
    switch (quoteMode_) {
    case kQuoteModeWeb:
        ShowCustomUrl();
        break;
    case kQuoteModeStreaming:
        ShowStreamingPage();
        break;
    case kQuoteModePanel:
        SetQuotePanelVisible(true);
        break;
    default:
        break;
    }
}

void TfrmNewSingleWin::ShowCustomUrl()
{
    // With no address the present page and mode stay as they are.
    if (customUrl_.empty())
        return;
    currentUrl_ = customUrl_;
    NavigateCurrentUrl();
    quoteMode_ = kQuoteModeWeb;
}

void TfrmNewSingleWin::NavigateCurrentUrl()
{
    // At most the first 2000 characters are passed to the browser, while currentUrl_ keeps the
    // whole address for the check in HandOverFromPage.
    if (!currentUrl_.empty())
        CppWebBrowser1->Navigate(currentUrl_.substr(0, 2000));
}

void TfrmNewSingleWin::GoToTypedUrl()
{
    // Blanks around the typed address are dropped, and an empty box changes nothing. Both
    // addresses are set, so that the page loads now and is also the one saved with the settings.
    const std::string typed = txtUrl->text().trimmed().toStdString();
    if (typed.empty())
        return;
    currentUrl_ = customUrl_ = typed;
    NavigateCurrentUrl();
}

void TfrmNewSingleWin::ShowStreamingPage()
{
    // Nothing happens without a login or without a link for the streaming page, and the mode then
    // keeps its value. The right to the second price page only changes which link the address is
    // built from.
    if (!IsUserLoggedIn() || WebLink(kStreamingCategory).empty())
        return;
    const int32_t category =
        HasRight(Right::SecondWebPricePage) ? kSecondStreamingCategory : kStreamingCategory;
    const std::string address =
        SingleStreamingAddress(WebLink(category), WebSessionValues(), EncodedSsoToken());
    if (!address.empty()) {
        currentUrl_ = address;
        // The address is built from the session's values and a token, so the log gets a masked
        // copy.
        DebugPrint("Aastock:%s", MaskWebSecrets(address).c_str());
        NavigateCurrentUrl();
    }
    quoteMode_ = kQuoteModeStreaming;
}

void TfrmNewSingleWin::UpdateWebModeUrl()
{
    // Reads the chosen provider from the buttons; with none of the first three checked it is
    // Custom. For a provider, customUrl_ is replaced by the address for the ticket's product, and
    // webProduct_ remembers that product for the poll. Custom returns early so that the user's own
    // address survives.
    webMode_ = rbtQQ->isChecked()        ? kWebModeQQ
               : rbtAAstock->isChecked() ? kWebModeAAStock
               : rbtGoogle->isChecked()  ? kWebModeGoogle
                                         : kWebModeCustom;
    if (webMode_ == kWebModeCustom)
        return;
    webProduct_ = Code16(CurProdCode());
    customUrl_ =
        SingleProviderQuoteAddress(ProviderQuoteHost(), webMode_, webProduct_, WebSessionValues().language);
}

void TfrmNewSingleWin::ToggleWebSettings()
{
    // isHidden asks only about the row itself, so the answer is right even while a parent is not
    // on screen. The radio buttons are set before EnableUrlInput, which reads them to decide
    // whether an address can be typed.
    if (pnlWebSettings->isHidden()) {
        CheckWebModeRadio();
        EnableUrlInput();
        pnlWebSettings->show();
    } else {
        pnlWebSettings->hide();
    }
    if (!customUrl_.empty())
        txtUrl->setText(QString::fromStdString(customUrl_));
    SetQuotePanelVisible(false);
}

void TfrmNewSingleWin::EnableUrlInput()
{
    const bool custom = rbtCustom->isChecked();
    for (QWidget* control :
         {static_cast<QWidget*>(txtUrl), static_cast<QWidget*>(btnGo), static_cast<QWidget*>(lblUrl)})
        control->setEnabled(custom);
}

void TfrmNewSingleWin::CheckWebModeRadio()
{
    // The place in this array is the mode's number, so its order must follow the values of the web
    // modes: a mode of 2 checks the third button. Checking a button from code emits no click, so
    // no page is loaded by this.
    QRadioButton* radios[] = {rbtQQ, rbtAAstock, rbtGoogle, rbtCustom};
    for (int32_t mode = 0; mode < 4; ++mode)
        radios[mode]->setChecked(mode == webMode_);
}

void TfrmNewSingleWin::SetQuoteProduct(const std::string& code)
{
    // The ticket's placeholder tabs ("1" to "5") name no product to quote.
    const std::string next = IsRealProduct(Code16(code).c_str()) ? Code16(code) : std::string();
    // The old product is given back and the new one stored before it is subscribed, so
    // quoteProduct_ names what the window holds. An empty code on either side skips its step:
    // going from no product to a real one only subscribes, and the reverse only releases.
    if (!quoteProduct_.empty())
        ReleasePrice(quoteProduct_.c_str(), kPriceKindFull);
    quoteProduct_ = next;
    if (!quoteProduct_.empty())
        SubscribePrice(quoteProduct_.c_str(), kPriceKindFull);
    txtCode->setText(QString::fromStdString(quoteProduct_));
    RefreshQuoteGrids();
}

void TfrmNewSingleWin::RefreshQuoteGrids()
{
    // The product is looked up once and handed to all the views, so the five grids show the same
    // state. The widths are fitted afterwards, because the columns may have grown to the new
    // texts.
    const TShownProduct shown = ShownProduct(quoteProduct_);
    for (auto& view : quoteViews_)
        ShowDetailGrid(*view, shown, false);
    MergeDetailGridHeads(tblLast, tblOrderQ, tblRelatedLink);
    FitQuoteDetail();
    FitQuoteDepth();
    for (qm::gui::Grid* grid : {tblLast, tblRelatedLink})
        KeepColumnsWhole(*grid);
}

// The detail grid and the code above it are as wide as its titles and values
// (never narrower than the design's column); room beyond them goes to the
// values, which stand at the right edge.
void TfrmNewSingleWin::FitQuoteDetail()
{
    if (tblDetail->ColCount() < 2)
        return;
    const int frame = 2 * tblDetail->frameWidth();
    // With a frame of 2 in all and columns of 60 and 70 the sum is 132, so the width stays 153 and
    // the value column is stretched to 153 - 2 - 60 = 91. With a value column of 120 the sum of
    // 182 wins and the column keeps its 120. A second call with the same texts gives the same
    // widths.
    const int width =
        std::max(kSingleQuoteLeftWidth, frame + tblDetail->ColWidth(0) + tblDetail->ColWidth(1));
    tblDetail->SetColWidth(1, width - frame - tblDetail->ColWidth(0));
    tblDetail->setFixedWidth(width);
    txtCode->setFixedWidth(width);
}

// The depth grid is as wide as its columns, which grow to the orders,
// quantities and prices they show, and never narrower than the design's.
void TfrmNewSingleWin::FitQuoteDepth()
{
    // Columns of 310 in all with a frame of 1 on each side make the grid 312 wide; with 280 the
    // sum is 282 and the design's 297 holds.
    int columns = 0;
    for (int col = 0; col < tblBidAsk->ColCount(); ++col)
        columns += tblBidAsk->ColWidth(col);
    tblBidAsk->setFixedWidth(std::max(kSingleQuoteGridWidth, 2 * tblBidAsk->frameWidth() + columns));
}

// --- Web pages ------------------------------------------------------------------------------

void TfrmNewSingleWin::RefreshWebPane()
{
    // The logo page is loaded once in the window's life, though InitWindow, AccountLoaded and the
    // refresh event all call this. An administrator need not wait for the account's information,
    // other users must. When no address can be built the panel is hidden and logoLoaded_ stays
    // false, so a later call tries again.
    if (logoLoaded_ || (!HasRight(Right::Administrator) && !AccLoadFlags.info))
        return;
    const std::string address = SingleLogoAddress(
        LogoPageLink(), WebSessionValues(), HasRight(Right::Administrator), CurrentAccountAeId(), false);
    if (address.empty()) {
        pnlLogo->hide();
        return;
    }
    // The browser is made only when there is a page to show, and one left by an earlier call is
    // used again.
    if (!webLogo) {
        webLogo = new qm::web::TCppWebBrowser(pnlLogo);
        pnlLogo->layout()->addWidget(webLogo);
    }
    pnlLogo->show();
    DebugPrint("Single Logo:%s", MaskWebSecrets(address).c_str());
    webLogo->Navigate(address);
    logoLoaded_ = true;
}

void TfrmNewSingleWin::HandOverFromPage(const std::string& text, const std::string& pageUrl)
{
    // Ordinary titles and status texts also arrive here; those that do not parse as a hand-over
    // are dropped without a trace.
    const auto handOver = ParseWebHandOver(text);
    if (!handOver)
        return;
    // Only the page this window loaded may hand a product to the ticket.
    const std::string loaded = qm::web::WebOrigin(currentUrl_);
    // Origins are compared rather than whole addresses, so the page may move about within its own
    // site. The test for empty is needed because two addresses without an origin would otherwise
    // count as equal.
    if (loaded.empty() || loaded != qm::web::WebOrigin(pageUrl)) {
        DebugPrint("Single hand-over refused from %s", MaskWebSecrets(pageUrl).c_str());
        return;
    }
    if (waitingWebClick_)
        ReleasePrice(webClickProduct_.c_str(), kPriceKindFull);
    waitingWebClick_ = false;
    char code[16] = {};
    NormalizeProdCode(code, handOver->code.c_str());
    webClickProduct_ = qm::CodeText(code);
    // The price is kept as the page gave it, because turning it into a whole number needs the
    // product, which may not be known yet.
    webClickPrice_ = handOver->price;
    // A product already known is handed to the ticket at once, with waitingWebClick_ still false.
    // Otherwise the flag is set below and PollDataChg finishes the work when the product's data
    // arrives. A later hand-over replaces one that is still waiting.
    if (FindProduct(webClickProduct_.c_str()) != nullptr) {
        FinishWebHandOver();
        return;
    }
    waitingWebClick_ = true;
    if (handOver->code.size() > 1)
        SubscribePrice(webClickProduct_.c_str(), kPriceKindFull);
}

void TfrmNewSingleWin::FinishWebHandOver()
{
    // The flag is copied and then cleared because this is reached in two ways: straight from
    // HandOverFromPage, where it is false, and from the poll, where it is true. The two zeros
    // passed to the ticket stand in the places of quantity and side, since a hand-over is used
    // only for its product and price.
    const bool subscribed = waitingWebClick_;
    waitingWebClick_ = false;
    SetProductPrice(webClickProduct_, PriceToIntForProduct(webClickPrice_, webClickProduct_.c_str()), 0, 0);
    if (subscribed)
        ReleasePrice(webClickProduct_.c_str(), kPriceKindFull);
}

// --- Buttons --------------------------------------------------------------------------------

void TfrmNewSingleWin::OpenTradeLog()
{
    // A missing link is taken to mean that this user may not see the report, so a message is shown
    // instead of an empty page.
    if (WebLink(kTradeLogCategory).empty()) {
        MessageBox(LangText(txt::CurrentUserNotAllowed), Caption());
        return;
    }
    OpenTradeReportPage(LoginSession.userId);
}

void TfrmNewSingleWin::LogOut()
{
    // The logout comes first and happens in any case; the menu is shown only when the main form is
    // of the expected class, since the cast gives null otherwise.
    CliLogout();
    if (auto* main = qobject_cast<TfrmMain*>(MainForm()))
        main->ShowMainMenu();
}

void TfrmNewSingleWin::OpenOrderPopup()
{
    // The order is looked up as the menu opens, and its number is noted for the items.
    // GetSelectedOrder returns 0 when it found one; without an order the number is 0 and all four
    // items are hidden.
    TAccOrder order{};
    const bool found = orderTbl_->GetSelectedOrder(order) == 0;
    popupOrderNo_ = found ? order.OrderNo : 0;
    for (QAction* item : {mnuChangeOrder, mnuDeleteOrder, mnuActivateOrder, mnuInactivateOrder})
        item->setVisible(found);
}

// --- Settings -------------------------------------------------------------------------------

void TfrmNewSingleWin::LoadSettings()
{
    // Runs at the end of the constructor, so it only fills members; nothing is shown until
    // InitWindow. If the file cannot be opened, the address gets its default and the other values
    // stay as the constructor left them.
    TRegIniPtr ini = OpenUserIni();
    if (!ini) {
        customUrl_ = kSingleDefaultCustomUrl;
        return;
    }
    TfrmNewOrderEntry::LoadSettings(*ini, kSingleSection);
    customUrl_ = ini->ReadString(kSingleSection, "CustomUrl", kSingleDefaultCustomUrl);
    // The stored mode passes through a check against the user's rights, because it may have been
    // saved when the user had rights that are now gone. The rights must therefore be known before
    // the window is created.
    quoteMode_ = SingleQuoteModeOnLoad(ini->ReadInteger(kSingleSection, "QuoteMode", kQuoteModePanel),
                                       HasRight(Right::WebPrice), HasRight(Right::PriceDetail));
    webMode_ = ini->ReadInteger(kSingleSection, "WebMode", kWebModeCustom);
    (void)CloseIni(std::move(ini));
}

void TfrmNewSingleWin::SaveSettings()
{
    TRegIniPtr ini = OpenUserIni();
    if (!ini)
        return;
    // The section is emptied first so that keys no longer written do not linger. This has to come
    // before the ticket's settings, which go into the same section and would otherwise be erased
    // again.
    ini->EraseSection(kSingleSection);
    TfrmNewOrderEntry::SaveSettings(*ini, kSingleSection);
    // customUrl_ is saved and not currentUrl_, which may hold the streaming page's address with
    // its session values; that address is built anew each time.
    ini->WriteString(kSingleSection, "CustomUrl", customUrl_);
    ini->WriteInteger(kSingleSection, "QuoteMode", quoteMode_);
    ini->WriteInteger(kSingleSection, "WebMode", webMode_);
    if (!CloseIni(std::move(ini)))
        WriteLog("The single window's settings were not saved");
}

void TfrmNewSingleWin::FormClose(CloseAction& action)
{
    // The settings are written before the base class handles the close, while the window's state
    // is still whole.
    SaveSettings();
    TfrmNewOrderEntry::FormClose(action);
}
