/*
 * Builds the confirmation and approval questions for an order or spread order, shows them through
 * ReplyMsgHost and turns the pop-up's result into a go or no-go. The plain confirmations first
 * consult WindowOptions.OrderConfirm, then go through AskConfirmation to AskYesNoBySide. The
 * approval question calls the host directly and does not depend on that option. Closing a pop-up
 * never lets a request through.
 */
#include "orders/Orderconfirm.h"

#include <string>

#include "core/Commondata.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "core/Textids.h"

namespace {

// Results of ShowYesNo; a value other than these two counts as a closed question.
constexpr int32_t kYes = 6;
constexpr int32_t kNo = 7;

// The first `limit` bytes of a text: each part of a question has a bound.
std::string_view Cut(std::string_view text, size_t limit)
{
    // The result is a view into the caller's text. When a temporary string is passed, the view has
    // to be used within the same full expression.
    return text.substr(0, limit);
}

// "<request type> Confirm", the confirmation's caption.
std::string ConfirmCaption(uint8_t requestType)
{
    return std::string(Cut(RequestTypeText(requestType), 100)) +
           std::string(Cut(GetLangText(txt::Confirm), 100));
}

// `head` over the details, asked under `caption` on the side's colour; true on Yes.
bool AskConfirmation(std::string_view caption, std::string_view head, std::string_view details, char side)
{
    const std::string text = std::string(head) + "\n\n" + std::string(details);
    int answer = 0;
    // The return value can be ignored: answer is 1 on Yes alone, so No and a closed question both
    // give false.
    AskYesNoBySide(text, caption, side, &answer);
    return answer == 1;
}

} // namespace

int AskYesNoBySide(std::string_view text, std::string_view caption, char side, int* answer)
{
    *answer = 0;
    const int32_t result =
        ReplyMsgHost->ShowYesNo(TReplyPopup::Question, text, caption, ReplySideColour(side));
    if (result == kYes)
        *answer = 1;
    return result == kYes || result == kNo ? 0 : -1;
}

bool ConfirmRequest(uint8_t requestType, const char* account, const TAccOrder& order)
{
    // With the option off the right side is not evaluated, so there is no sound and no pop-up
    // either.
    return !WindowOptions.OrderConfirm || ConfirmRequestDialog(requestType, account, order);
}

bool ConfirmRequestDialog(uint8_t requestType, const char* account, const TAccOrder& order)
{
    PlayEventSound(sndConfirm);
    const std::string caption = ConfirmCaption(requestType);
    return AskConfirmation(caption, Cut(caption, 100), Cut(FormatOrderDetails(account, order), 1000),
                           order.BuySell);
}

bool ConfirmApprovalRequest(uint8_t, const char* account, const TAccOrder& order, const char* note)
{
    PlayEventSound(sndConfirm);
    // A null note counts as empty, and the question then starts with the "!".
    std::string question = std::string(Cut(note ? note : "", 1000)) + "!\n";
    question += Cut(GetLangText(txt::RequestApproval), 100);
    if (HasRight(Right::ApprovalRequeue) && HasRight(Right::OrderApproval))
        question += Cut(GetLangText(txt::IfEnoughApprovalAmountOrder), 100);
    const std::string text = std::string(Cut(question, 1000)) + "\n\n" +
                             std::string(Cut(FormatOrderDetails(account, order), 1000));
    return ReplyMsgHost->ShowYesNo(TReplyPopup::Approval, text, GetLangText(txt::WaitApproval),
                                   ReplySideColour(order.BuySell)) == kYes;
}

bool ConfirmRequestCustom(uint8_t requestType, const TSpreadOrder& order)
{
    return !WindowOptions.OrderConfirm || ConfirmSpreadRequest(requestType, order);
}

bool ConfirmSpreadRequest(uint8_t requestType, const TSpreadOrder& order)
{
    PlayEventSound(sndConfirm);
    const std::string caption = ConfirmCaption(requestType);
    // Side '0' is a buy and any other value is treated as a sell; this only picks the colour.
    return AskConfirmation(caption, Cut(caption, 200), Cut(FormatSpreadOrderDetails(order), 3000),
                           order.side == '0' ? 'B' : 'S');
}
