#include "platform/gui/Hintgate.h"

#include <QEvent>

namespace qm::gui {

HintGate::HintGate(QWidget* control) : QWidget(control->parentWidget()), control_(control)
{
    setObjectName(control->objectName() + "Gate");
    // A new child is hidden until its window shows; only a hide() keeps it so.
    const bool hidden = control->isHidden() && control->testAttribute(Qt::WA_WState_ExplicitShowHide);
    control->setParent(this); // which hides it
    control->move(0, 0);
    control->setVisible(!hidden);
    setVisible(!hidden);
    control->installEventFilter(this);
    shown_ = HintsNow();
    Follow(shown_);
}

QSize HintGate::sizeHint() const
{
    return control_->sizeHint();
}

QSize HintGate::minimumSizeHint() const
{
    return control_->minimumSizeHint();
}

bool HintGate::hasHeightForWidth() const
{
    return control_->hasHeightForWidth();
}

int HintGate::heightForWidth(int width) const
{
    return control_->heightForWidth(width);
}

HintGate::Hints HintGate::HintsNow() const
{
    return {control_->sizeHint(),    control_->minimumSizeHint(), control_->minimumSize(),
            control_->maximumSize(), control_->sizePolicy(),      control_->hasHeightForWidth()};
}

void HintGate::Follow(const Hints& hints)
{
    setSizePolicy(hints.policy);
    setMinimumSize(hints.minimum);
    setMaximumSize(hints.maximum);
}

bool HintGate::event(QEvent* event)
{
    // The control asks here for a layout; the gate has none of its own.
    if (event->type() != QEvent::LayoutRequest)
        return QWidget::event(event);
    const Hints now = HintsNow();
    if (now != shown_) {
        shown_ = now;
        Follow(now);
        updateGeometry();
    }
    return true;
}

bool HintGate::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == control_ && event->type() == QEvent::HideToParent)
        hide();
    else if (watched == control_ && event->type() == QEvent::ShowToParent)
        show();
    return QWidget::eventFilter(watched, event);
}

void HintGate::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    control_->setGeometry(rect());
}

} // namespace qm::gui
