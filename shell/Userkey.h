// The user's settings key, named at each login from the user id and the
// trade server's certificate name, and the data folder made at start.
#pragma once

#include <string>
#include <string_view>

// The per-user key name "<user id>@<certificate name>" (user id of at most 16
// characters, name of at most 100). Both come from outside the program and
// are made plain key names, so a key is never split or oddly named.
std::string UserKeyName(std::string_view userId, std::string_view commonName);

// Names the user's settings key after a successful login (user id: a
// 16-character field), moving the settings of the older key that was named
// by the user id alone when the new key does not exist yet.
void SetUserKey(const char* userId);
void MigrateUserKey(const char* userId, const char* commonName);
// Deletes the user's whole settings key: a demo login leaves nothing behind.
void EraseDemoUserSettings(const char* userId);

// Makes the data folder ($XDG_DATA_HOME/Quelmont) and makes it the folder of
// the log files; it stays unset when it cannot be made.
void InitDataFolder();
