/*
 * Edits one order in a compact modal dialog. ShowForOrder gives the order to change_, fills the
 * widgets from it, sets which of them are enabled and then waits. Values() goes the other way,
 * laying the typed texts over the order's own values, and serves both the order value shown while
 * typing and the change that is sent. In return change_ works the dialog through the small view
 * methods at the end, and hideEvent tells it when the window goes.
 */
#include "orders/ui/Orderchange2.h"

#include "core/Commondata.h"
#include "core/Desktopprop.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Textids.h"
#include "links/Clientacc.h"
#include "links/Pricedata.h"
#include "links/Valuetext.h"
#include "platform/gui/Captionbtns.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Convert.h"
#include "services/Webopeners.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstdio>

namespace {

// Gives the day in local time; Values() turns the day back into seconds by the same local clock.
QDate OrderDateOf(time_t t)
{
    return QDateTime::fromSecsSinceEpoch(t).date();
}

} // namespace

TfrmOrderChange2::TfrmOrderChange2(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::StayOnTop,
            .border = qm::gui::BorderStyle::Single,
            .systemMenuOnly = true},
           owner)
{
    setObjectName(QStringLiteral("frmOrderChange2"));
    auto* layout = new QGridLayout(this);
    int row = 0;
    // Creates the label into the member passed by reference and moves to the next row only at the
    // end, so widgets added by hand before a call share its row.
    auto addRow = [&](QLabel*& label, QWidget* field, QWidget* extra = nullptr) {
        label = new QLabel(this);
        layout->addWidget(label, row, 0);
        layout->addWidget(field, row, 1);
        if (extra)
            layout->addWidget(extra, row, 2);
        ++row;
    };
    lblAccName = new QLabel(this);
    captionButtons = new qm::gui::CaptionButtons(this);
    captionButtons->Add(QStringLiteral("?"), QString());
    captionButtons->OnClick = [](int, bool) { OpenWebHelp("help=11010001"); };
    // Shares row 0 with the account line, which passes no extra widget and so leaves column 2
    // free.
    layout->addWidget(captionButtons, row, 2, Qt::AlignRight);
    addRow(lblAccNo, lblAccName);
    txtProdCode = new QLineEdit(this);
    addRow(lblProdCode, txtProdCode);
    txtPrice = new QLineEdit(this);
    chkAuctionOrder = new QCheckBox(this);
    addRow(lblPrice, txtPrice, chkAuctionOrder);
    txtQty = new QLineEdit(this);
    chkMarketOrder = new QCheckBox(this);
    addRow(lblQty, txtQty, chkMarketOrder);
    txtRef = new QLineEdit(this);
    txtRef->setMaxLength(16);
    chkInactive = new QCheckBox(this);
    addRow(lblRef, txtRef, chkInactive);
    cboValidType = new QComboBox(this);
    addRow(lblValidType, cboValidType);
    dtpSpecTime = new QDateEdit(this);
    dtpSpecTime->setCalendarPopup(true);
    addRow(lblSpecTime, dtpSpecTime);
    chkStopOrder = new QCheckBox(this);
    cboStopOrder = new QComboBox(this);
    txtStopPrice = new QLineEdit(this);
    layout->addWidget(chkStopOrder, row, 0);
    layout->addWidget(cboStopOrder, row, 1);
    layout->addWidget(txtStopPrice, row++, 2);
    txtOrderValue = new QLabel(this);
    addRow(lblOrderValue, txtOrderValue);
    auto* buttons = new QHBoxLayout;
    btnChange = new QPushButton(this);
    btnDelete = new QPushButton(this);
    // Delete never takes the focus, so a Space typed while moving through the fields cannot press
    // it.
    btnDelete->setFocusPolicy(Qt::NoFocus);
    buttons->addWidget(btnChange);
    buttons->addWidget(btnDelete);
    layout->addLayout(buttons, row, 0, 1, 3);
    connect(btnChange, &QPushButton::clicked, this, [this] { SendChange(); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { SendDelete(); });
    // Clicked fires for the user's clicks and not for setChecked, so loading an order does not
    // wipe its price. The price is cleared first because, after unticking, the field would
    // otherwise keep the word for auction; after ticking, UpdateControls writes that word.
    connect(chkAuctionOrder, &QCheckBox::clicked, this, [this] {
        txtPrice->clear();
        UpdateControls();
    });
    for (QLineEdit* edit : {txtPrice, txtQty})
        connect(edit, &QLineEdit::textChanged, this, [this] {
            UpdateOrderValue();
            NoteUserAction();
        });
    connect(txtQty, &QLineEdit::editingFinished, this, [this] {
        // Runs when the user leaves the field or presses Enter, so half-typed text is left alone.
        std::string text = txtQty->text().toStdString();
        if (NormalizeSmallQtyText(text))
            txtQty->setText(qm::gui::FromUtf8(text));
    });
}

// The order of steps matters. change_ must hold the order before the form reads it; the language
// texts rebuild the combo boxes and would undo a selection made earlier; and UpdateControls reads
// the ticks and the validity type that loading has set.
void TfrmOrderChange2::ShowForOrder(const TAccOrder& order)
{
    change_.ShowForOrder(order, Caption().toStdString());
    change_.allowAddQty = MachineOptions.AllowChangeOrderAddQty;
    ApplyLanguageTexts();
    LoadOrderIntoForm();
    UpdateControls();
    // A market or auction order has its price field disabled, so the typing starts in the
    // quantity.
    QLineEdit* first = txtPrice->isEnabled() ? txtPrice : txtQty->isEnabled() ? txtQty : nullptr;
    if (first) {
        first->setFocus();
        first->selectAll();
    }
    // Modal: the poll loop keeps running, so the order's updates and the
    // change's reply still reach the dialog while it waits for the user.
    ShowModal();
}

void TfrmOrderChange2::ApplyLanguageTexts()
{
    const std::pair<QLabel*, TextId> labels[] = {
        {lblAccNo, txt::Acc},          {lblProdCode, txt::EntryId}, {lblPrice, txt::Price},
        {lblQty, txt::EntryQty},       {lblRef, txt::Ref},          {lblValidType, txt::EntryType},
        {lblSpecTime, txt::EntryDate}, {lblOrderValue, txt::Value},
    };
    for (const auto& [label, id] : labels)
        label->setText(qm::gui::LangText(id));
    chkAuctionOrder->setText(qm::gui::LangText(txt::EntryAuction));
    chkMarketOrder->setText(qm::gui::LangText(txt::EntryMarket));
    chkInactive->setText(qm::gui::LangText(txt::Inactive));
    chkStopOrder->setText(qm::gui::LangText(txt::StopTriggerLmt));
    // The dialog is reused, so without clearing the lists would grow by a full set at each
    // showing. Entries go in by index 0 to 4 because the order's validity value is used directly
    // as the combo index.
    cboValidType->clear();
    for (int32_t i = 0; i < 5; ++i)
        cboValidType->addItem(qm::gui::LangText(ValidityTypeText(i)));
    cboStopOrder->clear();
    for (TextId id : {txt::StopLimit, txt::UpTriggerLmt, txt::DnTriggerLmt})
        cboStopOrder->addItem(qm::gui::LangText(id));
}

void TfrmOrderChange2::LoadOrderIntoForm()
{
    const TAccOrder& order = change_.Order();
    const TSmallOrderValues v = SmallValuesOf(order);
    const TAccInfo* info = ClientAcc.Info();
    lblAccName->setText(qm::gui::FromUtf8(v.accNo) + QStringLiteral("  ") +
                        (info ? qm::gui::FromUtf8(qm::CodeText(info->Name, sizeof info->Name)) : QString()));
    // The title is cut at 100 bytes, so the text always fits: 100 + 2 for " #" + at most 11 for
    // the number + 3 for " - " is 116 of 300.
    char caption[300];
    std::snprintf(caption, sizeof caption, "%.100s #%d - ", GetLangText(txt::ChangeOrderTitle),
                  order.OrderNo);
    // Without product data the caption falls back to the product code.
    const TProduct* product = FindProduct(order.ProdCode);
    SetCaption(QString::fromUtf8(caption) +
               qm::gui::FromUtf8(product ? qm::CodeText(product->ProductName, sizeof product->ProductName)
                                         : v.prodCode));
    const bool buy = order.BuySell == 'B';
    btnChange->setText(qm::gui::LangText(txt::Change) + QLatin1Char(' ') +
                       qm::gui::LangText(buy ? txt::BuyUpper : txt::SellUpper));
    QFont bold = btnChange->font();
    bold.setBold(true);
    btnChange->setFont(bold);
    QPalette palette = btnChange->palette();
    palette.setColor(QPalette::ButtonText, qm::gui::ToQColor(buy ? DesktopColors.bid : DesktopColors.ask));
    btnChange->setPalette(palette);
    btnDelete->setText(qm::gui::LangText(txt::Delete));
    captionButtons->SetHint(0, qm::gui::LangText(txt::Help));
    txtProdCode->setText(qm::gui::FromUtf8(v.prodCode));
    // Setting the quantity and price already fires UpdateOrderValue on a half-filled form; the
    // UpdateControls that follows loading works out the value that stays.
    txtQty->setText(qm::gui::FromUtf8(v.qty));
    chkAuctionOrder->setChecked(v.auction);
    chkMarketOrder->setChecked(v.market);
    txtPrice->setText(qm::gui::FromUtf8(v.price));
    chkStopOrder->setChecked(v.stopChecked);
    cboStopOrder->setCurrentIndex(v.stopIndex);
    txtStopPrice->setText(qm::gui::FromUtf8(v.stopPrice));
    txtRef->setText(qm::gui::FromUtf8(v.ref));
    const QDate yesterday = QDate::currentDate().addDays(-1);
    // QDateEdit raises a date below its minimum to the minimum, so an older order date shows as
    // yesterday. For an order that is not dated, yesterday is just a filler: the field is hidden
    // and Values() does not read it.
    dtpSpecTime->setMinimumDate(yesterday);
    cboValidType->setCurrentIndex(v.validity);
    dtpSpecTime->setDate(v.validity == 4 ? OrderDateOf(v.specDate) : yesterday);
    chkInactive->setChecked(v.inactive);
}

// Brings the enabled and visible states in line with the ticks and the validity type. Product,
// validity, market, inactive and the stop's kind are shown but stay locked.
void TfrmOrderChange2::UpdateControls()
{
    txtProdCode->setEnabled(false);
    txtQty->setEnabled(true);
    chkAuctionOrder->setEnabled(true);
    chkMarketOrder->setEnabled(false);
    chkMarketOrder->setVisible(chkMarketOrder->isChecked());
    if (chkAuctionOrder->isChecked())
        txtPrice->setText(qm::gui::LangText(txt::Auction));
    else if (chkMarketOrder->isChecked())
        txtPrice->setText(qm::gui::LangText(txt::MarketOrder));
    txtPrice->setEnabled(!chkAuctionOrder->isChecked() && !chkMarketOrder->isChecked());
    // A reference that begins with '@' is locked: "@ab" cannot be edited, "ab" can.
    txtRef->setEnabled(!txtRef->text().startsWith(QLatin1Char('@')));
    cboValidType->setEnabled(false);
    // Index 4 is the dated validity, the one case that has a date to edit.
    const bool dated = cboValidType->currentIndex() == 4;
    dtpSpecTime->setEnabled(dated);
    dtpSpecTime->setVisible(dated);
    lblSpecTime->setVisible(dated);
    for (QWidget* control : std::initializer_list<QWidget*>{chkInactive, chkStopOrder, cboStopOrder})
        control->setEnabled(false);
    txtStopPrice->setEnabled(chkStopOrder->isChecked());
    lblPrice->setEnabled(txtPrice->isEnabled());
    txtOrderValue->setEnabled(txtPrice->isEnabled() && txtQty->isEnabled());
    // Has to follow the enabling of txtPrice, since Values() reports that state as priceEnabled.
    UpdateOrderValue();
    NoteUserAction();
}

// Empties the text and hides its label when SmallOrderValue finds nothing to show. The pattern
// groups thousands and keeps up to three decimals, so 12500.5 reads 12,500.5.
void TfrmOrderChange2::UpdateOrderValue()
{
    double value = 0;
    const bool shown = SmallOrderValue(Values(), &value);
    txtOrderValue->setText(shown ? qm::gui::FromUtf8(FormatFloat("#,##0.###", value)) : QString());
    lblOrderValue->setVisible(shown);
}

// Starts from the order's own values, so what the dialog cannot edit goes back unchanged. For an
// auction or market order the price text is a word, not a number; priceEnabled is then false.
TSmallOrderValues TfrmOrderChange2::Values() const
{
    TSmallOrderValues v = SmallValuesOf(change_.Order());
    v.priceEnabled = txtPrice->isEnabled();
    v.price = txtPrice->text().toStdString();
    v.qty = txtQty->text().toStdString();
    v.auction = chkAuctionOrder->isChecked();
    v.ref = txtRef->text().toStdString();
    if (v.validity == 4)
        v.specDate = static_cast<time_t>(QDateTime(dtpSpecTime->date(), QTime(0, 0)).toSecsSinceEpoch());
    v.stopPrice = txtStopPrice->text().toStdString();
    return v;
}

// Does not close the dialog; that is left to change_, which calls CloseDialog.
void TfrmOrderChange2::SendChange()
{
    change_.SendChange({Caption().toStdString(), false}, Values());
}

// Closes at once without waiting for an answer, and with mrCancel, since no change was made.
void TfrmOrderChange2::SendDelete()
{
    TSmallOrderChange::SendDeleteRequest(change_.Order());
    SetModalResult(qm::gui::mrCancel);
}

// The window is kept for the session (each change shows it again): its
// close box hides it as Cancel and Esc do.
void TfrmOrderChange2::FormClose(qm::gui::CloseAction& action)
{
    action = qm::gui::CloseAction::Hide;
}

// Close box, Esc and modal results all end in hiding the window, so this one place tells change_.
void TfrmOrderChange2::hideEvent(QHideEvent* event)
{
    change_.Hide();
    Form::hideEvent(event);
}

void TfrmOrderChange2::FormKeyDown(qm::gui::KeyCode& key)
{
    if (key.code == qm::gui::vk::Escape && key.shift == 0) {
        SetModalResult(qm::gui::mrCancel);
        key.code = 0;
    } else if (key.code == qm::gui::vk::Return && key.shift == qm::gui::ssCtrl) {
        // click() does nothing on a disabled button, so Ctrl+Enter obeys EnableButtons too.
        // Setting the code to 0 marks the key as used.
        btnChange->click();
        key.code = 0;
    }
}

// Within this class nothing else switches these two buttons, so they stay as change_ last set
// them.
void TfrmOrderChange2::EnableButtons(bool on)
{
    btnChange->setEnabled(on);
    btnDelete->setEnabled(on);
}

void TfrmOrderChange2::CloseDialog(bool ok)
{
    SetModalResult(ok ? qm::gui::mrOk : qm::gui::mrCancel);
}

std::string TfrmOrderChange2::TypedQtyText() const
{
    return txtQty->text().toStdString();
}

// Setting the text fires textChanged, so the order value follows; it does not fire
// editingFinished, so the text is not normalized again.
void TfrmOrderChange2::SetTypedQtyText(const std::string& text)
{
    txtQty->setText(qm::gui::FromUtf8(text));
}
