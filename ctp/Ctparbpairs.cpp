/*
 * Keeps the user's list of spread pairs and the one current pair in the shared arbitrage store,
 * and moves them to and from the user's ini settings. Each listed pair, and the current pair
 * separately, holds a price subscription on both legs, so every path that stores or removes a pair
 * also subscribes or releases. Windows take the list with HoldArbPairList and give it back with
 * LetGoArbPairList; the first hold loads it, and the last release empties it after saving. The
 * rest checks a pair typed in by the user and builds the texts that show it.
 */
#include "ctp/Ctparbpairs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/registry/Reginifile.h"
#include "core/Clock.h"
#include "core/Regini.h"
#include "core/Textids.h"
#include "core/Vqlib.h"
#include "ctp/Ctplookup.h"
#include "ctp/Ctppricetbl.h"
#include "ctp/Ctpsubscribe.h"

namespace {

using qm::ctpapi::SetText;

// Each pair has its own numbered subsection, so index 3 under a section "Pairs" is "Pairs\3".
std::string PairSection(const TArbPairStore& store, int32_t index)
{
    return std::string(store.section) + "\\" + std::to_string(index);
}

// Builds the ident of one end of a trading period: period 2, side 1 is "TimeZone21". Reading and
// writing share it, so saved settings depend on this form.
std::string TimeIdent(int period, int side)
{
    return "TimeZone" + std::to_string(period) + std::to_string(side);
}

// A missing time reads as 0, which the input check treats as not set.
void ReadPeriods(const TRegIniFile& ini, const std::string& section, int32_t (&periods)[4][2])
{
    for (int period = 0; period < 4; ++period)
        for (int side = 0; side < 2; ++side)
            periods[period][side] = ini.ReadInteger(section, TimeIdent(period, side), 0);
}

void WritePeriods(TRegIniFile& ini, const std::string& section, const int32_t (&periods)[4][2])
{
    for (int period = 0; period < 4; ++period)
        for (int side = 0; side < 2; ++side)
            ini.WriteInteger(section, TimeIdent(period, side), periods[period][side]);
}

void ReadCode(const TRegIniFile& ini, const std::string& section, const char* ident,
              char (&code)[kArbCodeSize])
{
    SetText(code, ini.ReadString(section, ident, "").c_str());
}

// Decimals are kept in the ini as text, written with ArbRealText and read back here; a missing
// value gives 0.
double ReadReal(const TRegIniFile& ini, const std::string& section, const char* ident)
{
    return ArbRealOf(ini.ReadString(section, ident, "0"));
}

// Serves as the test for whether a pair is there at all; a blank pair holds no subscriptions.
bool HasBothCodes(const TCTPArbPrice& pair)
{
    return pair.XProdCode[0] != '\0' && pair.YProdCode[0] != '\0';
}

// The Y leg is subscribed from the source in YCodeType, so that field must be settled beforehand
// and still be the same when ReleaseLegs runs. The X leg uses the own source.
void SubscribeLegs(const TCTPArbPrice& pair)
{
    SubscribeArbLegPrice(pair.YProdCode, pair.YCodeType);
    SubscribeArbLegPrice(pair.XProdCode, kArbSourceOwn);
}

// Must be given the pair as it was subscribed; a changed code or source would drop a reference on
// some other price.
void ReleaseLegs(const TCTPArbPrice& pair)
{
    ReleaseArbLegPrice(pair.YProdCode, pair.YCodeType);
    ReleaseArbLegPrice(pair.XProdCode, kArbSourceOwn);
}

TCTPArbPriceList* PairList()
{
    TCtpArbStore* store = CtpArbData();
    return store ? store->PriceList.get() : nullptr;
}

// Works on a copy and changes ASCII letters only.
std::string UpperText(const std::string& text)
{
    std::string upper = text;
    UpperCaseAscii(upper.data(), upper.size());
    return upper;
}

} // namespace

std::string ArbRealText(double value)
{
    return CtpRealText(value);
}

// Takes the leading number and ignores what follows, so "1.5x" gives 1.5 and text without a number
// gives 0.
double ArbRealOf(const std::string& text)
{
    return std::strtod(text.c_str(), nullptr);
}

// Fills the stored fields only; XCodeType and Stamp are not in the ini and are left to the caller.
void ReadArbPairSection(const TRegIniFile& ini, const std::string& section, TCTPArbPrice& pair)
{
    ReadCode(ini, section, "YProdCode", pair.YProdCode);
    ReadCode(ini, section, "XProdCode", pair.XProdCode);
    pair.MValue = ReadReal(ini, section, "MValue");
    pair.ExchangeRate = ReadReal(ini, section, "ExchangeRate");
    ReadPeriods(ini, section, pair.TimeZone);
    pair.OrderFirst = static_cast<uint8_t>(ini.ReadInteger(section, "OrderFirst", 0));
    pair.XQty = ini.ReadInteger(section, "XQty", 0);
    pair.XOffset = ReadReal(ini, section, "XOffset");
    // The time breaks are the fields whose default is not zero or empty, so older or partial
    // settings still get a usable wait.
    pair.XTimeBreak = ini.ReadInteger(section, "XTimeBreak", kArbDefaultTimeBreak);
    pair.YQty = ini.ReadInteger(section, "YQty", 0);
    pair.YOffset = ReadReal(ini, section, "YOffset");
    pair.YTimeBreak = ini.ReadInteger(section, "YTimeBreak", kArbDefaultTimeBreak);
    pair.YCodeType = ini.ReadInteger(section, "YCodeType", 0);
}

// The idents and value forms must stay in step with ReadArbPairSection, or a saved field will come
// back as its default.
void WriteArbPairSection(TRegIniFile& ini, const std::string& section, const TCTPArbPrice& pair)
{
    ini.WriteString(section, "YProdCode", pair.YProdCode);
    ini.WriteString(section, "XProdCode", pair.XProdCode);
    ini.WriteString(section, "MValue", ArbRealText(pair.MValue));
    ini.WriteString(section, "ExchangeRate", ArbRealText(pair.ExchangeRate));
    WritePeriods(ini, section, pair.TimeZone);
    ini.WriteInteger(section, "OrderFirst", pair.OrderFirst);
    ini.WriteInteger(section, "XQty", pair.XQty);
    ini.WriteString(section, "XOffset", ArbRealText(pair.XOffset));
    ini.WriteInteger(section, "XTimeBreak", pair.XTimeBreak);
    ini.WriteInteger(section, "YQty", pair.YQty);
    ini.WriteString(section, "YOffset", ArbRealText(pair.YOffset));
    ini.WriteInteger(section, "YTimeBreak", pair.YTimeBreak);
    ini.WriteInteger(section, "YCodeType", pair.YCodeType);
}

// Returns how many pairs were added.
int32_t LoadArbPairs(const TRegIniFile& ini, const TArbPairStore& store)
{
    TCTPArbPriceList* list = PairList();
    // A list that already has pairs is not loaded again, as that would double the entries and
    // their subscriptions.
    if (!list || list->Count() > 0)
        return 0;
    const int32_t count = ini.ReadInteger(store.section, store.countIdent, 0);
    int32_t added = 0;
    for (int32_t i = 0; i < count; ++i) {
        TCTPArbPrice pair{};
        ReadArbPairSection(ini, PairSection(store, i), pair);
        pair.XCodeType = kArbSourceOwn;
        // The source found now is the one its reference is later dropped from.
        if (pair.YCodeType != kArbSourceOwn && pair.YCodeType != kArbSourceCtp)
            pair.YCodeType = CtpPriceSourceOf(pair.YProdCode);
        pair.Stamp = qm::NowSeconds();
        // Stops at the first pair the list refuses. Subscribing comes after this test, so a
        // refused pair leaves no reference behind.
        if (list->AddRecord(pair) < 0)
            break;
        SubscribeLegs(pair);
        ++added;
    }
    return added;
}

void SaveArbPairs(TRegIniFile& ini, const TArbPairStore& store)
{
    TCTPArbPriceList* list = PairList();
    if (!list)
        return;
    // The count decides how much is read back. After a list shrinks from 5 to 3, sections 3 and 4
    // are not removed here, but LoadArbPairs no longer reads them.
    ini.WriteInteger(store.section, store.countIdent, list->Count());
    for (int32_t i = 0; i < list->Count(); ++i) {
        TCTPArbPrice pair{};
        if (list->Get(i, pair) < 0)
            break;
        WriteArbPairSection(ini, PairSection(store, i), pair);
    }
}

// Each call must be matched by one LetGoArbPairList, since the holders are counted.
void HoldArbPairList(const TArbPairStore& store)
{
    TCtpArbStore* arb = CtpArbData();
    if (!arb)
        return;
    // The old count is tested, so only the step from 0 to 1 loads the pairs.
    if (arb->PairListHolders++ == 0)
        if (TRegIniPtr ini = OpenUserIni())
            (void)LoadArbPairs(*ini, store);
}

void LetGoArbPairList(const TArbPairStore& store)
{
    TCtpArbStore* arb = CtpArbData();
    // A release without a hold is ignored, which keeps the count from going below zero.
    if (!arb || arb->PairListHolders == 0)
        return;
    // Saved on each release, not just the last, and before the pairs are deleted below; the other
    // way round an empty list would be written.
    if (TRegIniPtr ini = OpenUserIni()) {
        SaveArbPairs(*ini, store);
        (void)CloseIni(std::move(ini));
    }
    if (--arb->PairListHolders > 0 || !arb->PriceList)
        return;
    // Runs from the end so that a deletion does not shift the pairs still to come. DeleteArbPair
    // is used because it also releases the legs' prices.
    for (int32_t i = arb->PriceList->Count() - 1; i >= 0; --i)
        (void)DeleteArbPair(i);
}

int32_t ArbPairListHolders()
{
    const TCtpArbStore* arb = CtpArbData();
    return arb ? arb->PairListHolders : 0;
}

// Returns the list's result for the new record, negative on failure. The sources are set here,
// whatever the caller passed in.
int32_t AddArbPair(TCTPArbPrice pair)
{
    TCTPArbPriceList* list = PairList();
    if (!list)
        return -1;
    pair.XCodeType = kArbSourceOwn;
    pair.YCodeType = CtpPriceSourceOf(pair.YProdCode);
    // The pair is subscribed only once it is stored, so each list entry matches one reference per
    // leg.
    const int result = list->AddRecord(pair);
    if (result >= 0)
        SubscribeLegs(pair);
    return result;
}

// Replaces a pair and moves its subscriptions along. The pair is taken by value because its codes
// and sources are normalised first; stored, when given, receives that final form.
bool ChangeArbPair(int32_t index, TCTPArbPrice pair, TCTPArbPrice* stored)
{
    TCTPArbPriceList* list = PairList();
    TCTPArbPrice old{};
    if (!list || index < 0 || list->Get(index, old) < 0)
        return false;
    // Released with the old codes and sources, which are lost once the record is replaced.
    ReleaseLegs(old);
    // The terminator is forced in before strlen runs over the buffer.
    pair.XProdCode[sizeof pair.XProdCode - 1] = '\0';
    UpperCaseAscii(pair.XProdCode, std::min<size_t>(std::strlen(pair.XProdCode), 16));
    pair.XCodeType = kArbSourceOwn;
    pair.YCodeType = CtpPriceSourceOf(pair.YProdCode);
    // Only an own code is put in upper case. Futures instrument ids are case-sensitive, so a
    // futures code keeps the case it was given in.
    if (pair.YCodeType == kArbSourceOwn) {
        pair.YProdCode[sizeof pair.YProdCode - 1] = '\0';
        UpperCaseAscii(pair.YProdCode, std::strlen(pair.YProdCode));
    }
    if (list->Replace(index, pair) < 0) {
        // The old pair is still in the list, so it gets back the references dropped above.
        SubscribeLegs(old);
        return false;
    }
    SubscribeLegs(pair);
    if (stored)
        *stored = pair;
    return true;
}

bool DeleteArbPair(int32_t index)
{
    TCTPArbPriceList* list = PairList();
    TCTPArbPrice pair{};
    if (!list || index < 0 || list->Get(index, pair) < 0)
        return false;
    // The record was copied out above; its legs are released while their codes are still known.
    ReleaseLegs(pair);
    return list->Delete(index) >= 0;
}

int32_t ArbPairCount()
{
    TCTPArbPriceList* list = PairList();
    return list ? list->Count() : 0;
}

// An index out of range or a missing list gives a blank pair, which callers can tell by its empty
// codes.
TCTPArbPrice ArbPairAt(int32_t index)
{
    TCTPArbPrice pair{};
    TCTPArbPriceList* list = PairList();
    if (list && index >= 0 && list->Get(index, pair) < 0)
        pair = TCTPArbPrice{};
    return pair;
}

// Returns a copy, so changing it does not affect the stored pair.
TCTPArbPrice CurrentArbPair()
{
    const TCtpArbStore* arb = CtpArbData();
    return arb ? arb->CurrentPair : TCTPArbPrice{};
}

// Makes a pair current; a pair lacking either code is refused and the present one stays. Its
// references are separate from those of the list, so deleting the list entry does not end the
// prices of the current pair.
bool ChooseArbPair(const TCTPArbPrice& pair)
{
    TCtpArbStore* arb = CtpArbData();
    if (!arb || !HasBothCodes(pair))
        return false;
    TCTPArbPrice chosen = pair;
    chosen.XCodeType = kArbSourceOwn;
    if (chosen.YCodeType != kArbSourceOwn && chosen.YCodeType != kArbSourceCtp)
        chosen.YCodeType = CtpPriceSourceOf(chosen.YProdCode);
    // The new legs are subscribed before the old ones are released, so a leg shared by both pairs
    // does not lose its last reference in between.
    SubscribeLegs(chosen);
    if (HasBothCodes(arb->CurrentPair))
        ReleaseLegs(arb->CurrentPair);
    arb->CurrentPair = chosen;
    return true;
}

void DropCurrentArbPair()
{
    TCtpArbStore* arb = CtpArbData();
    if (!arb)
        return;
    if (HasBothCodes(arb->CurrentPair))
        ReleaseLegs(arb->CurrentPair);
    // Blanking the pair makes a second drop harmless, since there are no codes left to release.
    arb->CurrentPair = TCTPArbPrice{};
}

// Changes just the trading periods; the codes, and with them the subscriptions, stay as they are.
void SetCurrentArbPairPeriods(const int32_t (&periods)[4][2])
{
    if (TCtpArbStore* arb = CtpArbData())
        std::memcpy(arb->CurrentPair.TimeZone, periods, sizeof arb->CurrentPair.TimeZone);
}

// Saves the part of a pair a desktop layout needs. Quantities, offsets, time breaks and code
// sources are left out.
void WriteArbPairDesktop(TRegIniFile& ini, const std::string& section, const TCTPArbPrice& pair)
{
    const bool existed = HasBothCodes(pair);
    // Written in both cases, so a layout saved without a pair overrides an earlier true and the
    // old codes are not read back.
    ini.WriteBool(section, "IsExisted", existed);
    if (!existed)
        return;
    ini.WriteString(section, "YProdCode", pair.YProdCode);
    ini.WriteString(section, "XProdCode", pair.XProdCode);
    ini.WriteString(section, "MValue", ArbRealText(pair.MValue));
    ini.WriteString(section, "ExchangeRate", ArbRealText(pair.ExchangeRate));
    WritePeriods(ini, section, pair.TimeZone);
}

bool ReadArbPairDesktop(const TRegIniFile& ini, const std::string& section, TCTPArbPrice& pair)
{
    // Cleared first, so on false the caller holds a blank pair and no leftovers.
    pair = TCTPArbPrice{};
    if (!ini.ReadBool(section, "IsExisted", false))
        return false;
    ReadCode(ini, section, "YProdCode", pair.YProdCode);
    ReadCode(ini, section, "XProdCode", pair.XProdCode);
    pair.MValue = ReadReal(ini, section, "MValue");
    pair.ExchangeRate = ReadReal(ini, section, "ExchangeRate");
    ReadPeriods(ini, section, pair.TimeZone);
    pair.Stamp = qm::NowSeconds();
    return true;
}

// Returns the message for the first failed check, or NoText when all pass. The empty codes are
// ruled out first, so the later checks have real codes to work on.
TextId ValidateArbPairInput(const std::string& xCode, const std::string& yCode, double mValue,
                            double exchangeRate, const int32_t (&periods)[4][2])
{
    if (xCode.empty())
        return txt::InvalidLeg2;
    if (yCode.empty())
        return txt::InvalidLeg1;
    // The X leg is always priced and subscribed from the own source, so a futures code cannot
    // stand there.
    if (CtpPriceSourceOf(xCode.c_str()) == kArbSourceCtp)
        return txt::Leg2MustBeOwnProduct;
    // Compared without regard to case, so "abc" and "ABC" count as the same product.
    if (UpperText(xCode) == UpperText(yCode))
        return txt::LegsCannotBeSameProduct;
    if (mValue == 0)
        return txt::MValueCannotBeZero;
    if (exchangeRate == 0)
        return txt::ExchangeRateCannotBeZero;
    // Only the first period is required, with both its ends nonzero; the other three may stay
    // empty.
    if (periods[0][0] == 0 || periods[0][1] == 0)
        return txt::SetTradeTimeFirst;
    return txt::NoText;
}

// Builds the text shown before a pair is added (mode 1) or changed (any other mode). With a rate
// of 1.1 and a value of 10 the formula line reads PD = leg one - 1.1*10*leg two, using the
// language's marks for the legs.
std::string ArbPairConfirmText(int32_t mode, const TCTPArbPrice& pair)
{
    const std::string er = ArbRealText(pair.ExchangeRate);
    const std::string m = ArbRealText(pair.MValue);
    // The %.50s limits cap most pieces, and snprintf cuts off anything beyond the buffer.
    char text[1024];
    (void)std::snprintf(text, sizeof text,
                        "%.50s:\n%.50s: %.50s\n%.50s: %.50s\n%.50s: %.50s\n%.50s: %.50s\n%.50s: PD = %s - "
                        "%.50s*%.50s*%s\n%.50s: %.50s",
                        GetLangText(mode == 1 ? txt::AddSpreaderProduct : txt::ChangeAlertButton),
                        GetLangText(txt::Leg1), pair.YProdCode, GetLangText(txt::Leg2), pair.XProdCode,
                        GetLangText(txt::ArbExchangeRate), er.c_str(), GetLangText(txt::ArbValue), m.c_str(),
                        GetLangText(txt::ArbFormula), GetLangText(txt::ArbLegOneMark), er.c_str(), m.c_str(),
                        GetLangText(txt::ArbLegTwoMark), GetLangText(txt::TradePeriod),
                        ArbPeriodsText(pair.TimeZone).c_str());
    return text;
}

// Repacks the four start and end pairs into the period type that FormatTradingTimes takes.
std::string ArbPeriodsText(const int32_t (&periods)[4][2])
{
    TCtpTradingPeriod shown[4];
    for (int i = 0; i < 4; ++i)
        shown[i] = {periods[i][0], periods[i][1]};
    return FormatTradingTimes(shown);
}

// Each list is tested on its own, so a missing one does not keep the others from being cleared.
void CtpArbClearUpdateFlags()
{
    TCtpArbStore* arb = CtpArbData();
    if (!arb)
        return;
    if (arb->PriceList)
        arb->PriceList->ClearAllFlags();
    if (arb->OrderList)
        arb->OrderList->ClearAllFlags();
    if (arb->TradeList)
        arb->TradeList->ClearAllFlags();
}
