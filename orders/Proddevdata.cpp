/*
 * Holds the rule table in the global ProdDevList, moves it between memory and the user's settings,
 * and answers which limits a product gets. ProdDevCreate has to run first: load and save do
 * nothing without a list, and the lookup then falls back to the order options. ReadRule and
 * WriteRule mirror each other, value name by value name, so a change to one needs the same change
 * in the other. List order matters throughout, because GetProductDeviation stops at the first rule
 * that fits.
 */
#include "orders/Proddevdata.h"

#include "core/Commonio.h"
#include "core/Options.h"
#include "core/Regini.h"
#include "links/Pricedata.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

std::unique_ptr<TProdDevList> ProdDevList;

namespace {

constexpr const char* kSection = "ProductDeviation";

// Value names carry the rule's number, counted from 1: "DevRate" and 2 give "DevRate2".
std::string Numbered(const char* name, int32_t n)
{
    return std::string(name) + std::to_string(n);
}

// The longest leading decimal number; 0.0 for none.
double LeadingDouble(const std::string& text)
{
    return std::strtod(text.c_str(), nullptr);
}

// "%g" keeps six significant digits, so 0.1234567 is stored as 0.123457 and comes back as that.
std::string DoubleText(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// A value missing from the settings gives an empty code or a 0, so a gap in the numbering still
// yields a rule and does not shift the later ones.
TProdDev ReadRule(const TRegIniFile& ini, int32_t n)
{
    const std::string code = ini.ReadString(kSection, Numbered("InstCode", n), "");
    return MakeProdDev(code.c_str(),
                       static_cast<int8_t>(ini.ReadInteger(kSection, Numbered("ProdType", n), 0)),
                       static_cast<int8_t>(ini.ReadInteger(kSection, Numbered("Action", n), 0)),
                       LeadingDouble(ini.ReadString(kSection, Numbered("DevRate", n), "")),
                       LeadingDouble(ini.ReadString(kSection, Numbered("DevAmount", n), "")),
                       ini.ReadInteger(kSection, Numbered("MaxLots", n), 0));
}

void WriteRule(TRegIniFile& ini, int32_t n, const TProdDev& rule)
{
    ini.WriteString(kSection, Numbered("InstCode", n), qm::CodeText(rule.InstCode));
    ini.WriteInteger(kSection, Numbered("ProdType", n), rule.ProdType);
    ini.WriteInteger(kSection, Numbered("Action", n), rule.Action);
    ini.WriteString(kSection, Numbered("DevRate", n), DoubleText(rule.DevRate));
    ini.WriteString(kSection, Numbered("DevAmount", n), DoubleText(rule.DevAmount));
    ini.WriteInteger(kSection, Numbered("MaxLots", n), rule.MaxLots);
}

} // namespace

const TProdDev* TProdDevList::At(int32_t index) const
{
    return index >= 0 && index < Count() ? &rules_[static_cast<size_t>(index)] : nullptr;
}

int TProdDevList::Append(const TProdDev& rule)
{
    if (Count() >= kCapacity)
        return kListFull;
    if (rules_.empty())
        rules_.reserve(kCapacity); // pointers into the list stay valid while it fills
    rules_.push_back(rule);
    return 0;
}

bool TProdDevList::Replace(int32_t index, const TProdDev& rule)
{
    if (At(index) == nullptr)
        return false;
    rules_[static_cast<size_t>(index)] = rule;
    return true;
}

// Erasing moves the later rules down one place and keeps their order. Pointers from At to the
// deleted rule or a later one must not be used afterwards.
bool TProdDevList::Delete(int32_t index)
{
    if (At(index) == nullptr)
        return false;
    rules_.erase(rules_.begin() + index);
    return true;
}

TProdDev MakeProdDev(const char* instCode, int8_t prodType, int8_t action, double rate, double amount,
                     int32_t maxLots)
{
    TProdDev rule{};
    // strncpy fills a short code with zeros up to 16 characters but writes no terminator when the
    // code has 16 or more, so readers of InstCode must bound their length.
    std::strncpy(rule.InstCode, instCode, sizeof rule.InstCode);
    rule.ProdType = prodType;
    rule.Action = action;
    rule.DevRate = rate;
    rule.DevAmount = amount;
    rule.MaxLots = maxLots;
    return rule;
}

// A second call replaces the list with an empty one, which ends the life of pointers taken from
// the old one.
int ProdDevCreate()
{
    ProdDevList = std::make_unique<TProdDevList>();
    return 0;
}

int ProdDevFree()
{
    ProdDevList.reset();
    return 0;
}

void ProdDevLoad()
{
    TRegIniPtr ini = OpenUserIni();
    // This test stands before Clear, so the rules in memory survive when there is no user to read
    // from.
    if (!ini || !ProdDevList)
        return;
    ProdDevList->Clear();
    // A count of zero or less loads nothing; one above the capacity stops after 1000 rules.
    const int32_t count = ini->ReadInteger(kSection, "Count", 0);
    for (int32_t n = 1; n <= count && ProdDevList->Count() < TProdDevList::kCapacity; ++n)
        (void)ProdDevList->Append(ReadRule(*ini, n)); // a full list drops the rest
    (void)CloseIni(std::move(ini));                   // only read
}

void ProdDevSave()
{
    TRegIniPtr ini = OpenUserIni();
    if (!ini || !ProdDevList)
        return;
    // Without the erase, shrinking the table from five rules to two would leave the values
    // numbered 3 to 5 behind.
    ini->EraseSection(kSection);
    ini->WriteInteger(kSection, "Count", ProdDevList->Count());
    for (int32_t i = 0; i < ProdDevList->Count(); ++i)
        WriteRule(*ini, i + 1, *ProdDevList->At(i));
    if (!CloseIni(std::move(ini)))
        WriteLog("Price deviation table not saved");
}

namespace {

// The stored rule types name product groups, not the product type numbers:
// "Option" covers both option types and "Spread" every spread type.
bool RuleCoversType(int8_t ruleType, uint8_t productType)
{
    switch (ruleType) {
    case 0:
        return true;
    case 1:
        return productType == kProdFuture;
    case 2:
        return IsOptionType(productType);
    case 3:
        return IsSpreadType(productType);
    // An unknown stored type covers no product, so the lookup passes on to later rules.
    default:
        return false;
    }
}

} // namespace

// With HSI rules of type 0 and then type 1, an HSI future gets the type-0 limits and the second
// rule is not reached. A matching rule of zeros also ends the search, so its zeros mean "no limit"
// and do not fall back to the options.
void GetProductDeviation(const TProduct& product, double* rate, double* amount, int32_t* maxLots)
{
    for (int32_t i = 0; ProdDevList && i < ProdDevList->Count(); ++i) {
        const TProdDev& rule = *ProdDevList->At(i);
        // The bounded comparison also works for a full 16-character code without a terminator.
        if (std::strncmp(rule.InstCode, product.InstrumentCode, sizeof rule.InstCode) == 0 &&
            RuleCoversType(rule.ProdType, product.ProductType)) {
            *rate = rule.DevRate;
            *amount = rule.DevAmount;
            *maxLots = rule.MaxLots;
            return;
        }
    }
    *rate = OrderRequest.PriceDev;
    *amount = 0.0;
    *maxLots = OrderRequest.MaxQty;
}
