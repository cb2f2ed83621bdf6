/*
 * Builds the parts shared by the relay's two control windows: each helper creates its widgets
 * under a Qt parent, which then owns them, and hands the pointers back to the calling window.
 */
#include "api/ui/Relaycontrols.h"

#include "platform/gui/Statusbar.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

qm::gui::FormOptions RelayControlStyle()
{
    using namespace qm::gui;
    return {.style = FormStyle::StayOnTop,
            .border = BorderStyle::Single,
            .position = FormPosition::MainFormCenter};
}

void AddRelayEdit(QGridLayout* grid, int row, QLabel*& label, QLineEdit*& edit, const char* name,
                  int maxLength, int columns)
{
    // The grid must already be installed on its group box, because that widget becomes the parent
    // of the label and the edit.
    QWidget* group = grid->parentWidget();
    label = new QLabel(group);
    edit = new QLineEdit(group);
    edit->setObjectName(name);
    edit->setMaxLength(maxLength);
    label->setBuddy(edit);
    grid->addWidget(label, row, 0);
    grid->addWidget(edit, row, 1, 1, columns);
}

void AddRelayButtons(QWidget* owner, QVBoxLayout* layout, TRelayButtons left, TRelayButtons right)
{
    auto* row = new QHBoxLayout;
    const auto add = [&](TRelayButtons buttons) {
        // Each pair carries the address of a caller's pointer, so the new button is stored
        // straight into the window's member.
        for (const auto& [button, name] : buttons) {
            *button = new QPushButton(owner);
            (*button)->setObjectName(name);
            row->addWidget(*button);
        }
    };
    add(left);
    row->addStretch();
    add(right);
    layout->addLayout(row);
}

qm::gui::StatusBar* AddRelayStatusBar(QVBoxLayout* layout)
{
    auto* bar = new qm::gui::StatusBar(layout->parentWidget());
    bar->AddPanel(0);
    layout->addWidget(bar);
    return bar;
}
