/*
 * Builds a status bar from labels that callers address by the index AddPanel returned; access by
 * index goes through Panel, so an index out of range reads as empty text and changes nothing.
 */
#include "platform/gui/Statusbar.h"

#include <QLabel>

namespace qm::gui {

StatusBar::StatusBar(QWidget* parent) : QStatusBar(parent)
{
    setSizeGripEnabled(false);
}

int StatusBar::AddPanel(int width)
{
    auto* panel = new QLabel(this);
    panel->setTextFormat(Qt::PlainText);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    if (width > 0)
        panel->setFixedWidth(width);
    // A fixed panel gets stretch 0, one of width 0 or less stretch 1, so the latter takes up the
    // space left over.
    addWidget(panel, width > 0 ? 0 : 1);
    panels_.push_back(panel);
    return PanelCount() - 1;
}

QLabel* StatusBar::Panel(int index) const
{
    return index >= 0 && index < PanelCount() ? panels_[static_cast<size_t>(index)] : nullptr;
}

void StatusBar::SetPanelText(int index, const QString& text)
{
    if (QLabel* panel = Panel(index))
        panel->setText(text);
}

QString StatusBar::PanelText(int index) const
{
    QLabel* panel = Panel(index);
    return panel ? panel->text() : QString();
}

void StatusBar::SetPanelWidth(int index, int width)
{
    if (QLabel* panel = Panel(index))
        panel->setFixedWidth(std::max(width, 0));
}

} // namespace qm::gui
