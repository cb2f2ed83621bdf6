// The account-mapping file, that shows an account under another number, and
// the pay-out table of the option pay-out window. Both are files beside the
// program: "acmapping.csv" and "payout.csv", read from the program folder
// (never from the current folder, where anyone could leave one).
#pragma once

#include <cstdint>
#include <string>

struct TAcMapRec {
    char account[16];
    char mapped[16];
};
static_assert(sizeof(TAcMapRec) == 32);

struct TPayoutRec {
    char code[16];
    char code2[16];
    double value;
};
static_assert(sizeof(TPayoutRec) == 40);

constexpr int kAcMappingCapacity = 1000;
constexpr int kPayoutCapacity = 1000;

int InitAcMapping();
void FreeAcMapping();
// Empties the list and reads "acmapping.csv"; 0, or -1 when it cannot be opened.
int LoadAcMapping();
// 1 and the mapped number when the account is listed (case-insensitive);
// else 0 and the account itself. Written into 16 characters.
int MapAccountNo(char account_out[16], const char* account);

int InitPayout();
void FreePayout();
// Empties the list and reads "payout.csv"; 0, or -1 when it cannot be opened.
int LoadPayout();
int PayoutCount();
// The record whose first or second code equals `code`; null when none.
const TPayoutRec* FindPayout(const char* code);

namespace qm {

// The folder the two files are read from (with a trailing "/"); the program
// folder unless a test points elsewhere.
void SetAcMappingFolderForTesting(const std::string& folder);

} // namespace qm
