// The spread pair list as the windows keep it: the two settings stores of
// the list (both read and written by one loader), the holding of the list by
// the windows that show it, the pair edits with their price subscriptions,
// the current pair every spread window trades, and the checks of a pair the
// user typed. GUI thread.
//
// Price references: a pair in the list holds one reference on each leg from
// the moment it enters the list until it leaves it; the list is emptied, and
// its references dropped, when the last window that shows it lets it go.
// The current pair holds its own two references, taken when it is chosen and
// dropped when another is chosen or at logout; no window releases them.
#pragma once

#include <cstdint>
#include <string>

#include "core/Langtext.h"
#include "ctp/Ctparb.h"

class TRegIniFile;

// A settings store of the pair list: its section and its count ident; the
// pairs go to "<section>\<number>".
struct TArbPairStore {
    const char* section;
    const char* countIdent;
};
// The spread pair list window's and the second entry window's store.
inline constexpr TArbPairStore kArbProductStore{"ArbProduct", "ArbProductCount"};
// The first entry window's store.
inline constexpr TArbPairStore kArbOrderPriceStore{"ArbOrderPrice", "ArbPriceCount"};

constexpr int32_t kArbDefaultTimeBreak = 500;
constexpr int32_t kArbMinTimeBreak = 100;

// A real as the stores and texts show it (the general form, 15 digits), and
// read back up to the first character that cannot belong to a number.
std::string ArbRealText(double value);
double ArbRealOf(const std::string& text);

// One pair's keys of a store section; missing keys read as their defaults.
void ReadArbPairSection(const TRegIniFile& ini, const std::string& section, TCTPArbPrice& pair);
void WriteArbPairSection(TRegIniFile& ini, const std::string& section, const TCTPArbPrice& pair);
// Reads the stored pairs into the list only when it is empty (another
// window may have loaded it), each with its two leg references; the number
// added.
int32_t LoadArbPairs(const TRegIniFile& ini, const TArbPairStore& store);
// Writes the count and every pair; the list and its references stay.
void SaveArbPairs(TRegIniFile& ini, const TArbPairStore& store);

// A window that shows the pair list takes it (loaded from the user's store
// when it is empty) and lets it go when it closes (saved to the user's
// store; the last one to let go empties the list and drops its references).
void HoldArbPairList(const TArbPairStore& store);
void LetGoArbPairList(const TArbPairStore& store);
int32_t ArbPairListHolders();

// The X source set to own, the Y source found from its code, the pair added
// and its legs subscribed (Y, then X); the list's result of adding.
int32_t AddArbPair(TCTPArbPrice pair);
// Replaces the pair at `index`: the old legs released, the codes
// upper-cased as the sources allow, the new legs subscribed. False when no
// pair is there; `stored` gets the pair as it is now listed.
bool ChangeArbPair(int32_t index, TCTPArbPrice pair, TCTPArbPrice* stored = nullptr);
bool DeleteArbPair(int32_t index);
int32_t ArbPairCount();
// The pair at `index`, or a zero record.
TCTPArbPrice ArbPairAt(int32_t index);

// The current pair: a copy, zero when none was chosen.
TCTPArbPrice CurrentArbPair();
// Nothing unless the pair has both codes; else the previous pair's
// references are dropped and the pair's taken (its Y source found now when
// it has none), and it becomes the current pair.
bool ChooseArbPair(const TCTPArbPrice& pair);
// Logout: the references dropped and the current pair emptied.
void DropCurrentArbPair();
// The current pair's trading periods are set (the trading-time window's
// answer reaches the pair being edited).
void SetCurrentArbPairPeriods(const int32_t (&periods)[4][2]);

// A window's desktop keys of its current pair: "IsExisted", then, when the
// pair has both codes, its codes, M, ER and the eight trading times. Read
// gives false when no pair is stored (the pair is then zero).
void WriteArbPairDesktop(TRegIniFile& ini, const std::string& section, const TCTPArbPrice& pair);
bool ReadArbPairDesktop(const TRegIniFile& ini, const std::string& section, TCTPArbPrice& pair);

// The checks of a typed pair, in order: the first failure's text, or
// txt::NoText when the pair may be used.
TextId ValidateArbPairInput(const std::string& xCode, const std::string& yCode, double mValue,
                            double exchangeRate, const int32_t (&periods)[4][2]);
// The question the pair edit box asks before it hands a pair on (mode 1
// adds it, any other changes one): the legs, ER, M, the formula and the
// trading periods.
std::string ArbPairConfirmText(int32_t mode, const TCTPArbPrice& pair);
// The trading periods as the windows show them.
std::string ArbPeriodsText(const int32_t (&periods)[4][2]);

// After every window refreshed: the change flags of the three spread lists.
void CtpArbClearUpdateFlags();
