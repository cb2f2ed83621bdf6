// The Advance Order ticket's position line, its quick-close and reverse
// buttons and what they open: the product's net position and profit, the
// closing market order (or the target position form) and the reverse order.
#include "core/Commonio.h"
#include "core/Desktopprop.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Accvalue.h"
#include "links/Ccyrate.h"
#include "links/Clientacc.h"
#include "links/Pricedata.h"
#include "links/Pricetext.h"
#include "links/Pricetick.h"
#include "links/Valuetext.h"
#include "orders/Newordersend.h"
#include "orders/Orderchange.h"
#include "orders/Orderchecks.h"
#include "orders/Ordertexts.h"
#include "orders/Ticketposition.h"
#include "orders/ui/Formlayout.h"
#include "orders/ui/Neworderentry.h"
#include "platform/gui/Controls.h"
#include "services/Shareddlgs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

using namespace qm::gui;

namespace {

// "%.100s: 0" of a position-line text.
QString ZeroLine(TextId text)
{
    // The text is capped at 100 bytes, so with ": 0" and the terminator it needs at most 104 of
    // the 128.
    char line[128];
    std::snprintf(line, sizeof line, "%.100s: 0", GetLangText(text));
    return FromUtf8(line);
}

void PaintLabelText(QLabel* label, TColor colour)
{
    Paint(label, QPalette::WindowText, ToQColor(colour));
}

// A push button's face and text colours.
void PaintButton(QPushButton* button, TColor face, TColor text)
{
    Paint(button, QPalette::Button, ToQColor(face));
    Paint(button, QPalette::ButtonText, ToQColor(text));
}

} // namespace

void TfrmNewOrderEntry::RefreshInfo()
{
    UpdatePositionLabels();
    UpdateQuickCloseButton();
}

bool TfrmNewOrderEntry::ShowsCurrentAccount() const
{
    // An empty account number counts as no account, so it doesn't match an empty account box. At
    // most 16 characters are compared.
    return ClientAcc.AccNo[0] != 0 &&
           std::strncmp(cboAccNo->currentText().toStdString().c_str(), ClientAcc.AccNo, 16) == 0;
}

// Ends in one of three ways: zero lines when there is nothing to show, labels left as they were
// while there is no price list, or quantity, average and profit. The last two checks before the
// figures also decide noPosition_, which the early exits leave unchanged.
void TfrmNewOrderEntry::UpdatePositionLabels()
{
    auto* line = Named<QLabel>("lblNetPosT");
    auto* profitLine = Named<QLabel>("lblNetPosPL");
    const bool total = Named<QCheckBox>("chkToTalpl")->isChecked();
    const TextId first = total ? txt::TicketNet : txt::ClickTradeOpen;
    const TextId second = total ? txt::TicketPl : txt::FloatingPl;
    // The colours are reset along with the texts, because a label keeps the profit or loss colour
    // painted by an earlier call.
    const auto zeroLines = [&](TextId a, TextId b) {
        line->setText(ZeroLine(a));
        profitLine->setText(ZeroLine(b));
        PaintLabelText(line, clWindowText);
        PaintLabelText(profitLine, clWindowText);
    };
    if (curProdCode_.empty() || !ShowsCurrentAccount()) {
        zeroLines(txt::ClickTradeOpen, txt::FloatingPl);
        return;
    }
    if (!PriceList)
        return;
    const TProduct* product = FindProduct(curProdCode_.c_str());
    if (product == nullptr) {
        zeroLines(txt::ClickTradeOpen, txt::FloatingPl);
        return;
    }
    const int32_t decimals = product->Decimals;
    int64_t signedQty = 0;
    double average = 0;
    double profit = 0;
    if (total) {
        const TPositionTotals totals = CurrentPositionTotals(*product);
        signedQty = totals.netQty;
        average = totals.avgPrice;
        profit = totals.totalPL;
    } else {
        const TTicketProfit figures = TicketProfit(product->ProductCode);
        signedQty = figures.netQty;
        average = figures.avgPrice;
        profit = figures.openPL;
    }
    // kNoPositionFigures is a mark, not a quantity. A real quantity of 0 passes this test and is
    // printed with its average like any other.
    noPosition_ = signedQty == kNoPositionFigures;
    if (noPosition_) {
        zeroLines(first, second);
        return;
    }
    std::string suffix;
    if (const TAccInfo* info = ClientAcc.Info()) {
        double rate = 0;
        // A failed lookup forces the rate to 0, which leaves out the converted amount below; the
        // profit itself is still shown.
        if (GetCcyRate(info->BaseCcy, product->Currency, &rate, profit > 0) != 0)
            rate = 0;
        const double converted = profit * rate;
        // The bracketed amount appears only when it adds something: a rate is known, the two
        // currencies differ and the result isn't 0. A profit of 100 at a rate of 7.8 adds 780 in
        // the account's base currency.
        if (rate != 0 && std::strncmp(info->BaseCcy, product->Currency, 4) != 0 && converted != 0)
            suffix = " (" + AmountCcyStr(converted, info->BaseCcy).substr(0, 100) + ")";
    }
    char text[512];
    // The average can fall between two prices of the product, so it gets two more decimals: with
    // Decimals at 2, an average of 101.255 prints as 101.2550.
    std::snprintf(text, sizeof text, "%.100s : %s@%.*f", GetLangText(first),
                  ScaledQtyStr(signedQty, GetTradeClassMultiplier(*product)).c_str(), decimals + 2, average);
    line->setText(FromUtf8(text));
    std::snprintf(text, sizeof text, "%.100s : %.2f", GetLangText(second), profit);
    profitLine->setText(FromUtf8(std::string(text) + suffix));
    if (profit != 0) {
        const TColor colour = profit > 0 ? DesktopColors.bid : DesktopColors.ask;
        PaintLabelText(line, colour);
        PaintLabelText(profitLine, colour);
    }
}

// Returns 0 with caption and side filled, or -1 with both untouched when there is no position to
// close. The side is that of the position, not of the closing order. With the hot key box ticked
// it also sets the button's tooltip, so it does more than build text.
int32_t TfrmNewOrderEntry::BuildQuickCloseCaption(std::string& caption, char& side)
{
    if (!ShowsCurrentAccount())
        return -1;
    const TProduct* product = FindProduct(curProdCode_.c_str());
    const std::optional<TNetPosition> position =
        product ? CurrentNetPosition(product->ProductCode) : std::nullopt;
    if (!position || position->qty == 0)
        return -1;
    const char netSide = position->side;
    int32_t price = 0;
    // The price is asked for the closing order's side: a long position, 'B', asks for 'S'.
    const bool priced = GetHitPrice(product->ProductCode, netSide == 'B' ? 'S' : 'B', &price) == 0;
    // The price goes on the button only if both rights, both options and a price are there.
    // Otherwise the plain caption is used and the result is still 0, so the button stays enabled.
    if (HasRight(Right::QuickClose) && HasRight(Right::ClientMarketOrder) &&
        OrderKeys.EnableClientMarketOrder && OrderKeys.EnableQuickClose && priced) {
        char text[300];
        std::snprintf(text, sizeof text, "%.100s\n%.*s@%.100s", GetLangText(txt::QuickClose), 16,
                      curProdCode_.c_str(), FormatPriceForProduct(price, product->ProductCode).c_str());
        caption = text;
    } else {
        caption = GetLangText(txt::ClosePage);
    }
    auto* button = Named<QPushButton>("btnQuickClosePos");
    if (chkHotKey->isChecked()) {
        const std::string plain = caption.substr(0, 100);
        button->setToolTip(FromUtf8("(" + HotKeyCaption(OrderKeys.OrderHKQClosePos, 100) + ") " + plain));
        caption = "(" + HotKeyCaption(OrderKeys.OrderHKQClosePos, 5) + ") " + plain;
    }
    side = netSide;
    return 0;
}

void TfrmNewOrderEntry::UpdateQuickCloseButton()
{
    auto* quickClose = Named<QPushButton>("btnQuickClosePos");
    auto* reverse = Named<QPushButton>("btnReverse");
    QWidget* stop = Control("btnStopOrder");
    QWidget* oco = Control("btnOCO");
    QWidget* closePage = Control("btnClosePos");
    std::string caption;
    char side = 0;
    if (BuildQuickCloseCaption(caption, side) == 0) {
        // Qt reads a single ampersand in button text as a shortcut marker, so each one is doubled
        // to be shown as itself.
        quickClose->setText(FromUtf8(caption).replace(QLatin1Char('&'), QStringLiteral("&&")));
        quickClose->setEnabled(true);
        // A long position closes by a sell: the sell colours.
        const TColor face = side == 'B' ? DesktopColors.sellBackground : DesktopColors.buyBackground;
        const TColor text = side == 'B' ? DesktopColors.ask : DesktopColors.bid;
        PaintButton(quickClose, face, text);
        stop->setEnabled(HasRight(Right::EnhancedStop));
        oco->setEnabled(HasRight(Right::Oco));
        closePage->setEnabled(true);
        reverse->setEnabled(true);
        PaintButton(reverse, face, text);
        return;
    }
    const TProduct* product = FindProduct(curProdCode_.c_str());
    // Without a position, stop and OCO orders depend on the product as well as the rights: an
    // unknown product or a securities type disables both.
    const bool noStop = product == nullptr || IsSecuritiesType(product->ProductType);
    quickClose->setText(LangText(txt::NoPositionToClose));
    quickClose->setEnabled(false);
    PaintButton(quickClose, clBtnFace, clBtnText);
    stop->setEnabled(!noStop && HasRight(Right::EnhancedStop));
    oco->setEnabled(!noStop && HasRight(Right::Oco));
    closePage->setEnabled(false);
    reverse->setEnabled(false);
    PaintButton(reverse, clBtnFace, clBtnText);
}

void TfrmNewOrderEntry::RefreshQuickClose()
{
    UpdateQuickCloseButton();
}

// A true result lets the caller go on to its own order; false means the user declined and nothing
// was deleted. NewOneKeyClose skips the question.
bool TfrmNewOrderEntry::DeleteOpposingOrders(const char* code, char side)
{
    if (!WindowOptions.NewOneKeyClose && !AskYesNo(GetLangText(txt::ReplaceTransactionInstructions),
                                                   GetLangText(txt::PositionCloseClosePosition)))
        return false;
    DeleteOrdersAgainstPosition(code, side,
                                [](const TAccOrder& order) { return qm::wm::DeleteOrder(order); });
    return true;
}

void TfrmNewOrderEntry::QuickClosePosition()
{
    const TProduct* product = FindProduct(curProdCode_.c_str());
    const std::optional<TNetPosition> position =
        product ? CurrentNetPosition(product->ProductCode) : std::nullopt;
    // A position can exist only if the product was found, so past this point product is not null.
    if (!position)
        return;
    const char netSide = position->side;
    const int64_t netQty = position->qty;
    if (netQty <= 0) {
        QueuePopupMsg(GetLangText(txt::NoPositionToCloseWarning),
                      GetLangText(txt::PositionCloseClosePosition));
        return;
    }
    // The window's quantity is a 32-bit figure; a larger position is closed
    // up to what one order may hold.
    const int32_t qty = static_cast<int32_t>(std::min<int64_t>(netQty, qm::ordertext::kMaxOrderQty));
    // With this right the target position form takes over: it gets the position's own side, no
    // open orders are deleted here and no market order entry is opened.
    if (HasRight(Right::TargetPosition)) {
        DebugPrint("TargetPosEntry AddReq");
        qm::wm::ShowTargetPositionEntry(0, curProdCode_.c_str(), qty, netSide);
        return;
    }
    // The question comes up only if there are open orders to delete. Both calls take the
    // position's side; only the closing order below flips it.
    if (OpenOrderQty(product->ProductCode, netSide) >= 1 &&
        !DeleteOpposingOrders(product->ProductCode, netSide))
        return;
    qm::wm::ShowMarketOrderEntry(0, curProdCode_.c_str(), netSide == 'B' ? 'S' : 'B', 0, qty, 'C', 0);
}

void TfrmNewOrderEntry::ReversePosition()
{
    // This comes before the T+1 box is chosen, since that choice depends on orderPage_.
    if (orderPage_ != kPageNormal)
        SwitchPage(kPageNormal);
    const TTicketProfit figures = TicketProfit(curProdCode_.c_str());
    // No figures at all is no position to reverse, as the no-figures mark is.
    noPosition_ = !figures.delivered || figures.netQty == kNoPositionFigures;
    if (noPosition_ || figures.netQty == 0)
        return;
    const int64_t net = figures.netQty;
    // The quantity is signed here: -3 is a short position, side 'S'. Zero has already returned.
    const char side = net < 0 ? 'S' : 'B';
    if (OpenOrderQty(curProdCode_.c_str(), side) >= 1 && !DeleteOpposingOrders(curProdCode_.c_str(), side))
        return;
    // Indexed by orderPage_, so the names must stay in the order of the page numbers. A new page
    // needs its name here, or its entry is a null pointer.
    static constexpr const char* kTPlus1Boxes[kTicketPageCount] = {
        "chkGenTPlus1", "chkMktTPlus1", "chkStopTPlus1", "chkOcoTPlus1", "chkCloseTPlus1", "chkOpClTPlus1"};
    const bool tPlus1 = Named<QCheckBox>(kTPlus1Boxes[orderPage_])->isChecked();
    // One half closes the position and the other opens its opposite: long 3 sells 6 and ends short
    // 3. Doubling is done in 64 bits before the cap, and a capped order turns the position only as
    // far as its quantity reaches.
    const int32_t qty =
        static_cast<int32_t>(std::min<int64_t>(2 * std::llabs(net), qm::ordertext::kMaxOrderQty));
    qm::wm::ShowMarketOrderEntry(3, curProdCode_.c_str(), net > 0 ? 'S' : 'B', 0, qty, 0, tPlus1 ? 1 : 0);
}
