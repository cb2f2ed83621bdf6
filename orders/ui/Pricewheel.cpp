/*
 * Catches wheel events for a form and its child controls with one shared filter, owned by the
 * form, and hands the direction of a turn to the caller's step function.
 */
#include "orders/ui/Pricewheel.h"

#include "core/Options.h"
#include "orders/Orderchecks.h"
#include "platform/gui/Guard.h"

#include <QEvent>
#include <QWheelEvent>
#include <QWidget>

namespace {

class TPriceWheel : public QObject {
  public:
    TPriceWheel(QWidget& form, std::function<void(int32_t)> step) : QObject(&form), step_(std::move(step)) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Wheel)
            return QObject::eventFilter(watched, event);
        // A purely horizontal turn has a y delta of 0: it makes no step but is still swallowed by
        // the return below.
        const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        if (WindowOptions.EnablePriceWheel && delta != 0)
            qm::gui::RunGuarded([&] { step_(delta > 0 ? kStepUp : kStepDown); });
        return true;
    }

  private:
    std::function<void(int32_t)> step_;
};

} // namespace

void WatchPriceWheel(QWidget& form, std::function<void(int32_t direction)> step)
{
    auto* wheel = new TPriceWheel(form, std::move(step));
    form.installEventFilter(wheel);
    // findChildren searches all levels, so controls nested inside other controls are covered too.
    for (QWidget* control : form.findChildren<QWidget*>())
        control->installEventFilter(wheel);
}
