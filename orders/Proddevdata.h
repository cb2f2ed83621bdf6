// The price-deviation table: the user's per-product-group order limits (how
// far an order price may stray from the market before the user confirms it,
// and how many lots one order may hold), kept in the user's settings key
// "ProductDeviation". Products that no rule covers get the order options'
// "PriceDev" and "MaxQty".
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct TProduct;

struct TProdDev {
    char InstCode[16]; // trade-class instrument code, zero-padded, not terminated when full
    int8_t ProdType;   // 0 any type, 1 future, 2 option, 3 spread
    int8_t Action;     // 0 warning, 1 reject, 2 ignore: kept, read by no check
    uint8_t Align[6];
    double DevRate;   // fraction of the reference price; 0 no relative limit
    double DevAmount; // in price units, not scaled; 0 no absolute limit
    int32_t MaxLots;  // 0 no limit
    uint8_t Tail[4];
};
static_assert(sizeof(TProdDev) == 48);

// Rules in insertion order; equal rules may repeat. Not growable.
class TProdDevList {
  public:
    static constexpr int32_t kCapacity = 1000;
    static constexpr int kListFull = -2;

    int32_t Count() const { return static_cast<int32_t>(rules_.size()); }
    const TProdDev* At(int32_t index) const;
    // 0, or kListFull with the list unchanged.
    int Append(const TProdDev& rule);
    // False for an index outside the list.
    bool Replace(int32_t index, const TProdDev& rule);
    bool Delete(int32_t index);
    void Clear() { rules_.clear(); }

  private:
    std::vector<TProdDev> rules_;
};

// Null before ProdDevCreate and after ProdDevFree.
extern std::unique_ptr<TProdDevList> ProdDevList;

int ProdDevCreate();
int ProdDevFree();
// Replaces the list by the current user's stored rules; nothing without a user.
void ProdDevLoad();
// Replaces the current user's stored rules by the list; nothing without a user.
void ProdDevSave();
// The first rule of the product's group and type (a rule of type 0 takes
// every type, 2 both option types, 3 every spread type), else the order
// options' defaults with no absolute limit.
void GetProductDeviation(const TProduct& product, double* rate, double* amount, int32_t* maxLots);
// A rule of these inputs: the group cut to 16 characters and zero-padded.
TProdDev MakeProdDev(const char* instCode, int8_t prodType, int8_t action, double rate, double amount,
                     int32_t maxLots);
