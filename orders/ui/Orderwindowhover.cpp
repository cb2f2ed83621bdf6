/*
 * Raises an inactive order window when the mouse moves over it and reports the movement to
 * IdleTime. One event filter serves all the given widgets. It is a child of the window, so Qt
 * deletes it together with the form its reference points to.
 */
#include "orders/ui/Orderwindowhover.h"

#include "core/Commondata.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "platform/gui/Form.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

bool OrderWindowActive(const qm::gui::Form& window)
{
    // Inside an MDI area isActiveWindow() answers for the whole top-level window, so the area
    // itself is asked which subwindow is active.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window.Frame()); sub != nullptr && sub->mdiArea() != nullptr)
        return sub->mdiArea()->activeSubWindow() == sub;
    return window.isActiveWindow();
}

class TOrderWindowHover : public QObject {
  public:
    explicit TOrderWindowHover(qm::gui::Form& window) : QObject(&window), window_(window) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseMove) {
            if (!OrderWindowActive(window_) && WindowOptions.CursorActivateOrderBox &&
                !HasRight(Right::Administrator))
                window_.BringToFront();
            IdleTime.NoteAction();
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    qm::gui::Form& window_;
};

} // namespace

void WatchOrderWindowHover(qm::gui::Form& window, std::initializer_list<QWidget*> areas)
{
    auto* hover = new TOrderWindowHover(window);
    for (QWidget* area : areas) {
        // Without tracking, Qt sends move events only while a mouse button is held down.
        area->setMouseTracking(true);
        area->installEventFilter(hover);
    }
}
