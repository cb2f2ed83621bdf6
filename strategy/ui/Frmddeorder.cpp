/*
 * Builds the window in which program orders are driven by linked spreadsheet cells, and the dialog
 * that fills in one such order. The engine owns the order list; the grid holds no copy and asks
 * for each cell's text when it paints, so a change needs just a repaint. While the link is open,
 * the data-change poll first serves the socket and then lets the engine act on the cells, and
 * trade link replies reach the engine through the shared desk record. Adding and deleting need a
 * closed link, and opening one needs a logged-in account. Orders and settings load in the
 * constructor and are saved on closing and with the desktop.
 */
#include "strategy/ui/Frmddeorder.h"

#include "base/registry/Reginifile.h"
#include "core/Codemask.h"
#include "core/Commonio.h"
#include "core/Ddeservice.h"
#include "core/Desktopprop.h"
#include "core/Langtext.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Pricereq.h"
#include "links/Tcclink.h"
#include "platform/gui/Captionbtns.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Formplace.h"
#include "platform/gui/Grid.h"
#include "platform/gui/Menus.h"
#include "services/Webopeners.h"
#include "shell/ui/Desktopanswers.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Windowfactory.h"
#include "strategy/Ddeordertbl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

using namespace qm::gui;

namespace {

constexpr int kDdeOrderPadding = 4;
// Put into the timeout field when the error timer is ticked but its seconds are 0 or blank at the
// opening of the link.
constexpr int kDefaultErrorSeconds = 5;

QString Utf8(const std::string& text)
{
    return QString::fromUtf8(text.c_str());
}

// Trims before returning, so a field holding just blanks counts as empty in the checks that use
// this.
std::string EditText(const QLineEdit* edit)
{
    return edit->text().trimmed().toStdString();
}

// Fifteen significant digits hide binary rounding: 0.1 shows as 0.1, where seventeen digits would
// show 0.10000000000000001. Trailing zeros are dropped, so 250.0 shows as 250.
std::string DecimalText(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

// A service name becomes a socket's file name: a plain name only.
bool IsPlainServiceName(const std::string& name)
{
    // A slash would point into another directory, and "." and ".." name directories themselves.
    // "Excel" passes, while "a/b", "My App" and an empty name are refused. The limit of 64 counts
    // bytes, not characters.
    return !name.empty() && name.size() <= 64 && name != "." && name != ".." &&
           name.find_first_of("/ \t\r\n") == std::string::npos;
}

} // namespace

// --- The add and change dialog -----------------------------------------------------

TfrmAddDdeOrder::TfrmAddDdeOrder(TProgramOrder& po, int mode, QWidget* owner)
    : Form({.style = FormStyle::Dialog,
            .border = BorderStyle::Single,
            .position = FormPosition::MainFormCenter},
           owner),
      po_(po), mode_(mode)
{
    setObjectName(QStringLiteral("frmAddDdeOrder"));
    auto* root = new QVBoxLayout(this);
    auto* top = new QGridLayout();
    root->addLayout(top);
    txtProdCode = new QLineEdit(this);
    txtProdCode->setObjectName(QStringLiteral("txtProdCode"));
    top->addWidget(new QLabel(LangText(txt::PoProductCode), this), 0, 0);
    top->addWidget(txtProdCode, 0, 1);
    auto* grpBuySell = new QGroupBox(LangText(txt::PoBuySell), this);
    auto* sides = new QHBoxLayout(grpBuySell);
    radBuy = new QRadioButton(LangText(txt::PoBuy), grpBuySell);
    radSell = new QRadioButton(LangText(txt::PoSell), grpBuySell);
    radBuy->setObjectName(QStringLiteral("radBuy"));
    radSell->setObjectName(QStringLiteral("radSell"));
    sides->addWidget(radBuy);
    sides->addWidget(radSell);
    root->addWidget(grpBuySell);
    // Prices take digits and a point; quantities digits only; the position
    // bounds may be negative.
    const auto* priceKeys =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), this);
    const auto* qtyKeys = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    // Builds one box with a link field and its two bounds, and hands the fields back through the
    // reference parameters. The name goes into the object names: "Qty" gives txtQtyLink, txtQtyMax
    // and txtQtyMin. A null validator leaves the bounds open to any text. The link field gets no
    // validator in any case, since it holds a cell reference and not a number.
    const auto group = [&](TextId caption, const char* name, QLineEdit*& link, QLineEdit*& upper,
                           QLineEdit*& lower, const QValidator* keys) {
        auto* box = new QGroupBox(LangText(caption), this);
        auto* grid = new QGridLayout(box);
        link = new QLineEdit(box);
        upper = new QLineEdit(box);
        lower = new QLineEdit(box);
        link->setObjectName(QStringLiteral("txt%1Link").arg(name));
        upper->setObjectName(QStringLiteral("txt%1Max").arg(name));
        lower->setObjectName(QStringLiteral("txt%1Min").arg(name));
        if (keys != nullptr) {
            upper->setValidator(keys);
            lower->setValidator(keys);
        }
        grid->addWidget(new QLabel(LangText(txt::PoLink), box), 0, 0);
        grid->addWidget(link, 0, 1);
        grid->addWidget(new QLabel(LangText(txt::PoUpperBound), box), 1, 0);
        grid->addWidget(upper, 1, 1);
        grid->addWidget(new QLabel(LangText(txt::PoLowerBound), box), 2, 0);
        grid->addWidget(lower, 2, 1);
        root->addWidget(box);
    };
    group(txt::PoOrderPrice, "Price", txtPriceLink, txtPriceMax, txtPriceMin, priceKeys);
    group(txt::PoOrderQty, "Qty", txtQtyLink, txtQtyMax, txtQtyMin, qtyKeys);
    group(txt::PoPosition, "Pos", txtPosLink, txtPosMax, txtPosMin, nullptr);
    auto* bottom = new QHBoxLayout();
    bottom->addWidget(new QLabel(LangText(txt::PoValidType), this));
    cboValidType = new QComboBox(this);
    cboValidType->setObjectName(QStringLiteral("cboValidType"));
    // The index in this list is what the order stores as its validity: 0 Today, 1 FaK, 2 FoK.
    // Reordering the entries would change the meaning of orders already saved.
    for (const TextId id : {txt::Today, txt::FaK, txt::FoK})
        cboValidType->addItem(LangText(id));
    bottom->addWidget(cboValidType);
    chkTPlus1 = new QCheckBox(QStringLiteral("T+1"), this);
    chkTPlus1->setObjectName(QStringLiteral("chkTPlus1"));
    // Without the right the box stays hidden, and btnActionClick then treats it as not ticked.
    chkTPlus1->setVisible(HasRight(Right::TPlus1));
    bottom->addWidget(chkTPlus1);
    btnAction = new QPushButton(LangText(mode_ == 1 ? txt::PoAdd : txt::PoChange), this);
    btnAction->setObjectName(QStringLiteral("btnAction"));
    btnAction->setDefault(true);
    bottom->addWidget(btnAction);
    root->addLayout(bottom);
    connect(btnAction, &QPushButton::clicked, this, [this] { btnActionClick(); });
    connect(txtProdCode, &QLineEdit::editingFinished, this, [this] { txtProdCodeExit(); });
    SetCaption(LangText(mode_ == 1 ? txt::PoAddCaption : txt::PoChangeCaption));
    // In add mode the fields stay blank and neither side is chosen, so the user has to pick buy or
    // sell before the order is accepted.
    if (mode_ == 2)
        FillFromOrder();
}

// The product entered keeps its price subscription: the program order
// trades on it.
TfrmAddDdeOrder::~TfrmAddDdeOrder() = default;

// Copies the order into the controls. Setting text from code does not raise editingFinished, so
// nothing is subscribed here; that happens when the user leaves the product field or presses the
// action button.
void TfrmAddDdeOrder::FillFromOrder()
{
    // The product code may fill its whole array with no closing zero, so its length is bounded by
    // the array size.
    txtProdCode->setText(Utf8(std::string(po_.ProdCode, strnlen(po_.ProdCode, sizeof po_.ProdCode))));
    txtPriceLink->setText(Utf8(FieldText(po_.PriceLink)));
    txtQtyLink->setText(Utf8(FieldText(po_.QtyLink)));
    txtPosLink->setText(Utf8(FieldText(po_.PosLink)));
    txtPriceMax->setText(Utf8(DecimalText(po_.PriceMax)));
    txtPriceMin->setText(Utf8(DecimalText(po_.PriceMin)));
    txtQtyMax->setText(QString::number(po_.QtyMax));
    txtQtyMin->setText(QString::number(po_.QtyMin));
    txtPosMax->setText(QString::number(po_.PosMax));
    txtPosMin->setText(QString::number(po_.PosMin));
    radBuy->setChecked(po_.BuySell == 'B');
    radSell->setChecked(po_.BuySell == 'S');
    // A stored value outside 0 to 2 is pulled to the nearest entry, so that the box always shows a
    // choice.
    cboValidType->setCurrentIndex(std::clamp<int>(po_.Validity, 0, 2));
    chkTPlus1->setChecked((po_.OrderFlags & kOrderFlagTPlus1) != 0);
}

// Moves the dialog's price subscription to the code now in the field. An empty code, or the one
// already subscribed, changes nothing, which makes repeated calls harmless. Otherwise the old code
// is released before the new one is subscribed, so the dialog holds at most one subscription at a
// time.
void TfrmAddDdeOrder::txtProdCodeExit()
{
    char code[16];
    NormalizeProdCode(code, EditText(txtProdCode).c_str());
    const std::string normal(code, strnlen(code, sizeof code));
    if (normal.empty() || normal == subscribed_)
        return;
    if (!subscribed_.empty())
        ReleasePrice(subscribed_.c_str(), kPriceKindFull);
    subscribed_ = normal;
    // Shows the normalized code in place of what was typed; btnActionClick later reads the product
    // from this field.
    txtProdCode->setText(Utf8(normal));
    SubscribePrice(subscribed_.c_str(), kPriceKindFull);
}

// Checks the input, then writes the controls into the caller's order and closes with mrOk. Nothing
// in the order is touched before the checks pass, so a refused click leaves it as it was. The
// quantity and position links may stay empty; product, price link and side may not.
void TfrmAddDdeOrder::btnActionClick()
{
    TextId refusal = txt::NoText;
    // The first thing missing decides the message, so the user is told of one problem at a time.
    if (EditText(txtProdCode).empty())
        refusal = txt::PoInputProdCode;
    else if (EditText(txtPriceLink).empty())
        refusal = txt::PoInputPriceItem;
    else if (!radBuy->isChecked() && !radSell->isChecked())
        refusal = txt::PoSelectBuySell;
    if (refusal != txt::NoText) {
        MessageBox(LangText(refusal), Caption(), MB_OK);
        return;
    }
    // Runs the field's exit step by hand, so that a product not handled yet is subscribed and
    // written back normalized before the copy below reads the field.
    txtProdCodeExit();
    // Text that does not parse, an empty field included, gives 0 in both conversions.
    const auto number = [](const QLineEdit* edit) { return edit->text().trimmed().toInt(); };
    const auto decimal = [](const QLineEdit* edit) { return edit->text().trimmed().toDouble(); };
    const std::string code = EditText(txtProdCode);
    // Zeroes the whole array first, so a shorter code leaves no tail of the old one: "AB" over
    // "WXYZ" would otherwise read "ABYZ". A code as long as the array is stored without a closing
    // zero, which is why readers bound its length.
    std::memset(po_.ProdCode, 0, sizeof po_.ProdCode);
    std::memcpy(po_.ProdCode, code.data(), std::min(code.size(), sizeof po_.ProdCode));
    CopyField(po_.PriceLink, EditText(txtPriceLink));
    CopyField(po_.QtyLink, EditText(txtQtyLink));
    CopyField(po_.PosLink, EditText(txtPosLink));
    // The links may now point to other cells, so the texts held for the old ones are emptied.
    po_.PriceValue[0] = po_.QtyValue[0] = po_.PosValue[0] = '\0';
    po_.PriceMax = decimal(txtPriceMax);
    po_.PriceMin = decimal(txtPriceMin);
    po_.QtyMax = number(txtQtyMax);
    po_.QtyMin = number(txtQtyMin);
    po_.PosMax = number(txtPosMax);
    po_.PosMin = number(txtPosMin);
    // A hidden box clears the flag too: a user without the right who changes an order with T+1 set
    // saves it without T+1.
    if (chkTPlus1->isVisible() && chkTPlus1->isChecked())
        po_.OrderFlags |= kOrderFlagTPlus1;
    else
        po_.OrderFlags &= ~kOrderFlagTPlus1;
    // The order starts afresh after a change, with no order or request of its earlier terms
    // attached to it.
    po_.HasOrder = po_.RequestSent = 0;
    po_.OrderPrice = po_.OrderQty = 0;
    po_.BuySell = radBuy->isChecked() ? 'B' : 'S';
    // An empty choice has index -1 and is stored as 0, the first entry.
    po_.Validity = static_cast<char>(std::max(0, cboValidType->currentIndex()));
    SetModalResult(mrOk);
}

// --- The window ----------------------------------------------------------------------

void TfrmDdeOrder2::Register(std::shared_ptr<TProgramOrderDesk> desk)
{
    using namespace qm::wm;
    // The factory holds the desk by shared pointer, so the desk and its topic server outlive any
    // single window. A window that is already closing is not reused; asking for it then makes a
    // new one.
    RegisterWindowClass(
        *ClassOf<TfrmDdeOrder2>(), [desk](QWidget* owner) { return new TfrmDdeOrder2(desk, owner); },
        {.required = {Right::DdePrice2}, .instances = Instances::Focus, .reusable = [](Form& form) {
             return !static_cast<TfrmDdeOrder2&>(form).Closing();
         }});
    Answer<PollDataChgEvent, TfrmDdeOrder2>([](TfrmDdeOrder2& w, PollDataChgEvent&) { w.Poll(); });
    Answer<LanguageEvent, TfrmDdeOrder2>([](TfrmDdeOrder2& w, LanguageEvent&) { w.SetLanguage(); });
    AnswerDesktop<TfrmDdeOrder2>();
}

// Connects the trade link once for whichever window is open at the time of the event. The window
// is looked up through the desk on each call, so replies that arrive with no window, or with one
// that is closing, are dropped here and "handled" is left as it came.
void TfrmDdeOrder2::AttachTradeLink(const std::shared_ptr<TProgramOrderDesk>& desk, TTccLink& link)
{
    // A weak pointer keeps these handlers from holding the desk alive for as long as the link
    // exists.
    std::weak_ptr<TProgramOrderDesk> weak = desk;
    link.orderReplied.Connect(
        [weak](uint8_t type, const char*, const TAccOrder& order, int32_t code, const char* text,
               bool& handled) {
            const auto held = weak.lock();
            if (held && held->window != nullptr && !held->window->Closing())
                held->window->Engine().OnOrderReply(type, order, code, text, handled);
        },
        TTccLink::kRankProgramOrders);
    link.orderUpdated.Connect(
        [weak](uint8_t kind, const char*, const TAccOrder& order) {
            const auto held = weak.lock();
            if (held && held->window != nullptr && !held->window->Closing())
                held->window->Engine().OnOrderUpdate(kind, order);
        },
        TTccLink::kRankProgramOrders);
}

// The controls must exist before LoadOrders, which writes into them. The desk learns of the window
// last, when the engine and the orders are ready for trade link events.
TfrmDdeOrder2::TfrmDdeOrder2(std::shared_ptr<TProgramOrderDesk> desk, QWidget* owner)
    : Form({.style = FormStyle::MdiChild}, owner), desk_(std::move(desk)), engine_(*this)
{
    setObjectName(QStringLiteral("frmDdeOrder2"));
    BuildControls();
    LoadOrders();
    // Automatic quantity mode starts off in each new window, whatever was saved. The engine is
    // told directly because unticking a box that is already unticked raises no toggled signal.
    engine_.SetAutoQtyMode(false);
    chkAutoUpdateQty->setChecked(false);
    link_.onClose = [this] { LinkClosed(); };
    desk_->window = this;
    resize(900, 420);
}

TfrmDdeOrder2::~TfrmDdeOrder2()
{
    // FormClose has normally cleared this already. By the time a closed window is destroyed a new
    // one may have taken the desk, and its entry must not be wiped.
    if (desk_->window == this) {
        desk_->window = nullptr;
        desk_->server.SetWindow(nullptr);
    }
}

// Creates the controls without their captions, which SetLanguage sets so that a language change
// can repeat it. The grid's callbacks read the engine's list live.
void TfrmDdeOrder2::BuildControls()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(2, 2, 2, 2);
    btnHelp = new CaptionButtons(this);
    btnHelp->Add("?", QString());
    btnHelp->OnClick = [](int, bool) { OpenWebHelp("help=17010000"); };
    root->addWidget(btnHelp, 0, Qt::AlignRight);
    auto* linkRow = new QHBoxLayout();
    Label1 = new QLabel(this);
    Label2 = new QLabel(this);
    txtService = new QLineEdit(QStringLiteral("Excel"), this);
    txtTopic = new QLineEdit(QStringLiteral("Book1"), this);
    txtService->setObjectName(QStringLiteral("txtService"));
    txtTopic->setObjectName(QStringLiteral("txtTopic"));
    const auto button = [this](const char* name, auto click) {
        auto* b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, click);
        return b;
    };
    btnOpenLink = button("btnOpenLink", [this] { btnOpenLinkClick(); });
    btnCloseLink = button("btnCloseLink", [this] { btnCloseLinkClick(); });
    btnStopAll = button("btnStopAll", [this] { engine_.StopAll(); });
    btnRunAll = button("btnRunAll", [this] { engine_.RunAll(ErrorTimeout()); });
    btnUpdateQty = button("btnUpdateQty", [this] { engine_.RequestQtyUpdate(SelectedIndex()); });
    chkAutoUpdateQty = new QCheckBox(this);
    chkAutoUpdateQty->setObjectName(QStringLiteral("chkAutoUpdateQty"));
    connect(chkAutoUpdateQty, &QCheckBox::toggled, this, [this](bool on) { engine_.SetAutoQtyMode(on); });
    for (QWidget* w :
         std::initializer_list<QWidget*>{Label1, txtService, Label2, txtTopic, btnOpenLink, btnCloseLink,
                                         btnRunAll, btnStopAll, btnUpdateQty, chkAutoUpdateQty})
        linkRow->addWidget(w);
    linkRow->addStretch(1);
    root->addLayout(linkRow);
    auto* errorRow = new QHBoxLayout();
    cbxOrderError = new QCheckBox(this);
    cbxOrderError->setObjectName(QStringLiteral("cbxOrderError"));
    gbxGetOrderError = new QGroupBox(this);
    auto* group = new QHBoxLayout(gbxGetOrderError);
    txtTimeout = new QLineEdit(QStringLiteral("0"), gbxGetOrderError);
    txtTimeout->setObjectName(QStringLiteral("txtTimeout"));
    txtTimeout->setValidator(new QIntValidator(0, 86400, txtTimeout));
    txtTimeout->setMaximumWidth(60);
    lblSec = new QLabel(gbxGetOrderError);
    chkCheckPos = new QCheckBox(gbxGetOrderError);
    chkCheckPos->setObjectName(QStringLiteral("chkCheckPos"));
    chkCheckDoneTrade = new QCheckBox(gbxGetOrderError);
    chkCheckDoneTrade->setObjectName(QStringLiteral("chkCheckDoneTrade"));
    group->addWidget(txtTimeout);
    group->addWidget(lblSec);
    group->addWidget(chkCheckPos);
    group->addWidget(chkCheckDoneTrade);
    // The group follows the tick box. While the link is open ShowLinkControls disables the box
    // itself, so the user cannot bring the group back to life by ticking it.
    connect(cbxOrderError, &QCheckBox::toggled, gbxGetOrderError, &QWidget::setEnabled);
    errorRow->addWidget(cbxOrderError);
    errorRow->addWidget(gbxGetOrderError);
    errorRow->addStretch(1);
    root->addLayout(errorRow);
    tblDdeOrder = new Grid(this);
    tblDdeOrder->setObjectName(QStringLiteral("tblDdeOrder"));
    root->addWidget(tblDdeOrder, 3);
    DdeMsgList = new QListWidget(this);
    DdeMsgList->setObjectName(QStringLiteral("DdeMsgList"));
    root->addWidget(DdeMsgList, 1);
    stbar = new QLabel(this);
    stbar->setObjectName(QStringLiteral("stbar"));
    root->addWidget(stbar);

    PopupMenu1 = new PopupMenu(this);
    mnuRunDdeOrder = AddMenuItem(PopupMenu1, QString(), [this] { RunSelected(); });
    mnuTestDdeOrder = AddMenuItem(PopupMenu1, QString(), [this] { TestSelected(); });
    mnuStopDdeOrder = AddMenuItem(PopupMenu1, QString(), [this] { StopSelected(); });
    AddMenuSeparator(PopupMenu1);
    mnuAddDdeOrder = AddMenuItem(PopupMenu1, QString(), [this] { AddProgramOrder(); });
    mnuDeleteDdeOrder = AddMenuItem(PopupMenu1, QString(), [this] { DeleteSelected(); });
    PopupMenu1->OnPopup = [this] { EnableRowMenu(); };
    tblDdeOrder->SetPopupMenu(PopupMenu1);
    // Row 0 is the header and grid row n shows the order at n - 1. The single blank row of an
    // empty list has no order behind it and gets empty text.
    tblDdeOrder->OnGetCellText = [this](int col, int row) -> std::optional<QString> {
        if (col < 0 || col >= kDdeOrderColumns)
            return std::nullopt;
        if (row == 0)
            return LangText(DdeOrderHeader(col));
        const TProgramOrder* po = engine_.Orders().At(row - 1);
        return po != nullptr ? Utf8(DdeOrderCells(*po)[static_cast<size_t>(col)]) : QString();
    };
    tblDdeOrder->OnDblClickCell = [this](int, int row) { EditRow(row); };
    tblDdeOrder->OnRightClickCell = [this](int, int row) { ShowRowMenu(row); };
    tblDdeOrder->SetFontColor(DesktopColors.foreground);
    tblDdeOrder->SetColor(DesktopColors.background);
    tblDdeOrder->SetBands(true, DesktopColors.background, DesktopColors.background2);
    const TSelectionColors selection = ReadableSelectionColors(DesktopColors);
    tblDdeOrder->SetSelectionColors(selection.background, selection.text);
    ShowLinkControls(false);
}

void TfrmDdeOrder2::SetLanguage()
{
    SetCaption(LangText(txt::DdeProgramOrderMenu));
    Label1->setText(LangText(txt::PoService));
    Label2->setText(LangText(txt::PoTopic));
    btnOpenLink->setText(LangText(txt::PoOpenLink));
    btnCloseLink->setText(LangText(txt::PoCloseLink));
    btnStopAll->setText(LangText(txt::PoStopAll));
    btnRunAll->setText(LangText(txt::PoRunAll));
    btnUpdateQty->setText(LangText(txt::PoUpdateQty));
    chkAutoUpdateQty->setText(LangText(txt::PoAuto));
    cbxOrderError->setText(LangText(txt::PoOrderErrorTimeOut));
    lblSec->setText(LangText(txt::PoSecond));
    chkCheckPos->setText(LangText(txt::PoCheckPosition));
    chkCheckDoneTrade->setText(LangText(txt::PoCheckTrade));
    mnuRunDdeOrder->setText(LangText(txt::PoRun));
    mnuTestDdeOrder->setText(LangText(txt::PoTest));
    mnuStopDdeOrder->setText(LangText(txt::StrategyStop));
    mnuAddDdeOrder->setText(LangText(txt::PoAdd));
    mnuDeleteDdeOrder->setText(LangText(txt::PoDelete));
    btnHelp->SetHint(0, LangText(txt::Help));
    // Captions differ in length between languages, so the columns are fitted again after each
    // change.
    tblDdeOrder->AutoSizeColumns(true, kDdeOrderPadding);
    tblDdeOrder->AutoSizeRows(kDdeOrderPadding);
    tblDdeOrder->RepaintAll();
}

// Sets up the grid, subscribes the products of the loaded orders and puts the rows on the DDE
// topic. The server must know the window before it publishes, as the window supplies the rows.
void TfrmDdeOrder2::FormShow()
{
    tblDdeOrder->SetFixedCols(1);
    tblDdeOrder->SetFixedRows(1);
    tblDdeOrder->SetColCount(kDdeOrderColumns);
    tblDdeOrder->SetRowSelect(true);
    tblDdeOrder->SetHintsForLongTexts(true);
    for (int col = 0; col < kDdeOrderColumns; ++col)
        tblDdeOrder->SetColWidth(col, col == 0 ? 50 : col == 8 ? 150 : 90);
    // The header row exists before the columns take their texts' widths.
    RefreshAll();
    SetLanguage();
    // A program order acts only on a product of the market-data store.
    for (int32_t i = 0; i < engine_.Orders().Count(); ++i) {
        const TProgramOrder& po = *engine_.Orders().At(i);
        // Two orders on the same product make two entries and two subscriptions, which FormClose
        // releases one for one. Products entered later in the dialog are not in this list.
        subscribed_.emplace_back(po.ProdCode, strnlen(po.ProdCode, sizeof po.ProdCode));
        SubscribePrice(subscribed_.back().c_str(), kPriceKindFull);
    }
    desk_->server.SetWindow(this);
    desk_->server.Publish();
}

// Saves first, while the list and fields are intact, then gives back the subscriptions and leaves
// the desk, so that trade events and the DDE topic no longer reach this window.
void TfrmDdeOrder2::FormClose(CloseAction& action)
{
    SaveOrders();
    for (const std::string& code : subscribed_)
        ReleasePrice(code.c_str(), kPriceKindFull);
    subscribed_.clear();
    desk_->window = nullptr;
    desk_->server.SetWindow(nullptr);
    // The program orders and their working orders stay as they are; the
    // conversation ends with the window.
    link_.onClose = nullptr;
    link_.Close();
    action = CloseAction::Free;
}

// Reads the orders into the engine and the settings into the fields. If loading fails the fields
// keep what BuildControls gave them, such as the service "Excel" and the topic "Book1".
void TfrmDdeOrder2::LoadOrders()
{
    TProgramOrderSettings settings;
    settings.autoQtyMode = engine_.AutoQtyMode();
    if (!LoadProgramOrders(engine_.Orders(), settings))
        return;
    txtService->setText(Utf8(settings.service));
    txtTopic->setText(Utf8(settings.topic));
    txtTimeout->setText(QString::number(settings.errorTimer));
    cbxOrderError->setChecked(settings.useErrorTimer);
    // Set directly as well, because setChecked raises no signal when the tick does not change.
    gbxGetOrderError->setEnabled(settings.useErrorTimer);
    chkCheckDoneTrade->setChecked(settings.checkDoneTrade);
    chkCheckPos->setChecked(settings.checkPosition);
}

void TfrmDdeOrder2::SaveOrders()
{
    TProgramOrderSettings settings;
    settings.service = EditText(txtService);
    settings.topic = EditText(txtTopic);
    settings.errorTimer = txtTimeout->text().toInt();
    settings.autoQtyMode = engine_.AutoQtyMode();
    settings.useErrorTimer = cbxOrderError->isChecked();
    settings.checkDoneTrade = chkCheckDoneTrade->isChecked();
    settings.checkPosition = chkCheckPos->isChecked();
    if (!SaveProgramOrders(engine_.Orders(), settings))
        engine_.WriteLog("Program orders not saved");
}

// Saves the orders along with the window's place. LoadDesktop restores just the place, since the
// constructor has already loaded the orders.
void TfrmDdeOrder2::SaveDesktop(TRegIniFile& file, const std::string& section)
{
    SaveFormBounds(*this, file, section);
    SaveOrders();
}

void TfrmDdeOrder2::LoadDesktop(TRegIniFile& file, const std::string& section)
{
    LoadFormBounds(*this, file, section);
}

// Serves the socket first, so the engine works on the newest cells. The link is tested again in
// between because serving it can end in LinkClosed, after which the engine must not act.
void TfrmDdeOrder2::Poll()
{
    if (Closing() || !engine_.LinkOpen())
        return;
    link_.Poll(); // may close the link
    if (engine_.LinkOpen())
        engine_.Poll(cells_);
}

// Seconds handed to the engine with each change of state; 0 when the timer is unticked, and a
// negative number is raised to 0.
int32_t TfrmDdeOrder2::ErrorTimeout() const
{
    return cbxOrderError->isChecked() ? std::max(0, txtTimeout->text().toInt()) : 0;
}

// Service, topic and error settings are fixed while the link is open, as they are read at its
// opening. The run and stop buttons work the other way round.
void TfrmDdeOrder2::ShowLinkControls(bool open)
{
    txtService->setEnabled(!open);
    txtTopic->setEnabled(!open);
    btnOpenLink->setEnabled(!open);
    btnCloseLink->setEnabled(open);
    btnStopAll->setEnabled(open);
    btnRunAll->setEnabled(open);
    cbxOrderError->setEnabled(!open);
    gbxGetOrderError->setEnabled(!open && cbxOrderError->isChecked());
}

// Opens the conversation and then tells the engine. The controls are locked and the engine started
// just after the link itself has succeeded, so a failure leaves everything ready for another try.
void TfrmDdeOrder2::btnOpenLinkClick()
{
    if (engine_.LinkOpen())
        return;
    if (ClientAcc.AccNo[0] == '\0') {
        MessageBox(LangText(txt::AccountNotLoggedIn), Caption(), MB_OK);
        return;
    }
    const std::string service = EditText(txtService);
    // An empty text means success. A bad service name is refused before a socket path is made from
    // it, and takes the same failure route as a failed opening. The user sees a short message and
    // the debug log gets the cause.
    const std::string error = IsPlainServiceName(service)
                                  ? link_.Open(qm::dde::DefaultSocketPath(service), EditText(txtTopic))
                                  : std::string("not a service name");
    if (!error.empty()) {
        DebugPrint("Program order link %s/%s: %s", service.c_str(), EditText(txtTopic).c_str(),
                   error.c_str());
        MessageBox(QStringLiteral("Failed to Link!"), Caption(), MB_OK);
        return;
    }
    // Done before the engine starts, so that RunAll and SetSelectedState read a usable time from
    // the field: ticked with 0 becomes 5 seconds.
    if (cbxOrderError->isChecked() && txtTimeout->text().toInt() <= 0)
        txtTimeout->setText(QString::number(kDefaultErrorSeconds));
    engine_.LinkOpened(cbxOrderError->isChecked(), chkCheckPos->isChecked());
    ShowLinkControls(true);
    engine_.WriteLog("Program Order Link Opened!");
    engine_.WriteLog("Peer pid " + std::to_string(link_.PeerPid()) + " " +
                     (link_.PeerProgram().empty() ? std::string("(program unknown)") : link_.PeerProgram()));
    stbar->setText(QStringLiteral("Opened"));
}

void TfrmDdeOrder2::btnCloseLinkClick()
{
    if (!engine_.LinkOpen())
        return;
    link_.Close();
    engine_.WriteLog("Program Order Link Closed!");
    LinkClosed();
}

// Reached from the close button and from the link's own onClose. The engine's open flag makes a
// second call harmless: it just sets the status text again.
void TfrmDdeOrder2::LinkClosed()
{
    if (engine_.LinkOpen()) {
        engine_.LinkClosed(); // stops every program order
        ShowLinkControls(false);
    }
    stbar->setText(QStringLiteral("Closed"));
}

void TfrmDdeOrder2::RedrawRow(int32_t index)
{
    tblDdeOrder->RepaintRow(index + 1);
}

void TfrmDdeOrder2::LogLine(const std::string& line)
{
    DdeMsgList->addItem(Utf8(line));
    DdeMsgList->scrollToBottom();
}

// Finds the order by its number, not its row, since rows shift when orders are deleted. Returns -1
// and leaves the text alone if the number is not in the list.
int TfrmDdeOrder2::StatusText(int32_t progOrderNo, std::string& text) const
{
    const int32_t index = engine_.Orders().IndexOf(progOrderNo);
    if (index < 0)
        return -1;
    text = DdeOrderRowText(DdeOrderCells(*engine_.Orders().At(index)));
    return 0;
}

void TfrmDdeOrder2::RefreshAll()
{
    const int32_t count = engine_.Orders().Count();
    // Keeps one row under the header even with no orders: 0 orders give 2 rows, 5 give 6. Grid
    // lines and selection are hidden for the empty list so the spare row looks blank.
    tblDdeOrder->SetRowCount(std::max(count, 1) + 1);
    tblDdeOrder->SetGridLineWidth(count > 0 ? 1 : 0);
    tblDdeOrder->SetSelectionVisible(count > 0);
    tblDdeOrder->RepaintAll();
}

// Turns the grid row into a list index, or -1 for the header and for the blank row of an empty
// list. With 3 orders, rows 1 to 3 give 0 to 2.
int32_t TfrmDdeOrder2::SelectedIndex() const
{
    const int row = tblDdeOrder->Row();
    return row >= 1 && row <= engine_.Orders().Count() ? row - 1 : -1;
}

// A right click on the header leaves the selection where it was.
void TfrmDdeOrder2::ShowRowMenu(int row)
{
    if (row >= 1)
        tblDdeOrder->SetRow(row);
    EnableRowMenu();
}

// Also run by the menu's OnPopup, so the items match the link and order state at the moment the
// menu opens.
void TfrmDdeOrder2::EnableRowMenu()
{
    const TDdeOrderMenu menu = DdeOrderMenu(engine_.LinkOpen(), engine_.Orders().At(SelectedIndex()));
    mnuRunDdeOrder->setEnabled(menu.run);
    mnuTestDdeOrder->setEnabled(menu.test);
    mnuStopDdeOrder->setEnabled(menu.stop);
    mnuAddDdeOrder->setEnabled(menu.add);
    mnuDeleteDdeOrder->setEnabled(menu.remove);
}

void TfrmDdeOrder2::SetSelectedState(uint8_t state)
{
    const int32_t index = SelectedIndex();
    if (index >= 0)
        engine_.SetState(index, state, ErrorTimeout());
}

// Takes a number, fills a new order in the dialog and appends it. The topic is bound after the
// append has succeeded, so a cancelled dialog leaves no binding behind.
void TfrmDdeOrder2::AddProgramOrder()
{
    if (engine_.LinkOpen())
        return;
    // A number once taken stays used, whether the order is added or not.
    const int32_t no = NextProgramOrderNo(engine_.Orders());
    TProgramOrder po{};
    po.ProgOrderNo = no;
    po.PriceTrend = kTrendNone;
    // A number of 0 means that none could be given out.
    if (no == 0 || engine_.Orders().Count() >= kProgramOrderCapacity) {
        MessageBox(
            QStringLiteral("No more program orders can be added (at most %1).").arg(kProgramOrderCapacity),
            Caption(), MB_OK);
        return;
    }
    TfrmAddDdeOrder dialog(po, 1, this);
    if (dialog.ShowModal() != mrOk)
        return;
    if (engine_.Orders().Append(po) != 0)
        return;
    RefreshAll();
    desk_->server.BindOrder(no);
}

// Changes the order of a grid row. One that has a product must be stopped first; a row without a
// product opens the dialog in add mode, with blank fields, and keeps its order number.
void TfrmDdeOrder2::EditRow(int row)
{
    TProgramOrder* po = engine_.Orders().At(row - 1);
    if (po == nullptr)
        return;
    if (po->ProdCode[0] != '\0' && po->State != kPoStop) {
        MessageBox(QStringLiteral("Please stop the order first"), Caption(), MB_OK);
        return;
    }
    // The dialog works on a copy, so cancelling changes nothing and the engine never sees a
    // half-filled order.
    TProgramOrder edited = *po;
    TfrmAddDdeOrder dialog(edited, po->ProdCode[0] != '\0' ? 2 : 1, this);
    if (dialog.ShowModal() != mrOk)
        return;
    // Looks the row up again after the dialog, because the pointer taken before it may no longer
    // be valid. The copy is written back if the same order number still stands there, and dropped
    // otherwise.
    if (TProgramOrder* still = engine_.Orders().At(row - 1);
        still != nullptr && still->ProgOrderNo == edited.ProgOrderNo)
        *still = edited;
    RedrawRow(row - 1);
}

void TfrmDdeOrder2::DeleteSelected()
{
    const int32_t index = SelectedIndex();
    if (engine_.LinkOpen() || index < 0)
        return;
    // Unbinds before removing, as the number is read from the list and the index names another
    // order, or none, afterwards.
    desk_->server.UnbindOrder(engine_.Orders().At(index)->ProgOrderNo);
    engine_.Orders().RemoveAt(index);
    RefreshAll();
}
