/*
 * Puts a tool-bar row with a hot-key button above the inherited order ticket and runs the button's
 * action through RunGuarded.
 */
#include "orders/ui/Newsinglewin.h"

#include "orders/ui/Hotkeydialogs.h"
#include "platform/gui/Guard.h"

#include <QBoxLayout>
#include <QPushButton>

TfrmNewSingleWin::TfrmNewSingleWin(QWidget* owner) : TfrmNewOrderEntry(owner)
{
    auto* toolbar = new QWidget(this);
    toolbar->setObjectName(QStringLiteral("tbTools"));
    auto* row = new QHBoxLayout(toolbar);
    row->setContentsMargins(0, 0, 0, 0);
    btnKeySettings = new QPushButton(QStringLiteral("ShortKey"), toolbar);
    btnKeySettings->setObjectName(QStringLiteral("btnKeySettings"));
    btnKeySettings->setFixedSize(60, 31);
    row->addWidget(btnKeySettings);
    row->addStretch();
    // The cast holds only while the base constructor installs a QBoxLayout; index 0 puts the bar
    // above everything the ticket has added.
    static_cast<QBoxLayout*>(layout())->insertWidget(0, toolbar);
    connect(btnKeySettings, &QPushButton::clicked, this,
            [this] { qm::gui::RunGuarded([this] { HotKeyDialogs->ExecuteHotKeySettings(HotKeys()); }); });
}
