// The message host of the tests: what the program tells the user (status
// texts, pop-ups, message boxes, yes/no questions) is recorded in its order
// into one list, each kind asked for as its text or as "caption: text", and
// boxes and questions get `answer`.
#pragma once

#include <string>
#include <vector>

#include "core/Commonio.h"

namespace qm::test {

class RecordingIo final : public TCommonioHost {
  public:
    enum Kinds : unsigned { kStatus = 1, kPopups = 2, kBoxes = 4, kQuestions = 8 };
    enum class Caption { Left, Kept };

    RecordingIo(std::vector<std::string>& said, unsigned kinds, Caption caption = Caption::Left)
        : said_(said), kinds_(kinds), caption_(caption)
    {
    }

    void StatusText(const std::string& text) override { Record(kStatus, text, {}); }
    void QueuePopup(const std::string& text, const std::string& caption) override
    {
        Record(kPopups, text, caption);
    }
    int MessageBox(const std::string& text, const std::string& caption, int) override
    {
        Record(kBoxes, text, caption);
        return answer;
    }
    int AskYesNoPopup(const std::string& text, const std::string& caption) override
    {
        Record(kQuestions, text, caption);
        return answer;
    }

    int answer = kIdYes;

  private:
    void Record(Kinds kind, const std::string& text, const std::string& caption)
    {
        if (kinds_ & kind)
            said_.push_back(caption_ == Caption::Kept && kind != kStatus ? caption + ": " + text : text);
    }

    std::vector<std::string>& said_;
    unsigned kinds_;
    Caption caption_;
};

} // namespace qm::test
