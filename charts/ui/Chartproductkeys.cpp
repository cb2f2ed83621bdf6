#include "charts/ui/Chartproductkeys.h"

#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QLineEdit>

TChartProductKeys::TChartProductKeys(QLineEdit& productBox, QLineEdit& cursorBox,
                                     std::function<void(const std::string&)> onCursorTyped)
    : QObject(&productBox), productBox_(productBox), cursorBox_(cursorBox),
      onCursorTyped_(std::move(onCursorTyped))
{
    productBox_.installEventFilter(this);
    cursorBox_.installEventFilter(this);
}

bool TChartProductKeys::StartsACode(int key)
{
    // Keypad digits arrive as the digit keys with the keypad modifier.
    return (key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9);
}

bool TChartProductKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &productBox_) {
        // A click into the focused box selects the whole code, so the next
        // letter starts a new one.
        if (event->type() == QEvent::MouseButtonRelease && productBox_.hasFocus())
            productBox_.selectAll();
        else if (event->type() == QEvent::KeyPress)
            return ProductBoxKey(static_cast<QKeyEvent*>(event)->key());
    } else if (watched == &cursorBox_ && event->type() == QEvent::KeyPress) {
        return CursorBoxKey(static_cast<QKeyEvent*>(event)->key());
    }
    return QObject::eventFilter(watched, event);
}

// While the whole code is selected only a key that starts a new code gets
// through: an arrow or Backspace would otherwise edit a code the user
// means to replace.
bool TChartProductKeys::ProductBoxKey(int key) const
{
    const bool wholeTextSelected = productBox_.selectedText() == productBox_.text();
    return wholeTextSelected && !StartsACode(key);
}

// A code typed on the chart starts in the product box, which takes the
// focus for the rest of it.
bool TChartProductKeys::CursorBoxKey(int key)
{
    if (!StartsACode(key))
        return false;
    productBox_.setText(QChar(key));
    productBox_.setFocus();
    if (onCursorTyped_)
        onCursorTyped_(productBox_.text().toStdString());
    return true;
}
