/*
 * Lets the user pick an option series by market, instrument and month in a modal dialog shared
 * across the program. SelectSeries fills the boxes, runs the dialog and hands back the choice.
 * Each box feeds the next: the market decides the instruments and the instrument decides the
 * months. The months need the trade class's products, which may arrive later as an event that
 * fills the month box again. The dialog remembers the market and instrument its lists were built
 * for, so that only a real change rebuilds them.
 */
#include "options/ui/Optpricesel.h"

#include "core/Codemask.h"
#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "links/Pricedata.h"
#include "options/data/Optstorelists.h"
#include "platform/gui/Form.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Sharedwindows.h"
#include "shell/ui/Windowfactory.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace {

constexpr const char* kOptPriceSelName = "OptPriceSel";
constexpr size_t kOptSelTextLimit = 100;

QString OptSelText(const std::string& text)
{
    return QString::fromStdString(text);
}

// Clearing an editable box drops its text, and the first item added becomes the current one. The
// old text is therefore put back at the end, even when the new list no longer holds it.
void OptSelFill(QComboBox* box, const std::vector<std::string>& items)
{
    const QString kept = box->currentText();
    box->clear();
    for (const std::string& item : items)
        box->addItem(OptSelText(item));
    box->setCurrentText(kept);
}

} // namespace

void TfrmOptPriceSel::InstallSharedWindow(qm::Installation& program)
{
    using namespace qm::wm;
    AddSharedWindow(program, kOptPriceSelName, {.place = {.follows = {"ReqApiCliCtrl"}}});
    // A hidden dialog can miss these events, because Prepare rebuilds its lists at every opening.
    auto visible = [](qm::gui::Form& w) { return w.isVisible(); };
    ReachSharedWindow<InstrumentInfoEvent>(program, kOptPriceSelName, visible);
    ReachSharedWindow<TradeClassLoadedEvent>(program, kOptPriceSelName, visible);
}

void TfrmOptPriceSel::Register()
{
    using namespace qm::wm;
    Answer<InstrumentInfoEvent, TfrmOptPriceSel>(
        [](TfrmOptPriceSel& w, InstrumentInfoEvent&) { w.ReloadLists(); });
    Answer<TradeClassLoadedEvent, TfrmOptPriceSel>([](TfrmOptPriceSel& w, TradeClassLoadedEvent& e) {
        if (e.tradeClass != nullptr)
            w.OnTradeClassLoaded(qm::CodeText(e.tradeClass->InstrumentCode));
    });
}

TfrmOptPriceSel* TfrmOptPriceSel::Instance()
{
    if (auto* shared = qobject_cast<TfrmOptPriceSel*>(qm::wm::SharedWindow(kOptPriceSelName)))
        return shared;
    auto* dialog = new TfrmOptPriceSel(qm::gui::MainForm());
    qm::wm::SetSharedWindow(kOptPriceSelName, dialog);
    // Takes the dialog out of the shared slot when it is destroyed, so that a later Instance call
    // creates a new one instead of returning a dangling pointer.
    QObject::connect(dialog, &QObject::destroyed, [] { qm::wm::SetSharedWindow(kOptPriceSelName, nullptr); });
    return dialog;
}

TfrmOptPriceSel::TfrmOptPriceSel(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::Dialog,
            .border = qm::gui::BorderStyle::Single,
            .position = qm::gui::FormPosition::MainFormCenter},
           owner)
{
    setObjectName(QStringLiteral("frmOptPriceSel"));
    auto* layout = new QGridLayout(this);
    const auto row = [&](int at, QLabel*& label, QComboBox*& box, const char* name) {
        label = new QLabel(this);
        box = new QComboBox(this);
        box->setObjectName(QLatin1String(name));
        // Editable, so that a text can stand in a box without being in its list: Prepare sets the
        // texts before the lists are filled, and FillMonths shows its loading mark this way.
        box->setEditable(true);
        box->setMinimumWidth(140);
        layout->addWidget(label, at, 0);
        layout->addWidget(box, at, 1);
    };
    row(0, lblMarketCode, cboMarketCode, "cboMarketCode");
    row(1, lblInstCode, cboInstCode, "cboInstCode");
    row(2, lblMonth, cboMonth, "cboMonth");
    btnOK = new QPushButton(this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    layout->addWidget(btnOK, 3, 1);
    // An editable box reports its text again when it loses the focus: only a
    // new market or instrument clears the boxes after it.
    QObject::connect(cboMarketCode, &QComboBox::activated, this, [this] {
        if (cboMarketCode->currentText() == listedMarket_)
            return;
        // Must come before FillInstruments, which carries over whatever text the box still holds.
        cboInstCode->setCurrentText({});
        FillInstruments();
    });
    QObject::connect(cboInstCode, &QComboBox::activated, this, [this] {
        if (cboInstCode->currentText() == listedInstrument_)
            return;
        cboMonth->setCurrentText({});
        FillMonths();
    });
    QObject::connect(btnOK, &QPushButton::clicked, this, [this] {
        if (Validate())
            SetModalResult(qm::gui::mrOk);
    });
}

void TfrmOptPriceSel::SetCaptions()
{
    SetCaption(OptSelText(GetLangText(txt::OptSeriesSelectTitle)));
    lblMarketCode->setText(OptSelText(GetLangText(txt::ClickTradeMarket)));
    lblInstCode->setText(OptSelText(GetLangText(txt::Product)));
    lblMonth->setText(OptSelText(GetLangText(txt::Month)));
    btnOK->setText(OptSelText(GetLangText(txt::Ok)));
}

void TfrmOptPriceSel::Prepare(const std::string& instrument, const std::string& month)
{
    // The same dialog serves every opening, so the previous choice is wiped first.
    for (QComboBox* box : {cboMarketCode, cboInstCode, cboMonth}) {
        box->clear();
        box->setCurrentText({});
    }
    SetCaptions();
    if (!instrument.empty()) {
        const std::string market = OptStoreMarketOf(instrument);
        // An instrument without a known market is not preselected; ReloadLists then starts from
        // the preferred market.
        if (!market.empty()) {
            cboMarketCode->setCurrentText(OptSelText(market));
            cboInstCode->setCurrentText(OptSelText(instrument));
        }
    }
    ReloadLists();
    // Set before FillMonths, which keeps the month only if the instrument's list has it.
    cboMonth->setCurrentText(OptSelText(month));
    FillMonths();
}

void TfrmOptPriceSel::ReloadLists()
{
    const std::vector<std::string> markets = OptStoreMarkets();
    OptSelFill(cboMarketCode, markets);
    // Only an empty market box gets the preferred market, so a reload caused by an event leaves
    // the user's market alone.
    if (cboMarketCode->currentText().isEmpty())
        cboMarketCode->setCurrentText(OptSelText(OptPreferredMarket(markets)));
    FillInstruments();
}

void TfrmOptPriceSel::FillInstruments()
{
    listedMarket_ = cboMarketCode->currentText();
    const std::vector<std::string> instruments = OptStoreInstruments(listedMarket_.toStdString());
    OptSelFill(cboInstCode, instruments);
    DebugPrint("OPT : InstList Count[i]: %d", static_cast<int>(instruments.size()));
}

void TfrmOptPriceSel::FillMonths()
{
    listedInstrument_ = cboInstCode->currentText();
    const std::string instrument = listedInstrument_.toStdString();
    if (instrument.empty())
        return;
    // Until the products are there, the list stays empty and Validate refuses the loading mark as
    // a month. OnTradeClassLoaded then calls this method again.
    if (!RequestTradeClassProducts(instrument.c_str())) {
        cboMonth->clear();
        cboMonth->setCurrentText(OptSelText(GetLangText(txt::LoadingMark)));
        return;
    }
    const QString kept = cboMonth->currentText();
    cboMonth->clear();
    for (const std::string& month : OptStoreMonths(instrument, BusinessDateInt()))
        cboMonth->addItem(OptSelText(month));
    // Without this the first month would appear chosen. If the box held month C and the list now
    // has A and B, it ends up empty and the user must choose.
    cboMonth->setCurrentText(cboMonth->findText(kept) >= 0 ? kept : QString());
}

void TfrmOptPriceSel::OnTradeClassLoaded(const std::string& instrument)
{
    // Products of a trade class other than the one in the box leave the months untouched.
    if (instrument == cboInstCode->currentText().toStdString())
        FillMonths();
}

// Typed text counts only if it equals a list item in full, including case. The instrument is
// checked first, so one message at most is queued, and the dialog stays open on failure.
bool TfrmOptPriceSel::Validate()
{
    const std::string caption = GetLangText(txt::OptSeriesSelectTitle);
    if (cboInstCode->findText(cboInstCode->currentText(), Qt::MatchFixedString | Qt::MatchCaseSensitive) <
            0 ||
        cboInstCode->currentText().isEmpty()) {
        QueuePopupMsg(GetLangText(txt::InvalidInstrument), caption.c_str());
        return false;
    }
    if (cboMonth->findText(cboMonth->currentText(), Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0 ||
        cboMonth->currentText().isEmpty()) {
        QueuePopupMsg(GetLangText(txt::InvalidMonth), caption.c_str());
        return false;
    }
    return true;
}

// Returns 0 with both strings replaced, or -1 with both left as they were when the dialog closes
// without OK. Each text is cut to 100 bytes of UTF-8.
int TfrmOptPriceSel::SelectSeries(std::string& instrument, std::string& month)
{
    Prepare(instrument, month);
    if (ShowModal() != qm::gui::mrOk)
        return -1;
    instrument = cboInstCode->currentText().toStdString().substr(0, kOptSelTextLimit);
    month = cboMonth->currentText().toStdString().substr(0, kOptSelTextLimit);
    return 0;
}
