// Build step: turns core/Langtext.tsv into the C++ source of the text tables.
// Usage: Langtextgen <Langtext.tsv> <output.cpp>
// A refused table fails the build with the file, line and reason.
#include "core/gen/Langtextgen.h"

#include <cstdio>
#include <fstream>
#include <sstream>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <Langtext.tsv> <output.cpp>\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot be read\n", argv[1]);
        return 1;
    }
    std::vector<qm::langtextgen::Row> rows;
    std::string error;
    if (!qm::langtextgen::ParseLangText(in, argv[1], rows, error)) {
        std::fprintf(stderr, "error: %s\n", error.c_str());
        return 1;
    }
    std::ostringstream source;
    qm::langtextgen::WriteLangTextSource(rows, source);
    // Write through a temporary file so that a failed write never leaves a
    // half source that a later build would take as up to date.
    const std::string tmp = std::string(argv[2]) + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << source.str();
        out.close();
        if (!out) {
            std::fprintf(stderr, "%s: cannot be written\n", tmp.c_str());
            return 1;
        }
    }
    if (std::rename(tmp.c_str(), argv[2]) != 0) {
        std::fprintf(stderr, "%s: cannot be replaced\n", argv[2]);
        return 1;
    }
    return 0;
}
