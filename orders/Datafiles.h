// Files of the order windows that belong to the user: kept in the data
// folder, readable by the owner only. Older versions kept them in the
// folder the program was started from; such a file is moved over once.
#pragma once

#include <string>

// The path of `name` in the data folder, after moving a file of that name
// from the working directory when the data folder has none yet. Without a
// data folder the bare name (the working directory) is all there is.
std::string UserDataFile(const char* name);
