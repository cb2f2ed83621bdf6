/*
 * Gives order entry tickets their common controls, condition panels, quantity keys and price
 * panel, and the key, focus, reset and desktop handling around them. BuildOrderForm creates the
 * controls and has to run before the other methods, which use the control pointers unchecked. A
 * typed product code stays mere text in txtProdCode until FollowProduct takes it into product_,
 * which the step, quantity and depth code works from. FormValues and ConditionValues then gather
 * the fields into one TOrderEntryValues. Account switching, product taking and resetting come in
 * as callbacks, so each ticket keeps its own rules for them.
 */
#include "orders/ui/Ordercustom3.h"

#include "base/registry/Reginifile.h"
#include "core/Codemask.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Clientacc.h"
#include "links/Loginstate.h"
#include "links/Pricedata.h"
#include "links/Pricereq.h"
#include "links/Pricetext.h"
#include "links/Valuetext.h"
#include "orders/Conditionspin.h"
#include "orders/Maxqty.h"
#include "orders/Orderchecks.h"
#include "orders/ui/Accountlist.h"
#include "orders/ui/Entrydepthtbl.h"
#include "orders/ui/Formlayout.h"
#include "orders/ui/Qtyfunctionkey.h"
#include "orders/ui/Sideradios.h"
#include "orders/ui/Ticketfields.h"
#include "platform/gui/Captionbtns.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Convert.h"
#include "platform/gui/Formplace.h"
#include "platform/gui/Grid.h"
#include "platform/gui/Guard.h"
#include "platform/gui/Menus.h"
#include "services/Webopeners.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Fanoutevents.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimeEdit>
#include <QToolButton>

#include <algorithm>

using namespace qm::gui;

namespace {

// A 26-pixel key placed 2 pixels down leaves 2 pixels free below it.
constexpr int kQtyPanelHeight = 30;
// Where the account's name starts when it is short enough.
constexpr int kAccNameLeft = 250;
// Holds two rows of figures, the depth grid from 42 to 156 and the auto-price box at 160.
// ArrangePanels adds it to the form's height while the panel shows.
constexpr int kPricePanelHeight = 184;
// The visible part of an iceberg is a 32-bit quantity.
constexpr int kMaxVisibleQty = 999999999;

// Appends without clearing, so a second call on the same list would double its items.
void FillStockList(QComboBox* list, std::initializer_list<const char*> items)
{
    for (const char* item : items)
        list->addItem(QString::fromUtf8(item));
}

} // namespace

// For tickets without window options of their own: an MDI child with nothing but the system menu.
TfrmOrderCustom3::TfrmOrderCustom3(QWidget* owner, int baseHeight)
    : TfrmOrderCustom3({.style = FormStyle::MdiChild, .systemMenuOnly = true}, owner, baseHeight)
{
}

// Only sizes the window. No control exists until BuildOrderForm has run, so nothing that touches a
// control may be called from here.
TfrmOrderCustom3::TfrmOrderCustom3(const FormOptions& options, QWidget* owner, int baseHeight)
    : Form(options, owner), baseHeight_(baseHeight)
{
    // The height is that of the bare ticket. ArrangePanels later adds the open panels below it.
    SetClientSize(kFormWidth, baseHeight);
}

// Defaulted here, where Entrydepthtbl.h is included, so that depth_ is destroyed with its full
// type known.
TfrmOrderCustom3::~TfrmOrderCustom3() = default;

// The order matters. BuildConditionPanels raises chkInactive, which BuildControls makes, and
// BuildPricePanel inserts its menu item before the one from BuildQtyKeys. The two Show calls come
// last because both end in ArrangePanels, which moves pnlPrice, and ShowPricePanel also needs
// depth_.
void TfrmOrderCustom3::BuildOrderForm()
{
    BuildControls();
    BuildConditionPanels();
    BuildStockPanel();
    BuildQtyKeys();
    BuildPricePanel();
    ShowQtyCaptions();
    ShowQtyKeys(false);
    ShowPricePanel(false);
}

// The arrows beside the condition edits call this. Here it leaves the edit as it is;
// StepConditionText does the actual stepping for a ticket that wants it.
void TfrmOrderCustom3::StepConditionEdit(QLineEdit*, int32_t) {}

// Steps one condition edit and returns true only when its text was replaced. An edit that is not
// in the table, a disabled one or a step that StepConditionField refuses gives false and leaves
// the text as typed.
bool TfrmOrderCustom3::StepConditionText(QLineEdit* edit, int32_t direction)
{
    // Ties each edit to the field kind that decides how it steps. A new condition edit with arrows
    // needs a row here, or its arrows find nothing to step.
    const std::pair<QLineEdit*, TConditionField> fields[] = {
        {txtStopPrice, TConditionField::StopPrice}, {txtStopLevel, TConditionField::StopLevel},
        {txtStopTol, TConditionField::StopTol},     {txtTrailStep, TConditionField::TrailStep},
        {txtProfit, TConditionField::Profit},       {txtLoss, TConditionField::Loss},
        {txtLossTol, TConditionField::LossTol},     {txtOpenTol, TConditionField::OpenTol},
        {txtOCOLevel, TConditionField::OcoLevel},   {txtOCOTol, TConditionField::OcoTol},
    };
    const auto field = std::find_if(std::begin(fields), std::end(fields),
                                    [edit](const auto& entry) { return entry.first == edit; });
    if (field == std::end(fields) || !edit->isEnabled())
        return false;
    // The bases are read anew at each step, so a price or level typed a moment ago already counts.
    // Radio item 1 is the sell side; with no side chosen the index is not 1 and the step is taken
    // as for a buy.
    const TConditionSpinBases bases{.price = txtPrice->text().toStdString(),
                                    .stopLevel = txtStopLevel->text().toStdString(),
                                    .ocoLevel = txtOCOLevel->text().toStdString(),
                                    .stopSell = rgpStopBuySell->ItemIndex() == 1,
                                    .ocoSell = rgpOCOBuySell->ItemIndex() == 1,
                                    .bbMarket = chkBBMarket->isChecked()};
    // The step works on a copy, and the edit is written only after success.
    std::string text = edit->text().toStdString();
    if (!StepConditionField(field->second, text, direction, qm::wm::ProductCode(product_.c_str()).code,
                            bases))
        return false;
    edit->setText(FromUtf8(text));
    return true;
}

// Lays out the fixed part of the ticket. Most captions start empty and are filled by
// RecaptionConditionList and ShowSideCaptions, so a change of language needs no rebuilding.
void TfrmOrderCustom3::BuildControls()
{
    captionButtons = Place(new CaptionButtons(this), 366, 0, 22, 18);
    captionButtons->Add(QStringLiteral("?"), QString());
    captionButtons->OnClick = [](int, bool) { OpenWebHelp("help=03020000"); };
    lblAccNo = NewPlainLabel({}, this, 8, 12);
    cboAccNo = Place(new QComboBox(this), 60, 8, 92);
    cboAccNo->setEditable(true);
    // Enter moves on to the product: the typed account is no new list item.
    cboAccNo->setInsertPolicy(QComboBox::NoInsert);
    btnAccInfo = Place(new QToolButton(this), 154, 8, 20);
    btnAccInfo->setText(QStringLiteral("*"));
    // Without focus of its own, a click on the button leaves the cursor in the field and raises no
    // editingFinished there.
    btnAccInfo->setFocusPolicy(Qt::NoFocus);
    chkLockAccNo = Place(new QCheckBox(this), 186, 8, 60);
    lblAccName = Place(new QLabel(this), kAccNameLeft, 10, 112, 18);
    lblProdCode = NewPlainLabel({}, this, 8, 38);
    txtProdCode = Place(new QLineEdit(this), 60, 34, 120);
    txtProdCode->setMaxLength(kCodeSize);
    chkLockId = Place(new QCheckBox(this), 186, 34, 60);
    lblPrice = NewPlainLabel({}, this, 8, 64);
    txtPrice = Place(new QLineEdit(this), 60, 60, 104);
    btnPriceUp = Arrow(this, Qt::UpArrow, 164, 60);
    btnPriceDown = Arrow(this, Qt::DownArrow, 164, 71);
    lblQty = NewPlainLabel({}, this, 8, 90);
    txtQty = Place(new QLineEdit(this), 60, 86, 64);
    btnQtyUp = Arrow(this, Qt::UpArrow, 124, 86);
    btnQtyDown = Arrow(this, Qt::DownArrow, 124, 97);
    btnMaxQty = Place(new QPushButton(this), 142, 86, 40, 22);
    btnMaxQty->setFocusPolicy(Qt::NoFocus);
    lblRef = NewPlainLabel({}, this, 8, 116);
    txtRef = Place(new QLineEdit(this), 60, 112, 120);
    lblCond = NewPlainLabel({}, this, 8, 142);
    cboCond = Place(new QComboBox(this), 60, 138, 120);
    lblOrderValue = NewPlainLabel({}, this, 8, 168);
    txtOrderValue = NewPlainLabel({}, this, 60, 168);
    chkInactive = Place(new QCheckBox(this), 8, 190, 80);
    chkTPlus1 = Place(new QCheckBox(this), 90, 190, 60);
    // The bottom row is measured up from baseHeight_, so it follows a taller ticket. With a base
    // height of 300 this box sits at 268 and the side buttons reach from 260 to 292.
    chkKeepAll = Place(new QCheckBox(this), 8, baseHeight_ - 32, 110);
    // The two hints share the rectangles of the side buttons and must be created before them:
    // later siblings lie on top, so a visible button covers its hint and a hidden one uncovers it.
    lblEscBuy = Place(new QLabel(this), 190, baseHeight_ - 40, 90, 32);
    lblEscSell = Place(new QLabel(this), 290, baseHeight_ - 40, 90, 32);
    btnBuy = Place(new QPushButton(this), 190, baseHeight_ - 40, 90, 32);
    btnSell = Place(new QPushButton(this), 290, baseHeight_ - 40, 90, 32);

    // Shares its rectangle with the condition panels, so showing one of them means hiding the
    // others.
    pnlGeneral = Place(new QWidget(this), kPanelLeft, kPanelTop, kPanelWidth, kPanelHeight);
    lblValidType = NewPlainLabel({}, pnlGeneral, 4, 8);
    cboValidType = Place(new QComboBox(pnlGeneral), 54, 4, 140);
    chkAuctionOrder = Place(new QCheckBox(pnlGeneral), 4, 30, 60);
    chkMarketOrder = Place(new QCheckBox(pnlGeneral), 64, 30, 70);
    lblSpecTime = NewPlainLabel({}, pnlGeneral, 4, 60);
    dtpSpecTime = Place(new QDateEdit(pnlGeneral), 54, 56, 140);
    dtpSpecTime->setCalendarPopup(true);
    chkStopOrder = Place(new QCheckBox(pnlGeneral), 4, 82, 190);
    cboStopOrder = Place(new QComboBox(pnlGeneral), 4, 108, 110);
    lblStopPrice = NewPlainLabel({}, pnlGeneral, 4, 138);
    // The handler reads txtStopPrice when an arrow is pressed, not when it is created, because the
    // pointer is only filled in by this same call.
    Place(NewEditWithArrows(pnlGeneral, txtStopPrice,
                            [this](int32_t direction) { StepConditionEdit(txtStopPrice, direction); }),
          54, 134, 140);
}

// Makes the key row and both context menus. The form's own menu is created here too, which is why
// BuildPricePanel, adding to it, must run later.
void TfrmOrderCustom3::BuildQtyKeys()
{
    pnlQtyButtons = Place(new QWidget(this), 0, baseHeight_, kFormWidth, kQtyPanelHeight);
    mnuQtySetting = new PopupMenu(this);
    // Edits whichever key is selected at that moment. The captions are redrawn only when
    // EditQtyKey reports a change.
    mnuSetQty = AddMenuItem(mnuQtySetting, {}, [this] {
        if (EditQtyKey(qtyKeys_))
            ShowQtyCaptions();
    });
    for (int32_t i = 0; i < kQtyKeyCount; ++i) {
        // Keys stand 38 pixels apart and are 36 wide, which leaves a gap of 2. Key 3, for
        // instance, starts at 118 and ends at 154.
        QPushButton* button = Place(new QPushButton(pnlQtyButtons), 4 + 38 * i, 2, 36, 26);
        btnFunc[static_cast<size_t>(i)] = button;
        connect(button, &QPushButton::clicked, this,
                [this, i] { RunGuarded([this, i] { PressQtyKey(i); }); });
        // The key's menu edits the key it was opened on, whichever key was pressed before.
        button->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(button, &QWidget::customContextMenuRequested, this, [this, button, i](const QPoint& at) {
            qtyKeys_.SelectKey(i);
            mnuQtySetting->Popup(button->mapToGlobal(at));
        });
    }
    popForm = new PopupMenu(this);
    mnuShowQtyKeys = AddMenuItem(popForm, {}, [this] { ShowQtyKeys(!showQtyKeys_); });
    mnuSimpleMode = AddMenuItem(popForm, {}, [this] { SetSimpleMode(!SimpleMode(), false); });
    mnuSimpleMode->setCheckable(true);
    // Decided each time the menu opens, so a change of mode or rights since the last time is taken
    // into account.
    popForm->OnPopup = [this] { mnuShowQtyKeys->setVisible(HasRight(Right::QtyKeys) && !SimpleMode()); };
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popForm->Popup(mapToGlobal(at)); });
}

// Builds the figures, the depth grid and the auto-price box, and joins them to depth_. The panel
// is placed directly under the ticket for now; ArrangePanels moves it down when the quantity keys
// show.
void TfrmOrderCustom3::BuildPricePanel()
{
    pnlPrice = Place(new QWidget(this), 0, baseHeight_, kFormWidth, kPricePanelHeight);
    // Sets a caption and, 26 pixels to its right, the label for its value. Both pointers are
    // passed by reference, so the members themselves are filled.
    const auto figure = [this](QLabel*& label, QLabel*& text, int left, int top, int width) {
        label = NewPlainLabel({}, pnlPrice, left, top);
        text = Place(new QLabel(pnlPrice), left + 26, top, width, 16);
    };
    figure(lblOpen, txtOpen, 8, 4, 60);
    figure(lblHigh, txtHigh, 100, 4, 60);
    figure(lblLow, txtLow, 192, 4, 60);
    figure(lblClose, txtClose, 284, 4, 70);
    figure(lblVolume, txtVolume, 8, 22, 60);
    figure(lblTurnoverAmt, txtTurnover, 100, 22, 60);
    figure(lblChange, txtChange, 192, 22, 160);
    tblDepth = Place(new Grid(pnlPrice), 8, 42, 337, 114);
    chkAutoPrice = Place(new QCheckBox(pnlPrice), 8, 160, 140);
    // The labels are handed over by position, and the close comes second although it stands fourth
    // on the panel. Swapping two entries would show a figure beside the wrong caption.
    depth_ = std::make_unique<TEntryDepthTbl>(
        tblDepth, std::array<QLabel*, kFigCount>{txtOpen, txtClose, txtHigh, txtLow, txtVolume, txtTurnover,
                                                 txtChange});
    depth_->SetOnPickPrice([this](const std::string& code, int32_t price, int32_t qty, char side) {
        PickPrice(code, price, qty, side);
    });
    depth_->SetupGrid();
    depth_->ApplyDisplaySettings();
    mnuShowPriceDepth = AddMenuItem(popForm, {}, [this] { ShowPricePanel(!showPrice_); });
    // AddMenuItem has put the item at the end. Removing an action from a menu does not delete it,
    // so it can be put back above the quantity keys item.
    popForm->removeAction(mnuShowPriceDepth);
    popForm->insertAction(mnuShowQtyKeys, mnuShowPriceDepth);
    // The clicked signal comes from the user only. Code that calls setChecked on this box has to
    // call UpdateAutoPrice itself.
    connect(chkAutoPrice, &QCheckBox::clicked, this, [this] { UpdateAutoPrice(); });
}

// Shows or hides the price panel and resizes the form around it. The flag is stored first because
// ArrangePanels and UpdateAutoPrice both read it.
void TfrmOrderCustom3::ShowPricePanel(bool flag)
{
    showPrice_ = flag;
    pnlPrice->setEnabled(flag);
    pnlPrice->setVisible(flag);
    ArrangePanels();
    if (flag)
        depth_->Refresh();
    UpdateAutoPrice();
}

// The depth grid hands the selected price over only while the panel shows it.
void TfrmOrderCustom3::UpdateAutoPrice()
{
    depth_->SetAutoPrice(showPrice_ && chkAutoPrice->isChecked());
}

// Selects the key and lets it work out a new quantity from the product, the price and the present
// quantity. When ApplyKey returns nothing, the field keeps its text.
void TfrmOrderCustom3::PressQtyKey(int32_t key)
{
    qtyKeys_.SelectKey(key);
    if (const auto qty =
            qtyKeys_.ApplyKey(product_.c_str(), txtPrice->text().toStdString(), txtQty->text().toStdString()))
        txtQty->setText(FromUtf8(*qty));
}

// Fits the name between the lock box and the caption buttons. With the buttons at 366 the right
// limit is 362; a lock box 50 wide at 186 makes the left limit 240. A name needing 90 starts at
// 250, one needing 118 is moved left to 244, and one needing 200 is cut with an ellipsis to the
// 122 available.
void TfrmOrderCustom3::ShowAccountName(const QString& name)
{
    constexpr int kGap = 4;
    const int right = captionButtons->x() - kGap;
    // The lock beside it keeps only the width its text needs.
    chkLockAccNo->resize(chkLockAccNo->sizeHint().width(), chkLockAccNo->height());
    const int leftmost = chkLockAccNo->x() + chkLockAccNo->width() + kGap;
    lblAccName->setText(name);
    // Clears the full name left by an earlier account, since only a shortened name gets a tooltip.
    lblAccName->setToolTip(QString());
    int needed = lblAccName->sizeHint().width();
    if (needed > right - leftmost) {
        const QFontMetrics metrics = lblAccName->fontMetrics();
        // The size hint includes the label's own margins, while elidedText measures text alone.
        // Without taking them off, the shortened name would still be too wide.
        const int margins = needed - metrics.horizontalAdvance(name);
        lblAccName->setText(metrics.elidedText(name, Qt::ElideRight, right - leftmost - margins));
        lblAccName->setToolTip(name);
        // Measured again because the shortened text may need less than the room it was cut to.
        needed = lblAccName->sizeHint().width();
    }
    // The usual start is 250. A wider name moves it left, but never over the lock box.
    const int left = std::max(leftmost, std::min(kAccNameLeft, right - needed));
    lblAccName->setGeometry(left, lblAccName->y(), right - left, lblAccName->height());
}

// Must follow every change to the keys' settings, as after building, editing and loading, because
// the buttons hold copies of the names.
void TfrmOrderCustom3::ShowQtyCaptions()
{
    for (int32_t i = 0; i < kQtyKeyCount; ++i)
        btnFunc[static_cast<size_t>(i)]->setText(FromUtf8(qtyKeys_.Key(i).QtyName));
}

// The stored flag already includes the right. A desktop saved with the keys showing therefore
// opens without them for a user who lacks it, and the next save records them as hidden.
void TfrmOrderCustom3::ShowQtyKeys(bool flag)
{
    showQtyKeys_ = flag && HasRight(Right::QtyKeys);
    pnlQtyButtons->setEnabled(showQtyKeys_);
    pnlQtyButtons->setVisible(showQtyKeys_);
    ArrangePanels();
}

// The key panel lies under the fields and the price panel under whatever shows above it.
void TfrmOrderCustom3::ArrangePanels()
{
    // With a base height of 300 and the keys showing, the price panel starts at 330 and the form
    // is 514 high. With both panels closed the form returns to 300. The width is left alone.
    const int priceTop = baseHeight_ + (showQtyKeys_ ? kQtyPanelHeight : 0);
    pnlPrice->move(0, priceTop);
    SetClientSize(ClientWidth(), priceTop + (showPrice_ ? kPricePanelHeight : 0));
}

// Builds the panels for the separate order conditions, all in the rectangle of pnlGeneral. Nothing
// is shown or hidden here, and the captions come later from CaptionConditionPanels and
// RecaptionConditionList.
void TfrmOrderCustom3::BuildConditionPanels()
{
    const auto panel = [this] {
        return Place(new QWidget(this), kPanelLeft, kPanelTop, kPanelWidth, kPanelHeight);
    };
    const auto edit = [this](QWidget* parent, QLineEdit*& field, int left, int top, int width) {
        // The captured reference names the member pointer itself, not this lambda's parameter, so
        // the handler stays valid after the call returns and sees the edit that NewEditWithArrows
        // stores there. Passing a local pointer instead would leave it dangling.
        QWidget* box = NewEditWithArrows(
            parent, field, [this, &field](int32_t direction) { StepConditionEdit(field, direction); });
        Place(box, left, top, width);
    };

    pnlStopOrder = panel();
    // Item 0 is buy and item 1 is sell, in the order in which SetCaptions gets its texts.
    // StepConditionText and UpdateOCOPrices depend on that order.
    rgpStopBuySell = Place(new TSideRadios(pnlStopOrder), 4, 0, 190);
    lblStopLevel = NewPlainLabel({}, pnlStopOrder, 4, 30);
    edit(pnlStopOrder, txtStopLevel, 54, 26, 140);
    chkStopTol = Place(new QCheckBox(pnlStopOrder), 4, 52, 20);
    lblStopTol = NewPlainLabel({}, pnlStopOrder, 22, 56);
    edit(pnlStopOrder, txtStopTol, 54, 52, 140);
    chkTrailStop = Place(new QCheckBox(pnlStopOrder), 4, 78, 110);
    lblTrailStep = NewPlainLabel({}, pnlStopOrder, 4, 108);
    edit(pnlStopOrder, txtTrailStep, 54, 104, 140);
    chkStopGTD = Place(new QCheckBox(pnlStopOrder), 4, 130, 70);
    dtpStopSchedDate = Place(new QDateEdit(pnlStopOrder), 74, 130, 120);
    dtpStopSchedDate->setCalendarPopup(true);

    pnlOCO = panel();
    lblOCOName = NewPlainLabel({}, pnlOCO, 4, 4);
    rgpOCOBuySell = Place(new TSideRadios(pnlOCO), 4, 22, 190);
    lblOCOLevel = NewPlainLabel({}, pnlOCO, 4, 56);
    edit(pnlOCO, txtOCOLevel, 70, 52, 124);
    lblOCOTol = NewPlainLabel({}, pnlOCO, 4, 82);
    edit(pnlOCO, txtOCOTol, 70, 78, 124);
    lblOCOPrice = Place(new QLabel(pnlOCO), 4, 108, 90, 18);
    lblOCOTolPrice = Place(new QLabel(pnlOCO), 100, 108, 94, 18);

    pnlHighLow = panel();
    lblProfit = NewPlainLabel({}, pnlHighLow, 4, 4);
    edit(pnlHighLow, txtProfit, 70, 0, 124);
    lblLoss = NewPlainLabel({}, pnlHighLow, 4, 30);
    edit(pnlHighLow, txtLoss, 70, 26, 124);
    lblLossTol = NewPlainLabel({}, pnlHighLow, 4, 56);
    edit(pnlHighLow, txtLossTol, 70, 52, 124);
    lblBBValidType = NewPlainLabel({}, pnlHighLow, 4, 82);
    cboBBValidType = Place(new QComboBox(pnlHighLow), 70, 78, 124);
    // This strip is a child of the form, not of pnlHighLow, and lies over the lower part of the
    // panel area. It has to be shown and hidden on its own.
    pnlBBMarket = Place(new QWidget(this), kPanelLeft, kPanelTop + 104, kPanelWidth, 28);
    chkBBMarket = Place(new QCheckBox(pnlBBMarket), 4, 2, 64);
    lblOpenTol = NewPlainLabel({}, pnlBBMarket, 70, 6);
    edit(pnlBBMarket, txtOpenTol, 110, 2, 84);

    pnlTimeOrder = panel();
    lblSchedDate = NewPlainLabel({}, pnlTimeOrder, 4, 4);
    dtpSchedDate = Place(new QDateEdit(pnlTimeOrder), 54, 0, 140);
    dtpSchedDate->setCalendarPopup(true);
    lblSchedTime = NewPlainLabel({}, pnlTimeOrder, 4, 30);
    dtpSchedTime = Place(new QTimeEdit(pnlTimeOrder), 54, 26, 140);
    // Shown to the minute, which matches how ConditionValues reads it through LocalMinute.
    dtpSchedTime->setDisplayFormat(QStringLiteral("HH:mm"));
    lblTimeWarning = NewPlainLabel({}, pnlTimeOrder, 4, 56);

    pnlBookTrade = panel();
    lblAECode = NewPlainLabel({}, pnlBookTrade, 4, 4);
    txtAECode = Place(new QLineEdit(pnlBookTrade), 70, 0, 124);
    // For display only: ConditionValues does not read it back.
    txtAECode->setReadOnly(true);
    lblGrpBroker = NewPlainLabel({}, pnlBookTrade, 4, 30);
    lblExecBrokerId = NewPlainLabel({}, pnlBookTrade, 4, 56);
    txtExecBrokerId = Place(new QLineEdit(pnlBookTrade), 70, 52, 124);
    lblClearBrokerId = NewPlainLabel({}, pnlBookTrade, 4, 82);
    txtClearBrokerId = Place(new QLineEdit(pnlBookTrade), 70, 78, 124);

    pnlStockTrade = panel();
    lblTradeInd = NewPlainLabel({}, pnlStockTrade, 4, 4);
    cboTradeInd = Place(new QComboBox(pnlStockTrade), 70, 0, 124);
    lblBrokerNo = NewPlainLabel({}, pnlStockTrade, 4, 30);
    txtBrokerNo = Place(new QLineEdit(pnlStockTrade), 70, 26, 124);
    // A fixed caption, which the recaptioning methods leave alone.
    lblShortCode = NewPlainLabel(QStringLiteral("BCAN"), pnlStockTrade, 4, 56);
    txtShortCode = Place(new QLineEdit(pnlStockTrade), 70, 52, 124);

    pnlIceberg = panel();
    lblVisibleQty = NewPlainLabel({}, pnlIceberg, 4, 4);
    txtVisibleQty = Place(new QLineEdit(pnlIceberg), 70, 0, 124);
    // The visible quantity goes out as a 32-bit whole number: a longer
    // text cannot be typed rather than being cut when the order is built.
    txtVisibleQty->setValidator(new QIntValidator(0, kMaxVisibleQty, txtVisibleQty));

    // The inactive box belongs to the normal and the bull-and-bear panels alike.
    chkInactive->raise();
}

// The stored lists of the options; the panel has no text ids, so its
// captions and items stay as stored.
void TfrmOrderCustom3::BuildStockPanel()
{
    pnlStock = Place(new QWidget(this), kPanelLeft, kPanelTop, kPanelWidth, kPanelHeight);
    // Puts the caption 4 pixels below the top of its box so that the two texts line up. Rows
    // follow each other every 26 pixels.
    const auto list = [this](QLabel*& label, QComboBox*& box, const char* caption, int top) {
        label = NewPlainLabel(QString::fromUtf8(caption), pnlStock, 4, top + 4);
        box = Place(new QComboBox(pnlStock), 70, top, 124);
    };
    list(lblOrderType, cboOrderType, "Type", 0);
    list(lblOrigin, cboOrigin, "Origin", 26);
    list(lblHedge, cboHedge, "Hedge", 52);
    list(lblShortSell, cboShortSell, "Shortsell", 78);
    // The first item of each of these lists means no choice, so index 0 is a valid selection and
    // different from an empty list's -1.
    FillStockList(cboOrigin, {"<None>", "Agent", "Principal", "RT"});
    FillStockList(cboHedge, {"<None>", "Non-hedging", "Hedging", "Liquidating Hedge"});
    FillStockList(cboShortSell, {"<None>", "Non shortselling", "Shortselling", "Cover Shortselling",
                                 "for Index Arbitrage", "for Market Maker", "for Stock Future"});
    chkAllNothing = Place(new QCheckBox(QStringLiteral("All or Nothing"), pnlStock), 4, 104, 110);
    chkConfirm = Place(new QCheckBox(QStringLiteral("Confirm"), pnlStock), 120, 104, 74);
}

// Refills the lists and captions in the current language and puts the selections back by index,
// which works because the items keep their order. The table also decides which conditions are
// offered, so it may be shorter than the one before.
void TfrmOrderCustom3::RecaptionConditionList(const TConditionTable& table)
{
    // Read before the list is emptied, since clear() resets the index to -1.
    const int cond = cboCond->currentIndex();
    // Renaming the conditions is no change of condition: the side stays.
    const QSignalBlocker renaming(cboCond);
    cboCond->clear();
    for (int32_t i = 0; i < table.count; ++i)
        cboCond->addItem(FromUtf8(ConditionCodeName(table.codes[static_cast<size_t>(i)])));
    // An index beyond the new table falls back to the last item: 5 in a table of four becomes 3. A
    // selection of -1 stays -1, unlike in the two lists below, where it becomes the first item.
    cboCond->setCurrentIndex(cond < cboCond->count() ? cond : cboCond->count() - 1);
    const int valid = cboValidType->currentIndex();
    cboValidType->clear();
    for (int32_t i = 0; i < ValidityItemCount(); ++i)
        cboValidType->addItem(LangText(ValidityTypeText(i)));
    cboValidType->setCurrentIndex(std::min(std::max(valid, 0), cboValidType->count() - 1));
    const int stop = cboStopOrder->currentIndex();
    cboStopOrder->clear();
    for (TextId id : {txt::StopLimit, txt::UpTriggerLmt, txt::DnTriggerLmt})
        cboStopOrder->addItem(LangText(id));
    // The item that depends on a right comes last, so the other indexes mean the same with or
    // without it. If the right is gone, a selection of 3 falls back to 2.
    if (HasRight(Right::StopMarket))
        cboStopOrder->addItem(LangText(txt::StopMarket));
    cboStopOrder->setCurrentIndex(std::min(std::max(stop, 0), cboStopOrder->count() - 1));
    lblAccNo->setText(LangText(txt::Acc));
    lblProdCode->setText(LangText(txt::EntryId));
    lblPrice->setText(LangText(txt::Price));
    lblQty->setText(LangText(txt::EntryQty));
    lblRef->setText(LangText(txt::Ref));
    lblCond->setText(LangText(txt::Cond));
    lblValidType->setText(LangText(txt::EntryType));
    chkAuctionOrder->setText(LangText(txt::EntryAuction));
    chkMarketOrder->setText(LangText(txt::EntryMarket));
    chkInactive->setText(LangText(txt::Inactive));
    chkStopOrder->setText(LangText(txt::StopTriggerLmt));
    lblStopPrice->setText(LangText(txt::StopPriceLabel));
    lblOrderValue->setText(LangText(txt::Value));
    btnMaxQty->setText(LangText(txt::Max));
    // Simple mode shows the account lock without a caption. ShowSimpleModeControls applies the
    // same rule, and the two must agree or a change of language would bring the caption back.
    chkLockAccNo->setText(SimpleMode() ? QString() : LangText(txt::Lock));
    chkLockId->setText(LangText(txt::Lock));
    chkKeepAll->setText(LangText(txt::KeepSetting));
    lblSpecTime->setText(LangText(txt::EntryDate));
    chkTPlus1->setText(LangText(txt::EntryTPlus1));
    mnuSetQty->setText(LangText(txt::SetQuantity));
    mnuShowPriceDepth->setText(LangText(txt::PriceDepthOnOff));
    chkAutoPrice->setText(LangText(txt::AutoPrice));
    lblOpen->setText(LangText(txt::OpenAbbrev));
    lblHigh->setText(LangText(txt::HighShort));
    lblLow->setText(LangText(txt::LowShort));
    lblClose->setText(LangText(txt::CloseAbbrev));
    lblChange->setText(LangText(txt::ChangeAbbrev));
    lblVolume->setText(LangText(txt::VolumeAbbrev));
    lblTurnoverAmt->setText(LangText(txt::Trn));
    mnuShowQtyKeys->setText(LangText(txt::QtyFuncKeysOff));
    mnuSimpleMode->setText(LangText(txt::EasyMode));
    lblAECode->setText(LangText(txt::Ae));
    lblGrpBroker->setText(LangText(txt::Broker));
    lblExecBrokerId->setText(LangText(txt::Execution));
    lblClearBrokerId->setText(LangText(txt::Clearing));
    lblTradeInd->setText(LangText(txt::Indicator));
    lblBrokerNo->setText(LangText(txt::BrokerNo));
    if (HasRight(Right::ManualTrade)) {
        const int item = cboTradeInd->currentIndex();
        cboTradeInd->clear();
        // Item i stands for the i-th letter of "MRLV" in the manual trade's text.
        for (TextId id : {txt::ConditionNormal, txt::PreOpen, txt::OddLot, txt::Overseas})
            cboTradeInd->addItem(LangText(id));
        // On the first fill the saved index is -1. Adding items to an empty list selects the first
        // one, so this line also brings back the state of nothing chosen.
        cboTradeInd->setCurrentIndex(item);
    }
}

// Adds the condition fields to the values that FormValues has begun. Every panel is read, whether
// it is showing or not; the side and validity fields carry along whether their control is enabled,
// so the reader can tell which ones count.
void TfrmOrderCustom3::ConditionValues(TOrderEntryValues& v) const
{
    TOrderFieldValues& f = v.fields;
    f.specDate = LocalMidnight(dtpSpecTime->date());
    f.stopSide = {rgpStopBuySell->isEnabled(), rgpStopBuySell->ItemIndex()};
    f.stopLevel = FieldOf(txtStopLevel);
    f.stopTol = FieldOf(txtStopTol);
    f.trailStep = FieldOf(txtTrailStep);
    f.bbValidity = {cboBBValidType->isEnabled(), cboBBValidType->currentIndex()};
    f.profit = FieldOf(txtProfit);
    f.loss = FieldOf(txtLoss);
    f.lossTol = FieldOf(txtLossTol);
    f.openTol = FieldOf(txtOpenTol);
    f.ocoSide = {rgpOCOBuySell->isEnabled(), rgpOCOBuySell->ItemIndex()};
    f.ocoLevel = FieldOf(txtOCOLevel);
    f.ocoTol = FieldOf(txtOCOTol);
    f.execBrokerId = FieldOf(txtExecBrokerId);
    f.clearBrokerId = FieldOf(txtClearBrokerId);
    // A tick left in a hidden box must not count. isHidden looks at the box's own state, while
    // isVisible would also be false whenever the form itself is not on screen.
    v.tPlus1 = !chkTPlus1->isHidden() && chkTPlus1->isChecked();
    v.trailStop = chkTrailStop->isChecked();
    v.stopGtd = chkStopGTD->isChecked();
    v.stopGtdDate = LocalMidnight(dtpStopSchedDate->date());
    v.schedTime = LocalMinute(dtpSchedDate->date(), dtpSchedTime->time());
    v.visibleQty = txtVisibleQty->text().toStdString();
    v.bbMarket = chkBBMarket->isChecked();
    v.tradeIndex = cboTradeInd->currentIndex();
    v.brokerNo = txtBrokerNo->text().toStdString();
    v.shortCode = txtShortCode->text().toStdString();
}

// Gives the condition panels their captions in the current language. It needs the panels from
// BuildConditionPanels and can be repeated, since it replaces texts and refills its one list.
void TfrmOrderCustom3::CaptionConditionPanels()
{
    rgpStopBuySell->SetCaptions(LangText(txt::Buy), LangText(txt::Sell));
    rgpOCOBuySell->SetCaptions(LangText(txt::Buy), LangText(txt::Sell));
    lblStopLevel->setText(LangText(txt::Level));
    lblStopTol->setText(LangText(txt::Toler));
    chkTrailStop->setText(LangText(txt::TrailingStop));
    lblTrailStep->setText(LangText(txt::ConditionStep));
    chkStopGTD->setText(LangText(txt::Date));
    lblSchedDate->setText(LangText(txt::ConditionDate));
    lblSchedTime->setText(LangText(txt::Time));
    lblTimeWarning->setText(LangText(txt::ReferToServerTime));
    const int bbValid = cboBBValidType->currentIndex();
    cboBBValidType->clear();
    // Only the first three validity types are offered here, whatever ValidityItemCount gives for
    // the general list. The clamp below to 0 and 2 relies on that number.
    for (int32_t i = 0; i < 3; ++i)
        cboBBValidType->addItem(LangText(ValidityTypeText(i)));
    cboBBValidType->setCurrentIndex(std::clamp(bbValid, 0, 2));
    lblBBValidType->setText(LangText(txt::Validity));
    lblProfit->setText(LangText(txt::Profit));
    lblLoss->setText(LangText(txt::Loss));
    lblLossTol->setText(LangText(txt::LossToler));
    lblOpenTol->setText(LangText(txt::MarketToler));
    chkBBMarket->setText(LangText(txt::ConditionMarket));
    lblOCOName->setText(LangText(txt::OneCancelsOther));
    lblOCOLevel->setText(LangText(txt::StopLimit));
    lblOCOTol->setText(LangText(txt::OcoToler));
    lblVisibleQty->setText(LangText(txt::Iceberg));
}

// Shows the worst price the OCO stop may reach: the level plus the tolerance for a buy, minus it
// for a sell. In a product without decimals, level 20000 and tolerance 10 give 20010 for a buy and
// 19990 for a sell. With no side or an unknown product both labels are cleared.
void TfrmOrderCustom3::UpdateOCOPrices()
{
    const int32_t item = rgpOCOBuySell->ItemIndex();
    const TProduct* product = FindProduct(qm::wm::ProductCode(product_.c_str()).code);
    if (item < 0 || product == nullptr) {
        lblOCOPrice->clear();
        lblOCOTolPrice->clear();
        return;
    }
    const int32_t decimals = product->Decimals;
    const std::string price = txtPrice->text().toStdString();
    const std::string level = txtOCOLevel->text().toStdString();
    const std::string tolerance = txtOCOTol->text().toStdString();
    // The order price does not enter the sum, yet it has to be a valid price too before a limit is
    // shown.
    if (!IsPriceText(price, decimals) || !IsPriceText(level, decimals) || !IsPriceText(tolerance, decimals)) {
        lblOCOTolPrice->clear();
        return;
    }
    const int64_t stop = PriceTextToInt(level, decimals);
    const int64_t offset = PriceTextToInt(tolerance, decimals);
    // Added in 64 bits so that two large values cannot overflow. The result is clamped to the
    // 32-bit range only when it is formatted.
    const int64_t limit = item == 0 ? stop + offset : stop - offset;
    lblOCOTolPrice->setText(
        FromUtf8(FormatPrice(static_cast<int32_t>(std::clamp<int64_t>(limit, INT32_MIN, INT32_MAX)), decimals,
                             GetProductTick(*product))));
}

// Collects the whole ticket as it stands on screen, without checking it. The condition comes from
// the caller because a list index means nothing without its condition table. The product is the
// typed text, which can differ from product_ until it is taken.
TOrderEntryValues TfrmOrderCustom3::FormValues(int32_t condition) const
{
    TOrderEntryValues v;
    TOrderFieldValues& f = v.fields;
    f.accNo = cboAccNo->currentText().toStdString();
    f.condition = condition;
    f.prodCode = txtProdCode->text().toStdString();
    f.validity = {cboValidType->isEnabled(), cboValidType->currentIndex()};
    f.stopOrderChecked = chkStopOrder->isChecked();
    f.stopOrderIndex = cboStopOrder->currentIndex();
    f.stopPrice = txtStopPrice->text().toStdString();
    f.price = {txtPrice->isEnabled(), txtPrice->text().toStdString()};
    f.qty = txtQty->text().toStdString();
    f.ref = txtRef->text().toStdString();
    v.auction = chkAuctionOrder->isChecked();
    // A tick that remains in a hidden market box does not make a market order.
    v.market = !chkMarketOrder->isHidden() && chkMarketOrder->isChecked();
    v.inactive = chkInactive->isChecked();
    ConditionValues(v);
    return v;
}

// Steps by the rules of the held product, so a code that is typed but not yet taken has no
// influence.
void TfrmOrderCustom3::StepPrice(int32_t direction)
{
    StepPriceField(txtPrice, product_, direction);
}

void TfrmOrderCustom3::StepQty(int32_t direction)
{
    StepQtyField(txtQty, product_, direction);
}

// When no maximum can be worked out for the product and price, the typed quantity stays.
void TfrmOrderCustom3::FillMaxQty()
{
    if (const auto qty = AccountMaxQty(product_, txtPrice->text().toStdString()))
        txtQty->setText(QString::number(*qty));
}

// The value is worked out from the typed product, price and quantity, and its caption is hidden
// when there is none. The code passed in only decides whether the maximum button shows, which it
// does for securities.
void TfrmOrderCustom3::ShowOrderValue(const std::string& code)
{
    double value = 0;
    const bool shown =
        OrderValue(txtProdCode->text().toStdString(), {txtPrice->isEnabled(), txtPrice->text().toStdString()},
                   txtQty->text().toStdString(), &value);
    txtOrderValue->setText(shown ? FromUtf8(FormatFloat("#,##0.###", value)) : QString());
    lblOrderValue->setVisible(shown);
    const TProduct* product = FindProduct(qm::wm::ProductCode(code.c_str()).code);
    btnMaxQty->setVisible(product != nullptr && IsSecuritiesType(product->ProductType));
}

// Typing K in the quantity adds three zeros: 5 becomes 5,000, and a second K makes it 5,000,000.
// They go to the end wherever the cursor stands, and setting ch to 0 keeps the letter itself out
// of the field.
void TfrmOrderCustom3::FormKeyPress(char16_t& ch)
{
    if ((ch == u'k' || ch == u'K') && focusWidget() == txtQty) {
        txtQty->setText(txtQty->text() + QStringLiteral(",000"));
        txtQty->setCursorPosition(static_cast<int>(txtQty->text().size()));
        ch = 0;
    }
}

// Up and Down step the price or quantity that has the focus. With Ctrl held, or with the focus
// elsewhere, the key is left to others. True means the key was meant for a field, even if the step
// changed nothing.
bool TfrmOrderCustom3::StepFocusedField(const qm::gui::KeyCode& key)
{
    namespace vk = qm::gui::vk;
    if ((key.code != vk::Up && key.code != vk::Down) || (key.shift & ssCtrl) != 0)
        return false;
    const int32_t direction = key.code == vk::Up ? kStepUp : kStepDown;
    if (focusWidget() == txtPrice)
        StepPrice(direction);
    else if (focusWidget() == txtQty)
        StepQty(direction);
    else
        return false;
    return true;
}

// Called once the product has been taken, because the linked windows receive product_ and not the
// typed text. If neither price nor quantity is enabled, the focus stays where it is.
void TfrmOrderCustom3::HandOnFromProduct()
{
    ShowProductInLinkedWindows(product_.c_str());
    if (txtPrice->isEnabled())
        txtPrice->setFocus();
    else if (txtQty->isEnabled())
        txtQty->setFocus();
}

// Handles the ticket's keys in a fixed order and sets the code to 0 for each key it uses; other
// keys pass through unchanged. Stepping comes first, then the side keys, Escape and Ctrl+Enter.
void TfrmOrderCustom3::AnswerTicketKey(KeyCode& key, const TicketKeys& keys)
{
    const bool ctrl = (key.shift & ssCtrl) != 0;
    const bool sideKey = key.code == vk::Add || key.code == vk::Subtract;
    if (StepFocusedField(key)) {
        // The plus and minus keys choose a side only while the hot key option is on. With
        // plainSideKeys set, they must also come without Shift, Ctrl or Alt.
        key.code = 0;
    } else if (WindowOptions.BuySellHotKey && sideKey && (!keys.plainSideKeys || key.shift == 0)) {
        keys.selectSide(key.code == vk::Add ? 'B' : 'S');
        key.code = 0;
    } else if (key.code == vk::Escape) {
        // Escape works in two stages: with a side chosen it gives up that side only, and with none
        // chosen it starts the ticket over.
        if (keys.side != 0)
            keys.leaveSide();
        else
            keys.startOver();
        key.code = 0;
    } else if (key.code == vk::Return && ctrl) {
        // With no side chosen this clicks nothing, but the key is still used up.
        ClickSideButton(keys.side);
        key.code = 0;
    }
}

// Goes through the button, so the order takes the same path as a mouse click. Qt ignores click()
// on a disabled button, so the shortcut cannot get past one.
void TfrmOrderCustom3::ClickSideButton(char side)
{
    if (side == 'B')
        btnBuy->click();
    else if (side == 'S')
        btnSell->click();
}

// With side B only the buy button remains, with S only the sell button, and with any other value
// both show. The fields are then painted to match.
void TfrmOrderCustom3::ShowSideButtons(char side)
{
    btnBuy->setVisible(side != 'S');
    btnSell->setVisible(side != 'B');
    // Taken from the buttons each time, so the hints stay in place if a ticket has moved the
    // buttons.
    lblEscBuy->setGeometry(btnBuy->geometry());
    lblEscSell->setGeometry(btnSell->geometry());
    // Each hint depends on the opposite button. With side S the buy button is hidden, and its hint
    // appears in the gap to say how to release the sell side. With both buttons showing, both
    // hints are visible but covered.
    lblEscBuy->setVisible(!btnSell->isHidden());
    lblEscSell->setVisible(!btnBuy->isHidden());
    PaintSideFields(txtPrice, txtQty, side);
}

void TfrmOrderCustom3::ConnectStepButtons()
{
    connect(btnPriceUp, &QToolButton::clicked, this, [this] { StepPrice(kStepUp); });
    connect(btnPriceDown, &QToolButton::clicked, this, [this] { StepPrice(kStepDown); });
    connect(btnQtyUp, &QToolButton::clicked, this, [this] { StepQty(kStepUp); });
    connect(btnQtyDown, &QToolButton::clicked, this, [this] { StepQty(kStepDown); });
    connect(btnMaxQty, &QPushButton::clicked, this, [this] { RunGuarded([this] { FillMaxQty(); }); });
}

// Setting the text in code does not raise activated, so tidying the account does not by itself
// switch to it.
void TfrmOrderCustom3::NormalizeAccount()
{
    cboAccNo->setCurrentText(FromUtf8(NormalizedAccountText(cboAccNo)));
}

// Connects the fields that work alike on the tickets. The callbacks are copied into the handlers,
// so the caller's own function objects may go, but whatever they capture has to live as long as
// the form. Call it once, as a second call would run every handler twice.
void TfrmOrderCustom3::ConnectSharedFields(const std::function<void()>& switchAccount,
                                           const std::function<void()>& update)
{
    // Activated comes from the user's choice only, so the account texts set by a reset or a
    // desktop load do not switch accounts here.
    connect(cboAccNo, &QComboBox::activated, this, [switchAccount, update] {
        switchAccount();
        update();
    });
    connect(btnAccInfo, &QToolButton::clicked, this,
            [this, switchAccount] { OpenAccInfoPageFor(cboAccNo, switchAccount); });
    connect(cboAccNo->lineEdit(), &QLineEdit::editingFinished, this, [this, switchAccount] {
        // Tidied first, so that switchAccount finds the normalized text in the box.
        NormalizeAccount();
        switchAccount();
    });
    for (QCheckBox* box : {chkAuctionOrder, chkMarketOrder})
        connect(box, &QCheckBox::clicked, this, [this, update] {
            // The price goes whether the box is ticked or unticked, so one entered for the former
            // kind of order is not carried over.
            txtPrice->clear();
            update();
        });
    connect(txtQty, &QLineEdit::editingFinished, this, [this] {
        std::string qty = txtQty->text().toStdString();
        // A text that cannot be normalized stays as typed for the user to correct.
        if (NormalizeQtyText(txtProdCode->text().toStdString(), qty))
            txtQty->setText(FromUtf8(qty));
    });
}

// Makes Enter walk through the ticket: account, product, price, quantity, then the two broker
// fields if the book trade panel shows, the reference, and finally a side button. The leavePrice
// callback may be empty, but takeProduct must be set, since calling an empty std::function throws.
void TfrmOrderCustom3::ConnectEnterKeys(const std::function<void()>& takeProduct,
                                        const std::function<void()>& leavePrice)
{
    ConnectAccountEnter(cboAccNo, chkLockId, txtProdCode, txtPrice, txtQty);
    connect(txtProdCode, &QLineEdit::returnPressed, this, [this, takeProduct] {
        takeProduct();
        HandOnFromProduct();
    });
    connect(txtPrice, &QLineEdit::returnPressed, this, [this, leavePrice] {
        if (leavePrice)
            leavePrice();
        if (txtQty->isEnabled())
            txtQty->setFocus();
    });
    // isVisibleTo asks whether the panel would show along with the form, so the answer does not
    // depend on the form being on screen.
    connect(txtQty, &QLineEdit::returnPressed, this,
            [this] { (pnlBookTrade->isVisibleTo(this) ? txtExecBrokerId : txtRef)->setFocus(); });
    connect(txtExecBrokerId, &QLineEdit::returnPressed, this, [this] { txtClearBrokerId->setFocus(); });
    connect(txtClearBrokerId, &QLineEdit::returnPressed, this, [this] { txtRef->setFocus(); });
    // Stops at the first usable button, with buy ahead of sell. Once the sell side is chosen the
    // buy button is hidden, so the focus lands on sell. Enter only moves the focus here and sends
    // nothing.
    connect(txtRef, &QLineEdit::returnPressed, this, [this] {
        for (QPushButton* button : {btnBuy, btnSell})
            if (button->isEnabled() && button->isVisibleTo(this)) {
                button->setFocus();
                return;
            }
    });
}

// Makes the code the held product and points the depth grid and the price subscription at it. If
// TakeHeldProduct declines, it returns false and both stay as they were, so the caller can skip
// its own follow-up.
bool TfrmOrderCustom3::FollowProduct(const std::string& code, bool scrollDepth)
{
    if (!TakeHeldProduct(product_, code, txtProdCode))
        return false;
    depth_->SetProduct(product_);
    depth_->Refresh();
    if (scrollDepth)
        depth_->ScrollToTop();
    // An empty product still goes to the grid, but there is nothing to subscribe to.
    if (!product_.empty())
        SubscribePrice(product_.c_str(), kPriceKindFull);
    return true;
}

// Clears the ticket after an order has gone out. False means that the keep setting is on and
// nothing was touched. True comes back even when the reset option is off and the fields stay, so
// it does not tell that they are empty.
bool TfrmOrderCustom3::ClearSentFields(int32_t conditionCount)
{
    if (chkKeepAll->isChecked())
        return false;
    if (OrderRequest.ResetAfterSend) {
        // With no conditions in the list, -1 selects nothing.
        cboCond->setCurrentIndex(conditionCount > 0 ? 0 : -1);
        // The account goes only if it is unlocked, the user is an administrator and the option
        // asks for it. Anyone else keeps the account for the next order.
        if (!chkLockAccNo->isChecked() && HasRight(Right::Administrator) && OrderRequest.ResetAccNoAfterSend)
            cboAccNo->setCurrentText({});
        // Only the text is cleared; product_ keeps its value.
        if (!chkLockId->isChecked())
            txtProdCode->clear();
        txtPrice->clear();
        txtQty->clear();
    }
    return true;
}

// Runs a full reset and then puts back whatever is locked. All four values are copied beforehand
// because the reset may change the fields, the boxes and product_ itself.
void TfrmOrderCustom3::ResetKeepingLocks(const std::function<void()>& reset,
                                         const std::function<void(const std::string&)>& takeProduct,
                                         bool clearUnlocked)
{
    const QString account = cboAccNo->currentText();
    const std::string product = product_;
    const bool lockAccount = chkLockAccNo->isChecked();
    const bool lockProduct = chkLockId->isChecked();
    reset();
    if (lockAccount)
        cboAccNo->setCurrentText(account);
    // The locked product goes through takeProduct and not just into the field, so whatever depends
    // on it is set up again as well.
    if (lockProduct)
        takeProduct(product);
    else if (clearUnlocked)
        txtProdCode->clear();
    // The lock boxes are restored last, since the reset may have unticked them.
    chkLockAccNo->setChecked(lockAccount);
    chkLockId->setChecked(lockProduct);
}

// The plus and minus signs appear on the buttons only while those keys work in AnswerTicketKey.
// Call it again after a change of that option or of the language.
void TfrmOrderCustom3::ShowSideCaptions()
{
    const bool keys = WindowOptions.BuySellHotKey;
    btnBuy->setText(keys ? LangText(txt::BuyUpper) + QStringLiteral("(+)") : LangText(txt::BuyUpper));
    btnSell->setText(keys ? LangText(txt::SellUpper) + QStringLiteral("(-)") : LangText(txt::SellUpper));
    lblEscBuy->setText(LangText(txt::EscToUnlockSell));
    lblEscSell->setText(LangText(txt::EscToUnlockBuy));
}

// Changes only the keep box, the menu items and the lock caption. A price or key panel that is
// already open is not closed here.
void TfrmOrderCustom3::ShowSimpleModeControls(bool simple)
{
    chkKeepAll->setVisible(!simple);
    mnuShowPriceDepth->setVisible(!simple);
    mnuShowQtyKeys->setVisible(!simple && HasRight(Right::QtyKeys));
    chkLockAccNo->setText(simple ? QString() : LangText(txt::Lock));
    mnuSimpleMode->setChecked(simple);
}

// Writes the settings that LoadTicketFields and LoadTicketPanels read back, so the key names must
// match theirs. Everything is written regardless of rights or locks; the conditions are applied on
// loading.
void TfrmOrderCustom3::SaveTicketDesktop(TRegIniFile& file, const std::string& section)
{
    SaveFormPlace(*this, file, section);
    file.WriteBool(section, "LockId", chkLockId->isChecked());
    file.WriteBool(section, "ShowPrice", showPrice_);
    file.WriteString(section, "Product", txtProdCode->text().toStdString());
    file.WriteBool(section, "LockAccNo", chkLockAccNo->isChecked());
    file.WriteString(section, "AccNo", cboAccNo->currentText().toStdString());
    file.WriteBool(section, "KeepAll", chkKeepAll->isChecked());
    file.WriteInteger(section, "ValidType", cboValidType->currentIndex());
    file.WriteBool(section, "ShowQtyKeys", showQtyKeys_);
    qtyKeys_.SaveSettings(file, section);
    file.WriteBool(section, "SimpleMode", SimpleMode());
}

// Each value falls back to what the ticket has now, so a section without that entry changes
// nothing. The lists must already be filled, because the validity index is limited to their size.
void TfrmOrderCustom3::LoadTicketFields(TRegIniFile& file, const std::string& section)
{
    // Comes before the price panel, whose layout keeps the restored width but works out the height
    // again from the open panels.
    LoadFormPlace(*this, file, section);
    chkLockId->setChecked(file.ReadBool(section, "LockId", chkLockId->isChecked()));
    ShowPricePanel(file.ReadBool(section, "ShowPrice", showPrice_));
    // Restores the text only. The product still has to be taken before prices and depth follow it.
    txtProdCode->setText(FromUtf8(file.ReadString(section, "Product", txtProdCode->text().toStdString())));
    chkLockAccNo->setChecked(file.ReadBool(section, "LockAccNo", chkLockAccNo->isChecked()));
    // Only an administrator's own login takes a saved account back.
    if (chkLockAccNo->isChecked() && HasRight(Right::Administrator) && !AccessedAsAE)
        cboAccNo->setCurrentText(
            FromUtf8(file.ReadString(section, "AccNo", cboAccNo->currentText().toStdString())));
    chkKeepAll->setChecked(file.ReadBool(section, "KeepAll", chkKeepAll->isChecked()));
    // The validity is always saved but only used when the settings are to be kept. An index of 7
    // in a list of four selects item 3.
    if (chkKeepAll->isChecked()) {
        const int valid = file.ReadInteger(section, "ValidType", cboValidType->currentIndex());
        cboValidType->setCurrentIndex(std::min(valid, cboValidType->count() - 1));
    }
}

// Restores the lower panels and the mode as a separate step from the fields. The key captions are
// redrawn after their settings are read, and simple mode comes last so that it meets the panels
// already in their saved state.
void TfrmOrderCustom3::LoadTicketPanels(TRegIniFile& file, const std::string& section)
{
    ShowQtyKeys(file.ReadBool(section, "ShowQtyKeys", showQtyKeys_));
    qtyKeys_.LoadSettings(file, section);
    ShowQtyCaptions();
    SetSimpleMode(file.ReadBool(section, "SimpleMode", false), true);
}
