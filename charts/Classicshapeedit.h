// The shape and line dialog's work on a classic chart: what it shows of the
// selected drawing for each mode, and its OK, which reads and checks every
// field before it changes anything.
#pragma once

#include "charts/Classictools.h"
#include "core/Langtext.h"

#include <cstdint>
#include <string>

struct TShapeEditFields {
    // The pages the mode shows.
    bool positionPage = false;
    bool linePage = false;
    bool colorPage = true;
    bool toolsPage = false;
    TextId caption = txt::NoText;
    std::string maxBar;
    std::string startBar;
    std::string startValue;
    std::string endBar;
    std::string endValue;
    std::string lineValue;
    int32_t color = 0;
    int32_t lineType = 0;  // pen style 0 .. 4
    int32_t lineWidth = 0; // pen width - 1
};

// What the dialog shows for the mode: bars as real numbers, values cut to
// whole numbers; a line type other than solid shows width 1.
TShapeEditFields ShapeEditShow(const TClassicChart& chart, const TClassicTools& tools, TClassicEdit mode);
// Stores the fields into the drawing of the mode and repaints nothing. A
// field that does not parse gives the conversion's message
// ("'%s' is not a valid integer value") and changes nothing; empty on
// success.
std::string ShapeEditApply(TClassicChart& chart, TClassicTools& tools, TClassicEdit mode,
                           const TShapeEditFields& fields);
// Reads a real number typed into a dialog: empty on success, else the
// conversion's message ("'%s' is not a valid floating point value").
std::string ReadRealField(const std::string& text, double& value);
// The key combination the tool boxes make: 1 Fibonacci, 2 time zones, 4 Gann fan.
int32_t ComboKindOf(bool fibonacci, bool timeZones, bool gannFan);
