/*
 * Runs the order and account panel of a trading window: a strip of account figures, an order line
 * with a quick and a normal tab, and the account's tables. SetProduct holds the window's one price
 * subscription and refreshes what depends on the product. UpdateControls reads the ticks and
 * lists, asks SiniOrderControlsFor what follows from them and applies the answer, so handlers call
 * it after a change. Orders go from the boxes through the check and build functions to
 * SendBuiltOrder. SinicismPoll redraws figures, prices and positions from the shared account and
 * product data.
 */
#include "charts/ui/Sinicism.h"

#include "base/registry/Reginifile.h"
#include "charts/Sinicismfigures.h"
#include "charts/ui/Sinicismtables.h"
#include "core/Codemask.h"
#include "core/Commonio.h"
#include "core/Desktopprop.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "links/Accvalue.h"
#include "links/Clientacc.h"
#include "links/Loginstate.h"
#include "links/Pricedata.h"
#include "links/Pricereq.h"
#include "links/Pricetext.h"
#include "links/Replymsg.h"
#include "links/Valuetext.h"
#include "orders/Maxqty.h"
#include "orders/Newordermarket.h"
#include "orders/Newordersend.h"
#include "orders/Orderchecks.h"
#include "orders/Ordertexts.h"
#include "orders/Sinicismorder.h"
#include "orders/ui/Accountlist.h"
#include "orders/ui/Formlayout.h"
#include "platform/gui/Convert.h"
#include "platform/gui/Guard.h"
#include "platform/gui/Vcltypes.h"
#include "services/Shareddlgs.h"
#include "session/Multiswitch.h"
#include "shell/Singlemode.h"
#include "shell/ui/Singleview.h"
#include "strategy/Strategypos.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>

namespace {

QString SiniLangText(TextId id)
{
    return QString::fromUtf8(GetLangText(id));
}

// Dated orders run from today; yesterday stays pickable as the window's
// earliest date.
void ResetSpecDate(QDateEdit* date)
{
    const QDate today = QDate::currentDate();
    // ResetAfterSend calls this again, so the range moves on with the calendar in a window left
    // open past midnight: on the 10th the earliest date is the 9th.
    date->setMinimumDate(today.addDays(-1));
    date->setDate(today);
}

QString SiniColourSheet(TSiniStripColour colour)
{
    switch (colour) {
    case TSiniStripColour::MarginCall:
        return QStringLiteral("background-color: red;");
    case TSiniStripColour::OverMaxMargin:
        return QStringLiteral("background-color: aqua;");
    case TSiniStripColour::Plain:
        break;
    }
    // An empty sheet also takes away a colour set earlier.
    return {};
}

QPushButton* SiniButton(QWidget* parent, const char* name)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromUtf8(name));
    return button;
}

QLineEdit* SiniEdit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromUtf8(name));
    return edit;
}

// Codes are upper case: what the user types into `edit` becomes so as it is
// typed, the cursor kept.
void KeepUpperCase(QLineEdit* edit)
{
    // textEdited is raised by the user's typing and not by setText, so the handler does not call
    // itself when it writes the upper-case text back.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const QString upper = text.toUpper();
        // Text that is already upper case is left untouched, because setText would drop the undo
        // history and the selection.
        if (upper == text)
            return;
        // Read before setText, which moves the cursor to the end.
        const int cursor = edit->cursorPosition();
        edit->setText(upper);
        edit->setCursorPosition(cursor);
    });
}

} // namespace

// Builds the parts from top to bottom, then fills in their texts. SetLanguage writes to controls
// of the strip, the order line and the tables, so all three must exist before it runs. The panel
// starts hidden until ShowAccountPanel is called.
TfrmNewSinicism::TfrmNewSinicism(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::MdiChild, .border = qm::gui::BorderStyle::Sizeable}, owner)
{
    pnlSinicismMain_ = new QWidget(this);
    pnlSinicismMain_->setObjectName(QStringLiteral("pnlSinicismMain"));
    auto* body = new QVBoxLayout(pnlSinicismMain_);
    body->setContentsMargins(2, 2, 2, 2);
    BuildFigureStrip(pnlSinicismMain_);
    body->addWidget(pnlSinicismTop);
    // Adds its own layout to the panel's, so it has to be called between the strip and the tables
    // to land between them.
    BuildOrderLine(pnlSinicismMain_);
    accountTabs = new TSiniAccountTabs(pnlSinicismMain_);
    accountTabs->setObjectName(QStringLiteral("pnlSiniAccountTabs"));
    body->addWidget(accountTabs, 1);
    accountTabs->sideChosen = [this](char side) {
        selSide_ = side;
        UpdateControls();
    };
    SetLanguage();
    pnlSinicismMain_->hide();
    LoadMaskSettings();
    FillAccountList();
}

void TfrmNewSinicism::ShowAccountPanel(bool shown)
{
    // Hidden is the opposite of shown, so unequal values mean the panel is already as wanted:
    // hidden true and shown false returns here. isHidden tells the panel's own state even while
    // the window around it is not on screen.
    if (pnlSinicismMain_->isHidden() != shown)
        return;
    pnlSinicismMain_->setVisible(shown);
    if (shown)
        UpdateControls();
}

// Gives back the subscription that SetProduct took for the current product; without this it would
// outlive the window.
TfrmNewSinicism::~TfrmNewSinicism()
{
    if (!prodCode_.empty())
        ReleasePrice(prodCode_.c_str(), kPriceKindFull);
}

void TfrmNewSinicism::BuildFigureStrip(QWidget* parent)
{
    pnlSinicismTop = new QWidget(parent);
    pnlSinicismTop->setObjectName(QStringLiteral("pnlSinicismTop"));
    auto* strip = new QHBoxLayout(pnlSinicismTop);
    strip->setContentsMargins(0, 0, 0, 0);
    for (size_t i = 0; i < lblSinicismMkt.size(); ++i) {
        auto* panel = new QWidget(pnlSinicismTop);
        // Object names count from 1 while the arrays count from 0, so lblSinicismMkt[0] sits in
        // pnlSinicismMkt1.
        panel->setObjectName(QStringLiteral("pnlSinicismMkt%1").arg(i + 1));
        auto* cell = new QVBoxLayout(panel);
        cell->setContentsMargins(2, 0, 2, 0);
        // SinicismPollMKT shows and hides a panel through this label's parentWidget, so the label
        // must stay a direct child of its panel.
        lblSinicismMkt[i] = new QLabel(panel);
        lblSinicismMktTxt[i] = new QLabel(panel);
        lblSinicismMktTxt[i]->setObjectName(QStringLiteral("lblSinicismMkt%1txt").arg(i + 1));
        cell->addWidget(lblSinicismMkt[i]);
        cell->addWidget(lblSinicismMktTxt[i]);
        strip->addWidget(panel);
        // The account panel is kept for its caption only.
        panel->setVisible(i != 0);
    }
    strip->addStretch(1);
    // The close button gives up the panel in every window that shows it.
    btnSiniClose = SiniButton(pnlSinicismTop, "btnSiniClose");
    btnSiniClose->setMaximumWidth(24);
    strip->addWidget(btnSiniClose, 0, Qt::AlignTop);
    connect(btnSiniClose, &QPushButton::clicked, this, [] {
        if (TSingleModeState* state = SingleModeState())
            state->tradingPanels = false;
        ApplySingleModePanels();
    });
}

void TfrmNewSinicism::BuildOrderLine(QWidget* parent)
{
    auto* line = new QHBoxLayout;
    // Relies on the parent already having a QVBoxLayout, which the constructor sets up before the
    // call.
    static_cast<QVBoxLayout*>(parent->layout())->addLayout(line);
    auto* head = new QGridLayout;
    line->addLayout(head);
    cboSiniAccNo = new QComboBox(parent);
    cboSiniAccNo->setObjectName(QStringLiteral("cboSiniAccNo"));
    // A combo box has a line edit only once it is editable, so this comes before the uses of
    // lineEdit() here and further down.
    cboSiniAccNo->setEditable(true);
    // A typed account is not added to the saved list.
    cboSiniAccNo->setInsertPolicy(QComboBox::NoInsert);
    KeepUpperCase(cboSiniAccNo->lineEdit());
    chkSiniLockAccNo = new QCheckBox(parent);
    chkSiniLockAccNo->setObjectName(QStringLiteral("chkSiniLockAccNo"));
    chkSiniLockAccNo->hide();
    lblSiniAccNo = new QLabel(parent);
    lblSiniAccNo->setObjectName(QStringLiteral("lblSiniAccNo"));
    lblSiniAccName = new QLabel(parent);
    lblSiniAccName->setObjectName(QStringLiteral("lblSiniAccName"));
    txtSinicismProdCode1 = SiniEdit(parent, "txtSinicismProdCode1");
    KeepUpperCase(txtSinicismProdCode1);
    chkSiniLockId = new QCheckBox(parent);
    chkSiniLockId->setObjectName(QStringLiteral("chkSiniLockId"));
    lblSiniProdNameSinicism = new QLabel(parent);
    chkSiniTPlus1 = new QCheckBox(parent);
    chkSiniInactive = new QCheckBox(parent);
    chkSiniToTalpl = new QCheckBox(parent);
    chkSiniToTalpl->setObjectName(QStringLiteral("chkSiniToTalpl"));
    lblSiniNetPos = new QLabel(parent);
    lblSiniNetPos->setObjectName(QStringLiteral("lblSiniNetPos"));
    btnSiniReverse = SiniButton(parent, "btnSiniReverse");
    btnSiniQuickClosePos = SiniButton(parent, "btnSiniQuickClosePos");
    lblSinicismBid = new QLabel(parent);
    lblSinicismBid->setObjectName(QStringLiteral("lblSinicismBid"));
    lblSinicismAsk = new QLabel(parent);
    lblSinicismAsk->setObjectName(QStringLiteral("lblSinicismAsk"));
    lblSinicismLFell = new QLabel(parent);
    lblSinicismLFell->setObjectName(QStringLiteral("lblSinicismLFell"));
    auto* account = new QHBoxLayout;
    account->addWidget(lblSiniAccNo);
    account->addWidget(cboSiniAccNo, 1);
    account->addWidget(chkSiniLockAccNo);
    account->addWidget(lblSiniAccName);
    head->addLayout(account, 0, 0);
    // The net-position label takes two lines beside the account and product
    // rows, so the product's lock sits in the product row.
    head->addWidget(lblSiniNetPos, 0, 1, 2, 1);
    auto* product = new QHBoxLayout;
    product->addWidget(txtSinicismProdCode1, 1);
    product->addWidget(chkSiniLockId);
    head->addLayout(product, 1, 0);
    head->addWidget(lblSiniProdNameSinicism, 2, 0);
    head->addWidget(chkSiniTPlus1, 3, 0);
    head->addWidget(chkSiniInactive, 4, 0);
    head->addWidget(btnSiniReverse, 3, 1);
    head->addWidget(chkSiniToTalpl, 4, 1);
    head->addWidget(btnSiniQuickClosePos, 2, 1);
    auto* prices = new QVBoxLayout;
    prices->addWidget(lblSinicismBid);
    prices->addWidget(lblSinicismAsk);
    prices->addWidget(lblSinicismLFell);
    prices->addStretch(1);
    SiniPageControl1 = new QTabWidget(parent);
    SiniPageControl1->setObjectName(QStringLiteral("SiniPageControl1"));
    tabSiniSpeed = BuildQuickTab();
    tabSiniNormal = BuildNormalTab();
    SiniPageControl1->addTab(tabSiniSpeed, QString());
    SiniPageControl1->addTab(tabSiniNormal, QString());
    line->addWidget(SiniPageControl1, 1);
    line->addLayout(prices);
    connect(btnSiniReverse, &QPushButton::clicked, this,
            [this] { qm::gui::RunGuarded([this] { Reverse(); }); });
    connect(btnSiniQuickClosePos, &QPushButton::clicked, this, [this] {
        // Disabled at once, so that a second click cannot start another close while QuickClose is
        // asking its question. The returns in QuickClose go through UpdateQuickCloseCaption, which
        // enables the button again if there is still something to close.
        btnSiniQuickClosePos->setEnabled(false);
        qm::gui::RunGuarded([this] { QuickClose(); });
    });
    connect(txtSinicismProdCode1, &QLineEdit::returnPressed, this,
            [this] { qm::gui::RunGuarded([this] { TakeTypedProduct(); }); });
    connect(SiniPageControl1, &QTabWidget::currentChanged, this, [this] { UpdateControls(); });
    connect(chkSiniLockId, &QCheckBox::clicked, this, [this] { UpdateControls(); });
    connect(chkSiniLockAccNo, &QCheckBox::clicked, this, [this] { UpdateControls(); });
    connect(chkSiniToTalpl, &QCheckBox::clicked, this, [this] { UpdateNetPosLabel(); });
    // The typed account becomes current when the box is left or an account
    // is chosen from its list, never while typing.
    connect(cboSiniAccNo, &QComboBox::activated, this,
            [this] { qm::gui::RunGuarded([this] { SwitchToAccountBox(); }); });
    connect(cboSiniAccNo->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        qm::gui::RunGuarded([this] {
            // The box is normalised first, because the switch reads the account from its text.
            ApplyAccountBox();
            SwitchToAccountBox();
            cboSiniAccNo->lineEdit()->deselect();
        });
    });
    // Return raises editingFinished as well, so the switch of account is left to the handler
    // above; this one just moves on to the product box.
    connect(cboSiniAccNo->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        if (txtSinicismProdCode1->isEnabled())
            txtSinicismProdCode1->setFocus();
    });
    // Typing refreshes the enabled states only. prodCode_ and its price subscription follow on
    // Return, or when SendOrder normalises the box.
    connect(txtSinicismProdCode1, &QLineEdit::textChanged, this, [this] { UpdateControls(); });
}

// The tab is made without a parent; addTab in BuildOrderLine hands it to the tab widget, which
// then owns it.
QWidget* TfrmNewSinicism::BuildQuickTab()
{
    auto* tab = new QWidget;
    auto* grid = new QGridLayout(tab);
    txtSiniQtySD = SiniEdit(tab, "txtSiniQtySD");
    txtSiniHitTicks = SiniEdit(tab, "txtSiniHitTicks");
    txtSiniJoinTicks = SiniEdit(tab, "txtSiniJoinTicks");
    btnSiniHitBuy = SiniButton(tab, "btnSiniHitBuy");
    btnSiniHitSell = SiniButton(tab, "btnSiniHitSell");
    btnSiniJoinBuy = SiniButton(tab, "btnSiniJoinBuy");
    btnSiniJoinSell = SiniButton(tab, "btnSiniJoinSell");
    lblSiniHitBuy = new QLabel(tab);
    lblSiniHitSell = new QLabel(tab);
    lblSiniJoinBuy = new QLabel(tab);
    lblSiniJoinSell = new QLabel(tab);
    lblSiniQtySD = new QLabel(tab);
    lblSiniHitTicks = new QLabel(tab);
    lblSiniJoinTicks = new QLabel(tab);
    grid->addWidget(lblSiniQtySD, 0, 0);
    grid->addWidget(txtSiniQtySD, 0, 1);
    grid->addWidget(lblSiniHitTicks, 1, 0);
    grid->addWidget(txtSiniHitTicks, 1, 1);
    grid->addWidget(btnSiniHitBuy, 1, 2);
    grid->addWidget(lblSiniHitBuy, 1, 3);
    grid->addWidget(btnSiniHitSell, 1, 4);
    grid->addWidget(lblSiniHitSell, 1, 5);
    grid->addWidget(lblSiniJoinTicks, 2, 0);
    grid->addWidget(txtSiniJoinTicks, 2, 1);
    grid->addWidget(btnSiniJoinBuy, 2, 2);
    grid->addWidget(lblSiniJoinBuy, 2, 3);
    grid->addWidget(btnSiniJoinSell, 2, 4);
    grid->addWidget(lblSiniJoinSell, 2, 5);
    // Binds one button to SendQuickOrder. `side` is the side of the order, and `kind` selects the
    // hit or the join price together with the tick box that goes with it.
    const auto quick = [this](QPushButton* button, char side, int32_t kind) {
        connect(button, &QPushButton::clicked, this, [this, side, kind] {
            qm::gui::RunGuarded([this, side, kind] { SendQuickOrder(side, kind); });
        });
    };
    quick(btnSiniHitBuy, 'B', kMarketHit);
    quick(btnSiniHitSell, 'S', kMarketHit);
    quick(btnSiniJoinBuy, 'B', kMarketJoin);
    quick(btnSiniJoinSell, 'S', kMarketJoin);
    // The button captions contain the resulting price, so a changed tick count shows at once
    // instead of at the next poll.
    for (QLineEdit* ticks : {txtSiniHitTicks, txtSiniJoinTicks})
        connect(ticks, &QLineEdit::textChanged, this, [this] { UpdateHitJoinCaptions(); });
    return tab;
}

QWidget* TfrmNewSinicism::BuildNormalTab()
{
    auto* tab = new QWidget;
    auto* grid = new QGridLayout(tab);
    txtSiniPrice = SiniEdit(tab, "txtSiniPrice");
    txtSiniQty = SiniEdit(tab, "txtSiniQty");
    btnSiniBuy = SiniButton(tab, "btnSiniBuy");
    btnSiniSell = SiniButton(tab, "btnSiniSell");
    chkSiniAuctionOrder = new QCheckBox(tab);
    chkSiniMarketOrder = new QCheckBox(tab);
    cboSiniValidType = new QComboBox(tab);
    dtpSiniSpecTime = new QDateEdit(tab);
    dtpSiniSpecTime->setObjectName(QStringLiteral("dtpSiniSpecTime"));
    dtpSiniSpecTime->setCalendarPopup(true);
    ResetSpecDate(dtpSiniSpecTime);
    chkSiniStopOrder = new QCheckBox(tab);
    cboSiniStopOrder = new QComboBox(tab);
    txtSiniStopPrice = SiniEdit(tab, "txtSiniStopPrice");
    btnSiniMaxQty = SiniButton(tab, "btnSiniMaxQty");
    lblSiniOrderValue = new QLabel(tab);
    lblSiniOrderValue->setObjectName(QStringLiteral("lblSiniOrderValue"));
    txtSiniOrderValue = SiniEdit(tab, "txtSiniOrderValue");
    // The value is worked out by UpdateOrderValue from price and quantity and is never an input.
    txtSiniOrderValue->setReadOnly(true);
    grid->addWidget(new QLabel(SiniLangText(txt::SiniPrice), tab), 0, 0);
    grid->addWidget(txtSiniPrice, 0, 1);
    grid->addWidget(new QLabel(SiniLangText(txt::SiniQty), tab), 1, 0);
    grid->addWidget(txtSiniQty, 1, 1);
    grid->addWidget(btnSiniBuy, 0, 2);
    grid->addWidget(btnSiniSell, 1, 2);
    grid->addWidget(chkSiniAuctionOrder, 0, 3);
    grid->addWidget(chkSiniMarketOrder, 1, 3);
    grid->addWidget(cboSiniValidType, 0, 4);
    grid->addWidget(dtpSiniSpecTime, 2, 4);
    grid->addWidget(chkSiniStopOrder, 1, 4);
    grid->addWidget(cboSiniStopOrder, 0, 5);
    grid->addWidget(txtSiniStopPrice, 1, 5);
    grid->addWidget(btnSiniMaxQty, 1, 6);
    grid->addWidget(lblSiniOrderValue, 2, 0);
    grid->addWidget(txtSiniOrderValue, 2, 1);
    connect(btnSiniMaxQty, &QPushButton::clicked, this,
            [this] { qm::gui::RunGuarded([this] { MaxQuantity(); }); });
    // textChanged is also raised by setText, so the value follows a price or quantity filled in by
    // code, as MaxQuantity and SetOrderInputs do.
    for (QLineEdit* box : {txtSiniPrice, txtSiniQty})
        connect(box, &QLineEdit::textChanged, this, [this] { UpdateOrderValue(); });
    connect(btnSiniBuy, &QPushButton::clicked, this,
            [this] { qm::gui::RunGuarded([this] { SendOrder('B'); }); });
    connect(btnSiniSell, &QPushButton::clicked, this,
            [this] { qm::gui::RunGuarded([this] { SendOrder('S'); }); });
    for (QCheckBox* box : {chkSiniAuctionOrder, chkSiniMarketOrder})
        connect(box, &QCheckBox::clicked, this, [this] {
            // The box may hold a typed price or the name of an order type. Both are out of date
            // after this click, and UpdateControls writes a new name if the new choice has one.
            txtSiniPrice->clear();
            UpdateControls();
        });
    connect(chkSiniStopOrder, &QCheckBox::clicked, this, [this] { UpdateControls(); });
    // `activated` is raised by the user's choice and not by setCurrentIndex, so UpdateControls can
    // reset the stop list without being called again from here.
    for (QComboBox* list : {cboSiniValidType, cboSiniStopOrder})
        connect(list, &QComboBox::activated, this, [this] { UpdateControls(); });
    return tab;
}

void TfrmNewSinicism::SetLanguage()
{
    SiniPageControl1->setTabText(0, SiniLangText(txt::SiniQuickTab));
    SiniPageControl1->setTabText(1, SiniLangText(txt::SiniNormalTab));
    lblSiniQtySD->setText(SiniLangText(txt::SiniQty));
    lblSiniHitTicks->setText(SiniLangText(txt::HitTicksLabel));
    lblSiniJoinTicks->setText(SiniLangText(txt::JoinTicksLabel));
    chkSiniTPlus1->setText(SiniLangText(txt::TPlus1));
    chkSiniInactive->setText(SiniLangText(txt::SiniInactive));
    chkSiniToTalpl->setText(SiniLangText(txt::TotalPl));
    lblSiniAccNo->setText(SiniLangText(txt::SiniAcc));
    btnSiniBuy->setText(SiniLangText(txt::SiniBuy));
    btnSiniSell->setText(SiniLangText(txt::SiniSell));
    chkSiniAuctionOrder->setText(SiniLangText(txt::EntryAuction));
    chkSiniMarketOrder->setText(SiniLangText(txt::EntryMarket));
    chkSiniStopOrder->setText(SiniLangText(txt::StopTriggerLmt));
    chkSiniLockId->setText(SiniLangText(txt::SiniLock));
    chkSiniLockAccNo->setText(SiniLangText(txt::SiniLock));
    btnSiniClose->setText(SiniLangText(txt::SiniClosePanel));
    btnSiniReverse->setText(SiniLangText(txt::Rev));
    btnSiniMaxQty->setText(SiniLangText(txt::Max));
    lblSiniOrderValue->setText(SiniLangText(txt::Value));
    // Clearing the list loses the choice, so the index is kept and set again after the texts have
    // been replaced.
    const int valid = cboSiniValidType->currentIndex();
    cboSiniValidType->clear();
    for (TextId id : {txt::Today, txt::FaK, txt::FoK})
        cboSiniValidType->addItem(SiniLangText(id));
    // NormalInput hands over the validity as an index, so the order of the items carries their
    // meaning: 0 to 2 are today, FaK and FoK, and 3 and 4 exist only with one of these rights.
    if (HasRight(Right::Derivatives) || HasRight(Right::OptionPositions))
        for (TextId id : {txt::Gtc, txt::Date})
            cboSiniValidType->addItem(SiniLangText(id));
    // On the first call the box was empty and its index -1, which becomes 0. The upper bound keeps
    // the index inside a list that has become shorter.
    cboSiniValidType->setCurrentIndex(std::clamp(valid, 0, cboSiniValidType->count() - 1));
    const int stop = cboSiniStopOrder->currentIndex();
    cboSiniStopOrder->clear();
    for (TextId id : {txt::StopLimit, txt::UpTriggerLmt, txt::DnTriggerLmt})
        cboSiniStopOrder->addItem(SiniLangText(id));
    // The stop market item must stay at index 3, the number that ResetAfterSend tests for.
    if (HasRight(Right::StopMarket))
        cboSiniStopOrder->addItem(SiniLangText(txt::StopMarket));
    cboSiniStopOrder->setCurrentIndex(std::clamp(stop, 0, cboSiniStopOrder->count() - 1));
    accountTabs->SetLanguage();
    // These texts mix words of the language with prices and positions, so they are built anew
    // rather than just translated.
    UpdateHitJoinCaptions();
    UpdatePriceLine();
    UpdatePositionLabels();
}

// Replaces the typed code by its normalised form and makes it the window's product. Code that
// works with prodCode_ after the user may have typed in the box has to call this first.
void TfrmNewSinicism::NormalizeProductBox()
{
    char code[kCodeSize] = {};
    NormalizeProdCode(code, txtSinicismProdCode1->text().trimmed().toStdString().c_str());
    SetProduct(qm::CodeText(code, sizeof code));
}

void TfrmNewSinicism::TakeTypedProduct()
{
    NormalizeProductBox();
    // Quantities and price were meant for the product shown before, so they go even if the typed
    // code turns out to be the same.
    txtSiniQtySD->clear();
    txtSiniQty->clear();
    txtSiniPrice->clear();
    UpdateControls();
}

void TfrmNewSinicism::SetProduct(const std::string& code)
{
    // Written before the comparison, so that a differently typed form of the same product is still
    // replaced by the proper code.
    txtSinicismProdCode1->setText(QString::fromStdString(code));
    if (code == prodCode_)
        return;
    // prodCode_ is the only record of what is subscribed, so the old code must be released before
    // it is overwritten. An empty code stands for no product and is neither subscribed nor
    // released.
    if (!prodCode_.empty())
        ReleasePrice(prodCode_.c_str(), kPriceKindFull);
    prodCode_ = code;
    if (!prodCode_.empty())
        SubscribePrice(prodCode_.c_str(), kPriceKindFull);
    UpdateProductLine();
    UpdateHitJoinCaptions();
    UpdatePriceLine();
    UpdatePositionLabels();
    // Changing the box above already ran UpdateControls, and the order value with it, while
    // prodCode_ was still the old code; the value has to be worked out again for the new one.
    UpdateOrderValue();
}

// Gathers the inputs, lets SiniOrderControlsFor decide and applies the result; the rules on which
// control goes with which belong there, not here. It also changes inputs: a stop tick that is not
// allowed is taken away, and the price box may be given a text.
void TfrmNewSinicism::UpdateControls()
{
    const TSiniOrderControls c = SiniOrderControlsFor(
        {.product = !txtSinicismProdCode1->text().trimmed().isEmpty(),
         .normalTab = SiniPageControl1->currentWidget() == tabSiniNormal,
         .auction = chkSiniAuctionOrder->isChecked(),
         .market = chkSiniMarketOrder->isChecked(),
         .stop = chkSiniStopOrder->isChecked(),
         .validity = cboSiniValidType->currentIndex(),
         .stopIndex = cboSiniStopOrder->currentIndex(),
         .productLocked = chkSiniLockId->isChecked(),
         .selSide = selSide_,
         .stopMarketRight = HasRight(Right::StopMarket),
         .marketOrderRight = HasRight(Right::MarketOrder),
         .accountPanelRight = HasRight(Right::Administrator) || HasRight(Right::AccountList),
         .tPlus1Right = HasRight(Right::TPlus1),
         .futuresMode = HasRight(Right::Derivatives)});
    chkSiniStopOrder->setChecked(c.stop);
    chkSiniLockId->setEnabled(c.lockId);
    txtSinicismProdCode1->setReadOnly(c.productReadOnly);
    // Without a stop order, nothing of an earlier one may stay behind for NormalInput to pick up.
    if (!c.stop) {
        cboSiniStopOrder->setCurrentIndex(0);
        txtSiniStopPrice->clear();
    }
    for (QWidget* w : std::initializer_list<QWidget*>{txtSiniQty, btnSiniBuy, btnSiniSell})
        w->setEnabled(c.qtyAndSides);
    cboSiniValidType->setEnabled(c.validity);
    dtpSiniSpecTime->setEnabled(c.specDate);
    dtpSiniSpecTime->setVisible(c.specDateShown);
    chkSiniStopOrder->setEnabled(c.stopTick);
    chkSiniAuctionOrder->setEnabled(c.auction);
    chkSiniAuctionOrder->setVisible(c.auctionShown);
    chkSiniMarketOrder->setEnabled(c.market);
    chkSiniMarketOrder->setVisible(c.marketShown);
    txtSiniPrice->setEnabled(c.price);
    cboSiniStopOrder->setEnabled(c.stopList);
    txtSiniStopPrice->setEnabled(c.stopList);
    // NoText leaves the user's price alone; any other id puts that text in the price's place.
    // NormalInput passes the enabled state along with the text.
    if (c.priceText != txt::NoText)
        txtSiniPrice->setText(SiniLangText(c.priceText));
    UpdateAccountControls(c.accountPanel);
    chkSiniTPlus1->setVisible(c.tPlus1Shown);
    chkSiniInactive->setVisible(c.inactiveShown);
    btnSiniBuy->setVisible(c.buyShown);
    btnSiniSell->setVisible(c.sellShown);
    btnSiniReverse->setVisible(c.reverseShown);
    // These follow from the states just set, so they must come after the price and quantity boxes.
    btnSiniMaxQty->setEnabled(txtSiniQty->isEnabled());
    txtSiniOrderValue->setEnabled(txtSiniPrice->isEnabled() && txtSiniQty->isEnabled());
    lblSiniOrderValue->setEnabled(txtSiniOrderValue->isEnabled());
    UpdateOrderValue();
}

// Writes on each quick button the price it would send at, and beside it the best price that this
// one is measured from. Without a product, an enabled trade class or a best price, the plain texts
// remain.
void TfrmNewSinicism::UpdateHitJoinCaptions()
{
    const TProduct* product = prodCode_.empty() ? nullptr : FindProduct(prodCode_.c_str());
    struct Button {
        QPushButton* button;
        QLabel* label;
        char side;
        int32_t kind;
        TextId caption;
        TextId book; // the side text of the label's best price
        char bookSide;
    };
    // A hit is measured from the opposite side of the book and a join from its own: buying by a
    // hit looks at the sell side 'S', buying by a join at the buy side 'B'.
    const Button buttons[] = {
        {btnSiniHitBuy, lblSiniHitBuy, 'B', kMarketHit, txt::SiniHitBuy, txt::SiniSellUpper, 'S'},
        {btnSiniHitSell, lblSiniHitSell, 'S', kMarketHit, txt::SiniHitSell, txt::SiniBuyUpper, 'B'},
        {btnSiniJoinBuy, lblSiniJoinBuy, 'B', kMarketJoin, txt::SiniJoinBuy, txt::SiniBuyUpper, 'B'},
        {btnSiniJoinSell, lblSiniJoinSell, 'S', kMarketJoin, txt::SiniJoinSell, txt::SiniSellUpper, 'S'},
    };
    for (const Button& b : buttons) {
        std::string caption = GetLangText(b.caption);
        std::string label = GetLangText(b.book);
        int32_t best = 0;
        if (product && IsTradeClassEnabled(product->InstrumentCode, product->ProductType) &&
            BookPrice(*product, b.bookSide, &best) == 0) {
            const int32_t tick = GetProductTick(*product);
            char text[128];
            // Two parts of at most 50 bytes and a space make 101 bytes, which fits the buffer of
            // 128 with its terminator.
            std::snprintf(text, sizeof text, "%.50s %.50s", label.c_str(),
                          FormatPrice(best, product->Decimals, tick).c_str());
            label = text;
            const QLineEdit* ticks = b.kind == kMarketHit ? txtSiniHitTicks : txtSiniJoinTicks;
            int32_t price = 0;
            // The same function and the same tick box as in SendQuickOrder, so caption and order
            // follow one rule. Ticks that give no price leave the caption without one.
            if (SiniHitJoinPrice(*product, b.side, b.kind, ticks->text().trimmed().toStdString(), &price)) {
                std::snprintf(text, sizeof text, "%.50s %.50s", caption.c_str(),
                              FormatPrice(price, product->Decimals, tick).c_str());
                caption = text;
            }
        }
        b.button->setText(QString::fromStdString(caption));
        b.label->setText(QString::fromStdString(label));
    }
}

// Takes down the normal tab's boxes as they stand, without checking them; CheckSiniOrderInputs
// does that afterwards.
TSiniOrderInput TfrmNewSinicism::NormalInput() const
{
    TSiniOrderInput in;
    in.accNo = cboSiniAccNo->currentText().trimmed().toStdString();
    // The product comes from prodCode_ and not from the box, which is why SendOrder normalises the
    // box before calling this.
    in.prodCode = prodCode_;
    in.validityEnabled = cboSiniValidType->isEnabled();
    in.validity = cboSiniValidType->currentIndex();
    in.specDate = LocalMidnight(dtpSiniSpecTime->date());
    in.price = {txtSiniPrice->isEnabled(), txtSiniPrice->text().trimmed().toStdString()};
    in.qty = txtSiniQty->text().trimmed().toStdString();
    in.auction = chkSiniAuctionOrder->isChecked();
    // A hidden tick box counts as unticked, whatever its state. isHidden is used because isVisible
    // would also be false whenever a parent is off screen.
    in.market = !chkSiniMarketOrder->isHidden() && chkSiniMarketOrder->isChecked();
    in.stop = chkSiniStopOrder->isChecked();
    in.stopIndex = cboSiniStopOrder->currentIndex();
    in.stopPrice = txtSiniStopPrice->text().trimmed().toStdString();
    in.tPlus1 = !chkSiniTPlus1->isHidden() && chkSiniTPlus1->isChecked();
    in.inactive = chkSiniInactive->isChecked();
    return in;
}

// Normalises, checks, builds and sends in that order. A step that fails returns with quantity,
// price and ticks kept, so the user can correct the entry and try again.
void TfrmNewSinicism::SendOrder(char side)
{
    NormalizeProductBox();
    const TCheckPrompt prompt{.caption = GetLangText(txt::SiniCaption), .refusalAsPopup = false};
    const TSiniOrderInput in = NormalInput();
    if (!CheckSiniOrderInputs(prompt, in))
        return;
    char account[16];
    TAccOrder order{};
    bool inactive = false;
    if (BuildOrder(prompt, SiniEntryValues(in), side, true, account, order, &inactive) != 0)
        return;
    if (SendBuiltOrder(prompt, ocNormal, account, order, inactive, {}) != TSendResult::Sent)
        return;
    // The focus is chosen from the enabled states that held for the order just sent; the reset and
    // UpdateControls after it may change them.
    FocusAfterSend({txtSinicismProdCode1, txtSiniPrice, txtSiniQty});
    ResetAfterSend();
    UpdateControls();
}

// Sends a limit price worked out from the book for the product in prodCode_; text typed in the
// product box but not yet taken is not used. The boxes keep their contents afterwards, so the same
// order can be sent again.
void TfrmNewSinicism::SendQuickOrder(char side, int32_t kind)
{
    const TCheckPrompt prompt{.caption = GetLangText(txt::SiniCaption), .refusalAsPopup = false};
    const std::string accNo = cboSiniAccNo->currentText().trimmed().toStdString();
    if (!CheckCurrentAccount(prompt, accNo))
        return;
    if (accNo.empty()) {
        prompt.Refuse(GetLangText(txt::InvalidAccount));
        return;
    }
    const TProduct* product = FindProduct(prodCode_.c_str());
    if (product == nullptr) {
        prompt.Refuse(GetLangText(txt::InvalidProduct));
        return;
    }
    const QLineEdit* ticks = kind == kMarketHit ? txtSiniHitTicks : txtSiniJoinTicks;
    int32_t price = 0;
    // Worked out at the moment of the click, so the price can differ from the caption if the book
    // has moved since the last refresh.
    if (!SiniHitJoinPrice(*product, side, kind, ticks->text().trimmed().toStdString(), &price)) {
        prompt.Refuse(GetLangText(txt::InvalidPrice));
        return;
    }
    int64_t qty = 0;
    // `qty` serves the check only; the order is built from the text of the box, as on the normal
    // tab.
    if (!CheckOrderQtyLimit(prompt, txtSiniQtySD->text().trimmed().toStdString(), *product, false, &qty))
        return;
    TSiniOrderInput in;
    in.accNo = accNo;
    in.prodCode = prodCode_;
    // `true` stands for the enabled price box of NormalInput. The price goes in as text, because
    // SiniEntryValues takes the inputs as the boxes would give them.
    in.price = {true, FormatPrice(price, product->Decimals, GetProductTick(*product))};
    in.qty = txtSiniQtySD->text().trimmed().toStdString();
    in.tPlus1 = !chkSiniTPlus1->isHidden() && chkSiniTPlus1->isChecked();
    char account[16];
    TAccOrder order{};
    bool inactive = false;
    if (BuildOrder(prompt, SiniEntryValues(in), side, true, account, order, &inactive) != 0) {
        prompt.Refuse(GetLangText(txt::InvalidProduct));
        return;
    }
    // The `false` sends the order as active: the inactive tick is not applied to quick orders.
    if (SendBuiltOrder(prompt, ocNormal, account, order, false, {}) == TSendResult::Sent)
        FocusAfterSend({txtSiniQtySD});
}

bool TfrmNewSinicism::AccountLocked() const
{
    return chkSiniLockAccNo->isChecked();
}

// The account box when the user may change it, else the first field of
// `next` that takes input (a locked product box does not).
void TfrmNewSinicism::FocusAfterSend(std::initializer_list<QWidget*> next)
{
    if (cboSiniAccNo->isEnabled() && !AccountLocked()) {
        cboSiniAccNo->setFocus();
        return;
    }
    // Fields are tried in the order given. If none of them takes input, the focus stays where it
    // is.
    for (QWidget* field : next)
        if (field->isEnabled() && !(field == txtSinicismProdCode1 && chkSiniLockId->isChecked())) {
            field->setFocus();
            return;
        }
}

void TfrmNewSinicism::ResetAfterSend()
{
    // A stop market order's price and quantity never carry over.
    if (chkSiniStopOrder->isChecked() && cboSiniStopOrder->currentIndex() == 3) {
        txtSiniPrice->clear();
        txtSiniQty->clear();
    }
    // With the option off, the other inputs stay for the next order.
    if (!OrderRequest.ResetAfterSend)
        return;
    // The account is cleared only for an administrator who has not locked it and has chosen this
    // option; for others the box keeps its account.
    if (!AccountLocked() && HasRight(Right::Administrator) && OrderRequest.ResetAccNoAfterSend)
        cboSiniAccNo->setCurrentText({});
    if (!chkSiniLockId->isChecked()) {
        txtSinicismProdCode1->clear();
        // Takes the emptied box as if it had been typed, so that prodCode_ and the price
        // subscription follow it.
        TakeTypedProduct();
    }
    txtSiniPrice->clear();
    txtSiniQty->clear();
    // setChecked raises no `clicked`, so the enabled states do not follow from here; SendOrder
    // calls UpdateControls after this method.
    for (QCheckBox* box :
         {chkSiniInactive, chkSiniTPlus1, chkSiniStopOrder, chkSiniAuctionOrder, chkSiniMarketOrder})
        box->setChecked(false);
    cboSiniValidType->setCurrentIndex(0);
    ResetSpecDate(dtpSiniSpecTime);
    cboSiniStopOrder->setCurrentIndex(0);
    txtSiniStopPrice->clear();
    // 0 stands for no chosen side, as in UnlockSide.
    selSide_ = 0;
    txtSiniOrderValue->clear();
}

void TfrmNewSinicism::SinicismPollMKT()
{
    const TAccInfo* info = ClientAcc.Info();
    // Without account data the strip keeps its last figures; it is cleared only when there is data
    // but no account number.
    if (info == nullptr)
        return;
    const std::string accNo = qm::CodeText(ClientAcc.AccNo);
    if (accNo.empty()) {
        for (QLabel* value : lblSinicismMktTxt)
            value->clear();
        pnlSinicismTop->setStyleSheet({});
        return;
    }
    // Only an empty box is filled, so an account the user is typing is not overwritten.
    if (cboSiniAccNo->currentText().isEmpty())
        cboSiniAccNo->setCurrentText(QString::fromStdString(accNo));
    TAccSummary summary{};
    ClientAcc.CalcAccSummary(summary);
    const TSiniFigures f =
        SiniAccountFigures(summary, *info,
                           {.futures = HasRight(Right::Derivatives),
                            .margin = HasRight(Right::Securities),
                            .options = HasRight(Right::OptionPositions),
                            .altCash = HasRight(Right::PremiumMode),
                            .optionValueInLevel = HasRight(Right::OptionValueInMarginLevel),
                            .currentMargins = HasRight(Right::ProjectedMargins)});
    lblSinicismMkt[0]->setText(QString::fromStdString(SiniAccountCaption(accNo)));
    lblSinicismMktTxt[0]->setText(QString::fromStdString(qm::CodeText(info->Name, 16)));
    // Starts at 1, because panel 0 holds the account caption set above and must stay hidden. The
    // labels are indexed with the same `i`, so the figures may not have more panels than there are
    // labels.
    for (size_t i = 1; i < f.panels.size(); ++i) {
        const TSiniFigure& figure = f.panels[i];
        lblSinicismMkt[i]->parentWidget()->setVisible(figure.shown);
        lblSinicismMkt[i]->setText(figure.shown ? SiniLangText(figure.caption) : QString());
        lblSinicismMktTxt[i]->setText(QString::fromStdString(figure.value));
    }
    pnlSinicismTop->setStyleSheet(SiniColourSheet(f.colour));
}

void TfrmNewSinicism::SinicismPoll()
{
    // Each step on its own: a failure is fatal to the program, yet the
    // steps after it still run.
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"Sinicism PollAccChange Exception: %s", [this] { accountTabs->PollAccChange(); }},
        {"Sinicism PollPriceChange Exception: %s", [this] { accountTabs->PollPriceChange(); }},
        {"Sinicism PollTable Exception: %s", [this] { accountTabs->PollTable(); }},
        {"Sinicism SinicismPollMKT Exception: %s", [this] { SinicismPollMKT(); }},
        {"Sinicism OrderPoll Exception: %s",
         [this] {
             UpdateHitJoinCaptions();
             UpdatePriceLine();
             UpdatePositionLabels();
         }},
    };
    for (const auto& [text, step] : steps) {
        // The catch sits inside the loop, so that one step's exception does not end the others.
        // Each text is a format with one %s for the exception's message; a new step needs the same
        // form.
        try {
            step();
        } catch (const std::exception& error) {
            FatalError(text, error.what());
        }
    }
}

void TfrmNewSinicism::RefreshAccount(bool force)
{
    accountTabs->ApplyAccessColour();
    ShowAccountNo();
    accountTabs->RefreshTables(force);
}

// Unlike RefreshAccount, this does not call ShowAccountNo, so the account box is touched only by
// UpdateAccountName during a switch to another trading system.
void TfrmNewSinicism::RefreshAll()
{
    accountTabs->ApplyAccessColour();
    UpdateProductLine();
    accountTabs->RefreshTables(false);
}

void TfrmNewSinicism::ShowAccountNo()
{
    // A lock set by an administrator keeps the chosen account in the box. Without that right the
    // lock has no effect here and the box follows the current account.
    if (!(AccountLocked() && HasRight(Right::Administrator)))
        cboSiniAccNo->setCurrentText(QString::fromStdString(qm::CodeText(ClientAcc.AccNo)));
    // These come after the box is set, because they compare its text with the current account.
    UpdateProductLine();
    UpdatePositionLabels();
    UpdateControls();
}

// The lock is offered for an account the user may choose, not for one
// opened in an AE code's net view.
void TfrmNewSinicism::UpdateAccountControls(bool accountPanel)
{
    chkSiniLockAccNo->setEnabled(!cboSiniAccNo->currentText().isEmpty() && HasRight(Right::Administrator) &&
                                 !AccessedAsAE);
    cboSiniAccNo->setEnabled(accountPanel && !AccountLocked());
    lblSiniAccNo->setEnabled(cboSiniAccNo->isEnabled());
}

void TfrmNewSinicism::ApplyAccountBox()
{
    cboSiniAccNo->setCurrentText(QString::fromStdString(NormalizedAccountText(cboSiniAccNo)));
}

void TfrmNewSinicism::SwitchToAccountBox()
{
    refusalWatch_.Asked(SwitchToBoxAccount(cboSiniAccNo));
    // Refreshed at once, since the box may now name an account that is not current, and the labels
    // show a position only while the two agree.
    UpdatePositionLabels();
    UpdateControls();
}

void TfrmNewSinicism::UpdateProductLine()
{
    const TProduct* product = prodCode_.empty() ? nullptr : FindProduct(prodCode_.c_str());
    // A code that is not found is shown as it stands; with no product at all the label becomes
    // empty.
    lblSiniProdNameSinicism->setText(
        product ? QString::fromStdString(qm::CodeText(product->ProductName, sizeof product->ProductName))
                : QString::fromStdString(prodCode_));
    UpdateAccountName();
}

// A box that shows another account than the current one keeps the name it
// has until that account is current.
void TfrmNewSinicism::UpdateAccountName()
{
    TSwitchInfo switching{};
    if (ShowsCurrentAccount()) {
        const TAccInfo* info = ClientAcc.Info();
        lblSiniAccName->setText(info ? QString::fromStdString(qm::CodeText(info->Name, 16)) : QString());
    } else if (MultiTserverSwitching.GetSwitchInfo(switching)) {
        // While the user moves to another trading system the box names the
        // account being opened there.
        cboSiniAccNo->setCurrentText(
            QString::fromStdString(qm::CodeText(switching.account, sizeof switching.account)));
        lblSiniAccName->setText(
            QString::fromStdString(qm::CodeText(switching.accountName, sizeof switching.accountName)));
    } else if (cboSiniAccNo->currentText().isEmpty()) {
        lblSiniAccName->clear();
    }
}

void TfrmNewSinicism::UpdateCaptions()
{
    SetLanguage();
}

void TfrmNewSinicism::LoadMaskSettings()
{
    LoadSavedAccounts(cboSiniAccNo);
}

void TfrmNewSinicism::FillAccountList()
{
    FillClientAccountItems(cboSiniAccNo);
}

void TfrmNewSinicism::RedrawTradeTables()
{
    accountTabs->RedrawTradeTables();
}

void TfrmNewSinicism::RefreshFilterMenu()
{
    accountTabs->RefreshFilterMenu();
}

// Fills the order boxes with values handed over by other code. It does nothing, without a message,
// if the product is unknown, has type 0, or differs from the one the user has locked.
void TfrmNewSinicism::SetOrderInputs(const std::string& code, int32_t price, int32_t quantity, char side)
{
    const TProduct* product = FindProduct(code.c_str());
    if ((chkSiniLockId->isChecked() && code != prodCode_) || product == nullptr || product->ProductType == 0)
        return;
    // Comes first, because a changed code runs UpdateControls through textChanged, and the boxes
    // below are filled only if that leaves them enabled.
    SetProduct(code);
    const int64_t qty = HandedOverQty(quantity, product->LotSize);
    // A quantity of 0 empties the boxes instead of showing a zero.
    const QString qtyText =
        qty != 0 ? QString::fromStdString(ScaledQtyStr(qty, GetTradeClassMultiplier(*product))) : QString();
    // Both tabs get the quantity, so it is there whichever one the user turns to.
    for (QLineEdit* box : {txtSiniQty, txtSiniQtySD})
        if (box->isEnabled())
            box->setText(qtyText);
    if (txtSiniPrice->isEnabled()) {
        int32_t shown = price;
        // The two extreme values stand for no price and clear the box. 0 asks for the default
        // price of the side, written to `shown`, and clears the box if there is none; any other
        // number is shown as given.
        if (price == INT32_MAX || price == INT32_MIN)
            txtSiniPrice->clear();
        else if (price != 0 || GetDefaultOrderPrice(product->ProductCode, side, &shown, 0) == 0)
            txtSiniPrice->setText(
                QString::fromStdString(FormatPrice(shown, product->Decimals, GetProductTick(*product))));
        else
            txtSiniPrice->clear();
    }
    UpdateControls();
}

// Drops the side chosen in the account tables and starts a new entry on the normal tab with an
// empty price and a quantity of 1. On the quick tab it does nothing, and while the price box is
// disabled the quantity is left alone.
void TfrmNewSinicism::UnlockSide()
{
    if (SiniPageControl1->currentWidget() != tabSiniNormal)
        return;
    // Reset before UpdateControls, which passes the side on to decide which buttons are shown.
    selSide_ = 0;
    UpdateControls();
    if (txtSiniPrice->isEnabled()) {
        txtSiniPrice->setFocus();
        txtSiniPrice->clear();
        txtSiniQty->setText(QStringLiteral("1"));
    }
}

// Tells whether positions and names of the current account may be shown beside the box. With no
// current account it is false even for an empty box, so two empty texts do not count as a match.
bool TfrmNewSinicism::ShowsCurrentAccount() const
{
    const std::string accNo = qm::CodeText(ClientAcc.AccNo);
    return !accNo.empty() && cboSiniAccNo->currentText().trimmed().toStdString() == accNo;
}

void TfrmNewSinicism::UpdatePriceLine()
{
    const TProduct* product = prodCode_.empty() ? nullptr : FindProduct(prodCode_.c_str());
    if (product == nullptr) {
        lblSinicismBid->setText(SiniLangText(txt::SiniBidLabel));
        lblSinicismAsk->setText(SiniLangText(txt::SiniAskLabel));
        lblSinicismLFell->clear();
        return;
    }
    const int32_t tick = GetProductTick(*product);
    const double unit = GetTradeClassMultiplier(*product);
    // Filled in by SiniChangeText: a rise is shown red, a fall green, and 0 takes the default
    // colour.
    int sign = 0;
    lblSinicismLFell->setText(QString::fromStdString(SiniChangeText(
        product->EqPrice, product->TradePrice[0], product->PrevClose, product->Decimals, tick, &sign)));
    lblSinicismLFell->setStyleSheet(sign > 0   ? QStringLiteral("color: red;")
                                    : sign < 0 ? QStringLiteral("color: green;")
                                               : QString());
    lblSinicismBid->setText(QString::fromStdString(
        SiniBookText(txt::Bid1, product->BidPrice[0], product->BidQty[0], product->Decimals, tick, unit)));
    lblSinicismBid->setStyleSheet(QStringLiteral("color: green;"));
    lblSinicismAsk->setText(QString::fromStdString(
        SiniBookText(txt::Ask1, product->AskPrice[0], product->AskQty[0], product->Decimals, tick, unit)));
    lblSinicismAsk->setStyleSheet(QStringLiteral("color: red;"));
}

void TfrmNewSinicism::UpdatePositionLabels()
{
    UpdateNetPosLabel();
    UpdateQuickCloseCaption();
}

// Reads the current account's position in `product`. The quantity can be the marker kSiniNoNetQty
// instead of a real figure; noPositionInfo_ records that for the last call, so it must be read
// before another lookup.
TSiniNetPos TfrmNewSinicism::LookUpPosition(const TProduct& product)
{
    double grossPL = 0;
    double openPL = 0;
    int32_t netQty = 0;
    double avgPrice = 0;
    GetPosProfitInfo(product.ProductCode, &grossPL, &openPL, &netQty, &avgPrice);
    noPositionInfo_ = netQty == kSiniNoNetQty;
    return {.qty = netQty, .decimals = product.Decimals, .avgPrice = avgPrice, .pl = openPL};
}

void TfrmNewSinicism::UpdateNetPosLabel()
{
    // Cleared first, because the early returns below have no profit figure and would leave the
    // hint of an earlier position.
    lblSiniNetPos->setToolTip({});
    if (prodCode_.empty() || !ShowsCurrentAccount()) {
        lblSiniNetPos->setText(QString::fromStdString(SiniNetPosZeroText(false)));
        return;
    }
    const TProduct* product = FindProduct(prodCode_.c_str());
    if (product == nullptr) {
        lblSiniNetPos->setText(QString::fromStdString(SiniNetPosZeroText(true)));
        return;
    }
    TSiniNetPos pos;
    // The tick selects the source: ticked, the totals with the total profit and its own caption;
    // unticked, the position with its open profit.
    if (chkSiniToTalpl->isChecked()) {
        const TPositionTotals totals = CurrentPositionTotals(*product);
        pos = {.qty = totals.netQty,
               .decimals = product->Decimals,
               .avgPrice = totals.avgPrice,
               .plCaption = txt::TotalPl,
               .pl = totals.totalPL};
    } else {
        pos = LookUpPosition(*product);
        // The marker must not reach the label as if it were a quantity.
        if (noPositionInfo_) {
            lblSiniNetPos->setText(QString::fromStdString(SiniNetPosZeroText(false)));
            return;
        }
    }
    lblSiniNetPos->setText(QString::fromStdString(SiniNetPosText(pos)));
    char hint[160];
    // A caption of at most 100 bytes and the two characters after it leave 57 for the number; a
    // longer text is cut at the buffer's end.
    std::snprintf(hint, sizeof hint, "%.100s: %.2f", GetLangText(pos.plCaption), pos.pl);
    lblSiniNetPos->setToolTip(QString::fromUtf8(hint));
}

// Updates the close and reverse buttons together: SiniQuickCloseText decides whether there is
// something to close, and both take their enabled state and colours from its answer.
void TfrmNewSinicism::UpdateQuickCloseCaption()
{
    const TProduct* product = prodCode_.empty() ? nullptr : FindProduct(prodCode_.c_str());
    const std::optional<TNetPosition> position =
        product ? CurrentNetPosition(product->ProductCode) : std::nullopt;
    // A close at market needs two rights and two of the user's key settings at once; if any of the
    // four is missing, marketClose is false.
    TSiniQuickCloseInput in{.showsCurrentAccount = ShowsCurrentAccount(),
                            .hasPosition = position.has_value(),
                            .netQty = position ? position->qty : 0,
                            .marketClose = HasRight(Right::QuickClose) &&
                                           HasRight(Right::ClientMarketOrder) &&
                                           OrderKeys.EnableClientMarketOrder && OrderKeys.EnableQuickClose,
                            .code = prodCode_,
                            .hitPrice = {},
                            .newOneKeyClose = WindowOptions.NewOneKeyClose};
    // A position is closed by the opposite side: 'B' gives 'S'. The same side picks the price to
    // hit and the colours further down.
    const char closingSide = position && position->side == 'B' ? 'S' : 'B';
    int32_t hit = 0;
    // 0 means a price was found; otherwise hitPrice stays empty and SiniQuickCloseText has to do
    // without it.
    if (product && GetHitPrice(product->ProductCode, closingSide, &hit) == 0)
        in.hitPrice = FormatPriceForProduct(hit, product->ProductCode);
    const std::optional<std::string> text = SiniQuickCloseText(in);
    btnSiniQuickClosePos->setEnabled(text.has_value());
    btnSiniReverse->setEnabled(text.has_value());
    // A button takes a single & as the mark of a shortcut key, so the ones in the text are
    // doubled: A&B is passed as A&&B and shown as A&B.
    btnSiniQuickClosePos->setText(
        text ? QString::fromStdString(*text).replace(QLatin1Char('&'), QStringLiteral("&&"))
             : SiniLangText(txt::NoPositionToClose));
    // A long position closes by a sell: the sell colours.
    QString sheet;
    if (text) {
        const bool sell = closingSide == 'S';
        const QColor face =
            qm::gui::ToQColor(sell ? DesktopColors.sellBackground : DesktopColors.buyBackground);
        const QColor ink = qm::gui::ToQColor(sell ? DesktopColors.ask : DesktopColors.bid);
        sheet = QStringLiteral("background-color: %1; color: %2;").arg(face.name(), ink.name());
    }
    btnSiniQuickClosePos->setStyleSheet(sheet);
    btnSiniReverse->setStyleSheet(sheet);
}

// Asks first, then requests the deletion of the working orders found for this position. True means
// that the user agreed, not that the orders are already gone.
bool TfrmNewSinicism::CancelWorkingOrders(const char* code, char side)
{
    if (!AskYesNo(GetLangText(txt::CancelRelevantOrdersFirst), GetLangText(txt::PositionCloseClosePosition)))
        return false;
    DeleteOrdersAgainstPosition(code, side,
                                [](const TAccOrder& order) { return qm::wm::DeleteOrder(order); });
    return true;
}

void TfrmNewSinicism::QuickClose()
{
    const TProduct* product = prodCode_.empty() ? nullptr : FindProduct(prodCode_.c_str());
    const std::optional<TNetPosition> position =
        product ? CurrentNetPosition(product->ProductCode) : std::nullopt;
    // The position is looked up again at the click, since the caption may be older than the latest
    // trade.
    if (!position || position->qty < 1) {
        QueuePopupMsg(GetLangText(txt::NoPositionToCloseWarning),
                      GetLangText(txt::PositionCloseClosePosition));
        UpdateQuickCloseCaption();
        return;
    }
    // Refusing to cancel the working orders gives up the close as well, unlike in Reverse, where
    // the answer does not matter.
    if (OpenOrderQty(product->ProductCode, position->side) >= 1 &&
        !CancelWorkingOrders(product->ProductCode, position->side)) {
        UpdateQuickCloseCaption();
        return;
    }
    // The window's quantity is a 32-bit figure: a larger position closes up
    // to what one order may hold.
    const auto qty = static_cast<int32_t>(std::min<int64_t>(position->qty, qm::ordertext::kMaxOrderQty));
    qm::wm::ShowMarketOrderEntry(0, prodCode_.c_str(), position->side == 'B' ? 'S' : 'B', 0, qty, 'C', 0);
    UpdateQuickCloseCaption();
}

// Opens the market order entry with the side and quantity that SiniReversal works out from the net
// position. It returns without a message when there is no product or nothing to reverse.
void TfrmNewSinicism::Reverse()
{
    const TProduct* product = prodCode_.empty() ? nullptr : FindProduct(prodCode_.c_str());
    if (product == nullptr)
        return;
    const TSiniNetPos pos = LookUpPosition(*product);
    const std::optional<TSiniReversal> reversal = SiniReversal(pos.qty);
    if (!reversal)
        return;
    // The net quantity is signed: -5 is a short position and gives 'S', 5 a long one and gives
    // 'B'.
    const char positionSide = pos.qty < 0 ? 'S' : 'B';
    // The reversal goes on whatever the answer.
    if (OpenOrderQty(product->ProductCode, positionSide) > 0)
        CancelWorkingOrders(product->ProductCode, positionSide);
    const bool tPlus1 = !chkSiniTPlus1->isHidden() && chkSiniTPlus1->isChecked();
    qm::wm::ShowMarketOrderEntry(3, prodCode_.c_str(), reversal->side, 0, reversal->qty, 0, tPlus1 ? 1 : 0);
}

// Fills the quantity with the most the account can buy at the typed price. Without an account,
// product, usable price or buying power it returns silently; only a missing exchange rate is
// reported.
void TfrmNewSinicism::MaxQuantity()
{
    if (ClientAcc.AccNo[0] == 0 || !txtSiniPrice->isEnabled())
        return;
    const TProduct* product = prodCode_.empty() ? nullptr : FindProduct(prodCode_.c_str());
    const std::string price = txtSiniPrice->text().trimmed().toStdString();
    // strtod gives 0 for text that does not start with a number, so an empty box and a word are
    // turned away together with a zero price.
    if (product == nullptr || std::strtod(price.c_str(), nullptr) == 0)
        return;
    TAccSummary summary{};
    ClientAcc.CalcAccSummary(summary);
    // Written as a negation so that a figure that is not a number is turned away too.
    if (!(summary.BuyingPower > 0))
        return;
    // Without a rate the funds cannot be set against the price: say so
    // rather than divide by nothing.
    if (ProductToAccountRate(*product) == 0) {
        QueuePopupMsg(GetLangText(txt::SiniMaxNoRate), GetLangText(txt::SiniCaption));
        return;
    }
    // With no result the quantity stays as typed. A new one raises textChanged, which brings the
    // order value up to date.
    if (const std::optional<int64_t> qty = AccountMaxQty(prodCode_, price))
        txtSiniQty->setText(QString::number(*qty));
}

// Shows what the entered order is worth. The value stays empty, and its caption hidden, unless the
// product type has one, the price box is enabled, and price and quantity both parse and are above
// 0.
void TfrmNewSinicism::UpdateOrderValue()
{
    const TProduct* product = prodCode_.empty() ? nullptr : FindProduct(prodCode_.c_str());
    btnSiniMaxQty->setVisible(product != nullptr && IsSecuritiesType(product->ProductType));
    std::string value;
    if (product != nullptr && (IsSecuritiesType(product->ProductType) || product->ProductType == 5) &&
        txtSiniPrice->isEnabled()) {
        bool priceOk = false;
        // An order type's name or an empty box does not parse, so priceOk stays false and no value
        // is shown.
        const double price = txtSiniPrice->text().trimmed().toDouble(&priceOk);
        bool qtyOk = false;
        const int64_t qty = ParseScaledQtyText(txtSiniQty->text().trimmed().toStdString(),
                                               GetTradeClassMultiplier(*product), &qtyOk);
        if (priceOk && price > 0 && qtyOk && qty > 0)
            value = SiniOrderValueText(qty, price, product->ContractSize, ProductToAccountRate(*product));
    }
    // Written even when empty, so that the value of an earlier entry does not remain.
    txtSiniOrderValue->setText(QString::fromStdString(value));
    lblSiniOrderValue->setVisible(!value.empty());
}

// The key names must match those in LoadSettings. Qty1 is the quick tab's quantity and Qty the
// normal tab's. The account, the validity and its date, and the auction and market ticks are not
// saved.
void TfrmNewSinicism::SaveSettings(TRegIniFile& file, const std::string& section) const
{
    const auto text = [](const QLineEdit* box) { return box->text().toStdString(); };
    file.WriteInteger(section, "OrderPage", SiniPageControl1->currentIndex());
    file.WriteBool(section, "ToTalpl", chkSiniToTalpl->isChecked());
    file.WriteString(section, "ProdCode", prodCode_);
    file.WriteString(section, "HitTick", text(txtSiniHitTicks));
    file.WriteString(section, "JoinTick", text(txtSiniJoinTicks));
    file.WriteString(section, "Qty1", text(txtSiniQtySD));
    file.WriteString(section, "Qty", text(txtSiniQty));
    file.WriteString(section, "Price", text(txtSiniPrice));
    file.WriteBool(section, "StopOrder", chkSiniStopOrder->isChecked());
    file.WriteString(section, "StopPrice", text(txtSiniStopPrice));
    file.WriteInteger(section, "StopType", cboSiniStopOrder->currentIndex());
    file.WriteBool(section, "ShowProdCode", accountTabs->mnuSiniShowProdCode->isChecked());
}

void TfrmNewSinicism::LoadSettings(const TRegIniFile& file, const std::string& section)
{
    const auto read = [&](const char* name) {
        return QString::fromStdString(file.ReadString(section, name, ""));
    };
    const int32_t page = file.ReadInteger(section, "OrderPage", SiniPageControl1->indexOf(tabSiniSpeed));
    // A page number outside the tabs falls back to the quick tab, which is also the default when
    // nothing was saved.
    SiniPageControl1->setCurrentIndex(
        page >= 0 && page < SiniPageControl1->count() ? page : SiniPageControl1->indexOf(tabSiniSpeed));
    chkSiniToTalpl->setChecked(file.ReadBool(section, "ToTalpl", false));
    const std::string product = file.ReadString(section, "ProdCode", "").substr(0, kCodeSize);
    txtSiniQty->setText(read("Qty"));
    txtSiniQtySD->setText(read("Qty1"));
    txtSiniHitTicks->setText(read("HitTick"));
    txtSiniJoinTicks->setText(read("JoinTick"));
    txtSiniPrice->setText(read("Price"));
    chkSiniStopOrder->setChecked(file.ReadBool(section, "StopOrder", false));
    txtSiniStopPrice->setText(read("StopPrice"));
    const int32_t stopType = file.ReadInteger(section, "StopType", 0);
    // The list is shorter without the stop market right: a saved 3 is then out of range and
    // becomes 0, the stop limit.
    cboSiniStopOrder->setCurrentIndex(stopType >= 0 && stopType < cboSiniStopOrder->count() ? stopType : 0);
    // The item's action applies the column mode as it flips the tick.
    if (file.ReadBool(section, "ShowProdCode", false) != accountTabs->mnuSiniShowProdCode->isChecked())
        accountTabs->mnuSiniShowProdCode->trigger();
    // Set directly and not through TakeTypedProduct, which would clear the quantities and the
    // price just read.
    SetProduct(product);
    // Comes last, because ticks and list choices set by code raise none of the signals that would
    // bring the other controls into line.
    UpdateControls();
}
