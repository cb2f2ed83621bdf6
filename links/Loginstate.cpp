#include "links/Loginstate.h"

uint8_t UserLoginStatus = kUserIdle;
uint8_t AccLoginStatus = kAccReleased;
bool AccessedAsAE = false;
uint8_t LinkLoginStatus[kLinkKindCount] = {};
uint8_t LoginRequest = 0;
int32_t SwitchSystemState = 0;
char LoginSystemId[101] = {};
