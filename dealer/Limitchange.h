// The four money limits an administrator changes on the current client
// account: what each kind shows and sends, the check of the new amount and
// the request. The dialog is dealer/ui/Limitchange.h. GUI thread.
#pragma once

#include <cstdint>
#include <string>

#include "core/Langtext.h"

struct TAccInfo;

struct TLimitKind {
    char letter = 0;     // 'C' credit granted, 'M' maximum margin, 'L' maximum loan limit, 'G' trading limit
    TextId title{};      // the dialog's caption and group caption
    bool unlimitedBox{}; // 0 stands for no limit: the dialog offers "Unlimited"
    const char* helpId = ""; // the web help page
};

// The kind of a letter; null for any other letter.
const TLimitKind* LimitKindOf(char letter);

// The kind's current limit in the account information: "#,##0.##", or
// "Unlimited" for 0 where 0 stands for no limit.
std::string ExistingLimitText(const TLimitKind& kind, const TAccInfo& info);

// txt::InvalidAmount when the new limit may not go, txt::NoText when it may:
// the text must not be empty, and where 0 stands for no limit a typed limit
// (Unlimited not checked) must be at least 1.
TextId LimitInputError(const TLimitKind& kind, const std::string& typed, bool unlimited);
// The limit sent: the typed amount (commas dropped), 0 for Unlimited.
double LimitValueOf(const TLimitKind& kind, const std::string& typed, bool unlimited);

// Sends the kind's request for the account (16 characters) with the
// session id. False, with the one message "not sent: trade link not
// connected" titled `caption`, when the link refuses it.
bool SendLimitChange(const TLimitKind& kind, const char* account, double value, const char* caption);
