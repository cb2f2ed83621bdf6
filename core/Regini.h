// Where the program keeps its settings: one root key per installation and
// one key per trading user and trade server below it. Windows, data modules
// and dialogs open one of these keys, read or write their own section, and
// close it again; nothing is cached between openings.
#pragma once

#include "base/registry/Reginifile.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

using TRegIniPtr = std::unique_ptr<TRegIniFile>;

// The installation's root name ("quelmont"), set once at start.
void SetRegRoot(std::string_view root);
// The per-user key name, set at each login ("" before the first one).
void SetRegUser(std::string_view user);
const std::string& GetRegRoot();
const std::string& GetRegUser();

// Software\<root>; null while the root name is empty.
TRegIniPtr OpenRootIni();
// Software\<root>\User\<user>; null while the root or the user name is empty.
TRegIniPtr OpenUserIni();
// A key below the per-user key (the path may hold "\"); null as OpenUserIni.
TRegIniPtr OpenUserSubIni(std::string_view subKey);
// Software followed by `path` ("\..." as the callers write it).
TRegIniPtr OpenRegIni(std::string_view path);
// Saves the object's changes and frees it; null is ignored. False when the
// changes could not be saved (the reason is in the program log).
[[nodiscard]] bool CloseIni(TRegIniPtr ini);

// A text from outside (a certificate name, a system id) made fit to be one
// key name: no level separator, no control characters, at most `maxLength`
// bytes. Every key name built from such texts goes through here.
std::string SafeRegKeyName(std::string_view text, size_t maxLength);
