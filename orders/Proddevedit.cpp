/*
 * Applies one edit to the shared rule table and turns rules and typed texts into each other's
 * form. AddOrUpdateRule works on ProdDevList directly, so ProdDevCreate must have run, and it
 * leaves saving to its caller. The text functions change nothing: they answer an index outside
 * their tables with an empty text, so a rule loaded with an odd type or action can still be shown.
 */
#include "orders/Proddevedit.h"

#include "core/Commondata.h"
#include "core/Langtext.h"
#include "core/Rights.h"
#include "core/Textids.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace {

// Indexed by TProdDevColumn, so the texts must stay in the order of that enum.
constexpr TextId kDeviationHeaders[pdcCount] = {txt::DeviationProduct,  txt::DeviationType,
                                                txt::DeviationAction,   txt::DeviationRate,
                                                txt::DeviationAbsolute, txt::DeviationMaxLots};
// Product types 0..3 and actions 0..2.
constexpr TextId kDeviationTypes[] = {txt::Any, txt::DeviationFuture, txt::DeviationOption,
                                      txt::DeviationSpread};
constexpr TextId kDeviationActions[] = {txt::Warning, txt::Reject, txt::Ignore};

// Bounded by the field size because a 16-character code has no terminator.
bool SameGroup(const TProdDev& a, const TProdDev& b)
{
    return std::strncmp(a.InstCode, b.InstCode, sizeof a.InstCode) == 0;
}

std::string Number(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

} // namespace

// Scans for the first rule of the same group that settles the edit. With MHI rules of types 1 and
// 2, inputs of type 2 pass the first rule and change the second, while type 0 conflicts at the
// first. `index` is written only for Changed and Added.
TRuleEdit AddOrUpdateRule(const TProdDev& inputs, int32_t* index)
{
    for (int32_t i = 0; i < ProdDevList->Count(); ++i) {
        const TProdDev& rule = *ProdDevList->At(i);
        if (!SameGroup(rule, inputs))
            continue;
        if (rule.ProdType == inputs.ProdType) {
            TProdDev changed = rule;
            changed.Action = inputs.Action;
            changed.DevRate = inputs.DevRate;
            changed.DevAmount = inputs.DevAmount;
            changed.MaxLots = inputs.MaxLots;
            ProdDevList->Replace(i, changed);
            *index = i;
            return TRuleEdit::Changed;
        }
        // Equal types were handled above, so a 0 on either side here means an any-type rule would
        // meet a specific one.
        if (rule.ProdType == 0 || inputs.ProdType == 0)
            return TRuleEdit::Conflict;
    }
    if (ProdDevList->Append(inputs) != 0)
        return TRuleEdit::Full;
    *index = ProdDevList->Count() - 1;
    return TRuleEdit::Added;
}

double RuleNumber(const std::string& text)
{
    return std::strtod(text.c_str(), nullptr);
}

int32_t RuleLots(const std::string& text)
{
    const double lots = std::trunc(RuleNumber(text));
    // The range is tested before the cast, since converting a double that does not fit is
    // undefined. "3000000000" therefore gives 0, as do infinity and NaN.
    return lots >= INT32_MIN && lots <= INT32_MAX ? static_cast<int32_t>(lots) : 0;
}

std::string ProdDevHeader(int32_t column)
{
    return column >= 0 && column < pdcCount ? GetLangText(kDeviationHeaders[column]) : "";
}

std::string ProdDevTypeText(int32_t type)
{
    return type >= 0 && type < static_cast<int32_t>(std::size(kDeviationTypes))
               ? GetLangText(kDeviationTypes[type])
               : "";
}

std::string ProdDevActionText(int32_t action)
{
    return action >= 0 && action < static_cast<int32_t>(std::size(kDeviationActions))
               ? GetLangText(kDeviationActions[action])
               : "";
}

int32_t ProdDevTypeCount()
{
    // Types are numbered from 0, so a count of 1 offers "any" alone.
    return HasRight(Right::Derivatives) ? 4 : 1;
}

std::string ProdDevCell(const TProdDev& rule, int32_t column)
{
    switch (column) {
    case pdcProduct:
        // strnlen stops at 16 characters when the code fills the field.
        return std::string(rule.InstCode, strnlen(rule.InstCode, sizeof rule.InstCode));
    case pdcType:
        return ProdDevTypeText(rule.ProdType);
    case pdcAction:
        return ProdDevActionText(rule.Action);
    case pdcRate:
        // Fifteen digits show 0.1234567 in full and 0.1 without the tail of its binary form.
        return Number("%.15g", rule.DevRate);
    case pdcAmount:
        return Number("%.15g", rule.DevAmount);
    case pdcMaxLots:
        return std::to_string(rule.MaxLots);
    default:
        return "";
    }
}
