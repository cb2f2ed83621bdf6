// Desktop files: the window layout settings of the user's key written to a
// text file and read back, so that a desktop can be kept, shared and
// restored. One item per line, told by its first character:
//   "!" + key path (relative to the user's key, levels joined by "\")
//   "@" + value name
//   "#" + value, stored as a string under the key with the last name
#pragma once

#include "core/Regini.h"

#include <cstdio>
#include <string>

// The four keys that make up a desktop, in the order they are written.
extern const char* const kDesktopKeys[4];

// Whether a key path (below the user's key) lies under one of the four
// desktop keys: the only paths a desktop file may write.
bool IsDesktopKeyPath(const std::string& path);

void ExportRegSection(const TRegIniFile& ini, const char* section, FILE* out);
// Writes every sub-key of `keyPath` (below the user's key) with its values,
// down to five levels below the key that `depth` 1 starts from.
void ExportRegSubKeys(const char* keyPath, FILE* out, int depth);
void ExportRegKey(const char* keyName, FILE* out);

// 0, or -1 when the file cannot be created.
int ExportDesktopSettings(const char* path);
// Writes the file's values into the user's key; values not in the file stay.
// Only the four desktop keys and their sub-keys are written: a desktop file
// from someone else must not change logins, links or servers. 0, or -1 when
// the file cannot be opened, there is no user key or the settings could not
// be saved.
int ImportDesktopSettings(const char* path);
// Whether any of the four desktop keys exists below the user's key.
bool HasDesktopSettings();
