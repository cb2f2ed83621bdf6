// The trade server's answers to the session requests: the user login reply
// (time window, reply proof, redirects and the steps of a successful login),
// logout of the user and of the other links, and the current account's
// access and release.
#pragma once

#include <cstdint>

#include "base/seam/Installation.h"

struct TUserLoginResult;
struct TAccAccessResult;

// Whether an account was accessed in this session (the account lists exist).
extern bool AccountLoaded;

// Saves the desktop, sends the logout and closes the other links and the
// windows. The send result of the logout (0 when none was due).
int32_t UserLogout();
// The logout of a server switch: the other links and windows stay.
int32_t UserLogoutQuiet();
// Upper-cases the account (16 characters, in place) and asks for access.
[[nodiscard]] int32_t SendAccAccessReq(char* account, int8_t flag, int32_t value);
[[nodiscard]] int32_t SendAccReleaseReq();

void OnUserLoginResult(TUserLoginResult& result);
void OnUserLogoutResult(int32_t code, const char* text);
void OnAccAccessResult(const TAccAccessResult& result);
void OnAccReleaseResult(int32_t code, const char* text);

// The approval lists an approver's login asks the trade server for are the
// logged-in user's.
void InstallApprovalListRequest(qm::Installation& program);
