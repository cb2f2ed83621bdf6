// The file name of a saved position list: proposed as
// "Position_<account>_<yyyymmdd_hhmmss>", and the chosen name with its
// extension replaced by the chosen file type's.
#pragma once

#include <ctime>
#include <string>

// `title` is the text of the position tab.
std::string PosSaveProposedName(const std::string& title, const std::string& account, const std::tm& local);
// The chosen path whose file name is cut before its first "." and given
// ".txt" for the text-file type (filter 2), ".csv" otherwise. Folders keep
// their dots.
std::string PosSavePath(const std::string& chosen, int filterIndex);
