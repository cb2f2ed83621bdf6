/*
 * Shows the order blotter in a grid and filters it. The panel's boxes are the main source of
 * filters: FilterOfBox turns a box into a filter, and ApplyAdvancedFilter hands the results to the
 * tables, which then select and redraw their rows. A hidden pair of field and value boxes carries
 * the single-column filter used when a product or account arrives from elsewhere. Confirmation
 * mode adds a second grid, so that traded and working orders stand apart, and row updates reach
 * the second table only in that mode. Shell events enter through the answers set up in Register.
 */
#include "accounts/ui/Tradeblotterbox.h"

#include "accounts/Accinfo.h"
#include "accounts/Tradeblotter.h"
#include "accounts/ui/Aetradeconf.h"
#include "accounts/ui/Blotterevents.h"
#include "base/registry/Reginifile.h"
#include "core/Acmapping.h"
#include "core/Codemask.h"
#include "core/Commondata.h"
#include "core/Langtext.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Clientacc.h"
#include "links/Clientlog.h"
#include "links/Pricedata.h"
#include "links/Pricereq.h"
#include "platform/gui/Formplace.h"
#include "services/Shareddlgs.h"
#include "services/Webopeners.h"
#include "session/Loginreq.h"
#include "shell/ui/Desktopanswers.h"
#include "shell/ui/Entrypoints.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Windowfactory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

namespace {

// The two statuses that make up the traded view; SetTradedView adds one filter for each of them.
constexpr int kStatusTraded = 9;
constexpr int kStatusTradedDeleted = 28;

// The fixed condition list of the Cond. box.
constexpr TextId kConditionTextIds[] = {
    txt::UnCond, txt::UpTrigger,  txt::DownTrigger,       txt::StopLoss,        txt::Bull,
    txt::Bear,   txt::BlotterOco, txt::BlotterTimeToSend, txt::BlotterOpenClose};

// SaveDesktop and LoadDesktop both build the column section's name here, so that what one writes
// the other finds. A section "Desk" gives "Desk\Columns\TradeBlotterColumns".
std::string BlotterColumnsSection(const std::string& section)
{
    return section + "\\Columns\\TradeBlotterColumns";
}

// A combo box that rebuilds its list every time it drops down.
class TBlotterCombo : public QComboBox {
  public:
    explicit TBlotterCombo(QWidget* parent) : QComboBox(parent) {}
    // Runs before the base class opens the list, so the popup already shows the values just
    // collected. It may be left empty.
    std::function<void()> onDropDown;
    void showPopup() override
    {
        if (onDropDown)
            onDropDown();
        QComboBox::showPopup();
    }
};

// Tells FilterOfBox where a leading <, > or = is an operator and not part of the value. The order
// price counts here along with the three quantities.
bool BlotterIsQtyColumn(int32_t column)
{
    return column == bcOrderPrice || column == bcTradedQty || column == bcRemainQty ||
           column == bcOriginalQty;
}

// Rebuilds a list with All at index 0 and the values after it, so value n of the vector stands at
// index n + 1. The former position is restored if the new list reaches that far, otherwise All is
// chosen. Free text is put back only when no item was current before, that is at index -1.
void BlotterFillList(QComboBox* box, const std::vector<std::string>& values)
{
    const int index = box->currentIndex();
    const QString text = box->currentText();
    // Clearing and refilling would otherwise send change signals for the passing states, and the
    // product box would look up its name for each of them.
    box->blockSignals(true);
    box->clear();
    box->addItem(QString::fromUtf8(GetLangText(txt::All)));
    for (const std::string& value : values)
        box->addItem(QString::fromStdString(value));
    if (index >= 0 && index < box->count())
        box->setCurrentIndex(index);
    else
        box->setCurrentIndex(0);
    if (box->isEditable() && index < 0)
        box->setEditText(text);
    box->blockSignals(false);
}

} // namespace

void TfrmAllTradeBlotter::Register()
{
    using namespace qm::wm;
    // Opening the window is tied to the TradeBlotter right; the answers that follow only pass
    // events on to the window's own methods.
    RegisterWindowClass<TfrmAllTradeBlotter>({.required = {Right::TradeBlotter}});
    Answer<PollDataChgEvent, TfrmAllTradeBlotter>(
        [](TfrmAllTradeBlotter& w, PollDataChgEvent&) { w.PollDataChg(); });
    Answer<AccountLoadedEvent, TfrmAllTradeBlotter>(
        [](TfrmAllTradeBlotter& w, AccountLoadedEvent&) { w.AccountLoaded(); });
    Answer<ShowProductEvent, TfrmAllTradeBlotter>(
        [](TfrmAllTradeBlotter& w, ShowProductEvent& e) { w.ShowProduct(e.product.Text()); });
    Answer<DisplaySettingsEvent, TfrmAllTradeBlotter>(
        [](TfrmAllTradeBlotter& w, DisplaySettingsEvent&) { w.ApplyDisplaySettings(); });
    Answer<LanguageEvent, TfrmAllTradeBlotter>(
        [](TfrmAllTradeBlotter& w, LanguageEvent&) { w.UpdateLanguage(); });
    Answer<LinkStateEvent<LinkKind::TradeBlotter>, TfrmAllTradeBlotter>(
        [](TfrmAllTradeBlotter& w, LinkStateEvent<LinkKind::TradeBlotter>& e) {
            w.TradeBlotterLinkState(e.up);
        });
    Answer<BlotterRecordEvent, TfrmAllTradeBlotter>(
        [](TfrmAllTradeBlotter& w, BlotterRecordEvent& e) { w.UpdateRow(e.index, e.flag != 0); });
    // Marks the window busy in its caption. The reply event below ends that state, since
    // ReloadTables clears the flag once the tables are refreshed.
    Answer<BlotterPackedEvent, TfrmAllTradeBlotter>(
        [](TfrmAllTradeBlotter& w, BlotterPackedEvent&) { w.SetBusy(true); });
    Answer<BlotterReplyEvent, TfrmAllTradeBlotter>(
        [](TfrmAllTradeBlotter& w, BlotterReplyEvent&) { w.ReloadTables(); });
    Answer<BlotterResetEvent, TfrmAllTradeBlotter>(
        [](TfrmAllTradeBlotter& w, BlotterResetEvent&) { w.ReapplyFilter(); });
    AnswerDesktop<TfrmAllTradeBlotter>();
}

// The order of building matters: the grids come before the tables that wrap them, and
// UpdateLanguage comes last because it writes to the boxes, the buttons, the menu entries and both
// tables.
TfrmAllTradeBlotter::TfrmAllTradeBlotter(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::MdiChild}, owner)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* panel = new QWidget(this);
    BuildPanel(panel);
    layout->addWidget(panel);

    auto* strip = new QWidget(this);
    auto* stripLayout = new QHBoxLayout(strip);
    cboFilterField = new QComboBox(strip);
    cboFilterValue = new TBlotterCombo(strip);
    cboFilterValue->setEditable(true);
    static_cast<TBlotterCombo*>(cboFilterValue)->onDropDown = [this] { FillFilterValues(); };
    stripLayout->addWidget(cboFilterField);
    stripLayout->addWidget(new QLabel(QStringLiteral("="), strip));
    stripLayout->addWidget(cboFilterValue);
    strip->hide(); // the window fills it; the user never reaches it
    layout->addWidget(strip);
    // BlotterFillList keeps the old list position, which means nothing once the values belong to
    // another column, so the choice goes back to All after the refill.
    connect(cboFilterField, &QComboBox::currentIndexChanged, this, [this] {
        FillFilterValues();
        cboFilterValue->setCurrentIndex(0);
    });

    auto* buttons = new QHBoxLayout;
    chkAutoFilter = new QCheckBox(this);
    chkAutoFilter->setChecked(true);
    btnDoFilter = new QPushButton(this);
    btnReset = new QPushButton(this);
    btnOrderLog = new QPushButton(this);
    chkTradeConf = new QCheckBox(this);
    chkLock = new QCheckBox(this);
    chkLock->hide();
    for (QWidget* widget : std::initializer_list<QWidget*>{chkAutoFilter, btnDoFilter, btnReset, btnOrderLog,
                                                           chkTradeConf, chkLock})
        buttons->addWidget(widget);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(btnDoFilter, &QPushButton::clicked, this, [this] { ApplyAdvancedFilter(); });
    connect(btnReset, &QPushButton::clicked, this, [this] { Reset(); });
    connect(btnOrderLog, &QPushButton::clicked, this, [this] { RunOrderLog(); });
    // Users without the rights don't see the box, and then a change of its state must not switch
    // the mode. isVisibleTo also holds while the window itself is still hidden, so a mode restored
    // by LoadDesktop before the first show gets through.
    connect(chkTradeConf, &QCheckBox::toggled, this, [this](bool on) {
        if (chkTradeConf->isVisible() || chkTradeConf->isVisibleTo(this))
            SetConfirmationMode(on);
    });
    connect(chkLock, &QCheckBox::toggled, this, [this] { RenewFilterButtons(); });

    auto* splitter = new QSplitter(Qt::Vertical, this);
    // The second grid, for working orders, sits above the main one and stays hidden until
    // SetConfirmationMode shows it.
    Tbl2 = new qm::gui::Grid(splitter);
    Tbl = new qm::gui::Grid(splitter);
    Tbl2->hide();
    splitter->addWidget(Tbl2);
    splitter->addWidget(Tbl);
    layout->addWidget(splitter, 1);
    stbStatus = new QLabel(this);
    layout->addWidget(stbStatus);

    popEditColumn = new QMenu(this);
    // A tag property that was never set reads as 0, so the entry opens the column editor unless a
    // nonzero tag is put on the menu.
    mnuEditColumn = popEditColumn->addAction(QString(), this, [this] {
        if (popEditColumn->property("tag").toInt() == 0)
            table_->EditColumns();
    });
    popTradeBlotter = new QMenu(this);
    mnuChangeOrder = popTradeBlotter->addAction(
        QString(), this, [this] { table_->ChangeSelectedOrder(changeAllowance_ != 0); });
    mnuDeleteOrder = popTradeBlotter->addAction(QString(), this, [this] { table_->DeleteSelectedOrder(); });
    // Runs before the menu opens, so the entries carry the selected order's number and
    // changeAllowance_ is settled before Change Order can be chosen.
    connect(popTradeBlotter, &QMenu::aboutToShow, this, [this] { PrepareBlotterMenu(); });

    table_ = std::make_unique<TAllTradeBlotterTbl>(Tbl);
    workingTable_ = std::make_unique<TAllTradeBlotterTbl>(Tbl2);
    table_->ApplyColors();
    workingTable_->ApplyColors();
    table_->SetHandler(this);
    workingTable_->SetHandler(this);
    // Both rights are needed. The box's visibility then serves as the permission test in its
    // toggle handler and in LoadDesktop.
    chkTradeConf->setVisible(HasRight(Right::AeTrade) && HasRight(Right::Administrator));
    resize(900, 400);
    UpdateLanguage();
}

TfrmAllTradeBlotter::~TfrmAllTradeBlotter() = default;

// Builds the panel from a table of entries. An entry's label goes to grid row 2 * row and its box
// to the row below, while col[] holds the next free column of each of the three rows. The account
// box takes column 0, its check box 1 and its button 2, so the product box lands in column 3 and
// the status box in column 4.
void TfrmAllTradeBlotter::BuildPanel(QWidget* panel)
{
    // Combo and Upper both become editable drop-downs, Upper also turning typed text into
    // capitals. Edit and PriceEdit become plain edits with different permitted characters.
    enum Kind { Combo, Upper, Edit, PriceEdit };
    struct Layout {
        int row;
        int32_t column;
        TextId titleId = txt::NoText;
        Kind kind;
    };
    static constexpr Layout kPanel[] = {
        {0, bcAcc, txt::BlotterAcc, Upper},
        {0, bcId, txt::OrderListId, Upper},
        {0, bcStatus, txt::OrderListStatus, Combo},
        {0, bcCond, txt::OrderListCond, Combo},
        {0, bcValid, txt::Valid, Combo},
        {0, bcUpdateTime, txt::UpdateTime, Combo},
        {1, bcAE, txt::MarginCallAe, Upper},
        {1, bcSide, txt::BuySellShort, Combo},
        {1, bcTradedQty, txt::TradedQty, Edit},
        {1, bcRemainQty, txt::RemainQty, Edit},
        {1, bcOriginalQty, txt::OriginalQty, Edit},
        {1, bcOrderPrice, txt::BlotterOrderPrc, PriceEdit},
        {2, bcInitiator, txt::Initiator, Combo},
        {2, bcGateway, txt::GatewayCode, Combo},
        {2, bcRef, txt::OrderListRef, Combo},
        {2, bcOrderNo, txt::BlotterOrderNo, Edit},
        {2, bcExtOrder, txt::ExtOrderNo, Edit},
    };
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(4, 4, 4, 0);
    int col[3] = {0, 0, 0};
    // The operators are let through along with the digits because FilterOfBox reads a leading one.
    // Prices may also hold a point, a slash or a blank.
    const QRegularExpression qtyKeys(QStringLiteral("[0-9<=>]*"));
    const QRegularExpression priceKeys(QStringLiteral("[0-9<=>./ ]*"));
    for (const Layout& entry : kPanel) {
        auto* label = new QLabel(panel);
        QWidget* box = nullptr;
        if (entry.kind == Edit || entry.kind == PriceEdit) {
            auto* edit = new QLineEdit(panel);
            // The two order number boxes accept free text, and FilterOfBox reads no operator from
            // them.
            if (entry.column != bcOrderNo && entry.column != bcExtOrder)
                edit->setValidator(
                    new QRegularExpressionValidator(entry.kind == Edit ? qtyKeys : priceKeys, edit));
            connect(edit, &QLineEdit::returnPressed, this, [this, edit] {
                ApplyAdvancedFilter();
                edit->selectAll();
            });
            box = edit;
        } else {
            auto* combo = new TBlotterCombo(panel);
            combo->setEditable(true);
            combo->onDropDown = [this, combo] { FillAdvancedCombo(combo); };
            const int32_t column = entry.column;
            // Account and product texts are first brought into their full form by their own
            // methods, which also apply the filter, so calling ApplyAdvancedFilter here as well
            // would filter twice.
            connect(combo->lineEdit(), &QLineEdit::returnPressed, this, [this, combo, column] {
                if (column == bcAcc)
                    AccountEntered();
                else if (column == bcId)
                    ProductEntered();
                else
                    ApplyAdvancedFilter();
                combo->lineEdit()->selectAll();
            });
            // textEdited reports the user's typing but not setText, so the correction doesn't call
            // itself again. The comparison leaves text that is already in capitals alone, since
            // setText would move the cursor to the end.
            if (entry.kind == Upper)
                connect(combo->lineEdit(), &QLineEdit::textEdited, combo->lineEdit(),
                        [line = combo->lineEdit()](const QString& text) {
                            if (text != text.toUpper())
                                line->setText(text.toUpper());
                        });
            // Picking an account from the list loads it at once. Index 0 is All and names no
            // account, and an account that is already loaded is not loaded again. The comparison
            // is bounded by the size of AccNo, so it also works when the field is filled to its
            // last byte.
            if (column == bcAcc)
                connect(combo, &QComboBox::activated, this, [this, combo] {
                    const std::string account = combo->currentText().toStdString();
                    if (combo->currentIndex() > 0 &&
                        std::strncmp(account.c_str(), ClientAcc.AccNo, sizeof ClientAcc.AccNo) != 0)
                        qm::wm::SwitchAccount(account.c_str(), 0);
                    UpdateNameLabels();
                });
            if (column == bcId)
                connect(combo, &QComboBox::currentTextChanged, this, [this] { UpdateNameLabels(); });
            box = combo;
        }
        // FillAdvancedCombo reads this property back to learn which column's values to collect.
        box->setProperty("column", entry.column);
        grid->addWidget(label, entry.row * 2, col[entry.row]);
        grid->addWidget(box, entry.row * 2 + 1, col[entry.row]);
        ++col[entry.row];
        // The entry only points at the widgets; the panel is their parent and deletes them.
        boxes_.push_back({entry.column, entry.titleId, box, label});
        if (entry.column == bcAcc) {
            chkAccNo = new QCheckBox(panel);
            grid->addWidget(chkAccNo, entry.row * 2 + 1, col[entry.row]++);
            auto* info = new QPushButton(QStringLiteral("*"), panel);
            connect(info, &QPushButton::clicked, this, [this] { OpenAccInfoPicker(); });
            grid->addWidget(info, entry.row * 2 + 1, col[entry.row]++);
        } else if (entry.column == bcAE) {
            chkAENo = new QCheckBox(panel);
            grid->addWidget(chkAENo, entry.row * 2 + 1, col[entry.row]++);
        } else if (entry.column == bcInitiator) {
            chkInitiator = new QCheckBox(panel);
            chkOwn = new QCheckBox(panel);
            grid->addWidget(chkInitiator, entry.row * 2 + 1, col[entry.row]++);
            grid->addWidget(chkOwn, entry.row * 2 + 1, col[entry.row]++);
        }
    }
    lblAccName = new QLabel(panel);
    lblProdName = new QLabel(panel);
    grid->addWidget(lblAccName, 6, 0, 1, 3);
    grid->addWidget(lblProdName, 6, 3, 1, 3);
    // Ticking one of these check boxes greys out its filter box and so takes it out of play:
    // FilterOfBox skips disabled boxes, and ResetAdvancedFilter leaves their text as it is. The
    // rows on show don't change until a filter is next applied. A second check box, if given, is
    // disabled along with the box.
    const auto disabler = [this](QCheckBox* check, int32_t column, QCheckBox* also) {
        connect(check, &QCheckBox::toggled, this, [this, column, also](bool on) {
            if (QWidget* box = FilterBox(column)) {
                box->setEnabled(!on);
                box->setStyleSheet(on ? QStringLiteral("background-color: #C0C0C0") : QString());
            }
            if (also)
                also->setEnabled(!on);
        });
    };
    disabler(chkAccNo, bcAcc, nullptr);
    disabler(chkAENo, bcAE, nullptr);
    disabler(chkInitiator, bcInitiator, chkOwn);
    connect(chkOwn, &QCheckBox::toggled, this, [this](bool on) { SetOwn(on); });
}

// Returns null for a column that has no box in the panel. The account, product, status and
// initiator boxes are used elsewhere without a null test, so their entries must stay in kPanel.
QWidget* TfrmAllTradeBlotter::FilterBox(int32_t column) const
{
    for (const TFilterBox& entry : boxes_)
        if (entry.column == column)
            return entry.box;
    return nullptr;
}

// --- Set-up ---------------------------------------------------------------------

void TfrmAllTradeBlotter::FormShow()
{
    // The set-up must run once only. SetupTables wraps the grids' click handlers, and a second
    // pass would wrap the wrappers and handle a click twice.
    if (painted_)
        return;
    painted_ = true;
    UpdateLanguage();
    SetupTables();
}

void TfrmAllTradeBlotter::FormClose(qm::gui::CloseAction& action)
{
    action = qm::gui::CloseAction::Free;
}

void TfrmAllTradeBlotter::SetupTables()
{
    TradeBlotterSetWindowSeen();
    table_->SetupGrid();
    // The mode may already be on at the first show, because LoadDesktop can tick the confirmation
    // box earlier. View and menus therefore follow the mode and not a fixed default.
    if (confirmMode_) {
        table_->SetViewKind(kBlotterViewTraded);
        table_->SetPopupMenus(nullptr, nullptr);
    } else {
        table_->SetViewKind(kBlotterViewAll);
        table_->SetPopupMenus(popTradeBlotter, popEditColumn);
    }
    workingTable_->SetupGrid();
    workingTable_->SetViewKind(kBlotterViewWorking);
    // Notes the grid for RunOrderLog, 1 being the main one and 2 the working one, and moves the
    // status bar to the table clicked. The wrapper below calls this before the table's own
    // handler, so changeOnClick is already set when that handler runs.
    const auto clicked = [this](TAllTradeBlotterTbl& table, int grid) {
        lastClickedGrid_ = grid;
        if (grid == 2)
            table.changeOnClick = true;
        UpdateStatusBar(table);
    };
    // The table took the grid's click events; wrap them to note the grid clicked.
    for (auto [table, grid] : {std::pair{table_.get(), 1}, std::pair{workingTable_.get(), 2}}) {
        qm::gui::Grid* widget = table->Grid();
        auto click = widget->OnClickCell;
        // The former handler is copied into the wrapper, because assigning the new one replaces it
        // in the grid. It may be empty, hence the test before the call.
        widget->OnClickCell = [click, clicked, table, grid](int col, int row) {
            clicked(*table, grid);
            if (click)
                click(col, row);
        };
    }
    UpdateStatusBar(*table_);
}

void TfrmAllTradeBlotter::UpdateLanguage()
{
    for (const TFilterBox& entry : boxes_)
        entry.label->setText(QString::fromUtf8(GetLangText(entry.titleId)));
    chkLock->setText(QString::fromUtf8(GetLangText(txt::BlotterLock)));
    btnDoFilter->setText(QString::fromUtf8(GetLangText(txt::Filter)));
    btnReset->setText(QString::fromUtf8(GetLangText(txt::Reset)));
    mnuEditColumn->setText(QString::fromUtf8(GetLangText(txt::EditColumns)));
    btnOrderLog->setText(QString::fromUtf8(GetLangText(txt::OrderLog)));
    chkTradeConf->setText(QString::fromUtf8(GetLangText(txt::ConfirmedTrade)));
    chkOwn->setText(QString::fromUtf8(GetLangText(txt::BlotterOwn)));
    chkAutoFilter->setText(QString::fromUtf8(GetLangText(txt::AutoFilter)));
    table_->UpdateLanguage();
    workingTable_->UpdateLanguage();
    // The All item of the boxes is a translated word that FilterOfBox compares with the current
    // language's text. The old word has to go, or it would be taken for a filter value.
    ResetAdvancedFilter();
    UpdateCaption();
    // The titles are rebuilt in the new language, so the choice is carried over by position. An
    // empty list or free text gives -1, which becomes 0, the All item.
    const int field = std::max(cboFilterField->currentIndex(), 0);
    const int value = std::max(cboFilterValue->currentIndex(), 0);
    cboFilterField->blockSignals(true);
    cboFilterField->clear();
    cboFilterField->addItem(QString::fromUtf8(GetLangText(txt::All)));
    for (const std::string& title : BlotterColumnTitles())
        cboFilterField->addItem(QString::fromStdString(title));
    cboFilterField->setCurrentIndex(field);
    cboFilterField->blockSignals(false);
    FillFilterValues();
    // The refilled list may be shorter than the old one. A former position 5 in a list that now
    // has 3 items becomes 2, the last one.
    cboFilterValue->setCurrentIndex(std::min(value, cboFilterValue->count() - 1));
}

void TfrmAllTradeBlotter::ApplyDisplaySettings()
{
    table_->ApplyColors();
    table_->ApplyAllWidths();
    workingTable_->ApplyColors();
    workingTable_->ApplyAllWidths();
}

// --- Entry points ------------------------------------------------------------------

void TfrmAllTradeBlotter::PollDataChg()
{
    table_->PeriodicResort();
    // The second table is left behind while the mode is off, here as in UpdateRow, ReloadTables
    // and ReapplyFilter. SetConfirmationMode makes up for it by refreshing the table when the mode
    // is turned on.
    if (confirmMode_)
        workingTable_->PeriodicResort();
    if (!PriceList || !PriceList->IsChanged())
        return;
    char code[16];
    NormalizeProdCode(code, static_cast<QComboBox*>(FilterBox(bcId))->currentText().toStdString().c_str());
    const int32_t index = code[0] != '\0' ? PriceList->IndexOf(code) : -1;
    // Refreshes the caption and the name labels when data arrives for the product in the box,
    // either because ProductEntered is waiting for it or because no name could be shown so far.
    // Without the last condition the labels would be rebuilt at each price change.
    if (index >= 0 && PriceList->IsUpdated(index) > 0 && (productWait_ || lblProdName->text().isEmpty())) {
        productWait_ = false;
        UpdateCaption();
    }
}

void TfrmAllTradeBlotter::TradeBlotterLinkState(bool up)
{
    table_->SetLinkState(up);
    // Unlike row updates, the link state goes to the second table in both modes, so it is right
    // when the table is next shown.
    workingTable_->SetLinkState(up);
}

void TfrmAllTradeBlotter::UpdateRow(int32_t index, bool newRow)
{
    table_->UpdateRow(index, newRow);
    if (confirmMode_)
        workingTable_->UpdateRow(index, newRow);
    RenewStatusBar();
}

void TfrmAllTradeBlotter::ReloadTables()
{
    table_->Refresh();
    if (confirmMode_)
        workingTable_->Refresh();
    SetBusy(false);
    RenewStatusBar();
}

// Keeps the filters as they are set and selects the rows anew. The redraw has to follow
// ApplyFilter, which decides the rows it shows.
void TfrmAllTradeBlotter::ReapplyFilter()
{
    table_->ApplyFilter();
    table_->RefreshRows();
    if (confirmMode_) {
        workingTable_->ApplyFilter();
        workingTable_->RefreshRows();
    }
    RenewStatusBar();
}

void TfrmAllTradeBlotter::SetBusy(bool busy)
{
    busy_ = busy;
    UpdateCaption();
}

// --- Caption, labels, status ----------------------------------------------------------

void TfrmAllTradeBlotter::UpdateCaption()
{
    SetCaption(QString::fromStdString(BlotterCaption(table_->Filters(), busy_, confirmMode_)));
    UpdateNameLabels();
}

void TfrmAllTradeBlotter::UpdateNameLabels()
{
    // Both labels start out empty, so a text that finds no name leaves no stale one behind. An
    // empty product label also tells PollDataChg to try again.
    lblAccName->clear();
    lblProdName->clear();
    const std::string account = static_cast<QComboBox*>(FilterBox(bcAcc))->currentText().toStdString();
    // The account list belongs to the loaded account, so its name is shown only while the box
    // holds that same account.
    if (!account.empty() && std::strncmp(account.c_str(), ClientAcc.AccNo, sizeof ClientAcc.AccNo) == 0 &&
        ClientAcc.AccInfoList && ClientAcc.AccInfoList->Count() > 0) {
        const auto* info = static_cast<const TAccInfo*>(ClientAcc.AccInfoList->At(0));
        // The name field may be filled to its last byte without a closing zero, so its length is
        // bounded by strnlen. The product name below is read the same way.
        lblAccName->setText(
            QString::fromStdString(std::string(info->Name, strnlen(info->Name, sizeof info->Name))));
    }
    char code[16];
    NormalizeProdCode(code, static_cast<QComboBox*>(FilterBox(bcId))->currentText().toStdString().c_str());
    if (const TProduct* product = code[0] != '\0' ? FindProduct(code) : nullptr)
        lblProdName->setText(QString::fromStdString(
            std::string(code, strnlen(code, sizeof code)) + " " +
            std::string(product->ProductName, strnlen(product->ProductName, sizeof product->ProductName))));
}

void TfrmAllTradeBlotter::UpdateStatusBar(TAllTradeBlotterTbl& table)
{
    // Remembers the table so that RenewStatusBar can later renew the count for the grid last
    // reported on.
    statusTable_ = &table;
    // Cutting the translated word at 100 bytes keeps the text within the buffer: 100 for the word,
    // two separators, two numbers of at most 10 digits and the closing zero make 123.
    char text[160];
    const int32_t count = table.RowCount();
    // A grid without a current cell has no record chosen: 0, not the grid's -1.
    if (count > 0)
        std::snprintf(text, sizeof text, "%.100s %d/%d", GetLangText(txt::Record),
                      std::max(table.SelectedRow(), 0), count);
    else
        std::snprintf(text, sizeof text, "%.100s 0", GetLangText(txt::Record));
    stbStatus->setText(QString::fromStdString(text));
}

void TfrmAllTradeBlotter::RenewStatusBar()
{
    // Entries that came, went or left the filter change the count on show.
    if (statusTable_)
        UpdateStatusBar(*statusTable_);
}

void TfrmAllTradeBlotter::RenewFilterButtons()
{
    const bool enabled = !chkLock->isChecked() && !cboFilterField->currentText().isEmpty() &&
                         !cboFilterValue->currentText().isEmpty();
    if (confirmMode_)
        return;
    btnDoFilter->setEnabled(true); // the panel filter stays available
    // As enabled already requires the lock to be off, Reset goes grey only when the lock is ticked
    // and the main table has no filter.
    btnReset->setEnabled(enabled || table_->HasFilters() || !chkLock->isChecked());
}

// --- Value lists -------------------------------------------------------------------------

std::vector<std::string> TfrmAllTradeBlotter::ValuesOfColumn(int32_t column, bool advanced)
{
    // Collects the values present in the blotter for one column. The advanced flag marks a call
    // for the panel, which is offered some fixed entries that the hidden strip doesn't get.
    std::vector<std::string> values;
    bool sorted = true;
    switch (column) {
    case bcId:
        TradeBlotterCollectFilterValues(nullptr, nullptr, nullptr, &values);
        break;
    case bcAcc:
        TradeBlotterCollectFilterValues(&values, nullptr, nullptr, nullptr);
        break;
    case bcInitiator:
        TradeBlotterCollectFilterValues(nullptr, &values, nullptr, nullptr);
        break;
    case bcAE:
        TradeBlotterCollectFilterValues(nullptr, nullptr, &values, nullptr);
        break;
    case bcValid:
        TradeBlotterCollectValidities(values);
        std::sort(values.begin(), values.end());
        // These go in after the sort so that they stay on top. Each insertion is at the front, so
        // the second one, AllTPlus1, ends up before NonTPlus1.
        if (advanced) {
            values.insert(values.begin(), GetLangText(txt::NonTPlus1));
            values.insert(values.begin(), GetLangText(txt::AllTPlus1));
        }
        return values;
    // The conditions are a fixed list kept in its own order, not gathered from the records.
    case bcCond:
        if (advanced)
            for (TextId id : kConditionTextIds)
                values.emplace_back(GetLangText(id));
        return values;
    // statusList_ keeps the raw pairs in the order of the texts, and the filters later find the
    // pair for list index n at n - 1. The early return matters: sorting the texts afterwards would
    // break that match.
    case bcStatus:
        statusList_.clear();
        TradeBlotterCollectStatuses(statusList_);
        std::sort(statusList_.begin(), statusList_.end());
        for (const auto& [status, flags] : statusList_)
            values.emplace_back(OrderStatusText(status, flags));
        return values;
    case bcRef:
        TradeBlotterCollectRefs(values);
        break;
    case bcUpdateTime:
        TradeBlotterCollectDates(values);
        break;
    case bcGateway:
        TradeBlotterCollectGateways(values);
        break;
    case bcSide: {
        std::vector<uint16_t> sides;
        TradeBlotterCollectSides(sides);
        std::sort(sides.begin(), sides.end());
        sideList_.clear();
        // Sides other than B and S are left out of both lists, so the texts and sideList_ stay in
        // step. With both present the box shows All, Buy, Sell, and index 2 leads to sideList_[1],
        // which is S.
        for (uint16_t side : sides) {
            if (side != 'B' && side != 'S')
                continue;
            sideList_.push_back(side);
            values.emplace_back(GetLangText(side == 'B' ? txt::Buy : txt::Sell));
        }
        return values;
    }
    // The strip's All field arrives here as column -1. It and columns without a case of their own
    // give no values, so the list offers just All.
    default:
        sorted = false;
        break;
    }
    if (sorted)
        std::sort(values.begin(), values.end());
    return values;
}

void TfrmAllTradeBlotter::FillAdvancedCombo(QComboBox* box)
{
    BlotterFillList(box, ValuesOfColumn(box->property("column").toInt(), true));
}

void TfrmAllTradeBlotter::FillFilterValues()
{
    // The field list has All in front of the column titles, so list index 1 stands for column 0.
    BlotterFillList(cboFilterValue, ValuesOfColumn(cboFilterField->currentIndex() - 1, false));
}

// --- Filters -----------------------------------------------------------------------------

void TfrmAllTradeBlotter::ApplySimpleFilter()
{
    // In confirmation mode the two status views and the panel decide the filters, so the strip has
    // no say.
    if (confirmMode_)
        return;
    const int32_t column = cboFilterField->currentIndex() - 1;
    // Remembered before the filters are cleared, so that taking the last filter away still redraws
    // the rows. With no filter before and none now, the rows are left alone.
    const bool had = table_->HasFilters();
    table_->ClearFilters();
    const std::string text = cboFilterValue->currentText().toStdString();
    // The text is looked up because setEditText changes it without moving the current index. A
    // result of -1 means free text, which is compared as a value.
    const int index = cboFilterValue->findText(cboFilterValue->currentText());
    bool made = false;
    if (column >= 0 && !(index == 0 && text == GetLangText(txt::All))) {
        TBlotterFilter filter;
        filter.column = column;
        filter.op = '=';
        // A listed status is matched by its raw status and flags and not by its text. Index 0 is
        // All, hence the step back by one.
        if (index > 0 && column == bcStatus && size_t(index - 1) < statusList_.size()) {
            filter.templ.Order.Status = statusList_[size_t(index - 1)].first;
            filter.templ.Order.Flags = statusList_[size_t(index - 1)].second;
            made = true;
        } else if (index > 0 && column == bcSide && size_t(index - 1) < sideList_.size()) {
            filter.templ.Order.BuySell = static_cast<char>(sideList_[size_t(index - 1)]);
            made = true;
        } else if (!text.empty()) {
            filter.value = text;
            made = true;
        }
        if (made)
            table_->AddFilteredRow(filter);
    }
    UpdateCaption();
    if (had || made) {
        table_->ApplyFilter();
        table_->RefreshRows();
    }
}

// Returns false when the box adds no filter, which is the case when it is disabled, hidden, empty
// or set to All. isHidden is true only after an explicit hide, so the boxes also count before the
// window is first shown.
bool TfrmAllTradeBlotter::FilterOfBox(const TFilterBox& entry, TBlotterFilter& filter) const
{
    if (!entry.box->isEnabled() || entry.box->isHidden())
        return false;
    filter = TBlotterFilter{};
    filter.column = entry.column;
    filter.op = '=';
    if (auto* edit = qobject_cast<QLineEdit*>(entry.box)) {
        std::string text = edit->text().toStdString();
        if (text.empty())
            return false;
        // The operator is split from the number: "<500" becomes operator < with value 500, while
        // "=500" and "500" both become = with value 500.
        if (BlotterIsQtyColumn(entry.column)) {
            if (text[0] == '<' || text[0] == '>')
                filter.op = text[0];
            if (text[0] == '<' || text[0] == '>' || text[0] == '=')
                text.erase(0, 1);
        }
        filter.value = text;
        return true;
    }
    auto* combo = static_cast<QComboBox*>(entry.box);
    const std::string text = combo->currentText().toStdString();
    // The word for All means no filter only while no later list entry is current. Other text
    // counts even at index 0, since typed text can stand there.
    if (text.empty() || (combo->currentIndex() <= 0 && text == GetLangText(txt::All)))
        return false;
    const int index = combo->findText(combo->currentText());
    if (entry.column == bcStatus && index > 0 && size_t(index - 1) < statusList_.size()) {
        filter.templ.Order.Status = statusList_[size_t(index - 1)].first;
        filter.templ.Order.Flags = statusList_[size_t(index - 1)].second;
        return true;
    }
    if (entry.column == bcSide && index > 0 && size_t(index - 1) < sideList_.size()) {
        filter.templ.Order.BuySell = static_cast<char>(sideList_[size_t(index - 1)]);
        return true;
    }
    filter.value = text;
    return true;
}

// Replaces the tables' filters with those of the panel. In confirmation mode both tables receive
// the same filters, and the status box is disabled then, so it adds none.
void TfrmAllTradeBlotter::ApplyAdvancedFilter()
{
    SetBusy(true);
    table_->ClearFilters();
    if (confirmMode_)
        workingTable_->ClearFilters();
    for (const TFilterBox& entry : boxes_) {
        TBlotterFilter filter;
        if (!FilterOfBox(entry, filter))
            continue;
        table_->AddFilteredRow(filter);
        if (confirmMode_)
            workingTable_->AddFilteredRow(filter);
    }
    // The boxes narrow each other down, so a row has to meet all their filters. The status views
    // set this to false, and it must be set back here.
    table_->matchAll() = true;
    table_->ApplyFilter();
    if (!confirmMode_) {
        table_->RefreshRows();
    } else {
        // With nothing chosen in the panel, each table falls back to its fixed list of statuses,
        // and the view methods then filter and redraw by themselves.
        if (table_->HasFilters())
            table_->RefreshRows();
        else
            SetTradedView();
        if (workingTable_->HasFilters()) {
            workingTable_->matchAll() = true;
            workingTable_->ApplyFilter();
            workingTable_->RefreshRows();
        } else {
            SetWorkingView();
        }
    }
    // This also rebuilds the caption, which by now can name the new filters.
    SetBusy(false);
    UpdateStatusBar(*table_);
}

void TfrmAllTradeBlotter::CellChosen(int32_t row, int32_t col)
{
    // Filtering by a chosen cell is off in confirmation mode, under the lock and when automatic
    // filtering is not ticked.
    if (confirmMode_ || chkLock->isChecked() || !chkAutoFilter->isChecked())
        return;
    const TTradeBlotter* record = table_->RecordOfRow(row);
    if (!record)
        return;
    const int32_t column = table_->ColumnIdAt(col);
    if (column < 0)
        return;
    TBlotterFilter filter;
    filter.column = column;
    filter.op = '=';
    // The filter carries the whole record as its pattern and no value text; the text made below is
    // for display in the boxes.
    filter.templ = *record;
    const std::string text = BlotterFieldText(column, *record, true);
    ChooseSimpleField(column, text);
    // The panel must be emptied before the chosen text goes in, or the reset would wipe that text
    // again. Columns without a box just show nothing there.
    ResetAdvancedFilter();
    if (QWidget* box = FilterBox(column)) {
        if (auto* edit = qobject_cast<QLineEdit*>(box))
            edit->setText(QString::fromStdString(text));
        else
            static_cast<QComboBox*>(box)->setEditText(QString::fromStdString(text));
    }
    table_->ClearFilters();
    table_->AddFilteredRow(filter);
    table_->ApplyFilter();
    UpdateCaption();
    table_->RefreshRows();
    RenewFilterButtons();
}

void TfrmAllTradeBlotter::ChooseSimpleField(int32_t column, const std::string& text)
{
    // The field's change handler would fill the values and select All. It is held back because the
    // same fill follows here, with the given text instead of All.
    cboFilterField->blockSignals(true);
    cboFilterField->setCurrentIndex(column + 1);
    cboFilterField->blockSignals(false);
    FillFilterValues();
    // With no item current the text counts as free text, so a later BlotterFillList puts it back
    // and doesn't replace it with a list entry.
    cboFilterValue->setCurrentIndex(-1);
    cboFilterValue->setEditText(QString::fromStdString(text));
}

void TfrmAllTradeBlotter::ShowProduct(const std::string& code)
{
    if (chkLock->isChecked() || !chkAutoFilter->isChecked())
        return;
    ChooseSimpleField(bcId, code);
    ResetAdvancedFilter();
    static_cast<QComboBox*>(FilterBox(bcId))->setEditText(QString::fromStdString(code));
    // ApplySimpleFilter returns at once in confirmation mode, so the panel, which now holds the
    // code, has to do the filtering there.
    if (confirmMode_)
        ApplyAdvancedFilter();
    else
        ApplySimpleFilter();
    RenewFilterButtons();
}

void TfrmAllTradeBlotter::AccountLoaded()
{
    // Besides the lock and the automatic filter, the check box beside the account box also keeps a
    // newly loaded account from changing the filter.
    if (chkLock->isChecked() || !chkAutoFilter->isChecked() || chkAccNo->isChecked())
        return;
    const std::string account(ClientAcc.AccNo, strnlen(ClientAcc.AccNo, sizeof ClientAcc.AccNo));
    ChooseSimpleField(bcAcc, account);
    ResetAdvancedFilter();
    auto* box = static_cast<QComboBox*>(FilterBox(bcAcc));
    // Setting the text doesn't send the activated signal, so the account isn't switched a second
    // time from here.
    box->setEditText(QString::fromStdString(account));
    box->lineEdit()->selectAll();
    if (confirmMode_)
        ApplyAdvancedFilter();
    else
        ApplySimpleFilter();
    RenewFilterButtons();
}

void TfrmAllTradeBlotter::ResetAdvancedFilter()
{
    for (const TFilterBox& entry : boxes_) {
        // Boxes taken out by their check boxes, and the status box in confirmation mode, keep what
        // they show.
        if (!entry.box->isEnabled() || entry.box->isHidden())
            continue;
        if (auto* edit = qobject_cast<QLineEdit*>(entry.box)) {
            edit->clear();
        } else {
            auto* combo = static_cast<QComboBox*>(entry.box);
            combo->blockSignals(true);
            // Only All is put back; the values are collected again when the list drops down.
            combo->clear();
            combo->addItem(QString::fromUtf8(GetLangText(txt::All)));
            combo->setCurrentIndex(0);
            combo->blockSignals(false);
        }
    }
    if (chkOwn->isEnabled()) {
        // Unticking with signals on would call SetOwn(false), which starts a full Reset from
        // inside this one.
        chkOwn->blockSignals(true);
        chkOwn->setChecked(false);
        chkOwn->blockSignals(false);
    }
}

void TfrmAllTradeBlotter::Reset()
{
    cboFilterField->blockSignals(true);
    cboFilterField->setCurrentIndex(0);
    cboFilterField->blockSignals(false);
    FillFilterValues();
    cboFilterValue->setCurrentIndex(0);
    ResetAdvancedFilter();
    table_->ClearFilters();
    UpdateCaption();
    // The boxes are now empty or skipped, so this leaves the main table without filters, or brings
    // back the two status views in confirmation mode.
    ApplyAdvancedFilter();
    UpdateCaption();
}

void TfrmAllTradeBlotter::SetOwn(bool on)
{
    if (!on) {
        Reset();
        return;
    }
    const std::string user(LoginSession.userId, strnlen(LoginSession.userId, sizeof LoginSession.userId));
    static_cast<QComboBox*>(FilterBox(bcInitiator))->setEditText(QString::fromStdString(user));
    // The user's own filter takes the place of the others on the tables and isn't added to them,
    // whatever the remaining boxes show.
    TBlotterFilter filter;
    filter.column = bcInitiator;
    filter.op = '=';
    filter.value = user;
    // Outside confirmation mode the second slot is null and is passed over.
    for (TAllTradeBlotterTbl* table : {table_.get(), confirmMode_ ? workingTable_.get() : nullptr}) {
        if (!table)
            continue;
        table->ClearFilters();
        table->AddFilteredRow(filter);
        table->ApplyFilter();
        table->RefreshRows();
    }
    UpdateCaption();
}

// --- Confirmation mode ---------------------------------------------------------------------

void TfrmAllTradeBlotter::SetConfirmationMode(bool on)
{
    if (on == confirmMode_)
        return;
    confirmMode_ = on;
    table_->SetConfirmMode(on);
    table_->confirmFilter() = on;
    workingTable_->confirmFilter() = on;
    Tbl2->setVisible(on);
    auto* status = FilterBox(bcStatus);
    if (on) {
        // Must be read before SetColumns puts the traded view's columns in place. The user's own
        // columns are restored from here when the mode ends, and SaveDesktop writes them while it
        // lasts.
        rememberedColumns_ = table_->GetColumns(kBlotterColumnCount);
        // The two views fix the statuses themselves. Disabling the box makes FilterOfBox skip it.
        status->setEnabled(false);
        static_cast<QComboBox*>(status)->setEditText(QString());
        table_->SetViewKind(kBlotterViewTraded);
        table_->SetPopupMenus(nullptr, nullptr);
        table_->SetColumns(BlotterTradedColumns());
        workingTable_->SetViewKind(kBlotterViewWorking);
        workingTable_->SetPopupMenus(nullptr, nullptr);
        workingTable_->SetColumns(BlotterWorkingColumns());
        table_->Refresh();
        workingTable_->Refresh();
        SetTradedView();
        SetWorkingView();
    } else {
        status->setEnabled(true);
        table_->SetViewKind(kBlotterViewAll);
        table_->SetPopupMenus(popTradeBlotter, popEditColumn);
        table_->SetColumns(rememberedColumns_);
        table_->Refresh();
    }
    // When the mode ends, this removes the traded statuses from the main table and sets matchAll
    // back to true. When it starts, filters already in the panel take over from the plain views.
    ApplyAdvancedFilter();
}

void TfrmAllTradeBlotter::SetTradedView()
{
    table_->ClearFilters();
    for (uint8_t status : {uint8_t(kStatusTraded), uint8_t(kStatusTradedDeleted)}) {
        TBlotterFilter filter;
        filter.column = bcStatus;
        filter.templ.Order.Status = status;
        table_->AddFilteredRow(filter);
    }
    // A record has a single status, so it could not meet the filters for 9 and 28 together; one
    // match has to be enough.
    table_->matchAll() = false;
    table_->ApplyFilter();
    table_->RefreshRows();
}

void TfrmAllTradeBlotter::SetWorkingView()
{
    workingTable_->ClearFilters();
    for (uint8_t status : BlotterWorkingStatuses()) {
        TBlotterFilter filter;
        filter.column = bcStatus;
        filter.templ.Order.Status = status;
        workingTable_->AddFilteredRow(filter);
    }
    // As in the traded view, the filters name alternatives for one status field, so a single match
    // suffices.
    workingTable_->matchAll() = false;
    workingTable_->ApplyFilter();
    workingTable_->RefreshRows();
}

// --- Menus and boxes ------------------------------------------------------------------------

void TfrmAllTradeBlotter::PrepareBlotterMenu()
{
    // Cleared first, so that an order from an earlier opening can't leave the allowance set when
    // nothing is selected or the order is finished.
    changeAllowance_ = 0;
    TTradeBlotter record;
    const bool shown = table_->CopySelectedRecord(record) == 0 && !BlotterOrderFinished(record.Order.Status);
    mnuChangeOrder->setVisible(shown);
    mnuDeleteOrder->setVisible(shown);
    if (!shown)
        return;
    char text[160];
    std::snprintf(text, sizeof text, "%.100s #%d", GetLangText(txt::AccountInfoChangeOrder),
                  record.Order.OrderNo);
    mnuChangeOrder->setText(QString::fromStdString(text));
    std::snprintf(text, sizeof text, "%.100s #%d", GetLangText(txt::AccountInfoDeleteOrder),
                  record.Order.OrderNo);
    mnuDeleteOrder->setText(QString::fromStdString(text));
    changeAllowance_ = record.BlotterId;
}

void TfrmAllTradeBlotter::RunOrderLog()
{
    // The last click may date from before the mode was turned off, when the second grid could
    // still be seen, so the mode is checked as well.
    if (lastClickedGrid_ == 2 && confirmMode_)
        workingTable_->ShowOrderReport();
    else
        table_->ShowOrderReport();
}

void TfrmAllTradeBlotter::OpenAccInfoPicker()
{
    auto* box = static_cast<QComboBox*>(FilterBox(bcAcc));
    const std::string account = box->currentText().toStdString().substr(0, 16);
    // The pick may come after the window is gone. The QPointer turns null when the window is
    // deleted, and the handler then does nothing. An accepted account, cut to 16 characters, is
    // handled as if it had been typed and entered.
    SetAccountPickHandler([window = QPointer<TfrmAllTradeBlotter>(this)](const std::string& picked) {
        if (!window || !IsAcceptableAccountText(picked.substr(0, 16)))
            return;
        static_cast<QComboBox*>(window->FilterBox(bcAcc))
            ->setEditText(QString::fromStdString(picked.substr(0, 16)));
        window->AccountEntered();
    });
    OpenAccInfoPage(LoginSession.userId, account.c_str());
}

void TfrmAllTradeBlotter::AccountEntered()
{
    ApplyAdvancedFilter();
    auto* box = static_cast<QComboBox*>(FilterBox(bcAcc));
    const std::string typed = box->currentText().toStdString();
    std::string account = typed;
    // Text that matches an entry after All is used as it stands. Other text goes through the
    // account mapping, with the mask as the fallback when the mapping returns 0.
    if (box->findText(box->currentText()) <= 0 && !typed.empty()) {
        char mapped[16] = {};
        if (MapAccountNo(mapped, typed.c_str()) == 0)
            ApplyAccountMask(mapped, typed.c_str());
        account.assign(mapped, strnlen(mapped, sizeof mapped));
        // The mapped number may be padded, so "AB12  " becomes "AB12" before it is shown and
        // compared with the loaded account.
        while (!account.empty() && account.back() == ' ')
            account.pop_back();
        box->setEditText(QString::fromStdString(account));
    }
    if (!account.empty() && std::strncmp(account.c_str(), ClientAcc.AccNo, sizeof ClientAcc.AccNo) != 0)
        qm::wm::SwitchAccount(account.c_str(), 0);
}

void TfrmAllTradeBlotter::ProductEntered()
{
    auto* box = static_cast<QComboBox*>(FilterBox(bcId));
    char code[16];
    NormalizeProdCode(code, box->currentText().toStdString().c_str());
    const std::string normal(code, strnlen(code, sizeof code));
    box->setEditText(QString::fromStdString(normal));
    // The price is requested only if nothing holds a reference to it yet. The name may not be
    // known until it arrives, so productWait_ has PollDataChg refresh the caption then.
    if (!normal.empty() && PriceRefCount(code) == 0) {
        SubscribePrice(code, 5);
        productWait_ = true;
    }
    ApplyAdvancedFilter();
}

// --- Desktop -----------------------------------------------------------------------------

void TfrmAllTradeBlotter::SaveDesktop(TRegIniFile& file, const std::string& section)
{
    SaveFormBounds(*this, file, section);
    const std::string columns = BlotterColumnsSection(section);
    // In confirmation mode the table shows the fixed columns of the traded view, so the user's own
    // set is taken from memory. Three columns are written as ColCount 3 and Col1 to Col3.
    const std::vector<int32_t> ids =
        confirmMode_ ? rememberedColumns_ : table_->GetColumns(kBlotterColumnCount);
    file.WriteInteger(columns, "ColCount", static_cast<int32_t>(ids.size()));
    for (size_t i = 0; i < ids.size(); ++i)
        file.WriteInteger(columns, "Col" + std::to_string(i + 1), ids[i]);
    file.WriteInteger(columns, "LockColumnCount", table_->lockColumnCount);
    file.WriteBool(section, "Setting_Lock", chkLock->isChecked());
    file.WriteBool(section, "Setting_AutoFilter", chkAutoFilter->isChecked());
    file.WriteInteger(section, "Setting_FilterField", cboFilterField->currentIndex());
    file.WriteString(section, "Setting_FilterValue", cboFilterValue->currentText().toStdString());
    file.WriteBool(section, "Setting_TradeConf", confirmMode_);
}

void TfrmAllTradeBlotter::LoadDesktop(TRegIniFile& file, const std::string& section)
{
    LoadFormBounds(*this, file, section);
    const std::string columns = BlotterColumnsSection(section);
    // At most the twenty columns there are; ids outside them are dropped.
    const int32_t count = std::clamp(file.ReadInteger(columns, "ColCount", 0), 0, kBlotterColumnCount);
    rememberedColumns_.clear();
    for (int32_t i = 1; i <= count; ++i) {
        const int32_t id = file.ReadInteger(columns, "Col" + std::to_string(i), 0);
        if (id >= 0 && id < kBlotterColumnCount)
            rememberedColumns_.push_back(id);
    }
    // In confirmation mode the loaded columns are just remembered; they reach the table when the
    // mode is turned off.
    if (!confirmMode_)
        table_->ApplyColumns(rememberedColumns_);
    table_->lockColumnCount = file.ReadInteger(columns, "LockColumnCount", 1);
    chkLock->setChecked(file.ReadBool(section, "Setting_Lock", false));
    chkAutoFilter->setChecked(file.ReadBool(section, "Setting_AutoFilter", true));
    // The stored position is held within the list: 25 in a list of 21 items becomes 20. A change
    // of field also refills the values and selects All, so the stored value has to be put in
    // afterwards.
    cboFilterField->setCurrentIndex(
        std::clamp(file.ReadInteger(section, "Setting_FilterField", 0), 0, cboFilterField->count() - 1));
    const std::string value = file.ReadString(section, "Setting_FilterValue", "");
    // Only a user with the confirmation rights sees the box, and only then
    // does a stored mode switch the window.
    if (chkTradeConf->isVisibleTo(this))
        chkTradeConf->setChecked(file.ReadBool(section, "Setting_TradeConf", false));
    if (!value.empty()) {
        FillFilterValues();
        const int index = cboFilterValue->findText(QString::fromStdString(value));
        // A stored value that is no longer in the list gives -1, and its text is then set as free
        // text so that the filter still applies.
        cboFilterValue->setCurrentIndex(index);
        if (index < 0)
            cboFilterValue->setEditText(QString::fromStdString(value));
        ApplySimpleFilter();
        RenewFilterButtons();
    }
}
