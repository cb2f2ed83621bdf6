/*
 * Keeps the registered windows in one function-local list, the most recently activated first;
 * registration, activation and removal change it, and lookups read it from the front.
 */
#include "platform/gui/Registry.h"

#include "platform/gui/Form.h"

#include <algorithm>

namespace qm::gui {
namespace {

std::vector<Form*>& Children()
{
    static std::vector<Form*> children;
    return children;
}

} // namespace

int MdiChildCount()
{
    return static_cast<int>(Children().size());
}

Form* MdiChildAt(int index)
{
    if (index < 0 || index >= MdiChildCount())
        return nullptr;
    return Children()[static_cast<size_t>(index)];
}

std::vector<QPointer<Form>> MdiChildren()
{
    return std::vector<QPointer<Form>>(Children().begin(), Children().end());
}

Form* FindMdiChild(const QMetaObject& windowClass)
{
    for (Form* form : Children())
        if (form->metaObject() == &windowClass && !form->Closing())
            return form;
    return nullptr;
}

namespace detail {

void RegisterChild(Form* form)
{
    Children().insert(Children().begin(), form);
}

void UnregisterChild(Form* form)
{
    std::erase(Children(), form);
}

void ChildActivated(Form* form)
{
    auto& children = Children();
    auto it = std::find(children.begin(), children.end(), form);
    // The rotation moves one entry and keeps the order of the others: with A, B, C listed,
    // activating C gives C, A, B; an unlisted form changes nothing.
    if (it != children.end())
        std::rotate(children.begin(), it, it + 1);
}

} // namespace detail
} // namespace qm::gui
