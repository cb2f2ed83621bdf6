/*
 * Puts closing, reversing and target commands for one position table on a row of buttons, with a
 * tick count for the quick close. Clicks pass the table to free functions that do the work.
 * `UpdateCloseButtons` is the central step: it copies the tick edit into the table, asks for the
 * resulting button state and applies captions, colours and enabling. The panel does not watch the
 * table, so its owner has to call the update and show methods when the selection or the totals
 * change.
 */
#include "accounts/ui/Accboxpos.h"

#include "accounts/Accinfo.h"
#include "accounts/Posclose.h"
#include "accounts/Postbl.h"
#include "accounts/ui/Spinarrows.h"
#include "core/Desktopprop.h"
#include "core/Langconv.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Textids.h"
#include "platform/gui/Convert.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// A long position closes by selling: the close buttons take the sell colours.
constexpr TColor kCloseLongFace = 0xE8CCFF;
// A short position closes by buying, so side 'S' takes this face together with the bid colour for
// the text.
constexpr TColor kCloseShortFace = 0xFFE4C8;

} // namespace

// The table is held by reference and not owned, so it has to outlive the panel.
TAccBoxPosPanel::TAccBoxPosPanel(TPosTbl& table, QWidget* parent) : QWidget(parent), table_(table)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    btnClosePos = new QPushButton(this);
    btnTargetPos = new QPushButton(this);
    btnReverse = new QPushButton(this);
    btnQuickClosePos = new QPushButton(this);
    txtHitTicks = new QLineEdit("0", this);
    txtHitTicks->setMaximumWidth(40);
    udHitTicksUp = MakeSpinArrow(this, Qt::UpArrow);
    udHitTicksDown = MakeSpinArrow(this, Qt::DownArrow);
    lblPosProdCode = new QLabel(this);
    lblPosProdInfo = new QLabel(this);
    lblPosTotal = new QLabel(this);
    // The list order is the order on screen from left to right; the stretch after it pushes the
    // totals to the right edge.
    for (QWidget* w : std::initializer_list<QWidget*>{
             btnClosePos, btnTargetPos, btnReverse, btnQuickClosePos, txtHitTicks,
             MakeSpinPair(this, udHitTicksUp, udHitTicksDown), lblPosProdCode, lblPosProdInfo})
        layout->addWidget(w);
    layout->addStretch(1);
    layout->addWidget(lblPosTotal);

    connect(btnClosePos, &QPushButton::clicked, this, [this] {
        // The option is read at each click, while the caption is chosen in `SetTexts`; after the
        // option changes, `SetTexts` must run again or the button names the other command.
        RunCommand(btnClosePos, WindowOptions.NewOneKeyClose ? &OneKeyClose : &ClosePosition);
    });
    connect(btnReverse, &QPushButton::clicked, this, [this] { RunCommand(btnReverse, &ReversePosition); });
    connect(btnTargetPos, &QPushButton::clicked, this, [this] { RunCommand(btnTargetPos, &TargetPosition); });
    connect(btnQuickClosePos, &QPushButton::clicked, this, [this] {
        // Read again at the click because text set by program does not emit `textEdited`, so the
        // table could still hold an older count.
        table_.hitTicks = TickCountOf(txtHitTicks->text().toStdString());
        QuickClose(table_);
    });
    // `textEdited` reports only the user's typing. The arrows change the text with `setText`,
    // which is why `StepHitTicks` calls the update itself.
    connect(txtHitTicks, &QLineEdit::textEdited, this, [this] { UpdateCloseButtons(); });
    connect(udHitTicksUp, &QToolButton::clicked, this, [this] { StepHitTicks(1); });
    connect(udHitTicksDown, &QToolButton::clicked, this, [this] { StepHitTicks(-1); });
}

// Gives the quick close its plain caption. Where quick close is available, `UpdateCloseButtons`
// has to follow to put the state's own caption back.
void TAccBoxPosPanel::SetTexts()
{
    btnClosePos->setText(QString::fromUtf8(
        GetLangText(WindowOptions.NewOneKeyClose ? txt::OneKeyClsAll : txt::ClosePosition)));
    btnQuickClosePos->setText(QString::fromUtf8(GetLangText(txt::QuickClose)));
    btnReverse->setText(QString::fromUtf8(GetLangText(txt::Rev)));
    btnTargetPos->setText(QString::fromUtf8(GetLangText(txt::TargetQty)));
}

// Only visibility changes here; enabling stays with `UpdateCloseButtons`. The Close Position
// button is not governed by these rights and remains as it is.
void TAccBoxPosPanel::ApplyRights(const TAccBoxControls& controls)
{
    for (QWidget* w :
         std::initializer_list<QWidget*>{btnQuickClosePos, txtHitTicks, udHitTicksUp, udHitTicksDown})
        w->setVisible(controls.quickClose);
    btnReverse->setVisible(controls.reverse);
    btnTargetPos->setVisible(controls.targetQty);
}

// Disabling the button first keeps a second click from starting the command again, should the
// command process events while it runs.
void TAccBoxPosPanel::RunCommand(QPushButton* button, void (*command)(TPosTbl&))
{
    button->setEnabled(false);
    command(table_);
    button->setEnabled(true);
}

// The edit's text is the only state: the arrows step whatever it holds.
void TAccBoxPosPanel::StepHitTicks(int32_t delta)
{
    txtHitTicks->setText(QString::fromStdString(SteppedTickText(txtHitTicks->text().toStdString(), delta)));
    UpdateCloseButtons();
}

void TAccBoxPosPanel::UpdateCloseButtons()
{
    // Both inputs go into the table before `CloseButtonsState`, which has nothing but the table to
    // work from.
    table_.hitTicks = TickCountOf(txtHitTicks->text().toStdString());
    // Carries over the outcome of the previous run, as the edit's enabled state is set from
    // `quickEnabled` further down.
    table_.hitTicksEnabled = txtHitTicks->isEnabled();
    const TCloseButtons state = CloseButtonsState(table_);
    btnClosePos->setEnabled(state.closeEnabled);
    // Without quick close its button simply follows the close button; caption, tick edit and
    // colours are left untouched.
    if (!QuickCloseAvailable()) {
        btnQuickClosePos->setEnabled(state.closeEnabled);
        return;
    }
    btnQuickClosePos->setText(QString::fromStdString(state.quickCaption));
    btnQuickClosePos->setEnabled(state.quickEnabled && state.closeEnabled);
    txtHitTicks->setEnabled(state.quickEnabled);
    for (QPushButton* button : {btnQuickClosePos, btnClosePos}) {
        // Starts from the application's palette and not the button's own, so colours from an
        // earlier side vanish when the side is neither 'B' nor 'S'.
        QPalette palette = QApplication::palette(button);
        if (state.side == 'B' || state.side == 'S') {
            palette.setColor(QPalette::Button,
                             qm::gui::ToQColor(state.side == 'B' ? kCloseLongFace : kCloseShortFace));
            palette.setColor(QPalette::ButtonText,
                             qm::gui::ToQColor(state.side == 'B' ? DesktopColors.ask : DesktopColors.bid));
        }
        button->setPalette(palette);
    }
}

void TAccBoxPosPanel::ShowSelectedProduct()
{
    std::string code, name;
    // Zero means a product was found; any other result empties both labels, so no earlier product
    // stays on show. The name passes through `ConvertServerText`, while the code is shown as it
    // comes.
    if (table_.GetProductCaption(code, name) != 0) {
        lblPosProdCode->clear();
        lblPosProdInfo->clear();
        return;
    }
    lblPosProdCode->setText(QString::fromStdString(code));
    lblPosProdInfo->setText(QString::fromStdString(ConvertServerText(name.c_str())));
}

void TAccBoxPosPanel::ShowTotals()
{
    lblPosTotal->setText(QString::fromStdString(table_.TotalsText()));
}
