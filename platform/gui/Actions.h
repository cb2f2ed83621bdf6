// A form's action list: named commands with a 16-bit shortcut (key code |
// scShift | scCtrl | scAlt), an Enabled flag and what they execute. The
// form offers every key to its list before its own key-down handler; an
// enabled action whose shortcut matches takes the key and nothing else
// sees it, a disabled one lets it travel on.
#pragma once

#include "platform/gui/Convert.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qm::gui {

class Action {
  public:
    Action(std::string name, std::function<void()> execute)
        : name_(std::move(name)), execute_(std::move(execute))
    {
    }
    const std::string& Name() const { return name_; }
    uint16_t ShortCut() const { return shortcut_; }
    void SetShortCut(uint16_t shortcut) { shortcut_ = shortcut; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    // Runs the action when it is enabled; false otherwise.
    bool Execute();

  private:
    std::string name_;
    std::function<void()> execute_;
    uint16_t shortcut_ = 0;
    bool enabled_ = true;
};

class ActionList {
  public:
    Action& Add(const std::string& name, std::function<void()> execute);
    // Null for a name not in the list.
    Action* Find(const std::string& name);
    // The first enabled action with the key's shortcut runs and takes the key.
    bool Offer(const KeyCode& key);
    size_t Count() const { return actions_.size(); }

  private:
    std::vector<std::unique_ptr<Action>> actions_;
};

} // namespace qm::gui
