/*
 * Builds and runs the account window: the summary and net positions on the left, tabs for orders,
 * positions, trades, cash, rates and the blotter on the right. Table models read shared stores
 * such as ClientAcc, and grids fetch cell texts from them through callbacks. Register routes
 * program events to the window: loading an account ends in RefreshAll, which rebuilds the models
 * and then the grids, while PollDataChg looks at the stores' change flags and updates what they
 * concern. The constructor makes widgets, then models, then menus; FormShow finishes the setup
 * once. LoadDesktop and SaveDesktop carry the layout.
 */
#include "accounts/ui/Accbox.h"

#include "accounts/Accinforeport.h"
#include "accounts/Fixstr.h"
#include "accounts/Poscell.h"
#include "accounts/Posclose.h"
#include "accounts/Possave.h"
#include "accounts/ui/Accboxblotter.h"
#include "accounts/ui/Accboxpos.h"
#include "accounts/ui/Balactions.h"
#include "accounts/ui/Blotterevents.h"
#include "accounts/ui/Combtradetbl.h"
#include "accounts/ui/Posclicks.h"
#include "accounts/ui/Spinarrows.h"
#include "accounts/ui/Summaryactions.h"
#include "base/registry/Reginifile.h"
#include "core/Codemask.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Desktopprop.h"
#include "core/Langconv.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Regini.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "core/ui/Basetbl.h"
#include "dealer/Accmgndata.h"
#include "links/Ccyrate.h"
#include "links/Clicall.h"
#include "links/Clientacc.h"
#include "links/Clientlog.h"
#include "links/Loginstate.h"
#include "links/Multireq.h"
#include "links/Pricedata.h"
#include "links/Tccdata.h"
#include "links/Tcclink.h"
#include "links/Updateacc.h"
#include "orders/Orderacts.h"
#include "orders/ui/Ordertbl.h"
#include "platform/gui/Captionbtns.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Convert.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Flowlayout.h"
#include "platform/gui/Formplace.h"
#include "platform/gui/Grid.h"
#include "platform/gui/Menus.h"
#include "services/Profile.h"
#include "services/Shareddlgs.h"
#include "services/Webhelp.h"
#include "services/Webopeners.h"
#include "services/Websession.h"
#include "session/Cloudstate.h"
#include "session/Loginreq.h"
#include "session/Multiswitch.h"
#include "session/Pswcipher.h"
#include "shell/ui/Desktopanswers.h"
#include "shell/ui/Entrypoints.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Shareddlghost.h"
#include "shell/ui/Windowfactory.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <ctime>

namespace {

// Gives `pane` the size a desktop saved for it along its splitter; the other
// pane takes the rest. A size the splitter cannot hold is ignored.
void RestorePaneSize(QWidget* pane, int size)
{
    // A pane added to a QSplitter has the splitter as its parent. With other than two panes "the
    // rest" would not be one pane, so nothing is done then.
    auto* splitter = qobject_cast<QSplitter*>(pane->parentWidget());
    if (splitter == nullptr || splitter->count() != 2 || size <= 0)
        return;
    const int index = splitter->indexOf(pane);
    QList<int> sizes = splitter->sizes();
    // With panes of 300 and 600, a saved 250 for the first gives 250 and 650. A saved 900 or more
    // is dropped, as it would leave the other pane nothing or less, and a total of 0 drops any
    // size.
    const int total = sizes[0] + sizes[1];
    if (index < 0 || size >= total)
        return;
    sizes[index] = size;
    sizes[1 - index] = total - size;
    splitter->setSizes(sizes);
}

constexpr int kLogoHeight = 60;
// The broker's banner is a page made for a strip of the logo's height and
// four times as wide; in a narrower pane (the summary beside the tabs before
// any figures widen it) its name wraps past the strip's top and foot.
constexpr int kLogoLeastWidth = 4 * kLogoHeight;

// The caption strip's buttons.
enum : int {
    // The values are the positions in which the constructor adds the buttons to the strip. A
    // button inserted there without a value at the same place here would shift the clicks, hints
    // and visibility of those after it.
    kCaptionHelp,
    kCaptionReport,
    kCaptionOrderLog,
    kCaptionOnlineStatement,
    kCaptionMarginDist,
    kCaptionSummary
};

// Request types passed to BulkOrderAction by the bulk entries of the order menu. AddOrderNoItems
// uses the activate and inactivate values for its single-order entries as well.
constexpr uint8_t kReqDelete = 3;
constexpr uint8_t kReqActivate = 8;
constexpr uint8_t kReqInactivate = 9;
// TColor keeps red in the lowest byte: 208 x 65536 + 152 x 256 + 255 = 13670655.
constexpr TColor kTradeNoticePink = 13670655; // red 255, green 152, blue 208
// One of the values of the "tag" property of popEditColumn, by which EditColumns tells whose
// columns to edit: 0 the orders, 1 the positions, 3 the combined trades, 4 the balances, and
// kAccBoxBlotterColumnTag the blotter.
constexpr int kComTradeColumnTag = 3;

std::string ColumnsSection(const std::string& section, const char* grid)
{
    return section + "\\Columns\\" + grid;
}

// Reads back what WriteColumns stored: the ids under Col1 to ColN in display order, and the number
// of locked columns through lockCount. A section that was never saved gives an empty list and one
// locked column. The ids are not checked against the table's columns here.
std::vector<int32_t> ReadColumns(TRegIniFile& file, const std::string& key, int32_t max, int32_t& lockCount)
{
    // Bounds the loop whatever number the file holds: a ColCount of 250 with a max of 16 reads 16
    // ids, and a negative one reads none.
    const int32_t count = std::clamp(file.ReadInteger(key, "ColCount", 0), 0, std::min(max, 100));
    std::vector<int32_t> ids;
    for (int32_t i = 1; i <= count; ++i)
        ids.push_back(file.ReadInteger(key, "Col" + std::to_string(i), 0));
    lockCount = file.ReadInteger(key, "LockColumnCount", 1);
    return ids;
}

// Numbers the keys from 1, as ReadColumns expects. Keys left from a longer earlier list are not
// removed, but ReadColumns stops at ColCount and does not reach them.
void WriteColumns(TRegIniFile& file, const std::string& key, const std::vector<int32_t>& ids,
                  int32_t lockCount)
{
    file.WriteInteger(key, "ColCount", static_cast<int32_t>(ids.size()));
    for (size_t i = 0; i < ids.size(); ++i)
        file.WriteInteger(key, "Col" + std::to_string(i + 1), ids[i]);
    file.WriteInteger(key, "LockColumnCount", lockCount);
}

// The table's selected product as a terminated text; empty without one.
template <class Table> std::string SelectedProductOf(const Table& table)
{
    // A code may fill the 16 bytes without a terminator, so the length is taken with strnlen
    // rather than by treating the array as a C string.
    char code[16];
    return table.GetSelectedProduct(code) == 0 ? std::string(code, strnlen(code, sizeof code))
                                               : std::string();
}

// The column ids a model shows, in order, up to the first unknown one.
std::vector<int32_t> ShownColumnIds(const TBaseTbl& table)
{
    std::vector<int32_t> ids;
    // A negative id marks an unknown column. Stopping there keeps the saved list free of ids that
    // mean nothing when it is read back.
    for (int32_t col = 0; col < table.VisibleColCount() && table.ColumnIdAt(col) >= 0; ++col)
        ids.push_back(table.ColumnIdAt(col));
    return ids;
}

// A list that does not exist counts as unchanged, so PollDataChg can pass the store pointers
// without testing them first.
bool ListChanged(const TBaseUpdatedList* list)
{
    return list != nullptr && list->IsChanged();
}

// The account box: Enter and leaving it apply the typed account. It watches
// the combo box itself: the combo box holds the keyboard focus for its line
// edit and hands keys and focus changes to it directly, past any filter on
// the line edit.
class AccountBoxFilter : public QObject {
  public:
    // The window is the filter's QObject parent and so deletes it; the filter needs no other
    // owner, and the reference it keeps is to that same window.
    explicit AccountBoxFilter(TfrmAccBox& window) : QObject(&window), window_(window) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Return and the keypad's Enter are separate keys in Qt. AskAgain::Yes lets the user
            // repeat a request for an account already asked for, and returning true keeps the key
            // from being handled a second time by the combo box.
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                window_.NormalizeAccountText();
                window_.ApplyAccountText(TfrmAccBox::AskAgain::Yes);
                window_.cboAccNo->lineEdit()->selectAll();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // Leaving the box passes AskAgain::No, so an account already asked for is not asked
            // for again just because the focus moves. The event is not consumed: the combo box
            // still has to see that it lost the focus.
            window_.NormalizeAccountText();
            window_.ApplyAccountText(TfrmAccBox::AskAgain::No);
            window_.cboAccNo->lineEdit()->deselect();
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    TfrmAccBox& window_;
};

} // namespace

// Ties event types to handlers that get the window as an argument. The lambdas capture nothing, so
// the registration does not depend on a particular window. An event that changes what the window
// shows needs an entry here, or the window learns of it only through the next poll or refresh.
void TfrmAccBox::Register()
{
    using namespace qm::wm;
    // The window class is registered together with the right that forbids it, so the rule sits
    // with the registration and not in the constructor.
    RegisterWindowClass<TfrmAccBox>({.forbiddenBy = {Right::NoAccountWindow}});
    Answer<PollDataChgEvent, TfrmAccBox>([](TfrmAccBox& w, PollDataChgEvent&) { w.PollDataChg(); });
    Answer<AccountLoadedEvent, TfrmAccBox>([](TfrmAccBox& w, AccountLoadedEvent& e) {
        w.AccountChanged();
        w.AccountLoaded(e.whole);
    });
    Answer<ClearDataEvent, TfrmAccBox>([](TfrmAccBox& w, ClearDataEvent&) {
        // Clearing takes the same two steps as loading: first the controls are enabled or disabled
        // for the account ClientAcc now holds, then the grids are rebuilt from it.
        w.AccountChanged();
        w.AccountLoaded(false);
    });
    Answer<PriceReadyEvent, TfrmAccBox>([](TfrmAccBox& w, PriceReadyEvent&) { w.PriceReadyUpdate(); });
    Answer<DisplaySettingsEvent, TfrmAccBox>(
        [](TfrmAccBox& w, DisplaySettingsEvent&) { w.ApplyDisplaySettings(); });
    Answer<LanguageEvent, TfrmAccBox>([](TfrmAccBox& w, LanguageEvent&) { w.UpdateLanguage(); });
    Answer<UserLoginEvent, TfrmAccBox>([](TfrmAccBox& w, UserLoginEvent&) { w.UserLoggedIn(); });
    Answer<TradeConfNoticeEvent, TfrmAccBox>(
        [](TfrmAccBox& w, TradeConfNoticeEvent&) { w.UpdateMoreButtons(); });
    Answer<RefreshWebPaneEvent, TfrmAccBox>([](TfrmAccBox& w, RefreshWebPaneEvent&) { w.LoadLogoPage(); });
    Answer<AccBoxProductLoadedEvent, TfrmAccBox>(
        [](TfrmAccBox& w, AccBoxProductLoadedEvent&) { w.orderTbl_->RefreshAll(); });
    Answer<BrokerPortalLinkEvent, TfrmAccBox>([](TfrmAccBox& w, BrokerPortalLinkEvent&) {
        w.btnCS->setVisible(!CloudState.brokerPortalLink.empty());
    });
    Answer<ApplyPreferencesEvent, TfrmAccBox>([](TfrmAccBox& w, ApplyPreferencesEvent&) {
        w.UpdateLanguage();
        w.ApplyEditColumnOption();
        w.RefreshAll(false);
    });
    Answer<ReloadAccountListEvent, TfrmAccBox>(
        [](TfrmAccBox& w, ReloadAccountListEvent&) { w.ReloadAccountList(); });
    Answer<ClientAccountListEvent, TfrmAccBox>(
        [](TfrmAccBox& w, ClientAccountListEvent&) { w.FillClientAccounts(); });
    Answer<FilterDeletedEvent, TfrmAccBox>(
        [](TfrmAccBox& w, FilterDeletedEvent&) { w.FilterDeletedChanged(); });
    Answer<TradeResetEvent, TfrmAccBox>([](TfrmAccBox& w, TradeResetEvent&) { w.RefreshAll(false); });
    Answer<RefreshAccBoxTradesEvent, TfrmAccBox>(
        [](TfrmAccBox& w, RefreshAccBoxTradesEvent&) { w.RefreshAll(false); });
    AnswerDesktop<TfrmAccBox>();
    Answer<BlotterRecordEvent, TfrmAccBox>(
        [](TfrmAccBox& w, BlotterRecordEvent& e) { w.BlotterTab().RecordChanged(e.index); });
    Answer<LinkStateEvent<LinkKind::TradeBlotter>, TfrmAccBox>(
        [](TfrmAccBox& w, LinkStateEvent<LinkKind::TradeBlotter>& e) { w.BlotterTab().LinkState(e.up); });
    // A bulk load and a reset of the store come without row notices.
    Answer<BlotterReplyEvent, TfrmAccBox>([](TfrmAccBox& w, BlotterReplyEvent&) { w.BlotterTab().Reload(); });
    Answer<BlotterResetEvent, TfrmAccBox>([](TfrmAccBox& w, BlotterResetEvent&) { w.BlotterTab().Reload(); });
}

// The order of the steps matters. The models take grids, buttons and status bars built by the tab
// functions, BuildMenus calls into the order and combined trade models, and SetTexts at the end
// writes to menus, panels and the order model. The grids are not ready for data yet; FormShow sets
// them up when the window first shows.
TfrmAccBox::TfrmAccBox(QWidget* owner) : Form({.style = qm::gui::FormStyle::MdiChild}, owner)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    captionButtons = new qm::gui::CaptionButtons(this);
    captionButtons->Add("?", QString());
    captionButtons->Add("R", QString());
    captionButtons->Add("L", QString());
    captionButtons->Add("S", QStringLiteral("Online Statement"));
    captionButtons->Add("M", QString());
    captionButtons->Add(">", QString(), true);
    btnMarginDist = captionButtons->Button(kCaptionMarginDist);
    // A title-bar button: it stays reachable while the summary panel is hidden.
    btnSummary = captionButtons->Button(kCaptionSummary);
    captionButtons->OnClick = [this](int index, bool) { CaptionButtonClick(index); };
    layout->addWidget(captionButtons, 0, Qt::AlignRight);
    auto* split = new QSplitter(Qt::Horizontal, this);
    layout->addWidget(split, 1);
    BuildLeftPanel(split);

    pgcClientAcc = new QTabWidget(split);
    tabOrder = BuildOrderTab();
    tabPos = BuildPositionTab();
    tabTrade = new QWidget(pgcClientAcc);
    auto* tradeLayout = new QVBoxLayout(tabTrade);
    tradeLayout->setContentsMargins(0, 0, 0, 0);
    // Create may give no widget. The tab then holds just its More button, and the later uses of
    // tradeTabWidget test it for null first.
    tradeTabWidget = AccBoxTradeTab->Create(tabTrade);
    if (tradeTabWidget)
        tradeLayout->addWidget(tradeTabWidget, 1);
    btnMoreTrade = new QPushButton(tabTrade);
    tradeLayout->addWidget(btnMoreTrade, 0, Qt::AlignRight);
    tabBal = new QWidget(pgcClientAcc);
    tblBal = NewAccountGrid(tabBal);
    (new QVBoxLayout(tabBal))->addWidget(tblBal);
    tabCcyRate = new QWidget(pgcClientAcc);
    tblCcyRate = NewAccountGrid(tabCcyRate);
    (new QVBoxLayout(tabCcyRate))->addWidget(tblCcyRate);
    tabTradeBlotter = new QWidget(pgcClientAcc);
    auto* blotterLayout = new QVBoxLayout(tabTradeBlotter);
    blotterLayout->setContentsMargins(0, 0, 0, 0);
    // This order is the tab index. SetTexts lists its captions in the same order and a desktop
    // saves the current index as PageIndex, so a tab put in the middle would shift the captions
    // and the pages of saved desktops.
    for (QWidget* tab : {tabOrder, tabPos, tabTrade, tabBal, tabCcyRate, tabTradeBlotter})
        pgcClientAcc->addTab(tab, QString());
    split->setStretchFactor(1, 1);

    orderTbl_ = std::make_unique<TOrderTbl>(tblOrder, btnUpChange, btnDownChange, stbOrder);
    comTradeTbl_ = std::make_unique<TComTradeTbl>(tblComTrade, stbOrderBottom);
    for (QPushButton* more : {btnMoreTrade, btnMoreTrade2})
        connect(more, &QPushButton::clicked, this, [this] { OpenMoreTrades(); });
    // The grid asks for a cell's text when it needs it, so changing a model changes nothing on
    // screen until the grid is resized or repainted. That is why a model refresh is followed by
    // ShowModelGrids or one of the row functions.
    tblBal->OnGetCellText = [this](int col, int row) -> std::optional<QString> {
        return QString::fromStdString(balTbl_.Cell(col, row));
    };
    WireBalanceActions(tblBal, balTbl_);
    tblCcyRate->OnGetCellText = [this](int col, int row) -> std::optional<QString> {
        return QString::fromStdString(rateTbl_.Cell(col, row));
    };
    tblNetPos->OnGetCellText = [this](int col, int row) -> std::optional<QString> {
        return QString::fromStdString(netPosTbl_.Cell(col, row));
    };
    tblMkt->OnGetCellText = [this](int col, int row) -> std::optional<QString> {
        return QString::fromStdString(summaryTbl_.Cell(col, row));
    };
    tblMkt->OnGridHint = [this](int, int row) { return QString::fromStdString(summaryTbl_.Hint(row)); };
    WireSummaryActions(tblMkt, summaryTbl_);
    tblNetPos->OnGridHint = [this](int, int row) { return QString::fromStdString(netPosTbl_.Hint(row)); };
    // The first handler only moves the model's current row; the second moves it too and then picks
    // the product, as PickNetPosProduct works on the model and not on the clicked cell.
    WireCellClicks(
        tblNetPos, [this](int, int row) { netPosTbl_.currentRow = row; },
        [this](int, int row) {
            netPosTbl_.currentRow = row;
            PickNetPosProduct(netPosTbl_);
        });
    // Both position models get the same wiring. The lambdas copy the pointer to the model, which
    // is a member of the window, rather than refer to the loop variable, which is gone after the
    // pass.
    for (auto [table, grid] : {std::pair{&posTbl_, tblPos}, std::pair{&comPosTbl_, tblComPos}}) {
        grid->OnGetCellText = [table](int col, int row) -> std::optional<QString> {
            return QString::fromStdString(table->Cell(col, row));
        };
        WireCellClicks(
            grid,
            [table](int col, int row) {
                // Row 0 is the heading: a click on it must not become the current position.
                if (row < 1)
                    return;
                // The row is stored before onChange runs, since that leads to PosSelectionChanged,
                // which updates the close buttons and the panel of the selected product.
                table->currentRow = row;
                if (table->onChange)
                    table->onChange(col, row);
            },
            [table](int col, int row) {
                table->currentRow = row;
                RunPosCellAction(*table, col);
            });
        table->onChange = [this](int32_t col, int32_t row) { PosSelectionChanged(col, row); };
    }
    BuildMenus();
    ShowSummary(true);
    ShowComTrade(true);
    UpdateMoreButtons();
    resize(900, 420);
    SetTexts();
}

TfrmAccBox::~TfrmAccBox() = default;

void TfrmAccBox::BuildLeftPanel(QSplitter* split)
{
    pnlMkt = new QWidget(split);
    auto* left = new QVBoxLayout(pnlMkt);
    left->setContentsMargins(2, 2, 2, 2);
    auto* accountRow = new QHBoxLayout;
    lblAccNo = new QLabel(pnlMkt);
    cboAccNo = new QComboBox(pnlMkt);
    cboAccNo->setEditable(true);
    // Without NoInsert, Enter in an editable combo box could add the typed text to the list, which
    // should hold only the accounts filled in by ReloadAccountList or FillClientAccounts.
    cboAccNo->setInsertPolicy(QComboBox::NoInsert);
    cboAccNo->setObjectName("cboAccNo");
    btnAccInfo = new QPushButton("...", pnlMkt);
    btnAccInfo->setMaximumWidth(28);
    btnReport = new QPushButton(pnlMkt);
    btnOPT = new QPushButton(QStringLiteral("OPT"), pnlMkt);
    btnAccAdmin = new QPushButton(pnlMkt);
    btnCS = new QPushButton(pnlMkt);
    accountRow->addWidget(lblAccNo);
    accountRow->addWidget(cboAccNo, 1);
    accountRow->addWidget(btnAccInfo);
    accountRow->addWidget(btnAccAdmin);
    accountRow->addWidget(btnOPT);
    accountRow->addWidget(btnCS);
    accountRow->addWidget(btnReport);
    left->addLayout(accountRow);
    pnlLogo = new QWidget(pnlMkt);
    pnlLogo->setFixedHeight(kLogoHeight);
    pnlLogo->setMinimumWidth(kLogoLeastWidth);
    (new QVBoxLayout(pnlLogo))->setContentsMargins(0, 0, 0, 0);
    // The strip takes no room until LoadLogoPage has an address and a web pane to show in it.
    pnlLogo->hide();
    left->addWidget(pnlLogo);
    auto* grids = new QSplitter(Qt::Vertical, pnlMkt);
    tblMkt = NewAccountGrid(grids);
    // The summary has no heading row, so the one fixed row that NewAccountGrid sets is taken back.
    // ShowSummaryRows counts its rows to match.
    tblMkt->SetFixedRows(0);
    tblMkt->SetColCount(2);
    tblNetPos = NewAccountGrid(grids);
    left->addWidget(grids, 1);

    cboAccNo->installEventFilter(new AccountBoxFilter(*this));
    // textEdited fires for the user's typing but not for setText, so changing the text inside the
    // handler does not call it again. Any edit also forgets the last account asked for, so typing
    // the same code anew and leaving the box sends the request once more.
    connect(cboAccNo->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        askedAccount_.clear();
        // setText moves the cursor to the end. Putting it back lets the user type in the middle:
        // an "x" typed after the first letter of "A100" gives "AX100" with the cursor still behind
        // the X.
        const int pos = cboAccNo->lineEdit()->cursorPosition();
        cboAccNo->lineEdit()->setText(text.toUpper());
        cboAccNo->lineEdit()->setCursorPosition(pos);
    });
    // Picking from the list switches at once; typing never does by itself.
    connect(cboAccNo, qOverload<int>(&QComboBox::activated), this, [this](int) {
        selectionPending_ = true;
        ApplyAccountText(AskAgain::Yes);
        selectionPending_ = false;
    });
    connect(btnOPT, &QPushButton::clicked, this, [this] { ShowOneTimePassword(); });
    // The account is read at the click, not when the window is built. The temporary string behind
    // c_str() lives until the call has returned.
    connect(btnAccAdmin, &QPushButton::clicked, this,
            [] { OpenAdminPage(LoginSession.userId, CurrentAccountText().c_str()); });
    connect(btnCS, &QPushButton::clicked, this, [this] { OpenCustomerService(); });
    connect(btnAccInfo, &QPushButton::clicked, this, [this] { OpenAccInfoPicker(); });
    connect(btnReport, &QPushButton::clicked, this, [this] { OpenReport(); });
}

QWidget* TfrmAccBox::BuildOrderTab()
{
    auto* tab = new QWidget(pgcClientAcc);
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    pnlOrder = new QWidget(tab);
    // The row wraps when the account figures beside it take the room.
    auto* buttons = new qm::gui::FlowLayout(pnlOrder);
    buttons->setContentsMargins(2, 2, 2, 2);
    // Makes a button of the order row: parent, place in the wrapping layout and handler in one
    // step. The order model does not exist yet while this runs; the handlers reach it through the
    // window at the click, after the constructor has made it.
    const auto addButton = [this, buttons](std::function<void()> onClick) {
        auto* button = new QPushButton(pnlOrder);
        buttons->addWidget(button);
        connect(button, &QPushButton::clicked, this, std::move(onClick));
        return button;
    };
    btnDeleteOrder = addButton([this] { orderTbl_->DeleteSelectedOrders(); });
    btnActivateOrder = addButton([this] { orderTbl_->ActivateSelectedOrders(); });
    btnInactivateOrder = addButton([this] { orderTbl_->InactivateSelectedOrders(); });
    btnAcDeleteAll = addButton([this] { orderTbl_->DeleteAllOrders(); });
    btnAcActivateAll = addButton([this] { orderTbl_->ActivateAllOrders(); });
    btnAcInactivateAll = addButton([this] { orderTbl_->InactivateAllOrders(); });
    gbxQuickChangeOrder = new QWidget(pnlOrder);
    auto* quick = new QHBoxLayout(gbxQuickChangeOrder);
    quick->setContentsMargins(0, 0, 0, 0);
    btnUpChange = new QPushButton(QString::fromUtf8("\uFF0B"), gbxQuickChangeOrder);
    txtQukChgTick = new QLineEdit("1", gbxQuickChangeOrder);
    txtQukChgTick->setMaximumWidth(40);
    udQuickChangeUp = MakeSpinArrow(gbxQuickChangeOrder, Qt::UpArrow);
    udQuickChangeDown = MakeSpinArrow(gbxQuickChangeOrder, Qt::DownArrow);
    btnDownChange = new QPushButton(QString::fromUtf8("\uFF0D"), gbxQuickChangeOrder);
    quick->addWidget(btnUpChange);
    quick->addWidget(txtQukChgTick);
    quick->addWidget(MakeSpinPair(gbxQuickChangeOrder, udQuickChangeUp, udQuickChangeDown));
    quick->addWidget(btnDownChange);
    buttons->addWidget(gbxQuickChangeOrder);
    chkShowPos = new QCheckBox(pnlOrder);
    buttons->addWidget(chkShowPos);
    connect(btnUpChange, &QPushButton::clicked, this, [this] { QuickChange(true); });
    connect(btnDownChange, &QPushButton::clicked, this, [this] { QuickChange(false); });
    // The edit's text is the only state: the arrows step whatever it holds.
    const auto stepTicks = [this](int32_t delta) {
        txtQukChgTick->setText(
            QString::fromStdString(SteppedTickText(txtQukChgTick->text().toStdString(), delta)));
    };
    // stepTicks is a local, so each connection keeps its own copy; a reference would dangle once
    // this function returns.
    connect(udQuickChangeUp, &QToolButton::clicked, this, [stepTicks] { stepTicks(1); });
    connect(udQuickChangeDown, &QToolButton::clicked, this, [stepTicks] { stepTicks(-1); });
    layout->addWidget(pnlOrder);

    auto* split = new QSplitter(Qt::Vertical, tab);
    tblOrder = NewAccountGrid(split);
    // This pane holds two panels on top of each other, the combined trades and the positions.
    // SetShowPosition shows one and hides the other, so a height given to the pane serves both.
    pnlOrderBottom = new QWidget(split);
    auto* bottom = new QVBoxLayout(pnlOrderBottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    pnlComTrade = new QWidget(pnlOrderBottom);
    auto* trades = new QVBoxLayout(pnlComTrade);
    trades->setContentsMargins(0, 0, 0, 0);
    tblComTrade = new qm::gui::Grid(pnlComTrade);
    btnMoreTrade2 = new QPushButton(pnlComTrade);
    trades->addWidget(tblComTrade, 1);
    trades->addWidget(btnMoreTrade2, 0, Qt::AlignRight);
    pnlComPos = new QWidget(pnlOrderBottom);
    auto* positions = new QVBoxLayout(pnlComPos);
    positions->setContentsMargins(0, 0, 0, 0);
    // This panel belongs to comPosTbl_, the position model of the orders tab; pnlPos on the
    // position tab belongs to posTbl_. ShowPositions picks between the two panels by the model's
    // mode.
    pnlPos2 = new TAccBoxPosPanel(comPosTbl_, pnlComPos);
    positions->addWidget(pnlPos2);
    tblComPos = NewAccountGrid(pnlComPos);
    positions->addWidget(tblComPos, 1);
    bottom->addWidget(pnlComTrade, 1);
    bottom->addWidget(pnlComPos, 1);
    connect(chkShowPos, &QCheckBox::toggled, this, [this](bool on) { SetShowPosition(on); });
    // The pane under the orders keeps its height as the window grows.
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 0);
    layout->addWidget(split, 1);
    // Two panels: the orders' count, and the trades' or positions' below them.
    auto* status = new QHBoxLayout;
    stbOrder = new QStatusBar(tab);
    stbOrder->setSizeGripEnabled(false);
    stbOrderBottom = new QStatusBar(tab);
    status->addWidget(stbOrder, 1);
    status->addWidget(stbOrderBottom, 1);
    layout->addLayout(status);
    return tab;
}

QWidget* TfrmAccBox::BuildPositionTab()
{
    auto* tab = new QWidget(pgcClientAcc);
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    pnlPos = new TAccBoxPosPanel(posTbl_, tab);
    layout->addWidget(pnlPos);
    tblPos = NewAccountGrid(tab);
    layout->addWidget(tblPos, 1);
    stbPos = new QStatusBar(tab);
    layout->addWidget(stbPos);
    return tab;
}

void TfrmAccBox::BuildMenus()
{
    using qm::gui::AddMenuItem;
    popOrder = new qm::gui::PopupMenu(this);
    // The helper keeps references to orderTbl_ and popupOrderNo_, not copies. The number is
    // therefore the one OpenOrderPopup noted when the menu opened, even if the selection moves
    // while it is open.
    const TOrderNoItems items = AddOrderNoItems(popOrder, orderTbl_, popupOrderNo_);
    mnuChangeOrder = items.change;
    mnuDeleteOrder = items.remove;
    mnuActivateOrder = items.activate;
    mnuInactivateOrder = items.inactivate;
    mnuOrderLog = AddMenuItem(popOrder, {}, [this] { orderTbl_->ShowSelectedOrderLog(); });
    mnuOrderReport = AddMenuItem(popOrder, {}, [this] { orderTbl_->ShowOrderReport(); });
    mnuCopyOrder = AddMenuItem(popOrder, {}, [this] { orderTbl_->CopyAll(); });
    popOrder->addSeparator();
    // Makes the handler of a bulk entry. The request type and the choice of both sides are fixed
    // now, while product and side are read at the click from what OpenOrderPopup stored.
    const auto bulk = [this](uint8_t type, bool both) {
        return [this, type, both] { BulkOrderAction(type, popupProduct_, popupSide_, both); };
    };
    mnuBulkDeleteAll = AddMenuItem(popOrder, {}, bulk(kReqDelete, true));
    mnuBulkDeleteSide = AddMenuItem(popOrder, {}, bulk(kReqDelete, false));
    mnuBulkActivateAll = AddMenuItem(popOrder, {}, bulk(kReqActivate, true));
    mnuBulkActivateSide = AddMenuItem(popOrder, {}, bulk(kReqActivate, false));
    mnuBulkInactivateAll = AddMenuItem(popOrder, {}, bulk(kReqInactivate, true));
    mnuBulkInactivateSide = AddMenuItem(popOrder, {}, bulk(kReqInactivate, false));
    // Runs just before the menu appears, so texts, visible entries and the stored order all
    // describe the same selected order.
    connect(popOrder, &QMenu::aboutToShow, this, [this] { OpenOrderPopup(); });

    // One menu serves the headings of several tables. Whoever opens it sets its "tag" property
    // first, and EditColumns reads the tag when the entry is chosen.
    popEditColumn = new QMenu(this);
    mnuEditColumn = popEditColumn->addAction(QString(), this, [this] { EditColumns(); });
    orderTbl_->SetPopupMenus(popEditColumn, popOrder);
    popComTrade = new QMenu(this);
    mnuComTradeOrderLog = popComTrade->addAction(QString(), this, [this] { comTradeTbl_->ShowOrderLog(); });
    mnuComTradeOrderReport =
        popComTrade->addAction(QString(), this, [this] { comTradeTbl_->ShowOrderReport(); });
    mnuCopyAllComTrade = popComTrade->addAction(QString(), this, [this] { comTradeTbl_->CopyAll(); });
    comTradeTbl_->SetPopupMenus(popComTrade, popEditColumn);
    // The blotter tab is made here and not with the other tabs because it takes popEditColumn.
    // Refreshing the window before BuildMenus has run would find no blotter tab.
    blotterTab_ = new TAccBoxBlotterTab(tabTradeBlotter, popEditColumn);
    tabTradeBlotter->layout()->addWidget(blotterTab_);

    popMkt = new qm::gui::PopupMenu(this);
    mnuReloadAcc = AddMenuItem(popMkt, {}, [this] { ReloadAccount(); });
    tblMkt->SetPopupMenu(popMkt);

    popNetPos = new qm::gui::PopupMenu(this);
    mnuClosePosition = AddMenuItem(popNetPos, {}, [this] { netPosTbl_.CloseAtMarket(); });
    mnuNetPosOnly = AddMenuItem(popNetPos, {}, [this] {
        // The check mark already shows the new state here. The choice goes to the shared
        // WindowOptions, from which FormShow sets the column mode of a window opened later.
        WindowOptions.NetPosColMode = mnuNetPosOnly->isChecked() ? 1 : 0;
        netPosTbl_.SetColumnMode(WindowOptions.NetPosColMode != 1);
        netPosTbl_.Refresh();
        // The mode changes the number of columns and may change the rows, so the grid is sized
        // again and not just repainted.
        ShowAccountRows(tblNetPos, netPosTbl_.DataRowCount(),
                        static_cast<int32_t>(netPosTbl_.Columns().size()));
    });
    mnuNetPosOnly->setCheckable(true);
    mnuNotShowNoPos = AddMenuItem(popNetPos, {}, [this] {
        netPosTbl_.hideFlatRows = mnuNotShowNoPos->isChecked();
        netPosTbl_.Refresh();
        ShowAccountRows(tblNetPos, netPosTbl_.DataRowCount(),
                        static_cast<int32_t>(netPosTbl_.Columns().size()));
    });
    mnuNotShowNoPos->setCheckable(true);
    mnuNetPosChange = AddMenuItem(popNetPos, {}, [this] { ShowPosChangeFor(netPosTbl_); });
    tblNetPos->SetPopupMenu(popNetPos);

    popPos = new qm::gui::PopupMenu(this);
    mnuPosChange = AddMenuItem(popPos, {}, [this] { ShowPosChangeFor(ActivePositions()); });
    // Only the account code is tested: the request covers the option positions of the account and
    // needs no selected row.
    mnuAllOptionsPosQuoteReq = AddMenuItem(popPos, QStringLiteral("All Options Quote Request"), [] {
        if (ClientAcc.AccNo[0] != '\0')
            RequestOptionPositionQuotes();
    });
    mnuSinglePosQuoteReq = AddMenuItem(popPos, QStringLiteral("Single Quote Request"), [this] {
        const std::string code = SelectedProductOf(ActivePositions());
        if (ClientAcc.AccNo[0] != '\0' && !code.empty())
            (void)SendQuoteReq(code.c_str(), 0, 0); // a repeat within 5 seconds is dropped on purpose
    });
    mnuPosQuotePrice = AddMenuItem(popPos, {}, [this] {
        const std::string code = SelectedProductOf(posTbl_);
        if (!code.empty())
            (void)OrderForms->OpenQuoteRequest(code.c_str()); // the form answers for itself
    });
    mnuCopyAllPos =
        AddMenuItem(popPos, {}, [this] { (IsOrderTabActive() ? tblComPos : tblPos)->CopyToClipboard(); });
    mnuOptionsPayOut = AddMenuItem(popPos, {}, [this] { (void)ShowOptionPayOut(posTbl_); });
    mnuPosSave = AddMenuItem(popPos, {}, [this] { SavePositions(); });
    for (qm::gui::Grid* grid : {tblPos, tblComPos})
        grid->OnRightClickCell = [this, grid](int, int row) {
            // The menu depends on the cell, so it is set on the grid at the right click itself.
            // Tag 1 makes EditColumns edit a position table; which of the two follows from the tab
            // in front. With column editing switched off, the heading gets no menu.
            if (row == 0) {
                popEditColumn->setProperty("tag", 1);
                grid->SetPopupMenu(WindowOptions.EditColumnOff ? nullptr : popEditColumn);
            } else {
                grid->SetPopupMenu(popPos);
            }
        };
    tblBal->OnRightClickCell = [this](int, int row) {
        // Only the heading of the balances has a menu; a click on a data row clears it, so that
        // one set by an earlier click does not open there.
        popEditColumn->setProperty("tag", 4);
        tblBal->SetPopupMenu(row == 0 && !WindowOptions.EditColumnOff ? popEditColumn : nullptr);
    };
}

// Does its work on the first show only. It sets up the grids before anything fills them, and then
// calls the event handlers for login and account by hand, so that a window opened after those
// events still shows the current rights and account.
void TfrmAccBox::FormShow()
{
    if (shown_)
        return;
    shown_ = true;
    // After the first layout, unless a desktop has sized the panes by then.
    QTimer::singleShot(0, this, [this] { SplitOrderTab(); });
    SetTexts();
    orderTbl_->SetupGrid();
    posTbl_.SetupGrid();
    comPosTbl_.SetupGrid();
    balTbl_.SetupGrid();
    netPosTbl_.SetupGrid();
    // The stored option is 1 for net positions only, while SetColumnMode takes the opposite sense;
    // the menu entry's handler converts it the same way.
    netPosTbl_.SetColumnMode(WindowOptions.NetPosColMode != 1);
    summaryTbl_.SetupGrid();
    comTradeTbl_->SetupGrid();
    comTradeTbl_->ApplyColors();
    // Orders and trades come before their products' names, which are filled
    // in once the products load: these grids' columns grow to the names.
    tblOrder->SetColumnsGrowToTexts(WindowOptions.AutoColumnPadding);
    tblComTrade->SetColumnsGrowToTexts(WindowOptions.AutoColumnPadding);
    if (TBaseTbl* trades = TradeTable())
        trades->Grid()->SetColumnsGrowToTexts(WindowOptions.AutoColumnPadding);
    mnuNetPosOnly->setChecked(WindowOptions.NetPosColMode == 1);
    pgcClientAcc->setCurrentWidget(tabOrder);
    // Hides the position panel of the orders tab to begin with and gives the shared status panel
    // to the combined trades. LoadDesktop may change this later.
    SetShowPosition(false);
    UserLoggedIn();
    AccountChanged();
    AccountLoaded(false);
    LoadLogoPage();
    ReloadAccountList();
    FillClientAccounts();
}

// Closing destroys the window instead of hiding it, so callbacks that can come later must not rely
// on it. OpenAccInfoPicker guards its handler for that reason.
void TfrmAccBox::FormClose(qm::gui::CloseAction& action)
{
    action = qm::gui::CloseAction::Free;
}

// Writes the captions that depend on the language alone, at construction, at the first show and
// after a change of language. The entries naming an order or product are not here, as
// OpenOrderPopup writes them anew at each opening, and the More buttons get their text from
// UpdateMoreButtons because it also depends on a notice.
void TfrmAccBox::SetTexts()
{
    // One caption per tab, in the order in which the constructor added them.
    const TextId tabs[] = {txt::Order, txt::Position,         txt::ClearTrade,
                           txt::Cash,  txt::BalanceRefFxRate, txt::TradeBlotter};
    for (int i = 0; i < 6; ++i)
        pgcClientAcc->setTabText(i, qm::gui::LangText(tabs[i]));
    btnDeleteOrder->setText(qm::gui::LangText(txt::AccountInfoDelete));
    btnActivateOrder->setText(qm::gui::LangText(txt::Activate));
    btnInactivateOrder->setText(qm::gui::LangText(txt::Inactivate));
    btnAcDeleteAll->setText(qm::gui::LangText(txt::DeleteAll));
    btnAcActivateAll->setText(qm::gui::LangText(txt::ActivateAll));
    btnAcInactivateAll->setText(qm::gui::LangText(txt::InactivateAll));
    mnuCopyOrder->setText(qm::gui::LangText(txt::CopyAllOrder));
    mnuReloadAcc->setText(qm::gui::LangText(txt::ReloadAccount));
    mnuClosePosition->setText(qm::gui::LangText(txt::CloseAtSimulatedMarketPrice));
    mnuNetPosOnly->setText(qm::gui::LangText(txt::NetPositionOnly));
    mnuNotShowNoPos->setText(qm::gui::LangText(txt::NotDisplayPos0));
    mnuCopyAllPos->setText(qm::gui::LangText(txt::CopyAllPosition));
    mnuPosChange->setText(qm::gui::LangText(txt::StockCommodityInOutItem));
    mnuNetPosChange->setText(qm::gui::LangText(txt::StockCommodityInOutItem));
    mnuPosQuotePrice->setText(qm::gui::LangText(txt::QuoteRequest));
    mnuOptionsPayOut->setText(qm::gui::LangText(txt::OptionPositionsPayOut));
    mnuPosSave->setText(qm::gui::LangText(txt::Save));
    mnuEditColumn->setText(qm::gui::LangText(txt::EditColumns));
    mnuComTradeOrderLog->setText(qm::gui::LangText(txt::AccountInfoOrderLog));
    mnuComTradeOrderReport->setText(qm::gui::LangText(txt::OrderReport));
    mnuCopyAllComTrade->setText(qm::gui::LangText(txt::CopyAllTrade));
    pnlPos->SetTexts();
    pnlPos2->SetTexts();
    chkShowPos->setText(qm::gui::LangText(txt::ShowPosition));
    lblAccNo->setText(qm::gui::LangText(txt::Acc));
    btnReport->setText(qm::gui::LangText(txt::Report));
    btnAccAdmin->setText(qm::gui::LangText(txt::AccountInfoAdmin));
    btnCS->setText(qm::gui::LangText(txt::CustomerServiceAbbrev));
    UpdateMoreButtons();
    captionButtons->SetHint(kCaptionHelp, qm::gui::LangText(txt::Help));
    captionButtons->SetHint(kCaptionReport, qm::gui::LangText(txt::Report));
    captionButtons->SetHint(kCaptionOrderLog, qm::gui::LangText(txt::OrderLog));
    captionButtons->SetHint(kCaptionMarginDist, qm::gui::LangText(txt::AccountMarginDistribution));
    captionButtons->SetHint(kCaptionSummary, qm::gui::LangText(txt::ShowSummary));
    orderTbl_->SetCaptions();
    UpdateCaption();
}

// Collects the parts of the title and leaves the joining to AccInfoCaption. Without an account the
// account, name and AE stay empty. An account whose info record is not there yet shows its code
// alone; PollDataChg calls this again when the info changes.
void TfrmAccBox::UpdateCaption()
{
    TAccCaptionParts parts;
    parts.title = GetLangText(txt::AccountInfoTitle);
    parts.notLoggedIn = GetLangText(txt::AccountInfoNotLoggedIn);
    parts.netWarning = GetLangText(txt::WarningDataNetBasisRe);
    parts.aeView = AccessedAsAE;
    if (ClientAcc.AccNo[0] != '\0') {
        parts.account = FixStr16(ClientAcc.AccNo);
        if (const TAccInfo* info = ClientAcc.Info()) {
            // The name comes as server text and is converted before it joins the other parts of
            // the caption.
            parts.name = ConvertServerText(FixStr40(info->Name));
            parts.ae = FixStr16(info->AEId);
        }
    }
    caption_ = AccInfoCaption(parts);
    SetCaption(QString::fromStdString(caption_));
}

// The colour of the headings shows whether the account is viewed as an AE. It has to run after
// ApplyAccountGridColors, which sets the plain colour on most of these grids.
void TfrmAccBox::ApplyAccountColor()
{
    const TColor fixed = AccessedAsAE ? qm::gui::clSkyBlue : qm::gui::clBtnFace;
    for (qm::gui::Grid* grid : {tblOrder, tblPos, tblComPos, tblNetPos, tblBal, tblMkt, tblCcyRate})
        grid->SetFixedColor(fixed);
}

// The argument is not used: a partial load refreshes as much as a whole one. The account box and
// the blotter's filter are set from ClientAcc, so they show the account really loaded and not the
// text last typed.
void TfrmAccBox::AccountLoaded(bool)
{
    UpdateCaption();
    ApplyAccountColor();
    // An AE view hides the order buttons and the trade tab; another account brings them back
    // through the same two calls.
    pnlOrder->setVisible(!AccessedAsAE);
    pgcClientAcc->setTabVisible(pgcClientAcc->indexOf(tabTrade), !AccessedAsAE);
    tblMkt->setToolTip(AccessedAsAE ? qm::gui::LangText(txt::PositionInNetBasis) : QString());
    // A net-basis snapshot has no trades of its own to combine.
    if (AccessedAsAE)
        ShowComTrade(false);
    cboAccNo->setEditText(QString::fromUtf8(FixStr16(ClientAcc.AccNo)));
    blotterTab_->SetBlotterAccountFilter(FixStr16(ClientAcc.AccNo));
    // Forced, so the trade tab and the combined trades are refilled even when they are not in
    // front; otherwise they could still hold the previous account's rows.
    RefreshAll(true);
    // Tried again here because the logo may have had to wait for the account's info. Once the page
    // is loaded the call returns at once.
    LoadLogoPage();
}

void TfrmAccBox::AccountChanged()
{
    // Without an account, or in an AE view, there are no orders to act on, so the order buttons
    // stay visible to the layout but disabled.
    const bool usable = ClientAcc.AccNo[0] != '\0' && !AccessedAsAE;
    const TAccBoxControls controls = AccBoxControls(!ProfileLinks.adminBase.empty());
    cboAccNo->setEnabled(controls.accountBoxEnabled);
    for (QWidget* button :
         std::initializer_list<QWidget*>{btnDeleteOrder, btnActivateOrder, btnInactivateOrder, btnAcDeleteAll,
                                         btnAcActivateAll, btnAcInactivateAll})
        button->setEnabled(usable);
    // The right is copied into the shared order list state as well, so code outside this window
    // sees the same answer. Showing the group depends on the right alone, enabling it also on a
    // usable account.
    OrderListState.quickPriceChangeAllowed = HasRight(Right::QuickPriceChange);
    gbxQuickChangeOrder->setVisible(OrderListState.quickPriceChangeAllowed);
    const bool quickChange = usable && OrderListState.quickPriceChangeAllowed;
    for (QWidget* control :
         std::initializer_list<QWidget*>{gbxQuickChangeOrder, btnUpChange, txtQukChgTick, udQuickChangeUp,
                                         udQuickChangeDown, btnDownChange})
        control->setEnabled(quickChange);
    // setChecked reports a toggle only when the state differs, so this does not run
    // SetShowPosition again when box and window already agree.
    chkShowPos->setChecked(showPosition_);
    UpdateMoreButtons();
}

// Shows and hides controls by the rights of the user. It sets visibility only and can run at any
// time; ApplyDisplaySettings calls it too, since entries such as the column editor follow options
// as well as rights.
void TfrmAccBox::UserLoggedIn()
{
    const TAccBoxControls c = AccBoxControls(!ProfileLinks.adminBase.empty());
    cboAccNo->setEnabled(c.accountBoxEnabled);
    btnAccInfo->setVisible(c.accInfoButton);
    // Replaces the text in the box by the loaded account's code, also when the call comes from
    // ApplyDisplaySettings.
    cboAccNo->setEditText(QString::fromUtf8(FixStr16(ClientAcc.AccNo)));
    mnuReloadAcc->setVisible(c.reloadAccount);
    mnuComTradeOrderLog->setVisible(c.orderLogEntries);
    mnuClosePosition->setVisible(c.closeAtMarket);
    mnuPosChange->setVisible(c.posChange);
    mnuNetPosChange->setVisible(c.posChange);
    mnuAllOptionsPosQuoteReq->setVisible(c.optionQuoteRequest);
    mnuSinglePosQuoteReq->setVisible(c.optionQuoteRequest);
    mnuPosQuotePrice->setVisible(c.quotePrice);
    pnlPos->ApplyRights(c);
    pnlPos2->ApplyRights(c);
    btnReport->setVisible(c.reportButtons);
    btnOPT->setVisible(c.adminButtons);
    btnAccAdmin->setVisible(c.adminButtons);
    btnCS->setVisible(!CloudState.brokerPortalLink.empty());
    captionButtons->SetVisible(kCaptionReport, c.reportButtons);
    captionButtons->SetVisible(kCaptionOrderLog, c.accOrderLogButton);
    captionButtons->SetVisible(kCaptionOnlineStatement, c.onlineQueryButton);
    pgcClientAcc->setTabVisible(pgcClientAcc->indexOf(tabTradeBlotter), c.tradeBlotterTab);
    mnuEditColumn->setVisible(!WindowOptions.EditColumnOff);
}

// Mode 0 is the table of the position tab with its own status bar. The other table shares the
// status panel under the orders with the combined trades, so its count is written only while the
// positions are shown; SetShowPosition silences the trades' text in turn.
void TfrmAccBox::ShowPositions(TPosTbl& table, qm::gui::Grid* grid, bool all)
{
    ShowPositionRows(table, grid, all);
    (table.Mode() == 0 ? pnlPos : pnlPos2)->ShowTotals();
    if (table.Mode() == 0)
        stbPos->showMessage(QString::fromStdString(table.CountText()));
    else if (showPosition_)
        stbOrderBottom->showMessage(QString::fromStdString(table.CountText()));
}

void TfrmAccBox::ShowModelGrids()
{
    ShowAccountRows(tblBal, balTbl_.DataRowCount(), static_cast<int32_t>(balTbl_.Columns().size()));
    ShowAccountRows(tblCcyRate, rateTbl_.DataRowCount(), 2);
    ShowAccountRows(tblNetPos, netPosTbl_.DataRowCount(), static_cast<int32_t>(netPosTbl_.Columns().size()));
    ShowSummaryRows(tblMkt, summaryTbl_);
}

// Recomputes the models first and sizes the grids after, because the row and column counts come
// from the models. With force the trade tables are refreshed even when hidden; without it they are
// only when in view, which spares rebuilding lists nobody sees.
void TfrmAccBox::RefreshAll(bool force)
{
    orderTbl_->RefreshAll();
    posTbl_.Refresh();
    comPosTbl_.Refresh();
    netPosTbl_.Refresh();
    balTbl_.Refresh();
    summaryTbl_.Refresh();
    rateTbl_.Refresh();
    ShowPositions(posTbl_, tblPos, true);
    ShowPositions(comPosTbl_, tblComPos, true);
    UpdateCloseButtons();
    ShowModelGrids();
    if (tradeTabWidget && (force || pgcClientAcc->currentWidget() == tabTrade))
        AccBoxTradeTab->Refresh(tradeTabWidget, force);
    if (force || IsComTradeShown())
        comTradeTbl_->Refresh();
    blotterTab_->Reload();
    UpdateCaption();
}

// Updates what changed since the last poll. It reads the stores' flags but does not clear them, so
// several tables can react to the same change. Data changes come first, then prices, then the
// redraw of the grids, and last the tables that run on their own timing.
void TfrmAccBox::PollDataChg()
{
    const TBaseUpdatedList* info = ClientAcc.AccInfoList.get();
    const bool ratesChanged = ListChanged(CcyRateList.get());
    // The order grid shows the sent orders, which also change on their own:
    // a request that leaves adds its order before the broker's update comes.
    const bool ordersChanged = ListChanged(ClientAcc.AccOrderList.get()) || ListChanged(SentOrderList.get());
    const bool positionsChanged = ListChanged(ClientAcc.AccPosList.get());
    // A changed exchange rate counts as a change of cash and of the account info, since amounts
    // converted to another currency move with it even if no balance record was touched.
    const bool cashChanged = ListChanged(ClientAcc.AccBalList.get()) || ratesChanged;
    const bool infoChanged = (info != nullptr && info->IsUpdated(0) > 0) || ratesChanged;
    bool grids = false;
    if (ordersChanged)
        orderTbl_->RefreshChanged();
    if (positionsChanged) {
        posTbl_.UpdateChanged();
        comPosTbl_.UpdateChanged();
        netPosTbl_.UpdateChanged(false);
        grids = true;
    }
    if (cashChanged || positionsChanged)
        grids |= balTbl_.UpdateChanged();
    if (positionsChanged || cashChanged || infoChanged) {
        summaryTbl_.Refresh();
        grids = true;
    }
    if (ratesChanged)
        grids |= rateTbl_.UpdateChanged();
    if (infoChanged)
        UpdateCaption();

    // Prices.
    if (ProductDataComplete != 0 && !productDataLatch_) {
        // Runs the full display setup once when the product data becomes complete, not at each
        // poll after. The latch opens again when the data is incomplete, so a later reload of the
        // products triggers it once more.
        productDataLatch_ = true;
        ApplyDisplaySettings();
    } else if (ProductDataComplete == 0) {
        productDataLatch_ = false;
    }
    if (ListChanged(PriceList.get())) {
        summaryTbl_.PriceChanged();
        posTbl_.UpdateChanged();
        comPosTbl_.UpdateChanged();
        orderTbl_->RefreshChanged();
        // The same method as in the position branch above, but with true, which this window passes
        // only for a change of prices.
        netPosTbl_.UpdateChanged(true);
        grids = true;
    }
    grids |= summaryTbl_.Poll();
    if (positionsChanged || ListChanged(PriceList.get()))
        UpdateCloseButtons();
    // Called at each poll with all = false: the updates above have collected the changed rows, and
    // ShowPositionRows repaints just those unless the table has changed its shape.
    ShowPositions(posTbl_, tblPos, false);
    ShowPositions(comPosTbl_, tblComPos, false);
    if (grids)
        ShowModelGrids();

    // A trade replaced in place (a dealer's change or delete) or given its
    // product's name shows at once; new trades come through the tables' own
    // timers. A name changes no count, so the tables' checks miss it: the
    // grids repaint, in front or not, and their columns grow to the names.
    if (tradeTabWidget && ListChanged(TradeLogList.get()))
        AccBoxTradeTab->Refresh(tradeTabWidget, false);
    if (ListChanged(CompanyTradeList.get()))
        tblComTrade->RepaintAll();

    // Timers.
    if (tradeTabWidget && pgcClientAcc->currentWidget() == tabTrade)
        AccBoxTradeTab->Poll(tradeTabWidget);
    // The combined trades are polled only in view, whereas the blotter and the orders are polled
    // whichever tab is in front.
    if (IsComTradeShown())
        comTradeTbl_->Poll();
    blotterTab_->Poll();
    orderTbl_->RefreshIfDue();
    PollDeferred(posTbl_);
    PollDeferred(comPosTbl_);
}

void TfrmAccBox::PriceReadyUpdate()
{
    RefreshAll(false);
}

// The order and position buttons and the tabs take the account button font
// (the main menu's AccInfo Button Text).
void TfrmAccBox::ApplyButtonFont()
{
    const QFont font = qm::gui::ToQFont(qm::gui::ToVclFont(DesktopFonts.accButton));
    for (QWidget* button :
         std::initializer_list<QWidget*>{btnDeleteOrder, btnActivateOrder, btnInactivateOrder, btnAcDeleteAll,
                                         btnAcActivateAll, btnAcInactivateAll, pgcClientAcc->tabBar()})
        button->setFont(font);
    for (TAccBoxPosPanel* panel : {pnlPos, pnlPos2})
        for (QPushButton* button : {panel->btnClosePos, panel->btnTargetPos, panel->btnReverse})
            button->setFont(font);
}

void TfrmAccBox::ApplyDisplaySettings()
{
    ApplyButtonFont();
    for (qm::gui::Grid* grid : {tblPos, tblComPos, tblNetPos, tblBal, tblMkt, tblCcyRate})
        ApplyAccountGridColors(grid, qm::gui::clBtnFace);
    orderTbl_->ApplyColors();
    comTradeTbl_->ApplyColors();
    blotterTab_->ApplyColors();
    // Must follow the loop above, which gives the grids the plain heading colour; the other way
    // round an AE view would lose its mark.
    ApplyAccountColor();
    RefreshAll(false);
    UserLoggedIn();
}

// Texts held by widgets are set first. The refresh inside ApplyDisplaySettings then makes the
// grids fetch their cells and headings again in the new language.
void TfrmAccBox::UpdateLanguage()
{
    SetTexts();
    comTradeTbl_->UpdateLanguage();
    blotterTab_->UpdateLanguage();
    ApplyDisplaySettings();
}

// Forced, because the filter changes which trades are shown while the trade list itself stays
// unchanged.
void TfrmAccBox::FilterDeletedChanged()
{
    if (tradeTabWidget && pgcClientAcc->currentWidget() == tabTrade)
        AccBoxTradeTab->Refresh(tradeTabWidget, true);
}

// Fills the account box for administrators from the user's settings; FillClientAccounts does it
// for other users. Their opposite tests of the right keep one from overwriting the list of the
// other. The account mask is read from the same settings and set for the whole program.
void TfrmAccBox::ReloadAccountList()
{
    if (!HasRight(Right::Administrator))
        return;
    TRegIniPtr ini = OpenUserIni();
    if (!ini)
        return;
    TAccountMask mask;
    mask.prefix = ini->ReadString("General", "AccMaskPrefix", "").substr(0, 100);
    mask.suffix = ini->ReadString("General", "AccMaskSuffix", "").substr(0, 100);
    // TickCountOf serves here simply to turn the text into a number; the length has nothing to do
    // with price ticks.
    mask.length = TickCountOf(ini->ReadString("General", "AccMaskLength", ""));
    SetAccountMask(mask);
    const int32_t count = ini->ReadInteger("AccountList", "Count", 0);
    accountList_.clear();
    // Entries are numbered from 1 and blank ones are skipped, so a Count of 3 with the second
    // entry empty gives two accounts.
    for (int32_t n = 1; n <= count; ++n) {
        const std::string entry = ini->ReadString("AccountList", std::to_string(n), "");
        if (!entry.empty())
            accountList_.push_back(entry);
    }
    (void)CloseIni(std::move(ini));
    // Clearing an editable combo box also clears its text, and the first item added becomes the
    // current one. The text is therefore kept and put back, or a refill would replace what the
    // user is typing.
    const QString text = cboAccNo->currentText();
    cboAccNo->clear();
    for (const std::string& entry : accountList_)
        cboAccNo->addItem(QString::fromStdString(entry));
    cboAccNo->setEditText(text);
}

void TfrmAccBox::FillClientAccounts()
{
    if (HasRight(Right::Administrator))
        return;
    std::vector<std::string> accounts;
    MultiClientAcc.FillStrings(accounts);
    // An empty answer leaves the present list alone instead of emptying the box.
    if (accounts.empty())
        return;
    const QString text = cboAccNo->currentText();
    cboAccNo->clear();
    for (const std::string& entry : accounts)
        cboAccNo->addItem(QString::fromStdString(entry));
    cboAccNo->setEditText(text);
}

void TfrmAccBox::NormalizeAccountText()
{
    if (!HasRight(Right::Administrator))
        return;
    // The leading :: is needed: inside the class the plain name finds this method, which takes no
    // arguments and hides the free function that does the work on the text and the account list.
    const std::string account = ::NormalizeAccountText(cboAccNo->currentText().toStdString(), accountList_);
    cboAccNo->setEditText(QString::fromStdString(account));
}

// Sends the request to switch accounts if the text calls for one. After "A1001" and Enter the old
// account stays loaded until the answer comes; if the box loses the focus meanwhile, the text
// still differs from the loaded account, but it equals askedAccount_ and AskAgain::No stops a
// second request. Enter passes Yes and does ask again.
void TfrmAccBox::ApplyAccountText(AskAgain again)
{
    const std::string text = AccountTextToApply(cboAccNo->currentText().toStdString());
    if (!AccountTextSwitches(text, ClientAcc.AccNo) || (again == AskAgain::No && text == askedAccount_))
        return;
    // Noted before the call, so that a loss of focus while SwitchAccount runs already finds the
    // account as asked for.
    askedAccount_ = text;
    qm::wm::SwitchAccount(text.c_str(), 0);
}

void TfrmAccBox::OpenAccInfoPicker()
{
    const std::string account = cboAccNo->currentText().toStdString().substr(0, 16);
    // The page may answer after the window has been closed and destroyed. QPointer turns null
    // then, and the handler does nothing. The handler is set before the page opens, so an early
    // pick is not missed.
    SetAccountPickHandler([box = QPointer<TfrmAccBox>(this)](const std::string& picked) {
        if (box)
            box->AccInfoPagePicked(picked.substr(0, 16));
    });
    OpenAccInfoPage(LoginSession.userId, account.c_str());
}

void TfrmAccBox::AccInfoPagePicked(const std::string& account)
{
    if (!IsAcceptableAccountText(account))
        return;
    cboAccNo->setEditText(QString::fromStdString(account));
    ApplyAccountText(AskAgain::No);
    cboAccNo->setFocus();
}

void TfrmAccBox::QuickChange(bool up)
{
    // The count is read from the edit at the click. Zero or less sends nothing and shows no
    // message; only a refused change of price does.
    const int32_t ticks = TickCountOf(txtQukChgTick->text().toStdString());
    if (ticks <= 0)
        return;
    if (orderTbl_->QuickChangePrice(up, ticks) != 0)
        QueuePopupMsg("Quick Change Order Error!", "Error");
}

// Notes the selected order's number, product and side when the menu opens, and the entries act on
// these notes. Without a selected order the notes are cleared and the entries that need one are
// hidden, while copying the list stays available.
void TfrmAccBox::OpenOrderPopup()
{
    TAccOrder order{};
    const bool found = orderTbl_->GetSelectedOrder(order) == 0;
    popupOrderNo_ = found ? order.OrderNo : 0;
    // The whole field is cleared first, so no part of a product from an earlier opening is left
    // when no order is selected.
    std::memset(popupProduct_, 0, sizeof popupProduct_);
    popupSide_ = found ? order.BuySell : 0;
    if (found)
        std::memcpy(popupProduct_, order.ProdCode, sizeof popupProduct_);
    const std::pair<QAction*, TextId> entries[] = {{mnuChangeOrder, txt::AccountInfoChangeOrder},
                                                   {mnuDeleteOrder, txt::AccountInfoDeleteOrder},
                                                   {mnuActivateOrder, txt::AccountInfoActivateOrder},
                                                   {mnuInactivateOrder, txt::AccountInfoInactivateOrder},
                                                   {mnuOrderLog, txt::AccountInfoOrderLog},
                                                   {mnuOrderReport, txt::OrderReport}};
    for (auto [action, text] : entries) {
        action->setVisible(found);
        action->setText(found ? QString::fromStdString(OrderEntryCaption(GetLangText(text), popupOrderNo_))
                              : QString());
    }
    // Has to follow the loop, which shows this entry for any selected order; the log also needs
    // both of these rights.
    mnuOrderLog->setVisible(found && HasRight(Right::Administrator) && HasRight(Right::OrderLog));
    const std::string buy = SideText('B'), sell = SideText('S'), side = found ? SideText(popupSide_) : "";
    const std::tuple<QAction*, QAction*, TextId> bulks[] = {
        {mnuBulkDeleteAll, mnuBulkDeleteSide, txt::BulkDelete},
        {mnuBulkActivateAll, mnuBulkActivateSide, txt::BulkActivate},
        {mnuBulkInactivateAll, mnuBulkInactivateSide, txt::BulkInactivate}};
    // Each pair has one entry for both sides of the product and one for the side of the selected
    // order alone, matching the true and false passed to bulk() in BuildMenus.
    for (auto [all, one, text] : bulks) {
        all->setVisible(found);
        one->setVisible(found);
        all->setText(found
                         ? QString::fromStdString(BulkAllCaption(GetLangText(text), popupProduct_, buy, sell))
                         : QString());
        one->setText(found ? QString::fromStdString(BulkSideCaption(GetLangText(text), popupProduct_, side))
                           : QString());
    }
}

void TfrmAccBox::ShowSummary(bool on)
{
    pnlMkt->setVisible(on);
    captionButtons->SetDown(kCaptionSummary, on);
}

void TfrmAccBox::ShowComTrade(bool on)
{
    tblComTrade->setVisible(on);
}

// The combined trades share the bottom pane with their More button: the
// pane takes the grid's height plus what the button row needs. The summary
// beside the tabs takes the least width that shows its figures whole, the
// lists the rest. A desktop that keeps the panes' own sizes sets them after
// this.
void TfrmAccBox::SplitOrderTab()
{
    if (orderTabSplit_)
        return;
    // Set before the work, so this runs once per window. LoadDesktop sets the same flag, which
    // makes the call queued by FormShow return without touching the sizes of a desktop loaded by
    // then.
    orderTabSplit_ = true;
    auto* sides = qobject_cast<QSplitter*>(pnlMkt->parentWidget());
    if (sides != nullptr && pnlMkt->isVisibleTo(this)) {
        const QList<int> widths = sides->sizes();
        const int total = widths.value(0) + widths.value(1);
        // With 900 in total and a least width of 320, the summary gets 320 and the tabs 580. If
        // the window is not wider than the summary needs, the sizes stay as they are.
        const int summary = pnlMkt->minimumSizeHint().width();
        if (total > summary)
            sides->setSizes({summary, total - summary});
    }
    auto* splitter = qobject_cast<QSplitter*>(pnlOrderBottom->parentWidget());
    if (splitter == nullptr)
        return;
    const QList<int> sizes = splitter->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    // Three fifths go to the orders: 500 gives 300 and 200. The second size is the remainder and
    // not two fifths, so rounding loses nothing: 501 gives 300 and 201.
    if (total > 0)
        splitter->setSizes({total * 3 / 5, total - total * 3 / 5});
}

void TfrmAccBox::RestoreComTradeHeight(int height)
{
    if (!tblComTrade->isVisible() || height <= 0)
        return;
    // The saved height is that of the grid, but the splitter sizes the whole pane, so the part of
    // the pane outside the grid is added. With a pane of 200 and a grid of 170 in it, a saved 240
    // asks for a pane of 270.
    RestorePaneSize(pnlOrderBottom, height + pnlOrderBottom->height() - tblComTrade->height());
}

bool TfrmAccBox::IsComTradeShown() const
{
    // The height is tested too, since a splitter pane can be dragged shut while its widgets still
    // count as visible.
    return IsOrderTabActive() && tblComTrade->isVisible() && tblComTrade->height() > 0;
}

void TfrmAccBox::SetShowPosition(bool on)
{
    // Stored first because ShowPositions reads it to decide who writes the status panel. The
    // trades' HideStatus is likewise set before UpdateStatus, so just one of the two lists has its
    // text there afterwards.
    showPosition_ = on;
    pnlComPos->setVisible(on);
    pnlComTrade->setVisible(!on);
    comTradeTbl_->HideStatus = on;
    ShowPositions(comPosTbl_, tblComPos, true);
    comTradeTbl_->UpdateStatus();
}

void TfrmAccBox::ReloadAccount()
{
    if (ClientAcc.AccNo[0] != '\0')
        ReloadAccountAsk(ClientAcc.AccNo);
}

// Gathers the account's tables into one HTML file and returns its path. The result is empty both
// without an account and when the file could not be written, so callers test only the path. The
// tables are appended in the order in which the report shows them.
std::string TfrmAccBox::WriteReport()
{
    if (ClientAcc.AccNo[0] == '\0')
        return "";
    const std::string account = FixStr16(ClientAcc.AccNo);
    const std::string path = AccountReportPath(GetDataFolder(), account);
    TAccReportParts parts;
    parts.language = CurrentLanguage();
    parts.title = GetLangText(txt::AccountStatusReport);
    const QDateTime now = QDateTime::currentDateTime();
    parts.date = QLocale::system().toString(now.date(), QLocale::ShortFormat).toStdString();
    parts.time = QLocale::system().toString(now.time(), QLocale::LongFormat).toStdString();
    const TAccInfo* info = ClientAcc.Info();
    const std::string name = info != nullptr ? ConvertServerText(FixStr40(info->Name)) : "";
    parts.heading = AccountReportHeading(GetLangText(txt::AccountInfoTitle), account, name.substr(0, 100),
                                         AccessedAsAE, GetLangText(txt::WarningDataNetBasisRe));
    parts.printText = GetLangText(txt::Print);
    parts.saveText = GetLangText(txt::SaveReport);
    summaryTbl_.SaveHtml(parts.tables);
    // The order table delivers its lines as QString while the report is made of standard strings,
    // so they pass through a list of their own and are converted one by one.
    QStringList orders;
    orderTbl_->AppendHtml(orders);
    for (const QString& line : orders)
        parts.tables.push_back(line.toStdString());
    if (tradeTabWidget)
        AccBoxTradeTab->AppendHtml(tradeTabWidget, parts.tables);
    posTbl_.SaveHtml(parts.tables);
    comPosTbl_.SaveHtml(parts.tables);
    balTbl_.SaveHtml(parts.tables);
    return WriteAccountReport(path, AccountReportLines(parts)) ? path : "";
}

std::string TfrmAccBox::CurrentAccountText()
{
    return FixStr16(ClientAcc.AccNo);
}

void TfrmAccBox::OpenReport()
{
    const std::string path = WriteReport();
    if (!path.empty())
        OpenAccReport(QUrl::fromLocalFile(QString::fromStdString(path)).toString().toStdString().c_str());
}

void TfrmAccBox::CaptionButtonClick(int index)
{
    // Read once for the pages that need an account. Without one their buttons do nothing, while
    // help and the summary switch work regardless.
    const std::string account = CurrentAccountText();
    switch (index) {
    case kCaptionHelp:
        OpenWebHelp(HelpIdOfFocus());
        break;
    case kCaptionReport:
        OpenReport();
        break;
    case kCaptionOrderLog:
        if (!account.empty())
            OpenAllOrderLog(LoginSession.userId, account.c_str());
        break;
    case kCaptionOnlineStatement:
        if (!account.empty())
            OpenWebOnlineQuery(account.c_str());
        break;
    case kCaptionMarginDist:
        if (!account.empty())
            OpenMarginDistPage(LoginSession.userId, account.c_str());
        break;
    case kCaptionSummary:
        // isVisibleTo(this) asks whether the panel would show with the window, so the switch turns
        // the panel's own state around even if the window itself is not visible at the moment.
        ShowSummary(!pnlMkt->isVisibleTo(this));
        break;
    default:
        break;
    }
}

const char* TfrmAccBox::HelpIdOfFocus() const
{
    const std::pair<const QWidget*, const char*> pages[] = {
        {tblMkt, "help=05010001"},      {tblNetPos, "help=05010002"}, {tblOrder, "help=05010003"},
        {tblComTrade, "help=05010008"}, {tblPos, "help=05010004"},    {tblBal, "help=05010006"}};
    const QWidget* focus = QApplication::focusWidget();
    // The focus may lie in a child widget of a grid, so ancestors count as well. Places without a
    // page of their own fall through to the general page at the end.
    for (auto [grid, page] : pages)
        if (focus != nullptr && (focus == grid || grid->isAncestorOf(focus)))
            return page;
    // Tested apart from the table above, because the trade widget may not exist.
    if (tradeTabWidget != nullptr && focus != nullptr && tradeTabWidget->isAncestorOf(focus))
        return "help=05010005";
    return "help=05010000";
}

void TfrmAccBox::OpenCustomerService()
{
    if (HasRight(Right::OutsideCustomerService))
        OpenCustomerServiceOutside(LoginSession.userId, CurrentAccountText().c_str());
    else
        OpenCustomerServicePage(LoginSession.userId, CurrentAccountText().c_str());
}

void TfrmAccBox::UpdateMoreButtons()
{
    const bool notice = TradeConfirmationFlag;
    const bool shown = !ProfileLinks.jumpBase.empty() && HasRight(Right::Administrator);
    for (QPushButton* more : {btnMoreTrade, btnMoreTrade2}) {
        more->setText(qm::gui::LangText(notice ? txt::More : txt::Report));
        more->setVisible(shown);
        more->setEnabled(ClientAcc.AccNo[0] != '\0');
        // Starts from the application's palette each time and not from the button's own, so the
        // pink disappears once the notice is gone.
        QPalette palette = QApplication::palette(more);
        if (notice)
            palette.setColor(QPalette::Button, qm::gui::ToQColor(kTradeNoticePink));
        more->setPalette(palette);
    }
}

void TfrmAccBox::OpenMoreTrades()
{
    const std::string account = CurrentAccountText();
    if (!account.empty())
        OpenAdminJumperPage(LoginSession.userId, account.c_str());
}

void TfrmAccBox::LoadLogoPage()
{
    // Called from several events until it succeeds. Users who are not administrators have to wait
    // for the account's info to arrive; after a successful load the first test ends the call.
    if (logoLoaded_ || (!HasRight(Right::Administrator) && !AccLoadFlags.info))
        return;
    const std::string address = AccountLogoAddress(LoginSession.userId);
    // The web pane is made only once there is an address to show, and is kept for later calls. If
    // it cannot be made, the strip is hidden and a later call tries again.
    if (!address.empty() && webLogo == nullptr) {
        webLogo = AccBoxLogoPane->Create(
            pnlLogo, {.statusText = [this](const std::string& text) { webLogoStatusTextChange(text); },
                      .newWindow =
                          [this](const std::string& url, const std::string& firstScript) {
                              return webLogoNewWindow2(url, firstScript);
                          }});
        if (webLogo != nullptr)
            pnlLogo->layout()->addWidget(webLogo);
    }
    if (address.empty() || webLogo == nullptr) {
        pnlLogo->hide();
        return;
    }
    pnlLogo->show();
    // The address goes through MaskWebSecrets before it is written to the log; the unmasked one is
    // only handed to the pane.
    DebugPrint("Acc Logo:%s", MaskWebSecrets(address).c_str());
    AccBoxLogoPane->Navigate(webLogo, address);
    logoLoaded_ = true;
}

void TfrmAccBox::webLogoStatusTextChange(const std::string& text)
{
    // Kept for webLogoNewWindow2: the page reports the status text separately from opening a
    // window, and the address of that window may be derived from it.
    logoStatusText_ = text;
}

std::string TfrmAccBox::webLogoNewWindow2(const std::string& url, const std::string& firstScript) const
{
    return LogoNewWindowAddress(logoStatusText_, firstScript, url);
}

void TfrmAccBox::ShowOneTimePassword()
{
    std::string token = DecryptPSW();
    const std::string code = OneTimePasswordCode(token);
    // Overwritten right after its only use and before the early return, so both ways out of the
    // function pass through it.
    std::fill(token.begin(), token.end(), '\0');
    if (code.empty())
        return;
    QueuePopupMsg(OneTimePasswordText(GetLangText(txt::OneTimePassword), code).c_str(), "OPT Code");
}

void TfrmAccBox::ShowPosChangeFor(const TPosTbl& table)
{
    const std::string code = SelectedProductOf(table);
    if (!code.empty())
        qm::wm::ShowPosChange(code.c_str());
}

void TfrmAccBox::ShowPosChangeFor(const TNetPosTbl& table)
{
    const std::string code = SelectedProductOf(table);
    if (!code.empty())
        qm::wm::ShowPosChange(code.c_str());
}

void TfrmAccBox::SavePositions()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    qm::gui::FileRequest request;
    request.save = true;
    // The order of the two filters decides the filterIndex that comes back in request. The index
    // chooses both the path's ending and the format SaveText writes, so the two stay in step.
    request.filter = QStringLiteral("CSV files (*.csv)|*.CSV|Text files (*.txt)|*.TXT");
    request.fileName = QString::fromStdString(
        PosSaveProposedName(GetLangText(txt::Position), FixStr16(ClientAcc.AccNo), local));
    // The dialog works on request itself: the name and filter chosen are read from it below. A
    // cancelled dialog saves nothing.
    if (!qm::gui::FileDialog(request))
        return;
    const std::string path = PosSavePath(request.fileName.toStdString(), request.filterIndex);
    if (posTbl_.SaveText(path, request.filterIndex) != 0)
        WriteLog("Positions not saved to %s", path.c_str());
}

// Both panels after a full rebuild, else the one of the tab shown.
void TfrmAccBox::PosSelectionChanged(int32_t col, int32_t row)
{
    UpdateCloseButtons();
    // Column 0 with row 0 stands for a rebuild. A click cannot be mistaken for it, as the click
    // handler drops rows below 1.
    const bool everything = col == 0 && row == 0;
    if (everything || IsOrderTabActive())
        pnlPos2->ShowSelectedProduct();
    if (everything || !IsOrderTabActive())
        pnlPos->ShowSelectedProduct();
}

void TfrmAccBox::UpdateCloseButtons()
{
    pnlPos->UpdateCloseButtons();
    pnlPos2->UpdateCloseButtons();
}

bool TfrmAccBox::IsOrderTabActive() const
{
    return pgcClientAcc->currentWidget() == tabOrder;
}

TPosTbl& TfrmAccBox::ActivePositions()
{
    return IsOrderTabActive() ? comPosTbl_ : posTbl_;
}

int TfrmAccBox::EditColumnTag() const
{
    // A property that was never set reads as 0, which EditColumns takes for the orders.
    return popEditColumn->property("tag").toInt();
}

// Runs the editor for the table named by the menu's tag. The orders, combined trades and blotter
// edit their own columns, the positions go through EditPositionColumns, and the balances are
// handled here. A tag without a branch does nothing.
void TfrmAccBox::EditColumns()
{
    const int tag = EditColumnTag();
    if (tag == 0) {
        orderTbl_->EditColumns();
        return;
    }
    if (tag == 1) {
        TPosTbl& table = ActivePositions();
        // The grid is chosen by comparing addresses, since the table is a reference to one of two
        // members. It is redrawn only if the dialog was confirmed.
        if (EditPositionColumns(table))
            ShowPositions(table, &table == &posTbl_ ? tblPos : tblComPos, true);
    } else if (tag == kComTradeColumnTag) {
        comTradeTbl_->EditColumns();
    } else if (tag == kAccBoxBlotterColumnTag) {
        blotterTab_->Table().EditColumns();
    } else if (tag == 4) {
        TEditColumnsRequest request;
        // The titles are added by rising id, so that a column's position in the list is its id.
        for (int32_t id = 0; id < kBalColumnCount; ++id)
            request.titles.push_back(BalColumnTitle(id));
        request.shownIds = balTbl_.Columns();
        request.keyColumnId = bcCcy;
        request.maxShown = kBalColumnCount;
        request.lockCount = balTbl_.lockCount;
        request.defaultIds = balTbl_.DefaultColumnIds();
        // Any result but 1 leaves the columns and the lock count as they were, because the dialog
        // has worked on the copies in request.
        if (RunEditColumnsDialog(request) != 1)
            return;
        balTbl_.lockCount = request.lockCount;
        balTbl_.SetColumns(request.shownIds, false);
        balTbl_.Refresh();
        ShowModelGrids();
    }
}

// Shows or hides the column editor. When it is switched off, columns chosen earlier are dropped as
// well, since the user could no longer change them back. The empty lists given to some tables are
// what ReadColumns also yields for a desktop without saved columns.
void TfrmAccBox::ApplyEditColumnOption()
{
    mnuEditColumn->setVisible(!WindowOptions.EditColumnOff);
    if (!WindowOptions.EditColumnOff)
        return;
    orderTbl_->ResetColumns();
    posTbl_.ApplyColumns({});
    comPosTbl_.ApplyColumns({});
    balTbl_.SetColumns({}, false);
    blotterTab_->Table().ResetColumns();
    comTradeTbl_->ResetColumns();
    if (TBaseTbl* trades = TradeTable())
        trades->ResetColumns();
    RefreshAll(false);
}

// Writes the window's layout and options under the given section. LoadDesktop reads the same keys,
// so a key renamed or added here has to be changed there too.
void TfrmAccBox::SaveDesktop(TRegIniFile& file, const std::string& section)
{
    SaveFormBounds(*this, file, section);
    file.WriteInteger(section, "PageIndex", pgcClientAcc->currentIndex());
    file.WriteInteger(section, "SummaryHSplitPos", pnlMkt->width());
    file.WriteInteger(section, "NetPosVSplitPos", tblNetPos->height());
    file.WriteInteger(section, "ComTradeVSplitPos", tblComTrade->height());
    file.WriteInteger(section, "OrderBottomVSplitPos", pnlOrderBottom->height());
    file.WriteInteger(section, "ShowSummary", pnlMkt->isVisible() ? 1 : 0);
    // Uses isHidden rather than isVisible: a grid that is switched on but sits on a tab behind is
    // not visible, yet must be saved as shown.
    file.WriteInteger(section, "ShowComTrade", tblComTrade->isHidden() ? 0 : 1);
    file.WriteBool(section, "NotShowNoPosCode", netPosTbl_.hideFlatRows);
    file.WriteBool(section, "TradeFilterDeleted", FilterDeleted);
    file.WriteBool(section, "ShowPos2", showPosition_);
    // Room for 16 order columns, the same limit that LoadDesktop passes when it reads them back.
    int32_t ids[16];
    const int32_t count = orderTbl_->GetColumns(ids, 16);
    WriteColumns(file, ColumnsSection(section, "OrderColumns"), std::vector<int32_t>(ids, ids + count),
                 orderTbl_->LockColumnCount());
    WriteColumns(file, ColumnsSection(section, "PosColumns"), posTbl_.Columns(), posTbl_.lockCount);
    WriteColumns(file, ColumnsSection(section, "ComPosColumns"), comPosTbl_.Columns(), comPosTbl_.lockCount);
    WriteColumns(file, ColumnsSection(section, "BalColumns"), balTbl_.Columns(), balTbl_.lockCount);
    WriteColumns(file, ColumnsSection(section, "ComTradeColumns"), ShownColumnIds(*comTradeTbl_),
                 comTradeTbl_->lockColumnCount);
    if (const TBaseTbl* trades = TradeTable())
        WriteColumns(file, ColumnsSection(section, "TradeLogColumns"), ShownColumnIds(*trades),
                     trades->lockColumnCount);
    const TAllTradeBlotterTbl& blotter = blotterTab_->Table();
    WriteColumns(file, ColumnsSection(section, "TradeBlotterColumns"), ShownColumnIds(blotter),
                 blotter.lockColumnCount);
}

// Null when the trade tab's widget was not made, so callers test the result before using it.
TBaseTbl* TfrmAccBox::TradeTable() const
{
    return tradeTabWidget != nullptr ? AccBoxTradeTab->Table(tradeTabWidget) : nullptr;
}

// Restores a saved layout. Columns come first, then the page, pane sizes and switches; the option
// that forbids column editing is applied near the end, so it overrides the saved columns, and a
// full refresh then shows the result.
void TfrmAccBox::LoadDesktop(TRegIniFile& file, const std::string& section)
{
    LoadFormBounds(*this, file, section);
    int32_t lock = 1;
    std::vector<int32_t> ids = ReadColumns(file, ColumnsSection(section, "OrderColumns"), 16, lock);
    // For each table the lock count is set before its columns, so applying the columns already
    // works with the new count.
    orderTbl_->SetLockColumnCount(lock);
    orderTbl_->SetColumns(ids.data(), static_cast<int32_t>(ids.size()));
    ids = ReadColumns(file, ColumnsSection(section, "ComTradeColumns"), 100, lock);
    comTradeTbl_->lockColumnCount = lock;
    comTradeTbl_->ApplyColumns(ids);
    if (TBaseTbl* trades = TradeTable()) {
        ids = ReadColumns(file, ColumnsSection(section, "TradeLogColumns"), 100, lock);
        trades->lockColumnCount = lock;
        trades->ApplyColumns(ids);
    }
    ids = ReadColumns(file, ColumnsSection(section, "PosColumns"), kPosColumnCount, lock);
    posTbl_.lockCount = lock;
    posTbl_.ApplyColumns(ids);
    ids = ReadColumns(file, ColumnsSection(section, "ComPosColumns"), kPosColumnCount, lock);
    comPosTbl_.lockCount = lock;
    comPosTbl_.ApplyColumns(ids);
    ids = ReadColumns(file, ColumnsSection(section, "BalColumns"), kBalColumnCount, lock);
    balTbl_.lockCount = lock;
    balTbl_.SetColumns(ids, !HasRight(Right::Administrator));
    ids = ReadColumns(file, ColumnsSection(section, "TradeBlotterColumns"), kBlotterColumnCount, lock);
    blotterTab_->Table().lockColumnCount = lock;
    blotterTab_->Table().ApplyColumns(ids);
    const int page = file.ReadInteger(section, "PageIndex", pgcClientAcc->currentIndex());
    // A page saved by a user with other rights may be hidden now, and an index may lie outside the
    // tabs; the current tab then stays in front.
    if (page >= 0 && page < pgcClientAcc->count() && pgcClientAcc->isTabVisible(page))
        pgcClientAcc->setCurrentIndex(page);
    // The present size is the default for a missing key, so an older or partial section leaves
    // that pane as it is.
    RestorePaneSize(pnlMkt, file.ReadInteger(section, "SummaryHSplitPos", pnlMkt->width()));
    RestorePaneSize(tblNetPos, file.ReadInteger(section, "NetPosVSplitPos", tblNetPos->height()));
    RestoreComTradeHeight(file.ReadInteger(section, "ComTradeVSplitPos", tblComTrade->height()));
    // Sizes the same pane as the line before, from the pane's own height instead of the grid's.
    // When both values can be used, this later one holds.
    RestorePaneSize(pnlOrderBottom,
                    file.ReadInteger(section, "OrderBottomVSplitPos", pnlOrderBottom->height()));
    // Keeps a SplitOrderTab still waiting in the event queue from replacing the sizes just
    // restored.
    orderTabSplit_ = true;
    ShowSummary(file.ReadInteger(section, "ShowSummary", pnlMkt->isVisible() ? 1 : 0) != 0);
    ShowComTrade(file.ReadInteger(section, "ShowComTrade", tblComTrade->isHidden() ? 0 : 1) != 0);
    netPosTbl_.hideFlatRows = file.ReadBool(section, "NotShowNoPosCode", netPosTbl_.hideFlatRows);
    mnuNotShowNoPos->setChecked(netPosTbl_.hideFlatRows);
    const bool filterDeleted = file.ReadBool(section, "TradeFilterDeleted", FilterDeleted);
    // The filter is shared by the program and kept to administrators: for other users a saved "on"
    // is read but turned off.
    SetFilterDeleted(HasRight(Right::Administrator) && filterDeleted);
    chkShowPos->setChecked(file.ReadBool(section, "ShowPos2", false));
    // Called as well as setChecked, because the check box reports nothing when its state stays the
    // same, and the panels must match it either way.
    SetShowPosition(chkShowPos->isChecked());
    ApplyEditColumnOption();
    RefreshAll(false);
}

// Gives the account grids their common start: one heading row and no lines. The parent widget owns
// the grid. ShowPositionRows turns the lines on later when there are positions.
qm::gui::Grid* NewAccountGrid(QWidget* parent)
{
    auto* grid = new qm::gui::Grid(parent);
    grid->SetFixedRows(1);
    grid->SetGridLineWidth(0);
    return grid;
}

void ApplyAccountGridColors(qm::gui::Grid* grid, TColor fixedColor)
{
    grid->SetFontColor(DesktopColors.foreground);
    grid->SetColor(DesktopColors.background);
    grid->SetBands(true, DesktopColors.background, DesktopColors.background2);
    grid->SetFixedColor(fixedColor);
}

void ShowAccountRows(qm::gui::Grid* grid, int32_t dataRows, int32_t cols)
{
    // One row is added for the heading, and at least one row stays below it: 0 data rows give 2
    // grid rows, 5 give 6. The grid thus never consists of its fixed row alone.
    grid->SetRowCount(std::max(dataRows, 1) + 1);
    grid->SetColCount(std::max(cols, 1));
    grid->RepaintAll();
    grid->AutoSizeColumns(true, WindowOptions.AutoColumnPadding);
}

void ShowSummaryRows(qm::gui::Grid* grid, const TSummaryTbl& table)
{
    // No heading here, so the count is that of the table, but at least 1.
    grid->SetRowCount(std::max<int>(1, static_cast<int>(table.Rows().size())));
    grid->SetColCount(2);
    grid->RepaintAll();
    grid->AutoSizeColumns(true, WindowOptions.AutoColumnPadding);
    // The money figures show whole, clear of the scroll bar: the splitter
    // takes their room from the lists beside them.
    grid->setMinimumWidth(grid->WidthForAllColumns());
}

// Lets the user edit a position table's columns in a copy and writes them back only when
// confirmed. The return value tells the caller to redraw, as this function does not touch the
// grid.
bool EditPositionColumns(TPosTbl& table)
{
    TEditColumnsRequest request;
    for (int32_t id = 0; id < kPosColumnCount; ++id)
        request.titles.push_back(PosColumnTitle(id));
    request.shownIds = table.Columns();
    request.keyColumnId = poscol::pcId;
    request.maxShown = kPosColumnCount;
    request.lockCount = table.lockCount;
    request.defaultIds = table.DefaultColumnIds();
    if (RunEditColumnsDialog(request) != 1)
        return false;
    table.lockCount = request.lockCount;
    table.ApplyColumns(request.shownIds);
    return true;
}

// Brings the grid in line with the table. A full redraw also sizes the columns again; otherwise
// just the rows noted as changed are repainted and the widths stay, which keeps columns from
// jumping with each price.
void ShowPositionRows(TPosTbl& table, qm::gui::Grid* grid, bool all)
{
    const int rows = table.DataRowCount() + 1;
    const int cols = static_cast<int>(table.Columns().size());
    // Compared before the new counts are set below, after which the difference could no longer be
    // seen.
    const bool reshaped = grid->RowCount() != rows || grid->ColCount() != cols;
    grid->SetRowCount(rows);
    grid->SetColCount(cols);
    grid->SetFixedCols(table.FixedColumnCount());
    grid->SetGridLineWidth(table.PositionCount() > 0 ? 1 : 0);
    // The changed rows are taken even when the whole grid is redrawn, so that they are not
    // repainted again by the next poll.
    const std::vector<int32_t> changed = table.TakeChangedRows();
    if (all || reshaped) {
        grid->RepaintAll();
        grid->AutoSizeColumns(true, WindowOptions.AutoColumnPadding);
    } else {
        for (int32_t row : changed)
            grid->RepaintRow(row);
    }
}

// Adds the four entries that act on one order. The handlers hold references to the caller's table
// pointer and order number, so both must live as long as the menu. In return they see the values
// at the click: the number can be set when the menu opens, and the table may even be created after
// the entries.
TOrderNoItems AddOrderNoItems(QMenu* menu, const std::unique_ptr<TOrderTbl>& table, const int32_t& orderNo)
{
    using qm::gui::AddMenuItem;
    TOrderNoItems items;
    items.change = AddMenuItem(menu, {}, [&table, &orderNo] { table->ChangeSelectedOrder(orderNo); });
    items.remove = AddMenuItem(menu, {}, [&table, &orderNo] { table->DeleteOrderNo(orderNo); });
    items.activate =
        AddMenuItem(menu, {}, [&orderNo] { ActivateOrInactivateOrderNo(kReqActivate, orderNo); });
    items.inactivate =
        AddMenuItem(menu, {}, [&orderNo] { ActivateOrInactivateOrderNo(kReqInactivate, orderNo); });
    return items;
}
