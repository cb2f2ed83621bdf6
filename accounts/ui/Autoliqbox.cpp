/*
 * Drives the cut-margin process through the shared state behind CutMargin(): the rule and class
 * lists, the mode, the cut-to choice and the started flag. Open loads that state from the user's
 * settings before it fills the widgets. A rule edit passes from the button through the modal
 * editor to the shared list, then to the settings and the grid; a cancelled editor ends it before
 * the list is touched. The editor works on its own copy of a rule, but adds and deletes class
 * names in the shared list directly. The started flag locks the editing controls and makes closing
 * ask first.
 */
#include "accounts/ui/Autoliqbox.h"

#include "core/Langtext.h"
#include "core/Regini.h"
#include "core/Textids.h"
#include "dealer/Cutmargin.h"
#include "links/Pricedata.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Dialogs.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Windowfactory.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>
#include <vector>

namespace {

// The field's own size bounds the scan, so a name that fills the array without a terminating zero
// is still read correctly.
template <size_t Size> QString CutField(const char (&field)[Size])
{
    return QString::fromUtf8(field, qsizetype(strnlen(field, Size)));
}

// Splits a time kept as hours * 100 + minutes: 930 gives 9 and 30, so 09:30. Both parts are
// clamped to keep the QTime valid: 2475 gives 24 and 75, shown as 23:59.
QTime CutTime(int32_t hhmm)
{
    return QTime(std::clamp(hhmm / 100, 0, 23), std::clamp(hhmm % 100, 0, 59));
}

// Many instruments can share one market code; the exact-match search keeps each code in the box
// once.
void CutAddItem(QComboBox* box, const QString& text)
{
    if (box->findText(text) < 0)
        box->addItem(text);
}

} // namespace

// --- Rule editor ---------------------------------------------------------------

TfrmEditCutRule::TfrmEditCutRule(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::Dialog, .border = qm::gui::BorderStyle::Single}, owner)
{
    auto* layout = new QGridLayout(this);
    cboMarginClass = new QComboBox(this);
    cboMarginClass->setEditable(true);
    btnDeleteMarginClass = new QPushButton(QStringLiteral("Del"), this);
    lblMarket = new QLabel(QStringLiteral("Market"), this);
    cboMarketCode = new QComboBox(this);
    cboInstCode = new QComboBox(this);
    cboInstCode->setEditable(true);
    dtpPeriodFrom = new QTimeEdit(this);
    dtpPeriodTo = new QTimeEdit(this);
    dtpPeriodFrom->setDisplayFormat(QStringLiteral("HH:mm"));
    dtpPeriodTo->setDisplayFormat(QStringLiteral("HH:mm"));
    txtCutMarginLevel = new QLineEdit(this);
    txtMarginValue = new QLineEdit(this);
    btnOK = new QPushButton(this);
    int row = 0;
    // Adds one labelled row. The buddy link is more than a keyboard aid: Run() finds an input's
    // label through it, so that both are greyed together.
    const auto line = [&](const char* label, QWidget* input, QWidget* extra = nullptr) {
        auto* text = new QLabel(QString::fromUtf8(label), this);
        text->setBuddy(input);
        layout->addWidget(text, row, 0);
        layout->addWidget(input, row, 1);
        if (extra)
            layout->addWidget(extra, row, 2);
        ++row;
    };
    line("Margin Class", cboMarginClass, btnDeleteMarginClass);
    // The market row is laid out by hand because Run() needs its label as a member to hide it. The
    // row counter moves on with the second widget.
    layout->addWidget(lblMarket, row, 0);
    layout->addWidget(cboMarketCode, row++, 1);
    line("Product", cboInstCode);
    line("Period From", dtpPeriodFrom);
    line("To", dtpPeriodTo);
    line("Cut Level", txtCutMarginLevel, new QLabel(QStringLiteral("%"), this));
    line("Margin", txtMarginValue);
    layout->addWidget(btnOK, row, 1);
    connect(btnOK, &QPushButton::clicked, this, [this] { Confirm(); });
    connect(btnDeleteMarginClass, &QPushButton::clicked, this, [this] { DeleteMarginClass(); });
    // Choosing a market narrows the product list at once; FillMarkets() blocks this signal while
    // it rebuilds the box.
    connect(cboMarketCode, &QComboBox::currentIndexChanged, this, [this] { FillProducts(); });
}

int TfrmEditCutRule::AddRule(TCutMarginRule& rule)
{
    return Run(Mode::Add, rule);
}

int TfrmEditCutRule::ChangeRule(TCutMarginRule& rule)
{
    return Run(Mode::Change, rule);
}

int TfrmEditCutRule::DeleteRule(TCutMarginRule& rule)
{
    return Run(Mode::Delete, rule);
}

// Rebuilds the box in list order, so that an entry's index in the box is also its index in the
// shared class list. DeleteMarginClass() depends on this.
void TfrmEditCutRule::FillClasses()
{
    cboMarginClass->clear();
    for (int32_t i = 0; CutMargin().classes && i < CutMargin().classes->Count(); ++i)
        cboMarginClass->addItem(CutField(CutMargin().classes->At(i)->Name));
}

void TfrmEditCutRule::FillMarkets()
{
    // Clearing the box and adding to it change the current index, and each change would run
    // FillProducts(). With the signals blocked it runs once, at the end, on the finished list.
    cboMarketCode->blockSignals(true);
    cboMarketCode->clear();
    // The blank first entry stands for no market filter.
    cboMarketCode->addItem(QString());
    for (int32_t i = 0; InstList && i < InstList->Count(); ++i)
        CutAddItem(cboMarketCode, CutField(InstList->At(i)->MarketCode));
    cboMarketCode->blockSignals(false);
    FillProducts();
}

// Lists the trade classes of the chosen market, or all of them when the market is blank. A trade
// class whose instrument is not found has no market to compare, so it appears only in the
// unfiltered list.
void TfrmEditCutRule::FillProducts()
{
    const QString market = cboMarketCode->currentText();
    // Clearing the box and adding its first item both overwrite the edit text. It is saved here
    // and put back at the end, so a change of market does not lose the product typed.
    const QString typed = cboInstCode->currentText();
    cboInstCode->clear();
    for (int32_t i = 0; TradeClassList && i < TradeClassList->Count(); ++i) {
        const TTradeClassData& tradeClass = *TradeClassList->At(i);
        const TInstrument* inst = InstList ? InstList->FindRecord(tradeClass.InstrumentCode) : nullptr;
        if (market.isEmpty() || (inst && CutField(inst->MarketCode) == market))
            cboInstCode->addItem(CutField(tradeClass.InstrumentCode));
    }
    cboInstCode->setEditText(typed);
}

// Common body of the three modes: fills the widgets, shows the dialog and copies the result out
// only on OK. After a cancel the caller's rule is unchanged.
int TfrmEditCutRule::Run(Mode mode, TCutMarginRule& rule)
{
    static const char* const kCaptions[][2] = {
        {"Add Rule", "Add"}, {"Change Rule", "Change"}, {"Delete Rule", "Delete"}};
    // The enumerator's value is the index, so the captions must stay in the order Add, Change,
    // Delete.
    const auto* caption = kCaptions[static_cast<int>(mode)];
    SetCaption(QString::fromUtf8(caption[0]));
    btnOK->setText(QString::fromUtf8(caption[1]));
    // The lists come before the field values, since filling a box also changes its text.
    FillClasses();
    FillMarkets();
    if (mode == Mode::Add) {
        cboMarginClass->setEditText(QString());
        cboInstCode->setEditText(QString());
        dtpPeriodFrom->setTime(QTime(0, 0));
        dtpPeriodTo->setTime(QTime(0, 0));
        txtCutMarginLevel->clear();
        txtMarginValue->setText(QStringLiteral("0"));
    } else {
        cboMarginClass->setEditText(CutField(rule.MarginClass));
        cboInstCode->setEditText(CutField(rule.InstCode));
        dtpPeriodFrom->setTime(CutTime(rule.PeriodFrom));
        dtpPeriodTo->setTime(CutTime(rule.PeriodTo));
        char text[64];
        // The level is held as a fraction and edited as a percentage: 0.8 is shown as 80. %g
        // leaves out trailing zeros and rounds to six significant digits, which hides the noise of
        // the multiplication.
        std::snprintf(text, sizeof text, "%g", rule.CutLevel * 100);
        txtCutMarginLevel->setText(QString::fromUtf8(text));
        std::snprintf(text, sizeof text, "%.2f", rule.MarginValue);
        txtMarginValue->setText(QString::fromUtf8(text));
    }
    // A deletion shows the rule for confirmation only. Disabling the inputs is also the sign by
    // which Confirm() knows that it is deleting.
    const bool editable = mode != Mode::Delete;
    for (QWidget* input : std::initializer_list<QWidget*>{cboMarginClass, cboInstCode, dtpPeriodFrom,
                                                          dtpPeriodTo, txtCutMarginLevel, txtMarginValue}) {
        input->setEnabled(editable);
        for (QLabel* label : findChildren<QLabel*>())
            if (label->buddy() == input)
                label->setEnabled(editable);
    }
    // The market only filters the product list and is not part of the rule, so it has no use when
    // the product cannot be changed.
    btnDeleteMarginClass->setVisible(editable);
    cboMarketCode->setVisible(editable);
    lblMarket->setVisible(editable);
    // Gives Confirm() its starting value. When deleting, Confirm() leaves edited_ alone, and the
    // caller gets back the rule it passed in.
    edited_ = rule;
    if (ShowModal() != qm::gui::mrOk)
        return -1;
    rule = edited_;
    return 0;
}

// Builds a rule from the widgets and closes the dialog only if MakeCutRule() accepts them. The
// result goes to edited_, from where Run() hands it to the caller after the modal loop ends.
void TfrmEditCutRule::Confirm()
{
    if (!cboMarginClass->isEnabled()) { // deleting: the rule stays as shown
        SetModalResult(qm::gui::mrOk);
        return;
    }
    TCutRuleInput input;
    input.marginClass = cboMarginClass->currentText().toStdString();
    input.instCode = cboInstCode->currentText().toStdString();
    input.fromHour = dtpPeriodFrom->time().hour();
    input.fromMinute = dtpPeriodFrom->time().minute();
    input.toHour = dtpPeriodTo->time().hour();
    input.toMinute = dtpPeriodTo->time().minute();
    input.levelText = txtCutMarginLevel->text().toStdString();
    input.marginText = txtMarginValue->text().toStdString();
    // The new rule is built in a local, so refused input leaves edited_ as it was.
    TCutMarginRule rule;
    if (!MakeCutRule(input, rule))
        return; // stays open without a message
    // A class name typed by hand that the box does not list joins the shared class list, and is
    // offered the next time the editor opens.
    if (CutMargin().classes && cboMarginClass->findText(cboMarginClass->currentText()) < 0) {
        TCMClassName name{};
        // Copies the whole Name field, so MarginClass must be at least as long as Name.
        std::memcpy(name.Name, rule.MarginClass, sizeof name.Name);
        (void)CutMargin().classes->AddRecord(name);
    }
    edited_ = rule;
    SetModalResult(qm::gui::mrOk);
}

// Removes the class whose name matches the box's text exactly; text that matches no entry does
// nothing. Rules that use the class are not touched.
void TfrmEditCutRule::DeleteMarginClass()
{
    const int index = cboMarginClass->findText(cboMarginClass->currentText());
    if (!CutMargin().classes || index < 0 || index >= CutMargin().classes->Count())
        return;
    (void)CutMargin().classes->Delete(index);
    // Refilling restores the match between box and list indexes after the deletion. It also
    // selects the first class, so the text is blanked afterwards.
    FillClasses();
    cboMarginClass->setEditText(QString());
}

// --- Window -----------------------------------------------------------------------

void TfrmCutMargin::Register()
{
    using namespace qm::wm;
    // The cast holds because this callback is registered for TfrmCutMargin alone.
    const auto open = [](qm::gui::Form& form) { static_cast<TfrmCutMargin&>(form).Open(); };
    RegisterWindowClass<TfrmCutMargin>({.instances = Instances::KeepOne, .onFound = open});
    Answer<LanguageEvent, TfrmCutMargin>([](TfrmCutMargin& w, LanguageEvent&) { w.UpdateLanguage(); });
}

TfrmCutMargin::TfrmCutMargin(QWidget* owner) : Form({.style = qm::gui::FormStyle::StayOnTop}, owner)
{
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    tblRule = new qm::gui::Grid(this);
    top->addWidget(tblRule, 1);
    auto* side = new QVBoxLayout;
    btnRuleMoveUp = new QPushButton(QStringLiteral("Up"), this);
    btnRuleMoveDown = new QPushButton(QStringLiteral("Dn"), this);
    btnAddRule = new QPushButton(QStringLiteral("Add Rule"), this);
    btnChangeRule = new QPushButton(QStringLiteral("Change Rule"), this);
    btnDeleteRule = new QPushButton(QStringLiteral("Delete Rule"), this);
    for (QPushButton* button : {btnRuleMoveUp, btnRuleMoveDown, btnAddRule, btnChangeRule, btnDeleteRule})
        side->addWidget(button);
    // Builds a titled group whose button ids count from 0 in the order of the items. These ids are
    // the values kept in CutMargin().mode and toLevel: Ask is 0, Auto 1 and Test 2. Reordering the
    // items would change what a stored value selects.
    const auto radios = [this, side](const char* title, std::initializer_list<const char*> items) {
        auto* group = new QButtonGroup(this);
        side->addWidget(new QLabel(QString::fromUtf8(title), this));
        int id = 0;
        for (const char* item : items) {
            auto* radio = new QRadioButton(QString::fromUtf8(item), this);
            group->addButton(radio, id++);
            side->addWidget(radio);
        }
        return group;
    };
    rgpAutoMode = radios("Mode", {"Ask", "Auto", "Test"});
    rgpCutToLevel = radios("Cut To", {"100%", "Cut Level"});
    btnStart = new QPushButton(this);
    btnStop = new QPushButton(this);
    side->addWidget(btnStart);
    side->addWidget(btnStop);
    side->addStretch(1);
    top->addLayout(side);
    layout->addLayout(top, 1);
    mmoLog = new QPlainTextEdit(this);
    mmoLog->setReadOnly(true);
    layout->addWidget(mmoLog, 1);
    editor = new TfrmEditCutRule(this);

    tblRule->SetFixedCols(0);
    tblRule->SetFixedRows(1);
    tblRule->SetRowSelect(true);
    tblRule->SetHintsForLongTexts(true);
    connect(btnRuleMoveUp, &QPushButton::clicked, this, [this] { MoveRule(-1); });
    connect(btnRuleMoveDown, &QPushButton::clicked, this, [this] { MoveRule(1); });
    connect(btnAddRule, &QPushButton::clicked, this, [this] { AddRule(); });
    connect(btnChangeRule, &QPushButton::clicked, this, [this] { ChangeRule(); });
    connect(btnDeleteRule, &QPushButton::clicked, this, [this] { DeleteRule(); });
    connect(btnStart, &QPushButton::clicked, this, [this] { Start(); });
    connect(btnStop, &QPushButton::clicked, this, [this] { Stop(); });
    // idClicked follows a click but not setChecked(), so Open() can set the buttons without
    // writing the settings back.
    connect(rgpAutoMode, &QButtonGroup::idClicked, this, [this](int id) { SetMode(id); });
    connect(rgpCutToLevel, &QButtonGroup::idClicked, this, [this](int id) { SetCutToLevel(id); });
    resize(640, 420);
    // Must come after the buttons, groups and grid exist, because it sets the texts of all three.
    UpdateLanguage();
}

TfrmCutMargin::~TfrmCutMargin() = default;

// Loads the mode, the classes and the rules first, as the radio buttons, the grid and the enabled
// states below are all drawn from them.
void TfrmCutMargin::Open()
{
    TRegIniPtr settings = OpenUserIni();
    (void)CutMarginLoadMode(settings.get());
    (void)CutMarginLoadClasses(settings.get());
    (void)CutMarginLoadRules(settings.get());
    // button() returns null for an id the group lacks, so a stored value out of range leaves the
    // group's choice as it was.
    if (QAbstractButton* mode = rgpAutoMode->button(CutMargin().mode))
        mode->setChecked(true);
    if (QAbstractButton* cutTo = rgpCutToLevel->button(CutMargin().toLevel))
        cutTo->setChecked(true);
    FillGrid();
    UpdateButtons();
    Show();
}

// Runs at construction and again on each language event. The titles are set before the columns are
// sized, so that the widths fit the new texts.
void TfrmCutMargin::UpdateLanguage()
{
    SetCaption(QString::fromUtf8(GetLangText(txt::AutoLiquidationTitle)));
    const std::pair<QAbstractButton*, TextId> texts[] = {{rgpAutoMode->button(0), txt::RelayAsk},
                                                         {rgpAutoMode->button(1), txt::Auto},
                                                         {rgpAutoMode->button(2), txt::PoTest},
                                                         {btnStart, txt::RelayStart},
                                                         {btnStop, txt::RelayStop}};
    for (const auto& [button, id] : texts)
        button->setText(QString::fromUtf8(GetLangText(id)));
    ShowRuleTitles();
    tblRule->AutoSizeColumns(true, 4);
    tblRule->RepaintAll();
}

// Puts the local time before the text, as in "09:05:03 Cut Margin Started.". The text is cut at
// 100 bytes, which with the nine of the time stays well within the buffer.
void TfrmCutMargin::AddLog(const std::string& text)
{
    const time_t now = std::time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    char line[260];
    std::snprintf(line, sizeof line, "%02d:%02d:%02d %.100s", local.tm_hour, local.tm_min, local.tm_sec,
                  text.c_str());
    mmoLog->appendPlainText(QString::fromUtf8(line));
}

void TfrmCutMargin::Start()
{
    // The flag is set before UpdateButtons(), which reads it to choose what to enable.
    CutMargin().started = true;
    AddLog("Cut Margin Started.");
    UpdateButtons();
}

void TfrmCutMargin::Stop()
{
    CutMargin().started = false;
    AddLog("Cut Margin Stopped.");
    UpdateButtons();
}

// Rules, mode and cut-to choice can be changed only while the process is stopped; while it runs,
// Stop is the one control of these left enabled.
void TfrmCutMargin::UpdateButtons()
{
    const bool stopped = !CutMargin().started;
    for (QWidget* widget : std::initializer_list<QWidget*>{btnStart, btnRuleMoveUp, btnRuleMoveDown,
                                                           btnAddRule, btnChangeRule, btnDeleteRule})
        widget->setEnabled(stopped);
    for (QButtonGroup* group : {rgpAutoMode, rgpCutToLevel})
        for (QAbstractButton* button : group->buttons())
            button->setEnabled(stopped);
    btnStop->setEnabled(!stopped);
}

void TfrmCutMargin::ShowRuleTitles()
{
    // Titles the text table has are in the language in use.
    const QString titles[] = {QStringLiteral("Class"),       qm::gui::LangText(txt::Product),
                              QStringLiteral("From"),        qm::gui::LangText(txt::MarginCheckTo),
                              qm::gui::LangText(txt::Level), QStringLiteral("Margin")};
    // Six columns, to match both the titles here and the six cells that CutRuleCells() returns for
    // a rule.
    tblRule->SetColCount(6);
    for (int col = 0; col < 6; ++col)
        tblRule->SetCell(col, 0, titles[col]);
}

// Redraws the whole grid from the shared list. Row 0 holds the titles, so rule i stands in row i +
// 1.
void TfrmCutMargin::FillGrid()
{
    const int32_t count = CutMargin().rules ? CutMargin().rules->Count() : 0;
    // One row stays under the titles even without rules: 3 rules take 4 rows, 0 rules take 2.
    tblRule->SetRowCount(std::max(count, 1) + 1);
    ShowRuleTitles();
    // Blanks the first rule row, which would otherwise still show a deleted rule when the list has
    // become empty.
    tblRule->ClearRows(1, 1);
    for (int32_t i = 0; i < count; ++i) {
        const std::array<std::string, 6> cells = CutRuleCells(*CutMargin().rules->At(i));
        for (int col = 0; col < 6; ++col)
            tblRule->SetCell(col, i + 1, QString::fromStdString(cells[size_t(col)]));
    }
    // With no rules, the grid lines and the selection are hidden, so the spare row does not look
    // like an entry.
    tblRule->SetGridLineWidth(count > 0 ? 1 : 0);
    tblRule->SetSelectionVisible(count > 0);
    tblRule->AutoSizeColumns(true, 4);
    tblRule->RepaintAll();
}

// Takes off the title row and checks the result against the list. The spare row of an empty grid
// gives index 0, which fails against a count of 0 and returns -1.
int32_t TfrmCutMargin::SelectedRule() const
{
    const int32_t index = tblRule->Row() - 1;
    return CutMargin().rules && index >= 0 && index < CutMargin().rules->Count() ? index : -1;
}

void TfrmCutMargin::SaveRules()
{
    // CloseIni() takes over the settings object, which must not be used after the move.
    TRegIniPtr settings = OpenUserIni();
    (void)CutMarginSaveRules(settings.get());
    (void)CloseIni(std::move(settings));
}

void TfrmCutMargin::AddRule()
{
    if (!CutMargin().rules)
        return;
    // Starts from a zeroed rule; the editor's fields for a new rule do not depend on it.
    TCutMarginRule rule{};
    if (editor->AddRule(rule) != 0)
        return;
    (void)CutMargin().rules->AddRecord(rule);
    SaveRules();
    FillGrid();
}

void TfrmCutMargin::ChangeRule()
{
    const int32_t index = SelectedRule();
    if (index < 0)
        return;
    // A copy, because the editor writes to the rule it is given, and because the entry is deleted
    // from the list before the changed rule goes in at the same index.
    TCutMarginRule rule = *CutMargin().rules->At(index);
    if (editor->ChangeRule(rule) != 0)
        return;
    // The whole rule is the list's key: a changed rule takes the old one's place.
    if (CutMargin().rules->Delete(index) != 0 || CutMargin().rules->InsertAt(index, rule) != 0)
        return;
    SaveRules();
    FillGrid();
    // The rule kept its place, so its row is selected again after the redraw.
    tblRule->SetRow(index + 1);
}

void TfrmCutMargin::DeleteRule()
{
    const int32_t index = SelectedRule();
    if (index < 0)
        return;
    // The editor needs a rule it may write to; giving it a copy keeps the list entry out of its
    // reach until the deletion is confirmed.
    TCutMarginRule rule = *CutMargin().rules->At(index);
    if (editor->DeleteRule(rule) != 0)
        return;
    (void)CutMargin().rules->Delete(index);
    SaveRules();
    FillGrid();
}

void TfrmCutMargin::MoveRule(int32_t delta)
{
    // A delta of -1 moves the rule up and 1 moves it down. With no selection -1 is passed on as
    // the index, and a negative result means there is nothing to save or redraw.
    const int32_t moved = MoveCutRule(SelectedRule(), delta);
    if (moved < 0)
        return;
    SaveRules();
    FillGrid();
    // The selection follows the rule, so repeated clicks keep moving the same one: a new index of
    // 1 selects row 2.
    tblRule->SetRow(moved + 1);
}

void TfrmCutMargin::SetMode(int32_t mode)
{
    // The shared state changes first, since the save takes no mode argument and works from that
    // state.
    CutMargin().mode = mode;
    TRegIniPtr settings = OpenUserIni();
    (void)CutMarginSaveMode(settings.get());
    (void)CloseIni(std::move(settings));
}

// The cut-to choice is saved by the same call as the mode, so both setters write through
// CutMarginSaveMode().
void TfrmCutMargin::SetCutToLevel(int32_t choice)
{
    CutMargin().toLevel = choice;
    TRegIniPtr settings = OpenUserIni();
    (void)CutMarginSaveMode(settings.get());
    (void)CloseIni(std::move(settings));
}

// Closing stops the process, so the user is asked while it runs. Anything but Yes keeps the window
// open.
bool TfrmCutMargin::FormCloseQuery()
{
    if (!CutMargin().started)
        return true;
    return qm::gui::MessageBox(QString::fromUtf8(GetLangText(txt::CloseStopsAutoLiquidation)), Caption(),
                               qm::gui::MB_YESNO) == qm::gui::mrYes;
}

void TfrmCutMargin::FormClose(qm::gui::CloseAction& action)
{
    // Reached once closing is accepted. The process is stopped, and the buttons are updated now so
    // that they are right when the window is shown again.
    CutMargin().started = false;
    UpdateButtons();
    // Hiding instead of destroying keeps the log's text for the next time the window opens.
    action = qm::gui::CloseAction::Hide;
}
