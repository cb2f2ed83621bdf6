// Writing a generated file for the build: an unchanged file is left as it
// is, so that what includes it is not rebuilt, and a new one goes through a
// temporary file, so that a failed write never leaves a half file that a
// later build would take as up to date.
#pragma once

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace qm::gen {

// False (with the reason on stderr) when the file cannot be written.
inline bool WriteGeneratedFile(const std::string& path, const std::string& text)
{
    {
        std::ifstream old(path, std::ios::binary);
        std::ostringstream oldText;
        oldText << old.rdbuf();
        if (old && oldText.str() == text)
            return true;
    }
    const std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out) {
            std::fprintf(stderr, "%s: cannot be written\n", tmp.c_str());
            return false;
        }
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "%s: cannot be replaced\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace qm::gen
