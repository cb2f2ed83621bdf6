// The account box of the order entry forms: a dealer's saved accounts with
// the broker's account mask, and what a typed account number becomes when
// the user leaves the box.
#pragma once

#include <string>

class QComboBox;

// Reads the account mask and the saved account list of the user's settings
// into the box; the typed text stays.
void LoadSavedAccounts(QComboBox* box);
// The typed account as it is sent: an equal item of the list as it stands,
// else its account mapping, else the masked number.
std::string NormalizedAccountText(const QComboBox* box);
