// What the trade server's service pushes leave for the windows to read.
#pragma once

#include <cstdint>

// The market state of the last market-status push (3131); the market control
// window shows and polls it. 0 until the server sends one.
extern uint8_t MarketState;
// The access-control level of the last account-control push (3129), and
// whether one came.
extern uint8_t AccessControlLevel;
extern bool AccessControlKnown;
