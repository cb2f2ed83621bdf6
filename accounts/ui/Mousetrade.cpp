/*
 * Runs a click-to-trade price ladder window, with product, quantity and hit-order controls above a
 * grid of price rows. The ladder's content and its orders belong to table_; the window passes it
 * clicks, drags and settings, then calls ShowLadder to repaint what changed. A new product is
 * written to product_ first, then to table_, and the caption, position figures, hit buttons and
 * ladder follow, since they read those two. table_.CtpMode() splits much of the work into a
 * futures path and an ordinary one. Poll events keep prices and positions current, and the desktop
 * file carries the entries between sessions.
 */
#include "accounts/ui/Mousetrade.h"
#include "accounts/ui/Spinarrows.h"
#include "orders/ui/Orderwindowhover.h"

#include "accounts/Clicktradectp.h"
#include "accounts/Fixstr.h"
#include "base/registry/Reginifile.h"
#include "core/Codemask.h"
#include "core/Commondata.h"
#include "core/Desktopprop.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "ctp/Ctplookup.h"
#include "ctp/Ctpstore.h"
#include "links/Clientacc.h"
#include "links/Loginstate.h"
#include "links/Pricedata.h"
#include "links/Valuetext.h"
#include "orders/Orderchecks.h"
#include "platform/gui/Captionbtns.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Convert.h"
#include "platform/gui/Formplace.h"
#include "shell/ui/Desktopanswers.h"
#include "shell/ui/Entrypoints.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Webhelpbox.h"
#include "shell/ui/Windowfactory.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace {

// Room beside a column title that is wider than its column's design width.
constexpr int kLadderTitlePadding = 4;
// Shown as text in the add columns, so these cells need no image; both signs go through
// QString::fromUtf8.
constexpr const char* kAddPicture = "+";
constexpr const char* kDeletePicture = "\u00D7";

// Tests the column alone. The heading rows of these columns still show the table's text, so the
// caller checks the row first.
bool IsPictureColumn(int col)
{
    return col == lcAddBuy || col == lcAddSell || col == lcDelBuy || col == lcDelSell;
}

// palette() gives a read-only reference, so a copy is changed and set back; the label's other
// palette roles stay as they were.
void SetLabelColor(QLabel* label, TColor color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, qm::gui::ToQColor(color, label->palette()));
    label->setPalette(palette);
}

} // namespace

// Binds the program's events to the window's methods. The product events differ in how they treat
// the lock: the chart, category and show-product events leave a locked window alone, a filled
// order entry is accepted by a locked window if it names the same product, and open-for-product
// sets the lock itself.
void TfrmMouseTrade::Register()
{
    using namespace qm::wm;
    RegisterWindowClass<TfrmMouseTrade>();
    Answer<PollDataChgEvent, TfrmMouseTrade>([](TfrmMouseTrade& w, PollDataChgEvent&) { w.PollDataChg(); });
    Answer<PriceReadyEvent, TfrmMouseTrade>(
        [](TfrmMouseTrade& w, PriceReadyEvent&) { w.PriceReadyUpdate(); });
    Answer<AccountLoadedEvent, TfrmMouseTrade>(
        [](TfrmMouseTrade& w, AccountLoadedEvent&) { w.AccountLoaded(); });
    Answer<LanguageEvent, TfrmMouseTrade>([](TfrmMouseTrade& w, LanguageEvent&) { w.UpdateLanguage(); });
    Answer<DisplaySettingsEvent, TfrmMouseTrade>(
        [](TfrmMouseTrade& w, DisplaySettingsEvent&) { w.ApplyDisplaySettings(); });
    AnswerDesktop<TfrmMouseTrade>();
    Answer<FillOrderEntryEvent, TfrmMouseTrade>([](TfrmMouseTrade& w, FillOrderEntryEvent& e) {
        w.SetProductPrice(e.product.Text(), e.price, e.quantity, e.side);
    });
    Answer<ShowProductInOrderEntryEvent, TfrmMouseTrade>(
        [](TfrmMouseTrade& w, ShowProductInOrderEntryEvent& e) { w.SetProductIfUnlocked(e.product.Text()); });
    Answer<FillFromChartEvent, TfrmMouseTrade>(
        [](TfrmMouseTrade& w, FillFromChartEvent& e) { w.SetProductIfUnlocked(e.product.Text()); });
    Answer<FillFromCategoryEvent, TfrmMouseTrade>(
        [](TfrmMouseTrade& w, FillFromCategoryEvent& e) { w.SetProductIfUnlocked(e.product.Text()); });
    Answer<OpenForProductEvent, TfrmMouseTrade>(
        [](TfrmMouseTrade& w, OpenForProductEvent& e) { w.SetProductLocked(e.product.Text()); });
}

// Opens the window through the window factory and locks it to the code. The result is null when
// the factory gives no window, so callers must check it.
TfrmMouseTrade* OpenMouseTradeFor(const std::string& code)
{
    auto* window = qm::wm::OpenWindow<TfrmMouseTrade>();
    if (window != nullptr)
        window->SetProductLocked(code);
    return window;
}

// The order matters: ConnectHandlers dereferences the widgets that BuildControls creates, and
// UpdateLanguage comes last because it writes to those widgets and ends by drawing the ladder
// through the connected grid.
TfrmMouseTrade::TfrmMouseTrade(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::MdiChild, .position = qm::gui::FormPosition::ScreenCenter}, owner)
{
    BuildControls();
    ConnectHandlers();
    resize(480, 738);
    setMinimumSize(480, 500);
    UpdateLanguage();
}

TfrmMouseTrade::~TfrmMouseTrade() = default;

// Creates the widgets and their layout without any text; UpdateLanguage fills in the captions. No
// signal is connected yet, so values set here trigger no handler.
void TfrmMouseTrade::BuildControls()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(2, 2, 2, 2);
    captionButtons = new qm::gui::CaptionButtons(this);
    captionButtons->Add("?", QString());
    captionButtons->OnClick = [](int, bool) { OpenWebHelp("help=14010000"); };
    root->addWidget(captionButtons, 0, Qt::AlignRight);
    auto* top = new QWidget(this);
    // A fixed height for the entry area leaves the window's spare height to the ladder below it.
    top->setFixedHeight(128);
    auto* grid = new QGridLayout(top);
    grid->setContentsMargins(2, 2, 2, 2);
    lblProdCode = new QLabel(top);
    txtProdCode = new QLineEdit(top);
    chkLockId = new QCheckBox(top);
    lblQty = new QLabel(top);
    txtQty = new QLineEdit(top);
    udQtyUp = MakeSpinArrow(top, Qt::UpArrow);
    udQtyDown = MakeSpinArrow(top, Qt::DownArrow);
    lblNetPosT = new QLabel(top);
    lblNetPosPL = new QLabel(top);
    lblNetPosPL2 = new QLabel(top);
    for (QLabel* label : {lblNetPosT, lblNetPosPL, lblNetPosPL2}) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    chkAutoCenter = new QCheckBox(top);
    lblHitTicks = new QLabel(top);
    txtHitTicks = new QLineEdit(top);
    udHitTicksUp = MakeSpinArrow(top, Qt::UpArrow);
    udHitTicksDown = MakeSpinArrow(top, Qt::DownArrow);
    btnHitBuy = new QPushButton(top);
    btnHitSell = new QPushButton(top);
    for (QPushButton* button : {btnHitBuy, btnHitSell})
        button->setMinimumHeight(36);
    lblCond = new QLabel(top);
    cboValidType = new QComboBox(top);
    chkTPlus1 = new QCheckBox(top);
    // The three futures choices share this parent, which makes Qt treat them as one exclusive
    // group, apart from any other radio button in the window.
    auto* openClose = new QWidget(top);
    auto* openCloseRow = new QHBoxLayout(openClose);
    openCloseRow->setContentsMargins(0, 0, 0, 0);
    rbCtpOpen = new QRadioButton(openClose);
    rbCtpClose = new QRadioButton(openClose);
    rbCtpCloseToday = new QRadioButton(openClose);
    for (QRadioButton* button : {rbCtpOpen, rbCtpClose, rbCtpCloseToday}) {
        openCloseRow->addWidget(button);
        // Hidden until a futures product is chosen: UpdateControlStates then shows Open and Close,
        // and UpdateCtpCaption decides on Close Today.
        button->setVisible(false);
    }
    rbCtpOpen->setChecked(true);
    grid->addWidget(lblProdCode, 0, 0);
    grid->addWidget(txtProdCode, 0, 1);
    grid->addWidget(chkLockId, 0, 2);
    grid->addWidget(lblQty, 1, 0);
    grid->addWidget(txtQty, 1, 1);
    grid->addWidget(MakeSpinPair(top, udQtyUp, udQtyDown), 1, 2);
    grid->addWidget(lblNetPosT, 2, 0, 1, 3);
    grid->addWidget(lblNetPosPL, 3, 0, 1, 3);
    grid->addWidget(lblNetPosPL2, 4, 0, 1, 3);
    grid->addWidget(lblHitTicks, 0, 3);
    grid->addWidget(txtHitTicks, 0, 4);
    grid->addWidget(MakeSpinPair(top, udHitTicksUp, udHitTicksDown), 0, 5);
    grid->addWidget(btnHitBuy, 1, 3, 2, 2);
    grid->addWidget(btnHitSell, 1, 5, 2, 2);
    grid->addWidget(lblCond, 3, 3);
    grid->addWidget(cboValidType, 3, 4);
    grid->addWidget(chkTPlus1, 3, 5);
    grid->addWidget(chkAutoCenter, 3, 6);
    // The futures choices take the row under the validity; their width
    // changes with Close Today and must not move the columns above.
    openClose->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    grid->addWidget(openClose, 4, 3, 1, 4);
    root->addWidget(top);

    tblMouseTrade = new qm::gui::Grid(this);
    // The stretch of 1 gives the grid the extra height when the window grows; the resulting
    // viewport resize makes eventFilter refit the number of rows.
    root->addWidget(tblMouseTrade, 1);
    WatchOrderWindowHover(*this, {this, top, tblMouseTrade->viewport()});

    auto* bottom = new QHBoxLayout;
    btnPollOutBuy = new QPushButton(this);
    btnPollOutSell = new QPushButton(this);
    btnHigh = new QPushButton(this);
    btnPreClose = new QPushButton(this);
    btnOpen = new QPushButton(this);
    btnLow = new QPushButton(this);
    btnCenterPrice = new QPushButton(this);
    UpDown1 = MakeSpinArrow(this, Qt::UpArrow);
    UpDown2 = MakeSpinArrow(this, Qt::DownArrow);
    // The list's type is spelled out because it mixes buttons with the spin pair's widget, and the
    // compiler could not deduce one element type.
    for (QWidget* w : std::initializer_list<QWidget*>{btnPollOutBuy, btnHigh, btnPreClose, btnCenterPrice,
                                                      MakeSpinPair(this, UpDown1, UpDown2), btnOpen, btnLow,
                                                      btnPollOutSell})
        bottom->addWidget(w);
    root->addLayout(bottom);

    popLadder = new QMenu(this);
    mnuDeleteOrder = popLadder->addAction(QString());
    tblMouseTrade->SetPopupMenu(popLadder);
}

// Connects the grid and the controls to table_ and the window's methods. The grid holds no cell
// data of its own here: text, style and alignment are asked for through callbacks, so a change in
// table_ shows once the cell is repainted.
void TfrmMouseTrade::ConnectHandlers()
{
    tblMouseTrade->SetFixedCols(0);
    tblMouseTrade->SetFixedRows(kLadderFixedRows);
    tblMouseTrade->SetColCount(kLadderColumnCount);
    tblMouseTrade->SetRowCount(table_.RowCount());
    tblMouseTrade->SetColumnSizing(false);
    // Data rows of the add and delete columns show a fixed sign; headings and the other columns
    // take their text from table_.
    tblMouseTrade->OnGetCellText = [this](int col, int row) -> std::optional<QString> {
        if (row >= kLadderFixedRows && IsPictureColumn(col))
            return QString::fromUtf8(col == lcAddBuy || col == lcAddSell ? kAddPicture : kDeletePicture);
        return QString::fromStdString(table_.Cell(col, row));
    };
    // A negative colour from the table means it sets none, and the grid's own colour stays. The
    // font style is assigned in any case, so a cell that is no longer bold returns to plain.
    tblMouseTrade->OnGetCellColor = [this](int col, int row, qm::gui::CellStyle& style) {
        const TLadderCellStyle ladder = table_.CellStyle(col, row, DesktopColors);
        if (ladder.fontColor >= 0)
            style.fontColor = ladder.fontColor;
        if (ladder.background >= 0)
            style.background = ladder.background;
        style.fontStyle = (ladder.bold ? qm::gui::fsBold : 0) | (ladder.italic ? qm::gui::fsItalic : 0) |
                          (ladder.underline ? qm::gui::fsUnderline : 0);
    };
    tblMouseTrade->OnGetAlignment = [](int col, int row) -> Qt::Alignment {
        if (row < kLadderFixedRows)
            return Qt::AlignCenter;
        return (col == lcBuy || col == lcBid ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    };
    // The last argument of ClickCell tells a double click from a single one. The click may change
    // the table, so the ladder is redrawn straight after.
    tblMouseTrade->OnClickCell = [this](int col, int row) {
        table_.ClickCell(col, row, false);
        ShowLadder();
    };
    tblMouseTrade->OnDblClickCell = [this](int col, int row) {
        table_.ClickCell(col, row, true);
        ShowLadder();
    };
    // Moves the grid's current cell to the one under the mouse, because the Delete Order menu
    // action works on the current row and column. A click on a heading or outside the cells leaves
    // the current cell as it is.
    tblMouseTrade->OnRightClickCell = [this](int col, int row) {
        if (row >= kLadderFixedRows && row < table_.RowCount() && col >= 0 && col < kLadderColumnCount) {
            tblMouseTrade->SetRow(row);
            tblMouseTrade->SetCol(col);
        }
    };
    // An item view receives its mouse events on the viewport, so the filter for drags and resizes
    // must sit there and not on the grid.
    tblMouseTrade->viewport()->installEventFilter(this);
    connect(mnuDeleteOrder, &QAction::triggered, this,
            [this] { table_.DeleteSelected(tblMouseTrade->Row(), tblMouseTrade->Col()); });

    // textChanged also fires when code sets the text, so the controls that depend on an empty or
    // filled box follow SetProduct as well as typing.
    connect(txtProdCode, &QLineEdit::textChanged, this, [this] { UpdateControlStates(); });
    // Enter raises both returnPressed and editingFinished. The second call normally finds the code
    // already in product_, and SetProduct returns at once.
    connect(txtProdCode, &QLineEdit::returnPressed, this, [this] { SetProductFromEdit(true); });
    connect(txtProdCode, &QLineEdit::editingFinished, this, [this] { SetProductFromEdit(false); });
    // clicked fires for the user's own clicks but not for setChecked, so code that sets the lock
    // must refresh the controls itself, as SetProductLocked and LoadDesktop do.
    connect(chkLockId, &QCheckBox::clicked, this, [this] { UpdateCaption(); });
    // Typing, the arrows and SetQuantityFor all change this text, and this one connection hands
    // the new quantity to the table.
    connect(txtQty, &QLineEdit::textChanged, this,
            [this](const QString& text) { table_.quantityText = text.toStdString(); });
    // Works on a copy of the box's text; writing the result back raises textChanged, which passes
    // the quantity on to table_.
    auto spinQty = [this](int32_t direction) {
        std::string text = txtQty->text().toStdString();
        SpinQtyEdit(text, direction, product_, false);
        txtQty->setText(QString::fromStdString(text));
    };
    connect(udQtyUp, &QToolButton::clicked, this, [spinQty] { spinQty(kStepUp); });
    connect(udQtyDown, &QToolButton::clicked, this, [spinQty] { spinQty(kStepDown); });
    // textEdited fires for typing alone. UpdateHitCaptions may write a restored figure into this
    // box, and with textChanged that would call it again from within itself.
    connect(txtHitTicks, &QLineEdit::textEdited, this, [this](const QString& text) {
        hitTicks_.text = text.toStdString();
        UpdateHitCaptions();
    });
    // Setting the text from code raises no textEdited, so the captions have to be refreshed here
    // by hand.
    auto spinTicks = [this](int32_t direction) {
        hitTicks_.text = txtHitTicks->text().toStdString();
        SpinIntEdit(hitTicks_.text, direction);
        txtHitTicks->setText(QString::fromStdString(hitTicks_.text));
        UpdateHitCaptions();
    };
    connect(udHitTicksUp, &QToolButton::clicked, this, [spinTicks] { spinTicks(kStepUp); });
    connect(udHitTicksDown, &QToolButton::clicked, this, [spinTicks] { spinTicks(kStepDown); });
    connect(btnHitBuy, &QPushButton::clicked, this, [this] { SendHitOrder('B'); });
    connect(btnHitSell, &QPushButton::clicked, this, [this] { SendHitOrder('S'); });
    // A change of choice toggles two buttons, the one going off and the one going on, so the
    // handler runs twice; it reads the buttons' state afresh, and the last run leaves the right
    // value.
    for (QRadioButton* button : {rbCtpOpen, rbCtpClose, rbCtpCloseToday})
        connect(button, &QRadioButton::toggled, this, [this] { ChooseCtpOpenClose(); });
    connect(chkTPlus1, &QCheckBox::toggled, this, [this](bool on) { table_.SetTPlus1(on); });
    connect(chkAutoCenter, &QCheckBox::toggled, this, [this](bool on) { table_.SetAutoCentre(on); });
    // Wraps a table action so that the ladder is redrawn after it. The action is captured by value
    // because the connected lambda outlives this call.
    auto ladderAction = [this](auto action) {
        return [this, action] {
            action();
            ShowLadder();
        };
    };
    connect(btnPollOutBuy, &QPushButton::clicked, this, ladderAction([this] { table_.PullOut('B'); }));
    connect(btnPollOutSell, &QPushButton::clicked, this, ladderAction([this] { table_.PullOut('S'); }));
    connect(btnHigh, &QPushButton::clicked, this, ladderAction([this] { table_.JumpTo('H'); }));
    connect(btnLow, &QPushButton::clicked, this, ladderAction([this] { table_.JumpTo('L'); }));
    connect(btnOpen, &QPushButton::clicked, this, ladderAction([this] { table_.JumpTo('O'); }));
    connect(btnPreClose, &QPushButton::clicked, this, ladderAction([this] { table_.JumpTo('C'); }));
    connect(btnCenterPrice, &QPushButton::clicked, this, ladderAction([this] { table_.Centre(); }));
    connect(UpDown1, &QToolButton::clicked, this, ladderAction([this] { table_.Scroll(1); }));
    connect(UpDown2, &QToolButton::clicked, this, ladderAction([this] { table_.Scroll(-1); }));
}

// Sets the window up on its first show; shown_ makes later shows keep what the user has entered.
void TfrmMouseTrade::FormShow()
{
    if (shown_)
        return;
    shown_ = true;
    ResetControls();
    ApplyColors();
    // The design widths must be set before UpdateLanguage below, which widens the columns whose
    // title needs more room.
    for (int col = 0; col < kLadderColumnCount; ++col)
        tblMouseTrade->SetColWidth(col, kLadderColumnWidths[col]);
    // The mark is a row's state and not something to read, so its column is hidden; ShowLadder
    // still compares its text to find rows that need a new style.
    tblMouseTrade->HideColumn(lcMark);
    tblMouseTrade->MergeCells(0, 0, 4, 1);
    tblMouseTrade->MergeCells(5, 0, 4, 1);
    UpdateControlStates();
    UpdateLanguage();
    if (txtProdCode->isEnabled())
        txtProdCode->setFocus();
}

// Free asks for the form to be destroyed rather than hidden, so the next opening builds a new
// window and FormShow sets it up again.
void TfrmMouseTrade::FormClose(qm::gui::CloseAction& action)
{
    action = qm::gui::CloseAction::Free;
}

// Returns the entries to their starting values. A product that was set before the first show is
// kept together with its lock and quantity, while the account, hit ticks, validity and T+1 are
// reset regardless.
void TfrmMouseTrade::ResetControls()
{
    table_.accountText = FixStr16(ClientAcc.AccNo);
    accountLocked_ = false;
    if (product_[0] == '\0') {
        chkLockId->setChecked(false);
        txtProdCode->clear();
        txtQty->clear();
    }
    // The hit buttons work from the start: the box holds the preferences'
    // default hit tick (0, the best price itself, unless set).
    hitTicks_ = {};
    // Text and last valid figure start out equal, so there is a valid figure to fall back on
    // before the user has typed anything.
    hitTicks_.text = hitTicks_.lastValid = std::to_string(WindowOptions.NewOneKeyTicks);
    txtHitTicks->setText(QString::fromStdString(hitTicks_.text));
    // The position in this list is what SendHitOrder passes as the validity, so the order must
    // stay the same here and in UpdateLanguage.
    cboValidType->clear();
    for (TextId id : {txt::Today, txt::FaK, txt::FoK})
        cboValidType->addItem(QString::fromUtf8(GetLangText(id)));
    cboValidType->setCurrentIndex(0);
    chkTPlus1->setChecked(false);
    // toggled fires only when the tick really changes; a box that was already clear would not tell
    // the table, so it is told directly.
    table_.SetTPlus1(false);
}

// Derives what is enabled and visible from the product box, the lock and the futures mode. It can
// be called at any time, and callers run it after changing one of the three.
void TfrmMouseTrade::UpdateControlStates()
{
    const bool hasProduct = !txtProdCode->text().isEmpty();
    chkLockId->setEnabled(hasProduct);
    // A locked box becomes read-only and not disabled, so it can still take the focus that
    // FormShow and SendHitOrder give it.
    txtProdCode->setReadOnly(chkLockId->isChecked());
    QPalette palette = txtProdCode->palette();
    // The unlocked colour comes from the application's palette, because the box's own palette
    // still holds silver after a lock.
    palette.setColor(QPalette::Base, chkLockId->isChecked() ? qm::gui::ToQColor(qm::gui::clSilver)
                                                            : QApplication::palette().color(QPalette::Base));
    txtProdCode->setPalette(palette);
    for (QWidget* w : std::initializer_list<QWidget*>{txtHitTicks, udHitTicksUp, udHitTicksDown, lblHitTicks,
                                                      btnHitBuy, btnHitSell})
        w->setEnabled(hasProduct);
    const bool ctp = table_.CtpMode();
    // Leaving the box ticked while hidden does no harm to an order: SendHitOrder counts T+1 only
    // if it is visible as well.
    chkTPlus1->setVisible(!ctp && HasRight(Right::TPlus1));
    rbCtpOpen->setVisible(ctp);
    rbCtpClose->setVisible(ctp);
    // Close Today is only ever hidden here. Showing it depends on the instrument, which
    // UpdateCtpCaption looks up.
    if (!ctp)
        rbCtpCloseToday->setVisible(false);
    if (ctp)
        cboValidType->setCurrentIndex(0); // futures orders are day orders
    cboValidType->setEnabled(!ctp);
}

// Gives the table 3 for Close Today, 1 for Close and 0 for Open. Close Today counts only while
// visible: if it is checked and the next instrument hides it, neither test holds and the table
// gets 0. That is why UpdateCtpCaption calls this after changing the visibility.
void TfrmMouseTrade::ChooseCtpOpenClose()
{
    table_.SetCtpOpenClose(rbCtpCloseToday->isChecked() && rbCtpCloseToday->isVisible() ? 3
                           : rbCtpClose->isChecked()                                    ? 1
                                                                                        : 0);
}

bool TfrmMouseTrade::IsProductLocked() const
{
    return chkLockId->isChecked();
}

// Values outside 0 to 2 are pulled to the nearest end, so 5 becomes 2. 1 and 2 add a leg's text to
// the caption, 0 adds none.
void TfrmMouseTrade::SetLegKind(int32_t kind)
{
    clickTradeKind_ = std::clamp(kind, 0, 2);
    UpdateCaption();
}

// Lets the table check its futures mode again once the instruments are there. If it reports false
// nothing is redrawn; otherwise everything that depends on the mode is rebuilt, the caption first
// because it also resets the controls.
void TfrmMouseTrade::OnCtpInstrumentsReady()
{
    if (!table_.RecheckCtpMode())
        return;
    UpdateCaption();
    RefreshPosition();
    UpdateHitCaptions();
    ShowLadder();
}

// Passes over prices for other instruments, for a hidden window and outside futures mode. The code
// is compared without regard to case.
void TfrmMouseTrade::OnCtpPriceAdded(const std::string& code)
{
    if (!table_.CtpMode() || !isVisible() || strncasecmp(code.c_str(), product_, kCodeSize) != 0)
        return;
    PriceReadyUpdate();
    UpdateCtpNetPosition();
    UpdateControlStates();
}

// The instrument's name, and Close Today only where today's and earlier
// positions are kept apart.
void TfrmMouseTrade::UpdateCtpCaption(std::string& caption)
{
    CThostFtdcInstrumentField instrument{};
    // A nonzero result means there is no instrument to describe: the caption stays without a name,
    // Close Today is hidden, and the open/close choice is worked out again because a hidden button
    // no longer counts.
    if (CtpInstrumentFieldOf(product_, instrument) != 0) {
        rbCtpCloseToday->setVisible(false);
        ChooseCtpOpenClose();
        return;
    }
    caption += CtpTextToDisplay(instrument.InstrumentName);
    // '1' is the futures interface's value for positions that keep their history by day.
    rbCtpCloseToday->setVisible(instrument.PositionDateType == '1');
    ChooseCtpOpenClose();
}

// Builds the title as the window's name, the leg if there is one, " * " when locked or " - " when
// not, and then the product. Hit orders carry this title too, so it should be current before one
// is sent.
void TfrmMouseTrade::UpdateCaption()
{
    UpdateControlStates();
    std::string caption = GetLangText(txt::ClickToTrade);
    if (clickTradeKind_ == 1 || clickTradeKind_ == 2)
        caption = caption + " " + GetLangText(clickTradeKind_ == 1 ? txt::ReplyLeg1 : txt::ReplyLeg2);
    caption += chkLockId->isChecked() ? " * " : " - ";
    // The ordinary path falls back to the bare code when AppendProductCodeAndName returns nonzero;
    // with no product the title ends at the separator.
    if (table_.CtpMode())
        UpdateCtpCaption(caption);
    else if (product_[0] != '\0' && AppendProductCodeAndName(caption, product_) != 0)
        caption += FixStr16(product_);
    SetCaption(QString::fromStdString(caption));
}

// Fills in the texts as well as changing them: the constructor calls it for the first captions,
// FormShow after the columns have their widths, and the language event later on.
void TfrmMouseTrade::UpdateLanguage()
{
    for (QPushButton* button : {btnHitBuy, btnHitSell}) {
        QFont font = button->font();
        font.setBold(true);
        button->setFont(font);
    }
    QPalette buy = btnHitBuy->palette(), sell = btnHitSell->palette();
    buy.setColor(QPalette::ButtonText, qm::gui::ToQColor(DesktopColors.bid));
    sell.setColor(QPalette::ButtonText, qm::gui::ToQColor(DesktopColors.ask));
    btnHitBuy->setPalette(buy);
    btnHitSell->setPalette(sell);
    UpdateCaption();
    // The table's titles must be in the new language before the loop below measures them.
    table_.UpdateLanguage();
    table_.Refresh();
    // A column narrower than its title in the language in use widens to it.
    for (int col = 0; col < kLadderColumnCount; ++col)
        tblMouseTrade->WidenColumnToText(col, kLadderFixedRows - 1, kLadderTitlePadding);
    const struct {
        QWidget* control;
        TextId id;
    } texts[] = {{lblProdCode, txt::EntryId},   {chkLockId, txt::Lock},
                 {lblQty, txt::EntryQty},       {chkAutoCenter, txt::AutoCenter},
                 {lblHitTicks, txt::HitTicks},  {lblCond, txt::HitType},
                 {chkTPlus1, txt::EntryTPlus1}, {rbCtpOpen, txt::CtpOpen},
                 {rbCtpClose, txt::CtpClose},   {rbCtpCloseToday, txt::CtpCloseToday},
                 {btnPollOutBuy, txt::XBuy},    {btnPollOutSell, txt::XSell},
                 {btnHigh, txt::High},          {btnPreClose, txt::PClose},
                 {btnOpen, txt::Open},          {btnLow, txt::Low},
                 {btnCenterPrice, txt::Center}};
    for (const auto& t : texts) {
        const QString text = QString::fromUtf8(GetLangText(t.id));
        // QLabel and QAbstractButton each have a setText but no common base that offers it, so the
        // control's type is tested first.
        if (auto* label = qobject_cast<QLabel*>(t.control))
            label->setText(text);
        else if (auto* button = qobject_cast<QAbstractButton*>(t.control))
            button->setText(text);
    }
    mnuDeleteOrder->setText(QString::fromUtf8(GetLangText(txt::DeleteOrder)));
    // Clearing the list loses the choice, so its index is kept and set again. On the first call
    // the list is empty and the index is -1, which the clamp turns into 0, the first entry.
    const int index = cboValidType->currentIndex();
    cboValidType->clear();
    for (TextId id : {txt::Today, txt::FaK, txt::FoK})
        cboValidType->addItem(QString::fromUtf8(GetLangText(id)));
    cboValidType->setCurrentIndex(std::clamp(index, 0, 2));
    RefreshPosition();
    UpdateHitCaptions();
    ShowLadder();
}

void TfrmMouseTrade::ApplyColors()
{
    tblMouseTrade->SetFontColor(DesktopColors.foreground);
    tblMouseTrade->SetColor(DesktopColors.background);
    tblMouseTrade->SetBands(true, DesktopColors.background, DesktopColors.background2);
    tblMouseTrade->SetFixedFontColor(0x8000);
    tblMouseTrade->SetFixedColor(12632256);
    tblMouseTrade->SetSelectionColors(0x4000, 0xFFFFFF);
    // FitRowsToGrid divides by this same height; if the two differed, the rows would no longer fit
    // the viewport.
    const int height = LadderRowHeight(tblMouseTrade->font().pointSize());
    tblMouseTrade->SetDefaultRowHeight(height);
}

// A new font size changes the row height, so the rows are fitted again. The full repaint is needed
// because ShowLadder looks for changed text and marks and would miss a change of colour.
void TfrmMouseTrade::ApplyDisplaySettings()
{
    ApplyColors();
    table_.Refresh();
    FitRowsToGrid();
    tblMouseTrade->RepaintAll();
}

// Makes the ladder as long as the viewport allows: at 600 pixels and a row height of 20 there are
// 30 rows, headings included, and the table gets 30 less the headings. The height is held to at
// least 1 to avoid dividing by zero, and at least one data row remains however small the window
// is.
void TfrmMouseTrade::FitRowsToGrid()
{
    const int rowHeight = std::max(1, LadderRowHeight(tblMouseTrade->font().pointSize()));
    const int rows = std::max(kLadderFixedRows + 1, tblMouseTrade->viewport()->height() / rowHeight);
    if (rows - kLadderFixedRows != table_.DataRowCount())
        table_.SetDataRowCount(rows - kLadderFixedRows);
    ShowLadder();
}

// Repaints as little as possible, since it runs after each poll that brings a change. A new row
// count repaints the whole grid; otherwise a row with a new mark is repainted whole, and in the
// other rows just the cells whose text differs.
void TfrmMouseTrade::ShowLadder()
{
    const int rows = table_.RowCount();
    if (tblMouseTrade->RowCount() != rows) {
        tblMouseTrade->SetRowCount(rows);
        // Emptied marks make the next call repaint the marked rows once more, after which they are
        // compared as usual.
        paintedMarks_.assign(rows, std::string());
        tblMouseTrade->RepaintAll();
        return;
    }
    // On an early call the grid may already have the right row count while this list is still
    // empty; the resize gives each row an entry before the loop indexes it.
    paintedMarks_.resize(rows);
    for (int row = 0; row < rows; ++row) {
        // A new mark restyles a row even where no text changed (the best bid moved onto it).
        const std::string& mark = table_.Cell(lcMark, row);
        if (mark != paintedMarks_[row]) {
            paintedMarks_[row] = mark;
            tblMouseTrade->RepaintRow(row);
            continue;
        }
        for (int col = 0; col < lcMark; ++col)
            tblMouseTrade->RepaintCellIfTextChanged(col, row);
    }
}

// Checks the data lists for news of this product and redraws what it touches. The position is
// refreshed at most once per poll, because a price change already includes it; the table is polled
// in either case and reports whether the ladder needs drawing.
void TfrmMouseTrade::PollDataChg()
{
    if (table_.CtpMode()) {
        TCtpDataLink* data = CtpData();
        // The futures lists are searched with a key of their own size, so the product code is
        // first copied into a zeroed buffer of that size.
        char key[kCtpCodeSize] = {};
        qm::ctpapi::SetText(key, product_);
        if (data && data->PriceList && data->PriceList->IsChanged() &&
            data->PriceList->IsUpdatedByKey(key) > 0) {
            UpdateHitCaptions();
            RefreshPosition();
        } else if (data && data->AccPosList && data->AccPosList->IsChanged()) {
            RefreshPosition();
        }
        if (table_.Poll())
            ShowLadder();
        return;
    }
    bool pricesShown = false;
    if (PriceList != nullptr && product_[0] != '\0' && PriceList->IsChanged() &&
        PriceList->IsUpdatedByKey(product_) > 0) {
        UpdateHitCaptions();
        RefreshPosition();
        pricesShown = true;
    }
    // A change in the list's structure refreshes the position even if this product's own entry is
    // not reported as updated.
    if (!pricesShown && ClientAcc.AccPosList != nullptr && ClientAcc.AccPosList->IsChanged() &&
        (ClientAcc.AccPosList->IsStructureChanged() || ClientAcc.AccPosList->IsUpdatedByKey(product_) > 0)) {
        RefreshPosition();
    } else if (!pricesShown && positionUnavailable_) {
        // The last lookup gave no valid position, so it is tried again at each poll until
        // RefreshPosition clears the flag.
        RefreshPosition();
    }
    if (table_.Poll())
        ShowLadder();
}

void TfrmMouseTrade::PriceReadyUpdate()
{
    UpdateCaption();
    table_.Refresh();
    ShowLadder();
}

// Takes over the newly loaded account unless this window is locked to one. Table and header are
// refreshed before the repaint, which would otherwise draw the old account's cells.
void TfrmMouseTrade::AccountLoaded()
{
    if (!accountLocked_)
        table_.accountText = FixStr16(ClientAcc.AccNo);
    UpdateCaption();
    table_.Refresh();
    table_.RefreshHeader();
    tblMouseTrade->RepaintAll();
    RefreshPosition();
}

// The length is bounded by kCodeSize, so a code that fills the whole field is read correctly
// without a closing zero.
std::string TfrmMouseTrade::ProductText() const
{
    return std::string(product_, strnlen(product_, kCodeSize));
}

// A quantity of 0 empties the box instead of showing a zero. The text is then copied to the table
// directly, as setText raises no signal when the text stays the same.
void TfrmMouseTrade::SetQuantityFor(int64_t quantity, double multiplier)
{
    txtQty->setText(quantity != 0 ? QString::fromStdString(ScaledQtyStr(quantity, multiplier)) : QString());
    table_.quantityText = txtQty->text().toStdString();
}

// Switches the window to another product. An empty code or the current one returns at once, so a
// quantity the user typed is not overwritten. The lock is not checked here; callers that must
// respect it do so themselves.
void TfrmMouseTrade::SetProduct(const std::string& code)
{
    if (code.empty() || strncmp(code.c_str(), product_, kCodeSize) == 0)
        return;
    // Clearing the field first keeps the end of a longer old code from staying behind a shorter
    // new one; codes beyond kCodeSize are cut.
    std::memset(product_, 0, sizeof product_);
    std::memcpy(product_, code.data(), std::min<size_t>(code.size(), kCodeSize));
    txtProdCode->setText(QString::fromUtf8(FixStr16(product_)));
    if (txtQty->isEnabled()) {
        const double multiplier = GetTradeClassMultiplierByCode(product_);
        // The default quantity is the preferences' number of lots times the lot size: 2 lots of
        // 500 give 1000. The product is computed in 64 bits so that large lots do not overflow. A
        // multiplier of 0 leaves the box empty.
        const int64_t quantity = int64_t{OrderRequest.MaxSnapQty} * GetLotSize(product_);
        SetQuantityFor(multiplier != 0 ? quantity : 0, multiplier);
    }
    // Must come before the calls below: they ask the table for its futures mode, which has to be
    // that of the new product.
    table_.SetProduct(product_);
    UpdateCaption();
    RefreshPosition();
    UpdateHitCaptions();
    ShowLadder();
}

// The lock is set first and does not stop SetProduct. The controls are refreshed afterwards
// because SetProduct does nothing for the product already shown, and the box must still turn
// read-only.
void TfrmMouseTrade::SetProductLocked(const std::string& code)
{
    chkLockId->setChecked(true);
    SetProduct(code);
    UpdateControlStates();
}

void TfrmMouseTrade::SetProductIfUnlocked(const std::string& code)
{
    if (!chkLockId->isChecked())
        SetProduct(code);
}

// Takes a product and quantity from another window. Unlike SetProduct it goes on when the code is
// the current one, so that the new quantity arrives; a locked window refuses other products.
void TfrmMouseTrade::SetProductPrice(const std::string& code, int32_t, int32_t quantity, char)
{
    if (code.empty() || (chkLockId->isChecked() && strncmp(code.c_str(), product_, kCodeSize) != 0))
        return;
    std::memset(product_, 0, sizeof product_);
    std::memcpy(product_, code.data(), std::min<size_t>(code.size(), kCodeSize));
    txtProdCode->setText(QString::fromUtf8(FixStr16(product_)));
    // The quantity handed over is first adjusted with the product's lot size, then shown in the
    // units its multiplier gives.
    if (txtQty->isEnabled())
        SetQuantityFor(ClickTradeHandOverQty(quantity, GetLotSize(product_)),
                       GetTradeClassMultiplierByCode(product_));
    table_.SetProduct(product_);
    UpdateCaption();
    RefreshPosition();
    UpdateHitCaptions();
    ShowLadder();
}

// Takes the typed code after bringing it into its normal form. An empty box leaves the current
// product in place. Only Enter moves the focus on to the quantity and informs the linked windows;
// leaving the box does neither.
void TfrmMouseTrade::SetProductFromEdit(bool enter)
{
    char code[kCodeSize] = {};
    NormalizeProdCode(code, txtProdCode->text().toStdString().c_str());
    SetProduct(std::string(code, strnlen(code, kCodeSize)));
    UpdateControlStates();
    if (!enter)
        return;
    if (txtQty->isEnabled())
        txtQty->setFocus();
    // The linked windows show the broker's products: a futures gateway
    // instrument is nothing they can load or quote.
    if (!table_.CtpMode())
        ShowProductInLinkedWindows(product_);
}

// Rereads the tick box itself, so callers need not bring hitTicks_ up to date first. The futures
// captions take the ticks as plain text, with no restored figure to write back.
void TfrmMouseTrade::UpdateHitCaptions()
{
    hitTicks_.text = txtHitTicks->text().toStdString();
    if (table_.CtpMode()) {
        btnHitBuy->setText(QString::fromStdString(CtpHitCaption(product_, 'B', hitTicks_.text)));
        btnHitSell->setText(QString::fromStdString(CtpHitCaption(product_, 'S', hitTicks_.text)));
        return;
    }
    const QString buy = QString::fromStdString(ClickTradeHitCaption(product_, 'B', hitTicks_));
    const QString sell = QString::fromStdString(ClickTradeHitCaption(product_, 'S', hitTicks_));
    // Making the captions can put a valid figure back in place of a bad entry; the box then shows
    // it, with the cursor at the end so typing can go on.
    if (hitTicks_.restored) {
        txtHitTicks->setText(QString::fromStdString(hitTicks_.text));
        txtHitTicks->setCursorPosition(txtHitTicks->text().size());
    }
    btnHitBuy->setText(buy);
    btnHitSell->setText(sell);
}

// Sends a buy or sell order from the current entries. A futures order carries the open/close
// choice, an ordinary one the validity and T+1 instead. In both cases the focus then returns to
// the product box.
void TfrmMouseTrade::SendHitOrder(char side)
{
    hitTicks_.text = txtHitTicks->text().toStdString();
    if (table_.CtpMode()) {
        SendCtpHitOrder({.side = side,
                         .code = ProductText(),
                         .qtyText = txtQty->text().toStdString(),
                         .ticksText = hitTicks_.text,
                         .openClose = table_.CtpOpenClose(),
                         .caption = Caption().toStdString()});
        if (txtProdCode->isEnabled())
            txtProdCode->setFocus();
        return;
    }
    // The ticks go by pointer because sending may restore a valid figure, which is then written
    // back to the box below.
    THitOrder hit{.side = side,
                  .code = ProductText(),
                  .qtyText = txtQty->text().toStdString(),
                  .ticks = &hitTicks_,
                  .validity = cboValidType->currentIndex(),
                  .tPlus1 = chkTPlus1->isVisible() && chkTPlus1->isChecked(),
                  .caption = Caption().toStdString()};
    SendClickTradeHitOrder(hit);
    if (hitTicks_.restored)
        txtHitTicks->setText(QString::fromStdString(hitTicks_.text));
    if (txtProdCode->isEnabled())
        txtProdCode->setFocus();
}

void TfrmMouseTrade::UpdateCtpNetPosition()
{
    const TCtpNetPosition position = CtpNetPositionOf(product_);
    ShowNetPosition(position.position, position.floating, position.realized, position.known, position.profit);
}

void TfrmMouseTrade::ShowNetPosition(const std::string& open, const std::string& floating,
                                     const std::string& realized, bool known, bool profit)
{
    lblNetPosT->setText(QString::fromStdString(open));
    lblNetPosPL->setText(QString::fromStdString(floating));
    lblNetPosPL2->setText(QString::fromStdString(realized));
    // An unknown result takes the neutral window colour. A known one is in the bid colour for a
    // profit and in the ask colour otherwise.
    const TColor color = !known ? qm::gui::clWindowText : profit ? DesktopColors.bid : DesktopColors.ask;
    for (QLabel* label : {lblNetPosT, lblNetPosPL, lblNetPosPL2})
        SetLabelColor(label, color);
}

// Shows the position by the futures or the ordinary path. Without a price list nothing changes. If
// the position is not valid, the labels keep their last figures and the flag makes PollDataChg try
// again.
void TfrmMouseTrade::RefreshPosition()
{
    if (table_.CtpMode()) {
        UpdateCtpNetPosition();
        return;
    }
    if (PriceList == nullptr)
        return;
    const TClickTradePosition position = ClickTradeNetPosition(product_);
    positionUnavailable_ = !position.valid;
    if (!position.valid)
        return;
    ShowNetPosition(position.open, position.floating, position.realized, position.known, position.profit);
}

// Watches the ladder's viewport for resizes and for orders dragged from one price to another. The
// events are still passed on to the form, so the grid's own click handling goes on working.
bool TfrmMouseTrade::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != tblMouseTrade->viewport())
        return Form::eventFilter(watched, event);
    if (event->type() == QEvent::Resize) {
        FitRowsToGrid();
        return Form::eventFilter(watched, event);
    }
    const bool press = event->type() == QEvent::MouseButtonPress;
    if (!press && event->type() != QEvent::MouseButtonRelease)
        return Form::eventFilter(watched, event);
    auto* mouse = static_cast<QMouseEvent*>(event);
    // Gives -1 for both column and row where there is no cell, which the tests below reject as a
    // start or an end of a drag.
    const auto cellAt = [this](const QPoint& pos) {
        const QModelIndex index = tblMouseTrade->indexAt(pos);
        return std::pair<int, int>{index.isValid() ? index.column() : -1, index.isValid() ? index.row() : -1};
    };
    if (press && mouse->button() == Qt::LeftButton) {
        const auto [col, row] = cellAt(mouse->position().toPoint());
        // A drag can start in a data row of the buy or sell column; a press elsewhere stores -1,
        // which also cancels a start left over from before.
        dragRow_ = (col == lcBuy || col == lcSell) && row >= kLadderFixedRows ? row : -1;
        dragCol_ = col;
        dragStart_ = mouse->position().toPoint();
    } else if (!press && mouse->button() == Qt::LeftButton && dragRow_ >= 0) {
        const int from = dragRow_;
        // Cleared before the distance is tested, so one release ends the drag whether or not it
        // moves anything.
        dragRow_ = -1;
        const QPoint pos = mouse->position().toPoint();
        // Tells a drag from a shaky click. With Qt's usual distance of 10, moving 3 across and 4
        // down adds up to 7 and moves no order.
        if ((pos - dragStart_).manhattanLength() >= QApplication::startDragDistance()) {
            const auto [col, row] = cellAt(pos);
            // Orders move within one column, to a different data row; dropping them on a heading
            // or in the other column has no effect.
            if (col == dragCol_ && row >= kLadderFixedRows && row != from) {
                table_.MoveOrders(from, row, dragCol_);
                ShowLadder();
            }
        }
    }
    return Form::eventFilter(watched, event);
}

// Writes the window's entries under the names LoadDesktop reads, so a renamed key must change in
// both. The account is saved even when unlocked, but is read back only with its lock.
void TfrmMouseTrade::SaveDesktop(TRegIniFile& file, const std::string& section)
{
    SaveFormBounds(*this, file, section);
    file.WriteInteger(section, "IsCtpVirev2Eruro", clickTradeKind_);
    file.WriteString(section, "Product", ProductText());
    file.WriteBool(section, "LockId", chkLockId->isChecked());
    file.WriteBool(section, "LockAccNo", accountLocked_);
    file.WriteString(section, "AccNo", table_.accountText);
    file.WriteString(section, "Qty", txtQty->text().toStdString());
    file.WriteString(section, "HitTick", txtHitTicks->text().toStdString());
    file.WriteBool(section, "AutoCenter", chkAutoCenter->isChecked());
}

// Restores a saved window. ResetControls, on the first show, resets the hit ticks and the account
// lock, so what is loaded before that show would lose those two.
void TfrmMouseTrade::LoadDesktop(TRegIniFile& file, const std::string& section)
{
    LoadFormBounds(*this, file, section);
    // Clamped as in SetLegKind, so a damaged entry in the file cannot give a kind outside 0 to 2.
    clickTradeKind_ = std::clamp(file.ReadInteger(section, "IsCtpVirev2Eruro", 0), 0, 2);
    chkLockId->setChecked(file.ReadBool(section, "LockId", false));
    const std::string product = file.ReadString(section, "Product", "");
    accountLocked_ = file.ReadBool(section, "LockAccNo", false);
    if (accountLocked_)
        table_.accountText = file.ReadString(section, "AccNo", "").substr(0, kCodeSize);
    // Read before SetProduct, whose last steps build the hit captions from this box.
    const std::string hitTicks = file.ReadString(section, "HitTick", "");
    if (!hitTicks.empty()) // a desktop saved with an empty box keeps the default
        txtHitTicks->setText(QString::fromStdString(hitTicks));
    chkAutoCenter->setChecked(file.ReadBool(section, "AutoCenter", false));
    SetProduct(product);
    // With no saved product SetProduct returns at once, so the restored lock and leg need these
    // two calls to show.
    UpdateControlStates();
    UpdateCaption();
}
