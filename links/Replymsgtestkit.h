// A fixture that stands for the shell behind the reply texts and the order
// questions: it records every pop-up, question and sound, answers each
// question with `answer` and colours bids and asks apart.
#pragma once

#include "links/Tcctestkit.h" // first: it names ::testing inside qm

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/Options.h"
#include "links/Replymsg.h"

namespace qm::test {

struct ReplyPopup {
    std::string text;
    std::string caption;
    int32_t colour;
    int32_t messageNo;
};

struct Question {
    TReplyPopup popup;
    std::string text;
    std::string caption;
    int32_t colour;
};

constexpr int32_t kBidColour = 0x0000ff;
constexpr int32_t kAskColour = 0xff0000;

// The fixture is the shell: it records what the replies show, ask and play.
class ReplyMsg : public qm::test::AccountTest, public TReplyMsgHost {
  protected:
    qm::SeamToken replyMsgToken_;
    qm::SeamToken codemaskToken_;
    void SetUp() override
    {
        AccountTest::SetUp();
        Alerts = {};
        WindowOptions = {};
        replyMsgToken_ = ReplyMsgHost.Install(*this);
    }
    void TearDown() override
    {
        replyMsgToken_.Release();
        codemaskToken_.Release();
        Alerts = {};
        WindowOptions = {};
        AccountTest::TearDown();
    }
    static void AllSoundsOn()
    {
        Alerts.TradeSound = Alerts.AETradeSound = Alerts.InitiatorTradeSound = Alerts.ErrorSound = true;
        Alerts.ConfirmSound = Alerts.AcceptedSound = Alerts.ProfitSound = Alerts.LossSound = true;
    }

    void QueueMessage(std::string_view text, std::string_view caption, int32_t colour, int32_t,
                      int32_t messageNo) override
    {
        popups.push_back({std::string(text), std::string(caption), colour, messageNo});
    }
    int32_t ShowYesNo(TReplyPopup popup, std::string_view text, std::string_view caption,
                      int32_t colour) override
    {
        questions.push_back({popup, std::string(text), std::string(caption), colour});
        return answer;
    }
    int32_t SideColour(char side) override { return side == 'B' ? kBidColour : kAskColour; }
    void PlaySound(TSoundIndex sound) override { sounds.push_back(sound); }
    std::string CurrentUserId() override { return "DEALER1"; }
    void AddGeneralMessage(int16_t, std::string_view text) override { messages.emplace_back(text); }

    std::vector<ReplyPopup> popups;
    std::vector<Question> questions;
    std::vector<TSoundIndex> sounds;
    std::vector<std::string> messages;
    int32_t answer = 6;
};

} // namespace qm::test
