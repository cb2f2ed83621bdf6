/*
 * Moves a classic chart's settings between TClassicSettings and the registry. VisitGeneral and
 * VisitKind each list keys with their fields and load defaults once, and the StoreReader or
 * StoreWriter passed in decides the direction, so loading and saving cannot drift apart in key
 * names. General settings go to four fixed sections, indicator parameters to one section per kind
 * with the sub-window as first index. Loading covers every kind of every sub-window, while saving
 * follows the chart lists, so those must be filled in before SaveIndicatorSettings runs.
 */
#include "charts/Classicstore.h"

#include "ta/Fmgraph.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Indexed by kind number, with an empty entry at 0 because kinds start at 1. The order must match
// the kKind constants: moving a name would make a kind read another kind's stored section.
const char* const kKindSections[] = {"",    "Sma",       "Wma",      "Ema",  "Volume", "Rsi",
                                     "Dmi", "Bollinger", "Obv",      "Macd", "Kdj",    "Proc",
                                     "RI",  "CCI",       "WilliamR", "DPO",  "DX",     "SAR"};

// The index becomes part of the key name, as in "WinHeight[2]"; the overload below appends a
// second one, as in "sarperiod[2][0]". Changing this form would orphan the values already stored.
std::string KeyName(const char* base, int32_t a)
{
    return std::string(base) + "[" + std::to_string(a) + "]";
}

std::string KeyName(const char* base, int32_t a, int32_t b)
{
    return KeyName(base, a) + "[" + std::to_string(b) + "]";
}

// "%f" keeps six digits after the point, so 0.015 becomes "0.015000" and anything finer is lost on
// saving.
std::string StoredReal(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}

// Reads or writes the fields of one section, each with its load default.
struct StoreReader {
    // Held by reference, so the file must outlive the reader.
    const TRegIniFile& file;
    std::string section;
    void Int(const std::string& name, int32_t& field, int32_t def) const
    {
        field = file.ReadInteger(section, name, def);
    }
    template <class Real> void Number(const std::string& name, Real& field, double def) const
    {
        // The default travels as text too, so a missing key goes through the same parsing as a
        // stored one.
        const std::string text = file.ReadString(section, name, StoredReal(def));
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        // When strtod finds no number it leaves end at the start of the text, and the default is
        // used. A number followed by other characters still counts: "2.5x" reads as 2.5.
        field = static_cast<Real>(end != text.c_str() ? value : def);
    }
};

// Has the same member signatures as StoreReader so that the visitors compile with either. The
// default is accepted and ignored: a value equal to it is written all the same.
struct StoreWriter {
    TRegIniFile& file;
    std::string section;
    void Int(const std::string& name, int32_t field, int32_t) const
    {
        file.WriteInteger(section, name, field);
    }
    template <class Real> void Number(const std::string& name, Real field, double) const
    {
        file.WriteString(section, name, StoredReal(static_cast<double>(field)));
    }
};

// P is deduced as a const array when writing and a plain one when reading. The defaults have three
// entries, so n must not exceed 3.
template <class P, class V>
void Lines3(V& v, const char* base, int32_t s, P& field, const int32_t (&def)[3], int n)
{
    for (int i = 0; i < n; ++i)
        v.Int(KeyName(base, s, i), field[i], def[i]);
}

// Serves the kinds that draw one line. The prefix makes the keys distinct: "rsi" in sub-window 2
// gives "rsiperiod[2]", "rsicolor[2]" and so on.
template <class P, class V>
void VisitSingle(V& v, const char* prefix, int32_t s, P& line, const TSingleLineSet& d)
{
    const std::string b(prefix);
    v.Int(KeyName((b + "period").c_str(), s), line.period, d.period);
    v.Int(KeyName((b + "color").c_str(), s), line.color, d.color);
    v.Int(KeyName((b + "lineweight").c_str(), s), line.lineweight, d.lineweight);
    v.Int(KeyName((b + "linetype").c_str(), s), line.linetype, d.linetype);
}

// Every key of one kind for sub-window s; P is the parameter block, const
// when writing.
template <class P, class V> void VisitKind(int32_t kind, int32_t s, P& p, V& v)
{
    // Built on the first call and kept, since the defaults are the same for every sub-window.
    static const TIndicatorParams d = DefaultIndicatorParams();
    switch (kind) {
    case kKindSma:
    case kKindWma:
    case kKindEma: {
        // The three averages share one branch, which relies on their kinds being 1, 2 and 3. For
        // kKindWma, kind - 1 is 1: prefix "wma", set ma[1], and keys such as "wmaperiod[0][4]" for
        // the fifth line.
        static const char* const prefixes[] = {"sma", "wma", "ema"};
        const std::string b = prefixes[kind - 1];
        auto& ma = p.ma[kind - 1];
        const TMovingAverageSet& dm = d.ma[kind - 1];
        for (int j = 0; j < 5; ++j) {
            v.Int(KeyName((b + "period").c_str(), s, j), ma.period[j], dm.period[j]);
            v.Int(KeyName((b + "color").c_str(), s, j), ma.color[j], dm.color[j]);
            v.Int(KeyName((b + "linetype").c_str(), s, j), ma.linetype[j], dm.linetype[j]);
            v.Int(KeyName((b + "lineweight").c_str(), s, j), ma.lineweight[j], dm.lineweight[j]);
        }
        // Each kind that takes a price item has its own slot, and the slot is the key's second
        // index: 0 .. 2 for the averages, 3 RSI, 4 MACD, 6 Proc, 7 DPO. The slot numbers are part
        // of the stored key names and must not be renumbered.
        v.Int(KeyName("priceitemindex", s, kind - 1), p.priceitemindex[kind - 1], 3);
        return;
    }
    case kKindVolume:
        v.Int(KeyName("volumecolor", s), p.volumecolor, d.volumecolor);
        return;
    case kKindRsi:
        VisitSingle(v, "rsi", s, p.rsi, d.rsi);
        v.Int(KeyName("priceitemindex", s, 3), p.priceitemindex[3], 3);
        return;
    case kKindDmi:
        v.Int(KeyName("dmiperiod", s, 0), p.dmiperiod[0], d.dmiperiod[0]);
        v.Int(KeyName("dmiperiod", s, 1), p.dmiperiod[1], d.dmiperiod[1]);
        Lines3(v, "dmicolor", s, p.dmicolor, d.dmicolor, 3);
        Lines3(v, "dmilineweight", s, p.dmilineweight, d.dmilineweight, 3);
        Lines3(v, "dmilinetype", s, p.dmilinetype, d.dmilinetype, 3);
        return;
    case kKindBollinger:
        v.Int(KeyName("bollingerperiod", s), p.bollingerperiod, d.bollingerperiod);
        // Stored as real text rather than as an integer; the field is narrower than double, so the
        // reader casts it down after parsing.
        v.Number(KeyName("bollingerdevi", s), p.bollingerdevi, 2.0);
        Lines3(v, "bollingercolor", s, p.bollingercolor, d.bollingercolor, 3);
        Lines3(v, "bollingerlineweight", s, p.bollingerlineweight, d.bollingerlineweight, 3);
        Lines3(v, "bollingerlinetype", s, p.bollingerlinetype, d.bollingerlinetype, 3);
        return;
    case kKindObv:
        v.Int(KeyName("obvcolor", s), p.obvcolor, d.obvcolor);
        v.Int(KeyName("obvlineweight", s), p.obvlineweight, d.obvlineweight);
        v.Int(KeyName("obvlinetype", s), p.obvlinetype, d.obvlinetype);
        return;
    case kKindMacd:
        Lines3(v, "macdperiod", s, p.macdperiod, d.macdperiod, 3);
        Lines3(v, "macdcolor", s, p.macdcolor, d.macdcolor, 3);
        // MACD has three periods and three colours but only two pens, so Lines3 does not fit here.
        for (int i = 0; i < 2; ++i) {
            v.Int(KeyName("macdlineweight", s, i), p.macdlineweight[i], d.macdlineweight[i]);
            v.Int(KeyName("macdlinetype", s, i), p.macdlinetype[i], d.macdlinetype[i]);
        }
        v.Int(KeyName("priceitemindex", s, 4), p.priceitemindex[4], 3);
        return;
    case kKindKdj:
        Lines3(v, "kdjperiod", s, p.kdjperiod, d.kdjperiod, 3);
        Lines3(v, "kdjcolor", s, p.kdjcolor, d.kdjcolor, 3);
        Lines3(v, "kdjlineweight", s, p.kdjlineweight, d.kdjlineweight, 3);
        Lines3(v, "kdjlinetype", s, p.kdjlinetype, d.kdjlinetype, 3);
        return;
    case kKindProc:
        VisitSingle(v, "proc", s, p.proc, d.proc);
        v.Int(KeyName("priceitemindex", s, 6), p.priceitemindex[6], 3);
        return;
    case kKindRange:
        v.Int(KeyName("riperiod", s, 0), p.riperiod[0], d.riperiod[0]);
        v.Int(KeyName("riperiod", s, 1), p.riperiod[1], d.riperiod[1]);
        v.Int(KeyName("ricolor", s), p.ricolor, d.ricolor);
        v.Int(KeyName("rilineweight", s), p.rilineweight, d.rilineweight);
        v.Int(KeyName("rilinetype", s), p.rilinetype, d.rilinetype);
        return;
    case kKindCci:
        VisitSingle(v, "cci", s, p.cci, d.cci);
        return;
    case kKindWilliamsR:
        VisitSingle(v, "williamr", s, p.williamr, d.williamr);
        return;
    case kKindDpo:
        VisitSingle(v, "dpo", s, p.dpo, d.dpo);
        v.Int(KeyName("priceitemindex", s, 7), p.priceitemindex[7], 3);
        return;
    case kKindDx:
        VisitSingle(v, "dx", s, p.dx, d.dx);
        return;
    case kKindSar:
        // These are steps in hundredths, so they go through Number; as integers both defaults
        // would become 0.
        v.Number(KeyName("sarperiod", s, 0), p.sarperiod[0], 0.02);
        v.Number(KeyName("sarperiod", s, 1), p.sarperiod[1], 0.20);
        for (int i = 0; i < 2; ++i) {
            v.Int(KeyName("sarcolor", s, i), p.sarcolor[i], d.sarcolor[i]);
            v.Int(KeyName("sarlineweight", s, i), p.sarlineweight[i], d.sarlineweight[i]);
            v.Int(KeyName("sarlinetype", s, i), p.sarlinetype[i], d.sarlinetype[i]);
        }
        return;
    // A kind without a case has no parameters to store, so nothing is read or written.
    default:
        return;
    }
}

// The general keys; S is the settings, const when writing.
template <class S, class V> void VisitGeneral(S& s, V& charting, V& color, V& heights, V& lists)
{
    // These defaults are written out here instead of coming from SetChartDefaults, because a load
    // without a key may differ from a new window: ygridweight is 1 here and 0 there.
    charting.Int("charttime", s.charttime, 60);
    charting.Int("chartstyle", s.chartstyle, 3);
    charting.Int("scalepos", s.scalepos, 2);
    charting.Int("tickerlinetype", s.tickerlinetype, 1);
    charting.Int("tickerlineweight", s.tickerlineweight, 1);
    charting.Int("xgridweight", s.xgridweight, 1);
    charting.Int("ygridweight", s.ygridweight, 1);
    charting.Int("gridtype", s.gridtype, 2);
    charting.Int("gridcolor", s.gridcolor, fmSysGrayText);
    charting.Int("appearance", s.appearance, 1);
    for (int i = 0; i < kClassicPriceStyles; ++i) {
        charting.Int(KeyName("lineweight", i), s.lineweight[i], 1);
        charting.Int(KeyName("linetype", i), s.linetype[i], 0);
    }
    color.Int("outlineCol", s.outlineCol, 0);
    color.Int("backgroundcol", s.backgroundcol, fmSysWindow);
    color.Int("tickerlinecolor", s.tickerlinecolor, 0x808000);
    for (int i = 0; i < kClassicPriceStyles; ++i) {
        color.Int(KeyName("ChartCol", i, 0), s.ChartCol[i][0], 0xFFFF);
        color.Int(KeyName("ChartCol", i, 1), s.ChartCol[i][1], 255);
    }
    for (int i = 0; i < kClassicSubwins; ++i)
        heights.Int(KeyName("WinHeight", i), s.WinHeight[i], 100);
    for (int w = 0; w < kClassicSubwins; ++w)
        for (int i = 0; i < kClassicChartSlots; ++i) {
            // Without a stored list, sub-window 0 starts with the price and the trade marks and
            // every other slot is 0, which marks the end of a list.
            const int32_t def = w == 0 && i == 0 ? kKindPrice : w == 0 && i == 1 ? kKindTradeMarks : 0;
            lists.Int(KeyName("chartnum", w, i), s.chartnum[w][i], def);
        }
}

std::string StoreSection(const std::string& key, const char* name)
{
    return key + "\\" + name;
}

} // namespace

void ReadChartIni(TClassicSettings& settings, const TRegIniFile& file, const std::string& key)
{
    // Each reader is bound to one section, and VisitGeneral takes them by position: swapping two
    // would look up keys in the wrong section.
    StoreReader charting{file, StoreSection(key, "Charting")};
    StoreReader color{file, StoreSection(key, "Color")};
    StoreReader heights{file, StoreSection(key, "WinHeight")};
    StoreReader lists{file, StoreSection(key, "Chartnum")};
    VisitGeneral(settings, charting, color, heights, lists);
    // The code and the toolbar flag are handled outside VisitGeneral because the visitors know
    // only integers and reals. A missing code clears the old one, and a longer one is cut to 16
    // characters.
    settings.prod_code = file.ReadString(charting.section, "prod_code", "").substr(0, 16);
    // Any value but 0 means visible, and so does a missing key.
    settings.toolbarvisible = file.ReadInteger(charting.section, "toolbarvisible", 1) != 0;
}

void WriteChartIni(const TClassicSettings& settings, TRegIniFile& file, const std::string& key)
{
    StoreWriter charting{file, StoreSection(key, "Charting")};
    StoreWriter color{file, StoreSection(key, "Color")};
    StoreWriter heights{file, StoreSection(key, "WinHeight")};
    StoreWriter lists{file, StoreSection(key, "Chartnum")};
    VisitGeneral(settings, charting, color, heights, lists);
    file.WriteString(charting.section, "prod_code", settings.prod_code);
    file.WriteInteger(charting.section, "toolbarvisible", settings.toolbarvisible ? 1 : 0);
}

void ReadKindSettings(int32_t kind, TClassicSettings& settings, const TRegIniFile& file, int32_t subwin,
                      const std::string& key)
{
    // The kind indexes kKindSections and the sub-window indexes settings.ind, so values outside
    // either range are ignored before they are used.
    if (kind < 1 || kind > kClassicKinds || subwin < 0 || subwin >= kClassicSubwins)
        return;
    StoreReader reader{file, StoreSection(key, kKindSections[kind])};
    VisitKind(kind, subwin, settings.ind[subwin], reader);
}

void WriteKindSettings(int32_t kind, const TClassicSettings& settings, TRegIniFile& file, int32_t subwin,
                       const std::string& key)
{
    // The chart lists are loaded without a range check, so a kind arriving here from
    // SaveIndicatorSettings may be any number; one out of range writes nothing.
    if (kind < 1 || kind > kClassicKinds || subwin < 0 || subwin >= kClassicSubwins)
        return;
    StoreWriter writer{file, StoreSection(key, kKindSections[kind])};
    VisitKind(kind, subwin, settings.ind[subwin], writer);
}

void LoadIndicatorSettings(TClassicSettings& settings, const TRegIniFile& file, const std::string& key)
{
    // Reads kinds that are not in the chart lists as well, so their parameters end up at the
    // stored values or the load defaults, not at whatever the settings held before. The order
    // relative to ReadChartIni does not matter.
    for (int32_t s = 0; s < kClassicSubwins; ++s)
        for (int32_t kind = 1; kind <= kClassicKinds; ++kind)
            ReadKindSettings(kind, settings, file, s, key);
}

void SaveIndicatorSettings(const TClassicSettings& settings, TRegIniFile& file, const std::string& key)
{
    for (int32_t s = 0; s < kClassicSubwins; ++s) {
        int32_t last = 0;
        // Sub-window 0 starts at slot 2 because its first two slots are for the price and the
        // trade marks, which have no parameters here. The list ends at the first 0, so entries
        // behind a gap are not saved.
        for (int32_t i = s == 0 ? 2 : 0; i < kClassicChartSlots && settings.chartnum[s][i] != 0; ++i) {
            const int32_t kind = settings.chartnum[s][i];
            // All entries of a run share one parameter block: five SMA entries followed by three
            // DMI entries cause two writes, not eight. A kind that returns after another is
            // written again with the same values.
            if (kind != last)
                WriteKindSettings(kind, settings, file, s, key);
            last = kind;
        }
    }
}
