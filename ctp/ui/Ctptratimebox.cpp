/*
 * Lets the user enter up to four open and close times and hands them to SetCtpTradingPeriods once
 * CheckPeriods accepts them. The chosen count drives everything: ShowPeriodCount enables and shows
 * that many picker pairs, and btnConSendClick later collects the enabled ones. Code that changes
 * the count must therefore call ShowPeriodCount as well. Execute shows the window with the last
 * count and times, while ShowTimes loads given periods into the pickers.
 */
#include "ctp/ui/Ctptratimebox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "core/Kvttimer.h"
#include "core/Textids.h"
#include "ctp/Ctpconfig.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Grid.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Windowfactory.h"

using qm::gui::LangText;

namespace {

// The number of titles also sets the table's column count in LoadTable.
const char* const kTraTimeTitles[] = {"No.",         "Prod",         "open time 1", "close time 1",
                                      "open time 2", "close time 2", "open time 3", "close time 3",
                                      "open time 4", "close time 4"};

// The inverse of TimeOfValue, in whole seconds; both must use the same encoding, or times shown by
// ShowTimes would come back changed on OK.
int32_t ValueOfTime(const QTime& time)
{
    return static_cast<int32_t>(MakeTimeOfDay(time.hour(), time.minute(), time.second()));
}

QTime TimeOfValue(int32_t value)
{
    uint16_t hour = 0;
    uint16_t minute = 0;
    uint16_t second = 0;
    SplitTime(value, &hour, &minute, &second);
    return QTime(hour, minute, second);
}

// The first period has the bare text and later ones a number counted from 1: period 1 gives the
// text followed by "(2)".
QString PeriodLabel(TextId id, int period)
{
    return period == 0 ? LangText(id) : LangText(id) + QString("(%1)").arg(period + 1);
}

} // namespace

void TfrmCtpTraTime::Register()
{
    qm::wm::RegisterWindowClass<TfrmCtpTraTime>(
        {.needsLogin = false, .instances = qm::wm::Instances::KeepOne});
    qm::wm::Answer<qm::wm::LanguageEvent, TfrmCtpTraTime>(
        [](TfrmCtpTraTime& w, qm::wm::LanguageEvent&) { w.UpdateLanguage(); });
}

TfrmCtpTraTime* CtpTraTimeWindow()
{
    // Reuses the existing window, so its pickers keep their times between callers.
    if (auto* window = qm::wm::LatestWindow<TfrmCtpTraTime>())
        return window;
    auto* window = qm::wm::OpenWindow<TfrmCtpTraTime>();
    // A newly opened window is hidden again, to appear only when Execute shows it. The pointer can
    // be null, which callers must allow for.
    if (window)
        window->Hide();
    return window;
}

TfrmCtpTraTime::TfrmCtpTraTime(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::Dialog, .position = qm::gui::FormPosition::MainFormCenter}, owner)
{
    setObjectName("frmCtpTraTime");
    auto* layout = new QVBoxLayout(this);
    tblSetTraTime = new qm::gui::Grid(this);
    tblSetTraTime->setObjectName("tblSetTraTime");
    layout->addWidget(tblSetTraTime, 1);
    auto* product = new QGridLayout;
    txtProduct = new QLineEdit(this);
    cboTraTimeCount = new QComboBox(this);
    for (const char* count : {"1", "2", "3", "4"})
        cboTraTimeCount->addItem(count);
    btnConfirm = new QPushButton(this);
    btnDel = new QPushButton(this);
    lblProd = new QLabel(this);
    product->addWidget(lblProd, 0, 0);
    product->addWidget(txtProduct, 0, 1);
    product->addWidget(new QLabel("TraTime Count", this), 0, 2);
    product->addWidget(cboTraTimeCount, 0, 3);
    product->addWidget(btnConfirm, 0, 4);
    product->addWidget(btnDel, 0, 5);
    layout->addLayout(product);

    auto* periods = new QGridLayout;
    lblTraTimeCount = new QLabel(this);
    cboSendTraTimeCount = new QComboBox(this);
    cboSendTraTimeCount->setObjectName("cboSendTraTimeCount");
    periods->addWidget(lblTraTimeCount, 0, 0);
    periods->addWidget(cboSendTraTimeCount, 0, 1);
    for (int i = 0; i < 4; ++i) {
        lblOpenTime[i] = new QLabel(this);
        lblCloseTime[i] = new QLabel(this);
        dtpOpenTime[i] = new QTimeEdit(this);
        dtpCloseTime[i] = new QTimeEdit(this);
        dtpOpenTime[i]->setObjectName(QString("dtpOpenTime%1").arg(i + 1));
        dtpCloseTime[i]->setObjectName(QString("dtpCloseTime%1").arg(i + 1));
        for (QTimeEdit* picker : {dtpOpenTime[i], dtpCloseTime[i]})
            picker->setDisplayFormat("HH:mm:ss");
        // Row 0 holds the count list, so period i sits in row i + 1.
        periods->addWidget(lblOpenTime[i], i + 1, 0);
        periods->addWidget(dtpOpenTime[i], i + 1, 1);
        periods->addWidget(lblCloseTime[i], i + 1, 2);
        periods->addWidget(dtpCloseTime[i], i + 1, 3);
    }
    layout->addLayout(periods);
    btnConSend = new QPushButton(this);
    btnConSend->setObjectName("btnConSend");
    layout->addWidget(btnConSend, 0, Qt::AlignRight);

    // One handler for both lists; it reads the period count's list.
    for (QComboBox* list : {cboSendTraTimeCount, cboTraTimeCount})
        connect(list, &QComboBox::activated, this,
                [this] { ShowPeriodCount(cboSendTraTimeCount->currentIndex() + 1); });
    connect(btnConSend, &QPushButton::clicked, this, [this] { btnConSendClick(); });
    // Fills the count list and hides all the pickers, so a new window starts with no period
    // chosen.
    ResetInputs(true);
    UpdateLanguage();
}

void TfrmCtpTraTime::UpdateLanguage()
{
    SetCaption(LangText(txt::TradeTimeSetting));
    // The product part has no effect and keeps its English texts.
    lblProd->setText(QStringLiteral("Product"));
    btnDel->setText(QStringLiteral("Delete"));
    btnConfirm->setText(LangText(txt::Ok));
    lblTraTimeCount->setText(LangText(txt::TradeTimeCount));
    for (int i = 0; i < 4; ++i) {
        lblOpenTime[i]->setText(PeriodLabel(txt::OpenTime, i));
        lblCloseTime[i]->setText(PeriodLabel(txt::CloseTime, i));
    }
    btnConSend->setText(LangText(txt::Ok));
}

// A full reset also clears the product inputs and hides the pickers. It leaves the picker times
// and an already filled count list alone, so Execute can restore the last choice.
void TfrmCtpTraTime::ResetInputs(bool full)
{
    if (full) {
        txtProduct->clear();
        cboTraTimeCount->setCurrentIndex(-1);
        ShowPeriodCount(0);
    }
    // Filling the list again would double its entries and lose the chosen count.
    if (cboSendTraTimeCount->count() > 0)
        return;
    for (const char* count : {"1", "2", "3", "4"})
        cboSendTraTimeCount->addItem(count);
    // No count is chosen until the user chooses one.
    cboSendTraTimeCount->setCurrentIndex(-1);
}

void TfrmCtpTraTime::LoadTable()
{
    (void)LoadTradingTimes();
    // The product list is never filled: the titles above one empty row.
    tblSetTraTime->SetColCount(static_cast<int>(std::size(kTraTimeTitles)));
    tblSetTraTime->SetRowCount(2);
    tblSetTraTime->SetFixedRows(1);
    tblSetTraTime->SetFixedCols(0);
    tblSetTraTime->SetGridLineWidth(0);
    for (int col = 0; col < tblSetTraTime->ColCount(); ++col) {
        tblSetTraTime->SetCell(col, 0, kTraTimeTitles[col]);
        tblSetTraTime->SetCell(col, 1, QString());
    }
    // Sizes the columns once their texts are in place; the fixed width of the first column comes
    // afterwards so that it is not overwritten.
    tblSetTraTime->AutoSizeColumns(true, 4);
    tblSetTraTime->SetColWidth(0, 60);
}

int TfrmCtpTraTime::Execute()
{
    (void)OpenTradingTimeFile();
    ResetInputs(true);
    LoadTable();
    // The count and the pickers keep what the last showing left.
    ShowPeriodCount(cboSendTraTimeCount->currentIndex() + 1);
    // Qt applies modality when a window is shown, so one that is still visible has to be hidden
    // first.
    Hide();
    return ShowModal();
}

// Shows the pairs with an index below the count: 2 shows pairs 0 and 1, and 0 hides all four.
void TfrmCtpTraTime::ShowPeriodCount(int32_t count)
{
    for (int i = 0; i < 4; ++i) {
        const bool shown = i < count;
        for (QWidget* control :
             {static_cast<QWidget*>(dtpOpenTime[i]), static_cast<QWidget*>(dtpCloseTime[i])}) {
            // The enabled state is what btnConSendClick tests to decide whether a period counts.
            control->setEnabled(shown);
            control->setVisible(shown);
        }
        lblOpenTime[i]->setVisible(shown);
        lblCloseTime[i]->setVisible(shown);
    }
}

void TfrmCtpTraTime::ShowTimes(const TArbPeriods& periods)
{
    for (int k = 0; k < 4; ++k) {
        // A period with either value at 0 counts as unset, and its pickers keep their earlier
        // times.
        if (periods[k][0] > 0 && periods[k][1] > 0) {
            dtpOpenTime[k]->setTime(TimeOfValue(periods[k][0]));
            dtpCloseTime[k]->setTime(TimeOfValue(periods[k][1]));
        }
    }
    const int32_t count = SetPeriodCount(periods);
    ResetInputs(false);
    // The index is one less than the count: 3 periods select index 2, and 0 gives -1, no choice.
    // Setting it from code does not emit activated, so ShowPeriodCount is called directly.
    cboSendTraTimeCount->setCurrentIndex(count - 1);
    ShowPeriodCount(count);
}

void TfrmCtpTraTime::btnConSendClick()
{
    // With nothing chosen the index is -1 and the count 0, which CheckPeriods then has to judge.
    const int32_t count = cboSendTraTimeCount->currentIndex() + 1;
    // Starts at zero so that periods beyond the count stay unset: with a count of 2, entries 2 and
    // 3 remain 0 whatever their hidden pickers hold.
    TArbPeriods periods = {};
    for (int i = 0; i < 4; ++i) {
        if (!dtpOpenTime[i]->isEnabled())
            continue;
        periods[i][0] = ValueOfTime(dtpOpenTime[i]->time());
        periods[i][1] = ValueOfTime(dtpCloseTime[i]->time());
    }
    // On rejection the window stays open with its input, and the periods kept before are
    // untouched.
    if (!CheckPeriods(count, periods)) {
        qm::gui::MessageBox(LangText(txt::InvalidTradingTime), Caption());
        return;
    }
    // Stored before the modal result is set, so a caller returning from Execute reads the new
    // periods.
    SetCtpTradingPeriods(periods);
    SetModalResult(qm::gui::mrOk);
}

void TfrmCtpTraTime::FormClose(qm::gui::CloseAction& action)
{
    // Hiding instead of destroying keeps the count and picker times for the next Execute.
    action = qm::gui::CloseAction::Hide;
}
