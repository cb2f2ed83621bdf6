// The cut-margin (automatic liquidation) process. While the Auto Liquidation
// window has it started and the trade link is logged in, it takes the
// accounts of margin-call list 0 one by one: makes each the current account,
// locks the client out of trading, deletes the account's working orders,
// closes the non-option positions of each matching rule's instrument from the
// nearest expiry on, as many lots as cover the margin shortfall, waits until
// the request queue is empty and gives the client back the control level it
// had. Every step is written to the window's log (the seam CutMarginLog).
// A second check reports every margin update that falls below a rule.
//
// The client's level is read once, at the first lock of an account, and is
// given back also when the account is skipped after the lock, so an account
// never stays locked by the process and a re-switch never re-reads a locked
// level as the client's own.
#pragma once

#include <cstdint>
#include <memory>

#include "dealer/Accmgndata.h"
#include "links/Mccdata.h"

// The process's rules, margin classes, accounts and products to close (each
// null before AccMgnInit and after AccMgnFree), the settings the Auto
// Liquidation window writes and the step the process stands at.
struct TCutMarginProcess {
    std::unique_ptr<TCMRuleList> rules;
    std::unique_ptr<TCMClassList> classes;
    std::unique_ptr<TCMAccList> accounts;
    std::unique_ptr<TCutProdList> products;
    bool started = false;
    int32_t mode = 0;    // 0 Asked, 1 Auto, 2 Test
    int32_t toLevel = 0; // 0: to 100 %; 1: to the rule's CutLevel

    struct Step {
        int state = 0; // 0: load the process list; 1: processing
        int32_t index = 0;
        bool justSwitched = false;
        int64_t waitUntil = 0;
    };
    Step step;
};

// The one process of the program.
TCutMarginProcess& CutMargin();

// hhmm times: from < to: from <= time < to; from > to (over midnight):
// time >= from or time < to; from == to: always.
bool InTimeRange(int32_t time, int32_t from, int32_t to);

// Logs the first rule that wants the account cut; never feeds the process.
void CutMarginCheck(const TAccMgnData& record);
// One step of the process, once per main poll step.
void CutMarginStep();
// One step of one account's state machine: -1 when the process is not
// started or has no entry at the index, 0 when the account needs more
// steps, 1 when it is done (finished or skipped).
int CutMarginProcessAcc(int32_t index);

// The lots of `marginValue` each that cover `shortfall` (rounded up, with a
// tolerance of 0.01), at most `net`; 0 without a shortfall. Worked out in
// double, so a huge shortfall cannot overflow the count.
int64_t CutLots(int64_t net, double shortfall, double marginValue);

// Back to loading the process list at the next step (start-up).
void ResetCutMarginProcess();

// The text of a process mode: "(Asked)", "(Auto)", "(Test)" or "".
const char* CutMarginModeText(int32_t mode);
