// The message host of the window tests: the texts of every message box and
// pop-up are recorded in their order, and boxes are answered Yes.
#pragma once

#include <string>
#include <vector>

#include "core/Commonio.h"

namespace qm::test {

class MessageRecorder final : public TCommonioHost {
  public:
    explicit MessageRecorder(std::vector<std::string>& messages) : messages_(messages) {}
    void QueuePopup(const std::string& text, const std::string&) override { messages_.push_back(text); }
    int MessageBox(const std::string& text, const std::string&, int) override
    {
        messages_.push_back(text);
        return kIdYes;
    }

  private:
    std::vector<std::string>& messages_;
};

} // namespace qm::test
