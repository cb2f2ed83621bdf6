// What several fuzz targets share: a home of the run's own, and products in
// the market-data store.
#pragma once

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "links/Pricedata.h"

namespace qm::fuzz {

// A settings and data home of the fuzz run's own ($TMPDIR, else /tmp),
// made once, pointed at by XDG_CONFIG_HOME and XDG_DATA_HOME, and removed
// when the run ends.
inline const std::string& FuzzHome(const char* name)
{
    // Never freed: the removal at exit runs after the statics are gone.
    static const std::string* const home = [name] {
        const char* tmp = std::getenv("TMPDIR");
        auto* folder =
            new std::string(std::string(tmp && *tmp ? tmp : "/tmp") + "/qm-fuzz-" + name + "-XXXXXX");
        if (mkdtemp(folder->data()) == nullptr)
            std::abort();
        setenv("XDG_CONFIG_HOME", (*folder + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (*folder + "/data").c_str(), 1);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(FuzzHome(""), ignored);
        });
        return folder;
    }();
    return *home;
}

// A product whose static data has arrived, with its decimals.
inline void AddProduct(const char* code, uint8_t decimals)
{
    TProduct product{};
    std::memcpy(product.ProductCode, code, strnlen(code, sizeof product.ProductCode));
    std::memcpy(product.ProductName, code, strnlen(code, sizeof product.ProductName));
    product.Decimals = decimals;
    product.TickSize = 1;
    product.LotSize = 1;
    product.StaticLoaded = 1;
    PriceList->AddRecord(product);
}

} // namespace qm::fuzz
