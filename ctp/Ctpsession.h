// The futures session after the login box started it: one byte of state,
// moved by the futures handlers and by the GUI thread's poll, walks the
// session through the trader login, the investor query and the statement's
// confirmation into the running state, where a paced cycle of queries
// (instruments, account, position details, orders, trades, then margin and
// commission rates one instrument at a time) fills the futures lists.
//
// States: 0 idle, 4 login sent, 5 logged in, 12 confirmation asked, 13
// statement not confirmed, 14 statement shown, 15 statement refused, 16
// confirmed, 17 running. GUI thread.
#pragma once

#include <string>

// One step of the session, from the data-change poll: by state, the query
// cycle, the drains (only while running; the statement's also while it is
// shown), the subscription flush once a second, and last, in every state,
// the spread engine's step.
void CtpSessionPoll();
bool CtpSessionReady();

// -4 while the query timer (2 s) is not due or for a step above 10; else the
// tick is taken and the step sent: 0 sent, -1 not sendable now, the API's
// negative codes, 1 or 2 when step 9 or 10 sent a margin or commission
// query. The statement's query (step 2) first waits 700 ms, without
// consuming the tick.
int CtpQueryStep(int step);
// The first queued instrument's margin rates asked for: 1 when sent (the
// entry leaves the queue), the send's failure with the entry kept, 0 when
// the queue is empty.
int CtpQueryNextMarginRate();
// The same for the commission rates; 2 when sent.
int CtpQueryNextCommissionRate();

// The futures main window's status line.
void ShowCtpStatus(const std::string& utf8);

// Ends the session: both API objects released (no callback runs after),
// the session's data and the rings emptied, the bridge unloaded. At the
// futures logout, the program's logout and a refused or abandoned login.
void CtpShutdown();
