/*
 * Shows one shared quick ticket beside an existing ticket, and turns its closing into hiding so
 * that the same form can be shown again.
 */
#include "orders/ui/Neworderentryforhotkey.h"

#include "platform/gui/Captionbtns.h"
#include "shell/ui/Sharedwindows.h"

using namespace qm::gui;

namespace {

constexpr int kQuickModeTopGap = 48;
constexpr int kQuickModeLeftGap = 1;

} // namespace

TfrmNewOrderEntry1::TfrmNewOrderEntry1(QWidget* owner) : TfrmNewOrderEntry(owner, FormStyle::StayOnTop)
{
    setObjectName(QStringLiteral("frmNewOrderEntry1"));
    UpdateCaption();
}

void TfrmNewOrderEntry1::Register()
{
    AnswerAsAdvanceOrderTicket<TfrmNewOrderEntry1>();
}

void TfrmNewOrderEntry1::FormShow()
{
    captionButtons->SetVisible(kQuickModeButton, false);
}

void TfrmNewOrderEntry1::FormClose(CloseAction& action)
{
    // The base handler may write the action too, so Hide is set after it and wins.
    TfrmNewOrderEntry::FormClose(action);
    action = CloseAction::Hide;
}

void ShowQuickModeBox(const Form& ticket)
{
    auto* quick = static_cast<TfrmNewOrderEntry1*>(qm::wm::SharedWindow(kHotKeyOrderTicket));
    if (!quick)
        return;
    const QWidget* main = MainForm();
    // With no main window the offset is 0. A ticket top of 100 in a main window at y 30 gives 100
    // + 30 + 48 = 178.
    const QPoint origin = main ? main->geometry().topLeft() : QPoint();
    quick->SetTop(ticket.Top() + origin.y() + kQuickModeTopGap);
    quick->SetLeft(ticket.Left() + origin.x() + kQuickModeLeftGap);
    quick->InitWindow();
    quick->Show();
}
