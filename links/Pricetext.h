// Price, volume and status texts that every grid uses; best prices and the
// default price of a new order. Language texts come from the text table.
#pragma once

#include <cstdint>
#include <string>

struct TProduct;

std::string FormatPrice(int32_t price, int32_t decimals, int32_t tick);
// As FormatPrice, but a mixed fraction in 128ths or 256ths leaves out its denominator.
std::string FormatPriceShort(int32_t price, int32_t decimals, int32_t tick);
// With the product's decimals and tick; an unknown product uses 0 and 1.
std::string FormatPriceForProduct(int32_t price, const char* code);
std::string FormatInt64Price(int64_t value, int32_t decimals);
// "AO" for an at-auction price (INT32_MAX or INT32_MIN).
std::string FormatPriceOrAO(int32_t price, int32_t decimals);
std::string FormatPriceOrAOTick(int32_t price, int32_t decimals, int32_t tick);
std::string FormatPriceShortOrAO(int32_t price, int32_t decimals, int32_t tick);
std::string FormatVolume(uint32_t count);
std::string FormatVolume64(int64_t count);
std::string FormatAmount(double value);
std::string FormatTurnover(int32_t amount, double divisor);
std::string FormatTurnover64(int64_t amount, double divisor);
std::string FormatScaledAmount(double value, double divisor);
// "-" for the no-value mark 99999999.99.
std::string FormatDouble(double value, int32_t decimals);
std::string FormatPercent(double value);
std::string CallPutText(char callPut);
std::string OptionStyleText(char style);
std::string MarketStatusText(int32_t status);
std::string SessionStatusText(int32_t sessionCode);
std::string ProductTypeText(uint8_t productType);

bool IsAuctionPrice(int32_t price);
int32_t GetBestBid(const TProduct& product);
int32_t GetBestAsk(const TProduct& product);
void CopyDepth(const TProduct& product, int32_t* bidPrices, int32_t* askPrices, int32_t* bidQty,
               int32_t* askQty, int32_t levels);
// 0 with the price; -1 and price 0 for an unknown product.
int GetDefaultOrderPrice(const char* code, char side, int32_t* price, int32_t givenPrice);
int GetProductDefaultPrice(const TProduct& product, char side, int32_t* price, int32_t givenPrice);

// The ticks a "hit" order goes past the best price, from the settings.
struct THitPriceSettings {
    bool enableClientMarketOrder = false;
    int32_t clientMarketOrderTicks = 0;
    bool newOneKeyClose = false;
    int32_t newOneKeyTicks = 0;
};
void SetHitPriceSettingsSource(THitPriceSettings (*source)());
// 0 with a non-zero price; -1 otherwise, for a side other than 'B' or 'S'
// or for an unknown product.
int GetHitPrice(const char* code, char side, int32_t* price);
int GetJoinHitPrice(const char* code, char side, int32_t* price);
int GetHitPriceTicks(const char* code, char side, int32_t* price, int32_t ticks);
