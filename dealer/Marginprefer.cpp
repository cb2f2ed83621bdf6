/*
 * Moves the options in MarginAlert to and from the text of the page's controls. LoadMarginPrefer
 * fills the values, ValidateMarginPrefer checks the edited ones as far as MarginPreferRights shows
 * them, and StoreMarginPrefer writes them back. The store checks nothing itself, so it belongs
 * after a validation that returned no message. It changes MarginAlert in memory only and does not
 * save the settings.
 */
#include "dealer/Marginprefer.h"

#include "core/Langtext.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "dealer/Marginoptions.h"
#include "services/Prefernumbers.h"

namespace {

// A fraction of 0.3 shows as "30"; FractionOfPercent turns it back.
std::string PercentOfFraction(double fraction)
{
    return PreferDoubleText(fraction * 100);
}

double FractionOfPercent(const std::string& percent)
{
    return PreferTextToDouble(percent) * 0.01;
}

} // namespace

TMarginPreferRights MarginPreferRights()
{
    TMarginPreferRights r;
    r.visible =
        HasRight(Right::Administrator) && (HasRight(Right::MarginAlert) || HasRight(Right::LoanAlert));
    // These two do not look at the administrator right: they can be true while `visible` is false.
    r.marginLevelVisible = HasRight(Right::MarginAlert);
    r.loanLevelVisible = HasRight(Right::LoanAlert);
    return r;
}

TMarginPreferValues LoadMarginPrefer()
{
    const TMarginAlertOptions& m = MarginAlert;
    TMarginPreferValues v;
    v.level[0] = {m.Enabled1,
                  PercentOfFraction(m.Level1),
                  PercentOfFraction(m.LoanAlertLevel1),
                  m.ShowPopup1,
                  m.PlaySound1,
                  m.PopupMessage1};
    // The second level always pops up.
    v.level[1] = {
        m.Enabled2,     PercentOfFraction(m.Level2), PercentOfFraction(m.LoanAlertLevel2), true, m.PlaySound2,
        m.PopupMessage2};
    v.sleepIntv = PreferIntText(m.SleepInterval);
    return v;
}

// Stops at the first failure, margins before loans and the sleep interval last; a group the rights
// hide is skipped.
std::optional<std::string> ValidateMarginPrefer(const TMarginPreferValues& v,
                                                const TMarginPreferRights& rights)
{
    const auto fail = [](TextId text) { return std::optional<std::string>(GetLangText(text)); };
    if (rights.marginLevelVisible) {
        if (!IsNonNegativePreferNumber(v.level[0].marginLevel))
            return fail(txt::InvalidMarginLevel1);
        if (!IsNonNegativePreferNumber(v.level[1].marginLevel))
            return fail(txt::InvalidMarginLevel2);
        // Level 2 is the more severe one, so its margin may not be higher: 40 then 40 passes, 40
        // then 41 is refused.
        if (PreferTextToDouble(v.level[1].marginLevel) > PreferTextToDouble(v.level[0].marginLevel))
            return fail(txt::MarginLevel2MustLess);
    }
    if (rights.loanLevelVisible) {
        if (!IsNonNegativePreferNumber(v.level[0].loanLevel))
            return fail(txt::InvalidLoanPercent1);
        if (!IsNonNegativePreferNumber(v.level[1].loanLevel))
            return fail(txt::InvalidLoanPercent2);
        // The loan comparison runs the other way, as a higher percentage is worse: 80 then 80
        // passes, 80 then 79 is refused.
        if (PreferTextToDouble(v.level[1].loanLevel) < PreferTextToDouble(v.level[0].loanLevel))
            return fail(txt::LoanPercentLevel2Must);
    }
    if (!IsNonNegativePreferNumber(v.sleepIntv))
        return fail(txt::InvalidWatchdogSleep);
    return std::nullopt;
}

// Writes every field, hidden groups included, so the values should start from LoadMarginPrefer to
// carry over what the page does not show.
void StoreMarginPrefer(const TMarginPreferValues& v)
{
    TMarginAlertOptions& m = MarginAlert;
    const TPreferAlertLevel& one = v.level[0];
    const TPreferAlertLevel& two = v.level[1];
    m.Enabled1 = one.enabled;
    m.Level1 = FractionOfPercent(one.marginLevel);
    m.LoanAlertLevel1 = FractionOfPercent(one.loanLevel);
    m.ShowPopup1 = one.popup;
    m.PlaySound1 = one.sound;
    m.PopupMessage1 = one.popupMessage;
    m.Enabled2 = two.enabled;
    m.Level2 = FractionOfPercent(two.marginLevel);
    m.LoanAlertLevel2 = FractionOfPercent(two.loanLevel);
    // LoadMarginPrefer gives true here, so loading and storing turns a saved false into true.
    m.ShowPopup2 = two.popup;
    m.PlaySound2 = two.sound;
    m.PopupMessage2 = two.popupMessage;
    m.SleepInterval = PreferTextToInt(v.sleepIntv);
}
