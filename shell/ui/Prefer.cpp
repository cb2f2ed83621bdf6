/*
 * Builds and runs the modal preference dialog: one page of its own plus the pages that
 * installations have registered through a signal. The constructor creates the controls without
 * captions and wires them. Each showing then works out the user's rights, sets the texts and loads
 * the stored values, in that order, because the later steps read the rights. OK turns the controls
 * back into a value set, has it and the shown pages checked, and stores and saves only when
 * nothing failed. The closing part supplies the small host objects through which the preference
 * logic reaches windows, the disclaimer and the trade link.
 */
#include "shell/ui/Prefer.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Options.h"
#include "core/Signal.h"
#include "core/Textids.h"
#include "links/Clicall.h"
#include "links/Replymsg.h"
#include "links/Tcclink.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Dialogs.h"
#include "services/Shareddlgs.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Mainwin.h"

using namespace qm::gui;

namespace {

const char* const kHelpPage = "help=09010000";

// No validator is attached, so the box accepts any text. What was typed stays a string until
// ValidatePrefer judges it on OK.
QLineEdit* NumberEdit(QWidget* parent, int width = 60)
{
    auto* edit = new QLineEdit(parent);
    edit->setFixedWidth(width);
    return edit;
}

// QLabel by default guesses whether its text is rich text. Fixing the format to plain text makes a
// caption that contains markup characters appear exactly as written.
QLabel* PlainLabel(QWidget* parent, const QString& text = {})
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

void SetShown(QWidget* widget, bool shown)
{
    widget->setVisible(shown);
}

// Joins the translated text and the limit with nothing between them, so any space or colon must
// come from the text: "Max: " with a limit of 60 would give "Max: 60". The buffer holds 119 bytes
// of UTF-8 and the terminator, and snprintf cuts whatever is longer.
QString MaxIdleText()
{
    char text[120];
    std::snprintf(text, sizeof text, "%s%d", LangText(txt::PreferenceMax).toUtf8().constData(),
                  kMaxIdleTimeMin);
    return QString::fromUtf8(text);
}

using PageMaker = std::function<std::unique_ptr<TPreferPage>()>;

// The folders' pages as the installations standing now bring them: their
// order, and each page's maker from the newest registration of its name.
class TPreferPageList {
  public:
    // The table is used for ordering alone, so the step it is given does nothing. Assigning
    // through the index replaces an earlier maker of the same name, which is how the last listener
    // to run wins.
    void Add(const std::string& name, const qm::TStepPlace& place, const PageMaker& make)
    {
        (void)order_.Add(name, place, [] {});
        makers_[name] = make;
    }
    const qm::TStepTable& Order() const { return order_; }
    // Builds a new page on every call. A name that was never added makes at() throw
    // std::out_of_range, so callers take their names from Order().
    std::unique_ptr<TPreferPage> Make(const std::string& name) const { return makers_.at(name)(); }

  private:
    qm::TStepTable order_{"preference pages"};
    std::map<std::string, PageMaker, std::less<>> makers_;
};

// Each registration adds its page to the list being gathered; its
// connection belongs to the installation that made it. Listeners run in
// the order they connected, so the newest registration's maker is kept.
qm::Signal<void(TPreferPageList&)> PreferPagesGathered;

// Starts from an empty list each time and lets every connected registration fill it during Emit.
// Nothing is cached, so a registration whose installation has gone is missing from the next list.
TPreferPageList GatherPreferPages()
{
    TPreferPageList pages;
    PreferPagesGathered.Emit(pages);
    return pages;
}

} // namespace

// Only stores the registration; no page is made here. The captured values stay constant inside the
// listener and are copied into each list, because the same registration is gathered again for
// every order check, name query and new dialog.
void AddPreferPage(qm::Installation& program, std::string name, qm::TStepPlace place,
                   std::function<std::unique_ptr<TPreferPage>()> make)
{
    program.Connect(PreferPagesGathered,
                    [name = std::move(name), place = std::move(place),
                     make = std::move(make)](TPreferPageList& pages) { pages.Add(name, place, make); });
}

// Gathers the registrations and checks their order without calling a maker, so it needs no dialog
// and creates no widgets.
void CheckPreferPages()
{
    GatherPreferPages().Order().Check();
}

std::vector<std::string> PreferPageNames()
{
    return GatherPreferPages().Order().Names();
}

// The order matters: the tab control must exist before pages are added to it, and ConnectHandlers
// comes last because it uses control pointers that BuildGeneralPage and the button block assign.
// Captions stay empty until ApplyLanguage runs at showing.
TfrmPrefer::TfrmPrefer(QWidget* owner)
    : Form({.style = FormStyle::Dialog,
            .border = BorderStyle::Single,
            .position = FormPosition::MainFormCenter,
            .systemMenuOnly = true},
           owner)
{
    auto* layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    layout->addWidget(PageControl1);
    BuildGeneralPage();
    AddFolderPages();

    auto* buttons = new QHBoxLayout;
    btnHelp = new QPushButton(this);
    btnOK = new QPushButton(this);
    btnCancel = new QPushButton(this);
    buttons->addWidget(btnHelp);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    SetDefaultButton(btnOK);
    SetCancelButton(btnCancel);
    // Only Cancel gets a fixed modal result. OK has none, because btnOKClick must be able to keep
    // the dialog open when a check fails.
    SetButtonResult(btnCancel, mrCancel);
    ConnectHandlers();
}

// Creates the controls and places them in a two-column grid. Rows 0 to 2 hold the click, idle and
// depth groups on the left, with the alert group beside all three; rows 3 and 4 pair the order
// groups and the remaining boxes; row 5 spans both columns. Every control made here needs its
// counterpart in ApplyLanguage, ShowValues and ControlValues where it has a text or a value.
void TfrmPrefer::BuildGeneralPage()
{
    // Made without a parent because addTab hands the widget to the tab control, which then owns
    // it.
    tabGeneral = new QWidget;
    PageControl1->addTab(tabGeneral, QString());
    auto* page = new QGridLayout(tabGeneral);

    rgpClickMethod = new QGroupBox(tabGeneral);
    auto* clicks = new QVBoxLayout(rgpClickMethod);
    rbSingleClick = new QRadioButton(rgpClickMethod);
    rbDoubleClick = new QRadioButton(rgpClickMethod);
    clicks->addWidget(rbSingleClick);
    clicks->addWidget(rbDoubleClick);
    page->addWidget(rgpClickMethod, 0, 0);

    grpIdleTime = new QGroupBox(tabGeneral);
    auto* idle = new QGridLayout(grpIdleTime);
    chkCheckIdle = new QCheckBox(grpIdleTime);
    lblIdleTime = PlainLabel(grpIdleTime);
    txtIdleTimeMin = NumberEdit(grpIdleTime);
    pnlMaxIdleTime = PlainLabel(grpIdleTime);
    // This label is a hint that appears while the idle time is being edited, so it starts hidden.
    pnlMaxIdleTime->hide();
    idle->addWidget(chkCheckIdle, 0, 0, 1, 2);
    idle->addWidget(lblIdleTime, 1, 0);
    idle->addWidget(txtIdleTimeMin, 1, 1);
    idle->addWidget(pnlMaxIdleTime, 2, 0, 1, 2);
    page->addWidget(grpIdleTime, 1, 0);

    grpLongDepth = new QGroupBox(tabGeneral);
    auto* depth = new QGridLayout(grpLongDepth);
    lblLPLevel1 = PlainLabel(grpLongDepth);
    txtLPLevel1 = NumberEdit(grpLongDepth);
    lblLPLevel2 = PlainLabel(grpLongDepth);
    txtLPLevel2 = NumberEdit(grpLongDepth);
    lblMaxLongDepth = PlainLabel(grpLongDepth);
    txtMaxLongDepth = NumberEdit(grpLongDepth);
    depth->addWidget(lblLPLevel1, 0, 0);
    depth->addWidget(txtLPLevel1, 0, 1);
    depth->addWidget(lblLPLevel2, 1, 0);
    depth->addWidget(txtLPLevel2, 1, 1);
    depth->addWidget(lblMaxLongDepth, 2, 0);
    depth->addWidget(txtMaxLongDepth, 2, 1);
    page->addWidget(grpLongDepth, 2, 0);

    grpAlert = new QGroupBox(tabGeneral);
    auto* alert = new QGridLayout(grpAlert);
    lblAlertText = PlainLabel(grpAlert);
    lblAlertSound = PlainLabel(grpAlert);
    lblAlertMsg = PlainLabel(grpAlert);
    alert->addWidget(lblAlertText, 0, 1);
    alert->addWidget(lblAlertSound, 0, 2);
    alert->addWidget(lblAlertMsg, 0, 3);
    int row = 1;
    // Adds one line to the alert table and moves on to the next row. The label comes by reference
    // and the boxes by pointer to the member, so that a null pointer can mean "no such box" and
    // leave that cell empty. For example, the fourth call fills row 4 with boxes in columns 1, 2
    // and 3, while the sixth puts a single box in column 2 of row 6, under the sound heading.
    const auto alertRow = [&](QLabel*& label, QCheckBox** text, QCheckBox** sound, QCheckBox** message) {
        label = PlainLabel(grpAlert);
        alert->addWidget(label, row, 0);
        // Column 0 belongs to the label, so the boxes start at 1, matching the headings placed in
        // row 0. Only the first pair spells out its type; the others take it over.
        for (auto [box, column] : {std::pair{text, 1}, {sound, 2}, {message, 3}})
            if (box) {
                *box = new QCheckBox(grpAlert);
                alert->addWidget(*box, row, column);
            }
        ++row;
    };
    alertRow(lblOrderConfirm, &chkOrderConfirm, &chkOrderConfirmSound, nullptr);
    alertRow(lblReqDoneAlert, &chkReqDoneAlert, &chkReqDoneSound, nullptr);
    alertRow(lblReqErrorAlert, &chkReqErrorAlert, &chkReqErrorSound, nullptr);
    alertRow(lblTradeAlert, &chkTradeAlert, &chkTradeSound, &chkTradeSaveMsg);
    alertRow(lblAlertSystemTime, &chkAlertSystemTime, nullptr, nullptr);
    alertRow(lblNewApprovalAlert, nullptr, &chkNewApprovalSound, nullptr);
    alertRow(lblAlertShortSell, &chkAlertShortSell, nullptr, nullptr);
    alertRow(lblAlertCrossOrder, &chkAlertCrossOrder, nullptr, nullptr);
    // Spans three rows so that the alert table stands beside the three groups in the left column.
    page->addWidget(grpAlert, 0, 1, 3, 1);

    grpOrderReq = new QGroupBox(tabGeneral);
    auto* request = new QGridLayout(grpOrderReq);
    lblOrderPriceDev = PlainLabel(grpOrderReq);
    txtOrderPriceDev = NumberEdit(grpOrderReq);
    btnMoreProdDev = new QPushButton(grpOrderReq);
    lblMaxOrderQty = PlainLabel(grpOrderReq);
    txtMaxOrderQty = NumberEdit(grpOrderReq);
    lblMaxSnapQty = PlainLabel(grpOrderReq);
    txtMaxSnapQty = NumberEdit(grpOrderReq);
    chkSnapQtyByMax = new QCheckBox(grpOrderReq);
    lblMaxOrderValue = PlainLabel(grpOrderReq);
    txtMaxOrderValue = NumberEdit(grpOrderReq, 100);
    lblMaxTicks = PlainLabel(grpOrderReq);
    txtOrderJoinHisTicks = NumberEdit(grpOrderReq);
    lblValRange = PlainLabel(grpOrderReq, QStringLiteral("[+ , -]"));
    lblResetAfterSend = PlainLabel(grpOrderReq);
    chkResetAfterSend = new QCheckBox(grpOrderReq);
    // This label is just the opening bracket. ApplyLanguage ends the text of chkAccNoClear with
    // the closing one, so the two must be shown or hidden together.
    lblAccNo = PlainLabel(grpOrderReq, QStringLiteral("("));
    chkAccNoClear = new QCheckBox(grpOrderReq);
    request->addWidget(lblOrderPriceDev, 0, 0);
    request->addWidget(txtOrderPriceDev, 0, 1);
    request->addWidget(btnMoreProdDev, 0, 2);
    request->addWidget(lblMaxOrderQty, 1, 0);
    request->addWidget(txtMaxOrderQty, 1, 1);
    request->addWidget(lblMaxSnapQty, 2, 0);
    request->addWidget(txtMaxSnapQty, 2, 1);
    request->addWidget(chkSnapQtyByMax, 2, 2);
    request->addWidget(lblMaxOrderValue, 3, 0);
    request->addWidget(txtMaxOrderValue, 3, 1, 1, 2);
    request->addWidget(lblMaxTicks, 4, 0);
    request->addWidget(txtOrderJoinHisTicks, 4, 1);
    request->addWidget(lblValRange, 4, 2);
    auto* reset = new QHBoxLayout;
    reset->addWidget(chkResetAfterSend);
    reset->addWidget(lblAccNo);
    reset->addWidget(chkAccNoClear);
    reset->addStretch();
    request->addWidget(lblResetAfterSend, 5, 0);
    request->addLayout(reset, 5, 1, 1, 2);
    page->addWidget(grpOrderReq, 3, 0);

    grpOrder = new QGroupBox(tabGeneral);
    auto* order = new QGridLayout(grpOrder);
    chkBuySellHotKey = new QCheckBox(grpOrder);
    chkPriceWheel = new QCheckBox(grpOrder);
    chkClosePosMarprc = new QCheckBox(grpOrder);
    chkChgOrdSAPrice = new QCheckBox(grpOrder);
    chkCursorActivate = new QCheckBox(grpOrder);
    chkPosPasNetQty = new QCheckBox(grpOrder);
    order->addWidget(chkBuySellHotKey, 0, 0);
    order->addWidget(chkPriceWheel, 0, 1);
    order->addWidget(chkClosePosMarprc, 1, 0);
    order->addWidget(chkChgOrdSAPrice, 1, 1);
    order->addWidget(chkCursorActivate, 2, 0);
    order->addWidget(chkPosPasNetQty, 2, 1);
    page->addWidget(grpOrder, 3, 1);

    auto* others = new QVBoxLayout;
    chkHideStockAvgPrc = new QCheckBox(tabGeneral);
    chkWebPriceNewWin = new QCheckBox(tabGeneral);
    grpPos = new QGroupBox(tabGeneral);
    auto* pos = new QVBoxLayout(grpPos);
    chkShowExpiryDate = new QCheckBox(grpPos);
    pos->addWidget(chkShowExpiryDate);
    others->addWidget(chkHideStockAvgPrc);
    others->addWidget(chkWebPriceNewWin);
    others->addWidget(grpPos);
    page->addLayout(others, 4, 1);

    grpAdvanceOrder = new QGroupBox(tabGeneral);
    auto* advance = new QHBoxLayout(grpAdvanceOrder);
    chkOneKeyClose = new QCheckBox(grpAdvanceOrder);
    lblOneKeyDef = PlainLabel(grpAdvanceOrder);
    txtOneKeyTickes = NumberEdit(grpAdvanceOrder);
    advance->addWidget(chkOneKeyClose);
    advance->addWidget(lblOneKeyDef);
    advance->addWidget(txtOneKeyTickes);
    page->addWidget(grpAdvanceOrder, 4, 0);

    auto* bottom = new QHBoxLayout;
    chkStrategySync = new QCheckBox(tabGeneral);
    lblReloginIntv = PlainLabel(tabGeneral);
    txtReloginIntv = NumberEdit(tabGeneral);
    bottom->addWidget(chkStrategySync);
    bottom->addStretch();
    bottom->addWidget(lblReloginIntv);
    bottom->addWidget(txtReloginIntv);
    page->addLayout(bottom, 5, 0, 1, 2);
}

// Makes one page for each registered name, in table order, whether or not the user may see it;
// LoadValues decides that at showing. Pages registered after this point do not appear in this
// dialog object.
void TfrmPrefer::AddFolderPages()
{
    // Kept in a named variable because the loop needs the list twice: for the names it walks and
    // for the makers it calls.
    const TPreferPageList folders = GatherPreferPages();
    for (const std::string& name : folders.Order().Names()) {
        std::unique_ptr<TPreferPage> page = folders.Make(name);
        PageControl1->addTab(page->Widget(), QString());
        // The tab control has taken the widget, while the page object stays owned here. On
        // destruction the members go before the QWidget base deletes its children, so a page
        // object is destroyed before the tab control is.
        pages_.push_back({name, std::move(page)});
    }
}

// Finds a page whether or not it is shown. The pointer is borrowed: the dialog keeps ownership,
// and the page ends with it.
TPreferPage* TfrmPrefer::Page(std::string_view name) const
{
    for (const FolderPage& folder : pages_)
        if (folder.name == name)
            return folder.page.get();
    return nullptr;
}

void TfrmPrefer::ConnectHandlers()
{
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnHelp, &QPushButton::clicked, this, [] {
        // The button is hidden at showing when no opener is installed. The test is repeated at the
        // click because the seam's state is read at that moment.
        if (PreferWebHelp.Installed())
            PreferWebHelp->Open(kHelpPage);
    });
    connect(btnMoreProdDev, &QPushButton::clicked, this, [] {
        if (PreferPriceDeviationTable.Installed())
            PreferPriceDeviationTable->Open();
    });
    // The sound boxes let the user hear the sound they switch on.
    for (auto [box, sound] : {std::pair{chkOrderConfirmSound, sndConfirm},
                              {chkReqDoneSound, sndAccepted},
                              {chkReqErrorSound, sndError},
                              {chkTradeSound, sndTrade},
                              {chkNewApprovalSound, sndNewApproval}})
        connect(box, &QCheckBox::clicked, this, [sound = sound](bool checked) {
            // The signal used is clicked, which Qt sends for a user's click but not for
            // setChecked, so loading the stored values plays nothing. Switching a sound off is
            // silent too.
            if (checked)
                ReplyMsgHost->PlaySound(sound);
        });
    // Unlike clicked, toggled also fires when the program changes the box, but only when its state
    // really changes. LoadValues therefore sets the enabled state once itself.
    connect(chkOneKeyClose, &QCheckBox::toggled, txtOneKeyTickes, &QLineEdit::setEnabled);
    // textEdited reports the user's typing only, so filling the box from the options does not run
    // the check.
    connect(txtIdleTimeMin, &QLineEdit::textEdited, this, [this] { txtIdleTimeMinChange(); });
    // Moving the cursor brings up the hint, and so does a setText that shifts the cursor. That is
    // why LoadValues hides the hint again after filling the box.
    connect(txtIdleTimeMin, &QLineEdit::cursorPositionChanged, pnlMaxIdleTime, &QLabel::show);
    connect(txtIdleTimeMin, &QLineEdit::editingFinished, pnlMaxIdleTime, &QLabel::hide);
}

// Gives mrOk only after btnOKClick has stored and saved the values; the Cancel button gives
// mrCancel.
int TfrmPrefer::Execute()
{
    return ShowModal();
}

// Rights come first because ArrangeLayout, called from ApplyLanguage, and LoadValues both read
// rights_.
void TfrmPrefer::FormShow()
{
    ApplyRights();
    ApplyLanguage();
    LoadValues();
}

// Works out rights_ afresh and applies them to the General page. It runs twice per showing, before
// the texts and again after the values, so it must give the same result when repeated.
void TfrmPrefer::ApplyRights()
{
    // An unset hook counts as "not a single window"; testing it first avoids calling an empty
    // function.
    const bool single = MainWindowHooks().isSingleWindow && MainWindowHooks().isSingleWindow();
    rights_ = PreferRights(single);
    const TPreferRights& r = rights_;
    SetShown(chkWebPriceNewWin, r.webPriceNewWinVisible);
    SetShown(chkNewApprovalSound, r.newApprovalVisible);
    SetShown(lblNewApprovalAlert, r.newApprovalVisible);
    SetShown(chkTradeSaveMsg, r.tradeSaveMsgVisible);
    SetShown(lblAlertMsg, r.tradeSaveMsgVisible);
    SetShown(chkHideStockAvgPrc, r.hideStockAvgVisible);
    SetShown(lblAlertShortSell, r.shortSellVisible);
    SetShown(chkAlertShortSell, r.shortSellVisible);
    SetShown(chkStrategySync, r.strategySyncVisible);
    chkBuySellHotKey->setEnabled(r.buySellHotKeyEnabled);
    chkWebPriceNewWin->setEnabled(r.webPriceNewWinEnabled);
    chkHideStockAvgPrc->setEnabled(r.hideStockAvgEnabled);
    grpLongDepth->setEnabled(r.longDepthEnabled);
    SetShown(lblAlertCrossOrder, r.crossOrderVisible);
    SetShown(chkAlertCrossOrder, r.crossOrderVisible);
    SetShown(chkCursorActivate, r.cursorActivateVisible);
    // This box stays hidden whatever the rights are. Its value still passes through ShowValues and
    // ControlValues, so the user's stored setting is carried along unchanged.
    SetShown(chkClosePosMarprc, false);
    SetShown(lblAccNo, r.accNoClearVisible);
    SetShown(chkAccNoClear, r.accNoClearVisible);
    grpAdvanceOrder->setEnabled(r.advanceOrderEnabled);
    grpOrder->setEnabled(r.orderGroupEnabled);
    chkReqErrorAlert->setEnabled(r.reqErrorAlertEnabled);
    chkReqErrorSound->setEnabled(r.reqErrorSoundEnabled);
    // Where the user may not change the error sound, the box is forced on. ShowValues can
    // overwrite this with the stored value, which is why LoadValues applies the rights once more
    // at its end.
    if (!r.reqErrorSoundEnabled)
        chkReqErrorSound->setChecked(true);
}

// Runs at every showing and sets the texts anew, so the dialog follows the language current at
// that moment.
void TfrmPrefer::ApplyLanguage()
{
    SetCaption(LangText(txt::GeneralPreferenceTitle));
    rgpClickMethod->setTitle(LangText(txt::ClickMethod));
    rbSingleClick->setText(LangText(txt::SingleClick));
    rbDoubleClick->setText(LangText(txt::DoubleClick));
    chkCheckIdle->setText(LangText(txt::PreferenceInactiveTimeout));
    lblIdleTime->setText(LangText(txt::IntervalMin));
    pnlMaxIdleTime->setText(MaxIdleText());
    grpIdleTime->setTitle(QString());
    grpAlert->setTitle(LangText(txt::Alert));
    lblOrderConfirm->setText(LangText(txt::OrderConfirm));
    lblReqDoneAlert->setText(LangText(txt::ReqAcceptedAlert));
    lblReqErrorAlert->setText(LangText(txt::RequestErrorAlert));
    lblTradeAlert->setText(LangText(txt::TradeAlert));
    lblNewApprovalAlert->setText(LangText(txt::NewApprovalAlert));
    lblAlertSystemTime->setText(LangText(txt::TimeCorrectionAlert));
    grpOrderReq->setTitle(LangText(txt::OrderRequest));
    lblOrderPriceDev->setText(LangText(txt::MaxPriceDeviation));
    lblMaxOrderValue->setText(LangText(txt::MaxOrderValue));
    lblMaxOrderQty->setText(LangText(txt::MaxQuantityLot));
    lblMaxSnapQty->setText(LangText(txt::DefaultQuantityLot));
    chkSnapQtyByMax->setText(LangText(txt::PreferenceAuto));
    lblResetAfterSend->setText(LangText(txt::ResetAfterSend));
    btnMoreProdDev->setText(LangText(txt::PreferenceMore));
    lblMaxTicks->setText(LangText(txt::HitJoinValRange));
    grpLongDepth->setTitle(LangText(txt::PreferenceLongPriceDepth));
    lblLPLevel1->setText(LangText(txt::Level1));
    lblLPLevel2->setText(LangText(txt::Level2));
    lblMaxLongDepth->setText(LangText(txt::MaxDepth));
    lblAlertText->setText(LangText(txt::Text));
    lblAlertSound->setText(LangText(txt::Sound));
    lblAlertMsg->setText(LangText(txt::Msg));
    chkBuySellHotKey->setText(LangText(txt::BuySellHotKey));
    chkWebPriceNewWin->setText(LangText(txt::WebPriceUseNewWindow));
    chkPriceWheel->setText(LangText(txt::MouseWheelChgPriceQty));
    chkHideStockAvgPrc->setText(LangText(txt::HideStockAveragePrice));
    lblReloginIntv->setText(LangText(txt::ReloginIntervalSec));
    chkCursorActivate->setText(LangText(txt::CursorToActivateOrderBox));
    btnOK->setText(LangText(txt::Ok));
    btnCancel->setText(LangText(txt::Cancel));
    btnHelp->setText(LangText(txt::Help));
    PageControl1->setTabText(PageControl1->indexOf(tabGeneral), LangText(txt::General));
    // Each page translates its own controls and returns its tab caption. Hidden pages are
    // included, and the tab is looked up by widget, so no position is assumed.
    for (FolderPage& folder : pages_)
        PageControl1->setTabText(PageControl1->indexOf(folder.page->Widget()), folder.page->ApplyLanguage());
    chkAccNoClear->setText(LangText(txt::AccountControlAccount) + QStringLiteral(")"));
    lblAlertShortSell->setText(LangText(txt::ShortSellAlert));
    lblAlertCrossOrder->setText(LangText(txt::CrossOrderAlert));
    grpAdvanceOrder->setTitle(LangText(txt::ClosePositionOrder));
    chkOneKeyClose->setText(LangText(txt::EnableAccInfoOneKeyClose));
    lblOneKeyDef->setText(LangText(txt::DefaultHitTick));
    chkClosePosMarprc->setText(LangText(txt::ClosePosMarketPrice));
    chkChgOrdSAPrice->setText(LangText(txt::ChgOrderSelectAllPrice));
    chkPosPasNetQty->setText(LangText(txt::PosPasteNetQty));
    grpOrder->setTitle(LangText(txt::PreferenceOrder));
    grpPos->setTitle(LangText(txt::PreferencePosition));
    chkShowExpiryDate->setText(LangText(txt::ShowProductExpityDate));
    chkStrategySync->setText(LangText(txt::AllStrategiesCheckPosSync));
    // Must stay last: adjustSize measures the controls with their new texts.
    ArrangeLayout();
}

// The close-position order group shows with its right; the layout takes
// the room it leaves.
void TfrmPrefer::ArrangeLayout()
{
    SetShown(grpAdvanceOrder, rights_.advanceOrderVisible);
    // Seams may be filled or emptied between showings, so the buttons are decided here and not in
    // the constructor.
    SetShown(btnHelp, PreferWebHelp.Installed());
    SetShown(btnMoreProdDev, PreferPriceDeviationTable.Installed());
    adjustSize();
}

// Decides which pages are shown, then fills the controls. The steps after ShowValues correct side
// effects of filling them, so they must follow it.
void TfrmPrefer::LoadValues()
{
    PageControl1->setCurrentWidget(tabGeneral);
    for (FolderPage& folder : pages_) {
        // The answer is kept for the whole showing. Validate and StoreValues use this flag and do
        // not ask the page again, so exactly the pages loaded here are checked and stored.
        folder.shown = folder.page->Shown();
        PageControl1->setTabVisible(PageControl1->indexOf(folder.page->Widget()), folder.shown);
        if (folder.shown)
            folder.page->Load();
    }
    SetShown(txtMaxOrderValue, rights_.maxOrderValueVisible);
    SetShown(lblMaxOrderValue, rights_.maxOrderValueVisible);
    ShowValues(LoadPreferValues(rights_));
    // A new check box is off and a new edit box is enabled. If the stored value is also off,
    // toggled never fires, and without this line the tick box would stay editable.
    txtOneKeyTickes->setEnabled(chkOneKeyClose->isChecked());
    // Filling the idle time, say with "30", moves the cursor from 0 to 2 and so shows the hint;
    // this hides it before the user has touched the box.
    pnlMaxIdleTime->hide();
    // Restores the forced error sound that ShowValues may have just switched off.
    ApplyRights();
}

// The counterpart of ControlValues: a field added to one must be added to the other, or an edit is
// lost or a stored value replaced by a blank. A click method other than 0 or 1 leaves both radio
// buttons as they are.
void TfrmPrefer::ShowValues(const TPreferValues& v)
{
    if (v.clickMethodItem == 0)
        rbSingleClick->setChecked(true);
    else if (v.clickMethodItem == 1)
        rbDoubleClick->setChecked(true);
    chkCheckIdle->setChecked(v.checkIdle);
    txtIdleTimeMin->setText(QString::fromStdString(v.idleTimeMin));
    chkOrderConfirm->setChecked(v.orderConfirm);
    chkReqDoneAlert->setChecked(v.reqDoneAlert);
    chkReqDoneSound->setChecked(v.reqDoneSound);
    chkReqErrorAlert->setChecked(v.reqErrorAlert);
    chkReqErrorSound->setChecked(v.reqErrorSound);
    chkTradeAlert->setChecked(v.tradeAlert);
    chkTradeSound->setChecked(v.tradeSound);
    chkTradeSaveMsg->setChecked(v.tradeSaveMsg);
    chkOrderConfirmSound->setChecked(v.orderConfirmSound);
    chkNewApprovalSound->setChecked(v.newApprovalSound);
    chkAlertSystemTime->setChecked(v.alertSystemTime);
    chkAlertShortSell->setChecked(v.alertShortSell);
    chkAlertCrossOrder->setChecked(v.alertCrossOrder);
    chkBuySellHotKey->setChecked(v.buySellHotKey);
    chkPriceWheel->setChecked(v.priceWheel);
    chkCursorActivate->setChecked(v.cursorActivate);
    chkWebPriceNewWin->setChecked(v.webPriceNewWin);
    chkHideStockAvgPrc->setChecked(v.hideStockAvgPrc);
    chkClosePosMarprc->setChecked(v.closePosMarprc);
    chkChgOrdSAPrice->setChecked(v.chgOrdSAPrice);
    chkPosPasNetQty->setChecked(v.posPasNetQty);
    chkShowExpiryDate->setChecked(v.showExpiryDate);
    chkStrategySync->setChecked(v.strategySync);
    txtReloginIntv->setText(QString::fromStdString(v.reloginIntv));
    txtOrderPriceDev->setText(QString::fromStdString(v.orderPriceDev));
    txtMaxOrderQty->setText(QString::fromStdString(v.maxOrderQty));
    txtMaxSnapQty->setText(QString::fromStdString(v.maxSnapQty));
    txtOrderJoinHisTicks->setText(QString::fromStdString(v.orderJoinHisTicks));
    chkSnapQtyByMax->setChecked(v.snapQtyByMax);
    chkResetAfterSend->setChecked(v.resetAfterSend);
    chkAccNoClear->setChecked(v.accNoClear);
    // Without the right, the hidden box keeps its former text. ControlValues reads it all the
    // same, so the rights are passed along with the values when they are checked and stored.
    if (rights_.maxOrderValueVisible)
        txtMaxOrderValue->setText(QString::fromStdString(v.maxOrderValue));
    txtLPLevel1->setText(QString::fromStdString(v.lpLevel1));
    txtLPLevel2->setText(QString::fromStdString(v.lpLevel2));
    txtMaxLongDepth->setText(QString::fromStdString(v.maxLongDepth));
    chkOneKeyClose->setChecked(v.oneKeyClose);
    txtOneKeyTickes->setText(QString::fromStdString(v.oneKeyTicks));
}

// Takes a snapshot of the General page, including hidden and disabled controls. Numbers are left
// as typed, with no conversion or trimming, so that ValidatePrefer sees what the user entered.
TPreferValues TfrmPrefer::ControlValues() const
{
    const auto text = [](const QLineEdit* edit) { return edit->text().toStdString(); };
    TPreferValues v;
    // Gives 0 for single click, 1 for double click and -1 when neither button is chosen, which
    // happens when the stored value matched neither.
    v.clickMethodItem = rbSingleClick->isChecked() ? 0 : rbDoubleClick->isChecked() ? 1 : -1;
    v.checkIdle = chkCheckIdle->isChecked();
    v.idleTimeMin = text(txtIdleTimeMin);
    v.reloginIntv = text(txtReloginIntv);
    v.orderConfirm = chkOrderConfirm->isChecked();
    v.orderConfirmSound = chkOrderConfirmSound->isChecked();
    v.reqDoneAlert = chkReqDoneAlert->isChecked();
    v.reqDoneSound = chkReqDoneSound->isChecked();
    v.reqErrorAlert = chkReqErrorAlert->isChecked();
    v.reqErrorSound = chkReqErrorSound->isChecked();
    v.tradeAlert = chkTradeAlert->isChecked();
    v.tradeSound = chkTradeSound->isChecked();
    v.tradeSaveMsg = chkTradeSaveMsg->isChecked();
    v.newApprovalSound = chkNewApprovalSound->isChecked();
    v.alertSystemTime = chkAlertSystemTime->isChecked();
    v.alertShortSell = chkAlertShortSell->isChecked();
    v.alertCrossOrder = chkAlertCrossOrder->isChecked();
    v.buySellHotKey = chkBuySellHotKey->isChecked();
    v.priceWheel = chkPriceWheel->isChecked();
    v.cursorActivate = chkCursorActivate->isChecked();
    v.webPriceNewWin = chkWebPriceNewWin->isChecked();
    v.hideStockAvgPrc = chkHideStockAvgPrc->isChecked();
    v.closePosMarprc = chkClosePosMarprc->isChecked();
    v.chgOrdSAPrice = chkChgOrdSAPrice->isChecked();
    v.posPasNetQty = chkPosPasNetQty->isChecked();
    v.showExpiryDate = chkShowExpiryDate->isChecked();
    v.strategySync = chkStrategySync->isChecked();
    v.orderPriceDev = text(txtOrderPriceDev);
    v.maxOrderQty = text(txtMaxOrderQty);
    v.maxSnapQty = text(txtMaxSnapQty);
    v.maxOrderValue = text(txtMaxOrderValue);
    v.orderJoinHisTicks = text(txtOrderJoinHisTicks);
    v.snapQtyByMax = chkSnapQtyByMax->isChecked();
    v.resetAfterSend = chkResetAfterSend->isChecked();
    v.accNoClear = chkAccNoClear->isChecked();
    v.lpLevel1 = text(txtLPLevel1);
    v.lpLevel2 = text(txtLPLevel2);
    v.maxLongDepth = text(txtMaxLongDepth);
    v.oneKeyClose = chkOneKeyClose->isChecked();
    v.oneKeyTicks = text(txtOneKeyTickes);
    return v;
}

// Reports one failure at a time. Once a message is found, the remaining pages are not asked, so
// the user sees the earliest problem in page order. Nothing is stored here, whatever the outcome.
bool TfrmPrefer::Validate()
{
    // The General page first, then the folders' pages in their order.
    std::optional<std::string> failure = ValidatePrefer(ControlValues(), rights_);
    for (const FolderPage& folder : pages_)
        if (!failure && folder.shown)
            failure = folder.page->Validate();
    if (!failure)
        return true;
    MessageBox(QString::fromStdString(*failure), LangText(txt::GeneralPreferenceTitle), MB_OK);
    return false;
}

// The folders' pages first: the General page's store ends by refreshing the
// account windows, which then see every new value.
void TfrmPrefer::StoreValues()
{
    for (FolderPage& folder : pages_)
        if (folder.shown)
            folder.page->Store();
    StorePreferValues(ControlValues(), rights_);
}

// A failed check returns before anything is changed and leaves the dialog open with the user's
// edits. Otherwise the values are copied to the options first, then saved, and the modal result is
// set last because it closes the dialog.
void TfrmPrefer::btnOKClick()
{
    if (!Validate())
        return;
    StoreValues();
    SaveUserOptions();
    SetModalResult(mrOk);
}

// Gives feedback on each keystroke but never blocks typing; the binding check comes with OK. Valid
// input shows the limit, anything else the "invalid" text in red.
void TfrmPrefer::txtIdleTimeMinChange()
{
    QPalette palette = pnlMaxIdleTime->palette();
    if (IsValidIdleTime(txtIdleTimeMin->text().toStdString())) {
        pnlMaxIdleTime->setText(MaxIdleText());
        // The Text colour is never altered here, so it serves as the source for undoing the red
        // once the input becomes valid again.
        palette.setColor(QPalette::WindowText, palette.color(QPalette::Text));
    } else {
        pnlMaxIdleTime->setText(LangText(txt::Invalid));
        palette.setColor(QPalette::WindowText, Qt::red);
    }
    pnlMaxIdleTime->setPalette(palette);
    pnlMaxIdleTime->show();
}

namespace {

// The windows told of stored preferences.
class TShellPreferHost : public TPreferHost {
  public:
    // The leading :: is essential in these three methods. Without it the name would find the
    // member itself, and the call would recurse without end.
    void NoteUserAction() override { ::NoteUserAction(); }
    void ApplyLongPriceLevels() override { ::ApplyLongPriceLevels(); }
    void RefreshAccBoxTrades() override { ::RefreshAccBoxTrades(); }
};

// The simulated market orders' disclaimer, asked in its own dialog.
class TDisclaimerQuestion final : public TPreferDisclaimer {
  public:
    int Ask() override { return static_cast<int>(qm::wm::ShowDisclaimer()); }
};

// The inactivity time-out follows the options the dialog edits; the idle
// time goes to the trade server while the user is logged in.
class TIdleTimeOptions final : public TIdleHost {
  public:
    void SendIdleTime(int32_t idleSeconds) override
    {
        // The tests run from left to right, so the link is used only when it exists and the user
        // is logged in; otherwise nothing is sent or logged. A non-zero result counts as a failed
        // send and is only logged, with no retry.
        if (TccLink && CliIsUserLoggedIn() && TccLink->SendIdleTime(idleSeconds) != 0)
            WriteLog("Idle Time Not Sent");
    }
    // Reads the option at each call and keeps no copy, so a value stored by the dialog counts from
    // the next query on.
    bool CheckIdle() override { return WindowOptions.CheckIdle; }
    int32_t IdleTimeMin() override { return WindowOptions.IdleTimeMin; }
};

} // namespace

// Fills three seams for as long as the installation stands. The help and price deviation openers
// are not among them, so those two buttons depend on other install functions.
void InstallPreferences(qm::Installation& program)
{
    program.Install<TShellPreferHost>(PreferHost);
    program.Install<TIdleTimeOptions>(IdleHost);
    program.Install<TDisclaimerQuestion>(PreferDisclaimer);
}

void ShowPreferDialog()
{
    // Made for each showing, so that it holds every page the folders have
    // added by then and loads the values afresh.
    TfrmPrefer dialog(MainForm());
    // The result can be dropped because OK has already stored and saved everything by the time
    // this returns. The dialog and its pages are destroyed at the end of the function, so pointers
    // obtained from Page must not outlive it.
    dialog.Execute();
}
