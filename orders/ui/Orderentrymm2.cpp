/*
 * Turns a typed mid price and, per level, a spread and a quantity into orders, and colours each
 * level by its state. The edits are the only store of the quote: CurrentQuote reads them into a
 * Quote whenever a level colour, a spread step or a replace needs one. Typing recolours through
 * the textChanged handlers, while UpdateLevels rebuilds the label texts after a product change, a
 * price event or a poll that finds the orders changed. The product changes through SetProduct,
 * which also moves the quote request table to it. Captions stay empty until UpdateLanguage runs.
 */
#include "orders/ui/Orderentrymm2.h"

#include "base/registry/Reginifile.h"
#include "core/Desktopprop.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "links/Clientacc.h"
#include "links/Pricedata.h"
#include "links/Quotereqdata.h"
#include "orders/ui/Formlayout.h"
#include "platform/gui/Captionbtns.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Convert.h"
#include "platform/gui/Formplace.h"
#include "platform/gui/Grid.h"
#include "platform/gui/Guard.h"
#include "shell/ui/Desktopanswers.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Webhelpbox.h"
#include "shell/ui/Windowfactory.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace qm::mmquote;

namespace {

// ColourEdit and UpdateLevel index these two arrays with the enum value cast to int and no range
// check, so the entries must keep the order of the enumerators and a new enumerator needs an entry
// here.
constexpr TColor kEditColours[] = {qm::gui::clWhite, qm::gui::clAqua, qm::gui::clFuchsia};  // by EditColour
constexpr TColor kLevelColours[] = {qm::gui::clSilver, qm::gui::clYellow, qm::gui::clLime}; // by LevelColour

// Changes one role in a copy of the widget's palette, so its other colours stay as they were.
void SetBase(QWidget* widget, QPalette::ColorRole role, TColor colour)
{
    QPalette palette = widget->palette();
    palette.setColor(role, qm::gui::ToQColor(colour, palette));
    widget->setPalette(palette);
}

std::string EditText(const QLineEdit* edit)
{
    return edit->text().toStdString();
}

} // namespace

void TfrmOrderEntryMM2::Register()
{
    using namespace qm::wm;
    RegisterWindowClass<TfrmOrderEntryMM2>(
        {.setUp = [](Form& form) { static_cast<TfrmOrderEntryMM2&>(form).ApplyDisplaySettings(); }});
    Answer<OpenForProductEvent, TfrmOrderEntryMM2>(
        [](TfrmOrderEntryMM2& w, OpenForProductEvent& e) { w.SetProduct(e.product.Text()); });
    Answer<PollDataChgEvent, TfrmOrderEntryMM2>(
        [](TfrmOrderEntryMM2& w, PollDataChgEvent&) { w.PollDataChg(); });
    Answer<PriceReadyEvent, TfrmOrderEntryMM2>(
        [](TfrmOrderEntryMM2& w, PriceReadyEvent&) { w.PriceReadyUpdate(); });
    Answer<DisplaySettingsEvent, TfrmOrderEntryMM2>(
        [](TfrmOrderEntryMM2& w, DisplaySettingsEvent&) { w.ApplyDisplaySettings(); });
    Answer<LanguageEvent, TfrmOrderEntryMM2>(
        [](TfrmOrderEntryMM2& w, LanguageEvent&) { w.UpdateLanguage(); });
    AnswerDesktop<TfrmOrderEntryMM2>();
}

// Builds the controls without captions; FormShow and LoadDesktop fill those in through
// UpdateLanguage. The mid price edit has to exist before the levels, because a change in any level
// edit reads the whole quote, mid price included.
TfrmOrderEntryMM2::TfrmOrderEntryMM2(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::MdiChild, .border = qm::gui::BorderStyle::Single}, owner)
{
    setObjectName(QStringLiteral("frmOrderEntryMM2"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    lblProdCode = qm::gui::NewPlainLabel(QString(), this);
    top->addWidget(lblProdCode, 1);
    captionButtons = new qm::gui::CaptionButtons(this);
    captionButtons->Add(QStringLiteral("?"), QString());
    captionButtons->OnClick = [](int, bool) { OpenWebHelp("help=03030000"); };
    top->addWidget(NewEditWithArrows(this, txtMidPrice, [this](int32_t d) { StepMid(d); }));
    top->addWidget(captionButtons, 0, Qt::AlignTop);
    layout->addLayout(top);
    auto* levels = new QGridLayout;
    BuildLevels(levels);
    layout->addLayout(levels);
    auto* buttons = new QHBoxLayout;
    btnReplaceAll = new QPushButton(this);
    btnClearAll = new QPushButton(this);
    btnClearBid = new QPushButton(this);
    btnClearAsk = new QPushButton(this);
    for (QPushButton* button : {btnReplaceAll, btnClearAll, btnClearBid, btnClearAsk})
        buttons->addWidget(button);
    layout->addLayout(buttons);
    tblQuoteReq = new qm::gui::Grid(this);
    tblQuoteReq->SetColCount(TQuoteReqTbl::kColumnCount);
    tblQuoteReq->SetFixedRows(1);
    tblQuoteReq->SetFixedCols(0);
    tblQuoteReq->SetRowSelect(true);
    layout->addWidget(tblQuoteReq, 1);

    // One menu serves the labels of both sides. Its items read menuSide_ and menuLevel_ when
    // clicked, so the label that opens the menu must have stored its own side and level first.
    popOrder = new QMenu(this);
    mnuReplace =
        popOrder->addAction(QString(), this, [this] { ReplaceLevelFromMenu(menuSide_, menuLevel_); });
    mnuClear = popOrder->addAction(QString(), this, [this] { ClearLevelFromMenu(menuSide_, menuLevel_); });
    actReplaceAll = new QAction(this);
    actClearAll = new QAction(this);
    addAction(actReplaceAll);
    addAction(actClearAll);

    // The quote is read at the click, not when the handler is connected, so what goes out is what
    // the edits hold at that moment.
    const auto replaceAll = [this] { qm::gui::RunGuarded([this] { ReplaceAll(Prompt(), CurrentQuote()); }); };
    // Clearing needs just the product and the side. The typed spreads and quantities stay in the
    // edits, ready for the next replace.
    const auto clearAll = [this] {
        ClearSide(product_, 'B');
        ClearSide(product_, 'S');
    };
    connect(btnReplaceAll, &QPushButton::clicked, this, replaceAll);
    connect(actReplaceAll, &QAction::triggered, this, replaceAll);
    connect(btnClearAll, &QPushButton::clicked, this, clearAll);
    connect(actClearAll, &QAction::triggered, this, clearAll);
    connect(btnClearBid, &QPushButton::clicked, this, [this] { ClearSide(product_, 'B'); });
    connect(btnClearAsk, &QPushButton::clicked, this, [this] { ClearSide(product_, 'S'); });
    // The colour of a level is worked out from the whole quote, so a new mid price recolours the
    // levels of both sides and not just its own edit.
    connect(txtMidPrice, &QLineEdit::textChanged, this, [this] {
        ColourEdit(txtMidPrice, EditKind::Mid);
        RecolourLevels();
    });
    resize(460, 420);
}

// Creates the label and the two edits of each level and wires them up. No edit may be given text
// before the loops end: its textChanged handler runs CurrentQuote, which reads the edits of all
// levels, and the pointers of those not yet built are still null.
void TfrmOrderEntryMM2::BuildLevels(QGridLayout* layout)
{
    for (int n = 1; n <= kLevels; ++n) {
        const int i = n - 1;
        for (char side : {'B', 'S'}) {
            QLabel* label = qm::gui::NewPlainLabel(QString(), this);
            // Without this the label would not paint the Window colour that UpdateLevel sets to
            // show the level's state.
            label->setAutoFillBackground(true);
            label->setMinimumWidth(90);
            label->setAlignment(side == 'B' ? Qt::AlignRight | Qt::AlignVCenter
                                            : Qt::AlignLeft | Qt::AlignVCenter);
            label->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(label, &QLabel::customContextMenuRequested, this,
                    [this, label, side, n](const QPoint& at) {
                        // Stored before the popup opens, since the shared menu items have no other
                        // way to know which label was clicked.
                        menuSide_ = side;
                        menuLevel_ = n;
                        popOrder->popup(label->mapToGlobal(at));
                    });
            (side == 'B' ? lblBid : lblAsk)[i] = label;
            // NewEditWithArrows sets the edit pointer in the array and returns the widget that
            // holds edit and arrows together. That widget goes into the grid, while the rest of
            // the code works with the edit.
            QWidget* spread = NewEditWithArrows(this, SpreadEdits(side)[i],
                                                [this, side, n](int32_t d) { StepSpread(side, n, d); });
            QWidget* qty = NewEditWithArrows(this, QtyEdits(side)[i],
                                             [this, side, n](int32_t d) { StepQty(side, n, d); });
            // The handler passes false for the text, as the label's wording depends on product,
            // side and level and not on what is typed; just the colour can change here.
            connect(SpreadEdits(side)[i], &QLineEdit::textChanged, this, [this, side, n] {
                ColourEdit(SpreadEdits(side)[n - 1], EditKind::Spread);
                UpdateLevel(side, n, false);
            });
            connect(QtyEdits(side)[i], &QLineEdit::textChanged, this, [this, side, n] {
                ColourEdit(QtyEdits(side)[n - 1], EditKind::Qty);
                UpdateLevel(side, n, false);
            });
            // Bids read label, spread, quantity; asks spread, quantity, label.
            const int first = side == 'B' ? 0 : 3;
            // The grid has six columns, bids in 0 to 2 and asks in 3 to 5. Ask level 2, for
            // example, sits in row 1 with its spread in column 3, quantity in column 4 and label
            // in column 5.
            layout->addWidget(side == 'B' ? static_cast<QWidget*>(label) : spread, i, first);
            layout->addWidget(side == 'B' ? spread : qty, i, first + 1);
            layout->addWidget(side == 'B' ? qty : static_cast<QWidget*>(label), i, first + 2);
        }
    }
}

TCheckPrompt TfrmOrderEntryMM2::Prompt() const
{
    return {Caption().toStdString(), false};
}

// Copies the texts as typed, with no parsing or range check, so an empty edit gives an empty
// string and the functions that take the quote must cope with it. Index 0 holds level 1.
Quote TfrmOrderEntryMM2::CurrentQuote() const
{
    Quote quote;
    quote.product = product_;
    quote.mid = EditText(txtMidPrice);
    for (int i = 0; i < kLevels; ++i) {
        quote.bid[i] = {EditText(txtBidSpread[i]), EditText(txtBidQty[i])};
        quote.ask[i] = {EditText(txtAskSpread[i]), EditText(txtAskQty[i])};
    }
    return quote;
}

// Levels count from 1 and the arrays from 0. The level is not checked, so callers must keep it
// within 1 to kLevels; a side other than 'B' means the asks.
QLabel* TfrmOrderEntryMM2::LevelLabel(char side, int level) const
{
    return (side == 'B' ? lblBid : lblAsk)[level - 1];
}

void TfrmOrderEntryMM2::FormShow()
{
    UpdateLanguage();
    if (!product_.empty())
        return; // opened for a product, or loaded from the desktop
    txtMidPrice->clear();
    lblProdCode->clear();
    for (char side : {'B', 'S'}) {
        for (int i = 0; i < kLevels; ++i) {
            SpreadEdits(side)[i]->clear();
            QtyEdits(side)[i]->clear();
            LevelLabel(side, i + 1)->clear();
        }
    }
    // Clearing an edit that is already empty raises no textChanged, so the colours have to be set
    // here explicitly.
    ColourAllEdits();
    FillQuoteRequests();
}

// Writes the captions in the current language, and the title with the product when there is one.
// SetProduct does not touch the title, so a caller that changes the product and wants it in the
// title runs this afterwards, as LoadDesktop does.
void TfrmOrderEntryMM2::UpdateLanguage()
{
    // The buffer cannot overflow: two texts cut at 100 bytes, the 3 bytes between them and the
    // closing zero make 204 of the 256.
    char title[256];
    if (product_.empty())
        std::snprintf(title, sizeof title, "%.100s", GetLangText(txt::MarketMakerEnterOrderTitle));
    else
        std::snprintf(title, sizeof title, "%.100s - %.100s", GetLangText(txt::MarketMakerEnterOrderTitle),
                      product_.c_str());
    SetCaption(qm::gui::FromUtf8(title));
    mnuReplace->setText(qm::gui::LangText(txt::Replace));
    mnuClear->setText(qm::gui::LangText(txt::Clear));
    btnReplaceAll->setText(qm::gui::LangText(txt::ReplaceAll));
    btnClearAll->setText(qm::gui::LangText(txt::ClearAll));
    btnClearBid->setText(qm::gui::LangText(txt::ClearBid));
    btnClearAsk->setText(qm::gui::LangText(txt::ClearAsk));
    actReplaceAll->setText(btnReplaceAll->text());
    actClearAll->setText(btnClearAll->text());
    const TQuoteReqTbl::Row headers = TQuoteReqTbl::Headers();
    for (int c = 0; c < TQuoteReqTbl::kColumnCount; ++c)
        tblQuoteReq->SetCell(c, 0, qm::gui::FromUtf8(headers[c]));
}

// Sets just the form and the quote request table. The edits and level labels take their colours
// from ColourEdit and UpdateLevel, where they show a state and not a desktop preference.
void TfrmOrderEntryMM2::ApplyDisplaySettings()
{
    tblQuoteReq->SetColor(DesktopColors.background);
    tblQuoteReq->SetFontColor(DesktopColors.foreground);
    SetColor(DesktopColors.orderEntryBackground);
}

// Switches the form to another product. The edits keep their texts, so the same mid price, spreads
// and quantities then stand for the new product until the user changes them.
void TfrmOrderEntryMM2::SetProduct(const std::string& code)
{
    const std::string product = qm::CodeText(code.c_str());
    if (product == product_)
        return;
    // Must come before the refills below, which read product_ for the label texts; likewise the
    // request table needs its new product before its rows are copied to the grid.
    product_ = product;
    lblProdCode->setText(qm::gui::FromUtf8(product_));
    quoteReqs_.SetProduct(product_.c_str());
    FillQuoteRequests();
    UpdateLevels();
}

void TfrmOrderEntryMM2::ColourEdit(QLineEdit* edit, EditKind kind)
{
    SetBase(edit, QPalette::Base, kEditColours[static_cast<int>(ColourOfEdit(kind, EditText(edit)))]);
}

void TfrmOrderEntryMM2::ColourAllEdits()
{
    ColourEdit(txtMidPrice, EditKind::Mid);
    for (char side : {'B', 'S'}) {
        for (int i = 0; i < kLevels; ++i) {
            ColourEdit(SpreadEdits(side)[i], EditKind::Spread);
            ColourEdit(QtyEdits(side)[i], EditKind::Qty);
        }
    }
}

// Refreshes one level's label: the colour on each call, the text when withText is set. The text
// comes from the function in qm::mmquote, written with its full name because the member LevelLabel
// would hide it.
void TfrmOrderEntryMM2::UpdateLevel(char side, int level, bool withText)
{
    QLabel* label = LevelLabel(side, level);
    if (withText)
        label->setText(qm::gui::FromUtf8(qm::mmquote::LevelLabel(product_, side, level)));
    SetBase(label, QPalette::Window,
            kLevelColours[static_cast<int>(ColourOfLevel(CurrentQuote(), side, level))]);
}

// Does nothing while the price list or the account's order list is missing, so the labels keep
// what they show. PriceReadyUpdate and PollDataChg call again later and fill them in.
void TfrmOrderEntryMM2::UpdateLevels()
{
    if (!PriceList || !ClientAcc.AccOrderList)
        return;
    for (int level = 1; level <= kLevels; ++level) {
        UpdateLevel('B', level, true);
        UpdateLevel('S', level, true);
    }
}

// The cheap path for typing in the mid price edit: new colours, with the label texts left alone.
void TfrmOrderEntryMM2::RecolourLevels()
{
    for (int level = 1; level <= kLevels; ++level) {
        UpdateLevel('B', level, false);
        UpdateLevel('S', level, false);
    }
}

void TfrmOrderEntryMM2::FillQuoteRequests()
{
    const auto& rows = quoteReqs_.Rows();
    // One row more than the data, for the header. Three requests give 4 rows and fill rows 1 to 3;
    // none leaves the header alone.
    tblQuoteReq->SetRowCount(1 + static_cast<int>(rows.size()));
    for (size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < TQuoteReqTbl::kColumnCount; ++c)
            tblQuoteReq->SetCell(c, static_cast<int>(r) + 1, qm::gui::FromUtf8(rows[r][c]));
}

void TfrmOrderEntryMM2::PriceReadyUpdate()
{
    UpdateLevels();
}

// The two checks are independent: changed orders redraw the levels, and the quote requests are
// refreshed on each poll whether or not the orders changed.
void TfrmOrderEntryMM2::PollDataChg()
{
    if (ClientAcc.AccOrderList && ClientAcc.AccOrderList->IsChanged())
        UpdateLevels();
    if (quoteReqs_.Refresh())
        FillQuoteRequests();
}

void TfrmOrderEntryMM2::ReplaceLevelFromMenu(char side, int level)
{
    // The lambda captures the parameters by reference, so it must finish before this method
    // returns and may not be kept for later.
    qm::gui::RunGuarded([&] { ReplaceOrClearLevel(Prompt(), CurrentQuote(), side, level); });
}

void TfrmOrderEntryMM2::ClearLevelFromMenu(char side, int level)
{
    ClearLevel(product_, side, level);
}

void TfrmOrderEntryMM2::StepMid(int32_t direction)
{
    std::string text = EditText(txtMidPrice);
    SpinPriceEdit(text, direction, product_.c_str(), 0);
    // Setting the text raises textChanged when it differs, and that handler does the recolouring,
    // so the step methods need no colour call of their own.
    txtMidPrice->setText(qm::gui::FromUtf8(text));
}

// Steps the spread inside a copy of the whole quote, which gives the step function the other
// levels and the mid price to work with. Only the stepped spread is written back to its edit.
void TfrmOrderEntryMM2::StepSpread(char side, int level, int32_t direction)
{
    Quote quote = CurrentQuote();
    qm::mmquote::StepSpread(quote, side, level, direction);
    SpreadEdits(side)[level - 1]->setText(qm::gui::FromUtf8(quote.Side(side)[level - 1].spread));
}

void TfrmOrderEntryMM2::StepQty(char side, int level, int32_t direction)
{
    std::string text = EditText(QtyEdits(side)[level - 1]);
    SpinQtyEdit(text, direction, product_.c_str(), false);
    QtyEdits(side)[level - 1]->setText(qm::gui::FromUtf8(text));
}

// Saves the edits as raw text, unfinished input included. The level keys end in the level number
// counted from 1, such as BidSpread1 for index 0, and LoadDesktop must use the same names.
void TfrmOrderEntryMM2::SaveDesktop(TRegIniFile& file, const std::string& section)
{
    SaveFormPlace(*this, file, section);
    file.WriteString(section, "Product", product_);
    file.WriteString(section, "MidPrice", EditText(txtMidPrice));
    for (int n = 1; n <= kLevels; ++n) {
        const std::string suffix = std::to_string(n);
        file.WriteString(section, "BidSpread" + suffix, EditText(txtBidSpread[n - 1]));
        file.WriteString(section, "BidQty" + suffix, EditText(txtBidQty[n - 1]));
        file.WriteString(section, "AskSpread" + suffix, EditText(txtAskSpread[n - 1]));
        file.WriteString(section, "AskQty" + suffix, EditText(txtAskQty[n - 1]));
    }
}

void TfrmOrderEntryMM2::LoadDesktop(TRegIniFile& file, const std::string& section)
{
    LoadFormPlace(*this, file, section);
    // The product goes first, so that UpdateLanguage can put it in the title and the colour
    // handlers that the texts below set off already see it. A missing key reads as an empty text
    // and empties its edit.
    SetProduct(file.ReadString(section, "Product", ""));
    UpdateLanguage();
    txtMidPrice->setText(qm::gui::FromUtf8(file.ReadString(section, "MidPrice", "")));
    for (int n = 1; n <= kLevels; ++n) {
        const std::string suffix = std::to_string(n);
        txtBidSpread[n - 1]->setText(qm::gui::FromUtf8(file.ReadString(section, "BidSpread" + suffix, "")));
        txtBidQty[n - 1]->setText(qm::gui::FromUtf8(file.ReadString(section, "BidQty" + suffix, "")));
        txtAskSpread[n - 1]->setText(qm::gui::FromUtf8(file.ReadString(section, "AskSpread" + suffix, "")));
        txtAskQty[n - 1]->setText(qm::gui::FromUtf8(file.ReadString(section, "AskQty" + suffix, "")));
    }
}
