// Editing the price-deviation table as its window does: one rule per product
// group and type, where a group holds either one rule for any type or rules
// for specific types, never both; and the texts of the window's grid.
#pragma once

#include "orders/Proddevdata.h"

#include <string>

enum class TRuleEdit {
    Changed,  // the rule of the same group and type took the inputs
    Added,    // appended as a new rule
    Conflict, // an "any type" rule and a specific one would share a group
    Full,     // the table holds its most rules
};

// `index` is the rule changed or added.
TRuleEdit AddOrUpdateRule(const TProdDev& inputs, int32_t* index);

// Number texts as the inputs read them: a leading decimal number, else 0;
// the maximum lots truncated toward zero.
double RuleNumber(const std::string& text);
int32_t RuleLots(const std::string& text);

enum TProdDevColumn : int32_t { pdcProduct, pdcType, pdcAction, pdcRate, pdcAmount, pdcMaxLots, pdcCount };
std::string ProdDevHeader(int32_t column);
// The cell of a rule; an unknown type or action shows empty.
std::string ProdDevCell(const TProdDev& rule, int32_t column);
// The type list's item texts: "<Any>" and, with the right, the three types.
int32_t ProdDevTypeCount();
std::string ProdDevTypeText(int32_t type);
std::string ProdDevActionText(int32_t action);
