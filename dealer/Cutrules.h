// The settings of the cut-margin process as the Auto Liquidation window keeps
// them in the user's settings: the mode and the cut-to choice, the ordered
// rule list and the margin classes offered in the rule editor. Loading puts
// them into the process's own lists, which it reads on every step.
#pragma once

#include "dealer/Accmgndata.h"

#include <array>
#include <cstdint>
#include <string>

class TRegIniFile;

// Each returns 0, or -1 when there is no settings key or no list (nothing changes).
int CutMarginLoadMode(const TRegIniFile* settings);
int CutMarginSaveMode(TRegIniFile* settings);
int CutMarginLoadRules(const TRegIniFile* settings);
// Erases "CutMargin" with its rule sub-sections, then writes the mode, the
// cut-to choice and every rule from 1 in list order.
int CutMarginSaveRules(TRegIniFile* settings);
int CutMarginLoadClasses(const TRegIniFile* settings);
// The mode, the classes and the rules from the logged-in user's settings.
int CutMarginLoadAll();

// The six cells of a rule's grid row: class, product, from, to, level, margin.
std::array<std::string, 6> CutRuleCells(const TCutMarginRule& rule);

// What the rule editor hands back, as typed.
struct TCutRuleInput {
    std::string marginClass;
    std::string instCode;
    int32_t fromHour = 0, fromMinute = 0;
    int32_t toHour = 0, toMinute = 0;
    std::string levelText;  // percent
    std::string marginText; // per lot
};
// A number as the editor takes it: an optional sign, digits and at most one
// point, fewer than 16 digits.
bool IsCutRuleNumber(const std::string& text);
// The rule of a valid input; false for an empty class or product, a text
// that is no number, or a level or margin that is not above 0 (the process
// divides the shortfall by the margin per lot).
bool MakeCutRule(const TCutRuleInput& input, TCutMarginRule& rule);
// Moves the rule at `index` one place up (delta -1) or down (+1); the new
// index, or -1 when it cannot move.
int32_t MoveCutRule(int32_t index, int32_t delta);
