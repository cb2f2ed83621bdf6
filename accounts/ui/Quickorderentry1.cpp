/*
 * Extends the quick order window with a trial layout of extra buttons and position figures. The
 * base constructor builds the working window first; this class then appends a two-column grid to
 * the base's layout and wraps the caption button handler. Its FormShow lets the base size the
 * window before the frame is fitted.
 */
#include "accounts/ui/Quickorderentry1.h"

#include "core/Textids.h"
#include "platform/gui/Captionbtns.h"
#include "platform/gui/Controls.h"
#include "shell/ui/Windowfactory.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using qm::gui::LangText;

namespace {

constexpr int kTrialBoxHeight = 60;

// The name is copied into the QString, so callers may pass c_str() of a temporary string.
QPushButton* TrialButton(const char* name, const QString& caption, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

} // namespace

void TfrmQuickOrderEntry1::Register()
{
    // Opened bare from the test menu: no set-up, no fan-out answers.
    qm::wm::RegisterWindowClass<TfrmQuickOrderEntry1>();
}

TfrmQuickOrderEntry1::TfrmQuickOrderEntry1(QWidget* owner) : TfrmQuickOrderEntry(owner)
{
    setObjectName(QStringLiteral("frmQuickOrderEntry1"));
    // The trial's boxes below the window's own controls, in two columns.
    auto* trial = new QGridLayout;
    // These two calls create grpQtyBuySell, grpStop and grpPos, so they must come before the grid
    // takes the boxes.
    BuildCustomise();
    BuildPosition();
    grpOrder = new QGroupBox(LangText(txt::Order), this);
    grpCTrade = new QGroupBox(LangText(txt::ClearTrade), this);
    for (QGroupBox* box : {grpOrder, grpCTrade})
        box->setMinimumHeight(kTrialBoxHeight);
    trial->addWidget(grpQtyBuySell, 0, 0);
    trial->addWidget(grpStop, 1, 0);
    // The position box spans rows 0 and 1, beside both customise boxes.
    trial->addWidget(grpPos, 0, 1, 2, 1);
    trial->addWidget(grpOrder, 2, 0);
    trial->addWidget(grpCTrade, 2, 1);
    // The cast relies on the base window having a QVBoxLayout as its root; another kind of root
    // layout there would break it.
    static_cast<QBoxLayout*>(layout())->addLayout(trial);
    // Add returns the new button's index, 3 after the base's 0 to 2, and the handler below
    // compares clicks with it.
    btnShowJoin1 = captionButtons->Add(QStringLiteral("J"), QString());
    // The base strip's click answers by index; the trial button's click must
    // reach no command of the base window.
    auto baseClick = captionButtons->OnClick;
    // The old handler is captured by value, because OnClick itself is being replaced and would
    // otherwise call itself.
    captionButtons->OnClick = [this, baseClick](int index, bool down) {
        if (index != btnShowJoin1 && baseClick)
            baseClick(index, down);
    };
    // Never smaller than its boxes need.
    layout()->setSizeConstraint(QLayout::SetMinimumSize);
}

// The base does its set-up on the first show only, while the frame is fitted on each show.
void TfrmQuickOrderEntry1::FormShow()
{
    TfrmQuickOrderEntry::FormShow();
    // The window sized itself to its boxes: its frame follows.
    FitFrameToForm();
}

void TfrmQuickOrderEntry1::BuildCustomise()
{
    grpQtyBuySell = new QGroupBox(LangText(txt::Customize), this);
    auto* hits = new QGridLayout(grpQtyBuySell);
    // btnHitBuy and btnHitSell here are this class's arrays, which hide the base's single buttons
    // of the same names. Object names count from 1, so index 0 becomes btnHitBuy_1.
    for (size_t i = 0; i < btnHitBuy.size(); ++i) {
        const std::string suffix = "_" + std::to_string(i + 1);
        btnHitBuy[i] = TrialButton(("btnHitBuy" + suffix).c_str(), QStringLiteral("Hit Buy"), grpQtyBuySell);
        btnHitSell[i] =
            TrialButton(("btnHitSell" + suffix).c_str(), QStringLiteral("Hit Sell"), grpQtyBuySell);
        hits->addWidget(btnHitBuy[i], int(i), 0);
        hits->addWidget(btnHitSell[i], int(i), 1);
    }

    grpStop = new QGroupBox(QStringLiteral("Customize Stop"), this);
    auto* stops = new QGridLayout(grpStop);
    for (size_t i = 0; i < btnStopHitBuy.size(); ++i) {
        btnStopHitBuy[i] = TrialButton(("btnStopHitBuy_" + std::to_string(i + 1)).c_str(),
                                       QStringLiteral("Hit Buy"), grpStop);
        // Fills two columns row by row: index 3 goes to row 1, column 1.
        stops->addWidget(btnStopHitBuy[i], int(i / 2), int(i % 2));
    }
}

// Builds the position box from a table that holds the address of each edit's member pointer, so
// one loop can create the edit, store it and place it beside its label.
void TfrmQuickOrderEntry1::BuildPosition()
{
    grpPos = new QGroupBox(LangText(txt::Position), this);
    auto* grid = new QGridLayout(grpPos);
    // The labels the text table has are in the language in use.
    const struct {
        QString caption;
        QLineEdit** edit;
        const char* name;
    } figures[] = {{LangText(txt::DayLong), &posDL, "posDL"},
                   {LangText(txt::RealizedPL), &posRPL, "posRPL"},
                   {LangText(txt::SiniUnrealizedPl), &posUPL, "posUPL"},
                   {LangText(txt::DayShort), &posDS, "posDS"},
                   {LangText(txt::TotalPl), &posTPL, "posTPL"},
                   {QStringLiteral("Net Qty@Avg Prc"), &posNET, "posNET"},
                   {QStringLiteral("Open Position Price"), &posOPP, "posOPP"}};
    int row = 0;
    for (const auto& figure : figures) {
        *figure.edit = new QLineEdit(grpPos);
        (*figure.edit)->setObjectName(QString::fromLatin1(figure.name));
        (*figure.edit)->setReadOnly(true);
        grid->addWidget(new QLabel(figure.caption, grpPos), row, 0);
        grid->addWidget(*figure.edit, row, 1);
        ++row;
    }
    // row is now one past the last figure, 7 for the seven entries, so the buttons sit below them
    // and move down if the table grows.
    btnReverse = TrialButton("btnReverse", QStringLiteral("Reverse"), grpPos);
    btnClose = TrialButton("btnClose", LangText(txt::LegClose), grpPos);
    grid->addWidget(btnReverse, row, 0);
    grid->addWidget(btnClose, row, 1);
}
