/*
 * Edits the brokers, their server groups and front addresses, and one set of proxy settings, in a
 * modal window. The selection runs downwards: the broker in the combo decides which groups are
 * listed, and the chosen group which addresses the grid is asked to show. Edits go to the broker
 * functions, and after a success the window calls ShowBroker to load the groups and then the
 * table's Refresh to redraw the addresses, in that order. Proxy fields reach the config only in
 * Save, which also stores the brokers.
 */
#include "ctp/ui/Ctpproxy.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/Textids.h"
#include "ctp/Ctpbrokers.h"
#include "ctp/Ctpconfig.h"
#include "ctp/ui/Ctpchoices.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Grid.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Windowfactory.h"

using qm::gui::LangText;

// --- the address grid ---------------------------------------------------------

TCtpProxyTbl::TCtpProxyTbl(qm::gui::Grid* grid) : grid_(grid)
{
    grid_->OnClickCell = [this](int /*col*/, int row) { OnRowClick(row); };
}

void TCtpProxyTbl::ApplyColors()
{
    grid_->SetBands(true);
}

// Leaves the grid with its titles and one blank row; the address lines come in later through
// Refresh.
void TCtpProxyTbl::SetupGrid()
{
    grid_->SetFixedRows(1);
    grid_->SetFixedCols(0);
    grid_->SetGridLineWidth(0);
    grid_->SetHintsForLongTexts(true);
    grid_->SetRowSelect(true);
    SetRowCount(0);
    ShowTitles();
}

void TCtpProxyTbl::ShowTitles()
{
    grid_->SetColCount(2);
    grid_->SetColWidth(0, 60);
    grid_->SetColWidth(1, 455);
    grid_->SetCell(0, 0, LangText(txt::CtpType));
    grid_->SetCell(1, 0, LangText(txt::CtpAddr));
}

// The grid keeps at least one row under the titles: 3 lines give 4 grid rows, and 0 lines give 2,
// the second of them blanked. In that empty state lines and selection are hidden, so the blank row
// does not look like an address.
void TCtpProxyTbl::SetRowCount(int rows)
{
    grid_->SetRowCount(1 + (rows > 0 ? rows : 1));
    if (rows > 0) {
        grid_->SetSelectionVisible(true);
        grid_->SetGridLineWidth(1);
    } else {
        grid_->ClearRows(1, 1);
        grid_->SetSelectionVisible(false);
        grid_->SetGridLineWidth(0);
    }
}

// Shows whatever address lines the config holds at this moment, so the window runs ShowBroker
// before it. Without a config the grid is shown empty.
void TCtpProxyTbl::Refresh()
{
    const TCtpConfig* config = CtpConfig();
    const std::vector<std::string> lines = config ? config->GroupAddressLines : std::vector<std::string>{};
    SetRowCount(static_cast<int>(lines.size()));
    for (size_t i = 0; i < lines.size(); ++i)
        ShowRow(static_cast<int>(i) + 1, lines[i]);
}

// A line is a type digit, a separator and the address: "1,abc" shows as trade address abc, and any
// other digit as a price address. A line of two characters or fewer leaves the address cell blank;
// the size test also keeps substr(2) from throwing on a shorter one.
void TCtpProxyTbl::ShowRow(int row, const std::string& line)
{
    grid_->SetCell(0, row,
                   LangText(!line.empty() && line[0] == '1' ? txt::CtpTradeFront : txt::CtpPriceFront));
    grid_->SetCell(1, row, qm::gui::FromUtf8(line.size() > 2 ? line.substr(2) : std::string()));
}

std::string TCtpProxyTbl::SelectedAddress() const
{
    return grid_->Cell(1, grid_->Row()).toStdString();
}

// Compares the shown text with the trade caption and gives 0 for trade and 1 for anything else,
// the same numbering as TypeIndex and SetTypeIndex. It is not the digit of the stored line, which
// is 1 for trade.
int TCtpProxyTbl::SelectedType() const
{
    return grid_->Cell(0, grid_->Row()) == LangText(txt::CtpTradeFront) ? 0 : 1;
}

// Clicks on the title row are ignored, and the callback gets a row counted from 0: grid row 1 is
// reported as 0.
void TCtpProxyTbl::OnRowClick(int gridRow)
{
    if (gridRow >= 1 && RowClicked)
        RowClicked(gridRow - 1);
}

// --- the window -----------------------------------------------------------------

void TfrmProxy::Register()
{
    // One instance is kept and FormClose asks only to hide it, so the same window serves the next
    // Execute, with Prepare resetting its contents each time.
    qm::wm::RegisterWindowClass<TfrmProxy>(
        {.forbiddenBy = {Right::NoCtpLoginBox}, .instances = qm::wm::Instances::KeepOne});
    qm::wm::Answer<qm::wm::LanguageEvent, TfrmProxy>(
        [](TfrmProxy& w, qm::wm::LanguageEvent&) { w.UpdateLanguage(); });
}

TfrmProxy::TfrmProxy(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::TopLevel, .position = qm::gui::FormPosition::MainFormCenter}, owner)
{
    setObjectName("frmProxy");
    const auto button = [](QWidget* parent, const char* name) {
        auto* made = new QPushButton(parent);
        made->setObjectName(name);
        return made;
    };
    const auto edit = [](QWidget* parent, const char* name) {
        auto* made = new QLineEdit(parent);
        made->setObjectName(name);
        return made;
    };
    auto* layout = new QVBoxLayout(this);

    grpBrokers = new QGroupBox(this);
    auto* brokerGrid = new QGridLayout(grpBrokers);
    lblBroker = new QLabel(grpBrokers);
    cboBrokers = new QComboBox(grpBrokers);
    cboBrokers->setObjectName("cboBrokers");
    lblNumber = new QLabel(grpBrokers);
    txtNumber = edit(grpBrokers, "txtNumber");
    txtNumber->setMaxLength(10);
    lblName = new QLabel(grpBrokers);
    txtName = edit(grpBrokers, "txtName");
    brokerGrid->addWidget(lblBroker, 0, 0);
    brokerGrid->addWidget(cboBrokers, 0, 1, 1, 3);
    brokerGrid->addWidget(lblNumber, 1, 0);
    brokerGrid->addWidget(txtNumber, 1, 1);
    brokerGrid->addWidget(lblName, 1, 2);
    brokerGrid->addWidget(txtName, 1, 3);
    auto* brokerButtons = new QHBoxLayout;
    btnBrokerageAdd = button(grpBrokers, "btnBrokerageAdd");
    btnBrokerageEdit = button(grpBrokers, "btnBrokerageEdit");
    btnBrokerageDel = button(grpBrokers, "btnBrokerageDel");
    brokerButtons->addStretch();
    brokerButtons->addWidget(btnBrokerageAdd);
    brokerButtons->addWidget(btnBrokerageEdit);
    brokerButtons->addWidget(btnBrokerageDel);
    brokerGrid->addLayout(brokerButtons, 2, 0, 1, 4);
    layout->addWidget(grpBrokers);

    auto* middle = new QHBoxLayout;
    grpSvrGroup = new QGroupBox(this);
    auto* groupLayout = new QVBoxLayout(grpSvrGroup);
    lbBrokerSevGroup = new QListWidget(grpSvrGroup);
    lbBrokerSevGroup->setObjectName("lbBrokerSevGroup");
    groupLayout->addWidget(lbBrokerSevGroup, 1);
    pnlSvrEdit = new QWidget(grpSvrGroup);
    auto* svrEditLayout = new QVBoxLayout(pnlSvrEdit);
    svrEditLayout->setContentsMargins(0, 0, 0, 0);
    pnlAdd = new QWidget(pnlSvrEdit);
    auto* addLayout = new QHBoxLayout(pnlAdd);
    addLayout->setContentsMargins(0, 0, 0, 0);
    btnAddGroup = button(pnlAdd, "btnAddGroup");
    btnDelGroup = button(pnlAdd, "btnDelGroup");
    addLayout->addWidget(btnAddGroup);
    addLayout->addWidget(btnDelGroup);
    pnlEdit = new QWidget(pnlSvrEdit);
    auto* editLayout = new QGridLayout(pnlEdit);
    editLayout->setContentsMargins(0, 0, 0, 0);
    txtSvrGroupName = edit(pnlEdit, "txtSvrGroupName");
    btnAddSvrGroup = button(pnlEdit, "btnAddSvrGroup");
    btnSvrGrpCancel = button(pnlEdit, "btnSvrGrpCancel");
    editLayout->addWidget(txtSvrGroupName, 0, 0, 1, 2);
    editLayout->addWidget(btnAddSvrGroup, 1, 0);
    editLayout->addWidget(btnSvrGrpCancel, 1, 1);
    // The group buttons and the name editor share one panel. One of the two is shown at a time,
    // and the panel's fixed height is switched with them.
    pnlEdit->hide();
    svrEditLayout->addWidget(pnlAdd);
    svrEditLayout->addWidget(pnlEdit);
    pnlSvrEdit->setFixedHeight(kAddPanelHeight);
    groupLayout->addWidget(pnlSvrEdit);
    middle->addWidget(grpSvrGroup, 1);

    grpSvrAddress = new QGroupBox(this);
    auto* addressLayout = new QGridLayout(grpSvrAddress);
    tblProxy = new qm::gui::Grid(grpSvrAddress);
    tblProxy->setObjectName("tblProxy");
    addressLayout->addWidget(tblProxy, 0, 0, 1, 4);
    rgpType = new QGroupBox(grpSvrAddress);
    auto* typeLayout = new QHBoxLayout(rgpType);
    rbTrade = new QRadioButton(rgpType);
    rbPrice = new QRadioButton(rgpType);
    typeLayout->addWidget(rbTrade);
    typeLayout->addWidget(rbPrice);
    addressLayout->addWidget(rgpType, 1, 0, 1, 4);
    lblAddress = new QLabel(grpSvrAddress);
    txtAddress = edit(grpSvrAddress, "txtAddress");
    addressLayout->addWidget(lblAddress, 2, 0);
    addressLayout->addWidget(txtAddress, 2, 1, 1, 3);
    btnAddressAdd = button(grpSvrAddress, "btnAddressAdd");
    btnAddressEdit = button(grpSvrAddress, "btnAddressEdit");
    btnAddressDel = button(grpSvrAddress, "btnAddressDel");
    addressLayout->addWidget(btnAddressAdd, 3, 1);
    addressLayout->addWidget(btnAddressEdit, 3, 2);
    addressLayout->addWidget(btnAddressDel, 3, 3);
    middle->addWidget(grpSvrAddress, 3);
    layout->addLayout(middle, 1);

    grpProxy = new QGroupBox(this);
    auto* proxyGrid = new QGridLayout(grpProxy);
    lblProxyType = new QLabel(grpProxy);
    cboProxyType = new QComboBox(grpProxy);
    cboProxyType->setObjectName("cboProxyType");
    // The position in this list is what Save stores and ShowProxySettings reads back: 0 for
    // socks4, 1 for socks5. Reordering the entries would change the meaning of stored settings.
    cboProxyType->addItems({"socks4", "socks5"});
    lblProxyAddr = new QLabel(grpProxy);
    txtProxyAddr = edit(grpProxy, "txtProxyAddr");
    lblProxyPort = new QLabel(grpProxy);
    txtProxyPort = edit(grpProxy, "txtProxyPort");
    lblProxyUser = new QLabel(grpProxy);
    txtProxyUser = edit(grpProxy, "txtProxyUser");
    lblProxyPw = new QLabel(grpProxy);
    txtProxyPw = edit(grpProxy, "txtProxyPw");
    txtProxyPw->setEchoMode(QLineEdit::Password);
    proxyGrid->addWidget(lblProxyType, 0, 0);
    proxyGrid->addWidget(cboProxyType, 0, 1);
    proxyGrid->addWidget(lblProxyAddr, 0, 2);
    proxyGrid->addWidget(txtProxyAddr, 0, 3);
    proxyGrid->addWidget(lblProxyPort, 0, 4);
    proxyGrid->addWidget(txtProxyPort, 0, 5);
    proxyGrid->addWidget(lblProxyUser, 1, 2);
    proxyGrid->addWidget(txtProxyUser, 1, 3);
    proxyGrid->addWidget(lblProxyPw, 1, 4);
    proxyGrid->addWidget(txtProxyPw, 1, 5);
    layout->addWidget(grpProxy);
    auto* bottom = new QHBoxLayout;
    btnSave = button(this, "btnSave");
    bottom->addStretch();
    bottom->addWidget(btnSave);
    layout->addLayout(bottom);

    txtNumber->clear();
    txtName->clear();
    txtAddress->clear();
    table_ = std::make_unique<TCtpProxyTbl>(tblProxy);
    table_->RowClicked = [this](int row) { AddressRowClicked(row); };
    brokers_ = std::make_unique<TCtpComboChoices>(cboBrokers);
    groups_ = std::make_unique<TCtpListChoices>(lbBrokerSevGroup);

    const auto brokerChanged = [this] {
        ShowBroker(true);
        table_->Refresh();
    };
    connect(cboBrokers, &QComboBox::activated, this, brokerChanged);
    connect(cboProxyType, &QComboBox::activated, this, brokerChanged);
    // A click on a group must not rebuild the group list, or the row just clicked would be cleared
    // away; false leaves the list in place.
    connect(lbBrokerSevGroup, &QListWidget::itemClicked, this, [this] {
        ShowBroker(false);
        table_->Refresh();
    });
    connect(btnBrokerageAdd, &QPushButton::clicked, this, [this] { btnBrokerageAddClick(); });
    connect(btnBrokerageEdit, &QPushButton::clicked, this, [this] { btnBrokerageEditClick(); });
    connect(btnBrokerageDel, &QPushButton::clicked, this, [this] { btnBrokerageDelClick(); });
    connect(btnAddGroup, &QPushButton::clicked, this, [this] { btnAddGroupClick(); });
    connect(btnSvrGrpCancel, &QPushButton::clicked, this, [this] { btnSvrGrpCancelClick(); });
    // A new group needs a name, so that is checked first; deleting works on the selected row and
    // needs none.
    connect(btnAddSvrGroup, &QPushButton::clicked, this, [this] {
        if (CheckInput(2))
            EditGroup(1);
    });
    connect(btnDelGroup, &QPushButton::clicked, this, [this] { EditGroup(2); });
    connect(btnAddressAdd, &QPushButton::clicked, this, [this] { EditAddress(1); });
    connect(btnAddressEdit, &QPushButton::clicked, this, [this] { EditAddress(3); });
    connect(btnAddressDel, &QPushButton::clicked, this, [this] { EditAddress(2); });
    connect(btnSave, &QPushButton::clicked, this, [this] { Save(); });
    SetBounds(Left(), Top(), 860, 560);
    // UpdateLanguage writes the grid titles through table_, so the table has to exist by now.
    UpdateLanguage();
    table_->ApplyColors();
    table_->SetupGrid();
}

TfrmProxy::~TfrmProxy() = default;

void TfrmProxy::FormClose(qm::gui::CloseAction& action)
{
    action = qm::gui::CloseAction::Hide;
}

void TfrmProxy::UpdateLanguage()
{
    SetCaption(LangText(txt::CtpProxyCaption));
    grpBrokers->setTitle(LangText(txt::CtpBrokerageFirm));
    lblBroker->setText(LangText(txt::CtpBroker));
    lblNumber->setText(LangText(txt::CtpNumber));
    lblName->setText(LangText(txt::CtpName));
    btnBrokerageAdd->setText(LangText(txt::CtpAdd));
    btnBrokerageEdit->setText(LangText(txt::CtpEdit));
    btnBrokerageDel->setText(LangText(txt::CtpDel));
    grpSvrGroup->setTitle(LangText(txt::CtpServerGroup));
    btnAddGroup->setText(LangText(txt::CtpAddGroup));
    btnDelGroup->setText(LangText(txt::CtpDelGroup));
    btnAddSvrGroup->setText(LangText(txt::CtpSaveGroup));
    btnSvrGrpCancel->setText(LangText(txt::CtpGroupCancel));
    grpSvrAddress->setTitle(LangText(txt::CtpServerAddrSet));
    rgpType->setTitle(LangText(txt::CtpServerType));
    rbTrade->setText(LangText(txt::CtpTradeFront));
    rbPrice->setText(LangText(txt::CtpPriceFront));
    lblAddress->setText(LangText(txt::CtpAddr));
    btnAddressAdd->setText(LangText(txt::CtpAdd));
    btnAddressEdit->setText(LangText(txt::CtpEdit));
    btnAddressDel->setText(LangText(txt::CtpDel));
    btnSave->setText(LangText(txt::CtpSave));
    grpProxy->setTitle(LangText(txt::CtpUserProxyServer));
    lblProxyType->setText(LangText(txt::CtpType));
    lblProxyAddr->setText(LangText(txt::CtpAddr));
    lblProxyPort->setText(LangText(txt::CtpPort));
    lblProxyUser->setText(LangText(txt::CtpUser));
    lblProxyPw->setText(LangText(txt::CtpProxyPassword));
    table_->ShowTitles();
}

void TfrmProxy::Prepare()
{
    FillBrokerCombo(*brokers_);
    ShowProxySettings();
    // ShowBroker returns at once when no broker is selected, so the list is cleared here as well;
    // otherwise groups from an earlier showing would remain.
    lbBrokerSevGroup->clear();
    ShowBroker(true);
    table_->ApplyColors();
    table_->SetupGrid();
    table_->Refresh();
}

int TfrmProxy::Execute()
{
    Prepare();
    return ShowModal();
}

void TfrmProxy::ShowProxySettings()
{
    const TCtpConfig* config = CtpConfig();
    if (!config)
        return;
    // Anything but an integer reads as no type chosen.
    bool number = false;
    // "1" selects socks5; an empty text, "-1" or a number past the list selects nothing. Save
    // writes "-1" when nothing is chosen, so that state survives being stored and read back.
    const int index = QString::fromStdString(config->Values.ProxyUseProxy).toInt(&number);
    cboProxyType->setCurrentIndex(number && index >= 0 && index < cboProxyType->count() ? index : -1);
    txtProxyAddr->setText(qm::gui::FromUtf8(config->Values.ProxyIP));
    txtProxyPort->setText(qm::gui::FromUtf8(config->Values.ProxyPort));
    txtProxyUser->setText(qm::gui::FromUtf8(config->Values.ProxyUsername));
    txtProxyPw->setText(qm::gui::FromUtf8(config->Values.ProxyPassword));
}

std::string TfrmProxy::SelectedBrokerText() const
{
    return cboBrokers->currentIndex() < 0 ? std::string() : cboBrokers->currentText().toStdString();
}

// Splits the selected entry's text into number and name for the edit fields and loads the broker's
// groups. withGroups says whether the group list is rebuilt; it is false after a group was clicked
// or an address edited, so that the selected row stays. With no broker selected nothing changes.
void TfrmProxy::ShowBroker(bool withGroups)
{
    if (cboBrokers->currentIndex() < 0)
        return;
    const std::string text = SelectedBrokerText();
    txtNumber->setText(qm::gui::FromUtf8(BrokerIdOfText(text)));
    txtName->setText(qm::gui::FromUtf8(BrokerNameOfText(text)));
    if (withGroups)
        lbBrokerSevGroup->clear();
    LoadBrokerGroups(*groups_, BrokerIdOfText(text), withGroups);
}

void TfrmProxy::Say(TextId text)
{
    qm::gui::MessageBox(LangText(text), Caption());
}

// kind names the fields about to be used: 1 the broker's, 2 the new group's name, 3 the address.
// The first empty one is reported to the user and gives false; with kind 1 the number is looked at
// before the name. Only emptiness is tested, not the form of the text.
bool TfrmProxy::CheckInput(int kind)
{
    TextId refusal = txt::NoText;
    if (kind == 1 && txtNumber->text().isEmpty())
        refusal = txt::CtpInvalidBrokerNumber;
    else if (kind == 1 && txtName->text().isEmpty())
        refusal = txt::CtpInvalidBrokerName;
    else if (kind == 2 && txtSvrGroupName->text().isEmpty())
        refusal = txt::CtpInvalidServerName;
    else if (kind == 3 && txtAddress->text().isEmpty())
        refusal = txt::CtpInvalidAddress;
    if (refusal == txt::NoText)
        return true;
    Say(refusal);
    return false;
}

void TfrmProxy::btnBrokerageAddClick()
{
    if (!CheckInput(1))
        return;
    // EditBroker is called with 1 to add, 2 to delete and 3 to change, and any result but 0 counts
    // as a refusal. That ends the handler before the combo is refilled, so the typed number and
    // name stay in the fields.
    if (EditBroker(1, txtNumber->text().toStdString(), txtName->text().toStdString(), "", "", "") != 0)
        return Say(txt::CtpBrokerNumberExists);
    FillBrokerCombo(*brokers_);
    // The last entry is taken to be the broker just added.
    cboBrokers->setCurrentIndex(cboBrokers->count() - 1);
    ShowBroker(true);
    table_->Refresh();
}

void TfrmProxy::btnBrokerageEditClick()
{
    const int position = cboBrokers->currentIndex();
    if (position < 0)
        return;
    // The new number and name come from the fields, while the selected entry's text still holds
    // the old ones and tells which broker is meant.
    if (EditBroker(3, txtNumber->text().toStdString(), txtName->text().toStdString(), SelectedBrokerText(),
                   "", "") != 0)
        return Say(txt::CtpEditBrokerFail);
    FillBrokerCombo(*brokers_);
    cboBrokers->setCurrentIndex(position);
    ShowBroker(true);
    table_->Refresh();
}

void TfrmProxy::btnBrokerageDelClick()
{
    if (cboBrokers->currentIndex() < 0)
        return;
    // The number is taken from the selected entry and not from txtNumber, which the user may have
    // typed over.
    if (EditBroker(2, BrokerIdOfText(SelectedBrokerText()), "", "", "", "") != 0)
        return Say(txt::CtpDelBrokerFail);
    FillBrokerCombo(*brokers_);
    cboBrokers->setCurrentIndex(cboBrokers->count() > 0 ? 0 : -1);
    ShowBroker(true);
    table_->Refresh();
}

void TfrmProxy::btnAddGroupClick()
{
    pnlAdd->hide();
    pnlEdit->show();
    pnlSvrEdit->setFixedHeight(kEditPanelHeight);
    txtSvrGroupName->setFocus();
}

void TfrmProxy::btnSvrGrpCancelClick()
{
    pnlAdd->show();
    pnlEdit->hide();
    pnlSvrEdit->setFixedHeight(kAddPanelHeight);
    txtSvrGroupName->clear();
}

// Mode 1 adds a group under the typed name, any other mode deletes the selected one; both work on
// the selected broker, and without one nothing happens. After a change the group list is rebuilt
// from scratch.
void TfrmProxy::EditGroup(int mode)
{
    if (cboBrokers->currentIndex() < 0)
        return;
    const std::string broker = SelectedBrokerText();
    int result = 0;
    if (mode == 1) {
        result = EditServerGroup(1, txtSvrGroupName->text().toStdString(), broker);
    } else {
        // Without a current row currentItem() is null, so this test has to come before its text is
        // read.
        if (lbBrokerSevGroup->currentRow() < 0)
            return;
        result = EditServerGroup(2, lbBrokerSevGroup->currentItem()->text().toStdString(), broker);
    }
    if (result != 0)
        return Say(txt::CtpGroupNameExists);
    ShowBroker(true);
    table_->Refresh();
}

// Gives -1 while neither button is checked; EditAddress turns that into a digit too.
int TfrmProxy::TypeIndex() const
{
    return rbTrade->isChecked() ? 0 : rbPrice->isChecked() ? 1 : -1;
}

void TfrmProxy::SetTypeIndex(int index)
{
    (index == 0 ? rbTrade : rbPrice)->setChecked(true);
}

// Mode 1 adds, 2 deletes and 3 changes an address of the selected group. Adding with no groups at
// all gets a message, while a missing broker or group selection just ends the call. Deleting takes
// its address from the grid, so only the other two modes check the address field.
void TfrmProxy::EditAddress(int mode)
{
    if (mode == 1 && lbBrokerSevGroup->count() == 0)
        return Say(txt::CtpNoServer);
    if ((mode == 1 || mode == 3) && !CheckInput(3))
        return;
    if (cboBrokers->currentIndex() < 0 || lbBrokerSevGroup->currentRow() < 0)
        return;
    const std::string brokerId = BrokerIdOfText(SelectedBrokerText());
    const std::string group = lbBrokerSevGroup->currentItem()->text().toStdString();
    // No type chosen gives digit 0: a price address.
    const std::string digit = std::to_string(TypeIndex() + 1);
    const std::string oldAddress = table_->SelectedAddress();
    // Trade is index 0 and becomes digit 1, so trade with abc gives "1,abc" and price gives
    // "2,abc", the form ShowRow takes apart. The old address goes along separately, so that a
    // change can tell which line it is about.
    const std::string line = digit + "," + (mode == 2 ? oldAddress : txtAddress->text().toStdString());
    if (EditFrontAddress(mode, brokerId, group, line, oldAddress) != 0)
        return Say(txt::CtpAddressAddFail);
    ShowBroker(false);
    table_->Refresh();
}

// Copies the clicked line into the type buttons and the address field as the starting point for a
// change. The values come from the grid's current row, not from the row number passed in.
void TfrmProxy::AddressRowClicked(int /*row*/)
{
    SetTypeIndex(table_->SelectedType());
    txtAddress->setText(qm::gui::FromUtf8(table_->SelectedAddress()));
}

// Writes the fields into the config in memory first and then stores it together with the brokers.
// Any answer but Yes leaves everything as it was.
void TfrmProxy::Save()
{
    if (qm::gui::MessageBox(LangText(txt::CtpSaveBrokerProxy), LangText(txt::CtpProxyCaption),
                            qm::gui::MB_YESNO) != qm::gui::mrYes)
        return;
    TCtpConfig* config = CtpConfig();
    if (!config)
        return;
    const int type = cboProxyType->currentIndex();
    config->Values.ProxyUseProxy = std::to_string(type);
    config->Values.ProxyUseType = type < 0 ? std::string() : cboProxyType->currentText().toStdString();
    config->Values.ProxyPort = txtProxyPort->text().toStdString();
    config->Values.ProxyIP = txtProxyAddr->text().toStdString();
    config->Values.ProxyUsername = txtProxyUser->text().toStdString();
    config->Values.ProxyPassword = txtProxyPw->text().toStdString();
    // On failure the modal result is not set, so the window stays open for another try, while the
    // new values are already in the config.
    if (!SaveBrokersAndSettings())
        return Say(txt::CtpConfigLoadError);
    SetModalResult(qm::gui::mrOk);
}
