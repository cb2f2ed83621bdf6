/*
 * Runs named commands, either directly or through a shortcut. The list owns its actions by
 * pointer, so references from Add stay valid as it grows.
 */
#include "platform/gui/Actions.h"

namespace qm::gui {

bool Action::Execute()
{
    if (!enabled_)
        return false;
    if (execute_)
        execute_();
    return true;
}

Action& ActionList::Add(const std::string& name, std::function<void()> execute)
{
    actions_.push_back(std::make_unique<Action>(name, std::move(execute)));
    return *actions_.back();
}

Action* ActionList::Find(const std::string& name)
{
    for (const auto& action : actions_)
        if (action->Name() == name)
            return action.get();
    return nullptr;
}

bool ActionList::Offer(const KeyCode& key)
{
    const uint16_t shortcut = key.Shortcut();
    // Zero is also the shortcut of an action never given one, so such a key would otherwise run
    // it.
    if (shortcut == 0)
        return false;
    for (const auto& action : actions_)
        if (action->ShortCut() == shortcut && action->Enabled())
            return action->Execute();
    return false;
}

} // namespace qm::gui
