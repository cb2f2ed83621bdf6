// Tick sizes (the spread tables and a product's own bands), binary fraction
// ticks, and the conversions between scaled integer prices and decimals.
#pragma once

#include <cstdint>

struct TProduct;
struct TTickSizeTable;

// Empties the tick-size tables and adds the Hong Kong tables "01", "03" and "05".
void InitTickSizeTables();
// Finds the table by id or adds it; sets its decimals and its first `count`
// bands (at most 52). The table, or null when it could not be added.
TTickSizeTable* SetTickSizeTable(const char* id, uint8_t decimals, int32_t count, const int32_t* limits,
                                 const int32_t* ticks);
// Tick in price units at a price, stepping up (direction 1) or down; never 0.
int32_t GetTickForPrice(const TProduct& product, int32_t price, int32_t direction);
// The same by code; 0 for an unknown product.
int32_t GetTickForProductPrice(const char* code, int32_t price, int32_t direction);
int32_t OppositeDirection(int32_t direction);

bool IsFractionTick(int32_t decimals, int32_t tick);
// 32 to 512, or 0 when the tick is no binary fraction of the decimals.
int32_t FractionDenominator(int32_t decimals, int32_t tick);
double GetTickDivisor(int32_t tick, int32_t decimals);

long double Pow10(int32_t n);
int32_t Pow10Int(int32_t n);
// To fewer decimals the division truncates.
int32_t RescalePrice(int32_t price, int32_t fromDecimals, int32_t toDecimals);
int32_t PriceToInt(double value, int32_t decimals);
int32_t PriceToIntForProduct(double value, const char* code);
// The quarter correction applies with 7 decimals above 100000000, or when forced.
double IntToPrice(int32_t price, int32_t decimals, bool force);
double IntToPriceForProduct(int32_t price, const char* code);
double AdjustQuarterTick(int32_t price, int32_t decimals, bool force);
int32_t RoundToInt(double value);
double Int64ToPrice(int64_t value, int32_t decimals);
