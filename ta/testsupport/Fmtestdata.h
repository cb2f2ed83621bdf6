// Test support: the fixture bars and the golden values kept under testdata/,
// and arrays and bar sets released with the test.
#pragma once

#include "ta/Fmarray.h"

#include <array>
#include <map>
#include <string>
#include <vector>

namespace qm::fmtest {

struct OwnedArray : fmArray {
    OwnedArray() : fmArray{} {}
    explicit OwnedArray(const std::vector<double>& values) : fmArray{}
    {
        fmAllocArray(this, int32_t(values.size()));
        std::copy(values.begin(), values.end(), data);
    }
    OwnedArray(const OwnedArray&) = delete;
    OwnedArray& operator=(const OwnedArray&) = delete;
    ~OwnedArray() { fmFreeArray(this); }
    std::vector<double> Values() const
    {
        return data ? std::vector<double>(data, data + size) : std::vector<double>();
    }
};

struct OwnedBars : fmBars {
    OwnedBars() : fmBars{} {}
    OwnedBars(const OwnedBars&) = delete;
    OwnedBars& operator=(const OwnedBars&) = delete;
    ~OwnedBars() { fmFreeBars(this); }
};

// Bars from rows of open, high, low, close (volume 1000, dates one day apart).
void FillBars(fmBars* bars, const std::vector<std::array<double, 4>>& rows);
// A fixture CSV (date, open, high, low, close, volume, open interest).
void LoadBars(fmBars* bars, const std::string& file);
// Columns of a CSV of plain numbers after its header line.
std::vector<std::vector<double>> LoadColumns(const std::string& file);

struct Golden {
    int32_t firstValid;
    int32_t size;
    std::vector<double> values; // from firstValid to size - 1
};
std::map<std::string, Golden> LoadGolden(const std::string& file);

std::string TestDataPath(const std::string& name);

} // namespace qm::fmtest
