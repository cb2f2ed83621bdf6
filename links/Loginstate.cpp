/*
 * Defines the session state the program shares; the zero-filled LinkLoginStatus starts each link
 * at Idle.
 */
#include "links/Loginstate.h"

UserStatus UserLoginStatus = UserStatus::Idle;
AccStatus AccLoginStatus = AccStatus::Released;
bool AccessedAsAE = false;
LinkStatus LinkLoginStatus[kLinkKindCount] = {};
uint8_t LoginRequest = 0;
SwitchState SwitchSystemState = SwitchState::None;
char LoginSystemId[101] = {};
