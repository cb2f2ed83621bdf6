// One page to a printer the user picks in the print dialog.
//
// A ScopedDialogAnswers with a `print` answer stands in for the dialog and
// names the device the page is painted on, so tests see what would be printed.
#pragma once

#include <QString>

#include <functional>

class QPainter;

namespace qm::gui {

enum class PrintResult {
    Cancelled, // the dialog was closed without printing
    Printed,
    Aborted, // the job could not begin, or painting it failed; the printer drops it
};

// Shows the print dialog; once confirmed, begins a job of one page, lets
// `paintPage` paint it (the painter's device gives the printer's
// resolution) and ends the job. `paintPage` returns false, or throws, to
// abort the job.
PrintResult PrintPage(const QString& documentName, const std::function<bool(QPainter&)>& paintPage);

} // namespace qm::gui
