/*
 * Builds and runs the order ticket that sends one order to a group of accounts. The constructor
 * squeezes the shared order form into a narrow column, puts the group's account list under it and
 * the AE order and trade grids to the right; FormShow then fills the conditions, captions and
 * grids. Edits of a group go as plain texts to groupTbl_, which answers through TBulkGroupGrid. A
 * send applies the typed product, takes the group's accounts from groupTbl_ and the rest from
 * Entry, and clears the ticket unless the order was refused.
 */
#include "dealer/ui/Bulkorderbox.h"

#include "base/registry/Reginifile.h"
#include "core/Codemask.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Desktopprop.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "dealer/ui/Aeordertbl.h"
#include "dealer/ui/Aetradetbl.h"
#include "links/Clientacc.h"
#include "links/Pricedata.h"
#include "links/Pricereq.h"
#include "links/Pricetext.h"
#include "links/Valuetext.h"
#include "orders/Maxqty.h"
#include "orders/Orderchecks.h"
#include "orders/ui/Formlayout.h"
#include "orders/ui/Orderwindowhover.h"
#include "orders/ui/Pricewheel.h"
#include "orders/ui/Sideradios.h"
#include "orders/ui/Ticketanswers.h"
#include "orders/ui/Ticketfields.h"
#include "platform/gui/Captionbtns.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Convert.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Formplace.h"
#include "platform/gui/Grid.h"
#include "platform/gui/Guard.h"
#include "services/Shareddlgs.h"
#include "services/Webopeners.h"
#include "shell/ui/Desktopanswers.h"
#include "shell/ui/Entrypoints.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Windowfactory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QSplitter>
#include <QTime>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

using namespace qm::gui;

// The group store's view: the group box, the account grid and its edits.
class TBulkGroupGrid final : public TBulkOrderView {
  public:
    TBulkGroupGrid(Grid* grid, QComboBox* box, QLineEdit* account, QLineEdit* ratio)
        : grid_(grid), box_(box), account_(account), ratio_(ratio)
    {
    }
    void SetGroupNames(const std::vector<std::string>& names) override
    {
        // Clearing and filling the box changes its current text, which would call ShowGroup for
        // names the user did not choose. The signals stay blocked until the old text is back.
        const QSignalBlocker block(box_);
        const QString text = box_->currentText();
        box_->clear();
        for (const std::string& name : names)
            box_->addItem(FromUtf8(name));
        // findText gives -1 for a name that is not in the list, and index -1 empties the edit. The
        // text is therefore set last, which keeps a half-typed name.
        box_->setCurrentIndex(box_->findText(text));
        box_->setEditText(text);
    }
    void SetGroupText(const std::string& text) override
    {
        const QSignalBlocker block(box_);
        // Without an index the text counts as typed, not picked, so the delete and change buttons
        // do not act on it. The index goes first because -1 clears the edit.
        box_->setCurrentIndex(-1);
        box_->setEditText(FromUtf8(text));
    }
    void ShowRows(const std::vector<TBulkRow>& rows) override
    {
        const int fixed = grid_->FixedRows();
        if (rows.empty()) {
            // An empty group keeps one blank row under the headings. The selection takes the
            // background colour and the lines get width 0, so that the row looks like bare ground.
            grid_->SetRowCount(fixed + 1);
            grid_->ClearRows(fixed, 1);
            grid_->SetSelectionColors(DesktopColors.background, DesktopColors.foreground);
            grid_->SetGridLineWidth(0);
            return;
        }
        // With one heading row and three accounts the grid gets four rows, and the accounts stand
        // in rows 1 to 3.
        grid_->SetRowCount(fixed + static_cast<int>(rows.size()));
        for (size_t i = 0; i < rows.size(); ++i) {
            const int row = fixed + static_cast<int>(i);
            grid_->SetCell(TBulkOrderTbl::kAccountColumn, row, FromUtf8(rows[i].account));
            grid_->SetCell(TBulkOrderTbl::kRatioColumn, row, FromUtf8(rows[i].ratio));
        }
        // Undoes the look of the empty list, which would otherwise hide the selection and the
        // lines once accounts are there again.
        grid_->SetSelectionColors(clNavy, clWhite);
        grid_->SetGridLineWidth(1);
    }
    void SwitchAccount(const std::string& account) override { qm::wm::SwitchAccount(account.c_str(), 0); }
    void SetEdits(const std::string& account, const std::string& ratio) override
    {
        account_->setText(FromUtf8(account));
        ratio_->setText(FromUtf8(ratio));
    }

  private:
    Grid* grid_;
    QComboBox* box_;
    QLineEdit* account_;
    QLineEdit* ratio_;
};

namespace {

// The window's own size: the fields with the Buy and Sell buttons, then the
// account list and its editor; the AE grids take what lies to the right
// when the window is shown larger.
constexpr int kBulkLeftWidth = 355;
constexpr int kBulkEntryHeight = 250;
constexpr int kBulkListTop = kBulkEntryHeight;
constexpr int kBulkListHeight = 109;
constexpr int kBulkTipHeight = 42; // three lines of the tip
constexpr int kBulkRowHeight = 18;
constexpr int kBulkEditorHeight = 46;
// 250 for the fields, 109 for the list and 46 for its editor: 405 in all.
constexpr int kBulkHeight = kBulkListTop + kBulkListHeight + kBulkEditorHeight;
constexpr int kGroupNameMax = 7;
// The condition pages in the right column, and the send buttons under them.
constexpr int kBulkPageWidth = kBulkLeftWidth - 186;
// The buttons end at 216 + 33 = 249, just inside the 250 of the entry part, so they do not reach
// into the account list.
constexpr int kBulkSendTop = 216;
constexpr int kBulkSendWidth = 75;
constexpr int kBulkSendHeight = 33;

} // namespace

void TfrmBulkOrderBox::Register()
{
    using namespace qm::wm;
    RegisterWindowClass<TfrmBulkOrderBox>(
        {.required = {Right::BulkOrder, Right::Administrator},
         .setUp = [](Form& form) { static_cast<TfrmBulkOrderBox&>(form).ApplyColors(); }});
    AnswerPickedProduct<TfrmBulkOrderBox, &TfrmBulkOrderBox::SetProductPrice>();
    Answer<LanguageEvent, TfrmBulkOrderBox>([](TfrmBulkOrderBox& w, LanguageEvent&) { w.UpdateLanguage(); });
    Answer<DisplaySettingsEvent, TfrmBulkOrderBox>(
        [](TfrmBulkOrderBox& w, DisplaySettingsEvent&) { w.ApplyDisplaySettings(); });
    Answer<RefreshOrderEntryControlsEvent, TfrmBulkOrderBox>(
        [](TfrmBulkOrderBox& w, RefreshOrderEntryControlsEvent&) { w.UpdateControls(); });
    AnswerDesktop<TfrmBulkOrderBox>();
}

TfrmBulkOrderBox::TfrmBulkOrderBox(QWidget* owner)
    : TfrmOrderCustom3(owner, kBulkEntryHeight), random_(ClockSeededBulkRandom())
{
    BuildOrderForm();
    ArrangeEntry();
    BuildGroupControls();
    BuildAccountList();
    BuildOrderGrids();
    // The view keeps plain pointers to these controls, and groupTbl_ gets the view by reference.
    // The controls have to be built first and the view has to outlive the store's last use of it.
    groupView_ = std::make_unique<TBulkGroupGrid>(tblBulk, cboAccGroup, txtBulkAcc, txtBulkVol);
    groupTbl_ = std::make_unique<TBulkOrderTbl>(*groupView_);
    orderTbl_ = std::make_unique<TAEOrderTbl>(tblOrder);
    tradeTbl_ = std::make_unique<TAETradeTbl>(tblComTrade, true);
    ConnectHandlers();
    // The wheel steps the price or the quantity, whichever has the focus; with the focus elsewhere
    // it changes neither.
    WatchPriceWheel(*this, [this](int32_t direction) {
        if (focusWidget() == txtPrice)
            StepPrice(direction);
        else if (focusWidget() == txtQty)
            StepQty(direction);
    });
    captionButtons->OnClick = [](int, bool) { OpenWebHelp("help=18010000"); };
    // The window has no menu of panels: its size stays as laid out here.
    setContextMenuPolicy(Qt::NoContextMenu);
    WatchOrderWindowHover(*this, {this, pnlBulkAccList, pnlBulkEAccList, tblBulk->viewport()});
    // Sizing the window can call resizeEvent, which uses Panel2 without a check, so this has to
    // come after BuildOrderGrids.
    SetClientSize(kBulkLeftWidth, kBulkHeight);
    // The frame takes the form's own size when it first shows.
    resize(kBulkLeftWidth, kBulkHeight);
    // Both grid tables are used here without a check, so the colours have to wait until they are
    // made.
    ApplyColors();
}

TfrmBulkOrderBox::~TfrmBulkOrderBox()
{
    // The window still holds the full price of its last product; without a product there is
    // nothing to give back.
    if (!product_.empty())
        ReleasePrice(product_.c_str(), kPriceKindFull);
}

// The shared order form is wider than this window: its condition pages
// narrow into the right column, the help button moves to the corner and the
// send buttons go under the pages.
void TfrmBulkOrderBox::ArrangeEntry()
{
    captionButtons->move(kBulkLeftWidth - captionButtons->width() - 2, 0);
    for (QWidget* page : {pnlGeneral, pnlStopOrder, pnlOCO, pnlHighLow, pnlBBMarket, pnlTimeOrder,
                          pnlBookTrade, pnlStockTrade, pnlStock, pnlIceberg}) {
        // A page is 355 - 186 = 169 wide. A child that reaches column 165 or further is cut to end
        // before it: at x = 60 it becomes 105 wide. One that starts beyond the limit gets width 0,
        // not a negative one.
        page->resize(kBulkPageWidth, page->height());
        for (QWidget* child : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child->geometry().right() >= kBulkPageWidth - 4)
                child->resize(std::max(0, kBulkPageWidth - 4 - child->x()), child->height());
    }
    // Buy starts at 355 - 150 - 8 = 197 and Sell at 355 - 75 - 6 = 274, which leaves a gap of 2
    // between them and 6 at the right edge.
    btnBuy->setGeometry(kBulkLeftWidth - 2 * kBulkSendWidth - 8, kBulkSendTop, kBulkSendWidth,
                        kBulkSendHeight);
    btnSell->setGeometry(kBulkLeftWidth - kBulkSendWidth - 6, kBulkSendTop, kBulkSendWidth, kBulkSendHeight);
}

void TfrmBulkOrderBox::BuildGroupControls()
{
    // A group name takes the place of the single account in this window, so the shared form's
    // account controls are put out of sight.
    for (QWidget* unused : std::initializer_list<QWidget*>{cboAccNo, btnAccInfo, lblAccName})
        unused->hide();
    pnlAccNo = Place(new QWidget(this), 60, 8, 124, 22);
    cboAccGroup = Place(new QComboBox(pnlAccNo), 0, 0, 76);
    cboAccGroup->setEditable(true);
    // By default Enter would add the typed text to the box, and a group that was not created would
    // then pass for a picked one.
    cboAccGroup->setInsertPolicy(QComboBox::NoInsert);
    // Qt cuts text set by code to this length as well as typed text.
    cboAccGroup->lineEdit()->setMaxLength(kGroupNameMax);
    btnAddGroup = Place(new QPushButton(QStringLiteral("+"), pnlAccNo), 78, 0, 22);
    btnDelGroup = Place(new QPushButton(QStringLiteral("-"), pnlAccNo), 102, 0, 22);
    // A click on + or - leaves the focus where it was, so the user can go on typing in the group
    // box.
    for (QPushButton* button : {btnAddGroup, btnDelGroup})
        button->setFocusPolicy(Qt::NoFocus);
}

void TfrmBulkOrderBox::BuildAccountList()
{
    pnlBulkAccList = Place(new QWidget(this), 0, kBulkListTop, kBulkLeftWidth, kBulkListHeight);
    lblAccList = NewPlainLabel({}, pnlBulkAccList, 8, 2);
    lblAccList->hide();
    lblTip = Place(new QLabel(pnlBulkAccList), 8, 0, kBulkLeftWidth - 16, kBulkTipHeight);
    lblTip->setWordWrap(true);
    // Wide enough for both columns beside the scroll bar: no sideways scrolling.
    tblBulk = Place(new Grid(pnlBulkAccList), 4, kBulkTipHeight + 2, kBulkLeftWidth - 8,
                    kBulkListHeight - kBulkTipHeight - 2);
    tblBulk->SetFixedCols(0);
    tblBulk->SetFixedRows(1);
    tblBulk->SetColCount(2);
    // A heading and one blank row, the same shape that ShowRows gives an empty group.
    tblBulk->SetRowCount(2);
    // Several accounts can be marked together; the delete button takes them from SelectedRows.
    tblBulk->SetRangeSelect(true);
    tblBulk->SetRowSelect(false);
    tblBulk->SetHintsForLongTexts(true);
    tblBulk->SetDefaultRowHeight(kBulkRowHeight);
    // The columns take 165 + 160 = 325 of the grid's 347, which leaves 22 for the scroll bar.
    tblBulk->SetColWidth(TBulkOrderTbl::kAccountColumn, 165);
    tblBulk->SetColWidth(TBulkOrderTbl::kRatioColumn, 160);
    pnlBulkEAccList =
        Place(new QWidget(this), 0, kBulkListTop + kBulkListHeight, kBulkLeftWidth, kBulkEditorHeight);
    lblAcc = NewPlainLabel({}, pnlBulkEAccList, 8, 6);
    txtBulkAcc = Place(new QLineEdit(pnlBulkEAccList), 60, 2, 100);
    txtBulkAcc->setMaxLength(kCodeSize);
    lblVol = NewPlainLabel({}, pnlBulkEAccList, 170, 6);
    txtBulkVol = Place(new QLineEdit(pnlBulkEAccList), 240, 2, 100);
    btnAdd = Place(new QPushButton(pnlBulkEAccList), 8, 24, 80, 22);
    btnDel = Place(new QPushButton(pnlBulkEAccList), 94, 24, 80, 22);
    btnChange = Place(new QPushButton(pnlBulkEAccList), 180, 24, 80, 22);
    btnAllDel = Place(new QPushButton(pnlBulkEAccList), 266, 24, 80, 22);
}

void TfrmBulkOrderBox::BuildOrderGrids()
{
    Panel2 = new QWidget(this);
    auto* layout = new QVBoxLayout(Panel2);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    pnlOrder = new QWidget(Panel2);
    // The buttons are made before orderTbl_ exists. The callback looks it up at the click, so it
    // must not be changed to capture the table itself here.
    AddAEOrderButtons(pnlOrder, OrderButtons(), [this](void (TAEOrderTbl::*action)()) {
        RunGuarded([this, action] { ((*orderTbl_).*action)(); });
    })->addStretch(1);
    layout->addWidget(pnlOrder);
    splCom = new QSplitter(Qt::Vertical, Panel2);
    // Neither grid can be dragged down to nothing, so both stay reachable.
    splCom->setChildrenCollapsible(false);
    tblOrder = new Grid(splCom);
    tblComTrade = new Grid(splCom);
    splCom->addWidget(tblOrder);
    splCom->addWidget(tblComTrade);
    layout->addWidget(splCom, 1);
}

void TfrmBulkOrderBox::resizeEvent(QResizeEvent* event)
{
    TfrmOrderCustom3::resizeEvent(event);
    // The grids take what lies right of the fields: nothing at the window's own size.
    const int left = kBulkLeftWidth + 2;
    Panel2->setGeometry(left, 0, std::max(0, width() - left), height());
    // The left edge lies at 357, so the panel shows from a width of 378; a narrower strip would be
    // too small to use. At 355 the width computed above would be -2 and is held at 0.
    Panel2->setVisible(width() > left + 20);
}

void TfrmBulkOrderBox::ConnectHandlers()
{
    connect(btnBuy, &QPushButton::clicked, this, [this] { RunGuarded([this] { SendBulkOrder('B'); }); });
    connect(btnSell, &QPushButton::clicked, this, [this] { RunGuarded([this] { SendBulkOrder('S'); }); });
    ConnectEntryHandlers();
    // Group names are capitals.
    connect(cboAccGroup->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString upper = text.toUpper();
        if (upper != text) {
            // setText puts the caret at the end, which would disturb typing in the middle of a
            // name, so its place is kept and restored. setText does not raise textEdited, so the
            // handler does not call itself.
            const int caret = cboAccGroup->lineEdit()->cursorPosition();
            cboAccGroup->lineEdit()->setText(upper);
            cboAccGroup->lineEdit()->setCursorPosition(caret);
        }
    });
    // Runs for typed and picked names alike, so the list follows the text letter by letter. The
    // view blocks this signal while it writes to the box, which keeps the store's own updates from
    // coming back here.
    connect(cboAccGroup, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        groupTbl_->ShowGroup(text.toStdString());
        UpdateControls();
    });
    const auto group = [this] { return cboAccGroup->currentText().toStdString(); };
    connect(btnAddGroup, &QPushButton::clicked, this,
            [this, group] { RunGuarded([this, group] { groupTbl_->AddGroup(group()); }); });
    connect(btnDelGroup, &QPushButton::clicked, this,
            [this, group] { RunGuarded([this, group] { groupTbl_->DeleteGroup(group()); }); });
    connect(btnAdd, &QPushButton::clicked, this, [this, group] {
        RunGuarded([this, group] {
            groupTbl_->AddAccount(group(), txtBulkAcc->text().toStdString(),
                                  txtBulkVol->text().toStdString());
            // The fields are cleared inside the guarded call: if AddAccount throws, this is not
            // reached and the typed account and ratio stay for another try.
            txtBulkAcc->clear();
            txtBulkVol->clear();
        });
    });
    // The list commands act on a group picked from the box.
    const auto picked = [this] {
        // The index alone is not enough, because typing in the edit can leave the earlier one in
        // place: after picking AB and typing ABC it can still point to AB. The text itself must be
        // in the list too.
        return cboAccGroup->currentIndex() >= 0 && cboAccGroup->findText(cboAccGroup->currentText()) >= 0;
    };
    connect(btnDel, &QPushButton::clicked, this, [this, group, picked] {
        if (!picked())
            return;
        std::vector<std::string> accounts;
        const std::vector<int> rows = tblBulk->SelectedRows();
        // The names are copied out before the store is called, since it can rewrite the grid
        // through the view while it deletes. The heading row can be part of the selection and is
        // left out.
        for (auto row = rows.rbegin(); row != rows.rend(); ++row)
            if (*row >= tblBulk->FixedRows())
                accounts.push_back(tblBulk->Cell(TBulkOrderTbl::kAccountColumn, *row).toStdString());
        RunGuarded([this, group, accounts] { groupTbl_->DeleteAccounts(group(), accounts); });
    });
    connect(btnChange, &QPushButton::clicked, this, [this, group, picked] {
        if (picked())
            RunGuarded([this, group] {
                groupTbl_->ChangeAccount(group(), txtBulkAcc->text().toStdString(),
                                         txtBulkVol->text().toStdString());
            });
    });
    connect(btnAllDel, &QPushButton::clicked, this, [this, group, picked] {
        // The group is tested first, so no question appears for a name that is not in the box.
        if (picked() && AskYesNo(GetLangText(txt::BulkDeleteAllAsk), GetLangText(txt::BulkEnterOrder)))
            RunGuarded([this, group] { groupTbl_->DeleteAllAccounts(group()); });
    });
    tblBulk->OnClickCell = [this](int col, int row) {
        // Clicks on the headings or outside the cells end here. The store gets the column together
        // with both texts of the row, so it can tell a click on the account from one on the ratio.
        if (row < tblBulk->FixedRows() || row >= tblBulk->RowCount() || col < 0 || col >= tblBulk->ColCount())
            return;
        groupTbl_->ClickCell(col, {tblBulk->Cell(TBulkOrderTbl::kAccountColumn, row).toStdString(),
                                   tblBulk->Cell(TBulkOrderTbl::kRatioColumn, row).toStdString()});
    };
}

void TfrmBulkOrderBox::FormShow()
{
    // The table comes first because SetCaptions writes the condition names from it and the choice
    // below needs its count.
    conditions_ = BuildConditionTable();
    SetCaptions();
    orderTbl_->SetupGrid();
    tradeTbl_->SetupGrid();
    groupTbl_->Init();
    ClearFields();
    // The first condition is chosen before UpdateControls sets the controls; with an empty table
    // the box shows no choice.
    cboCond->setCurrentIndex(conditions_.count > 0 ? 0 : -1);
    UpdateControls();
    ShowSideLock();
    RefreshGrids();
}

void TfrmBulkOrderBox::FormClose(CloseAction& action)
{
    // Closing destroys the window, and its destructor gives the price back. The next opening
    // starts with a new ticket.
    action = CloseAction::Free;
}

void TfrmBulkOrderBox::SetCaptions()
{
    RecaptionConditionList(conditions_);
    UpdateCaption();
    lblAccNo->setText(LangText(txt::Acc));
    lblAccList->setText(LangText(txt::BulkAccountList));
    lblTip->setText(LangText(txt::BulkRandomTip));
    btnAdd->setText(LangText(txt::New));
    btnDel->setText(LangText(txt::AccountInfoDelete));
    btnChange->setText(LangText(txt::Change));
    btnAllDel->setText(LangText(txt::DelAll));
    lblAcc->setText(LangText(txt::Acc));
    lblVol->setText(LangText(txt::VolRatio));
    btnBuy->setText(LangText(txt::BuyUpper));
    btnSell->setText(LangText(txt::SellUpper));
    lblEscBuy->setText(LangText(txt::EscToUnlockSell));
    lblEscSell->setText(LangText(txt::EscToUnlockBuy));
    SetAEOrderButtonCaptions(OrderButtons());
    tblBulk->SetCell(TBulkOrderTbl::kAccountColumn, 0, LangText(txt::Acc));
    tblBulk->SetCell(TBulkOrderTbl::kRatioColumn, 0, LangText(txt::VolRatio));
    // Comes after the texts are set, since the fit depends on how long they are in the current
    // language.
    FitTexts(this);
}

void TfrmBulkOrderBox::UpdateCaption()
{
    std::string title = GetLangText(txt::BulkEnterOrder);
    // The mark between title and product shows the lock box: a star when it is checked, a dash
    // when not. Without a product the title ends with the mark.
    title += chkLockId->isChecked() ? " * " : " - ";
    if (!product_.empty())
        AppendProductNameAndCode(title, product_.c_str());
    SetCaption(FromUtf8(title));
}

void TfrmBulkOrderBox::UpdateLanguage()
{
    SetCaptions();
    tradeTbl_->UpdateLanguage();
    orderTbl_->UpdateLanguage();
    // The refresh at the end of this call brings the rows of both grids up to date after the
    // language change.
    ApplyDisplaySettings();
}

void TfrmBulkOrderBox::ApplyDisplaySettings()
{
    ApplyColors();
    RefreshGrids();
}

void TfrmBulkOrderBox::ApplyColors()
{
    BoldInColour(btnBuy, DesktopColors.bid);
    BoldInColour(btnSell, DesktopColors.ask);
    tradeTbl_->ApplyColors();
    orderTbl_->ApplyColors();
    tblBulk->SetFontColor(DesktopColors.foreground);
    tblBulk->SetColor(DesktopColors.background);
    tblBulk->SetBands(true, DesktopColors.background, DesktopColors.background2);
    SetColor(DesktopColors.orderEntryBackground);
}

void TfrmBulkOrderBox::RefreshGrids()
{
    tradeTbl_->Refresh();
    orderTbl_->Refresh();
}

int32_t TfrmBulkOrderBox::SelectedCondition() const
{
    return conditions_.ConditionOfIndex(cboCond->currentIndex());
}

void TfrmBulkOrderBox::ShowSideLock()
{
    ShowSideButtons(sideLock_);
}

void TfrmBulkOrderBox::FormKeyDown(KeyCode& key)
{
    namespace vk = qm::gui::vk;
    const bool ctrl = (key.shift & ssCtrl) != 0;
    // The focused field gets the key first; the commands below see what it does not take. A used
    // key is set to 0 so that it is not handled again.
    if (StepFocusedField(key)) {
        key.code = 0;
    } else if (key.code == vk::Escape) {
        // Escape works in two steps: with a side locked the first press lifts the lock and keeps
        // the entry, and a second one resets the ticket.
        if (sideLock_ != 0)
            UnlockSide();
        else
            ResetAfterSend();
        UpdateControls();
        ShowSideLock();
        key.code = 0;
    } else if (key.code == vk::Return && ctrl) {
        // Ctrl+Enter stands for a click on the button of the locked side.
        ClickSideButton(sideLock_);
        key.code = 0;
    }
}

void TfrmBulkOrderBox::ApplyTypedProduct()
{
    SetProduct(NormalizeTypedCode(txtProdCode));
}

void TfrmBulkOrderBox::SetProduct(const std::string& code)
{
    // product_ changes inside HoldProduct, if at all, so the caption and the order value are
    // worked out afterwards. On false both stay as they were.
    if (!HoldProduct(product_, code, txtProdCode))
        return;
    UpdateCaption();
    UpdateOrderValue();
}

TOrderEntryValues TfrmBulkOrderBox::Entry() const
{
    // The form's fields for the group that stands in the account box; a bulk
    // order carries no reference.
    TOrderEntryValues v = FormValues(SelectedCondition());
    // The group's name goes in the account field, so the order code sees an account as given; the
    // real accounts travel separately as the entries of the send.
    v.fields.accountGiven = true;
    v.fields.accNo = cboAccGroup->currentText().toStdString();
    v.fields.ref.clear();
    return v;
}

void TfrmBulkOrderBox::SendBulkOrder(char side)
{
    // A button can be clicked while a new code is still just typed. Applying it first makes the
    // caption, which the prompt takes next, name that product.
    ApplyTypedProduct();
    const TCheckPrompt prompt{Caption().toStdString(), false};
    std::vector<std::string> entries;
    groupTbl_->GetGroupAccounts(cboAccGroup->currentText().toStdString(), entries);
    // The leading colons reach the free function, which the method of the same name hides. random_
    // belongs to the window, so further sends go on with the same generator instead of seeding a
    // new one.
    const TSendResult result =
        ::SendBulkOrder(prompt, conditions_, Entry(), side, entries, random_,
                        [](const char* account) { qm::wm::SwitchAccount(account, 0); });
    // A refused order leaves the ticket as typed, so the user can correct it; other results go on
    // to the reset.
    if (result == TSendResult::Refused)
        return;
    FocusAfterSend();
    ResetAfterSend();
    UpdateControls();
    ShowSideLock();
}

void TfrmBulkOrderBox::FocusAfterSend()
{
    // The next order usually starts at the product, unless it is locked; then the price comes
    // first and the quantity after it. If none can take the focus, it stays where it is.
    if (txtProdCode->isEnabled() && !chkLockId->isChecked())
        txtProdCode->setFocus();
    else if (txtPrice->isEnabled())
        txtPrice->setFocus();
    else if (txtQty->isEnabled())
        txtQty->setFocus();
}

void TfrmBulkOrderBox::SaveDesktop(TRegIniFile& file, const std::string& section)
{
    SaveFormPlace(*this, file, section);
}

void TfrmBulkOrderBox::LoadDesktop(TRegIniFile& file, const std::string& section)
{
    LoadFormPlace(*this, file, section);
}
