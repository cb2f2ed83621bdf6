/*
 * Fills bar sets from literal rows or from files under QM_TA_TESTDATA, and reads expected results
 * for comparison. LoadBars gets its numbers through LoadColumns and copies them by column
 * position, while LoadGolden parses a separate format split by white space. A file that cannot be
 * opened, or bars that cannot be allocated, end in std::runtime_error.
 */
#include "ta/testsupport/Fmtestdata.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace qm::fmtest {

std::string TestDataPath(const std::string& name)
{
    return std::string(QM_TA_TESTDATA) + "/" + name;
}

void FillBars(fmBars* bars, const std::vector<std::array<double, 4>>& rows)
{
    if (fmAllocBars(bars, int32_t(rows.size())) != fmOK)
        throw std::runtime_error("no memory for the bars");
    for (size_t i = 0; i < rows.size(); ++i) {
        bars->date.data[i] = 45000.0 + double(i);
        bars->open.data[i] = rows[i][0];
        bars->high.data[i] = rows[i][1];
        bars->low.data[i] = rows[i][2];
        bars->close.data[i] = rows[i][3];
        bars->volume.data[i] = 1000;
    }
}

std::vector<std::vector<double>> LoadColumns(const std::string& file)
{
    std::ifstream in(TestDataPath(file));
    if (!in)
        throw std::runtime_error("cannot read " + file);
    std::string line;
    std::getline(in, line); // header
    std::vector<std::vector<double>> columns;
    while (std::getline(in, line)) {
        std::stringstream fields(line);
        std::string field;
        for (size_t k = 0; std::getline(fields, field, ','); ++k) {
            // A column is added when a row first reaches it, so a file with only a header returns
            // no columns.
            if (columns.size() <= k)
                columns.emplace_back();
            // std::stod throws on an empty or non-numeric field.
            columns[k].push_back(std::stod(field));
        }
    }
    return columns;
}

void LoadBars(fmBars* bars, const std::string& file)
{
    const auto columns = LoadColumns(file);
    // The column count is tested first, so columns[0] is not read when there are none.
    if (columns.size() != 7 || fmAllocBars(bars, int32_t(columns[0].size())) != fmOK)
        throw std::runtime_error("bad bar file " + file);
    // The file's column order must match the index order of fmBarSeries.
    for (int k = 0; k < 7; ++k)
        std::copy(columns[size_t(k)].begin(), columns[size_t(k)].end(), fmBarSeries(bars, k)->data);
}

std::map<std::string, Golden> LoadGolden(const std::string& file)
{
    std::ifstream in(TestDataPath(file));
    if (!in)
        throw std::runtime_error("cannot read " + file);
    std::map<std::string, Golden> golden;
    std::string line;
    while (std::getline(in, line)) {
        std::stringstream fields(line);
        std::string name;
        Golden g{};
        // A line "X 2 5 1.5 2 3" gives firstValid 2, size 5 and three values, for indexes 2 to 4.
        fields >> name >> g.firstValid >> g.size;
        double value;
        while (fields >> value)
            g.values.push_back(value);
        // A repeated name replaces the earlier entry.
        golden[name] = std::move(g);
    }
    return golden;
}

} // namespace qm::fmtest
