// The short texts the user sees for every answer of the trade server and
// every done trade, and the order details the confirmations show (they are
// asked by orders/Orderconfirm.h): pop-ups and event sounds. The texts are
// built here in the current language; showing them, asking the questions
// and playing sounds is left to the shell through TReplyMsgHost.
#pragma once

#include "core/Langtext.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "base/seam/Seam.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "links/Clientacc.h"

// The pop-up windows the questions go to.
enum class TReplyPopup : uint8_t { Question, Approval, Challenge, MainWindow };

constexpr int32_t kColourBlack = 0;

// The shell shows the texts and plays the sounds. By default nothing is
// shown or played, every question counts as closed, sides are black and
// nobody is logged in.
class TReplyMsgHost {
  public:
    virtual ~TReplyMsgHost() = default;

    // The main pop-up's queue: text, caption, colour, language (-1 as it
    // stands) and the server message number to acknowledge (0 none).
    virtual void QueueMessage(std::string_view /*text*/, std::string_view /*caption*/, int32_t /*colour*/,
                              int32_t /*language*/, int32_t /*messageNo*/)
    {
    }
    // A modal Yes/No on one of the pop-ups: 6 Yes, 7 No, anything else closed.
    virtual int32_t ShowYesNo(TReplyPopup /*popup*/, std::string_view /*text*/, std::string_view /*caption*/,
                              int32_t /*colour*/)
    {
        return 0;
    }
    // The desktop's colour of a side ('B' bid, 'S' ask).
    virtual int32_t SideColour(char /*side*/) { return kColourBlack; }
    virtual void PlaySound(TSoundIndex /*sound*/) {}
    virtual std::string CurrentUserId() { return {}; }
    // A general message of the message list (type, text).
    virtual void AddGeneralMessage(int16_t /*type*/, std::string_view /*text*/) {}
};
inline qm::Seam<TReplyMsgHost> ReplyMsgHost{"ReplyMsgHost"};

// The colour of a pop-up about a side: the desktop's for 'B' and 'S', else black.
int32_t ReplySideColour(char side);

// Plays the sound when its switch is on; the player decides whether the wave file exists.
void PlayEventSound(TSoundIndex sound);

// A spread order of the futures gateway, as its confirmation shows it.
struct TSpreadOrder {
    char leg1Account[17];
    char leg2Account[17];
    char side; // '0' buy, '1' sell
    double priceDiff;
    uint8_t orderFirst; // 1 leg 1 first, 2 leg 2 first
    char leg1Code[17];
    char leg2Code[17];
    int32_t leg1Qty;
    int32_t leg2Qty;
};

// A price alert as its hit message reads it: levels 0 are not set.
struct TPriceAlert {
    char productCode[17];
    int32_t upper;
    int32_t lower;
    uint8_t priceKind; // 0 last, 1 bid, 2 ask, 3 last quantity
};

void QueueReplyPopup(std::string_view text, char side);
void QueueGeneralMsgPopup(std::string_view text, int32_t messageNo);
// A text of the server, in the server's language, shown in the current one.
void QueueServerTextPopup(const char* text);

std::string FormatOrderDetails(const char* account, const TAccOrder& order);
void ShowReplyOk(std::string_view typeText, std::string_view details, char side);
void ShowServerError(std::string_view typeText, int32_t code, std::string_view serverText, char side);

std::string FormatSpreadOrderDetails(const TSpreadOrder& order);
// The hit message of a price alert at `price`, queued after the confirm sound; the text shown.
std::string ShowPriceAlertMessage(const TPriceAlert& alert, int32_t price);

void ShowOrderReply(uint8_t requestType, const char* account, const TAccOrder& order, int32_t code,
                    const char* serverText);
void ShowTradeReplyPopup(const char* account, const TAccOrder& order, bool ownAccount);
void PlayTradeSound(const TAccOrder& order);

// The replies of the account commands; with code 0 the success text, else the server's error.
void ShowAmountReply(TextId typeTextId, const char* account, double amount, int32_t code,
                     const char* serverText);
void ShowPswChangeReply(int32_t code, const char* serverText);
void ShowAccControlReply(const char* account, int32_t code, const char* serverText);
// Trade actions: add (21), change (22), reject (23), reallocate (24); other types show nothing.
void ShowTradeActionReply(uint8_t type, const char* account, const TAccOrder& order, int64_t tradeNo,
                          int32_t code, const char* serverText);
void ShowReallocTradeReply(const char* account, const TAccOrder& order, int64_t tradeNo, const char* target,
                           int32_t code, const char* serverText);
void ShowPosChangeReply(const char* account, char side, int32_t code, const char* serverText);
// Cash in/out: kind 1 amount, 2 unpresented cheque, 4 client withdrawal.
struct TCashChange {
    char side;
    char currency[4];
    int32_t kind;
    double amount;
    double unpresented;
    double withdrawal;
};
void ShowCashChangeReply(const char* account, const TCashChange& change, int32_t code,
                         const char* serverText);
// An approval action: kind 'O' an order, 'C' cash, 'U' an unpresented cheque.
void ShowApprovalActionReply(uint8_t requestType, char kind, const char* account, const TAccOrder& order,
                             const TCashChange& cash, int32_t code, const char* serverText);
