/*
 * Collects messages in a list and shows them one page at a time. AddMessage and AddCtpMessage both
 * build a fixed-size record and pass it to Store, which appends it, jumps to the last page and
 * shows the window if it is hidden. ShowPage draws a page and, for an order or trade message,
 * looks the details up in the futures store by number. page_ is the zero-based index into the
 * list, and the Previous and Next buttons are enabled to match it.
 */
#include "ctp/ui/Ctpmultimsg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/Langtext.h"
#include "core/Textids.h"
#include "ctp/Ctpcodetext.h"
#include "ctp/Ctppricetbl.h"
#include "ctp/Ctpstore.h"
#include "platform/gui/Controls.h"

using qm::gui::FromUtf8;
using qm::gui::LangText;

namespace {

// Copies at most N - 1 bytes and ends the field with a zero. A title field of 51 therefore keeps
// 50 bytes and a text field of 501 keeps 500; longer input is cut.
template <size_t N> void CopyCut(char (&field)[N], const std::string& text)
{
    const size_t length = std::min(text.size(), N - 1);
    std::memcpy(field, text.data(), length);
    field[length] = 0;
}

// "<label>:<value>" as the detail lines show it.
QString DetailLine(TextId label, const std::string& value)
{
    char line[160];
    // The precisions bound the line to 50 + 1 + 100 bytes and the closing zero, 152 in all, which
    // fits the 160 of the buffer.
    std::snprintf(line, sizeof line, "%.50s:%.100s", GetLangText(label), value.c_str());
    return FromUtf8(line);
}

// Codes outside '0' to '4' give an empty text, so the detail line then ends after its colon. Order
// details do not pass through this filter.
std::string TradeOffsetText(char code)
{
    return code >= '0' && code <= '4' ? CtpOffsetFlagText(code) : std::string();
}

} // namespace

TfrmMultiMsg::TfrmMultiMsg(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::StayOnTop,
            .border = qm::gui::BorderStyle::Single,
            .position = qm::gui::FormPosition::MainFormCenter,
            .systemMenuOnly = true},
           owner)
{
    setObjectName("frmMultiMsg");
    auto* layout = new QVBoxLayout(this);
    lblText = new QLabel(this);
    lblText->setObjectName("lblText");
    lblText->setWordWrap(true);
    lblText->setMinimumHeight(48);
    layout->addWidget(lblText, 1);
    auto* details = new QGridLayout;
    // Creates a label, stores it in the given member and places it in the grid of three rows by
    // two columns.
    const auto label = [this, details](QLabel*& field, const char* name, int row, int col) {
        field = new QLabel(this);
        field->setObjectName(name);
        details->addWidget(field, row, col);
    };
    label(lblOrderId, "lblOrderId", 0, 0);
    label(lblOffSetFlag, "lblOffSetFlag", 0, 1);
    label(lblProdCode, "lblProdCode", 1, 0);
    label(lblBuySell, "lblBuySell", 1, 1);
    label(lblPrice, "lblPrice", 2, 0);
    label(lblQty, "lblQty", 2, 1);
    layout->addLayout(details);
    auto* buttons = new QHBoxLayout;
    btnPrevious = new QPushButton(this);
    btnPrevious->setObjectName("btnPrevious");
    btnNext = new QPushButton(this);
    btnNext->setObjectName("btnNext");
    btnOK = new QPushButton(this);
    btnOK->setObjectName("btnOK");
    buttons->addWidget(btnPrevious);
    buttons->addWidget(btnNext);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    layout->addLayout(buttons);
    connect(btnPrevious, &QPushButton::clicked, this, [this] { btnPreviousClick(); });
    connect(btnNext, &QPushButton::clicked, this, [this] { btnNextClick(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    // Taken before any page is shown, because ShowPage sets the window back to this colour.
    defaultColor_ = Color();
    SetBounds(Left(), Top(), 420, 220);
    UpdateLanguage();
}

void TfrmMultiMsg::UpdateLanguage()
{
    btnOK->setText(LangText(txt::Ok));
    btnNext->setText(LangText(txt::CtpNext));
    btnPrevious->setText(LangText(txt::CtpPrevious));
}

// A plain message: its kind stays 0 from the zeroed record, so ShowPage looks up no details for
// it. The running number advances even when a full window drops the message.
void TfrmMultiMsg::AddMessage(const std::string& text, const std::string& title)
{
    TMultiMsgData message{};
    message.number = ++runningNumber_;
    CopyCut(message.title, title);
    CopyCut(message.text, text);
    Store(message);
}

// Here the number is the caller's key into the store, and kind selects the list to search: '1' for
// orders, '2' for trades.
void TfrmMultiMsg::AddCtpMessage(const std::string& text, const std::string& title, int32_t number, char kind)
{
    TMultiMsgData message{};
    message.number = number;
    CopyCut(message.title, title);
    CopyCut(message.text, text);
    message.kind = kind;
    Store(message);
}

void TfrmMultiMsg::Store(const TMultiMsgData& message)
{
    btnOK->setVisible(true);
    // A full window loses the new message and shows its last page again.
    if (MessageCount() < kCapacity)
        messages_.push_back(message);
    // The view jumps to the last page even if the user was reading an earlier one. With three
    // messages page_ becomes 2, Next is disabled and Previous enabled. The list holds at least one
    // message here, so the index cannot be negative.
    page_ = MessageCount() - 1;
    ShowPage(page_);
    btnNext->setEnabled(false);
    btnPrevious->setEnabled(MessageCount() > 1);
    if (!Visible())
        Show();
}

void TfrmMultiMsg::btnNextClick()
{
    // On the last page there is nothing to advance to; the check also covers an empty list, where
    // the last index would be -1.
    if (page_ >= MessageCount() - 1)
        return;
    ShowPage(++page_);
    btnNext->setEnabled(page_ < MessageCount() - 1);
    if (page_ > 0)
        btnPrevious->setEnabled(true);
}

void TfrmMultiMsg::btnPreviousClick()
{
    if (page_ <= 0)
        return;
    // Going back from page 1 of two messages shows page 0, disables Previous and enables Next
    // again.
    ShowPage(--page_);
    btnPrevious->setEnabled(page_ > 0);
    if (page_ < MessageCount() - 1)
        btnNext->setEnabled(true);
}

// Confirms all messages together, not just the page on show. The list is emptied before closing,
// so the next message starts again at page 1 of 1.
void TfrmMultiMsg::btnOKClick()
{
    messages_.clear();
    page_ = 0;
    Close();
}

void TfrmMultiMsg::FormClose(qm::gui::CloseAction& action)
{
    runningNumber_ = 0;
    // Hiding instead of freeing keeps the window and its list alive, so Store can show it again
    // for a later message.
    action = qm::gui::CloseAction::Hide;
}

void TfrmMultiMsg::ShowPage(int32_t index)
{
    if (index < 0 || index >= MessageCount())
        return;
    const TMultiMsgData& message = messages_[size_t(index)];
    // All fields are cleared first because the detail lookups may return early; otherwise the
    // previous page's order or trade would remain beside this message.
    for (QLabel* field : {lblText, lblOrderId, lblOffSetFlag, lblProdCode, lblBuySell, lblPrice, lblQty})
        field->clear();
    btnOK->setText(LangText(txt::Ok));
    lblText->setText(FromUtf8(message.text));
    if (message.kind == '1')
        ShowOrderDetails(message.number);
    else if (message.kind == '2')
        ShowTradeDetails(message.number);
    char caption[160];
    // Pages are counted from 1 for the user: index 1 of five messages gives "(2/5)" followed
    // directly by the title.
    std::snprintf(caption, sizeof caption, "(%d/%d)%.100s", index + 1, MessageCount(), message.title);
    SetCaption(FromUtf8(caption));
    btnNext->setText(LangText(txt::CtpNext));
    btnPrevious->setText(LangText(txt::CtpPrevious));
    SetColor(defaultColor_);
}

// Reads the order as it stands in the store now, not as it was when the message came. With a
// number below 1, no store or no matching order, the detail labels stay blank.
void TfrmMultiMsg::ShowOrderDetails(int32_t number)
{
    TCtpDataLink* data = CtpData();
    if (number < 1 || !data || !data->AccOrderList)
        return;
    const TCtpAccOrder* order = data->AccOrderList->FindRecord(&number);
    if (!order)
        return;
    lblOrderId->setText(DetailLine(txt::CtpOrderColOrders, std::to_string(order->BrokerOrderSeq)));
    lblProdCode->setText(DetailLine(txt::CtpOrderColProdCode, order->Code));
    lblBuySell->setText(DetailLine(txt::CtpOrderColDirection, CtpDirectionText(order->Order.Direction)));
    // Of the combined offset flags, the first character alone is shown.
    lblOffSetFlag->setText(
        DetailLine(txt::CtpOrderColOffsetFlag, CtpOffsetFlagText(order->Order.CombOffsetFlag[0])));
    lblPrice->setText(DetailLine(txt::CtpOrderColPrice, CtpRealText(order->Order.LimitPrice)));
    lblQty->setText(DetailLine(txt::CtpOrderColQty, std::to_string(order->Order.VolumeTotalOriginal)));
}

void TfrmMultiMsg::ShowTradeDetails(int32_t number)
{
    TCtpDataLink* data = CtpData();
    if (!data || !data->TradeLogList)
        return;
    for (int32_t i = 0; i < data->TradeLogList->Count(); ++i) {
        const TCtpDoneTrade* trade = data->TradeLogList->At(i);
        // Trade ids are text, so they are compared by their numeric value: an id of "00042"
        // matches the number 42. The list is searched from the start and the first match ends the
        // search; without a match the labels stay blank.
        if (std::atoi(trade->TradeID) != number)
            continue;
        lblOrderId->setText(DetailLine(txt::CtpTradeColTradeId, trade->TradeID));
        lblProdCode->setText(DetailLine(txt::CtpTradeColProdCode, trade->Code));
        lblBuySell->setText(DetailLine(txt::CtpTradeColDirection, CtpDirectionText(trade->Trade.Direction)));
        lblOffSetFlag->setText(
            DetailLine(txt::CtpTradeColOffsetFlag, TradeOffsetText(trade->Trade.OffsetFlag)));
        lblPrice->setText(DetailLine(txt::CtpTradeColPrice, CtpRealText(trade->Trade.Price)));
        lblQty->setText(DetailLine(txt::CtpTradeColQty, std::to_string(trade->Trade.Volume)));
        return;
    }
}
