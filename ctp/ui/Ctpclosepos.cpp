/*
 * Shows a futures close or change-order ticket and carries the user's edits back to it. The values
 * and rules live in box_: the three Show methods fill it, and ShowTicket then copies it into the
 * controls. Buttons work the other way, with ReadEdits bringing the typed texts into box_ before
 * it sends or steps a value. The quantity is also followed while it is typed, because the Send
 * button depends on it. showing_ keeps that handler quiet while ShowTicket fills the fields.
 */
#include "ctp/ui/Ctpclosepos.h"

#include "core/Desktopprop.h"
#include "core/Textids.h"
#include "ctp/ui/Ctpsteps.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Dialogs.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Windowfactory.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

using qm::gui::FromUtf8;
using qm::gui::LangText;

namespace {

QColor ColorOf(TColor color)
{
    return qm::gui::ToQColor(color);
}

} // namespace

void TfrmCtpClosePositionBox::Register()
{
    qm::wm::RegisterWindowClass<TfrmCtpClosePositionBox>({.instances = qm::wm::Instances::KeepOne});
    qm::wm::Answer<qm::wm::LanguageEvent, TfrmCtpClosePositionBox>(
        [](TfrmCtpClosePositionBox& w, qm::wm::LanguageEvent&) { w.ShowTexts(); });
}

void OpenCtpCloseBox(const TCtpCloseBoxRequest& request)
{
    // OpenWindow can give null, and the request is then dropped.
    if (auto* box = qm::wm::OpenWindow<TfrmCtpClosePositionBox>())
        box->ShowRequest(request);
}

TfrmCtpClosePositionBox::TfrmCtpClosePositionBox(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::StayOnTop, .border = qm::gui::BorderStyle::Single}, owner)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);

    Panel1 = new QWidget(this);
    auto* fields = new QGridLayout(Panel1);
    fields->setContentsMargins(0, 0, 0, 0);
    lblAcc = new QLabel(Panel1);
    lblProdCode = new QLabel(Panel1);
    lblPrice = new QLabel(Panel1);
    lblQty = new QLabel(Panel1);
    txtAcc = new QLineEdit(Panel1);
    txtAcc->setReadOnly(true);
    txtProdCode = new QLineEdit(Panel1);
    txtProdCode->setReadOnly(true);
    txtPrice = new QLineEdit(Panel1);
    txtQty = new QLineEdit(Panel1);
    udPriceUp = NewCtpStepButton("+", Panel1);
    udPriceDown = NewCtpStepButton("-", Panel1);
    udQtyUp = NewCtpStepButton("+", Panel1);
    udQtyDown = NewCtpStepButton("-", Panel1);
    fields->addWidget(lblAcc, 0, 0);
    fields->addWidget(txtAcc, 0, 1);
    fields->addWidget(lblProdCode, 1, 0);
    fields->addWidget(txtProdCode, 1, 1);
    fields->addWidget(lblPrice, 2, 0);
    fields->addWidget(WithCtpSteps(txtPrice, udPriceUp, udPriceDown, Panel1), 2, 1);
    fields->addWidget(lblQty, 3, 0);
    fields->addWidget(WithCtpSteps(txtQty, udQtyUp, udQtyDown, Panel1), 3, 1);
    layout->addWidget(Panel1);

    Panel3 = new QWidget(this);
    auto* closeType = new QVBoxLayout(Panel3);
    closeType->setContentsMargins(0, 0, 0, 0);
    rgpClosePosType = new QGroupBox(Panel3);
    auto* items = new QHBoxLayout(rgpClosePosType);
    rbCloseToday = new QRadioButton(rgpClosePosType);
    rbClosePrev = new QRadioButton(rgpClosePosType);
    items->addWidget(rbCloseToday);
    items->addWidget(rbClosePrev);
    auto* group = new QButtonGroup(rgpClosePosType);
    // The button ids are the closeType values that ShowTicket compares with and SelectCloseType
    // receives: 0 for today, 1 for previous.
    group->addButton(rbCloseToday, 0);
    group->addButton(rbClosePrev, 1);
    lblCombOffsetFlag = qm::gui::NewPlainLabel(QString(), Panel3);
    closeType->addWidget(rgpClosePosType);
    closeType->addWidget(lblCombOffsetFlag);
    layout->addWidget(Panel3);

    Panel4 = new QWidget(this);
    auto* sendRow = new QHBoxLayout(Panel4);
    sendRow->setContentsMargins(0, 0, 0, 0);
    btnSend = new QPushButton(Panel4);
    btnSend->setMinimumHeight(28);
    sendRow->addWidget(btnSend);
    layout->addWidget(Panel4);

    connect(btnSend, &QPushButton::clicked, this, [this] { btnSendClick(); });
    connect(udPriceUp, &QToolButton::clicked, this, [this] { udPriceChangingEx(true); });
    connect(udPriceDown, &QToolButton::clicked, this, [this] { udPriceChangingEx(false); });
    connect(udQtyUp, &QToolButton::clicked, this, [this] { udQtyChangingEx(true); });
    connect(udQtyDown, &QToolButton::clicked, this, [this] { udQtyChangingEx(false); });
    // The price has no such handler, so box_.price can lag behind the field until ReadEdits runs.
    connect(txtQty, &QLineEdit::textChanged, this, [this] { txtQtyChange(); });
    // idClicked comes from user clicks only, so the setChecked calls in ShowTicket do not run
    // SelectCloseType.
    connect(group, &QButtonGroup::idClicked, this, [this](int id) { rgpClosePosTypeClick(id); });
    resize(240, 200);
    // Has to come after all labels and buttons are created, since it writes to them.
    ShowTexts();
}

void TfrmCtpClosePositionBox::ShowFor(const char* code, char direction, double price, int32_t ydQty,
                                      int32_t todayQty, char offset)
{
    box_.ShowFor(code, direction, price, ydQty, todayQty, offset);
    ShowTicket();
}

void TfrmCtpClosePositionBox::ShowForOrder(int32_t orderSeq, const char* code, char direction, double price,
                                           int32_t remaining, char offset)
{
    box_.ShowForOrder(orderSeq, code, direction, price, remaining, offset);
    ShowTicket();
}

void TfrmCtpClosePositionBox::ShowRequest(const TCtpCloseBoxRequest& request)
{
    box_.Show(request);
    ShowTicket();
}

void TfrmCtpClosePositionBox::ShowTicket()
{
    // Setting txtQty below emits textChanged; the flag makes txtQtyChange ignore it until every
    // field holds the new ticket.
    showing_ = true;
    // Direction '0' is a buy and takes the bid colour on the buy background; any other value is
    // shown as a sell.
    const bool buy = box_.Direction() == '0';
    // Needs box_ filled already, as the caption, the offset label and the Send text are worked out
    // from it.
    ShowTexts();
    // In an exclusive group Qt ignores unchecking the checked button, so it is the call passing
    // true that moves the mark. With closeType 1 the first call changes nothing and the second one
    // switches over.
    rbCloseToday->setChecked(box_.closeType == 0);
    rbClosePrev->setChecked(box_.closeType == 1);
    rgpClosePosType->setVisible(box_.closeTypeShown);
    lblCombOffsetFlag->setVisible(box_.Mode() == TCtpCloseBoxRequest::kChangeOrder);
    // Hides the whole panel when neither of its parts is shown, so that it takes no room. It asks
    // the ticket again rather than the widgets, which do not count as visible before their window
    // is.
    Panel3->setVisible(box_.closeTypeShown || box_.Mode() == TCtpCloseBoxRequest::kChangeOrder);
    txtQty->setEnabled(box_.qtyEnabled);
    udQtyUp->setEnabled(box_.qtyEnabled);
    udQtyDown->setEnabled(box_.qtyEnabled);

    const TColor text = buy ? DesktopColors.bid : DesktopColors.ask;
    const TColor back = buy ? DesktopColors.buyBackground : DesktopColors.sellBackground;
    SetColor(back);
    // Gives a style such as "background-color: #102030; color: #ffffff;". The two read-only fields
    // and the Send button take it, while price and quantity keep their usual look.
    const QString look =
        QString("background-color: %1; color: %2;").arg(ColorOf(back).name(), ColorOf(text).name());
    txtAcc->setStyleSheet(look);
    txtProdCode->setStyleSheet(look);
    btnSend->setStyleSheet(look + " font-weight: bold;");

    txtAcc->setText(FromUtf8(box_.acc));
    txtProdCode->setText(FromUtf8(box_.prodCode));
    txtPrice->setText(FromUtf8(box_.price));
    txtQty->setText(FromUtf8(box_.qty));
    showing_ = false;
    // Called by hand because the signal was held back above, and because setText emits none when
    // the text is unchanged. Without it the Send button would keep the state of the previous
    // ticket.
    txtQtyChange();
    // Comes after the panel's visibility and all texts are set, as both decide the size the window
    // needs.
    adjustSize();
    Show();
    BringToFront();
}

void TfrmCtpClosePositionBox::ShowTexts()
{
    // Refreshes the ticket's own texts first; the label, caption and Send text below are copied
    // from them.
    box_.UpdateTexts();
    lblAcc->setText(LangText(txt::Acc));
    lblProdCode->setText(LangText(txt::EntryId));
    lblPrice->setText(LangText(txt::Price));
    lblQty->setText(LangText(txt::EntryQty));
    rbCloseToday->setText(LangText(txt::CtpCloseTodayItem));
    rbClosePrev->setText(LangText(txt::CtpClosePrevItem));
    lblCombOffsetFlag->setText(FromUtf8(box_.offsetLabel));
    SetCaption(FromUtf8(box_.caption));
    btnSend->setText(FromUtf8(box_.sendCaption));
}

void TfrmCtpClosePositionBox::ReadEdits()
{
    // Price and quantity lose outer blanks, so " 12 " becomes "12". Account and code are passed on
    // as they stand.
    box_.acc = txtAcc->text().toStdString();
    box_.prodCode = txtProdCode->text().toStdString();
    box_.price = txtPrice->text().trimmed().toStdString();
    box_.qty = txtQty->text().trimmed().toStdString();
}

void TfrmCtpClosePositionBox::btnSendClick()
{
    ReadEdits();
    const TCtpCloseBox::TSendResult result = box_.Send();
    // Any message keeps the window open with its entries, so the user can correct them and send
    // again.
    if (result.message != txt::NoText) {
        qm::gui::MessageBox(LangText(result.message), Caption());
        return;
    }
    if (result.close)
        Hide();
}

void TfrmCtpClosePositionBox::udPriceChangingEx(bool up)
{
    // Takes in a price just typed, so that the step starts from what the user sees and not from
    // the last stored value.
    ReadEdits();
    box_.StepPrice(up);
    txtPrice->setText(FromUtf8(box_.price));
}

void TfrmCtpClosePositionBox::udQtyChangingEx(bool up)
{
    ReadEdits();
    box_.StepQty(up);
    // Writing a changed text sets off txtQtyChange, which brings the Send button in line with the
    // stepped quantity.
    txtQty->setText(FromUtf8(box_.qty));
}

void TfrmCtpClosePositionBox::txtQtyChange()
{
    if (showing_)
        return;
    box_.qty = txtQty->text().trimmed().toStdString();
    btnSend->setEnabled(box_.SendEnabled());
}

void TfrmCtpClosePositionBox::rgpClosePosTypeClick(int32_t item)
{
    // Only the quantity is copied back after the choice. A new text passes through txtQtyChange,
    // so the Send button follows.
    box_.SelectCloseType(item);
    txtQty->setText(FromUtf8(box_.qty));
}
