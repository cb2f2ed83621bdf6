/*
 * Builds and runs the modal form for one spread pair: two leg groups with code, ratio, offset and
 * change break, then rate, M value and trading periods. The two Open functions fetch the window,
 * and ShowAdd or ShowChange sets mode_, loads the boxes and blocks in ShowModal. Both confirm
 * buttons run Apply, which validates, asks the user, hands the pair to AddOrChangeSpreadPair and
 * ends the modal run. The periods are not held in the form: they pass through the store behind
 * GetCtpTradingPeriods and SetCtpTradingPeriods, and what that store holds when Apply runs goes
 * into the pair.
 */
#include "ctp/ui/Ctparbeditbox.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

#include "core/Clock.h"
#include "core/Commonio.h"
#include "core/Textids.h"
#include "ctp/Ctparbpairs.h"
#include "ctp/Ctpcodetext.h"
#include "ctp/Ctplookup.h"
#include "ctp/Ctptratime.h"
#include "ctp/ui/Ctparbevents.h"
#include "ctp/ui/Ctpsteps.h"
#include "ctp/ui/Ctptratimebox.h"
#include "links/Valuetext.h"
#include "platform/gui/Controls.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Windowfactory.h"

using qm::gui::FromUtf8;
using qm::gui::LangText;

namespace {

constexpr int32_t kOffsetDecimals = 6;

std::string TextOf(const QLineEdit* box)
{
    return box->text().trimmed().toStdString();
}

double RealOf(const QLineEdit* box)
{
    return ArbRealOf(TextOf(box));
}

// A typed break below kArbMinTimeBreak is lifted to it. The cast cuts a fraction, so 1500.9 counts
// as 1500 before the comparison.
int32_t BreakOf(const QLineEdit* box)
{
    return std::max(kArbMinTimeBreak, static_cast<int32_t>(RealOf(box)));
}

// A ratio the user may send: a quantity text above 0.
bool IsRatioText(const std::string& text)
{
    // The flag starts false and is tested last: && works from left to right, so it is read only
    // after ParseQtyText has run. The text passes when the parsed value is above 0 and the parser
    // also reports success.
    bool valid = false;
    return IsQtyText(text) && ParseQtyText(text, &valid) > 0 && valid;
}

QString OffsetText(double value)
{
    return FromUtf8(FormatPriceTrim(value, kOffsetDecimals));
}

QLineEdit* NewEdit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

// Fetches the box and hides it, so that ShowAdd and ShowChange begin their modal run from a hidden
// window. The result can be null, and both callers test it.
TfrmCtpArbEditBox* EditBox()
{
    auto* box = qm::wm::OpenWindow<TfrmCtpArbEditBox>();
    if (box)
        box->Hide();
    return box;
}

} // namespace

// KeepOne goes together with FormClose, which hides the box and does not free it. The same object
// serves the next opening, so each showing has to set mode_, captions and boxes afresh.
void TfrmCtpArbEditBox::Register()
{
    qm::wm::RegisterWindowClass<TfrmCtpArbEditBox>(
        {.needsLogin = false, .instances = qm::wm::Instances::KeepOne});
    qm::wm::Answer<qm::wm::LanguageEvent, TfrmCtpArbEditBox>(
        [](TfrmCtpArbEditBox& w, qm::wm::LanguageEvent&) { w.UpdateLanguage(); });
}

void OpenArbEditBoxToAdd()
{
    if (auto* box = EditBox())
        (void)box->ShowAdd();
}

void OpenArbEditBoxToChange(const TCTPArbPrice& pair)
{
    if (auto* box = EditBox())
        (void)box->ShowChange(pair);
}

TfrmCtpArbEditBox::TfrmCtpArbEditBox(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::Dialog, .position = qm::gui::FormPosition::MainFormCenter}, owner)
{
    setObjectName("frmCtpArbEditBox");
    auto* layout = new QVBoxLayout(this);
    lblTips = new QLabel(this);
    layout->addWidget(lblTips);

    // Builds one leg group. The widget pointers come in as references to the members, so one body
    // fills the members of both legs. The array gives the object names in the order code, ratio,
    // offset, break, change box.
    const auto leg = [this](QGroupBox*& group, QLabel*& idLabel, QLineEdit*& id, QLabel*& qtyLabel,
                            QLineEdit*& qty, QToolButton*& qtyUp, QToolButton*& qtyDown, QLabel*& offsetLabel,
                            QLineEdit*& offset, QToolButton*& offsetUp, QToolButton*& offsetDown,
                            QLabel*& breakLabel, QLineEdit*& breakBox, QLabel*& ms, QCheckBox*& change,
                            const char* names[5]) {
        group = new QGroupBox(this);
        auto* grid = new QGridLayout(group);
        idLabel = new QLabel(group);
        id = NewEdit(group, names[0]);
        qtyLabel = new QLabel(group);
        qty = NewEdit(group, names[1]);
        qtyUp = NewCtpStepButton("+", group);
        qtyDown = NewCtpStepButton("-", group);
        offsetLabel = new QLabel(group);
        offset = NewEdit(group, names[2]);
        offsetUp = NewCtpStepButton("+", group);
        offsetDown = NewCtpStepButton("-", group);
        breakLabel = new QLabel(group);
        breakBox = NewEdit(group, names[3]);
        // Starting text for the break of either leg. ClearBoxes does not write it, so it stays
        // until FillBoxes or the user replaces it.
        breakBox->setText("1000");
        ms = new QLabel(group);
        change = new QCheckBox(group);
        change->setObjectName(names[4]);
        grid->addWidget(idLabel, 0, 0);
        grid->addWidget(id, 0, 1);
        grid->addWidget(qtyLabel, 1, 0);
        grid->addWidget(WithCtpSteps(qty, qtyUp, qtyDown, group), 1, 1);
        grid->addWidget(offsetLabel, 2, 0);
        grid->addWidget(WithCtpSteps(offset, offsetUp, offsetDown, group), 2, 1);
        grid->addWidget(breakLabel, 3, 0);
        grid->addWidget(breakBox, 3, 1);
        grid->addWidget(ms, 3, 2);
        grid->addWidget(change, 4, 1);
    };
    // Each position must match the index used in the lambda above. The txtTickSize names belong to
    // the offset boxes, not to a tick size.
    const char* yNames[5] = {"txtYId", "txtYQty", "txtTickSize", "txtAutoDelOrdBreak", "chkYChangeOrder"};
    const char* xNames[5] = {"txtXId", "txtXQty", "txtTickSize1", "txtXTimeBreak", "chkXChangeOrder"};
    leg(grbLeg1, lblYId, txtYId, lblBQty, txtYQty, udYQtyUp, udYQtyDown, lblTickSize, txtTickSize, udOffsetUp,
        udOffsetDown, lblAutoDelOrder, txtAutoDelOrdBreak, lblSecond, chkYChangeOrder, yNames);
    leg(grbLeg2, lblXId, txtXId, lblAQty, txtXQty, udXQtyUp, udXQtyDown, lblTickSize1, txtTickSize1,
        udTickSizeUp, udTickSizeDown, lblXTimeBreak, txtXTimeBreak, lblSecond1, chkXChangeOrder, xNames);
    auto* legs = new QHBoxLayout;
    legs->addWidget(grbLeg1);
    legs->addWidget(grbLeg2);
    layout->addLayout(legs);

    auto* factors = new QGridLayout;
    lblccy = new QLabel(this);
    txtCcy = NewEdit(this, "txtCcy");
    lblAMath = new QLabel(this);
    txtAMath = NewEdit(this, "txtAMath");
    factors->addWidget(lblccy, 0, 0);
    factors->addWidget(txtCcy, 0, 1);
    factors->addWidget(lblAMath, 0, 2);
    factors->addWidget(txtAMath, 0, 3);
    layout->addLayout(factors);
    txtTradeTime = new QLabel(this);
    txtTradeTime->setObjectName("txtTradeTime");
    layout->addWidget(txtTradeTime);
    auto* buttons = new QHBoxLayout;
    btnSetTime = new QPushButton(this);
    btnSetTime->setObjectName("btnSetTime");
    btnAdd = new QPushButton(this);
    btnAdd->setObjectName("btnAdd");
    btnChange = new QPushButton(this);
    btnChange->setObjectName("btnChange");
    buttons->addWidget(btnSetTime);
    buttons->addStretch(1);
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnChange);
    layout->addLayout(buttons);

    connect(btnSetTime, &QPushButton::clicked, this, [this] { btnSetTimeClick(); });
    // This button follows mode_, so in change mode it does the same as btnChange, which asks for a
    // change in either mode.
    connect(btnAdd, &QPushButton::clicked, this, [this] { (void)Apply(mode_); });
    connect(btnChange, &QPushButton::clicked, this, [this] { (void)Apply(kArbPairChange); });
    connect(udYQtyUp, &QToolButton::clicked, this, [this] { StepQty(txtYQty, 1); });
    connect(udYQtyDown, &QToolButton::clicked, this, [this] { StepQty(txtYQty, -1); });
    connect(udXQtyUp, &QToolButton::clicked, this, [this] { StepQty(txtXQty, 1); });
    connect(udXQtyDown, &QToolButton::clicked, this, [this] { StepQty(txtXQty, -1); });
    // The tick is looked up at each click from the code then in the box, so a retyped code changes
    // the step at once. The up and down buttons pass the same tick with opposite signs.
    const auto yTick = [this] { return TickSizeOf(TextOf(txtYId).c_str(), 0); };
    const auto xTick = [this] { return OwnTickSizeOf(TextOf(txtXId).c_str()); };
    connect(udOffsetUp, &QToolButton::clicked, this, [this, yTick] { StepOffset(txtTickSize, yTick()); });
    connect(udOffsetDown, &QToolButton::clicked, this, [this, yTick] { StepOffset(txtTickSize, -yTick()); });
    connect(udTickSizeUp, &QToolButton::clicked, this, [this, xTick] { StepOffset(txtTickSize1, xTick()); });
    connect(udTickSizeDown, &QToolButton::clicked, this,
            [this, xTick] { StepOffset(txtTickSize1, -xTick()); });
    // Comes last because it writes through the widget pointers set above.
    UpdateLanguage();
}

void TfrmCtpArbEditBox::UpdateLanguage()
{
    SetCaption(LangText(txt::SpreaderProductSetting));
    lblTips->setText(LangText(txt::ArbFormulaTip));
    lblAMath->setText(LangText(txt::ArbValue));
    lblccy->setText(LangText(txt::ArbExchangeRate));
    lblYId->setText(LangText(txt::CtpColProdCode));
    lblXId->setText(LangText(txt::CtpColProdCode));
    grbLeg1->setTitle(LangText(txt::ReplyLeg1));
    grbLeg2->setTitle(LangText(txt::ReplyLeg2));
    lblBQty->setText(LangText(txt::ArbRatio));
    lblAQty->setText(LangText(txt::ArbLeg2RatioLabel));
    lblTickSize->setText(LangText(txt::ArbOffset));
    lblTickSize1->setText(LangText(txt::ArbOffset));
    // One button serves both modes and its caption follows mode_, which is why ShowAdd and
    // ShowChange set mode_ before they call this method.
    btnAdd->setText(LangText(mode_ == kArbPairAdd ? txt::AddSpreaderProduct : txt::ChangeSpreaderProduct));
    btnChange->setText(LangText(txt::ChangeSpreaderProduct));
    btnSetTime->setText(LangText(txt::TradeTimeSetting));
    lblAutoDelOrder->setText(LangText(txt::ChgOrderBreak));
    lblXTimeBreak->setText(LangText(txt::ChgOrderBreak));
    lblSecond->setText(LangText(txt::ArbMs));
    lblSecond1->setText(LangText(txt::ArbMs));
}

void TfrmCtpArbEditBox::ClearBoxes()
{
    txtXId->clear();
    txtYId->clear();
    txtXQty->setText("1");
    txtYQty->setText("1");
    txtTickSize->setText("0");
    txtTickSize1->setText("0");
    txtAMath->setText("1");
    txtCcy->setText("1");
    txtTradeTime->clear();
}

// The names do not show the leg everywhere: txtTickSize and txtAutoDelOrdBreak belong to Y, while
// txtTickSize1 and txtXTimeBreak belong to X. Mixing them up would swap the offsets or breaks of
// the legs.
void TfrmCtpArbEditBox::FillBoxes(const TCTPArbPrice& pair)
{
    txtXId->setText(FromUtf8(pair.XProdCode));
    txtYId->setText(FromUtf8(pair.YProdCode));
    txtCcy->setText(FromUtf8(ArbRealText(pair.ExchangeRate)));
    txtAMath->setText(FromUtf8(ArbRealText(pair.MValue)));
    txtYQty->setText(QString::number(pair.YQty));
    txtXQty->setText(QString::number(pair.XQty));
    txtTickSize->setText(FromUtf8(ArbRealText(pair.YOffset)));
    txtTickSize1->setText(FromUtf8(ArbRealText(pair.XOffset)));
    chkYChangeOrder->setChecked(pair.YAutoChange != 0);
    chkXChangeOrder->setChecked(pair.XAutoChange != 0);
    txtAutoDelOrdBreak->setText(QString::number(pair.YTimeBreak));
    txtXTimeBreak->setText(QString::number(pair.XTimeBreak));
    if (TfrmCtpTraTime* times = CtpTraTimeWindow())
        times->ShowTimes(pair.TimeZone);
}

void TfrmCtpArbEditBox::ShowPeriods(const int32_t (&periods)[4][2])
{
    // Shows the periods and also stores them, so that the label and a later Apply agree. At most
    // 50 caption bytes, two for the colon and line break, 100 of periods and the closing zero make
    // 153, within the 200.
    char text[200];
    (void)std::snprintf(text, sizeof text, "%.50s:\n%.100s", GetLangText(txt::TradePeriod),
                        ArbPeriodsText(periods).c_str());
    txtTradeTime->setText(FromUtf8(text));
    SetCtpTradingPeriods(periods);
}

int TfrmCtpArbEditBox::ShowAdd()
{
    mode_ = kArbPairAdd;
    UpdateLanguage();
    ClearBoxes();
    Hide();
    return ShowModal();
}

int TfrmCtpArbEditBox::ShowChange(const TCTPArbPrice& pair)
{
    mode_ = kArbPairChange;
    UpdateLanguage();
    // Has to run before FillBoxes and ShowPeriods: it resets the codes, ratios, offsets and
    // factors and empties the period label, and would wipe what those two write.
    ClearBoxes();
    FillBoxes(pair);
    ShowPeriods(pair.TimeZone);
    Hide();
    return ShowModal();
}

void TfrmCtpArbEditBox::btnSetTimeClick()
{
    if (TfrmCtpTraTime* times = CtpTraTimeWindow())
        (void)times->Execute();
    // The periods are read back whatever Execute returned, and also when there is no times window.
    // The label then shows what the store holds.
    TArbPeriods periods;
    GetCtpTradingPeriods(periods);
    SetCurrentArbPairPeriods(periods);
    ShowPeriods(periods);
}

void TfrmCtpArbEditBox::StepQty(QLineEdit* box, int32_t step)
{
    // A ratio never steps down to 0: at 1 a down step gives 0 and the box keeps its text. Text
    // that toInt cannot read counts as 0, so an up step then gives 1.
    const int32_t value = box->text().toInt() + step;
    if (value > 0)
        box->setText(QString::number(value));
}

void TfrmCtpArbEditBox::StepOffset(QLineEdit* box, double tick)
{
    // There is no lower limit as with the ratios: from 0, a down step with a tick of 0.5 gives
    // -0.5.
    box->setText(OffsetText(RealOf(box) + tick));
}

TCTPArbPrice TfrmCtpArbEditBox::PairOfBoxes() const
{
    TCTPArbPrice pair{};
    // The cut to kArbCodeSize - 1 leaves room for the terminating zero in the fixed-size code
    // fields.
    qm::ctpapi::SetText(pair.XProdCode, TextOf(txtXId).substr(0, kArbCodeSize - 1).c_str());
    qm::ctpapi::SetText(pair.YProdCode, TextOf(txtYId).substr(0, kArbCodeSize - 1).c_str());
    pair.MValue = RealOf(txtAMath);
    pair.ExchangeRate = RealOf(txtCcy);
    pair.Stamp = qm::NowSeconds();
    GetCtpTradingPeriods(pair.TimeZone);
    // Text that is no whole number becomes 0 here without a report, so Apply tests the ratio texts
    // themselves before it hands the pair on.
    pair.XQty = txtXQty->text().trimmed().toInt();
    pair.YQty = txtYQty->text().trimmed().toInt();
    pair.XOffset = RealOf(txtTickSize1);
    pair.YOffset = RealOf(txtTickSize);
    pair.YTimeBreak = BreakOf(txtAutoDelOrdBreak);
    pair.XTimeBreak = BreakOf(txtXTimeBreak);
    return pair;
}

void TfrmCtpArbEditBox::Refuse(const QString& text)
{
    QueuePopupMsg(text.toStdString().c_str(), Caption().toStdString().c_str());
}

bool TfrmCtpArbEditBox::Apply(int32_t mode)
{
    TArbPeriods periods;
    GetCtpTradingPeriods(periods);
    const TextId refusal =
        ValidateArbPairInput(TextOf(txtXId), TextOf(txtYId), RealOf(txtAMath), RealOf(txtCcy), periods);
    if (refusal != txt::NoText) {
        Refuse(LangText(refusal));
        return false;
    }
    // Built once, before the question is asked: the text the user confirms and the pair handed on
    // come from the same copy.
    const TCTPArbPrice pair = PairOfBoxes();
    const std::string question = ArbPairConfirmText(mode, pair);
    if (!IsRatioText(TextOf(txtYQty))) {
        Refuse(LangText(txt::Leg1Ratio) + LangText(txt::OrderInvalidQuantity));
        return false;
    }
    if (!IsRatioText(TextOf(txtXQty))) {
        Refuse(LangText(txt::Leg2Ratio) + LangText(txt::OrderInvalidQuantity));
        return false;
    }
    if (!AskYesNoPopup(question.c_str(), Caption().toStdString().c_str()))
        return false;
    AddOrChangeSpreadPair(mode, pair);
    SetModalResult(qm::gui::mrOk);
    return true;
}

void TfrmCtpArbEditBox::FormClose(qm::gui::CloseAction& action)
{
    action = qm::gui::CloseAction::Hide;
}
