// The desktop's save and load as most window classes answer them: the
// window's own SaveDesktop and LoadDesktop with the event's file and section.
#pragma once

#include "shell/ui/Entrypoints.h"
#include "shell/ui/Fanoutevents.h"

namespace qm::wm {

template <class W> void AnswerDesktop()
{
    Answer<SaveDesktopEvent, W>([](W& w, SaveDesktopEvent& e) { w.SaveDesktop(*e.file, e.section); });
    Answer<LoadDesktopEvent, W>([](W& w, LoadDesktopEvent& e) { w.LoadDesktop(*e.file, e.section); });
}

// The same, until `program` goes.
template <class W> void AnswerDesktop(Installation& program)
{
    Answer<SaveDesktopEvent, W>(program,
                                [](W& w, SaveDesktopEvent& e) { w.SaveDesktop(*e.file, e.section); });
    Answer<LoadDesktopEvent, W>(program,
                                [](W& w, LoadDesktopEvent& e) { w.LoadDesktop(*e.file, e.section); });
}

} // namespace qm::wm
