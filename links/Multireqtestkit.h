// The order queue's questions answered by functions: the tests' stand-in for
// the order windows and the order logic.
#pragma once

#include <cstdint>
#include <functional>

#include "base/seam/Seam.h"
#include "links/Multireq.h"

namespace qm::testing {

// Installed for its whole life; an empty function answers as the queue's
// defaults do (split Yes, approval declined, reason cancelled).
class OrderQueueAnswers final : public TOrderQueueQuestions, public TOrderApprovalQuestion {
  public:
    OrderQueueAnswers()
        : questionsToken_(OrderQueueQuestions.Install(*this)),
          approvalToken_(OrderApprovalQuestion.Install(*this))
    {
    }
    OrderQueueAnswers(const OrderQueueAnswers&) = delete;
    OrderQueueAnswers& operator=(const OrderQueueAnswers&) = delete;

    std::function<bool(const char* text, const char* caption)> askYesNo;
    std::function<bool(uint8_t requestType, const char* account, const TAccOrder& order, const char* note)>
        confirmApproval;
    std::function<bool(char (&reason)[1000])> askReason;

    bool AskYesNo(const char* text, const char* caption) override
    {
        return askYesNo ? askYesNo(text, caption) : TOrderQueueQuestions::AskYesNo(text, caption);
    }
    bool AskReason(char (&reason)[1000]) override
    {
        return askReason ? askReason(reason) : TOrderQueueQuestions::AskReason(reason);
    }
    bool Confirm(uint8_t requestType, const char* account, const TAccOrder& order, const char* note) override
    {
        return confirmApproval ? confirmApproval(requestType, account, order, note)
                               : TOrderApprovalQuestion::Confirm(requestType, account, order, note);
    }

  private:
    SeamToken questionsToken_;
    SeamToken approvalToken_;
};

} // namespace qm::testing
