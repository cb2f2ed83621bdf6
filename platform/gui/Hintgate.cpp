/*
 * Wraps a control in a parent widget that answers size queries from it and keeps a snapshot of its
 * hints, limits and policy. A layout request from the control takes a new snapshot, and only a
 * difference is copied to the gate and passed on. Geometry goes the other way, from gate to
 * control.
 */
#include "platform/gui/Hintgate.h"

#include <QEvent>
#include <QLabel>
#include <QMovie>
#include <QPicture>

#include <algorithm>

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
    // Filtering starts only now, so the visibility changes above are not mirrored back to the
    // gate.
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

HintGate::Hints HintGate::HintsNow()
{
    const auto [size, least] = SizeHints();
    return {size,
            least,
            control_->minimumSize(),
            control_->maximumSize(),
            control_->sizePolicy(),
            control_->hasHeightForWidth()};
}

HintGate::LabelLook HintGate::LookOf(const QLabel& label)
{
    return {label.font(),
            label.contentsMargins(),
            label.maximumSize(),
            label.sizePolicy(),
            label.margin(),
            label.indent(),
            static_cast<int>(label.alignment()),
            static_cast<int>(label.textFormat()),
            static_cast<int>(label.layoutDirection()),
            label.wordWrap(),
            !label.pixmap().isNull() || !label.picture().isNull() || label.movie() != nullptr,
            label.buddy() != nullptr};
}

std::pair<QSize, QSize> HintGate::SizeHints()
{
    const auto* label = qobject_cast<const QLabel*>(control_);
    if (!label)
        return {control_->sizeHint(), control_->minimumSizeHint()};
    // Sizes kept for another look no longer hold. Resetting the count is enough to drop them, as
    // the search below stops at knownCount_.
    if (const LabelLook look = LookOf(*label); look != knownLook_) {
        knownLook_ = look;
        knownCount_ = 0;
        nextKnown_ = 0;
    }
    const QString text = label->text();
    for (std::size_t i = 0; i < knownCount_; ++i)
        if (known_[i].text == text)
            return {known_[i].size, known_[i].least};
    // The slots are reused in turn: after 16 different texts nextKnown_ is back at 0, so the 17th
    // replaces the first.
    KnownHints& entry = known_[nextKnown_];
    nextKnown_ = (nextKnown_ + 1) % kKnownTexts;
    knownCount_ = std::min(knownCount_ + 1, kKnownTexts);
    entry = {text, label->sizeHint(), label->minimumSizeHint()};
    return {entry.size, entry.least};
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
        // Needed when only a size hint changed: Follow copies just the policy and limits, which
        // would then tell the parent's layout nothing.
        updateGeometry();
    }
    return true;
}

bool HintGate::eventFilter(QObject* watched, QEvent* event)
{
    // The ToParent events report the control's own show or hide, not one caused by an ancestor, so
    // hiding the gate does not come back here.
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
