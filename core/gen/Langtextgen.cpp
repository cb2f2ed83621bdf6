// Build step: turns core/Langtext.tsv into the C++ source of the text tables
// and the header that names the ids.
// Usage: Langtextgen <Langtext.tsv> <output.cpp> <output.h>
// A refused table fails the build with the file, line and reason.
#include "core/gen/Langtextgen.h"
#include "core/gen/Genfile.h"

#include <cstdio>
#include <fstream>
#include <sstream>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <Langtext.tsv> <output.cpp> <output.h>\n", argv[0]);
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
    std::ostringstream header;
    qm::langtextgen::WriteTextIdsHeader(rows, header);
    return qm::gen::WriteGeneratedFile(argv[2], source.str()) &&
                   qm::gen::WriteGeneratedFile(argv[3], header.str())
               ? 0
               : 1;
}
