/*
 * Keeps a row of small tool buttons, addressed by the index Add returns. Clicks from the user or
 * from code take the same path to OnClick, and the other calls pass through Button, so an unknown
 * index does nothing or reads as false.
 */
#include "platform/gui/Captionbtns.h"

#include "platform/gui/Guard.h"

#include <QColor>
#include <QHBoxLayout>
#include <QToolButton>

namespace qm::gui {

CaptionButtons::CaptionButtons(QWidget* parent) : QWidget(parent), layout_(new QHBoxLayout(this))
{
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(1);
    // The stretch comes before the buttons and pushes them to the right.
    layout_->addStretch(1);
}

int CaptionButtons::Add(const QString& sign, const QString& hint, bool pressButton)
{
    auto* button = new QToolButton(this);
    button->setText(sign);
    button->setToolTip(hint);
    button->setCheckable(pressButton);
    button->setAutoRaise(true);
    button->setFixedSize(18, 16);
    // Taken before the button is stored, so it equals its position in buttons_.
    const int index = Count();
    connect(button, &QToolButton::clicked, this, [this, index, button] {
        if (OnClick)
            RunGuarded([&] { OnClick(index, button->isChecked()); });
    });
    layout_->addWidget(button);
    buttons_.push_back(button);
    return index;
}

QToolButton* CaptionButtons::Button(int index) const
{
    return index >= 0 && index < Count() ? buttons_[static_cast<size_t>(index)] : nullptr;
}

void CaptionButtons::SetVisible(int index, bool visible)
{
    if (QToolButton* button = Button(index))
        button->setVisible(visible);
}

bool CaptionButtons::IsVisible(int index) const
{
    QToolButton* button = Button(index);
    // A button whose window is not yet shown is not visible to Qt, so the test is whether it was
    // hidden itself.
    return button && !button->isHidden();
}

void CaptionButtons::SetHint(int index, const QString& hint)
{
    if (QToolButton* button = Button(index))
        button->setToolTip(hint);
}

void CaptionButtons::SetDown(int index, bool down)
{
    if (QToolButton* button = Button(index); button && button->isCheckable())
        button->setChecked(down);
}

bool CaptionButtons::IsDown(int index) const
{
    QToolButton* button = Button(index);
    return button && button->isChecked();
}

void CaptionButtons::SetColor(int index, const QColor& color)
{
    // Light backgrounds get black text, others white: white has lightness 255 and takes black.
    if (QToolButton* button = Button(index))
        button->setStyleSheet(QStringLiteral("QToolButton { background-color: %1; color: %2; }")
                                  .arg(color.name(), color.lightness() > 140 ? QStringLiteral("black")
                                                                             : QStringLiteral("white")));
}

void CaptionButtons::Click(int index)
{
    if (QToolButton* button = Button(index))
        button->click();
}

} // namespace qm::gui
