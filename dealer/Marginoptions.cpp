/*
 * Holds the margin watch's live options and describes each as a row that ties a stored name to a
 * member of MarginAlert, its default and the right it needs. Reads and saves of the options reach
 * MarginAlert through these rows.
 */
#include "dealer/Marginoptions.h"

#include "core/Rights.h"

TMarginAlertOptions MarginAlert;

namespace {

// A second, unchanged copy supplies the defaults, so their values are written once, in the struct.
const TMarginAlertOptions kMarginAlertDefaults{};

bool MarginAlertAllowed()
{
    return HasRight(Right::Administrator);
}

template <typename T> constexpr TOptionRow MarginRow(const char* name, T& member, const T& defaultValue)
{
    return OptionRow(TOptionSet::User, "MarginAlert", name, member, defaultValue, TOptionDefault::Carried,
                     MarginAlertAllowed, TGateMiss::Keep);
}

// The member's name is also the stored key, so renaming a member would leave its saved value
// behind.
#define QM_MARGIN(name) MarginRow(#name, MarginAlert.name, kMarginAlertDefaults.name)
const TOptionRow kMarginAlertRows[] = {
    QM_MARGIN(Enabled1),      QM_MARGIN(Enabled2),        QM_MARGIN(Level1),
    QM_MARGIN(Level2),        QM_MARGIN(LoanAlertLevel1), QM_MARGIN(LoanAlertLevel2),
    QM_MARGIN(ShowPopup1),    QM_MARGIN(ShowPopup2),      QM_MARGIN(PlaySound1),
    QM_MARGIN(PlaySound2),    QM_MARGIN(PopupMessage1),   QM_MARGIN(PopupMessage2),
    QM_MARGIN(SleepInterval),
};
#undef QM_MARGIN

} // namespace

std::span<const TOptionRow> MarginAlertRows()
{
    return kMarginAlertRows;
}
