// Build step: turns core/Rights.tsv or core/Wiretags.tsv into a C++ header.
// Usage: Namedtablegen rights|wiretags <table.tsv> <output.h>
// A refused table fails the build with the file, line and reason.
#include "core/gen/Namedtablegen.h"
#include "core/gen/Genfile.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

int main(int argc, char** argv)
{
    using namespace qm::namedtablegen;
    if (argc != 4 || (std::strcmp(argv[1], "rights") != 0 && std::strcmp(argv[1], "wiretags") != 0)) {
        std::fprintf(stderr, "usage: %s rights|wiretags <table.tsv> <output.h>\n", argv[0]);
        return 2;
    }
    const TableKind kind = std::strcmp(argv[1], "rights") == 0 ? TableKind::Rights : TableKind::WireTags;
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot be read\n", argv[2]);
        return 1;
    }
    std::vector<Row> rows;
    std::string error;
    if (!ParseNamedTable(in, argv[2], kind, rows, error)) {
        std::fprintf(stderr, "error: %s\n", error.c_str());
        return 1;
    }
    std::ostringstream header;
    if (kind == TableKind::Rights)
        WriteRightsHeader(rows, header);
    else
        WriteWireTagsHeader(rows, header);
    return qm::gen::WriteGeneratedFile(argv[3], header.str()) ? 0 : 1;
}
