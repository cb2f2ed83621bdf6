#include "orders/ui/Neworderentry.h"

#include "core/Codemask.h"
#include "core/Commonio.h"
#include "core/Desktopprop.h"
#include "core/Kvttimer.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Clientacc.h"
#include "links/Pricedata.h"
#include "links/Pricereq.h"
#include "links/Pricetext.h"
#include "links/Valuetext.h"
#include "orders/Maxqty.h"
#include "orders/Newordercontrols.h"
#include "orders/Orderchecks.h"
#include "orders/Orderfields.h"
#include "orders/ui/Accountlist.h"
#include "orders/ui/Formlayout.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Convert.h"
#include "platform/gui/Guard.h"
#include "services/Shareddlgs.h"
#include "session/Multiswitch.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Windowfactory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTimeEdit>
#include <QToolButton>

#include <cstring>

using namespace qm::gui;

namespace {

constexpr int kTicketWidth = 330;
constexpr int kTicketHeight = 470;
constexpr int kPageTop = 112;
constexpr int kPageHeight = 300;

// Quantities of the ticket's order hot keys, in the order they are given to
// the actions.
uint16_t OrderKey(uint16_t TOrderKeyOptions::*member)
{
    return OrderKeys.*member;
}

} // namespace

// --- The radio group ------------------------------------------------------------

TRadioGroup::TRadioGroup(QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
}

void TRadioGroup::SetItems(const std::vector<QString>& captions)
{
    const int32_t kept = ItemIndex();
    for (QRadioButton* button : buttons_)
        delete button;
    buttons_.clear();
    for (const QString& caption : captions) {
        auto* button = new QRadioButton(caption, this);
        button->setAutoExclusive(false);
        connect(button, &QRadioButton::clicked, this, [this, button] {
            for (QRadioButton* other : buttons_)
                other->setChecked(other == button);
        });
        layout()->addWidget(button);
        buttons_.push_back(button);
    }
    SetItemIndex(std::min<int32_t>(kept, static_cast<int32_t>(buttons_.size()) - 1));
}

int32_t TRadioGroup::ItemIndex() const
{
    for (size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i]->isChecked())
            return static_cast<int32_t>(i);
    return -1;
}

void TRadioGroup::SetItemIndex(int32_t index)
{
    for (size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setChecked(static_cast<int32_t>(i) == index);
}

// --- Registration ---------------------------------------------------------------

void TfrmNewOrderEntry::Register()
{
    using namespace qm::wm;
    RegisterWindowClass<TfrmNewOrderEntry>({.required = {Right::AdvanceOrder}, .setUp = [](Form& form) {
                                                static_cast<TfrmNewOrderEntry&>(form).InitWindow();
                                            }});
    Answer<PollDataChgEvent, TfrmNewOrderEntry>(
        [](TfrmNewOrderEntry& w, PollDataChgEvent&) { w.PollDataChg(); });
    Answer<ClearDataEvent, TfrmNewOrderEntry>([](TfrmNewOrderEntry& w, ClearDataEvent&) { w.ClearData(); });
    Answer<AccountLoadedEvent, TfrmNewOrderEntry>(
        [](TfrmNewOrderEntry& w, AccountLoadedEvent&) { w.AccountLoaded(); });
    Answer<PriceReadyEvent, TfrmNewOrderEntry>(
        [](TfrmNewOrderEntry& w, PriceReadyEvent&) { w.PriceReadyUpdate(); });
    Answer<LanguageEvent, TfrmNewOrderEntry>(
        [](TfrmNewOrderEntry& w, LanguageEvent&) { w.UpdateLanguage(); });
    Answer<DisplaySettingsEvent, TfrmNewOrderEntry>(
        [](TfrmNewOrderEntry& w, DisplaySettingsEvent&) { w.ApplyDisplaySettings(); });
    Answer<ReloadAccountListEvent, TfrmNewOrderEntry>(
        [](TfrmNewOrderEntry& w, ReloadAccountListEvent&) { w.ReloadAccountList(); });
    Answer<ClientAccountListEvent, TfrmNewOrderEntry>(
        [](TfrmNewOrderEntry& w, ClientAccountListEvent&) { w.FillClientAccounts(); });
    Answer<RefreshOrderEntryControlsEvent, TfrmNewOrderEntry>(
        [](TfrmNewOrderEntry& w, RefreshOrderEntryControlsEvent&) { w.UpdateControls(); });
}

// --- Construction ---------------------------------------------------------------

TfrmNewOrderEntry::TfrmNewOrderEntry(QWidget* owner)
    : Form({.style = FormStyle::MdiChild,
            .border = BorderStyle::Single,
            .position = FormPosition::MainFormCenter,
            .systemMenuOnly = true},
           owner)
{
    SetClientSize(kTicketWidth, kTicketHeight);
    items_ = CreateTicketItems();
    BuildHeader();
    BuildNormalPage();
    BuildMarketPage();
    BuildStopPage();
    BuildOcoPage();
    BuildClosePage();
    BuildOpenClosePage();
    BuildFuncKeys();
    ArrangePages();
    BuildActions();
    ConnectHandlers();
    FillItemLists();
}

TfrmNewOrderEntry::~TfrmNewOrderEntry() = default;

template <class W>
W* TfrmNewOrderEntry::Make(const char* name, QWidget* parent, int left, int top, int width, int height)
{
    W* widget = Place(new W(parent), left, top, width, height);
    widget->setObjectName(QString::fromLatin1(name));
    controls_[name] = widget;
    return widget;
}

QWidget* TfrmNewOrderEntry::MakeSpin(const char* name, QWidget* parent, int left, int top,
                                     std::function<void(int32_t)> step)
{
    auto* spin = Make<QWidget>(name, parent, left, top, 16, 22);
    for (const auto& [arrow, direction, y] :
         {std::tuple{Qt::UpArrow, kStepUp, 0}, std::tuple{Qt::DownArrow, kStepDown, 11}}) {
        QToolButton* button = Arrow(spin, arrow, 0, y);
        if (step)
            connect(button, &QToolButton::clicked, this,
                    [step, direction = direction] { RunGuarded([&] { step(direction); }); });
    }
    return spin;
}

void TfrmNewOrderEntry::BuildHeader()
{
    auto* pnlAccNo = Make<QWidget>("pnlAccNo", this, 4, 4, 200, 26);
    Make<QLabel>("lblAccNo", pnlAccNo, 0, 4, 40, 18);
    cboAccNo = Make<QComboBox>("cboAccNo", pnlAccNo, 42, 0, 110);
    cboAccNo->setEditable(true);
    cboAccNo->setInsertPolicy(QComboBox::NoInsert);
    Make<QToolButton>("btnAccInfo", pnlAccNo, 154, 0, 20)->setText(QStringLiteral("*"));
    chkLockAccNo = Make<QCheckBox>("chkLockAccNo", this, 206, 6, 20);
    lblAccName = Make<QLabel>("lblAccName", this, 228, 8, 98, 18);
    Make<QLabel>("lblProdCode", this, 4, 36, 40, 18);
    txtProdCode = Make<QLineEdit>("txtProdCode", this, 46, 32, 110);
    txtProdCode->setMaxLength(kCodeSize);
    chkLockId = Make<QCheckBox>("chkLockId", this, 158, 34, 20);
    lblProdName = Make<QLabel>("lblProdName", this, 180, 36, 146, 18);
    const char* selectors[6] = {"btnNormalOrder", "btnMarketOrder", "btnStopOrder",
                                "btnOCO",         "btnClosePos",    "btnOpenClosePos"};
    for (int32_t page = 0; page < 6; ++page) {
        auto* button = Make<QPushButton>(selectors[page], this, 4 + 54 * page, 58, 52, 26);
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoFillBackground(true);
        connect(button, &QPushButton::clicked, this, [this, page] {
            RunGuarded([&] {
                if (orderPage_ != page)
                    SwitchPage(page);
            });
        });
    }
    tabProduct = Make<QTabBar>("tabProduct", this, 4, 86, 322, 24);
    tabProduct->setExpanding(false);
    tabProduct->setUsesScrollButtons(false);
    btnXBuy = Make<QPushButton>("btnXBuy", this, 4, kTicketHeight - 54, 78, 22);
    btnXSell = Make<QPushButton>("btnXSell", this, 84, kTicketHeight - 54, 78, 22);
    btnXBuySell = Make<QPushButton>("btnXBuySell", this, 164, kTicketHeight - 54, 78, 22);
    btnXLast = Make<QPushButton>("btnXLast", this, 244, kTicketHeight - 54, 82, 22);
    chkHotKey = Make<QCheckBox>("chkHotKey", this, 4, kTicketHeight - 28, 20);
    Make<QPushButton>("btnSetHotKey", this, 24, kTicketHeight - 28, 22)->setText(QStringLiteral("K"));
    chkKeepSettings = Make<QCheckBox>("chkKeepSettings", this, 50, kTicketHeight - 28, 110);
    Make<QPushButton>("btnQuickClosePos", this, 164, kTicketHeight - 28, 78);
    Make<QPushButton>("btnReverse", this, 244, kTicketHeight - 28, 40);
    Make<QPushButton>("btnAddTab", this, 300, 86, 12)->setText(QStringLiteral("+"));
    Make<QPushButton>("btnDelProd", this, 314, 86, 12)->setText(QStringLiteral("-"));
    Make<QLabel>("lblNetPosT", this, 4, kTicketHeight - 80, 160, 18);
    Make<QLabel>("lblNetPosPL", this, 166, kTicketHeight - 80, 160, 18);
}

void TfrmNewOrderEntry::BuildNormalPage()
{
    pnlGeneral = Make<QWidget>("pnlGeneral", this, 4, kPageTop, 322, kPageHeight);
    QWidget* p = pnlGeneral;
    Make<QLabel>("lblPrice", p, 0, 4, 40, 18);
    txtPrice = Make<QLineEdit>("txtPrice", p, 42, 0, 100);
    MakeSpin("udPrice", p, 142, 0, [this](int32_t d) { StepPrice(d); });
    Make<QLabel>("lblQty", p, 0, 30, 40, 18);
    txtQty = Make<QLineEdit>("txtQty", p, 42, 26, 100);
    MakeSpin("udQty", p, 142, 26, [this](int32_t d) { StepQty(d); });
    chkLockQty = Make<QCheckBox>("chkLockQty", p, 160, 28, 20);
    btnMaxQty = Make<QPushButton>("btnMaxQty", p, 180, 26, 44);
    btnMaxQty->setFocusPolicy(Qt::NoFocus);
    txtOrderValue = Make<QLineEdit>("txtOrderValue", p, 226, 26, 96);
    txtOrderValue->setReadOnly(true);
    Make<QLabel>("lblReference", p, 0, 56, 40, 18);
    txtReference = Make<QLineEdit>("txtReference", p, 42, 52, 100);
    chkLockType = Make<QCheckBox>("chkLockType", p, 160, 54, 20);
    auto* gbpValidType = Make<QGroupBox>("gbpValidType", p, 0, 78, 322, 30);
    Make<QLabel>("lblValidType", gbpValidType, 2, 6, 40, 18);
    cboValidType = Make<QComboBox>("cboValidType", gbpValidType, 42, 4, 100);
    dtpSpecTime = Make<QDateEdit>("dtpSpecTime", gbpValidType, 146, 4, 110);
    dtpSpecTime->setCalendarPopup(true);
    chkStopOrder = Make<QCheckBox>("chkStopOrder", p, 0, 112, 80);
    cboStopOrder = Make<QComboBox>("cboStopOrder", p, 82, 110, 110);
    Make<QLabel>("lblStopPrice", p, 196, 114, 40, 18);
    txtStopPrice = Make<QLineEdit>("txtStopPrice", p, 0, 136, 100);
    MakeSpin("udStopPrice", p, 100, 136, [this](int32_t d) { StepStopPrice(d); });
    chkAuctionOrder = Make<QCheckBox>("chkAuctionOrder", p, 0, 164, 60);
    chkMarket = Make<QCheckBox>("chkMarket", p, 62, 164, 70);
    chkInactive = Make<QCheckBox>("chkInactive", p, 134, 164, 20);
    Make<QLabel>("lblInactive", p, 154, 166, 70, 18);
    chkGenTPlus1 = Make<QCheckBox>("chkGenTPlus1", p, 226, 164, 60);
    Make<QLabel>("lblBuyLabel", p, 0, 190, 322, 18);
    Make<QLabel>("lblSellLabel", p, 0, 208, 322, 18);
    btnBuy = Make<QPushButton>("btnBuy", p, 0, 232, 156, 40);
    btnSell = Make<QPushButton>("btnSell", p, 166, 232, 156, 40);
    Make<QLabel>("lblEscBuy", p, 166, 232, 156, 40);
    Make<QLabel>("lblEscSell", p, 0, 232, 156, 40);
    btnBuy->raise();
    btnSell->raise();
}

void TfrmNewOrderEntry::BuildMarketPage()
{
    auto* p = Make<QWidget>("pnlMarket", this, 0, 0, 322, kPageHeight);
    Make<QLabel>("lblQty1", p, 0, 4, 40, 18);
    Make<QLineEdit>("txtQty1", p, 42, 0, 100);
    MakeSpin("udQty1", p, 142, 0, {});
    Make<QPushButton>("btnMaxQty1", p, 160, 0, 44);
    Make<QLineEdit>("txtOrderValue1", p, 206, 0, 116)->setReadOnly(true);
    Make<QLabel>("lblHitTicks", p, 0, 30, 80, 18);
    Make<QLineEdit>("txtHitTicks", p, 82, 26, 50);
    MakeSpin("udHitTicks", p, 132, 26, {});
    Make<QLabel>("lblJoinTicks", p, 160, 30, 80, 18);
    Make<QLineEdit>("txtJoinTicks", p, 242, 26, 50);
    MakeSpin("udJoinTicks", p, 292, 26, {});
    const char* buttons[4] = {"btnHitBuy", "btnHitSell", "btnJoinBuy", "btnJoinSell"};
    const char* labels[4] = {"lblHitBuy", "lblHitSell", "lblJoinBuy", "lblJoinSell"};
    for (int i = 0; i < 4; ++i) {
        Make<QPushButton>(buttons[i], p, (i % 2) * 162, 56 + (i / 2) * 70, 156, 44);
        Make<QLabel>(labels[i], p, (i % 2) * 162, 102 + (i / 2) * 70, 156, 18);
    }
    Make<QLabel>("lblValidTypeMarket", p, 0, 204, 40, 18);
    Make<QComboBox>("cboValidTypeMarket", p, 42, 200, 100);
    Make<QCheckBox>("chkMktTPlus1", p, 160, 200, 60);
    for (int k = 7; k <= 9; ++k)
        Make<QPushButton>(("btnFunc" + std::to_string(k)).c_str(), p, (k - 7) * 60, 230, 56);
}

void TfrmNewOrderEntry::BuildStopPage()
{
    auto* p = Make<QWidget>("pnlStopOrder", this, 0, 0, 322, kPageHeight);
    Make<TRadioGroup>("rgpSelectPoint", p, 0, 0, 322, 22);
    Make<TRadioGroup>("rgpBuySell", p, 0, 24, 200, 22);
    Make<QLabel>("lblStopLevel", p, 0, 52, 60, 18);
    Make<QLineEdit>("txtStopLevel", p, 62, 48, 90);
    MakeSpin("udStopLevel", p, 152, 48, {});
    Make<QLabel>("lblStopTol", p, 0, 78, 60, 18);
    Make<QLineEdit>("txtStopTol", p, 62, 74, 90);
    MakeSpin("udStopTol", p, 152, 74, {});
    Make<QLabel>("lblQty2", p, 0, 104, 60, 18);
    Make<QLineEdit>("txtQty2", p, 62, 100, 90);
    MakeSpin("udQty2", p, 152, 100, {});
    Make<QCheckBox>("chkTrailStop", p, 0, 126, 120);
    Make<QLabel>("lblTrailStep", p, 122, 130, 40, 18);
    Make<QLineEdit>("txtTrailStep", p, 164, 126, 70);
    MakeSpin("udTrailStep", p, 234, 126, {});
    Make<QComboBox>("cboStopMarket", p, 0, 152, 120);
    auto* grp = Make<QGroupBox>("grpStopValidType", p, 0, 178, 322, 30);
    Make<QLabel>("lblValidType2", grp, 2, 6, 40, 18);
    Make<QComboBox>("cboValidType2", grp, 42, 4, 100);
    Make<QDateEdit>("dtpSpecTime1", grp, 146, 4, 110);
    Make<QLabel>("lblStopValue", p, 0, 212, 322, 18);
    Make<QLabel>("lblTips1", p, 0, 232, 200, 18);
    Make<QPushButton>("btnStopConfirm", p, 206, 232, 116, 36);
    Make<QCheckBox>("chkStopTPlus1", p, 0, 254, 60);
    for (int k = 10; k <= 15; ++k)
        Make<QPushButton>(("btnFunc" + std::to_string(k)).c_str(), p, (k - 10) * 52, 276, 50);
}

void TfrmNewOrderEntry::BuildOcoPage()
{
    auto* p = Make<QWidget>("pnlOCO", this, 0, 0, 322, kPageHeight);
    Make<QLabel>("lblOCOCaption", p, 0, 0, 100, 18);
    Make<TRadioGroup>("rgpSelectPoint1", p, 0, 20, 322, 22);
    Make<TRadioGroup>("rgpBuySell1", p, 0, 44, 200, 22);
    const char* rows[4][3] = {{"lblProfit", "txtProfit", "udProfit"},
                              {"lblLoss", "txtLoss", "udLoss"},
                              {"lblLossTol", "txtLossTol", "udLossTol"},
                              {"lblQty3", "txtQty3", "udQty3"}};
    for (int i = 0; i < 4; ++i) {
        Make<QLabel>(rows[i][0], p, 0, 74 + 26 * i, 70, 18);
        Make<QLineEdit>(rows[i][1], p, 72, 70 + 26 * i, 90);
        MakeSpin(rows[i][2], p, 162, 70 + 26 * i, {});
    }
    Make<QLabel>("lblOcoValue", p, 0, 176, 322, 18);
    Make<QLabel>("lblTips2", p, 0, 198, 200, 18);
    Make<QPushButton>("btnOcoConfirm", p, 206, 198, 116, 36);
    Make<QCheckBox>("chkOcoTPlus1", p, 0, 222, 60);
    for (int k = 16; k <= 21; ++k)
        Make<QPushButton>(("btnFunc" + std::to_string(k)).c_str(), p, (k - 16) * 52, 250, 50);
}

void TfrmNewOrderEntry::BuildClosePage()
{
    auto* p = Make<QWidget>("pnlClosePos", this, 0, 0, 322, kPageHeight);
    Make<QLabel>("lblPrice1", p, 0, 4, 40, 18);
    Make<QLineEdit>("txtPrice1", p, 42, 0, 100);
    MakeSpin("udPrice1", p, 142, 0, {});
    Make<QLabel>("lblQty4", p, 0, 30, 40, 18);
    Make<QLineEdit>("txtQty4", p, 42, 26, 100);
    MakeSpin("udQty4", p, 142, 26, {});
    Make<QLabel>("lblValidType1", p, 0, 56, 40, 18);
    Make<QComboBox>("cboValidType1", p, 42, 52, 100);
    Make<QCheckBox>("chkTrailPrice", p, 0, 80, 80);
    Make<QLineEdit>("txtTrailPrice", p, 82, 78, 60);
    MakeSpin("udTrailPrice", p, 142, 78, {});
    Make<QPushButton>("btnCloseConfirm", p, 206, 104, 116, 36);
    Make<QCheckBox>("chkCloseTPlus1", p, 0, 110, 60);
    for (int k = 22; k <= 27; ++k)
        Make<QPushButton>(("btnFunc" + std::to_string(k)).c_str(), p, (k - 22) * 52, 150, 50);
}

void TfrmNewOrderEntry::BuildOpenClosePage()
{
    auto* p = Make<QWidget>("pnlOpenClose1", this, 0, 0, 322, kPageHeight);
    Make<QComboBox>("cboOpenCloseType", p, 0, 0, 150);
    auto* open = Make<QGroupBox>("GroupBox7", p, 0, 24, 322, 80);
    Make<QLabel>("lblOpenPrice", open, 4, 20, 50, 18);
    Make<QLineEdit>("txtOpenPrice", open, 56, 16, 80);
    MakeSpin("udOpenPrice", open, 136, 16, {});
    Make<QCheckBox>("chkMarketTrailPrice", open, 156, 18, 60);
    Make<QLabel>("lblMarketTrailPrice", open, 216, 20, 30, 18);
    Make<QLineEdit>("txtMarketTrailPrice", open, 246, 16, 50);
    MakeSpin("udMarketTrailPrice", open, 296, 16, {});
    Make<QLabel>("lblQty5", open, 4, 48, 50, 18);
    Make<QLineEdit>("txtQty5", open, 56, 44, 80);
    MakeSpin("udQty5", open, 136, 44, {});
    Make<QPushButton>("btnMaxQty2", open, 156, 44, 40);
    Make<QLineEdit>("txtOrderValue2", open, 198, 44, 120)->setReadOnly(true);
    auto* close = Make<QGroupBox>("GroupBox6", p, 0, 106, 322, 140);
    auto* profitLoss = Make<QWidget>("pnlProfitLoss", close, 2, 14, 318, 60);
    const char* pl[3][3] = {{"lblProfit1", "txtProfit1", "udProfit1"},
                            {"lblLoss1", "txtLoss1", "udLoss1"},
                            {"lblLossTol1", "txtLossTol1", "udLossTol1"}};
    for (int i = 0; i < 3; ++i) {
        Make<QLabel>(pl[i][0], profitLoss, (i % 2) * 160, 4 + (i / 2) * 28, 70, 18);
        Make<QLineEdit>(pl[i][1], profitLoss, 72 + (i % 2) * 160, (i / 2) * 28, 66);
        MakeSpin(pl[i][2], profitLoss, 138 + (i % 2) * 160, (i / 2) * 28, {});
    }
    auto* trail = Make<QWidget>("pnlTrailLevel", close, 2, 14, 318, 60);
    const char* tl[3][3] = {{"lblStopLoss", "txtStopLoss", "udStopLoss"},
                            {"lblStopLossTol", "txtStopLossTol", "udStopLossTol"},
                            {"lblTrailStop", "txtTrailStop", "udTrailStop"}};
    for (int i = 0; i < 3; ++i) {
        Make<QLabel>(tl[i][0], trail, (i % 2) * 160, 4 + (i / 2) * 28, 70, 18);
        Make<QLineEdit>(tl[i][1], trail, 72 + (i % 2) * 160, (i / 2) * 28, 66);
        MakeSpin(tl[i][2], trail, 138 + (i % 2) * 160, (i / 2) * 28, {});
    }
    Make<QCheckBox>("chkTrailStopTol", trail, 0, 30, 20);
    Make<QCheckBox>("chkStopOrder1", close, 4, 78, 80);
    Make<QComboBox>("cboStopOrder1", close, 86, 76, 110);
    Make<QLabel>("lblStopPrice1", close, 200, 80, 40, 18);
    Make<QLineEdit>("txtStopPrice1", close, 240, 76, 60);
    MakeSpin("udStopPrice1", close, 300, 76, {});
    Make<QCheckBox>("chkTimeToPos", close, 4, 106, 110);
    Make<QDateEdit>("dtDate", close, 116, 104, 100);
    auto* time = Make<QTimeEdit>("dtTime", close, 218, 104, 70);
    time->setDisplayFormat(QStringLiteral("HH:mm"));
    Make<QCheckBox>("chkInactive1", p, 0, 250, 90);
    Make<QCheckBox>("chkOpClTPlus1", p, 92, 250, 60);
    Make<QPushButton>("btnBuy1", p, 0, 272, 156, 28);
    Make<QPushButton>("btnSell1", p, 166, 272, 156, 28);
}

void TfrmNewOrderEntry::BuildFuncKeys()
{
    auto* panel = Make<QWidget>("pnlFuncKeys", this, 0, kTicketHeight, kTicketWidth, 57);
    for (int32_t i = 0; i < 10; ++i) {
        const std::string name = std::string("btnFunc") + static_cast<char>('A' + i);
        Make<QPushButton>(name.c_str(), panel, 4 + 32 * i, 4, 30, 24);
    }
    // The keys are shown from the ticket's context menu, which comes with its
    // settings; until then the panel stays hidden.
    panel->hide();
}

void TfrmNewOrderEntry::ArrangePages()
{
    for (int32_t page = 1; page < kTicketPageCount; ++page)
        Control(kTicketPagePanels[page])->setGeometry(pnlGeneral->geometry());
}

QWidget* TfrmNewOrderEntry::Control(const std::string& name) const
{
    const auto it = controls_.find(name);
    return it == controls_.end() ? nullptr : it->second;
}

// --- Actions and keys ------------------------------------------------------------

void TfrmNewOrderEntry::BuildActions()
{
    ActionList& actions = Actions();
    const auto press = [this](QPushButton* button) {
        return [this, button] {
            if (chkHotKey->isChecked() && button->isEnabled() && button->isVisible())
                button->click();
        };
    };
    actions.Add("delBuy", press(btnXBuy));
    actions.Add("delSell", press(btnXSell));
    actions.Add("delAll", press(btnXBuySell));
    actions.Add("actQuickClosePos", press(Named<QPushButton>("btnQuickClosePos")));
    actions.Add("actFollowBid", [this] {
        if (orderPage_ == kPageNormal && chkHotKey->isChecked())
            FollowPrice('B', 'B');
    });
    actions.Add("actFollowBuy", [this] {
        if (orderPage_ == kPageNormal && chkHotKey->isChecked())
            FollowPrice('A', 'B');
    });
    actions.Add("actFollowSell", [this] {
        if (orderPage_ == kPageNormal && chkHotKey->isChecked())
            FollowPrice('A', 'S');
    });
    actions.Add("actFollowAsk", [this] {
        if (orderPage_ == kPageNormal && chkHotKey->isChecked())
            FollowPrice('B', 'S');
    });
    actions.Add("delLast", press(btnXLast));
    // The reverse button is hidden from users without its right; the key
    // works only where the button could be pressed.
    actions.Add("actRev", press(Named<QPushButton>("btnReverse")));
    actions.Add("actUnselect", [this] { Unselect(); }).SetShortCut(vk::Escape);
    // The actions of the ticket's pages and keys, which the control rules
    // switch off with the others.
    for (const char* name : {"actNormal", "actMarket", "actStop", "actOco", "actClosePos"}) {
        const int32_t page = name == std::string("actNormal")   ? kPageNormal
                             : name == std::string("actMarket") ? kPageMarket
                             : name == std::string("actStop")   ? kPageStop
                             : name == std::string("actOco")    ? kPageOco
                                                                : kPageClosePos;
        actions.Add(name, [this, page] {
            if (QWidget* button = Control(kTicketPageButtons[page]); button && button->isEnabled())
                static_cast<QPushButton*>(button)->click();
        });
    }
    actions.Add("actBuy", [this] { PressBuy(); });
    actions.Add("actSell", [this] { PressSell(); });
    for (const char* name : {"actFunc1", "actFunc2", "actFunc3", "actFunc4", "actFunc5", "actFunc6",
                             "actConfirm", "actChangeText", "actChangeTab", "actDigitUp", "actDigitDown"})
        actions.Add(name, {});
    ApplyOrderHotKeys();
}

void TfrmNewOrderEntry::ApplyOrderHotKeys()
{
    const struct {
        const char* action;
        uint16_t TOrderKeyOptions::*key;
    } keys[] = {
        {"delBuy", &TOrderKeyOptions::OrderHKDelBuy},
        {"delSell", &TOrderKeyOptions::OrderHKDelSell},
        {"delAll", &TOrderKeyOptions::OrderHKDelAll},
        {"actFollowBid", &TOrderKeyOptions::OrderHKFollowBid},
        {"actFollowSell", &TOrderKeyOptions::OrderHKFollowSell},
        {"actFollowBuy", &TOrderKeyOptions::OrderHKFollowBuy},
        {"actFollowAsk", &TOrderKeyOptions::OrderHKFollowAsk},
        {"actQuickClosePos", &TOrderKeyOptions::OrderHKQClosePos},
        {"delLast", &TOrderKeyOptions::OrderHKDelLast},
        {"actRev", &TOrderKeyOptions::OrderHKReverse},
    };
    for (const auto& k : keys)
        Actions().Find(k.action)->SetShortCut(OrderKey(k.key));
}

bool TfrmNewOrderEntry::TypingAllowed() const
{
    if (!chkHotKey->isChecked() ||
        (orderPage_ != kPageNormal && orderPage_ != kPageMarket && orderPage_ != kPageOpenClose))
        return true;
    for (uint16_t code : {OrderKeys.OrderHKDelBuy, OrderKeys.OrderHKDelSell, OrderKeys.OrderHKDelAll,
                          OrderKeys.OrderHKDelLast, OrderKeys.OrderHKFollowBid, OrderKeys.OrderHKFollowBuy,
                          OrderKeys.OrderHKFollowSell, OrderKeys.OrderHKFollowAsk, OrderKeys.OrderHKQClosePos,
                          OrderKeys.OrderHKReverse})
        if (code < vk::F1 || code > vk::F12)
            return false;
    return true;
}

void TfrmNewOrderEntry::UpdateHotKeyCaptions()
{
    const bool on = chkHotKey->isChecked();
    // Delete last and reverse are bound to the mode too, so that their keys
    // reach the hot-key table while it is off.
    for (const char* name : {"actFollowBid", "actFollowBuy", "actFollowSell", "actFollowAsk", "delBuy",
                             "delSell", "delAll", "actQuickClosePos", "delLast", "actRev"})
        Actions().Find(name)->SetEnabled(on);
    auto* buy1 = Named<QPushButton>("btnBuy1");
    auto* sell1 = Named<QPushButton>("btnSell1");
    auto* reverse = Named<QPushButton>("btnReverse");
    if (!on) {
        btnXBuy->setText(LangText(txt::XBuy));
        btnXSell->setText(LangText(txt::XSell));
        btnXBuySell->setText(LangText(txt::XAll));
        btnXLast->setText(LangText(txt::XLast));
        buy1->setText(LangText(txt::BuyButton));
        sell1->setText(LangText(txt::SellButton));
        reverse->setText(LangText(txt::Rev));
    } else {
        const auto withKey = [](TextId text, uint16_t key, int32_t length) {
            return FromUtf8(std::string(GetLangText(text)) + "(" + HotKeyCaption(key, length) + ")");
        };
        const bool english = CurrentLanguage() == 0;
        btnXBuy->setText(english ? FromUtf8("X B(" + HotKeyCaption(OrderKeys.OrderHKDelBuy, 3) + ")")
                                 : withKey(txt::XBuy, OrderKeys.OrderHKDelBuy, 3));
        btnXSell->setText(english ? FromUtf8("X S(" + HotKeyCaption(OrderKeys.OrderHKDelSell, 3) + ")")
                                  : withKey(txt::XSell, OrderKeys.OrderHKDelSell, 3));
        btnXBuySell->setText(withKey(txt::XAll, OrderKeys.OrderHKDelAll, 3));
        btnXLast->setText(withKey(txt::XLast, OrderKeys.OrderHKDelLast, 3));
        btnXBuy->setToolTip(withKey(txt::XBuy, OrderKeys.OrderHKDelBuy, 100));
        btnXSell->setToolTip(withKey(txt::XSell, OrderKeys.OrderHKDelSell, 100));
        btnXBuySell->setToolTip(withKey(txt::XAll, OrderKeys.OrderHKDelAll, 100));
        btnXLast->setToolTip(withKey(txt::XLast, OrderKeys.OrderHKDelLast, 100));
        buy1->setText(withKey(txt::BuyButton, OrderKeys.OrderHKFollowBuy, 5));
        sell1->setText(withKey(txt::SellButton, OrderKeys.OrderHKFollowAsk, 5));
        reverse->setText(
            FromUtf8("(" + HotKeyCaption(OrderKeys.OrderHKReverse, 5) + ")\n" + GetLangText(txt::Rev)));
    }
    RefreshInfo();
    UpdateMarketLabels();
}

void TfrmNewOrderEntry::FormKeyDown(KeyCode& key)
{
    if (key.code == vk::Up)
        SpinFocused(kStepUp);
    else if (key.code == vk::Down)
        SpinFocused(kStepDown);
    uint8_t shift = 0;
    if (key.shift & ssShift)
        shift |= kHkShift;
    if (key.shift & ssAlt)
        shift |= kHkAlt;
    if (key.shift & ssCtrl)
        shift |= kHkCtrl;
    const std::string text = hotKeys_.KeyText(key.code, shift);
    if (text.empty())
        return;
    const int32_t slot = hotKeys_.IndexOf(text);
    if (slot == THotKeyCtrl::kSlotBuy)
        PressBuy();
    else if (slot == THotKeyCtrl::kSlotSell)
        PressSell();
}

void TfrmNewOrderEntry::SpinFocused(int32_t direction)
{
    if (orderPage_ != kPageNormal)
        return;
    if (txtPrice->isEnabled() && txtPrice->hasFocus() && Control("udPrice")->isEnabled())
        StepPrice(direction);
    if (txtQty->isEnabled() && txtQty->hasFocus() && Control("udQty")->isEnabled())
        StepQty(direction);
}

void TfrmNewOrderEntry::PressBuy()
{
    if (orderPage_ == kPageNormal && btnBuy->isEnabled() && btnBuy->isVisible())
        btnBuy->click();
}

void TfrmNewOrderEntry::PressSell()
{
    if (orderPage_ == kPageNormal && btnSell->isEnabled() && btnSell->isVisible())
        btnSell->click();
}

void TfrmNewOrderEntry::FollowPrice(char level, char lock)
{
    std::string text;
    if (const TProduct* product = FindProduct(curProdCode_.c_str())) {
        const int32_t price = level == 'B' ? product->BidPrice[0] : product->AskPrice[0];
        const bool noValue = price == INT32_MAX || price == INT32_MIN;
        if (orderPage_ == kPageNormal)
            chkAuctionOrder->setChecked(noValue);
        if (!noValue)
            text = FormatPrice(price, product->Decimals, 1);
    }
    txtPrice->setText(FromUtf8(text));
    if (txtPrice->isEnabled())
        txtPrice->setFocus();
    else if (txtQty->isEnabled())
        txtQty->setFocus();
    sideLock_ = lock;
    ApplySideLock();
}

void TfrmNewOrderEntry::ApplySideLock()
{
    btnBuy->setVisible(sideLock_ != 'S');
    btnSell->setVisible(sideLock_ != 'B');
    Control("lblEscBuy")->setVisible(!btnSell->isVisibleTo(pnlGeneral));
    Control("lblEscSell")->setVisible(!btnBuy->isVisibleTo(pnlGeneral));
    const TColor colour = sideLock_ == 'B'   ? DesktopColors.buyBackground
                          : sideLock_ == 'S' ? DesktopColors.sellBackground
                                             : clWindow;
    Paint(txtPrice, QPalette::Base, ToQColor(colour));
    chkHotKey->setEnabled(sideLock_ == 0 && chkHotKey->isEnabled());
}

void TfrmNewOrderEntry::ClearSideLock()
{
    sideLock_ = 0;
    ApplySideLock();
}

void TfrmNewOrderEntry::Unselect()
{
    if (orderPage_ != kPageNormal)
        return;
    ClearSideLock();
    if (txtPrice->isEnabled()) {
        if (!txtPrice->hasFocus())
            txtPrice->setFocus();
        txtPrice->clear();
    }
}

// --- Handlers ----------------------------------------------------------------------

void TfrmNewOrderEntry::ConnectHandlers()
{
    const auto guarded = [](std::function<void()> f) { return [f = std::move(f)] { RunGuarded(f); }; };
    connect(tabProduct, &QTabBar::currentChanged, this, [this](int index) {
        if (tabSwitching_)
            return;
        RunGuarded([&] {
            // The page typed on the tab being left is stored before the switch.
            const int32_t left = tabProduct->property("shownTab").toInt();
            tabSwitching_ = true;
            tabProduct->setCurrentIndex(left);
            SavePage(0);
            tabProduct->setCurrentIndex(index);
            tabSwitching_ = false;
            SelectTab(index);
            UpdateControls();
            ShowProductInLinkedWindows(curProdCode_.c_str());
        });
    });
    connect(txtProdCode, &QLineEdit::editingFinished, this, guarded([this] {
                if (txtProdCode->isReadOnly())
                    return;
                ApplyTypedProduct();
                UpdateControls();
                ShowProductInLinkedWindows(curProdCode_.c_str());
            }));
    connect(cboAccNo->lineEdit(), &QLineEdit::editingFinished, this, guarded([this] {
                NormalizeAccountText();
                SwitchToTypedAccount();
                RefreshInfo();
            }));
    connect(cboAccNo, QOverload<int>::of(&QComboBox::activated), this, guarded([this] {
                SwitchToTypedAccount();
                RefreshInfo();
            }));
    connect(txtPrice, &QLineEdit::textEdited, this, guarded([this] { UpdateOrderValue(true); }));
    connect(txtQty, &QLineEdit::textEdited, this, guarded([this] { UpdateOrderValue(true); }));
    connect(txtQty, &QLineEdit::editingFinished, this, guarded([this] {
                std::string qty = txtQty->text().toStdString();
                if (NormalizeQtyText(txtProdCode->text().toStdString(), qty))
                    txtQty->setText(FromUtf8(qty));
            }));
    connect(btnMaxQty, &QPushButton::clicked, this, guarded([this] {
                if (!chkLockQty->isChecked())
                    FillMaxQty();
            }));
    connect(chkAuctionOrder, &QCheckBox::clicked, this, guarded([this] {
                txtPrice->clear();
                UpdateControls();
            }));
    for (QCheckBox* box : {chkStopOrder, chkInactive, chkMarket, chkLockAccNo, chkLockId, chkLockQty,
                           Named<QCheckBox>("chkTrailStop"), Named<QCheckBox>("chkTrailPrice"),
                           Named<QCheckBox>("chkInactive1"), Named<QCheckBox>("chkStopOrder1"),
                           Named<QCheckBox>("chkMarketTrailPrice"), Named<QCheckBox>("chkTimeToPos"),
                           Named<QCheckBox>("chkTrailStopTol")})
        connect(box, &QCheckBox::clicked, this, guarded([this] { UpdateControls(); }));
    connect(chkLockId, &QCheckBox::clicked, this, guarded([this] { UpdateCaption(); }));
    for (const char* name :
         {"cboValidType", "cboValidTypeMarket", "cboValidType2", "cboStopMarket", "cboOpenCloseType"})
        connect(Named<QComboBox>(name), QOverload<int>::of(&QComboBox::activated), this,
                guarded([this] { UpdateControls(); }));
    connect(cboStopOrder, QOverload<int>::of(&QComboBox::activated), this, guarded([this] {
                const TProduct* product = FindProduct(curProdCode_.c_str());
                if (product == nullptr || !txtStopPrice->text().isEmpty())
                    return;
                const int32_t price = PriceTextToInt(txtPrice->text().toStdString(), product->Decimals);
                if (price != 0)
                    txtStopPrice->setText(FromUtf8(FormatPrice(price, product->Decimals, 1)));
            }));
    connect(btnBuy, &QPushButton::clicked, this, guarded([this] { SendNormalOrder('B'); }));
    connect(btnSell, &QPushButton::clicked, this, guarded([this] { SendNormalOrder('S'); }));
    connect(btnXBuy, &QPushButton::clicked, this, guarded([this] { DeleteProductOrders('B'); }));
    connect(btnXSell, &QPushButton::clicked, this, guarded([this] { DeleteProductOrders('S'); }));
    connect(btnXBuySell, &QPushButton::clicked, this, guarded([this] { DeleteProductOrders('A'); }));
    connect(btnXLast, &QPushButton::clicked, this, guarded([this] { DeleteProductOrders('L'); }));
    connect(chkHotKey, &QCheckBox::clicked, this, guarded([this] {
                UpdateHotKeyCaptions();
                Control("btnSetHotKey")->setEnabled(chkHotKey->isChecked());
                UpdateControls();
            }));
    for (QLineEdit* edit :
         {txtQty, Named<QLineEdit>("txtQty1"), Named<QLineEdit>("txtQty2"), Named<QLineEdit>("txtQty3"),
          Named<QLineEdit>("txtQty4"), Named<QLineEdit>("txtQty5")})
        edit->installEventFilter(this);
}

bool TfrmNewOrderEntry::eventFilter(QObject* watched, QEvent* event)
{
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit == nullptr || event->type() != QEvent::KeyPress)
        return Form::eventFilter(watched, event);
    const QString text = static_cast<QKeyEvent*>(event)->text();
    if (text.isEmpty())
        return edit == txtQty && chkLockQty->isChecked();
    bool taken = false;
    RunGuarded([&] { taken = QtyKey(edit, text.at(0).unicode()); });
    return taken;
}

bool TfrmNewOrderEntry::QtyKey(QLineEdit* edit, char16_t key)
{
    // '.' multiplies by 1,000 up to three times, the fourth press brings the
    // typed quantity back; 'k' appends a thousand.
    if (edit == txtQty && chkLockQty->isChecked())
        return true;
    if (key == u'k' || key == u'K') {
        edit->setText(edit->text() + QStringLiteral(",000"));
        thousandsKeyCount_ = 0;
    } else if (key == u'.') {
        if (thousandsKeyCount_ == 0)
            rememberedQtyText_ = edit->text();
        if (++thousandsKeyCount_ > 3) {
            edit->setText(rememberedQtyText_);
            thousandsKeyCount_ = 0;
        } else {
            edit->setText(edit->text() + QStringLiteral(",000"));
        }
    } else {
        thousandsKeyCount_ = 0;
        return false;
    }
    edit->end(false);
    UpdateOrderValue(true);
    return true;
}

// --- Entry points ------------------------------------------------------------------

void TfrmNewOrderEntry::InitWindow()
{
    ReloadAccountList();
    hotKeys_.Load();
    FillValidityLists();
    UpdateLanguage();
    ResetControls();
    RebuildTabs();
    UpdateControls();
}

void TfrmNewOrderEntry::FormShow()
{
    Control("lblEscBuy")->setVisible(false);
    Control("lblEscSell")->setVisible(false);
    FillClientAccounts();
}

void TfrmNewOrderEntry::FormClose(CloseAction& action)
{
    ReleaseAllItems();
    action = CloseAction::Free;
}

void TfrmNewOrderEntry::ReleaseAllItems()
{
    for (int32_t i = 0; i < items_->Count(); ++i)
        ReleasePrice(qm::CodeText(items_->At(i)->ProdCode).c_str(), kPriceKindFull);
}

void TfrmNewOrderEntry::ReloadAccountList()
{
    LoadSavedAccounts(cboAccNo);
}

void TfrmNewOrderEntry::FillClientAccounts()
{
    FillClientAccountItems(cboAccNo);
}

void TfrmNewOrderEntry::ApplyDisplaySettings()
{
    BoldInColour(btnBuy, DesktopColors.bid);
    BoldInColour(btnSell, DesktopColors.ask);
}

void TfrmNewOrderEntry::PriceReadyUpdate()
{
    UpdateCaption();
    UpdateControls();
}

void TfrmNewOrderEntry::PollDataChg()
{
    bool changed = false;
    if (PriceList && PriceList->IsChanged()) {
        char key[kCodeSize];
        qm::CopyCode(key, curProdCode_.c_str());
        if (PriceList->IsUpdatedByKey(key)) {
            if (productUnknown_)
                UpdateCaption();
            RefreshInfo();
            if (orderPage_ == kPageMarket && Control("pnlMarket")->isEnabled())
                UpdateMarketLabels();
            changed = true;
        }
    }
    if (!changed && ClientAcc.AccPosList && ClientAcc.AccPosList->IsChanged()) {
        char key[kCodeSize];
        qm::CopyCode(key, curProdCode_.c_str());
        if (ClientAcc.AccPosList->IsUpdatedByKey(key)) {
            RefreshInfo();
            changed = true;
        }
    }
    if (!changed && noPosition_)
        RefreshInfo();
}

void TfrmNewOrderEntry::RefreshAccount()
{
    if (!chkLockAccNo->isChecked())
        cboAccNo->setCurrentText(FromUtf8(qm::CodeText(ClientAcc.AccNo)));
    UpdateCaption();
    UpdateControls();
    RefreshInfo();
}

void TfrmNewOrderEntry::RefreshInfo()
{
    // The position line comes with the ticket's position figures; until
    // then the ticket shows the product's name only.
    noPosition_ = false;
}

void TfrmNewOrderEntry::UpdateCaption()
{
    std::string caption = GetLangText(txt::AdvanceOrder);
    caption += chkLockId->isChecked() ? " * " : " - ";
    productUnknown_ = AppendProductNameAndCode(caption, curProdCode_.c_str()) != 0;
    SetCaption(FromUtf8(caption));
    if (PriceList) {
        const TProduct* product = FindProduct(curProdCode_.c_str());
        lblProdName->setText(FromUtf8(
            product ? qm::CodeText(product->ProductName, sizeof product->ProductName) : curProdCode_));
    }
    const std::string current = qm::CodeText(ClientAcc.AccNo);
    const TAccInfo* info = ClientAcc.Info();
    if (!current.empty() && cboAccNo->currentText().toStdString().substr(0, kCodeSize) == current)
        lblAccName->setText(info ? FromUtf8(qm::CodeText(info->Name, sizeof info->Name)) : QString());
    else if (cboAccNo->currentText().isEmpty())
        lblAccName->clear();
}

// --- Tabs -------------------------------------------------------------------------

int32_t TfrmNewOrderEntry::TabIndex() const
{
    return tabProduct->currentIndex();
}

TNewOrderItem* TfrmNewOrderEntry::CurrentItem()
{
    const int32_t index = TabIndex();
    return index >= 0 && index < items_->Count() ? items_->At(index) : nullptr;
}

void TfrmNewOrderEntry::RebuildTabs()
{
    tabSwitching_ = true;
    while (tabProduct->count() > 0)
        tabProduct->removeTab(0);
    for (int32_t i = 0; i < kTicketTabCount; ++i)
        tabProduct->addTab(QString::number(i + 1));
    tabSwitching_ = false;
    for (int32_t i = 0; i < items_->Count(); ++i)
        ShowItemTab(qm::CodeText(items_->At(i)->ProdCode));
    SelectTab(0);
}

void TfrmNewOrderEntry::ShowItemTab(const std::string& code)
{
    char key[kCodeSize];
    qm::CopyCode(key, code.c_str());
    const int index = items_->Find(key);
    if (index < 0 || index > 4)
        return;
    if (IsRealProduct(key))
        SubscribePrice(code.c_str(), kPriceKindFull);
    tabSwitching_ = true;
    tabProduct->setTabText(index, FromUtf8(code));
    tabProduct->setCurrentIndex(index);
    tabProduct->setProperty("shownTab", index);
    tabSwitching_ = false;
    curProdCode_ = code;
    txtProdCode->setText(FromUtf8(code));
    ClearPage(0);
}

// The current account's net position in the product (0 without one).
static int64_t TicketNetPosition(const std::string& code)
{
    if (!ClientAcc.AccPosList)
        return 0;
    char key[kCodeSize];
    qm::CopyCode(key, code.c_str());
    const TAccPos* pos = ClientAcc.AccPosList->FindRecord(key);
    if (pos == nullptr)
        return 0;
    char side = 0;
    int64_t qty = 0;
    int64_t amount = 0;
    GetNetPosition(*pos, &side, &qty, &amount);
    return side == 'S' ? -qty : qty;
}

void TfrmNewOrderEntry::SelectTab(int32_t index)
{
    if (index < 0 || index >= items_->Count() || tabProduct->count() == 0)
        return;
    tabSwitching_ = true;
    tabProduct->setCurrentIndex(index);
    tabProduct->setProperty("shownTab", index);
    tabSwitching_ = false;
    curProdCode_ = qm::CodeText(items_->At(index)->ProdCode);
    txtProdCode->setText(FromUtf8(curProdCode_));
    FinishTabSelect();
}

void TfrmNewOrderEntry::FinishTabSelect()
{
    const TProduct* product = FindProduct(curProdCode_.c_str());
    if (product && IsSecuritiesType(product->ProductType) && TicketNetPosition(curProdCode_) == 0 &&
        (orderPage_ == kPageStop || orderPage_ == kPageOco || orderPage_ == kPageClosePos)) {
        SwitchPage(kPageNormal);
        return;
    }
    LoadPage(0);
    UpdateCaption();
    RefreshInfo();
    UpdateOrderValue(true);
}

void TfrmNewOrderEntry::ShowProduct(const std::string& code)
{
    if (code == curProdCode_)
        return;
    SelectOrReplaceTab(code);
    UpdateCaption();
    RefreshInfo();
    UpdateOrderValue(true);
}

void TfrmNewOrderEntry::SelectOrReplaceTab(const std::string& code)
{
    for (int32_t i = 0; i < items_->Count(); ++i) {
        if (qm::CodeText(items_->At(i)->ProdCode) == code.substr(0, kCodeSize)) {
            if (i != TabIndex() || curProdCode_ != code)
                SelectTab(i);
            return;
        }
    }
    if (items_->Count() > 0)
        ReplaceTabProduct(TabIndex(), code);
}

void TfrmNewOrderEntry::ReplaceTabProduct(int32_t index, const std::string& code)
{
    if (index < 0 || index >= items_->Count())
        return;
    const TNewOrderItem old = *items_->At(index);
    ReleasePrice(qm::CodeText(old.ProdCode).c_str(), kPriceKindFull);
    items_->Replace(index, MakeReplacedItem(old, code.c_str()));
    if (IsRealProduct(items_->At(index)->ProdCode))
        SubscribePrice(code.c_str(), kPriceKindFull);
    tabProduct->setTabText(index, FromUtf8(code));
    curProdCode_ = code;
    txtProdCode->setText(FromUtf8(code));
    FinishTabSelect();
}

bool TfrmNewOrderEntry::IsTabProductCurrent() const
{
    const int32_t index = TabIndex();
    if (index < 0 || index >= items_->Count())
        return false;
    return qm::CodeText(items_->At(index)->ProdCode) == curProdCode_.substr(0, kCodeSize);
}

// --- Entry ------------------------------------------------------------------------

void TfrmNewOrderEntry::NormalizeAccountText()
{
    cboAccNo->setCurrentText(FromUtf8(NormalizedAccountText(cboAccNo)));
}

void TfrmNewOrderEntry::SwitchToTypedAccount()
{
    if (cboAccNo->hasFocus())
        cboAccNo->lineEdit()->selectAll();
    SwitchToBoxAccount(cboAccNo);
}

void TfrmNewOrderEntry::ApplyTypedProduct()
{
    char code[kCodeSize + 1] = {};
    NormalizeProdCode(code, txtProdCode->text().toStdString().c_str());
    const std::string typed = qm::CodeText(code);
    txtProdCode->setText(FromUtf8(typed));
    if (!typed.empty())
        ShowProduct(typed);
}

void TfrmNewOrderEntry::UpdateOrderValue(bool allowMax)
{
    const std::string code = txtProdCode->text().toStdString();
    const TProduct* product = FindProduct(code.c_str());
    double value = 0;
    if (OrderValue(code, FieldOf(txtPrice), txtQty->text().toStdString(), &value))
        txtOrderValue->setText(FromUtf8(FormatFloat("#,##0.###", value)));
    else
        txtOrderValue->clear();
    btnMaxQty->setVisible(allowMax && product && IsSecuritiesType(product->ProductType));
}

void TfrmNewOrderEntry::FillMaxQty()
{
    if (const std::optional<int64_t> qty =
            AccountMaxQty(txtProdCode->text().toStdString(), txtPrice->text().toStdString()))
        txtQty->setText(QString::number(*qty));
    UpdateOrderValue(true);
}

void TfrmNewOrderEntry::StepPrice(int32_t direction)
{
    std::string text = txtPrice->text().toStdString();
    SpinPriceEdit(text, direction, curProdCode_.c_str(), 0);
    txtPrice->setText(FromUtf8(text));
    UpdateOrderValue(true);
}

void TfrmNewOrderEntry::StepQty(int32_t direction)
{
    if (chkLockQty->isChecked())
        return;
    std::string text = txtQty->text().toStdString();
    SpinQtyEdit(text, direction, curProdCode_.c_str(), false);
    txtQty->setText(FromUtf8(text));
    UpdateOrderValue(true);
}

void TfrmNewOrderEntry::StepStopPrice(int32_t direction)
{
    const TProduct* product = FindProduct(curProdCode_.c_str());
    const int32_t base = product ? PriceTextToInt(txtPrice->text().toStdString(), product->Decimals) : 0;
    std::string text = txtStopPrice->text().toStdString();
    SpinPriceEdit(text, direction, curProdCode_.c_str(), base);
    txtStopPrice->setText(FromUtf8(text));
}

// --- Sending ----------------------------------------------------------------------

TNormalOrderInput TfrmNewOrderEntry::NormalInput() const
{
    TNormalOrderInput in;
    in.accNo = cboAccNo->currentText().toStdString();
    in.typedCode = txtProdCode->text().toStdString();
    in.curProdCode = curProdCode_;
    in.page = orderPage_;
    in.price = txtPrice->text().toStdString();
    in.priceEnabled = txtPrice->isEnabled();
    in.qty = txtQty->text().toStdString();
    in.validEnabled = cboValidType->isEnabled();
    in.validIndex = cboValidType->currentIndex();
    in.specDate = LocalMidnight(dtpSpecTime->date());
    in.stopOrder = chkStopOrder->isChecked();
    in.stopIndex = cboStopOrder->currentIndex();
    in.stopPrice = txtStopPrice->text().toStdString();
    in.auction = chkAuctionOrder->isChecked();
    in.market = chkMarket->isVisibleTo(this) && chkMarket->isChecked();
    in.inactive = chkInactive->isChecked();
    in.tPlus1 = chkGenTPlus1->isVisibleTo(this) && chkGenTPlus1->isChecked();
    in.reference = txtReference->text().toStdString();
    return in;
}

void TfrmNewOrderEntry::SendNormalOrder(char side)
{
    if (orderPage_ < 0) {
        TicketPrompt().Refuse("Send order not allowed!");
        return;
    }
    // A product still typed in its edit is applied first, so that the order
    // goes to the product the user sees.
    if (!IsTabProductCurrent() || txtProdCode->text().toStdString() != curProdCode_)
        ApplyTypedProduct();
    if (::SendNormalOrder(TicketPrompt(), NormalInput(), side) != TTicketSend::Sent)
        return;
    if (Control("pnlAccNo")->isEnabled() && !chkLockAccNo->isChecked())
        cboAccNo->setFocus();
    else if (txtProdCode->isEnabled() && !chkLockId->isChecked())
        txtProdCode->setFocus();
    else if (txtPrice->isEnabled())
        txtPrice->setFocus();
    else if (txtQty->isEnabled())
        txtQty->setFocus();
    ClearSideLock();
    ResetAfterSend();
}

void TfrmNewOrderEntry::ResetAfterSend()
{
    if (!chkKeepSettings->isChecked())
        ClearPage(0);
    UpdateControls();
}

void TfrmNewOrderEntry::DeleteProductOrders(char kind)
{
    if (ClientAcc.AccNo[0] == 0 || !ClientAcc.AccOrderList)
        return;
    if (!IsTabProductCurrent())
        ApplyTypedProduct();
    TCheckPrompt prompt = TicketPrompt();
    ::DeleteProductOrders(prompt, curProdCode_.c_str(), kind);
}
