// The registry of open MDI children: the list every fan-out walks.
//
// Order: most recently activated first (index 0 is the window on top), as
// the stacking order of the MDI client. A new child comes first; activating
// a child moves it to the front. A child stays listed, with Closing() true,
// from its close until it is deleted, which happens only once the event loop
// is back; so indices do not shift under a walk whose entry points close
// windows. A walk that may activate windows iterates MdiChildren(), a copy.
//
// The class test is exact (IsExactly in Form.h): a window of a derived class
// never matches its base class.
#pragma once

#include <QPointer>

#include <cstdint>
#include <vector>

namespace qm::gui {

class Form;

int MdiChildCount();
// nullptr outside 0 .. MdiChildCount() - 1.
Form* MdiChildAt(int index);
// A copy of the list, in registry order; entries turn null when deleted.
std::vector<QPointer<Form>> MdiChildren();
// First listed child of exactly the class `windowClass` that is not
// closing, or nullptr.
Form* FindMdiChild(const QMetaObject& windowClass);
template <class W> W* FindMdiChild()
{
    return static_cast<W*>(FindMdiChild(W::staticMetaObject));
}

namespace detail {
// Called by Form only.
void RegisterChild(Form* form);
void UnregisterChild(Form* form);
void ChildActivated(Form* form);
} // namespace detail

} // namespace qm::gui
